# The texview demo as a smoke test: it opens the window (a real one under an X server), shows
# a few frames of the fixture image and ends; an image it cannot load is an error.
add_test(NAME texview.ShowsImagesAndQuits
         COMMAND $<TARGET_FILE:texview> --frames 5 ${CMAKE_CURRENT_SOURCE_DIR}/displayhandler/data/checker.png)
add_test(NAME texview.MissingImageFails
         COMMAND $<TARGET_FILE:texview> --frames 5 ${CMAKE_CURRENT_SOURCE_DIR}/displayhandler/data/missing.png)
set_tests_properties(texview.MissingImageFails PROPERTIES WILL_FAIL TRUE)
set_tests_properties(texview.ShowsImagesAndQuits texview.MissingImageFails PROPERTIES TIMEOUT 30 LABELS qflib.displayhandler
                     RUN_SERIAL TRUE  # one instance of the program at a time (its instance lock)
                     # the desktop bus keeps a buffer once the audio layer touched it
                     ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/x11/lsan.supp")
# The presenter test talks to the X server itself.
find_package(X11)
if(X11_FOUND)
  target_link_libraries(${QF_TEST_TARGET} PRIVATE X11::X11)
endif()
