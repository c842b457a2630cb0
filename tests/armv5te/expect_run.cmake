# Runs COMMAND with INPUT_FILE on standard input and fails unless it ends as
# EXPECTED says: an exit status, or the name of the signal that ended it.
execute_process(COMMAND ${COMMAND} INPUT_FILE ${INPUT_FILE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
if(NOT result STREQUAL EXPECTED)
    message(FATAL_ERROR "${COMMAND}\nexpected to end with '${EXPECTED}', ended with '${result}'\n"
        "standard output:\n${output}\nstandard error:\n${errors}")
endif()
