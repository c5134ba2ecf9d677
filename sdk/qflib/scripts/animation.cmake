# The animation script library, compiled into the engine like the user-interface library: every
# animation player runs it from memory (AnimationLibraryChunk).
include(${PROJECT_SOURCE_DIR}/tools/qfluac/QfLuaChunk.cmake)
set(QF_ANIMATION_LIBRARY_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/chunks/ganimationscript.cpp)
qf_embedded_chunk(OUTPUT ${QF_ANIMATION_LIBRARY_SOURCE}
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/ganimationscript.lua FUNCTION AnimationLibraryChunk)
add_custom_target(qf_animation_library DEPENDS ${QF_ANIMATION_LIBRARY_SOURCE})
target_sources(qfcore PRIVATE ${QF_ANIMATION_LIBRARY_SOURCE})
add_dependencies(qfcore qf_animation_library)
