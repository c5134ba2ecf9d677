# The enciphered sample deciphers to the plain sample with the key of the settings file.
file(STRINGS ${SETTINGS} line REGEX "^datakey=")
string(REPLACE "datakey=" "" key "${line}")
execute_process(COMMAND ${QFCRYPT} dec ${key} INPUT_FILE ${CIPHER} OUTPUT_VARIABLE back RESULT_VARIABLE rc)
file(READ ${PLAIN} plain)
if(NOT rc EQUAL 0 OR NOT back STREQUAL plain)
  message(FATAL_ERROR "the build-time cipher text does not decipher to the sample (exit ${rc})")
endif()
