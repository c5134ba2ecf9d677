# The script tests run the built-in library's compiled chunk.
if(TARGET qflib_script_chunks)
  add_dependencies(${QF_TEST_TARGET} qflib_script_chunks)
  target_compile_definitions(${QF_TEST_TARGET} PRIVATE QF_ASSETS_DIR="${QF_ASSETS_DIR}")
endif()
