# Asks the link of DVB_SHIFT_RUNTIME_TARGET for a map of what it took, and
# once the program is linked runs runtime_notices.cmake over that map: what
# a download names as built in comes from the link itself, never from a list.
set(runtime_map ${PROJECT_BINARY_DIR}/${DVB_SHIFT_RUNTIME_TARGET}.map)
set(runtime_module_options)
if(EMSCRIPTEN)
    # em++ drops every linker flag that begins with -M, the map's too; but
    # wasm-ld's --trace, which prints each input it takes as the map names
    # it, passes, and the link's launcher keeps what it prints.
    # --print-gc-sections adds what it dropped of what it took (see
    # module_members.cmake); neither changes the module's bytes.
    target_link_options(${DVB_SHIFT_RUNTIME_TARGET} PRIVATE -Wl,--trace -Wl,--print-gc-sections)
    set_property(TARGET ${DVB_SHIFT_RUNTIME_TARGET} PROPERTY RULE_LAUNCH_LINK
        "/bin/sh ${CMAKE_CURRENT_LIST_DIR}/link_trace.sh ${runtime_map}")
    # Under LTO the trace lists members that the link loads and then drops:
    # the final module's symbol map (beside it, .symbols; the module's bytes
    # are the same with it or without) tells which of them it still holds,
    # and llvm-nm, of emscripten's LLVM, what each defines.
    target_link_options(${DVB_SHIFT_RUNTIME_TARGET} PRIVATE --emit-symbol-map)
    find_program(DVB_SHIFT_LLVM_NM NAMES llvm-nm-14 llvm-nm REQUIRED)
    set(runtime_module_options -DMODULE=$<TARGET_FILE:${DVB_SHIFT_RUNTIME_TARGET}>
        -DSYMBOLS=$<TARGET_FILE:${DVB_SHIFT_RUNTIME_TARGET}>.symbols -DNM=${DVB_SHIFT_LLVM_NM})
    set(runtime_platform web)
    # The bundler writes the core into the page: the core is in index.html.
    set(runtime_program_name "The page's core (in index.html)")
elseif(WIN32)
    target_link_options(${DVB_SHIFT_RUNTIME_TARGET} PRIVATE -Wl,-Map=${runtime_map})
    set(runtime_platform windows)
    set(runtime_program_name dvb-shift.exe)
else()
    target_link_options(${DVB_SHIFT_RUNTIME_TARGET} PRIVATE -Wl,-Map=${runtime_map})
    set(runtime_platform linux)
    set(runtime_program_name dvb-shift)
endif()

set(runtime_outputs runtime-packages.txt built-using.txt NOTICES.txt copyright)
list(TRANSFORM runtime_outputs PREPEND ${PROJECT_BINARY_DIR}/)
file(GLOB runtime_notice_texts ${CMAKE_CURRENT_LIST_DIR}/notices/*.txt)
add_custom_command(OUTPUT ${runtime_outputs}
    COMMAND ${CMAKE_COMMAND} -DMAP=${runtime_map} -DBUILD_DIR=${PROJECT_BINARY_DIR}
        -DVERSION=${PROJECT_VERSION} -DPLATFORM=${runtime_platform}
        "-DPROGRAM_NAME=${runtime_program_name}"
        -DTEMPLATE_DIR=${CMAKE_CURRENT_LIST_DIR} -DSTATIC=${DVB_SHIFT_STATIC} ${runtime_module_options}
        -P ${CMAKE_CURRENT_LIST_DIR}/runtime_notices.cmake
    DEPENDS ${DVB_SHIFT_RUNTIME_TARGET} ${CMAKE_CURRENT_LIST_DIR}/runtime_notices.cmake
        ${CMAKE_CURRENT_LIST_DIR}/module_members.cmake ${PROJECT_SOURCE_DIR}/LICENSE
        ${CMAKE_CURRENT_LIST_DIR}/notices/NOTICES.txt.in ${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in
        ${runtime_notice_texts} ${CMAKE_CURRENT_LIST_DIR}/release/runtimes.json
    COMMENT "Naming the runtimes that the link built into ${runtime_program_name}"
    VERBATIM)
add_custom_target(dvb-shift-runtime-notices ALL DEPENDS ${runtime_outputs})
