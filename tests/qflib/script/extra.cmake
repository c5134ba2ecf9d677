# The window-script tests run in the built assets tree (fonts and images found as given).
target_compile_definitions(${QF_TEST_TARGET} PRIVATE QF_ASSETS_DIR="${QF_ASSETS_DIR}")
