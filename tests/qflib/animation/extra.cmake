# The C++ runtime is named before the script runtime, so the string members the test framework
# needs come from it rather than from a script library member that drags in the whole runtime.
target_link_libraries(${QF_TEST_TARGET} PRIVATE stdc++)
