# Draws each PNG icon of the site again from the SVG, as the build does, and
# fails unless every one has the same bytes as the site's: the icons ship in
# the release, whose bytes must not depend on the build.
# cmake -DRSVG_CONVERT=... -DSVG=... -DSITE_DIR=... -DWORK_DIR=...
#       -DICONS="name=options|name=options" -P png_icons_test.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" icons "${ICONS}")
if(icons STREQUAL "")
    message(FATAL_ERROR "no PNG icons named")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(icon IN LISTS icons)
    string(REGEX MATCH "^([^=]+)=(.*)$" found "${icon}")
    set(name ${CMAKE_MATCH_1})
    separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_2}")
    execute_process(COMMAND ${RSVG_CONVERT} ${options} -o ${WORK_DIR}/${name} ${SVG} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "rsvg-convert failed for ${name}: ${status}")
    endif()
    file(SHA256 ${WORK_DIR}/${name} again)
    file(SHA256 ${SITE_DIR}/${name} built)
    if(NOT again STREQUAL built)
        message(FATAL_ERROR "${name} drawn again differs from the site's: ${again} against ${built}")
    endif()
    message(STATUS "${name}: the same bytes (${built})")
endforeach()
