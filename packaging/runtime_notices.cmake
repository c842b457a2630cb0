# The runtimes the link map shows were built into a program, followed to the
# Debian sources of their code, and the texts written from them into
# BUILD_DIR: runtime-packages.txt, built-using.txt, NOTICES.txt, copyright.
#   cmake -DMAP=... -DBUILD_DIR=... -DVERSION=... -DPLATFORM=linux|windows|web
#         -DPROGRAM_NAME=... -DTEMPLATE_DIR=packaging [-DSTATIC=ON]
#         [-DMODULE=core.wasm -DSYMBOLS=core.wasm.symbols -DNM=llvm-nm]
#         -P runtime_notices.cmake
# An archive counts when the linker took a member of it, an object file
# outside the build tree when it was loaded at all. Under LTO the page's
# linker loads members that it later drops, so there only those that define
# a function the module (MODULE, with its symbol map SYMBOLS) holds count.
# Without dpkg, or with a compiler that is not Debian's, no package is named:
# a build for one's own use needs none of this.
cmake_minimum_required(VERSION 3.25)

# Each runtime family, as packaging/release/runtimes.json gives it (the SBOM
# and the release check read the same table): its name, the binary packages
# that carry it, the source package that holds its code, its title as
# written mid-sentence, and its licence in a Debian copyright file where one
# names it. Its notice text is TEMPLATE_DIR/notices/NAME.txt.
file(READ ${CMAKE_CURRENT_LIST_DIR}/release/runtimes.json runtimes_table)
string(JSON family_count LENGTH "${runtimes_table}" runtimes)
math(EXPR last_family "${family_count} - 1")
set(families)
foreach(index RANGE ${last_family})
    string(JSON family GET "${runtimes_table}" runtimes ${index} name)
    list(APPEND families ${family})
    string(JSON ${family}_packages GET "${runtimes_table}" runtimes ${index} packages)
    string(JSON ${family}_source GET "${runtimes_table}" runtimes ${index} source)
    string(JSON ${family}_title GET "${runtimes_table}" runtimes ${index} title)
    # no_licence is NOTFOUND, which is false, where the row has one.
    string(JSON licence ERROR_VARIABLE no_licence GET "${runtimes_table}" runtimes ${index} debianLicence)
    if(NOT no_licence)
        set(${family}_debian_licence "${licence}")
    endif()
    # The licences of the code taken, where they differ by member: each
    # row's pattern is matched against "libgcc.a(addtf3.o)" or "crt2.o", and
    # a member that no row names is under the family's own licence.
    string(JSON ${family}_spdx_licence GET "${runtimes_table}" runtimes ${index} spdxLicence)
    set(${family}_rows)
    string(JSON row_count ERROR_VARIABLE no_rows LENGTH "${runtimes_table}" runtimes ${index} memberLicences)
    if(NOT no_rows AND row_count GREATER 0)
        string(JSON ${family}_terms GET "${runtimes_table}" runtimes ${index} terms)
        string(JSON ${family}_debianFiles ERROR_VARIABLE no_files GET "${runtimes_table}" runtimes ${index}
            debianFiles)
        math(EXPR last_row "${row_count} - 1")
        foreach(row RANGE ${last_row})
            set(row_key ${family}_row${row})
            list(APPEND ${family}_rows ${row_key})
            foreach(field members spdxLicence terms)
                string(JSON ${row_key}_${field} GET "${runtimes_table}" runtimes ${index} memberLicences ${row} ${field})
            endforeach()
            string(JSON debian ERROR_VARIABLE no_debian GET "${runtimes_table}" runtimes ${index} memberLicences ${row}
                debianLicence)
            set(${row_key}_debianLicence)
            if(NOT no_debian)
                set(${row_key}_debianLicence "${debian}")
            endif()
            # The Files pattern of the Debian copyright file's stanza that
            # gives these members' holders, for the page's own notice.
            string(JSON ${row_key}_debianFiles ERROR_VARIABLE no_files GET "${runtimes_table}" runtimes ${index}
                memberLicences ${row} debianFiles)
        endforeach()
    endif()
endforeach()

set(DVB_SHIFT_PROGRAM_NAME "${PROGRAM_NAME}")
set(PROJECT_VERSION ${VERSION})
find_program(DPKG_PROGRAM dpkg)
find_program(DPKG_QUERY_PROGRAM dpkg-query)

