# The converter's round trip is checked against FreeType's own rendering of the same fonts.
if(TARGET mvecconvert)
  target_link_libraries(${QF_TEST_TARGET} PRIVATE mvecconvert)
  target_compile_definitions(${QF_TEST_TARGET} PRIVATE QF_HAVE_CONVERTER=1)
endif()
