# The emulator every windows test starts the program through: wine, with the
# kernel's address space randomization turned off.
#
# Debian's wine64 has no preloader to reserve the Windows address ranges
# before anything else is mapped, and the loader is a fixed-address program,
# whose heap the kernel puts anywhere in the 1 GiB above it. About once in
# several thousand starts that heap covers 0x7ffe0000, where every Windows
# process has its shared user data; wine then exits 1 at once ("failed to map
# the shared user data: c0000018", unseen with WINEDEBUG=-all), and a test
# fails for no fault of the program. Without randomization the heap always
# lies just above the loader. The personality is inherited, so the processes
# wine starts itself (wineboot, cmd's children) get it too.
find_program(SETARCH_PROGRAM setarch REQUIRED)
set(wine_program ${CMAKE_CROSSCOMPILING_EMULATOR})
set(wine_fixed_layout ${CMAKE_CURRENT_BINARY_DIR}/windows/wine-fixed-layout)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-fixed-layout.in ${wine_fixed_layout} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_fixed_layout})
