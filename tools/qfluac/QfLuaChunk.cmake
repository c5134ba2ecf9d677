# qf_lua_chunk(OUTPUT out SOURCE script [STRIP]): compiles a script to a binary
# chunk with qfluac at build time (include this file where a chunk is needed;
# the qfluac target may be defined later in the tree).
function(qf_lua_chunk)
  cmake_parse_arguments(C "STRIP" "OUTPUT;SOURCE" "" ${ARGN})
  set(strip "")
  if(C_STRIP)
    set(strip -s)
  endif()
  add_custom_command(OUTPUT ${C_OUTPUT}
    COMMAND qfluac ${strip} -o ${C_OUTPUT} ${C_SOURCE}
    DEPENDS qfluac ${C_SOURCE}
    COMMENT "Compiling script chunk ${C_OUTPUT}")
endfunction()

# qf_embedded_chunk(OUTPUT source.cpp SOURCE script FUNCTION name): compiles a script to a
# stripped chunk at build time and writes a C++ source whose function `name` (declared in
# core/script/builtinchunks.h) returns the chunk's bytes, so the program carries the script.
function(qf_embedded_chunk)
  cmake_parse_arguments(C "" "OUTPUT;SOURCE;FUNCTION" "" ${ARGN})
  get_filename_component(_dir ${C_OUTPUT} DIRECTORY)
  get_filename_component(_base ${C_OUTPUT} NAME_WE)
  set(_chunk ${_dir}/${_base}.luac)
  set(_embed ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QfEmbedChunk.cmake)
  file(MAKE_DIRECTORY ${_dir})
  qf_lua_chunk(OUTPUT ${_chunk} SOURCE ${C_SOURCE} STRIP)
  add_custom_command(OUTPUT ${C_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${_chunk} -DOUTPUT=${C_OUTPUT} -DFUNCTION=${C_FUNCTION} -P ${_embed}
    DEPENDS ${_chunk} ${_embed}
    COMMENT "Embedding script chunk ${_base}")
endfunction()