# What the link took: "/path/libc.a(printf.o)" for an archive's member, in
# GNU ld's map and in lld's; "/path/crt1.o" for an object file.
# Paths in the build tree are relative, and none of them is a runtime.
file(READ ${MAP} map)
string(PREPEND map "\n")
string(APPEND map "\n")
string(REGEX MATCHALL "[ \t\n]/[^ \t\n():]+\\.a\\([^ \t\n()]+\\)" members "${map}")
list(TRANSFORM members STRIP)
string(REGEX MATCHALL "[ \t\n]/[^ \t\n():]+\\.o[ \t\n:]" objects "${map}")
list(REMOVE_DUPLICATES members)
list(TRANSFORM objects STRIP)
list(TRANSFORM objects REPLACE ":$" "")
list(REMOVE_DUPLICATES objects)
if(SYMBOLS)
    include(${CMAKE_CURRENT_LIST_DIR}/module_members.cmake)
    keep_members_in_module(${SYMBOLS} ${NM} ${MODULE} ${MAP} members objects)
endif()

# Every file, by its real path, with the members taken from it.
set(files)
foreach(member IN LISTS members)
    string(REGEX REPLACE "\\(.*" "" archive "${member}")
    string(REGEX REPLACE ".*\\((.*)\\)" "\\1" member_name "${member}")
    file(REAL_PATH ${archive} archive)
    list(APPEND files ${archive})
    string(MAKE_C_IDENTIFIER "${archive}" key)
    list(APPEND members_${key} ${member_name})
endforeach()
foreach(object IN LISTS objects)
    file(REAL_PATH ${object} object)
    list(APPEND files ${object})
endforeach()
list(REMOVE_DUPLICATES files)
list(SORT files)

# Where a runtime's source at one exact version is to be had. A package's
# own source is on a Debian mirror while it carries that version; a source
# that a package names in its Built-Using (a cross package's C library or GCC
# runtime) may be older than any the mirror's index lists, and apt-get source
# would then fetch another version: Debian keeps it in its pool, where its
# .dsc is found by name and version. snapshot.debian.org keeps every version.
function(source_reference source version packaged_by packaged_by_version out)
    string(REGEX REPLACE "^[0-9]+:" "" file_version "${version}")
    string(REPLACE "+" "%2B" snapshot_version "${version}")
    set(snapshot "https://snapshot.debian.org/package/${source}/${snapshot_version}/")
    # Windows has no apt-get or dget: its reader is given the addresses,
    # the files to download and the same source to read in a browser.
    if(PLATFORM STREQUAL "windows")
        string(CONCAT reference "its files (the .dsc and the tarballs it names) at"
            "\n    ${snapshot}"
            "\n    and to read in a browser at https://sources.debian.org/src/${source}/${version}/")
        set(${out} "${reference}" PARENT_SCOPE)
        return()
    endif()
    if(packaged_by STREQUAL source AND packaged_by_version STREQUAL version)
        string(CONCAT reference "apt-get source ${source}=${version}"
            "\n    (from a Debian mirror while it carries that version; every version is at"
            "\n    ${snapshot})")
    else()
        if(source MATCHES "^lib")
            string(SUBSTRING "${source}" 0 4 pool_prefix)
        else()
            string(SUBSTRING "${source}" 0 1 pool_prefix)
        endif()
        string(CONCAT reference "the .dsc in Debian's pool (dget -x fetches and unpacks it),"
            "\n    https://deb.debian.org/debian/pool/main/${pool_prefix}/${source}/${source}_${file_version}.dsc"
            "\n    (every version is at ${snapshot})")
    endif()
    set(${out} "${reference}" PARENT_SCOPE)
endfunction()

# "libc.a: a.o, b.o" with every member taken, so that a reader can check
# each against the archive; "crt1.o" for an object file. A long list is
# wrapped, each further line indented by INDENT and two more; the page's
# few stay on one line, which the release check reads back.
function(describe_file file indent out)
    get_filename_component(name ${file} NAME)
    string(MAKE_C_IDENTIFIER "${file}" key)
    if(DEFINED members_${key})
        set(taken ${members_${key}})
        list(REMOVE_DUPLICATES taken)
        list(SORT taken)
        string(APPEND name ":")
        string(LENGTH "${indent}${name}" column)
        set(first TRUE)
        foreach(member IN LISTS taken)
            string(LENGTH " ${member}," width)
            math(EXPR reach "${column} + ${width}")
            if(NOT first)
                string(APPEND name ",")
            endif()
            if(NOT first AND reach GREATER 76 AND NOT PLATFORM STREQUAL "web")
                string(APPEND name "\n${indent}  ${member}")
                string(LENGTH "${indent}  ${member}" column)
            else()
                string(APPEND name " ${member}")
                math(EXPR column "${column} + ${width}")
            endif()
            set(first FALSE)
        endforeach()
    endif()
    set(${out} "${name}" PARENT_SCOPE)
endfunction()

