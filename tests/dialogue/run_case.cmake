# Runs the program once, as a user would, and checks what it wrote and how it
# ended. Called by CTest with -D for PROGRAM, EMULATOR (may be empty, or a
# command with its arguments, such as valgrind's), INPUT_FILE, EXPECTED_FILE,
# EXPECTED_STATUS, OUTPUT_FILE, ERROR_FILE, COMPARE_OUTPUT and
# NORMALIZE_LINE_ENDS.

execute_process(
    COMMAND ${EMULATOR} ${PROGRAM}
    INPUT_FILE ${INPUT_FILE}
    OUTPUT_FILE ${OUTPUT_FILE}
    ERROR_FILE ${ERROR_FILE}
    RESULT_VARIABLE status
    TIMEOUT 30)

# A failure shows what the program said on standard error too: a sanitizer's
# report, or wine's.
function(fail_case)
    file(READ ${ERROR_FILE} errors)
    message(FATAL_ERROR ${ARGN} "\nstandard error:\n${errors}")
endfunction()

# Exit status -1 arrives as 255 where statuses are 8 bits, and as -1 or
# 4294967295 where they are 32.
if(EXPECTED_STATUS STREQUAL "nonzero")
    if(status STREQUAL "0" OR NOT status MATCHES "^-?[0-9]+$")
        fail_case("exit status: expected a non-zero status, got '${status}'")
    endif()
elseif(EXPECTED_STATUS STREQUAL "-1")
    if(NOT status MATCHES "^(255|-1|4294967295)$")
        fail_case("exit status: expected -1, got '${status}'")
    endif()
elseif(NOT status STREQUAL EXPECTED_STATUS)
    fail_case("exit status: expected ${EXPECTED_STATUS}, got '${status}'")
endif()

if(NOT COMPARE_OUTPUT)
    return()
endif()

# Compared as bytes, one hex pair and a blank each, so that "\r\n" is only
# ever found on a byte boundary.
file(READ ${EXPECTED_FILE} expected HEX)
file(READ ${OUTPUT_FILE} actual HEX)
string(REGEX REPLACE "(..)" "\\1 " expected "${expected}")
string(REGEX REPLACE "(..)" "\\1 " actual "${actual}")
if(NORMALIZE_LINE_ENDS)
    string(REPLACE "0d 0a " "0a " actual "${actual}")
endif()
if(NOT actual STREQUAL expected)
    file(READ ${EXPECTED_FILE} expected_text)
    file(READ ${OUTPUT_FILE} actual_text)
    fail_case("standard output differs\n"
        "expected (hex ${expected}):\n[${expected_text}]\n"
        "actual   (hex ${actual}):\n[${actual_text}]")
endif()
