# Sound fixtures: Ogg Vorbis files made by qfsynth from the descriptions in data/ at build time.
if(TARGET qfsynth)
  set(_fixtures ${CMAKE_CURRENT_BINARY_DIR}/sound_fixtures)
  file(GLOB _descriptions CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/data/*.synth)
  set(_oggs "")
  foreach(_description ${_descriptions})
    get_filename_component(_name ${_description} NAME_WE)
    add_custom_command(OUTPUT ${_fixtures}/${_name}.ogg
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_fixtures}
      COMMAND qfsynth ${_description} ${_fixtures}/${_name}.ogg
      DEPENDS qfsynth ${_description}
      COMMENT "qfsynth ${_name}.ogg")
    list(APPEND _oggs ${_fixtures}/${_name}.ogg)
  endforeach()
  add_custom_target(qflib_sound_fixtures DEPENDS ${_oggs})
  add_dependencies(${QF_TEST_TARGET} qflib_sound_fixtures)
  target_compile_definitions(${QF_TEST_TARGET} PRIVATE QF_SOUND_FIXTURES="${_fixtures}")
  target_link_libraries(${QF_TEST_TARGET} PRIVATE qfsynth_core)
endif()

# Playing a sound from start to end through the desktop output path (SDL's silent driver here).
if(TARGET qfplay AND TARGET qfsynth)
  add_test(NAME tools.qfplay.smoke COMMAND qfplay ${_fixtures}/music_stereo.ogg --stream)
  set_tests_properties(tools.qfplay.smoke PROPERTIES LABELS tools ENVIRONMENT SDL_AUDIODRIVER=dummy TIMEOUT 60)
endif()