# wrap_words(TEXT FIRST_INDENT INDENT OUT): TEXT's words in lines of at
# most 76 columns, the first indented by FIRST_INDENT, the others by INDENT.
function(wrap_words text first_indent indent out)
    string(REPLACE ";" "${semicolon_stand_in}" text "${text}")
    string(REGEX REPLACE "[ \t\n]+" ";" words "${text}")
    set(wrapped "${first_indent}")
    set(line "${first_indent}")
    set(fresh TRUE)
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" reach)
        if(fresh)
            string(APPEND line "${word}")
            string(APPEND wrapped "${word}")
            set(fresh FALSE)
        elseif(reach GREATER 76)
            set(line "${indent}${word}")
            string(APPEND wrapped "\n${indent}${word}")
        else()
            string(APPEND line " ${word}")
            string(APPEND wrapped " ${word}")
        endif()
    endforeach()
    string(REPLACE "${semicolon_stand_in}" ";" wrapped "${wrapped}")
    set(${out} "${wrapped}" PARENT_SCOPE)
endfunction()

# member_licences(FAMILY FILES TEXT_VARIABLE LICENCES_VARIABLE
# DEBIAN_VARIABLE): for a family whose licences differ by member, the
# notice's lines that give each licence with the members under it, the SPDX
# identifiers of those the link took ("A+B"), and the same as the Debian
# copyright file's lines.
function(member_licences family package_files text_out licences_out debian_out)
    set(${text_out} "" PARENT_SCOPE)
    set(${licences_out} "" PARENT_SCOPE)
    set(${debian_out} "" PARENT_SCOPE)
    if(NOT ${family}_rows)
        return()
    endif()
    set(default_taken)
    foreach(row IN LISTS ${family}_rows)
        set(${row}_taken)
    endforeach()
    foreach(file IN LISTS package_files)
        get_filename_component(file_name ${file} NAME)
        string(MAKE_C_IDENTIFIER "${file}" key)
        set(entries ${file_name})
        if(DEFINED members_${key})
            set(entries ${members_${key}})
            list(REMOVE_DUPLICATES entries)
            list(SORT entries)
            list(TRANSFORM entries PREPEND "${file_name}(")
            list(TRANSFORM entries APPEND ")")
        endif()
        foreach(entry IN LISTS entries)
            set(matched FALSE)
            foreach(row IN LISTS ${family}_rows)
                if(entry MATCHES "${${row}_members}")
                    list(APPEND ${row}_taken "${entry}")
                    set(matched TRUE)
                endif()
            endforeach()
            if(NOT matched)
                list(APPEND default_taken "${entry}")
            endif()
        endforeach()
    endforeach()
    set(text)
    set(debian)
    set(licences)
    set(groups ${${family}_rows} default)
    set(default_taken_list ${default_taken})
    set(default_spdxLicence "${${family}_spdx_licence}")
    set(default_terms "${${family}_terms}")
    set(default_debianLicence "${${family}_debian_licence}")
    set(default_debianFiles "${${family}_debianFiles}")
    set(page_groups)
    foreach(group IN LISTS groups)
        if(group STREQUAL "default")
            set(taken ${default_taken})
        else()
            set(taken ${${group}_taken})
        endif()
        if(NOT taken)
            continue()
        endif()
        list(APPEND licences "${${group}_spdxLicence}")
        # "libgcc.a(addtf3.o)" as "libgcc.a: addtf3.o, ...", by archive.
        set(listed)
        set(archive)
        foreach(entry IN LISTS taken)
            if(entry MATCHES "^([^(]+)\\((.*)\\)$")
                if(CMAKE_MATCH_1 STREQUAL archive)
                    string(APPEND listed ", ${CMAKE_MATCH_2}")
                else()
                    set(archive "${CMAKE_MATCH_1}")
                    string(APPEND listed "; ${archive}: ${CMAKE_MATCH_2}")
                endif()
            else()
                set(archive)
                string(APPEND listed "; ${entry}")
            endif()
        endforeach()
        string(REGEX REPLACE "^; " "" listed "${listed}")
        wrap_words("${${group}_spdxLicence}, ${${group}_terms}:" "    " "      " heading)
        # Deeper than the "Built in" list's files, which readers of the
        # notice (the release check among them) take one to a line.
        wrap_words("${listed}" "        " "          " members)
        string(APPEND text "\n${heading}\n${members}")
        string(REPLACE ";" "${semicolon_stand_in}" listed_entry "${listed}")
        list(APPEND page_groups "${${group}_spdxLicence}|${${group}_debianFiles}|${listed_entry}")
        if(${group}_debianLicence)
            wrap_words("${listed}" "  " "    " members)
            string(APPEND debian "\n under ${${group}_debianLicence}:\n${members}")
        endif()
    endforeach()
    list(JOIN licences "+" licences)
    set(page_groups_${family} "${page_groups}" PARENT_SCOPE)
    set(${text_out} "${text}" PARENT_SCOPE)
    set(${licences_out} "${licences}" PARENT_SCOPE)
    set(${debian_out} "${debian}" PARENT_SCOPE)
endfunction()

