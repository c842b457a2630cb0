# The runtimes that the compiler links into the program, found as the Debian
# packages that hold their libraries: the C library and GCC's runtime for
# Linux, the mingw-w64 runtime and GCC's for Windows, emscripten's system
# libraries for the page. They name the runtimes in the Debian package's
# Built-Using, and scripts/dist reads them from runtime-packages.txt for the
# notices and the SBOM. Each line there is
#   PACKAGE VERSION SOURCE-PACKAGE SOURCE-VERSION ARCHITECTURE
# Where dpkg is missing, or the compiler is not Debian's, the list is empty:
# a build for one's own use needs none of this.
find_program(DPKG_PROGRAM dpkg)
find_program(DPKG_QUERY_PROGRAM dpkg-query)

set(runtime_files)
if(EMSCRIPTEN)
    # Its system libraries come built with emscripten itself.
    list(APPEND runtime_files ${EMSCRIPTEN_ROOT_PATH}/cache/sysroot/lib/wasm32-emscripten/libc.a)
else()
    set(runtime_libraries libstdc++.a libgcc_eh.a)
    if(WIN32)
        # The C runtime, its start-up code and the POSIX thread library.
        list(APPEND runtime_libraries libmsvcrt.a libmingw32.a libmingwex.a libwinpthread.a)
    else()
        list(APPEND runtime_libraries libc.a)
    endif()
    foreach(library IN LISTS runtime_libraries)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
            OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
        list(APPEND runtime_files ${file})
    endforeach()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
        OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND runtime_files ${file})
endif()

set(runtime_packages)
if(DPKG_PROGRAM AND DPKG_QUERY_PROGRAM)
    foreach(file IN LISTS runtime_files)
        file(REAL_PATH ${file} file)
        execute_process(COMMAND ${DPKG_PROGRAM} -S ${file}
            OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        # A compiler of one's own: nothing to name, and scripts/dist, which
        # needs the names, refuses an empty list.
        if(NOT status STREQUAL "0")
            message(STATUS "No Debian package holds the runtime ${file}; none is named")
            set(runtime_packages)
            break()
        endif()
        # "libc6-dev:amd64: /usr/lib/x86_64-linux-gnu/libc.a"
        string(REGEX REPLACE ":.*" "" owner "${owner}")
        list(APPEND runtime_packages ${owner})
    endforeach()
    list(REMOVE_DUPLICATES runtime_packages)
    list(SORT runtime_packages)
endif()

set(runtime_lines)
set(DVB_SHIFT_BUILT_USING)
foreach(package IN LISTS runtime_packages)
    execute_process(COMMAND ${DPKG_QUERY_PROGRAM} -W
            "-f=\${Package} \${Version} \${source:Package} \${source:Version} \${Architecture}" ${package}
        OUTPUT_VARIABLE line RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "dpkg-query knows no package ${package}")
    endif()
    string(APPEND runtime_lines "${line}\n")
    string(REPLACE " " ";" fields "${line}")
    list(GET fields 2 source)
    list(GET fields 3 source_version)
    list(APPEND DVB_SHIFT_BUILT_USING "${source} (= ${source_version})")
endforeach()
list(REMOVE_DUPLICATES DVB_SHIFT_BUILT_USING)
list(SORT DVB_SHIFT_BUILT_USING)
list(JOIN DVB_SHIFT_BUILT_USING ", " DVB_SHIFT_BUILT_USING)
file(WRITE ${PROJECT_BINARY_DIR}/runtime-packages.txt "${runtime_lines}")
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)
