# Fails unless the program at PROGRAM holds IDENT ("dvb-shift 1.2.0") among
# the printable strings of what it loads, as strings(1) would show them.
# Debug information may hold the text even where the program lost it, so
# it is stripped first from a copy, by OBJCOPY, in WORK_DIR.
set(program ${PROGRAM})
if(OBJCOPY)
    file(MAKE_DIRECTORY ${WORK_DIR})
    get_filename_component(name ${PROGRAM} NAME)
    set(program ${WORK_DIR}/${name})
    execute_process(COMMAND ${OBJCOPY} --strip-debug ${PROGRAM} ${program}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${OBJCOPY} could not strip a copy of ${PROGRAM}")
    endif()
endif()
string(REPLACE "." "\\." ident_pattern "${IDENT}")
file(STRINGS ${program} found REGEX "(^|[^0-9A-Za-z.-])${ident_pattern}$")
if(NOT found)
    message(FATAL_ERROR "${PROGRAM} holds no \"${IDENT}\" that strings would show")
endif()
message(STATUS "${PROGRAM}: ${found}")
