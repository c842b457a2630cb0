# cmake -DSOURCE_DIR=... -DWORK_DIR=... -P runtime_notices_test.cmake
# The runtimes are named from what a link map shows was taken, and followed
# to the source that holds their code: over a made-up system whose packages
# fake_dpkg.sh answers for, each case a map and what must, or must not,
# follow from it.
cmake_minimum_required(VERSION 3.25)
set(fake_dpkg ${SOURCE_DIR}/tests/packaging/fake_dpkg.sh)
set(sys ${WORK_DIR}/sys)
file(REMOVE_RECURSE ${WORK_DIR})
foreach(file lib/libc.a lib/crt1.o gcc/libgcc.a gcc/libgcc_eh.a gcc/libstdc++.a
        musl/aarch64-linux-musl/libc.a musl/arm-linux-musleabi/libc.a)
    file(WRITE ${sys}/${file} "")
endforeach()
file(WRITE ${WORK_DIR}/own/libc.a "")
# musl's copyright file, as Debian's is laid out: all of musl, a stanza of
# one architecture's file, one of an architecture's folder, one of generic
# files, and the licences in paragraphs of their own.
file(WRITE ${WORK_DIR}/doc/musl-dev/copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: musl

Files: *
Copyright: 2005-2020 Rich Felker
License: MIT

Files: src/math/fma.c
Copyright: 2005-2011 David Schultz
License: BSD-2-clause

Files: src/math/logf.c
       src/string/aarch64/*
Copyright: 2012-2018 Arm Limited.
License: MIT

Files: src/string/arm/memcpy.S
Copyright: 2008 The Android Open Source Project
License: BSD-2-clause

License: MIT
 Permission is hereby granted, free of charge.
 .
 The above copyright notice shall be included.

License: BSD-2-clause
 Redistribution is permitted; provided that:
 .
 1. Redistributions retain the above copyright notice.
")

# title_pattern(FAMILY OUT): the family's title as runtimes.json gives it,
# as the Debian copyright file starts its paragraph with it (an article with
# a capital, a name as it is), in a regular expression that matches it as
# written.
file(READ ${SOURCE_DIR}/packaging/release/runtimes.json runtimes_table)
function(title_pattern family out)
    string(JSON count LENGTH "${runtimes_table}" runtimes)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON name GET "${runtimes_table}" runtimes ${index} name)
        if(name STREQUAL family)
            string(JSON title GET "${runtimes_table}" runtimes ${index} title)
        endif()
    endforeach()
    string(REGEX REPLACE "^the " "The " title "${title}")
    string(REGEX REPLACE "([][()|.*+?^$\\])" "\\\\\\1" pattern "${title}")
    set(${out} "${pattern}" PARENT_SCOPE)
endfunction()
title_pattern(glibc glibc_title)
title_pattern(musl musl_title)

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
            -DDPKG_PROGRAM=${fake_dpkg} -DDPKG_QUERY_PROGRAM=${fake_dpkg} -DDOC_ROOT=${WORK_DIR}/doc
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
# libgcc's licences by the members taken: letf2.o is soft-fp's (LGPL),
# unwind-dw2.o under the GCC runtime exception.
expect(gnu runtime-packages.txt "${case_runtime_packages_txt}"
    "\nlibgcc-12-dev-fake-cross 12\\.2\\.0-14cross1 gcc-12 12\\.2\\.0-14 all gcc-12-cross=15 libgcc\\.a,libgcc_eh\\.a LGPL-2\\.1-or-later\\+GPL-3\\.0-or-later WITH GCC-exception-3\\.1\n$")
expect(gnu NOTICES.txt "${case_NOTICES_txt}"
    "\n    LGPL-2\\.1-or-later, GCC's soft-fp, [^:]*:\n        libgcc\\.a: letf2\\.o\n")
expect(gnu NOTICES.txt "${case_NOTICES_txt}"
    "\n    GPL-3\\.0-or-later WITH GCC-exception-3\\.1, [^:]*:\n        libgcc_eh\\.a: unwind-dw2\\.o\n")
expect(gnu copyright "${case_copyright}"
    "\n under LGPL-2\\.1\\+ \\(/usr/share/common-licenses/LGPL-2\\.1\\)\n with unlimited permission to link:\n  libgcc\\.a: letf2\\.o\n")
expect_not(gnu runtime-packages.txt "${case_runtime_packages_txt}" "libstdc|libdvb_shift")
expect(gnu built-using.txt "${case_built_using_txt}" "^gcc-12 \\(= 12\\.2\\.0-14\\), glibc \\(= 2\\.36-8\\)$")
expect(gnu NOTICES.txt "${case_NOTICES_txt}" "libc\\.a: printf\\.o, vfprintf\\.o\n")
# The cross package's sources are those its Built-Using names, which the
# mirror's index may no longer list: each is given by its .dsc in the pool.
expect(gnu NOTICES.txt "${case_NOTICES_txt}"
    "glibc 2\\.36-8: the \\.dsc in Debian's pool [^\n]*\n *https://deb\\.debian\\.org/debian/pool/main/g/glibc/glibc_2\\.36-8\\.dsc\n")
expect(gnu NOTICES.txt "${case_NOTICES_txt}" "pool/main/g/gcc-12/gcc-12_12\\.2\\.0-14\\.dsc\n")
expect_not(gnu NOTICES.txt "${case_NOTICES_txt}" "apt-get source")
expect(gnu NOTICES.txt "${case_NOTICES_txt}" "The program holds glibc 2\\.36-8 as Debian built it")
expect_not(gnu NOTICES.txt "${case_NOTICES_txt}" "libstdc|cross-toolchain-base=|source cross-toolchain-base")
expect(gnu copyright "${case_copyright}" "\n ${glibc_title}, LGPL-2\\.1\\+")
expect(gnu copyright "${case_copyright}" "source glibc 2\\.36-8:\n  crt1\\.o\n  libc\\.a: printf\\.o, vfprintf\\.o\n")

# musl, installed for several architectures: each program names the one its
# link took, with the notices of the parts it took. aarch64's string
# routines are Arm's; without the ARM memcpy, the ARMv5TE program names no
# Android notice, and with it the BSD licence's text.
set(aarch64_musl ${sys}/musl/aarch64-linux-musl/libc.a)
run_case(musl_aarch64 "${aarch64_musl}(memcpy.lo)\n${aarch64_musl}(printf.lo)\n" TRUE)
expect(musl_aarch64 runtime-packages.txt "${case_runtime_packages_txt}"
    "^musl-dev 1\\.2\\.3-1 musl 1\\.2\\.3-1 arm64 musl=1\\.2\\.3-1 libc\\.a MIT\n$")
expect(musl_aarch64 built-using.txt "${case_built_using_txt}" "^musl \\(= 1\\.2\\.3-1\\)$")
expect(musl_aarch64 NOTICES.txt "${case_NOTICES_txt}" "All of musl: Copyright 2005-2020 Rich Felker")
expect(musl_aarch64 NOTICES.txt "${case_NOTICES_txt}"
    "src/string/aarch64/\\*: Copyright 2012-2018 Arm Limited")
expect(musl_aarch64 NOTICES.txt "${case_NOTICES_txt}" "apt-get source musl=1\\.2\\.3-1\n")
expect(musl_aarch64 NOTICES.txt "${case_NOTICES_txt}"
    "The MIT licence:\n    Permission is hereby granted, free of charge\\.\n\n    The above")
expect_not(musl_aarch64 NOTICES.txt "${case_NOTICES_txt}" "Android|David Schultz|logf|BSD")
expect(musl_aarch64 copyright "${case_copyright}" "\n ${musl_title}, MIT,\n from musl-dev 1\\.2\\.3-1")
expect(musl_aarch64 copyright "${case_copyright}" "\n \\.\n The MIT licence:\n   Permission")

set(arm_musl ${sys}/musl/arm-linux-musleabi/libc.a)
run_case(musl_arm "${arm_musl}(printf.lo)\n" TRUE)
expect(musl_arm runtime-packages.txt "${case_runtime_packages_txt}" " armel musl=1\\.2\\.3-1 libc\\.a MIT\n$")
expect_not(musl_arm NOTICES.txt "${case_NOTICES_txt}" "Android|Arm Limited|BSD")
run_case(musl_arm_memcpy "${arm_musl}(memcpy.lo)\n${arm_musl}(fma.lo)\n" TRUE)
expect(musl_arm_memcpy NOTICES.txt "${case_NOTICES_txt}"
    "src/string/arm/memcpy\\.S: Copyright 2008 The Android Open Source Project\n    \\(BSD-2-Clause\\)")
expect(musl_arm_memcpy runtime-packages.txt "${case_runtime_packages_txt}" " libc\\.a MIT\\+BSD-2-Clause\n$")
expect(musl_arm_memcpy NOTICES.txt "${case_NOTICES_txt}" "src/math/fma\\.c: Copyright 2005-2011 David Schultz")
expect(musl_arm_memcpy NOTICES.txt "${case_NOTICES_txt}"
    "The BSD-2-Clause licence:\n    Redistribution is permitted; provided that:\n\n    1\\.")
expect_not(musl_arm_memcpy NOTICES.txt "${case_NOTICES_txt}" "Arm Limited")

# Two packages of one family, built from one source: the notice names that
# source once.
run_case(one_source "${sys}/gcc/libgcc.a(letf2.o)\n${sys}/gcc/libstdc++.a(string-inst.o)\n" TRUE)
expect(one_source runtime-packages.txt "${case_runtime_packages_txt}" "\nlibstdc\\+\\+-12-dev-fake-cross ")
string(REGEX MATCHALL "\n *gcc-12 12\\.2\\.0-14: " sources_named "${case_NOTICES_txt}")
list(LENGTH sources_named sources_named)
expect(one_source "the times NOTICES.txt names gcc-12's source" "${sources_named}" "^1$")

# A member of libgcc that is not soft-fp's: the runtime exception alone.
run_case(gcc_exception_only "${sys}/gcc/libgcc.a(_chkstk_ms.o)\n" TRUE)
expect(gcc_exception_only runtime-packages.txt "${case_runtime_packages_txt}"
    " libgcc\\.a GPL-3\\.0-or-later WITH GCC-exception-3\\.1\n$")
expect_not(gcc_exception_only NOTICES.txt "${case_NOTICES_txt}" "LGPL-2\\.1-or-later,")

# Many members of one archive: each is named, for a reader to check it
# against the archive, not counted.
set(many_members)
foreach(member IN ITEMS printf vfprintf fputs fwrite memcpy memset strlen strtol errno)
    string(APPEND many_members "${sys}/lib/libc.a(${member}.o)\n")
endforeach()
run_case(many_members "${many_members}" TRUE)
expect(many_members NOTICES.txt "${case_NOTICES_txt}"
    "libc\\.a: errno\\.o, fputs\\.o, fwrite\\.o, memcpy\\.o, memset\\.o, printf\\.o,\n *strlen\\.o, strtol\\.o, vfprintf\\.o\n")
expect_not(many_members NOTICES.txt "${case_NOTICES_txt}" "of its members")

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
