include(GoogleTest)

# Unit tests and fuzzers run on the engine's in-memory back ends, chosen explicitly (a test that
# wants the X server opens it itself); programs they start must not inherit the choice.
set(QF_TEST_BACKENDS "QUORVEL_BACKENDS=memory")

# qf_add_gtest(NAME SOURCES... [LIBS libs...] [LABELS labels...])
# One GoogleTest executable; every test in it becomes a CTest test.
function(qf_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${QF_TEST_BACKENDS}")
endfunction()

# qf_add_fuzzer(NAME SOURCES... [LIBS libs...] [CORPUS folders...])
# A libFuzzer target under clang, a replay driver (corpus files, then random inputs) under gcc.
# Each gets a short smoke run in the suite; the CORPUS folders hold seed inputs and are never written.
function(qf_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;CORPUS" ${ARGN})
  add_executable(${name} ${F_SOURCES} ${F_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  set(seeds "")
  if(F_CORPUS)
    set(seeds ${F_CORPUS})
  endif()
  if(QF_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
    file(MAKE_DIRECTORY ${work})
    add_test(NAME fuzz.${name} COMMAND ${name} -runs=50000 -max_total_time=20 -rss_limit_mb=2048 ${work} ${seeds})
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME fuzz.${name} COMMAND ${name} --random 2000 ${seeds})
  endif()
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 180 ENVIRONMENT "${QF_TEST_BACKENDS}")
endfunction()
