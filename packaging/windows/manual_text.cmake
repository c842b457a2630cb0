# cmake -DMANDOC=... -DPAGE=dvb-shift.1 -DTEXT=dvb-shift.txt -P manual_text.cmake
# The manual page as plain text in Windows line ends: mandoc's ASCII output
# without the backspaces it overstrikes bold and underlined letters with.
execute_process(COMMAND ${MANDOC} -T ascii -O width=78 ${PAGE}
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "mandoc could not format ${PAGE}")
endif()
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
