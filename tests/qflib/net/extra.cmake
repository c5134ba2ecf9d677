# Fixtures of the network tests: the source tree for shipped files.
target_compile_definitions(${QF_TEST_TARGET} PRIVATE QF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
