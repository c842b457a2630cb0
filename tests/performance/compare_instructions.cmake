# Counts the instructions of one run of PROGRAM and of REFERENCE on the same
# input and fails when PROGRAM needs more than ALLOWED_PERCENT of REFERENCE's.

function(count_instructions program result)
    execute_process(
        COMMAND ${VALGRIND} --tool=callgrind --callgrind-out-file=${WORK_DIR}/callgrind.out
            ${program}
        INPUT_FILE ${INPUT_FILE}
        OUTPUT_FILE ${WORK_DIR}/run.out
        ERROR_VARIABLE report
        RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "${program} ended with ${status} under valgrind:\n${report}")
    endif()
    if(NOT report MATCHES "Collected : ([0-9]+)")
        message(FATAL_ERROR "no instruction count in valgrind's report:\n${report}")
    endif()
    set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

count_instructions(${REFERENCE} reference)
count_instructions(${PROGRAM} measured)
math(EXPR measured_percent "${measured} * 100 / ${reference}")
math(EXPR allowed "${reference} * ${ALLOWED_PERCENT} / 100")
message(STATUS "instructions: dvb-shift ${measured}, plain C ${reference} (${measured_percent} %)")
if(measured GREATER allowed)
    message(FATAL_ERROR "dvb-shift needs ${measured_percent} % of plain C's instructions, "
        "more than ${ALLOWED_PERCENT} %")
endif()
