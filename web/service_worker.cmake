# Writes the site's service worker from sw.js.in: the files it caches, and a
# cache name drawn from their names and contents, so that the same files
# always give the same worker, byte for byte, and any change a new one.
# cmake -DSITE_DIR=... -DTEMPLATE=.../sw.js.in -DFILES=a,b,c -P service_worker.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" files "${FILES}")
set(listing "")
# The folder itself: where a host serves index.html for it.
set(SITE_FILES "\"./\"")
foreach(file IN LISTS files)
    file(SHA256 ${SITE_DIR}/${file} hash)
    string(APPEND listing "${file} ${hash}\n")
    string(APPEND SITE_FILES ", \"${file}\"")
endforeach()
string(SHA256 SITE_VERSION "${listing}")
string(SUBSTRING ${SITE_VERSION} 0 16 SITE_VERSION)
# What the browser does not read goes: comments on lines of their own and
# the indentation and blank lines, half of the template (no string in it spans lines).
file(READ ${TEMPLATE} worker)
string(REGEX REPLACE "(^|\n)[ ]*//[^\n]*" "" worker "${worker}")
string(REGEX REPLACE "\n[ ]+" "\n" worker "\n${worker}")
string(REGEX REPLACE "\n\n+" "\n" worker "${worker}")
string(REGEX REPLACE "^\n" "" worker "${worker}")
file(CONFIGURE OUTPUT ${SITE_DIR}/sw.js CONTENT "${worker}" @ONLY)
