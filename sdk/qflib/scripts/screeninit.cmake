# The engine's built-in scripts, compiled to stripped chunks in the run-time assets tree.
if(EXISTS ${PROJECT_SOURCE_DIR}/sdk/lua/src/lvm.cpp)
  include(${PROJECT_SOURCE_DIR}/tools/qfluac/QfLuaChunk.cmake)
  file(MAKE_DIRECTORY ${QF_ASSETS_DIR}/scripts)
  set(QFLIB_SCREEN_INIT_CHUNK ${QF_ASSETS_DIR}/scripts/screeninit.luac)
  qf_lua_chunk(OUTPUT ${QFLIB_SCREEN_INIT_CHUNK}
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/screeninit.lua STRIP)
  add_custom_target(qflib_script_chunks ALL DEPENDS ${QFLIB_SCREEN_INIT_CHUNK})
  add_dependencies(qflib qflib_script_chunks)
endif()