# musl's licence asks that its copyright and permission notice go with every
# copy, and some of its architectures' code has authors and licences of its
# own: each notice is read from the Debian copyright file of musl-dev (DEP-5),
# for the parts that the link took. A stanza of an architecture's files
# (src/string/arm/memcpy.S) applies when the link took that member from that
# architecture's libc.a; one of generic files (src/math/fma.c) when it took a
# member of that name. The members built from a folder that a stanza names
# by a pattern, as musl's own source tree holds them:
set(musl_folder_members_src_string_aarch64 memcpy memset)
if(NOT DEFINED DOC_ROOT)
    set(DOC_ROOT /usr/share/doc)
endif()
string(ASCII 31 semicolon_stand_in)
function(dep5_field paragraph field out)
    set(value)
    if(paragraph MATCHES "(^|\n)${field}:([^\n]*(\n[ \t][^\n]*)*)")
        set(value "${CMAKE_MATCH_2}")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
# The licence text of a stanza or a License paragraph, as plain text indented
# by INDENT: " ." lines are empty ones.
function(dep5_text text indent out)
    string(FIND "${text}" "\n" first_line_end)
    math(EXPR first_line_end "${first_line_end} + 1")
    string(SUBSTRING "${text}" ${first_line_end} -1 text)
    string(REPLACE "\n .\n" "\n\n" text "\n${text}\n")
    string(REPLACE "\n .\n" "\n\n" text "${text}")
    string(REPLACE "\n " "\n${indent}" text "${text}")
    string(STRIP "${text}" text)
    set(${out} "${indent}${text}" PARENT_SCOPE)
endfunction()
# A DEP-5 licence name as SPDX writes it: BSD-2-clause is BSD-2-Clause.
function(spdx_licence name out)
    if(name MATCHES "^BSD-([0-9])-clause$")
        set(name "BSD-${CMAKE_MATCH_1}-Clause")
    endif()
    set(${out} "${name}" PARENT_SCOPE)
endfunction()
# Whether the link took a file that a stanza's Files pattern names, of musl's
# tree (src/FOLDER/NAME or src/FOLDER/ARCHITECTURE/NAME), from the members
# TAKEN from ARCHITECTURE's libc.a; "*" names all of musl.
function(musl_pattern_taken pattern architecture taken out)
    set(hit FALSE)
    if(pattern STREQUAL "*")
        set(hit TRUE)
    elseif(pattern MATCHES "^src/([^/]+)/([^/]+)/([^/]+)$")
        set(folder ${CMAKE_MATCH_1})
        set(pattern_architecture ${CMAKE_MATCH_2})
        set(name ${CMAKE_MATCH_3})
        if(pattern_architecture STREQUAL architecture)
            if(name STREQUAL "*")
                string(MAKE_C_IDENTIFIER "src/${folder}/${architecture}" folder_key)
                set(candidates ${musl_folder_members_${folder_key}})
            else()
                string(REGEX REPLACE "\\.[^.]*$" "" candidates "${name}")
            endif()
            foreach(candidate IN LISTS candidates)
                if(candidate IN_LIST taken)
                    set(hit TRUE)
                endif()
            endforeach()
        endif()
    elseif(pattern MATCHES "^src/[^/]+/([^/]+)$")
        string(REGEX REPLACE "\\.[^.]*$" "" name "${CMAKE_MATCH_1}")
        string(REPLACE "." "\\." name "${name}")
        string(REPLACE "*" ".*" name "${name}")
        foreach(member IN LISTS taken)
            if(member MATCHES "^${name}$")
                set(hit TRUE)
            endif()
        endforeach()
    endif()
    set(${out} ${hit} PARENT_SCOPE)
