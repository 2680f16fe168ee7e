# zor_add_plugin_module(NAME SOURCES ... [OUTPUT_DIRECTORY dir])
# A control-surface plug-in: a MODULE library named NAME.mcsrf that sees only the plug-in ABI
# headers (and the header-only authoring kit). A plug-in never links the host library; it
# gets everything at run time through the suite broker handed to its EntryPoint.
function(zor_add_plugin_module name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "zor_add_plugin_module(${name}): no SOURCES")
  endif()
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${ZOR_PLUGIN_OUTPUT_DIRECTORY})
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirvasdk)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".mcsrf"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  if(COMMAND zor_target_warnings)
    zor_target_warnings(${name})
  endif()
endfunction()
