# Cross-compiles for 32-bit ARM Linux down to ARMv6, the ARM1176 of the first
# Raspberry Pis and the Pi Zero, so that one program runs on every 32-bit ARM
# board. Debian's armhf compiler and C library start at ARMv7; its armel ones
# (g++-arm-linux-gnueabi, libc6-dev-armel-cross) start at ARMv5TE, which an
# ARMv6 CPU runs, with soft floating point, which any ARM Linux kernel runs a
# static program with. The program itself is compiled for ARMv6.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv6)

set(cross_triplet arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-gcc.cmake)

set(CMAKE_C_FLAGS_INIT "-march=armv6")
set(CMAKE_CXX_FLAGS_INIT "-march=armv6")

# Every test runs on an emulated ARM1176, which refuses any instruction of a
# later architecture: a passing run shows that none got in, from this build
# or from the libraries linked into it. A dynamically linked test finds the
# ARM libraries through QEMU_LD_PREFIX, which the preset sets.
find_program(QEMU_ARM NAMES qemu-arm qemu-arm-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_ARM} -cpu arm1176)
