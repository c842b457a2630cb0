# The dialogue as a user runs it: the program started on its own, bytes on its
# standard input, its standard output compared byte for byte, its exit status.
# Each case is a CTest test of its own; a cross build runs the program through
# its emulator, and the Windows console's "\r\n" counts as "\n".

set(prompts "Enter old dvb shift: Enter max ram freq (MHz): Enter soc speedo: ")
set(invalid "Invalid values!\n")
set(case_dir ${CMAKE_CURRENT_BINARY_DIR}/dialogue)
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(normalize_line_ends ON)
else()
    set(normalize_line_ends OFF)
endif()

# dialogue_case(NAME INPUT STATUS RESULT): RESULT is what follows the prompts,
# STATUS is 0, -1 (in whatever form the platform reports it) or "nonzero".
# OUTPUT names a file to write to instead of capturing the output.
# FORM_RESULT is what the web page's form shows where it differs from the
# console: a form field takes nothing after its number. MEMCHECK runs the case
# again under the memcheck that dialogue_memcheck names, where it is set.
#
# With DIALOGUE_CASES_ONLY_LISTED set, the cases are only listed, in the
# global property dialogue_cases, for the web page's test to type.
function(dialogue_case name input status result)
    cmake_parse_arguments(PARSE_ARGV 4 case "MEMCHECK" "OUTPUT;FORM_RESULT" "")
    if(DIALOGUE_CASES_ONLY_LISTED)
        if(case_OUTPUT)
            return()
        endif()
        if(NOT DEFINED case_FORM_RESULT)
            set(case_FORM_RESULT "${result}")
        endif()
        string(HEX "${input}" input_hex)
        string(HEX "${case_FORM_RESULT}" result_hex)
        set_property(GLOBAL APPEND PROPERTY dialogue_cases
            "{\"name\": \"${name}\", \"input\": \"${input_hex}\", \"result\": \"${result_hex}\"}")
        return()
    endif()
    file(WRITE ${case_dir}/${name}.in "${input}")
    file(WRITE ${case_dir}/${name}.expected "${prompts}${result}")
    if(NOT case_OUTPUT)
        set(case_OUTPUT ${case_dir}/${name}.out)
        set(compare ON)
    else()
        set(compare OFF)
    endif()
    add_test(NAME dialogue.${name}
        COMMAND ${CMAKE_COMMAND}
            -DPROGRAM=$<TARGET_FILE:dvb-shift>
            "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -DINPUT_FILE=${case_dir}/${name}.in
            -DEXPECTED_FILE=${case_dir}/${name}.expected
            -DEXPECTED_STATUS=${status}
            -DOUTPUT_FILE=${case_OUTPUT}
            -DERROR_FILE=${case_dir}/${name}.err
            -DCOMPARE_OUTPUT=${compare}
            -DNORMALIZE_LINE_ENDS=${normalize_line_ends}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/dialogue/run_case.cmake)
    set_tests_properties(dialogue.${name} PROPERTIES FIXTURES_REQUIRED "${emulator_fixture}")
    if(case_MEMCHECK AND dialogue_memcheck)
        add_test(NAME dialogue_memcheck.${name}
            COMMAND ${CMAKE_COMMAND}
                -DPROGRAM=$<TARGET_FILE:dvb-shift>
                "-DEMULATOR=${dialogue_memcheck};--quiet;--error-exitcode=99"
                -DINPUT_FILE=${case_dir}/${name}.in
                -DEXPECTED_FILE=${case_dir}/${name}.expected
                -DEXPECTED_STATUS=${status}
                -DOUTPUT_FILE=${case_dir}/${name}.memcheck.out
                -DERROR_FILE=${case_dir}/${name}.memcheck.err
                -DCOMPARE_OUTPUT=ON
                -DNORMALIZE_LINE_ENDS=OFF
                -P ${CMAKE_CURRENT_SOURCE_DIR}/dialogue/run_case.cmake)
    endif()
endfunction()

string(ASCII 11 vertical_tab)
string(ASCII 12 form_feed)
string(ASCII 26 ctrl_z)

# A whole run as a user types it, and the ways the same answers may arrive.
dialogue_case(example_session "3\n800\n1708\n" 0 "New dvb table shift: 3" MEMCHECK)
dialogue_case(answers_on_one_line "3 800 1708\n" 0 "New dvb table shift: 3")
dialogue_case(crlf_line_ends "3\r\n800\r\n1708\r\n" 0 "New dvb table shift: 3")
dialogue_case(no_line_end_after_last_answer "3\n800\n1708" 0 "New dvb table shift: 3" MEMCHECK)
dialogue_case(blank_lines_and_white_space
    "\n\n \t3\n\n${vertical_tab}800${form_feed}\r1708\n" 0 "New dvb table shift: 3")
dialogue_case(text_after_last_answer_is_left "3 800 1708 and more\n" 0 "New dvb table shift: 3")

# How a number is read: hex, octal, signs.
dialogue_case(hexadecimal_answers "0x3\n0X320\n0x6aC\n" 0 "New dvb table shift: 3")
dialogue_case(octal_answers "03\n01440\n03254\n" 0 "New dvb table shift: 3")
dialogue_case(leading_zero_is_octal "010\n800\n0\n" 0 "New dvb table shift: 8")
dialogue_case(plus_signs "+3\n+800\n+1708\n" 0 "New dvb table shift: 3")
dialogue_case(negative_old_shift "-3\n3200\n1597\n" 0 "New dvb table shift: -13")
dialogue_case(negative_hex_old_shift "-0x3\n3200\n1597\n" 0 "New dvb table shift: -13")
dialogue_case(speedo_minus_one_is_process_id_2 "0\n3200\n-1\n" 0 "New dvb table shift: -9")

