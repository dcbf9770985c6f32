# Build rules shared by every component.

set(TEZ_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(TEZ_PLUG_DIR ${TEZ_BIN_DIR}/Plug)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${TEZ_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${TEZ_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# Sources are UTF-8; text inside the system is Windows-1251. Clang cannot convert
# literals, so the fuzz build keeps UTF-8 messages (no fuzz target reads them).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP1251)
endif()
add_compile_options(-Wall -Wextra)
include_directories(${PROJECT_SOURCE_DIR})

if(WIN32)
    add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501)
    # Every module stands alone: the C and C++ runtimes are linked in.
    add_link_options(-static -static-libgcc -static-libstdc++)
else()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    set(CMAKE_CXX_VISIBILITY_PRESET hidden)
    set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
endif()

if(TEZ_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(TEZ_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# A format plug-in: tez_add_formlib(<name> <dll name> <reader sources...>
#                                    [OUTPUT_NAME <file name>] [LIBS <libs...>])
# builds <name>_reader (the reader on the frame, for tests and fuzz targets) and the
# plug-in module <dll name> in bin/Plug, exporting what <dll name>.def lists.
function(tez_add_formlib name target)
    cmake_parse_arguments(ARG "" "OUTPUT_NAME" "LIBS" ${ARGN})
    add_library(${name}_reader STATIC ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name}_reader PUBLIC tez_formframe ${ARG_LIBS})
    if(TEZ_FUZZ)
        return()
    endif()
    add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/formlibs/frame/FormExports.cpp)
    target_link_libraries(${target} PRIVATE ${name}_reader)
    set(output ${target})
    if(ARG_OUTPUT_NAME)
        set(output ${ARG_OUTPUT_NAME})
    endif()
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${output}
        PREFIX ""
        RUNTIME_OUTPUT_DIRECTORY ${TEZ_PLUG_DIR}
        LIBRARY_OUTPUT_DIRECTORY ${TEZ_PLUG_DIR})
    if(WIN32)
        target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${target}.def)
        set_target_properties(${target} PROPERTIES SUFFIX ".dll")
    else()
        set_target_properties(${target} PROPERTIES SUFFIX ".so")
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(GLOBAL APPEND PROPERTY TEZ_FORMLIBS ${target})
endfunction()

# A test program, run by ctest (under Wine in the Windows build).
# tez_add_test(<name> SOURCES <...> [LIBS <...>] [DEPENDS <targets>] [ARGS <...>])
function(tez_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPENDS;ARGS" ${ARGN})
    if(TEZ_FUZZ)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tez_testsupport ${ARG_LIBS})
    if(ARG_DEPENDS)
        add_dependencies(${name} ${ARG_DEPENDS})
    endif()
    add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

# A libFuzzer target over one reader; only in the fuzz build.
function(tez_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT TEZ_FUZZ)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tez_fuzzsupport ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, except
# those named in ARGN; new components need no edit of a shared list.
function(tez_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
           AND NOT child IN_LIST ARGN)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# A benchmark program: built with the tests, run by hand or by scripts/bench, never by ctest.
# tez_add_bench(<name> SOURCES <...> [LIBS <...>] [DEPENDS <targets>])
function(tez_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
    if(TEZ_FUZZ)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tez_testsupport ${ARG_LIBS})
    if(ARG_DEPENDS)
        add_dependencies(${name} ${ARG_DEPENDS})
    endif()
endfunction()

# A native helper program (seed corpus or demo archive writer); not in the Windows build.
function(tez_add_tool name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(WIN32)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
