# The service worker's cache, checked on a copy of the built site: it holds
# every file of the site (a file left out would be missing offline), the
# same files give the same worker byte for byte, and a change to any one of
# them gives a cache name of its own, so that a visitor's old copy is
# replaced.
# cmake -DSITE_DIR=... -DSCRIPT=web/service_worker.cmake -DTEMPLATE=web/sw.js.in -DWORK_DIR=... -P
cmake_minimum_required(VERSION 3.25)
file(READ ${SITE_DIR}/sw.js built)
if(NOT built MATCHES "const siteFiles = \\[([^]]*)\\]")
    message(FATAL_ERROR "sw.js lists no site files")
endif()
string(REPLACE "\"" "" cached "${CMAKE_MATCH_1}")
string(REPLACE ", " ";" cached "${cached}")
if(NOT "./" IN_LIST cached)
    message(FATAL_ERROR "sw.js does not cache the site's folder itself, ./")
endif()
list(REMOVE_ITEM cached "./")

file(GLOB_RECURSE site_files RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(REMOVE_ITEM site_files sw.js)
set(sorted_cached ${cached})
list(SORT sorted_cached)
list(SORT site_files)
if(NOT sorted_cached STREQUAL site_files)
    message(FATAL_ERROR "sw.js caches [${sorted_cached}], the site holds [${site_files}]")
endif()

function(cache_name_of dir out)
    list(JOIN cached "," files)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${dir} -DFILES=${files}
            -DTEMPLATE=${TEMPLATE} -P ${SCRIPT}
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${SCRIPT} failed")
    endif()
    file(STRINGS ${dir}/sw.js line REGEX "^const siteVersion = ")
    if(NOT line MATCHES "\"([0-9a-f]+)\"")
        message(FATAL_ERROR "sw.js names no cache: ${line}")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SITE_DIR}/ DESTINATION ${WORK_DIR})
cache_name_of(${WORK_DIR} first)
file(READ ${WORK_DIR}/sw.js again)
if(NOT again STREQUAL built)
    message(FATAL_ERROR "the same files gave another sw.js")
endif()

set(names "${first}")
foreach(file IN LISTS cached)
    file(READ ${WORK_DIR}/${file} contents HEX)
    file(APPEND ${WORK_DIR}/${file} " ")
    cache_name_of(${WORK_DIR} name)
    if("${name}" IN_LIST names)
        message(FATAL_ERROR "a changed ${file} left the cache name as it was: ${name}")
    endif()
    list(APPEND names "${name}")
    file(COPY ${SITE_DIR}/${file} DESTINATION ${WORK_DIR})
endforeach()
list(LENGTH cached count)
message(STATUS "${count} files cached; each change gave a cache name of its own")
