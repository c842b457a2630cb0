# Leaves a wineserver running until wine.stop, with the prefix named by
# WINEPREFIX ready. A server that listing the tests started would end soon
# after its last client, so it makes way for one that stays.
function(run_step)
    execute_process(COMMAND ${ARGN}
        INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
        RESULT_VARIABLE status)
    set(status ${status} PARENT_SCOPE)
endfunction()

run_step(${WINESERVER} -k)
run_step(${WINESERVER} -w)
run_step(${WINESERVER} -p)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "wineserver -p failed: ${status}")
endif()
# Starts wine's own services now, on output that goes nowhere: started later
# by a test, they would hold that test's output open for as long as they run.
run_step(${WINE} wineboot.exe -i)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "wineboot -i failed: ${status}")
endif()
