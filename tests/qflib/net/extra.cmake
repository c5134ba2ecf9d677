# Fixtures of the network tests: the source tree for shipped files, and the stand-in outside
# high-score library (complete, and one lacking an entry point).
target_compile_definitions(${QF_TEST_TARGET} PRIVATE QF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

foreach(stub qfservlet_stub qfservlet_partial)
  add_library(${stub} SHARED ${CMAKE_CURRENT_LIST_DIR}/stub/qfservlet_stub.cpp)
  target_include_directories(${stub} PRIVATE ${PROJECT_SOURCE_DIR}/sdk/qflib/include)
  set_target_properties(${stub} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
  add_dependencies(${QF_TEST_TARGET} ${stub})
endforeach()
target_compile_definitions(qfservlet_partial PRIVATE QF_STUB_PARTIAL)
target_compile_definitions(${QF_TEST_TARGET} PRIVATE
  QF_STUB_LIBRARY="$<TARGET_FILE:qfservlet_stub>"
  QF_PARTIAL_STUB_LIBRARY="$<TARGET_FILE:qfservlet_partial>")