endfunction()
# musl_notice(PACKAGE FILES NOTICE_VARIABLE LICENCES_VARIABLE): the notice
# text, and the SPDX identifiers of the licences of the parts taken.
function(musl_notice package package_files out licences_out)
    string(REGEX REPLACE ":.*" "" doc_name "${package}")
    set(copyright_file ${DOC_ROOT}/${doc_name}/copyright)
    if(NOT EXISTS ${copyright_file})
        message(FATAL_ERROR "${package} has no copyright file ${copyright_file} to read musl's notices from")
    endif()
    file(READ ${copyright_file} copyright)
    string(REPLACE ";" "${semicolon_stand_in}" copyright "${copyright}")
    string(REGEX REPLACE "\n[ \t]*\n" ";" paragraphs "${copyright}")

    # The architecture, as musl's tree names its folders, and the members.
    set(architecture)
    set(taken)
    foreach(file IN LISTS package_files)
        if(file MATCHES "/([a-z0-9_]+)-linux-musl[a-z]*/libc\\.a$")
            set(architecture ${CMAKE_MATCH_1})
            string(MAKE_C_IDENTIFIER "${file}" key)
            foreach(member IN LISTS members_${key})
                string(REGEX REPLACE "\\.l?o$" "" member "${member}")
                list(APPEND taken ${member})
            endforeach()
        endif()
    endforeach()

    set(licences)
    set(spdx_licences)
    set(notice)
    set(parts)
    foreach(paragraph IN LISTS paragraphs)
        dep5_field("${paragraph}" Files files)
        dep5_field("${paragraph}" License licence)
        if(NOT files)
            continue()
        endif()
        string(STRIP "${files}" files)
        string(REGEX REPLACE "[ \t\n]+" ";" patterns "${files}")
        string(REGEX REPLACE "\n.*" "" licence_name "${licence}")
        string(STRIP "${licence_name}" licence_name)
        set(matched)
        foreach(pattern IN LISTS patterns)
            musl_pattern_taken("${pattern}" "${architecture}" "${taken}" hit)
            if(hit)
                list(APPEND matched ${pattern})
            endif()
        endforeach()
        if(NOT matched)
            continue()
        endif()
        dep5_field("${paragraph}" Copyright holders)
        string(STRIP "${holders}" holders)
        string(REGEX REPLACE "\n[ \t]+" "\n      " holders "${holders}")
        spdx_licence("${licence_name}" spdx_name)
        if("*" IN_LIST matched)
            string(PREPEND parts "\n    All of musl: Copyright ${holders}\n    (${spdx_name})")
        else()
            list(JOIN matched ", " files_line)
            string(APPEND parts "\n    ${files_line}: Copyright ${holders}\n    (${spdx_name})")
        endif()
        list(APPEND spdx_licences ${spdx_name})
        list(APPEND licences ${licence_name})
        # A licence given in the stanza itself, rather than in a paragraph of
        # its own.
        if(licence MATCHES "\n")
            dep5_text("${licence}" "    " text)
            string(APPEND parts "\n${text}")
        endif()
    endforeach()
    if(NOT licences)
        message(FATAL_ERROR "${copyright_file} has no stanza for all of musl (Files: *)")
    endif()
    list(REMOVE_DUPLICATES licences)
    set(texts)
    foreach(paragraph IN LISTS paragraphs)
        dep5_field("${paragraph}" Files files)
        dep5_field("${paragraph}" License licence)
        string(REGEX REPLACE "\n.*" "" licence_name "${licence}")
        string(STRIP "${licence_name}" licence_name)
        if(NOT files AND licence_name IN_LIST licences)
            dep5_text("${licence}" "    " text)
            spdx_licence("${licence_name}" spdx_name)
            string(APPEND texts "\n  The ${spdx_name} licence:\n${text}")
        endif()
    endforeach()
    set(notice "  Copyright and licence, as Debian's copyright file of musl gives them for\n"
        "  the parts built in:${parts}\n${texts}")
    string(JOIN "" notice ${notice})
    string(REPLACE "${semicolon_stand_in}" ";" notice "${notice}")
    set(${out} "${notice}" PARENT_SCOPE)
    list(REMOVE_DUPLICATES spdx_licences)
    list(JOIN spdx_licences "+" spdx_licences)
    set(${licences_out} "${spdx_licences}" PARENT_SCOPE)
endfunction()

# By package: its files, and the family it belongs to.
set(packages)
set(foreign_files)
if(DPKG_PROGRAM AND DPKG_QUERY_PROGRAM)
    foreach(file IN LISTS files)
        cmake_path(IS_PREFIX BUILD_DIR ${file} NORMALIZE in_build_tree)
        if(in_build_tree)
            continue()
        endif()
        execute_process(COMMAND ${DPKG_PROGRAM} -S ${file}
            OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT status STREQUAL "0")
            list(APPEND foreign_files ${file})
            continue()
        endif()
        # "libc6-dev:amd64: /usr/lib/x86_64-linux-gnu/libc.a": the package
        # with its architecture, since musl-dev may be installed for several.
        string(REGEX REPLACE ": /.*" "" owner "${owner}")
        string(MAKE_C_IDENTIFIER "${owner}" key)
        list(APPEND packages ${owner})
        list(APPEND files_${key} ${file})
    endforeach()
else()
    set(foreign_files ${files})
endif()
if(foreign_files)
    # A compiler of one's own: nothing to name, and packaging/release/dist,
    # which needs the names, refuses an empty list.
    list(JOIN foreign_files ", " foreign_files)
    message(STATUS "No Debian package holds ${foreign_files}; no runtime is named")
    set(packages)
endif()
list(REMOVE_DUPLICATES packages)
list(SORT packages)

