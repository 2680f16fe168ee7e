# Button assignment dialog.
target_sources(zorcontrolsurfacehost PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/ControlSurfaceButtonAssignmentDialog.cpp)
