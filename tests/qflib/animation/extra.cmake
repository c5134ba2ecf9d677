# The C++ runtime is named before the script runtime, so the string members the test framework
# needs come from it rather than from a script library member that drags in the whole runtime.
target_link_libraries(${QF_TEST_TARGET} PRIVATE stdc++)
# The player tests load the animation script library as the build made it.
target_compile_definitions(${QF_TEST_TARGET} PRIVATE
  QF_ANIMATION_CHUNK="${QF_ASSETS_DIR}/scripts/ganimationscript.luac")
add_dependencies(${QF_TEST_TARGET} qf_animation_library)
