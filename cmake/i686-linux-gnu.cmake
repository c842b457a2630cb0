# Cross-compiles for 32-bit x86 Linux (i686) with Debian's g++-i686-linux-gnu.
# An x86-64 kernel runs 32-bit programs itself, so the tests need no
# emulator; but the build machine need not have a 32-bit C library to load
# them with, so the tests are linked statically, as the program is.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(cross_triplet i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-gcc.cmake)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
