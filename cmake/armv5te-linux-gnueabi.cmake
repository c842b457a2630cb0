# Cross-compiles for 32-bit ARM Linux down to ARMv5TE, the baseline of
# Debian's armel (Kirkwood and other ARM926 boards), so that one program runs
# on every 32-bit ARM board from there on: the ARM1176 of the first Raspberry
# Pis and the Pi Zero, and every ARMv7 and later. Debian's armhf compiler and
# C library start at ARMv7; its armel ones (g++-arm-linux-gnueabi,
# libc6-dev-armel-cross) and musl-dev:armel are ARMv5TE with soft floating
# point, which any ARM Linux kernel runs a static program with. The flags say
# both, so that the program stays so whatever the compiler's defaults.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv5te)

set(cross_triplet arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-gcc.cmake)

set(CMAKE_C_FLAGS_INIT "-march=armv5te -mfloat-abi=soft")
set(CMAKE_CXX_FLAGS_INIT "-march=armv5te -mfloat-abi=soft")

# Every test runs on an emulated CPU that refuses any instruction of a later
# architecture: a passing run shows that none got in, from this build or
# from the libraries linked into it. qemu-arm takes the CPU from QEMU_CPU,
# which the presets set: an ARM926 (ARMv5TE) for one run of the tests, an
# ARM1176 (ARMv6, the Pi's) for the other. A dynamically linked test finds
# the ARM libraries through QEMU_LD_PREFIX, which the preset sets too.
find_program(QEMU_ARM NAMES qemu-arm qemu-arm-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_ARM})
