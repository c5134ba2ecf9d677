# The animation script library, compiled to a chunk without debug information into the
# run-time assets tree, where every animation player loads it from.
include(${PROJECT_SOURCE_DIR}/tools/qfluac/QfLuaChunk.cmake)
set(QF_ANIMATION_LIBRARY_CHUNK ${QF_ASSETS_DIR}/scripts/ganimationscript.luac)
file(MAKE_DIRECTORY ${QF_ASSETS_DIR}/scripts)
qf_lua_chunk(OUTPUT ${QF_ANIMATION_LIBRARY_CHUNK}
  SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/scripts/ganimationscript.lua STRIP)
add_custom_target(qf_animation_library ALL DEPENDS ${QF_ANIMATION_LIBRARY_CHUNK})
add_dependencies(qflib qf_animation_library)
