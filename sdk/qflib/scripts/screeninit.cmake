# The built-in user-interface library, compiled into the engine: the build turns the script into
# a stripped chunk and the chunk into a source of qfcore (ScreenInitChunk).
include(${PROJECT_SOURCE_DIR}/tools/qfluac/QfLuaChunk.cmake)
set(QFLIB_SCREEN_INIT_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/chunks/screeninit.cpp)
qf_embedded_chunk(OUTPUT ${QFLIB_SCREEN_INIT_SOURCE}
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/screeninit.lua FUNCTION ScreenInitChunk)
add_custom_target(qflib_script_chunks DEPENDS ${QFLIB_SCREEN_INIT_SOURCE})
target_sources(qfcore PRIVATE ${QFLIB_SCREEN_INIT_SOURCE})
add_dependencies(qfcore qflib_script_chunks)
