# The firmware the application carries, taken at build time from VELTORIA_FIRMWARE_DIR.

# veltoria_firmware_files(<folder> <out-var>)
# The manifest of <folder> and the image it names, as absolute paths. Stops the configuration
# with a clear message when the manifest is missing or unreadable, names a file outside the
# folder, or names an image that does not exist. The image itself is checked by the
# application when it starts.
function(veltoria_firmware_files folder out)
    get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_BINARY_DIR}")
    set(manifest "${folder}/firmware.json")
    if(NOT EXISTS "${manifest}")
        message(FATAL_ERROR "VELTORIA_FIRMWARE_DIR is ${folder}, which holds no firmware.json.")
    endif()
    file(READ "${manifest}" json)
    string(JSON image ERROR_VARIABLE error GET "${json}" file)
    if(error)
        message(FATAL_ERROR "${manifest} names no image in \"file\": ${error}")
    endif()
    if(image STREQUAL "" OR image MATCHES "/" OR image MATCHES "^\\.")
        message(FATAL_ERROR "${manifest} names \"${image}\"; the image must be a plain file name "
                            "in the same folder.")
    endif()
    if(NOT EXISTS "${folder}/${image}")
        message(FATAL_ERROR "${manifest} names ${image}, which is not in ${folder}.")
    endif()
    # A changed manifest may name another image.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest}")
    set(${out} "${manifest}" "${folder}/${image}" PARENT_SCOPE)
endfunction()

# veltoria_carry_firmware(<target>)
# Adds the carried firmware to the Qt resources of <target> as ":/Firmware/firmware.json" and
# ":/Firmware/<image>". Without VELTORIA_FIRMWARE_DIR the target carries none.
function(veltoria_carry_firmware target)
    if(VELTORIA_FIRMWARE_DIR STREQUAL "")
        return()
    endif()
    veltoria_firmware_files("${VELTORIA_FIRMWARE_DIR}" files)
    list(GET files 0 manifest)
    get_filename_component(folder "${manifest}" DIRECTORY)
    qt_add_resources(${target} "firmware" PREFIX "/Firmware" BASE "${folder}" FILES ${files})
endfunction()