# The source that holds a package's code: the package's own, or, for a
# package that Debian builds from another package's code (its cross
# packages, mingw-w64's GCC), the one its own Built-Using names.
function(code_source family name packaged_by packaged_by_version built_using source_out version_out)
    set(source)
    if(packaged_by MATCHES "${${family}_source}")
        set(source ${packaged_by})
        set(source_version ${packaged_by_version})
    else()
        string(REPLACE ", " ";" entries "${built_using}")
        foreach(entry IN LISTS entries)
            if(entry MATCHES "^([^ ]+) \\(= ([^)]+)\\)$")
                set(candidate ${CMAKE_MATCH_1})
                set(candidate_version ${CMAKE_MATCH_2})
                if(candidate MATCHES "${${family}_source}")
                    set(source ${candidate})
                    set(source_version ${candidate_version})
                endif()
            endif()
        endforeach()
    endif()
    if(NOT source)
        message(FATAL_ERROR "${name} is built from ${packaged_by} ${packaged_by_version}, and its "
            "Built-Using (${built_using}) names no source of its code")
    endif()
    set(${source_out} ${source} PARENT_SCOPE)
    set(${version_out} ${source_version} PARENT_SCOPE)
endfunction()

# Each package, once: its line in runtime-packages.txt (PACKAGE VERSION
# SOURCE SOURCE-VERSION ARCHITECTURE PACKAGED-BY FILE,FILE...
# [LICENCE+LICENCE...], SOURCE the source package that holds the code,
# PACKAGED-BY the one that built the binary package, the licences SPDX's, of
# the parts taken, where the link tells them: musl), its source in
# Built-Using, and its part of its family's texts, FAMILY_built_in,
# FAMILY_sources and FAMILY_packaging for the notice, and
# FAMILY_debian_built_in for the Debian copyright file.
set(package_lines)
set(built_using)
foreach(package IN LISTS packages)
    execute_process(COMMAND ${DPKG_QUERY_PROGRAM} -W
            "-f=\${Package}\n\${Version}\n\${source:Package}\n\${source:Version}\n\${Architecture}\n\${Built-Using}"
            ${package}
        OUTPUT_VARIABLE fields RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "dpkg-query knows no package ${package}")
    endif()
    string(REPLACE "\n" ";" fields "${fields}")
    list(GET fields 0 name)
    list(GET fields 1 version)
    list(GET fields 2 packaged_by)
    list(GET fields 3 packaged_by_version)
    list(GET fields 4 architecture)
    list(LENGTH fields field_count)
    set(package_built_using "")
    if(field_count GREATER 5)
        list(GET fields 5 package_built_using)
    endif()

    set(family)
    foreach(candidate IN LISTS families)
        if(name MATCHES "${${candidate}_packages}")
            set(family ${candidate})
            break()
        endif()
    endforeach()
    if(NOT family)
        message(FATAL_ERROR "The runtime package ${name} is of no known kind: say what it is, its "
            "licence and its source in packaging/release/runtimes.json, and give it a notice in "
            "packaging/notices/")
    endif()
    code_source(${family} ${name} ${packaged_by} ${packaged_by_version} "${package_built_using}"
        source source_version)

    string(MAKE_C_IDENTIFIER "${package}" key)
    set(file_names)
    set(notice_files)
    set(debian_files)
    foreach(file IN LISTS files_${key})
        get_filename_component(file_name ${file} NAME)
        list(APPEND file_names ${file_name})
        describe_file(${file} "      " description)
        string(APPEND notice_files "\n      ${description}")
        describe_file(${file} "  " description)
        string(APPEND debian_files "\n  ${description}")
    endforeach()
    list(JOIN file_names "," file_names)
    set(package_licences)
    if(family STREQUAL "musl")
        musl_notice(${package} "${files_${key}}" musl_licence_notice package_licences)
    else()
        member_licences(${family} "${files_${key}}" licence_lines package_licences debian_licence_lines)
        string(APPEND ${family}_licences "${licence_lines}")
        string(APPEND debian_files "${debian_licence_lines}")
    endif()

    string(APPEND package_lines
        "${name} ${version} ${source} ${source_version} ${architecture} "
        "${packaged_by}=${packaged_by_version} ${file_names}")
    if(package_licences)
        string(APPEND package_lines " ${package_licences}")
    endif()
    string(APPEND package_lines "\n")
    list(APPEND built_using "${source} (= ${source_version})")

    string(APPEND ${family}_built_in "\n    from the Debian package ${name} ${version}:${notice_files}")
    # A source once, however many of the family's packages it built.
    source_reference(${source} ${source_version} ${packaged_by} ${packaged_by_version} reference)
    set(source_line "\n    ${source} ${source_version}: ${reference}")
    string(FIND "${${family}_sources}" "${source_line}" known)
    if(known EQUAL -1)
        string(APPEND ${family}_sources "${source_line}")
    endif()
    string(APPEND ${family}_debian_built_in
        "\n from ${name} ${version}, source ${source} ${source_version}:${debian_files}")
    if(NOT packaged_by STREQUAL source)
        string(APPEND ${family}_packaging
            "\n  The program holds ${source} ${source_version} as Debian built it into"
            "\n  its package ${name}. That package is made by the"
            "\n  source package ${packaged_by} ${packaged_by_version}, which holds the"
            "\n  build's scripts, not this code; the package's own Built-Using names"
            "\n  ${source} (= ${source_version}), the source of the code.")
        string(APPEND ${family}_debian_built_in
            "\n (${name} is built by ${packaged_by} ${packaged_by_version}\n from ${source} ${source_version})")
    endif()
