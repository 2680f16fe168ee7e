# zor_add_plugin(NAME SOURCES ... [OUTPUT_DIRECTORY dir])
#
# A control-surface plug-in module: a MODULE library named NAME.mcsrf that sees only the
# plug-in ABI (zorcontrolsurfacehost::mirvasdk: the C headers, the authoring kit and the
# broker header), with hidden symbols so that only EntryPoint is exported. C++ sources are
# compiled as C++20, which the authoring kit needs. A plug-in never links the host library.
function(zor_add_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "zor_add_plugin(${name}): no SOURCES")
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zorcontrolsurfacehost::mirvasdk)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".mcsrf"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  get_property(_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if("CXX" IN_LIST _languages)
    get_target_property(_std ${name} CXX_STANDARD)
    if(NOT _std OR _std LESS 20)
      set_target_properties(${name} PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON)
    endif()
  endif()
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
endfunction()
