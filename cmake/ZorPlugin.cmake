# zor_add_plugin_module(NAME SOURCES ... [OUTPUT_DIRECTORY dir])
# A control-surface plug-in of this project: zor_add_plugin() (the same function installed
# plug-in authors use) with this project's warnings. Without OUTPUT_DIRECTORY it lands in
# the build's plug-in folder and is installed as a sample plug-in. A plug-in never links the
# host library; it gets everything at run time through the suite broker handed to its EntryPoint.
include(${CMAKE_CURRENT_LIST_DIR}/ZorAddPlugin.cmake)

function(zor_add_plugin_module name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "zor_add_plugin_module(${name}): no SOURCES")
  endif()
  set(_install FALSE)
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${ZOR_PLUGIN_OUTPUT_DIRECTORY})
    set(_install TRUE)
  endif()
  zor_add_plugin(${name} SOURCES ${ARG_SOURCES} OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  if(_install)
    set_property(GLOBAL APPEND PROPERTY ZOR_INSTALL_PLUGINS ${name})
  endif()
  if(COMMAND zor_target_warnings)
    zor_target_warnings(${name})
  endif()
endfunction()
