#!/bin/sh
# A stand-in for dpkg and dpkg-query over a made-up system root (.../sys):
#   fake_dpkg.sh -S FILE        the package that holds FILE, as dpkg -S says it
#   fake_dpkg.sh -W -f=... PKG  the package's fields, one to a line, in the
#                               order runtime_notices.cmake asks for them
# Its C library is a cross package whose Built-Using names the real source;
# its GCC runtime one whose Built-Using names no glibc, built, like its C++
# library's, from one GCC source. Its musl-dev is
# installed for two architectures, as multiarch packages are: asked without
# one, dpkg-query answers for both.
case $1 in
-S)
    case $2 in
    */sys/lib/*) echo "libc6-dev-fake-cross: $2" ;;
    */sys/gcc/libstdc++.a) echo "libstdc++-12-dev-fake-cross: $2" ;;
    */sys/gcc/*) echo "libgcc-12-dev-fake-cross: $2" ;;
    */sys/musl/aarch64-linux-musl/*) echo "musl-dev:arm64: $2" ;;
    */sys/musl/arm-linux-musleabi/*) echo "musl-dev:armel: $2" ;;
    *) echo "dpkg-query: no path found matching pattern $2" >&2; exit 1 ;;
    esac
    ;;
-W)
    case $3 in
    libc6-dev-fake-cross)
        printf '%s\n' libc6-dev-fake-cross 2.36-8cross1 cross-toolchain-base 66 all \
            'binutils (= 2.40-2), linux (= 6.1.4-1), gcc-12 (= 12.2.0-14), glibc (= 2.36-8)' ;;
    libgcc-12-dev-fake-cross)
        printf '%s\n' libgcc-12-dev-fake-cross 12.2.0-14cross1 gcc-12-cross 15 all \
            "${FAKE_GCC_BUILT_USING-gcc-12 (= 12.2.0-14)}" ;;
    libstdc++-12-dev-fake-cross)
        printf '%s\n' libstdc++-12-dev-fake-cross 12.2.0-14cross1 gcc-12-cross 15 all 'gcc-12 (= 12.2.0-14)' ;;
    musl-dev:arm64 | musl-dev:armel)
        printf '%s\n' musl-dev 1.2.3-1 musl 1.2.3-1 "${3#musl-dev:}" '' ;;
    musl-dev)
        printf '%s\n' musl-dev 1.2.3-1 musl 1.2.3-1 arm64 '' musl-dev 1.2.3-1 musl 1.2.3-1 armel '' ;;
    *) exit 1 ;;
    esac
    ;;
*) exit 2 ;;
esac
