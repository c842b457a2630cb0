# Runs COMMAND and fails unless it ends as EXPECTED says: an exit status, or
# the name of the signal that ended it.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
if(NOT result STREQUAL EXPECTED)
    message(FATAL_ERROR "${COMMAND}\nexpected to end with '${EXPECTED}', ended with '${result}'\n${errors}")
endif()
