# The Linux program as a download: its man page, and a Debian package of the
# program, the man page and the package's own documents.
configure_file(${PROJECT_SOURCE_DIR}/doc/dvb-shift.1.in ${PROJECT_BINARY_DIR}/dvb-shift.1 @ONLY)

# The README of a tarball, for whoever unpacks it: its title underlined to
# its length, whatever the version's.
set(DVB_SHIFT_TEXT_TITLE "dvb-shift ${PROJECT_VERSION} for Linux")
string(LENGTH "${DVB_SHIFT_TEXT_TITLE}" title_length)
string(REPEAT "=" ${title_length} DVB_SHIFT_TEXT_UNDERLINE)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/README.in ${PROJECT_BINARY_DIR}/README @ONLY)

# The package's changelog is NEWS, as the top CMakeLists.txt dates it, in
# Debian's form.
file(STRINGS ${PROJECT_BINARY_DIR}/NEWS news_lines)
set(debian_changelog)
set(news_entry)
foreach(line IN LISTS news_lines ITEMS "dvb-shift end")
    if(line MATCHES "^dvb-shift ([0-9][0-9.]*|end)(, (.*))?$")
        if(news_entry)
            string(APPEND debian_changelog "dvb-shift (${news_version}) unstable; urgency=medium\n\n"
                "${news_entry}\n -- ${DVB_SHIFT_MAINTAINER}  ${news_date}\n\n")
        endif()
        set(news_version ${CMAKE_MATCH_1})
        set(news_date "${CMAKE_MATCH_3}")
        if(NOT news_date)
            set(news_date "${DVB_SHIFT_CHANGELOG_DATE}")
        endif()
        set(news_entry)
    elseif(line MATCHES "^  ")
        string(APPEND news_entry "${line}\n")
    endif()
endforeach()
string(STRIP "${debian_changelog}" debian_changelog)
if(NOT debian_changelog MATCHES "^dvb-shift \\(${PROJECT_VERSION}\\)")
    message(FATAL_ERROR "NEWS begins with no entry for dvb-shift ${PROJECT_VERSION}")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/changelog "${debian_changelog}\n")

# gzip -n: no name and no time in the header, so the bytes depend only on
# the text.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed_docs)
foreach(doc dvb-shift.1 changelog)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${doc}.gz
        COMMAND ${GZIP_PROGRAM} -n -9 -k -f ${PROJECT_BINARY_DIR}/${doc}
        DEPENDS ${PROJECT_BINARY_DIR}/${doc}
        VERBATIM)
    list(APPEND compressed_docs ${PROJECT_BINARY_DIR}/${doc}.gz)
endforeach()
add_custom_target(dvb-shift-docs ALL DEPENDS ${compressed_docs})

install(TARGETS dvb-shift RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/dvb-shift.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/dvb-shift)
if(DVB_SHIFT_STATIC)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME dvb-shift)
endif()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(deb_architecture arm64)
# Raspberry Pi OS and Debian call 32-bit ARM with hardware floating point
# armhf: an ARMv5TE program that uses none runs there, on every Pi. Debian's
# own port for ARMv5 and ARMv6 boards is armel, whose dpkg refuses an armhf
# package: the linux-armv5te-armel package preset packs the same program so.
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^armv5te")
    set(deb_architecture armhf)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
    set(deb_architecture i386)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(deb_architecture amd64)
else()
    set(deb_architecture ${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dvb-shift)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_architecture})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DVB_SHIFT_MAINTAINER}")
if(DVB_SHIFT_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DVB_SHIFT_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# A static program carries code of the C library and of GCC's runtime, and
# Debian policy asks that it name their sources, at their exact versions, in
# Built-Using. The link names them, in built-using.txt, after configuring:
# cpack reads it through cpack_built_using.cmake when it packs.
if(DVB_SHIFT_STATIC)
    set(CPACK_DVB_SHIFT_BUILT_USING_FILE ${PROJECT_BINARY_DIR}/built-using.txt)
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_built_using.cmake)
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The synopsis is the project's description; this is the long text after it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "dvb-shift asks for the DVB shift used today against the old DVB table, the
maximum RAM frequency in MHz and the SoC speedo value. It finds the voltage
that shift gives on the old table and prints the shift that gives the same
voltage on the new table. Answers that give no sound result are reported
as invalid, never as a result.")
# A static program depends on no shared library; a dynamic one on what
# dpkg-shlibdeps finds it needs.
if(DVB_SHIFT_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
