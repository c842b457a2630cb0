# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64) and runs what it builds under 64-bit wine (wine64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triplet x86_64-w64-mingw32)
# The 64-bit loader itself where Debian keeps it: with wine32 installed too
# (wine64 recommends it wherever i386 is a dpkg architecture), the `wine`
# command is the 32-bit loader, which starts a 64-bit program through
# start.exe, and the program then shares its console with start.exe.
set(wine_loader wine64 wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
