# A target compiled and linked over musl (Debian's musl-dev for the target's
# architecture) instead of glibc, with the C++ compiler the build already
# uses: musl's MIT licence asks nothing of a static program, where glibc's
# LGPL asks that its users can relink it.
#
# libstdc++'s headers are those of the compiler, configured for glibc: only
# the header-only parts that reach no further than the C library work over
# musl, which is all the program uses. The include order is libstdc++'s
# folders, GCC's own, then musl's, so that libstdc++'s <cstdlib> and the like
# find musl's <stdlib.h> through #include_next. Debian's musl-gcc.specs
# cannot compile C++: it puts musl ahead of libstdc++. It serves the link,
# where it gives musl's start files, libraries and libgcc_eh.
#
# os_defines.h asks __GLIBC_PREREQ, which musl lacks, of glibc features
# (gets, isinf, thread settings) that none of the program's headers reach;
# as 0 it says "no such glibc".
#
# The tests stay on glibc: GoogleTest needs <string> and <iostream>.

# The headers that need libstdc++'s glibc locale model (its __locale_t), and
# with it everything built on strings and streams: each stops the build,
# naming itself, rather than fail deep in libstdc++.
set(musl_refused_headers string iostream memory thread bits/c++locale.h)

# Debian's architecture for each musl triplet: its musl-dev holds that musl.
set(musl_debian_architectures
    x86_64-linux-musl=amd64 aarch64-linux-musl=arm64 arm-linux-musleabi=armel
    arm-linux-musleabihf=armhf i386-linux-musl=i386)
# Where musl-dev installs; a test points it at a root without musl.
if(NOT DEFINED musl_root)
    set(musl_root /usr)
endif()

# dvb_shift_use_musl(TARGET MUSL_TRIPLET), for example x86_64-linux-musl.
function(dvb_shift_use_musl target musl_triplet)
    set(musl_include ${musl_root}/include/${musl_triplet})
    set(musl_specs ${musl_root}/lib/${musl_triplet}/musl-gcc.specs)
    if(NOT EXISTS ${musl_include}/stdio.h OR NOT EXISTS ${musl_specs})
        list(FILTER musl_debian_architectures INCLUDE REGEX "^${musl_triplet}=")
        if(musl_debian_architectures)
            string(REGEX REPLACE "^[^=]*=" "" architecture ${musl_debian_architectures})
        else()
            set(architecture ARCH)
        endif()
        message(FATAL_ERROR "musl for ${musl_triplet} is not installed: install "
            "musl-dev:${architecture} (for an architecture other than the machine's, after "
            "dpkg --add-architecture ${architecture} and apt-get update)")
    endif()

    # The compiler's own folders, as it searches them: libstdc++'s two, then
    # GCC's, where <stddef.h> and the like lie.
    set(libstdcxx_include)
    foreach(folder IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
        if(folder MATCHES "/c\\+\\+/[0-9]+(/[^/]+)?$" AND NOT folder MATCHES "/backward$")
            list(APPEND libstdcxx_include ${folder})
        endif()
    endforeach()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
        OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(LENGTH libstdcxx_include count)
    if(NOT count EQUAL 2 OR NOT EXISTS ${gcc_include}/stddef.h)
        message(FATAL_ERROR "Cannot tell the C++ compiler's header folders from "
            "${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES} and ${gcc_include}")
    endif()

    set(guard_dir ${PROJECT_BINARY_DIR}/musl-refused-headers)
    # Written anew, so that a header taken off the list is let through.
    file(REMOVE_RECURSE ${guard_dir})
    foreach(header IN LISTS musl_refused_headers)
        file(WRITE ${guard_dir}/${header}
            "#error \"<${header}> is libstdc++ built for glibc's locales, which musl lacks: "
            "the program cannot use it (cmake/musl.cmake)\"\n")
    endforeach()

    set(include_options)
    set(plain_options -nostdinc "-D__GLIBC_PREREQ(a,b)=0")
    foreach(folder IN ITEMS ${guard_dir} ${libstdcxx_include} ${gcc_include} ${musl_include})
        list(APPEND include_options "SHELL:-isystem ${folder}")
        list(APPEND plain_options -isystem ${folder})
    endforeach()
    target_compile_options(${target} PRIVATE -nostdinc "-D__GLIBC_PREREQ(a,b)=0" ${include_options})
    # The same options as a plain list, for the test of the refused headers.
    set(DVB_SHIFT_MUSL_COMPILE_OPTIONS ${plain_options} PARENT_SCOPE)
    target_link_options(${target} PRIVATE -static -specs=${musl_specs})
endfunction()
