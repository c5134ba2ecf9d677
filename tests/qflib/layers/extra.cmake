# The layers of the engine, checked on its sources and built libraries.
add_test(NAME qflib.layers
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/layers/layers.sh ${PROJECT_SOURCE_DIR} ${CMAKE_NM}
          $<TARGET_FILE:qfsys> $<TARGET_FILE:qfplatform> $<TARGET_FILE:qfcore> $<TARGET_FILE:qflib>)
set_tests_properties(qflib.layers PROPERTIES LABELS qflib.layers TIMEOUT 60)
