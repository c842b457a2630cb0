# cmake -DSOURCE_DIR=... -DWORK_DIR=... -P runtime_notices_test.cmake
# The runtimes are named from what a link map shows was taken, and followed
# to the source that holds their code: over a made-up system whose packages
# fake_dpkg.sh answers for, each case a map and what must, or must not,
# follow from it.
cmake_minimum_required(VERSION 3.25)
set(fake_dpkg ${SOURCE_DIR}/tests/packaging/fake_dpkg.sh)
set(sys ${WORK_DIR}/sys)
file(REMOVE_RECURSE ${WORK_DIR})
foreach(file lib/libc.a lib/crt1.o gcc/libgcc.a gcc/libgcc_eh.a gcc/libstdc++.a)
    file(WRITE ${sys}/${file} "")
endforeach()
file(WRITE ${WORK_DIR}/own/libc.a "")

set(failures)
# run_case(NAME MAP-TEXT EXPECT-SUCCESS): runs the script over the map and
# leaves its outputs in case_<output> variables.
function(run_case name map expect_success)
    set(build ${WORK_DIR}/${name}/build)
    file(MAKE_DIRECTORY ${build})
    file(WRITE ${build}/dvb-shift.map "${map}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DMAP=${build}/dvb-shift.map -DBUILD_DIR=${build}
            -DVERSION=9.9.9 -DPLATFORM=linux -DPROGRAM_NAME=dvb-shift
            -DTEMPLATE_DIR=${SOURCE_DIR}/packaging
            -DDPKG_PROGRAM=${fake_dpkg} -DDPKG_QUERY_PROGRAM=${fake_dpkg}
            -P ${SOURCE_DIR}/packaging/runtime_notices.cmake
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(succeeded FALSE)
    if(status STREQUAL "0")
        set(succeeded TRUE)
    endif()
    if(NOT succeeded STREQUAL expect_success)
        set(failures "${failures}\n${name}: succeeded ${succeeded}, expected ${expect_success}:\n${output}"
            PARENT_SCOPE)
        return()
    endif()
    foreach(output runtime-packages.txt built-using.txt NOTICES.txt copyright)
        set(text)
        if(EXISTS ${build}/${output})
            file(READ ${build}/${output} text)
        endif()
        string(MAKE_C_IDENTIFIER ${output} key)
        set(case_${key} "${text}" PARENT_SCOPE)
    endforeach()
    set(case_log "${output}" PARENT_SCOPE)
endfunction()

function(expect name what text pattern)
    if(NOT text MATCHES "${pattern}")
        set(failures "${failures}\n${name}: ${what} does not match \"${pattern}\":\n${text}" PARENT_SCOPE)
    endif()
endfunction()
function(expect_not name what text pattern)
    if(text MATCHES "${pattern}")
        set(failures "${failures}\n${name}: ${what} matches \"${pattern}\":\n${text}" PARENT_SCOPE)
    endif()
endfunction()

# GNU ld's map: members taken from libc.a, libgcc.a and libgcc_eh.a;
# libstdc++.a searched (LOAD) but nothing taken from it; the build tree's
# own archive by its relative path; start-up code loaded as an object.
set(gnu_map "Archive member included to satisfy reference by file (symbol)

${sys}/lib/libc.a(printf.o)
                              CMakeFiles/dvb-shift.dir/src/console_main.cpp.o (printf)
${sys}/lib/libc.a(vfprintf.o)
                              ${sys}/lib/libc.a(printf.o) (vfprintf)
libdvb_shift_core.a(dvb_shift.cpp.o)
                              CMakeFiles/dvb-shift.dir/src/console_main.cpp.o (convert)
${sys}/gcc/libgcc.a(letf2.o)  ${sys}/lib/libc.a(vfprintf.o) (__letf2)
${sys}/gcc/libgcc_eh.a(unwind-dw2.o)
                              ${sys}/lib/libc.a(vfprintf.o) (_Unwind_Find_FDE)

Memory map

LOAD ${sys}/lib/crt1.o
LOAD CMakeFiles/dvb-shift.dir/src/console_main.cpp.o
LOAD libdvb_shift_core.a
LOAD ${sys}/gcc/libstdc++.a
LOAD ${sys}/gcc/libgcc.a
LOAD ${sys}/lib/libc.a
 .text          0x0000000000401000       0x26 ${sys}/lib/crt1.o
 .text          0x0000000000401030      0x120 ${sys}/lib/libc.a(printf.o)
")
run_case(gnu "${gnu_map}" TRUE)
expect(gnu runtime-packages.txt "${case_runtime_packages_txt}"
    "^libc6-dev-fake-cross 2\\.36-8cross1 glibc 2\\.36-8 all cross-toolchain-base=66 crt1\\.o,libc\\.a\n")
expect(gnu runtime-packages.txt "${case_runtime_packages_txt}"
    "\nlibgcc-12-dev-fake-cross 12\\.2\\.0-14cross1 gcc-12 12\\.2\\.0-14 all gcc-12-cross=15 libgcc\\.a,libgcc_eh\\.a\n$")
expect_not(gnu runtime-packages.txt "${case_runtime_packages_txt}" "libstdc|libdvb_shift")
expect(gnu built-using.txt "${case_built_using_txt}" "^gcc-12 \\(= 12\\.2\\.0-14\\), glibc \\(= 2\\.36-8\\)$")
expect(gnu NOTICES.txt "${case_NOTICES_txt}" "libc\\.a: printf\\.o, vfprintf\\.o\n")
expect(gnu NOTICES.txt "${case_NOTICES_txt}" "apt-get source glibc=2\\.36-8\n")
expect(gnu NOTICES.txt "${case_NOTICES_txt}" "The program holds glibc 2\\.36-8 as Debian built it")
expect_not(gnu NOTICES.txt "${case_NOTICES_txt}" "libstdc|cross-toolchain-base=|source cross-toolchain-base")
expect(gnu copyright "${case_copyright}" "The GNU C Library \\(glibc\\), LGPL-2\\.1\\+")
expect(gnu copyright "${case_copyright}" "source glibc 2\\.36-8:\n  crt1\\.o\n  libc\\.a: printf\\.o, vfprintf\\.o\n")

# wasm-ld's --trace: one input to a line, the same archive(member) form.
run_case(trace "${sys}/lib/crt1.o\n../libdvb_shift_core.a(dvb_shift.cpp.o)\n${sys}/lib/libc.a(strlen.o)\n" TRUE)
expect(trace runtime-packages.txt "${case_runtime_packages_txt}"
    "^libc6-dev-fake-cross 2\\.36-8cross1 glibc 2\\.36-8 all cross-toolchain-base=66 crt1\\.o,libc\\.a\n$")

# A runtime that no Debian package holds: a compiler of one's own, and
# nothing is named rather than a part.
run_case(own "${WORK_DIR}/own/libc.a(printf.o)\n${sys}/gcc/libgcc.a(letf2.o)\n" TRUE)
expect(own runtime-packages.txt "${case_runtime_packages_txt}" "^$")
expect(own log "${case_log}" "No Debian package holds ${WORK_DIR}/own/libc\\.a")

# A cross package whose Built-Using names no source of its code: the build
# stops rather than name the package of build scripts.
set(ENV{FAKE_GCC_BUILT_USING} "binutils (= 2.40-2)")
run_case(no_source "${sys}/gcc/libgcc.a(letf2.o)\n" FALSE)
unset(ENV{FAKE_GCC_BUILT_USING})

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
