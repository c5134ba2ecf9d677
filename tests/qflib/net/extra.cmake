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

# A self-signed certificate for the loopback TLS server, made at configure time.
find_program(QF_OPENSSL openssl)
find_program(QF_PYTHON3 python3)
set(_tls ${CMAKE_CURRENT_BINARY_DIR}/net-tls)
if(QF_OPENSSL AND QF_PYTHON3 AND NOT EXISTS ${_tls}/cert.pem)
  file(MAKE_DIRECTORY ${_tls})
  execute_process(COMMAND ${QF_OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 3650 -subj /CN=127.0.0.1
                          -keyout ${_tls}/key.pem -out ${_tls}/cert.pem
                  OUTPUT_QUIET ERROR_QUIET)
endif()
if(EXISTS ${_tls}/cert.pem)
  target_compile_definitions(${QF_TEST_TARGET} PRIVATE
    QF_TLS_SERVER="${CMAKE_CURRENT_LIST_DIR}/tls_server.py" QF_PYTHON3="${QF_PYTHON3}"
    QF_TLS_CERT="${_tls}/cert.pem" QF_TLS_KEY="${_tls}/key.pem")
endif()
