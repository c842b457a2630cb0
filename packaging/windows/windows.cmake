# The Windows program as a download: a version resource and a manifest in the
# exe, a fixed PE time stamp, and what packaging/release/dist zips: the exe,
# a README for Windows users and the manual as text, installed into one
# folder.
enable_language(RC)

# The two Windows downloads, by what their zip is named after, the manifest's
# processor architecture and the systems they run on.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(DVB_SHIFT_WINDOWS_ARCH x86_64)
    set(DVB_SHIFT_MANIFEST_ARCH amd64)
    set(windows_systems "64-bit Windows 10 and 11")
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set(DVB_SHIFT_WINDOWS_ARCH i686)
    set(DVB_SHIFT_MANIFEST_ARCH x86)
    set(windows_systems "32-bit Windows 10")
else()
    message(FATAL_ERROR "no Windows download is made for ${CMAKE_SYSTEM_PROCESSOR}")
endif()

set(DVB_SHIFT_VERSION_QUAD "${PROJECT_VERSION}.0")
set(DVB_SHIFT_MANIFEST ${PROJECT_BINARY_DIR}/dvb-shift.exe.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dvb-shift.exe.manifest.in ${DVB_SHIFT_MANIFEST} @ONLY)
# The homepage, where packaging/maintainer gives one, as the resource's
# Comments.
set(DVB_SHIFT_RC_COMMENTS)
if(DVB_SHIFT_HOMEPAGE)
    set(DVB_SHIFT_RC_COMMENTS "\n            VALUE \"Comments\", \"${DVB_SHIFT_HOMEPAGE}\"")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/dvb-shift.rc.in ${PROJECT_BINARY_DIR}/dvb-shift.rc @ONLY)
target_sources(dvb-shift PRIVATE ${PROJECT_BINARY_DIR}/dvb-shift.rc)
set_property(SOURCE ${PROJECT_BINARY_DIR}/dvb-shift.rc APPEND PROPERTY OBJECT_DEPENDS
    ${DVB_SHIFT_MANIFEST})
# The link time would make every build of the same commit differ.
target_link_options(dvb-shift PRIVATE -Wl,--no-insert-timestamp)

# Texts for a Windows user, in Windows line ends, which every Notepad shows
# as lines: a README of how to run and check it, the manual written for
# Command Prompt and PowerShell, NEWS of what changed for Windows users and
# the licence, LICENSE.txt. Each title is underlined to its length.
function(write_windows_text name text)
    string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")
    file(WRITE ${PROJECT_BINARY_DIR}/${name} "${text}")
endfunction()
function(windows_title_text template title out)
    string(LENGTH "${title}" length)
    string(REPEAT "=" ${length} underline)
    set(DVB_SHIFT_TEXT_TITLE "${title}")
    set(DVB_SHIFT_TEXT_UNDERLINE "${underline}")
    file(READ ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${template} text)
    string(CONFIGURE "${text}" text @ONLY)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

windows_title_text(README.txt.in "dvb-shift ${PROJECT_VERSION} for ${windows_systems}" readme)
write_windows_text(README.txt "${readme}")
windows_title_text(dvb-shift.txt.in "dvb-shift ${PROJECT_VERSION} for Windows: the manual" manual)
write_windows_text(dvb-shift.txt "${manual}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
write_windows_text(LICENSE.txt "${licence}")

# NEWS for Windows users: every item of NEWS but those marked for another
# platform or for those who build dvb-shift ("  * Linux: ...").
file(READ ${PROJECT_BINARY_DIR}/NEWS news)
# Each line a list item, its semicolons kept aside meanwhile.
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" news "${news}")
string(REPLACE "\n" ";" news_lines "${news}")
set(windows_news)
set(keep TRUE)
foreach(line IN LISTS news_lines)
    if(line MATCHES "^  \\* ")
        set(keep TRUE)
        if(line MATCHES "^  \\* (Linux|Page|Building): ")
            set(keep FALSE)
        endif()
    elseif(NOT line MATCHES "^    ")
        set(keep TRUE)
    endif()
    if(keep)
        string(APPEND windows_news "${line}\n")
    endif()
endforeach()
string(REPLACE "${semicolon}" ";" windows_news "${windows_news}")
string(STRIP "${windows_news}" windows_news)
string(REGEX REPLACE "^dvb-shift: " "dvb-shift for Windows: " windows_news "${windows_news}\n")
write_windows_text(NEWS.txt "${windows_news}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${CMAKE_CURRENT_LIST_DIR}/dvb-shift.txt.in
    ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/LICENSE)

install(TARGETS dvb-shift RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/dvb-shift.txt
    ${PROJECT_BINARY_DIR}/NEWS.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
