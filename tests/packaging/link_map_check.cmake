# cmake -DMAP=... -P link_map_check.cmake
# Fails when the program's link took anything from libstdc++ or libm: the
# program's C++ is header-only and its arithmetic integer, so a member of
# either means a header reached code that is not meant to be there, on musl
# code built for glibc.
file(STRINGS ${MAP} taken REGEX "/lib(stdc\\+\\+|m)\\.a\\([^)]+\\)")
if(taken)
    list(JOIN taken "\n" taken)
    message(FATAL_ERROR "The link took from libstdc++ or libm:\n${taken}")
endif()
