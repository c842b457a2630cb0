# keep_members_in_module(SYMBOLS NM MODULE MAP MEMBERS_VAR OBJECTS_VAR),
# for the page's core: of the archive members ("/path/lib.a(member.o)") and
# object files that the link loaded, keeps those whose code the module
# holds. Under LTO wasm-ld loads every member that may define a function
# the code generator could call (fma, sin, __multi3 ...) and drops nearly
# all of them once the code is compiled; the module then holds a few dozen
# functions. Which ones: SYMBOLS, the symbol map that emcc writes of the
# final module (INDEX:NAME), and the module's exports, which wasm-dis
# (binaryen) prints, for a function merged with another keeps its exported
# name only. NM (llvm-nm) names what each member defines. A member of
# native code (not LTO's bitcode: llvm-nm gives its functions' offsets)
# that wasm-ld kept counts too, although the module names none of its
# functions: wasm-opt inlines a small one (strlen, memmove) into its
# callers. wasm-ld's --print-gc-sections, in MAP beside the trace, names
# each function it dropped ("removing unused section
# /path/lib.a(exp.o):(exp)"); a member with a function not dropped was kept.
# packaging/release/check.mjs reads the same inputs apart from this, as its
# oracle: the release check fails where the two disagree.
function(keep_members_in_module symbols nm module map members_var objects_var)
    file(STRINGS ${symbols} symbol_lines)
    set(held)
    foreach(line IN LISTS symbol_lines)
        if(line MATCHES "^[0-9]+:(.+)$")
            list(APPEND held "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    find_program(WASM_DIS_PROGRAM wasm-dis REQUIRED)
    execute_process(COMMAND ${WASM_DIS_PROGRAM} ${module}
        OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "wasm-dis cannot read ${module}")
    endif()
    string(REGEX MATCHALL "\\(export \"[^\"]+\" \\(func" exports "${text}")
    list(TRANSFORM exports REPLACE "^\\(export \"([^\"]+)\" \\(func$" "\\1")
    list(APPEND held ${exports})
    if(NOT held)
        message(FATAL_ERROR "${symbols} names no function of ${module}")
    endif()

    # The functions wasm-ld dropped, counted by member.
    file(STRINGS ${map} dropped_lines REGEX "^removing unused section /")
    foreach(line IN LISTS dropped_lines)
        # "/path/lib.a(member.o):(function)"; not ".rodata.x" nor ".debug_x".
        if(line MATCHES "^removing unused section (/[^ ]+\\.a\\([^ ()]+\\)):\\([^.][^)]*\\)$")
            string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" key)
            math(EXPR dropped_${key} "0${dropped_${key}} + 1")
        endif()
    endforeach()

    # Each archive and object once, with what its members define.
    set(loaded ${${members_var}} ${${objects_var}})
    list(TRANSFORM loaded REPLACE "\\(.*" "")
    list(REMOVE_DUPLICATES loaded)
    set(kept_members)
    set(kept_objects)
    foreach(file IN LISTS loaded)
        execute_process(COMMAND ${nm} --defined-only -A ${file}
            OUTPUT_VARIABLE definitions RESULT_VARIABLE status ERROR_QUIET)
        if(NOT status STREQUAL "0")
            message(FATAL_ERROR "${nm} cannot read ${file}")
        endif()
        string(REPLACE ";" "" definitions "${definitions}")
        string(REPLACE "\n" ";" definitions "${definitions}")
        foreach(definition IN LISTS definitions)
            # "/path/lib.a:member.o: 00000001 T name", "/path/crt1.o: -------- T name"
            if(NOT definition MATCHES "^[^ ]+: ([0-9a-f-]+) [TtWw] (.+)$")
                continue()
            endif()
            set(offset "${CMAKE_MATCH_1}")
            set(name "${CMAKE_MATCH_2}")
            # A native member's functions, by their offsets (an alias shares
            # its function's).
            if(NOT offset MATCHES "-" AND definition MATCHES "^([^ ]+\\.a):([^ :]+): ")
                string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}(${CMAKE_MATCH_2})" key)
                list(APPEND native_${key} ${offset})
                list(APPEND native_keys ${key})
                set(native_${key}_entry "${CMAKE_MATCH_1}(${CMAKE_MATCH_2})")
            endif()
            if(NOT name IN_LIST held)
                continue()
            endif()
            if(definition MATCHES "^([^ ]+\\.a):([^ :]+): ")
                list(APPEND kept_members "${CMAKE_MATCH_1}(${CMAKE_MATCH_2})")
            elseif(definition MATCHES "^([^ ]+\\.o): ")
                list(APPEND kept_objects "${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endforeach()
    # A native member with more functions than wasm-ld dropped of it.
    list(REMOVE_DUPLICATES native_keys)
    foreach(key IN LISTS native_keys)
        list(REMOVE_DUPLICATES native_${key})
        list(LENGTH native_${key} functions)
        if(functions GREATER "0${dropped_${key}}")
            list(APPEND kept_members "${native_${key}_entry}")
        endif()
    endforeach()
    # Only what the link loaded: an archive may hold the same name twice.
    set(members ${${members_var}})
    set(objects ${${objects_var}})
    list(REMOVE_DUPLICATES kept_members)
    list(REMOVE_DUPLICATES kept_objects)
    foreach(list_name members objects)
        set(kept)
        foreach(entry IN LISTS ${list_name})
            if(entry IN_LIST kept_${list_name})
                list(APPEND kept ${entry})
            endif()
        endforeach()
        set(${list_name} ${kept})
    endforeach()
    set(${members_var} ${members} PARENT_SCOPE)
    set(${objects_var} ${objects} PARENT_SCOPE)
endfunction()
