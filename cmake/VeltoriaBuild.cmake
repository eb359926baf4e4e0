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
if(VELTORIA_TSAN)
    if(VELTORIA_SANITIZE OR VELTORIA_FUZZ)
        message(FATAL_ERROR "VELTORIA_TSAN cannot be combined with the address sanitizer")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(VELTORIA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VELTORIA_FUZZ needs clang and its libFuzzer (CXX=clang++)")
    endif()
    # Coverage feedback for every library the targets link; the targets add the fuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Precompiled headers: the Qt libraries and the test programs precompile the headers nearly all
# their files include, since parsing Qt's, GoogleTest's, JSON's and the standard library's headers
# again took most of compiling a Qt library's file and about half of a test file. GCC uses a
# precompiled header only with the flags and macros it was made with (-Winvalid-pch, an error with
# VELTORIA_WERROR, says where not), so a header is shared only among targets whose flags match.
# Off by default behind a compiler cache, which caches no object built with one unless its
# sloppiness allows (scripts/test sets it).
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(veltoria_pch_default OFF)
else()
    set(veltoria_pch_default ON)
endif()
option(VELTORIA_PCH "Precompile the headers the Qt libraries and the test programs share"
       ${veltoria_pch_default})
set(veltoria_std_headers <algorithm> <array> <cmath> <cstdint> <filesystem> <functional> <map>
    <memory> <optional> <string> <string_view> <utility> <vector> <nlohmann/json.hpp>)
set(veltoria_qt_headers ${veltoria_std_headers} <QObject> <QPointer> <QString> <QStringList>)
set(veltoria_widgets_headers ${veltoria_qt_headers} <QHBoxLayout> <QLabel> <QPainter>
    <QPushButton> <QToolButton> <QVBoxLayout> <QWidget>)

# veltoria_qt_use(<out> <targets>...)
# Sets <out> to "widgets" when a target linking <targets> may include Qt Widgets' headers, "core"
# when only other Qt modules', and "" when none. Libraries made here record theirs.
function(veltoria_qt_use out)
    set(use "")
    foreach(dep ${ARGN})
        if(dep STREQUAL "Qt6::Widgets")
            set(use widgets)
        elseif(dep MATCHES "^Qt6::" AND NOT use)
            set(use core)
        elseif(TARGET ${dep} AND NOT use STREQUAL "widgets")
            get_target_property(dep_use ${dep} VELTORIA_QT_USE)
            if(dep_use)
                set(use ${dep_use})
            endif()
        endif()
    endforeach()
    set(${out} "${use}" PARENT_SCOPE)
endfunction()

# veltoria_library(<name> [DEPS <targets>...])
# One library per kit or app folder; its sources are the folder's .cpp and .h files. Static unless
# BUILD_SHARED_LIBS is on, as in the test build, where ~100 test programs would otherwise each carry
# a sanitized copy of every library they use. A library using Qt precompiles its common headers.
function(veltoria_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    # Installed beside the program when shared (app/desktop).
    set_property(GLOBAL APPEND PROPERTY VELTORIA_LIBRARIES ${name})
    veltoria_qt_use(use ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES VELTORIA_QT_USE "${use}")
    if(VELTORIA_PCH AND use STREQUAL "widgets")
        target_precompile_headers(${name} PRIVATE ${veltoria_widgets_headers})
    elseif(VELTORIA_PCH AND use STREQUAL "core")
        target_precompile_headers(${name} PRIVATE ${veltoria_qt_headers})
    endif()
endfunction()

# veltoria_kit_library(<name> [DEPS <targets>...]): a kit folder's library, which never uses Qt.
function(veltoria_kit_library name)
    veltoria_library(${name} ${ARGN})
endfunction()

# veltoria_test_pch(<target> <owner> DEPS <targets>... HEADERS <headers>...)
# Lets <target> use the precompiled <headers> of <owner>, an object library made here on first
# use with the same dependencies, and so the same flags. Owned by a library that builds nothing
# else, the header does not make the test programs wait for one of them to link.
function(veltoria_test_pch target owner)
    cmake_parse_arguments(ARG "" "" "DEPS;HEADERS" ${ARGN})
    if(NOT VELTORIA_PCH)
        return()
    endif()
    if(NOT TARGET ${owner})
        # CMake makes a target's precompiled header only when the target has a source.
        set(source ${CMAKE_CURRENT_BINARY_DIR}/${owner}.cpp)
        file(CONFIGURE OUTPUT ${source} CONTENT "// Carries the precompiled header only.\n")
        add_library(${owner} OBJECT ${source})
        target_link_libraries(${owner} PRIVATE ${ARG_DEPS})
        target_precompile_headers(${owner} PRIVATE ${ARG_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# veltoria_gtest(<name> [DEPS <targets>...])
# One GoogleTest executable from the folder's *_test.cpp files, registered with CTest. All of them
# share one precompiled header.
function(veltoria_gtest name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest_main)
    veltoria_test_pch(${name} veltoria_gtest_pch DEPS test_support GTest::gtest_main
                      HEADERS <gtest/gtest.h> ${veltoria_std_headers})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# veltoria_qtest(<name> [DEPS <targets>...])
# One Qt Test executable per *_test.cpp file in the folder, run offscreen. The programs of a folder
# share one precompiled header: Qt Test's macros name each program's folder, so those of another
# folder differ.
function(veltoria_qtest prefix)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    veltoria_qt_use(use ${ARG_DEPS})
    if(use STREQUAL "widgets")
        set(pch <QTest> <QSignalSpy> ${veltoria_widgets_headers})
    else()
        set(pch <QTest> <QSignalSpy> ${veltoria_qt_headers})
    endif()
    foreach(source ${sources})
        get_filename_component(stem ${source} NAME_WE)
        set(target ${prefix}_${stem})
        add_executable(${target} ${source})
        target_link_libraries(${target} PRIVATE ${ARG_DEPS} Qt6::Test)
        veltoria_test_pch(${target} ${prefix}_test_pch DEPS ${ARG_DEPS} Qt6::Test HEADERS ${pch})
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(${target} PROPERTIES ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;ASAN_OPTIONS=detect_leaks=0")
    endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/VeltoriaFirmware.cmake)
