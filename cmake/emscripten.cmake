# Builds for the browser with Debian's emscripten (package emscripten), through
# the platform file it ships. Its compiler needs NODE_PATH=/usr/share/nodejs
# to find Debian's acorn, which the web preset sets.
set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten)
# Found before the platform file limits every search to its own sysroot.
find_program(CMAKE_MAKE_PROGRAM NAMES gmake make)
include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)
# A page is sent whole before it can answer, so a size build is as small as
# the compiler can make it: -Oz, and the core optimized across its files at
# the link, which takes about a tenth off the module.
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Oz -flto -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-Oz -flto")
