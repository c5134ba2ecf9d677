# The built game assets loaded through the engine itself: textures, animations and their scripts.
target_link_libraries(${QF_TEST_TARGET} PRIVATE stdc++)
target_compile_definitions(${QF_TEST_TARGET} PRIVATE
  QF_GAME_ASSETS="${QF_ASSETS_DIR}/" QF_GAME_MANIFEST="${PROJECT_SOURCE_DIR}/game/assets/manifest.txt")
foreach(target qf_art qf_animation_library)
  if(TARGET ${target})
    add_dependencies(${QF_TEST_TARGET} ${target})
  endif()
endforeach()
