# Fails unless PROGRAM carries what Explorer and Windows' loader read of it:
# the version resource giving VERSION (MAJOR.MINOR.PATCH) in its fixed part
# and as FileVersion and ProductVersion, and the manifest naming
# MANIFEST_ARCH, its own processor, which Windows holds the program to
# (wine does not, so no run would notice a wrong one).
file(READ ${PROGRAM} bytes HEX)

# Text as the resource holds it: UTF-16LE.
function(utf16_hex text out)
    string(HEX "${text}" ascii)
    string(REGEX REPLACE "(..)" "\\100" wide "${ascii}")
    set(${out} ${wide} PARENT_SCOPE)
endfunction()
# A 32-bit number as the fixed part holds it: little-endian.
function(dword_hex value out)
    math(EXPR big "${value}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${big}" 2 -1 big)
    string(LENGTH "${big}" length)
    math(EXPR pad "8 - ${length}")
    string(REPEAT "0" ${pad} zeros)
    string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" little "${zeros}${big}")
    set(${out} ${little} PARENT_SCOPE)
endfunction()

string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
# The signature and structure version, then the file's and the product's
# version, each as MAJOR<<16|MINOR and PATCH<<16|0.
dword_hex("(${major} << 16) | ${minor}" high)
dword_hex("${patch} << 16" low)
set(fixed "bd04effe00000100${high}${low}${high}${low}")
if(NOT bytes MATCHES "${fixed}")
    message(FATAL_ERROR "${PROGRAM} has no fixed version ${VERSION}.0 in its version resource")
endif()

utf16_hex("${VERSION}" value)
foreach(key FileVersion ProductVersion)
    utf16_hex("${key}" name)
    # The key ends with a NUL and is padded to four bytes before its value.
    if(NOT bytes MATCHES "${name}0000(0000)?${value}0000")
        message(FATAL_ERROR "${PROGRAM}'s version resource does not give ${key} ${VERSION}")
    endif()
endforeach()

string(HEX "processorArchitecture=\"${MANIFEST_ARCH}\"" architecture)
if(NOT bytes MATCHES "${architecture}")
    message(FATAL_ERROR "${PROGRAM}'s manifest does not name its processor, ${MANIFEST_ARCH}")
endif()