endforeach()
list(REMOVE_DUPLICATES built_using)
list(SORT built_using)
list(JOIN built_using ", " built_using)

# The notices: one block per family that gave code, from its text in
# notices/. Each text, and the family's paragraph in the Debian copyright
# file, starts with runtime_title: the title as it starts a sentence, where
# its article takes a capital and a name keeps the case its authors give it
# (musl).
set(runtime_notices)
set(debian_runtimes)
foreach(family IN LISTS families)
    if(NOT ${family}_built_in)
        continue()
    endif()
    string(REGEX REPLACE "^the " "The " runtime_title "${${family}_title}")
    set(runtime_built_in "${${family}_built_in}")
    set(runtime_sources "${${family}_sources}")
    set(runtime_packaging "${${family}_packaging}")
    set(runtime_licences "${${family}_licences}")
    file(READ ${TEMPLATE_DIR}/notices/${family}.txt notice)
    string(CONFIGURE "${notice}" notice @ONLY)
    string(APPEND runtime_notices "${notice}\n")
    # In the Debian copyright file, musl's notices as a DEP-5 text: every
    # line indented, an empty one a dot.
    if(family STREQUAL "musl")
        string(STRIP "${musl_licence_notice}" debian_notice)
        string(REPLACE "\n  " "\n " debian_notice " ${debian_notice}")
        string(REPLACE "\n\n" "\n .\n" debian_notice "${debian_notice}")
        string(APPEND musl_debian_built_in "\n .\n${debian_notice}")
    endif()
    if(DEFINED ${family}_debian_licence)
        string(APPEND debian_runtimes
            " .\n ${runtime_title}, ${${family}_debian_licence},${${family}_debian_built_in}\n")
    endif()
endforeach()
string(STRIP "${runtime_notices}" DVB_SHIFT_RUNTIME_NOTICES)
string(STRIP "${debian_runtimes}" DVB_SHIFT_DEBIAN_RUNTIMES)

# What the Debian copyright file says of the link: a static program holds
# its runtimes, named in Built-Using too; a dynamic one holds only their
# start-up files and the few archive members linked in, and loads the rest.
if(STATIC)
    string(CONCAT DVB_SHIFT_DEBIAN_LINK "The program dvb-shift is linked statically: the link built into it the\n"
        " parts of these runtimes named here, and nothing else of any library.\n"
        " Their sources are the Debian source packages named here and in this\n"
        " package's Built-Using field.")
else()
    string(CONCAT DVB_SHIFT_DEBIAN_LINK "The program dvb-shift is linked dynamically: it loads the system's\n"
        " shared libraries as it starts, and the link built into it only the\n"
        " files and archive members of these runtimes named here.")
endif()
if(NOT DVB_SHIFT_DEBIAN_RUNTIMES)
    string(APPEND DVB_SHIFT_DEBIAN_LINK "\n No Debian package holds the compiler that built it: none is named.")
endif()

# dvb-shift's own licence, LICENSE at the top of the source tree: in the
# notices by its name beside them, in the copyright file as its text, with
# the title and copyright line that the file's own fields give.
file(READ ${TEMPLATE_DIR}/../LICENSE licence)
string(REGEX REPLACE "^.*\nCopyright [^\n]*\n" "" licence "${licence}")
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " DVB_SHIFT_DEBIAN_LICENSE " ${licence}")
if(PLATFORM STREQUAL "windows")
    set(DVB_SHIFT_LICENSE_FILE LICENSE.txt)
else()
    set(DVB_SHIFT_LICENSE_FILE LICENSE)
endif()

file(READ ${TEMPLATE_DIR}/notices/NOTICES.txt.in notices)
string(CONFIGURE "${notices}" notices @ONLY)
# Beside README.txt in the Windows zip, with the same line ends.
if(PLATFORM STREQUAL "windows")
    string(REPLACE "\n" "\r\n" notices "${notices}")
endif()
file(READ ${TEMPLATE_DIR}/debian/copyright.in copyright)
string(CONFIGURE "${copyright}" copyright @ONLY)

