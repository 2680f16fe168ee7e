# Device list editor and control surface configuration dialog.
target_sources(zorcontrolsurfacehost PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/ControlSurfaceListEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ControlSurfaceConfigDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/CellText.cpp)
