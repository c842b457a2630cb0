# The Windows program as a download: a version resource and a manifest in the
# exe, a fixed PE time stamp, and what scripts/dist zips: the exe, a README
# for Windows users and the manual as text, installed into one folder.
enable_language(RC)

set(DVB_SHIFT_VERSION_QUAD "${PROJECT_VERSION}.0")
set(DVB_SHIFT_MANIFEST ${PROJECT_BINARY_DIR}/dvb-shift.exe.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dvb-shift.exe.manifest.in ${DVB_SHIFT_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dvb-shift.rc.in ${PROJECT_BINARY_DIR}/dvb-shift.rc @ONLY)
target_sources(dvb-shift PRIVATE ${PROJECT_BINARY_DIR}/dvb-shift.rc)
set_property(SOURCE ${PROJECT_BINARY_DIR}/dvb-shift.rc APPEND PROPERTY OBJECT_DEPENDS
    ${DVB_SHIFT_MANIFEST})
# The link time would make every build of the same commit differ.
target_link_options(dvb-shift PRIVATE -Wl,--no-insert-timestamp)

# Text for a Windows user, in Windows line ends: a README of how to run and
# check it, and the manual page as plain text.
file(READ ${CMAKE_CURRENT_LIST_DIR}/README.txt.in readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${readme}")

configure_file(${PROJECT_SOURCE_DIR}/doc/dvb-shift.1.in ${PROJECT_BINARY_DIR}/dvb-shift.1 @ONLY)
find_program(MANDOC_PROGRAM mandoc REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/dvb-shift.txt
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${MANDOC_PROGRAM} -DPAGE=${PROJECT_BINARY_DIR}/dvb-shift.1
        -DTEXT=${PROJECT_BINARY_DIR}/dvb-shift.txt -P ${CMAKE_CURRENT_LIST_DIR}/manual_text.cmake
    DEPENDS ${PROJECT_BINARY_DIR}/dvb-shift.1 ${CMAKE_CURRENT_LIST_DIR}/manual_text.cmake
    COMMENT "Writing the manual as plain text"
    VERBATIM)
add_custom_target(dvb-shift-manual-text ALL DEPENDS ${PROJECT_BINARY_DIR}/dvb-shift.txt)

install(TARGETS dvb-shift RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/dvb-shift.txt DESTINATION .)