# The page's own notice, which index.html carries in a comment: whoever
# hosts or passes on the page alone passes on its core's runtime code, whose
# licences ask that their notices go with it. dvb-shift's copyright and the
# holders of each part of the runtimes built in (from the Debian copyright
# file's stanza for those files), then the MIT licence's text, under which
# all of it is (emscripten's own code is MIT OR NCSA: MIT is taken), and
# where the sources are. A comment may not hold "--".
set(page_notice)
if(PLATFORM STREQUAL "web")
    file(READ ${TEMPLATE_DIR}/../LICENSE page_licence)
    string(REGEX MATCH "\nCopyright [^\n]*" own_copyright "${page_licence}")
    string(STRIP "${own_copyright}" own_copyright)
    string(REGEX REPLACE "^.*\nCopyright [^\n]*\n" "" page_licence "${page_licence}")
    string(STRIP "${page_licence}" page_licence)
    set(page_parts)
    foreach(package IN LISTS packages)
        string(REGEX REPLACE ":.*" "" doc_name "${package}")
        set(copyright_file ${DOC_ROOT}/${doc_name}/copyright)
        set(paragraphs)
        if(EXISTS ${copyright_file})
            file(READ ${copyright_file} copyright_text)
            string(REPLACE ";" "${semicolon_stand_in}" copyright_text "${copyright_text}")
            string(REGEX REPLACE "\n[ \t]*\n" ";" paragraphs "${copyright_text}")
        endif()
        foreach(family IN LISTS families)
            foreach(group IN LISTS page_groups_${family})
                string(REPLACE "|" ";" fields "${group}")
                list(GET fields 0 licence)
                list(GET fields 1 stanza_files)
                list(GET fields 2 listed)
                set(holders)
                foreach(paragraph IN LISTS paragraphs)
                    dep5_field("${paragraph}" Files files)
                    string(REGEX REPLACE "[ \t\n]+" " " files " ${files} ")
                    string(FIND "${files}" " ${stanza_files} " at)
                    if(stanza_files AND at GREATER -1 AND NOT holders)
                        dep5_field("${paragraph}" Copyright stanza_holders)
                        # "2005-2014 A, 2005-2014 B" as "2005-2014 A, B".
                        string(STRIP "${stanza_holders}" stanza_holders)
                        string(REGEX REPLACE "[ \t]*\n[ \t]*" ";" stanza_holders "${stanza_holders}")
                        set(years_seen)
                        foreach(holder IN LISTS stanza_holders)
                            string(REGEX REPLACE "  +" " " holder "${holder}")
                            set(years "")
                            if(holder MATCHES "^([0-9][0-9, -]*[0-9]) (.*)$")
                                set(years "${CMAKE_MATCH_1}")
                                set(holder "${CMAKE_MATCH_2}")
                            endif()
                            string(MAKE_C_IDENTIFIER "years_${years}" years_key)
                            if(NOT DEFINED ${years_key})
                                list(APPEND years_seen "${years}")
                                set(${years_key})
                            endif()
                            list(APPEND ${years_key} "${holder}")
                        endforeach()
                        set(holders)
                        foreach(years IN LISTS years_seen)
                            string(MAKE_C_IDENTIFIER "years_${years}" years_key)
                            list(JOIN ${years_key} ", " names)
                            list(APPEND holders "${years} ${names}")
                            unset(${years_key})
                        endforeach()
                        list(JOIN holders "; " holders)
                        string(STRIP "${holders}" holders)
                    endif()
                endforeach()
                if(NOT holders)
                    message(FATAL_ERROR "${copyright_file} names no holders of ${stanza_files}, whose code the page holds")
                endif()
                wrap_words("Copyright ${holders} (${licence}): ${listed}" "" "  " part)
                string(APPEND page_parts "\n${part}")
            endforeach()
        endforeach()
    endforeach()
    set(sources)
    foreach(family IN LISTS families)
        string(APPEND sources "${${family}_sources}")
    endforeach()
    string(REGEX MATCHALL "https://snapshot[^ \n)]*" source_addresses "${sources}")
    list(JOIN source_addresses " " source_addresses)
    wrap_words("The runtimes' source: ${source_addresses}. NOTICES.txt, where the page comes with it, says more."
        "" "" source_line)
    string(CONCAT page_notice "dvb-shift ${VERSION}: this page and the WebAssembly core inside it.\n\n"
        "${own_copyright}${page_parts}\n\n"
        "All of it is under the MIT License (emscripten's own code, MIT OR NCSA,\n"
        "is taken under MIT):\n\n${page_licence}\n\n"
        "${source_line}\n")
    string(REPLACE "${semicolon_stand_in}" ";" page_notice "${page_notice}")
    if(page_notice MATCHES "--")
        message(FATAL_ERROR "The page's notice holds \"--\", which would end its comment")
    endif()
endif()

foreach(output runtime-packages.txt built-using.txt NOTICES.txt copyright)
    if(output STREQUAL "runtime-packages.txt")
        set(content "${package_lines}")
    elseif(output STREQUAL "built-using.txt")
        set(content "${built_using}")
    elseif(output STREQUAL "NOTICES.txt")
        set(content "${notices}")
    else()
        set(content "${copyright}")
    endif()
    file(WRITE ${BUILD_DIR}/${output} "${content}")
endforeach()
if(PLATFORM STREQUAL "web")
    file(WRITE ${BUILD_DIR}/page-notice.txt "${page_notice}")
endif()
