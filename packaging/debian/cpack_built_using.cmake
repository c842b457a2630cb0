# Read by cpack as it packs: the Built-Using field, from what the link took
# (runtime_notices.cmake wrote it). CPack has no variable for that field; it
# writes each value as given, so the field follows the section on a line of
# its own.
if(CPACK_DVB_SHIFT_BUILT_USING_FILE)
    file(READ ${CPACK_DVB_SHIFT_BUILT_USING_FILE} built_using)
    string(STRIP "${built_using}" built_using)
    if(built_using)
        string(APPEND CPACK_DEBIAN_PACKAGE_SECTION "\nBuilt-Using: ${built_using}")
    endif()
endif()
