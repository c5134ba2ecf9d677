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
