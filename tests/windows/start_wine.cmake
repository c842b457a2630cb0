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
# Without a display, wine starts a desktop process whenever a program first
# needs one (a console does at its first key) and ends it once the last such
# program has gone, so every test on a console waited for a fresh one, at
# times for many seconds. A desktop that needs no display, held for the whole
# run by a program that stays (wine's own notepad, until wine.stop), is
# there at once for every test.
run_step(${WINE} reg.exe add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "setting wine's null display driver failed: ${status}")
endif()
run_step(${WINE} start.exe notepad.exe)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "starting the program that holds wine's desktop failed: ${status}")
endif()
