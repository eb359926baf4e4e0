# Shared compile settings and the helpers every folder uses to declare its targets.

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
                    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
if(VELTORIA_WERROR)
    add_compile_options(-Werror)
endif()
if(VELTORIA_SANITIZE OR VELTORIA_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(VELTORIA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VELTORIA_FUZZ needs clang and its libFuzzer (CXX=clang++)")
    endif()
    # Coverage feedback for every library the targets link; the targets add the fuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# veltoria_library(<name> [DEPS <targets>...])
# One library per kit or app folder; its sources are the folder's .cpp and .h files. Static unless
# BUILD_SHARED_LIBS is on, as in the test build, where ~100 test programs would otherwise each carry
# a sanitized copy of every library they use.
function(veltoria_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    # Installed beside the program when shared (app/desktop).
    set_property(GLOBAL APPEND PROPERTY VELTORIA_LIBRARIES ${name})
endfunction()

# veltoria_kit_library(<name> [DEPS <targets>...]): a kit folder's library, which never uses Qt.
function(veltoria_kit_library name)
    veltoria_library(${name} ${ARGN})
endfunction()

# veltoria_gtest(<name> [DEPS <targets>...])
# One GoogleTest executable from the folder's *_test.cpp files, registered with CTest.
function(veltoria_gtest name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# veltoria_qtest(<name> [DEPS <targets>...])
# One Qt Test executable per *_test.cpp file in the folder, run offscreen.
function(veltoria_qtest prefix)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    foreach(source ${sources})
        get_filename_component(stem ${source} NAME_WE)
        set(target ${prefix}_${stem})
        add_executable(${target} ${source})
        target_link_libraries(${target} PRIVATE ${ARG_DEPS} Qt6::Test)
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(${target} PROPERTIES ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;ASAN_OPTIONS=detect_leaks=0")
    endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/VeltoriaFirmware.cmake)
