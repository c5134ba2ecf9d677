# The built-in script libraries, compiled into the engine: the build turns each script into a
# stripped chunk and the chunk into a generated source of qfcore, behind the function that
# core/script/builtinchunks.h declares. Each has a target of its own for what waits on it.
include(${PROJECT_SOURCE_DIR}/tools/qfluac/QfLuaChunk.cmake)

function(qf_builtin_library target script function)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/generated/chunks/${script}.cpp)
  qf_embedded_chunk(OUTPUT ${source} SOURCE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${script}.lua FUNCTION ${function})
  add_custom_target(${target} DEPENDS ${source})
  target_sources(qfcore PRIVATE ${source})
  add_dependencies(qfcore ${target})
endfunction()

qf_builtin_library(qflib_script_chunks screeninit ScreenInitChunk)              # the user interface's
qf_builtin_library(qf_animation_library ganimationscript AnimationLibraryChunk) # every animation player's