# Band edges and the changes of the last band.
dialogue_case(lowest_band_starts_at_204_mhz "0\n204\n0\n" 0 "New dvb table shift: 0")
dialogue_case(below_lowest_band "0\n203\n0\n" -1 "${invalid}" MEMCHECK)
dialogue_case(zero_mhz "0\n0\n0\n" -1 "${invalid}")
dialogue_case(last_band_low_speedo "0\n3200\n1597\n" 0 "New dvb table shift: -10")
dialogue_case(last_band_high_speedo "0\n3200\n1598\n" 0 "New dvb table shift: -9")
# 1331 MHz is still the lowest band (the next starts at 1331200 kHz): there
# shift -26 gives 637 - 650 and carries over; one MHz up it gives exactly 0.
dialogue_case(1331_mhz_is_lowest_band "-26\n1331\n0\n" 0 "New dvb table shift: -26")
dialogue_case(target_voltage_zero "-26\n1332\n0\n" -1 "${invalid}")

# Frequencies whose kHz value is negative or beyond 32 bits are no band.
dialogue_case(negative_frequency "0\n-1\n0\n" -1 "${invalid}")
dialogue_case(highest_frequency_in_32_bits "0\n4294967\n0\n" 0 "New dvb table shift: -10")
dialogue_case(frequency_past_32_bits "0\n4294968\n0\n" -1 "${invalid}")
dialogue_case(frequency_that_would_wrap_to_a_band "0\n4295172\n0\n" -1 "${invalid}")

# The 32-bit range of answers and of the new shift.
dialogue_case(largest_old_shift "2147483647\n800\n0\n" 0 "New dvb table shift: 2147483647")
dialogue_case(largest_old_shift_in_hex "0x7fffffff\n800\n0\n" 0 "New dvb table shift: 2147483647")
dialogue_case(smallest_old_shift "-2147483648\n800\n0\n" 0 "New dvb table shift: -2147483648")
dialogue_case(old_shift_that_would_wrap "171798692\n800\n0\n" 0 "New dvb table shift: 171798692")
dialogue_case(new_shift_below_32_bits "-2147483648\n3200\n0\n" -1 "${invalid}" MEMCHECK)
dialogue_case(old_shift_past_32_bits "2147483648\n800\n0\n" -1 "${invalid}")
dialogue_case(old_shift_below_32_bits "-2147483649\n800\n0\n" -1 "${invalid}")
dialogue_case(hex_old_shift_past_32_bits "0x80000000\n800\n0\n" -1 "${invalid}")
dialogue_case(speedo_past_32_bits "0\n800\n4294967295\n" -1 "${invalid}")
dialogue_case(long_run_of_leading_zeros "0\n3200\n0x000000000000000000000000000006ac\n" 0 "New dvb table shift: -9")
dialogue_case(very_long_overflowing_number "99999999999999999999999999999\n800\n0\n" -1 "${invalid}")

# Answers from which no number can be read.
dialogue_case(empty_input "" -1 "${invalid}" MEMCHECK)
dialogue_case(input_ends_before_last_answer "3\n800\n" -1 "${invalid}")
dialogue_case(text_instead_of_number "abc\n800\n1708\n" -1 "${invalid}")
dialogue_case(text_instead_of_last_number "3\n800\nfast\n" -1 "${invalid}" MEMCHECK)
dialogue_case(text_glued_to_a_number "3abc\n800\n1708\n" -1 "${invalid}")
dialogue_case(sign_without_digit "+\n800\n1708\n" -1 "${invalid}")
dialogue_case(minus_without_digit "3\n-\n1708\n" -1 "${invalid}")
dialogue_case(hex_prefix_without_digit "0x\n800\n1708\n" -1 "${invalid}")
dialogue_case(hex_prefix_before_other_text "3\n800\n0xg\n" -1 "${invalid}")
dialogue_case(decimal_point "3.5\n800\n1708\n" -1 "${invalid}")
# Ctrl-Z, which ends text input on Windows, is read as a byte like any other:
# no number starts with it, and one before it still counts.
dialogue_case(ctrl_z_instead_of_last_answer "3\n800\n${ctrl_z}1708\n" -1 "${invalid}")
dialogue_case(ctrl_z_after_last_answer "3\n800\n1708${ctrl_z}\n" 0 "New dvb table shift: 3"
    FORM_RESULT "${invalid}")

# Answers of any length: a run of 4095 zeros before the digit, and white
# space far past any buffer, around an answer.
string(REPEAT "0" 4095 zeros)
string(REPEAT " " 5000 spaces)
dialogue_case(answer_of_4096_bytes "${zeros}3\n2933\n1708\n" 0 "New dvb table shift: -3")
dialogue_case(answer_followed_by_5000_spaces "3${spaces}\n2933\n1708\n" 0 "New dvb table shift: -3")
dialogue_case(5000_spaces_before_an_answer "${spaces}3\n2933\n1708\n" 0 "New dvb table shift: -3")

# A result that cannot be written is no result.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND EXISTS /dev/full)
    dialogue_case(result_on_a_full_disk "3\n800\n1708\n" nonzero "" OUTPUT /dev/full)
endif()

# Output to a pipe whose reader has gone ends the program by SIGPIPE.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT DIALOGUE_CASES_ONLY_LISTED)
    file(WRITE ${case_dir}/closed_pipe.in "3\n800\n1708\n")
    add_test(NAME dialogue.output_to_a_closed_pipe
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/dialogue/closed_pipe.sh ${case_dir}/closed_pipe.in
            ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:dvb-shift>)
endif()
