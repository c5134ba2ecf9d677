# Warnings and the sanitizer configuration, for every target of the project.
add_compile_options(-Wall -Wextra -Wformat=2)

if(QF_SANITIZE)
  set(QF_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${QF_SAN_FLAGS})
  add_link_options(${QF_SAN_FLAGS})
  add_compile_definitions(QF_SANITIZE=1)
endif()

# libFuzzer needs clang; with gcc the fuzz targets get a plain driver that replays inputs.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(QF_LIBFUZZER ON)
else()
  set(QF_LIBFUZZER OFF)
endif()

# In the sanitizer build every library carries coverage counters, so the fuzzers are guided by
# the code they reach inside the engine and the runtime (the sanitizer runtime serves them
# in programs that are not fuzzers).
if(QF_SANITIZE AND QF_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
