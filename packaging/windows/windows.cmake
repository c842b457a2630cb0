# The Windows program as a download: a version resource and a manifest in the
# exe, a fixed PE time stamp, and what scripts/dist zips: the exe and a README
# that Notepad shows properly, installed into one folder.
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

file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${readme}")

install(TARGETS dvb-shift RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
