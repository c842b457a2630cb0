# Cross-compiles for 32-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-i686) and runs what it builds under 32-bit wine (wine32:i386),
# in a 32-bit prefix, as on a 32-bit Windows 10, which the preset asks for.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(mingw_triplet i686-w64-mingw32)
set(wine_loader wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
