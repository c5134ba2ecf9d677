# Adds every immediate subfolder of the current folder that has a CMakeLists.txt,
# so that each area owns its own list and no shared file grows with every area.
macro(qf_add_all_subdirectories)
  file(GLOB _qf_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _qf_children)
  foreach(_qf_child ${_qf_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_qf_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_qf_child}/CMakeLists.txt)
      add_subdirectory(${_qf_child})
    endif()
  endforeach()
endmacro()
