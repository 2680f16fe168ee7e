# zor_add_plugin_module(TARGET [OUTPUT_NAME name] SOURCES ... [OUTPUT_DIRECTORY dir])
#
# A control-surface plug-in of this project: zor_add_plugin() (the same function installed
# plug-in authors use) with this project's warnings. The module file is <name>.mcsrf
# (OUTPUT_NAME, default TARGET); a sample plug-in's TARGET starts with "zor" so that a parent
# project's targets cannot clash with it. Without OUTPUT_DIRECTORY it lands in the build's plug-in folder and is
# installed as a sample plug-in, in the plug-ins package (component "plugins"): that call is
# all a new plug-in needs. A plug-in never links the host library; it gets everything at run
# time through the suite broker handed to its EntryPoint.
include(${CMAKE_CURRENT_LIST_DIR}/ZorAddPlugin.cmake)

function(zor_add_plugin_module name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY;OUTPUT_NAME" "SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "zor_add_plugin_module(${name}): no SOURCES")
  endif()
  set(_install FALSE)
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${ZOR_PLUGIN_OUTPUT_DIRECTORY})
    set(_install TRUE)
    if(NOT name MATCHES "^zor")
      message(FATAL_ERROR "zor_add_plugin_module(${name}): the target of a sample plug-in starts "
        "with \"zor\"; OUTPUT_NAME names the module file")
    endif()
  endif()
  zor_add_plugin(${name} SOURCES ${ARG_SOURCES} OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  if(_install)
    set_property(GLOBAL APPEND PROPERTY ZOR_INSTALL_PLUGINS ${name})
  endif()
  if(COMMAND zor_target_warnings)
    zor_target_warnings(${name})
  endif()
endfunction()
