# Installation of the libraries, headers, plug-ins and programs, and the CMake package and
# pkg-config files that applications and plug-in authors build against.
#
#   zor_install_library(target... [EXPORT Host|Sdk])  a library of the package; also gives it
#       the alias zorcontrolsurfacehost::<target>, so that a project that adds this one as a
#       subdirectory uses the same names as one that finds the installed package.
#   zor_install_program(target... [COMPONENT c])      a program into bin/
#   zor_install_finish()                              once, at the end of the top CMakeLists
#
# Plug-ins built by zor_add_plugin_module into the build's plug-in folder are installed into
# ZOR_INSTALL_PLUGINDIR on their own. Library targets of this project that an installed
# library links publicly join its export set by themselves, so a new dependency needs no rule.
#
# Every rule names one of four components, which are also the Debian packages
# (cmake/ZorPackage.cmake): runtime (the shared libraries), development (headers, namelinks,
# CMake and pkg-config files, docs), plugins (the sample surfaces) and applications
# (zorrefapp and the bridge program).
#
# On a multiarch system (Debian and its derivatives) libraries go to lib/<triplet>, as the
# distribution's own do, whatever the prefix; a parent project's choice stands.
if(PROJECT_IS_TOP_LEVEL AND CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
  set(CMAKE_INSTALL_DOCDIR share/doc/lib${PROJECT_NAME}-dev CACHE PATH "Documentation root (DOCDIR)")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZOR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/zorcontrolsurfacehost)
# The headers keep their folders (mirvasdk/, zorcore/, ...) below one folder of their own, so
# that generic names do not land at the top of include/.
set(ZOR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zorcontrolsurfacehost)
set(ZOR_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/zorcontrolsurfacehost/plugins)
# The installed layout seen from bin/, so that an installed program finds its plug-ins and
# libraries under any prefix.
file(RELATIVE_PATH ZOR_INSTALL_BIN_TO_PLUGINDIR /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ZOR_INSTALL_PLUGINDIR})
file(RELATIVE_PATH ZOR_INSTALL_BIN_TO_LIBDIR /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
set(_ZOR_INSTALL_TEMPLATES ${CMAKE_CURRENT_LIST_DIR})

# zorcontrolsurfacehost::NAME inside the build as the installed package names it (a target's
# EXPORT_NAME where it has one: prefixed targets keep their short installed names).
function(_zor_alias target)
  get_target_property(_name ${target} EXPORT_NAME)
  if(NOT _name)
    set(_name ${target})
  endif()
  if(NOT TARGET zorcontrolsurfacehost::${_name})
    add_library(zorcontrolsurfacehost::${_name} ALIAS ${target})
  endif()
endfunction()

function(zor_install_library)
  cmake_parse_arguments(ARG "" "EXPORT" "" ${ARGN})
  if(NOT ARG_EXPORT)
    set(ARG_EXPORT Host)
  endif()
  foreach(target ${ARG_UNPARSED_ARGUMENTS})
    _zor_alias(${target})
    set_property(GLOBAL APPEND PROPERTY ZOR_INSTALL_${ARG_EXPORT}_TARGETS ${target})
  endforeach()
endfunction()

function(zor_install_program)
  cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
  if(NOT ARG_COMPONENT)
    set(ARG_COMPONENT applications)
  endif()
  foreach(target ${ARG_UNPARSED_ARGUMENTS})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "\$ORIGIN/${ZOR_INSTALL_BIN_TO_LIBDIR}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${ARG_COMPONENT})
  endforeach()
endfunction()

# Source-tree include folders of target become build-only; the installed package has them
# all merged under ZOR_INSTALL_INCLUDEDIR.
function(_zor_install_headers target)
  get_target_property(_dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT _dirs)
    return()
  endif()
  set(_out "")
  set(_moved FALSE)
  foreach(dir ${_dirs})
    if(IS_ABSOLUTE "${dir}" AND NOT dir MATCHES "\\$<" AND (dir MATCHES "^${PROJECT_SOURCE_DIR}/" OR dir MATCHES "^${PROJECT_BINARY_DIR}/"))
      list(APPEND _out "$<BUILD_INTERFACE:${dir}>")
      get_property(_done GLOBAL PROPERTY ZOR_INSTALLED_HEADER_DIRS)
      if(NOT dir IN_LIST _done)
        set_property(GLOBAL APPEND PROPERTY ZOR_INSTALLED_HEADER_DIRS ${dir})
        install(DIRECTORY ${dir}/ DESTINATION ${ZOR_INSTALL_INCLUDEDIR} COMPONENT development)
      endif()
      set(_moved TRUE)
    else()
      list(APPEND _out "${dir}")
    endif()
  endforeach()
  if(_moved)
    list(APPEND _out "$<INSTALL_INTERFACE:${ZOR_INSTALL_INCLUDEDIR}>")
  endif()
  list(REMOVE_DUPLICATES _out)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_out}")
endfunction()

# Every library target of this project that the given targets link publicly (transitively).
function(_zor_public_dependencies out)
  set(_seen "")
  set(_work ${ARGN})
  while(_work)
    list(POP_FRONT _work t)
    if(t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${t})
    get_target_property(_links ${t} INTERFACE_LINK_LIBRARIES)
    if(NOT _links)
      continue()
    endif()
    foreach(l ${_links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(TARGET ${l})
        get_target_property(_imported ${l} IMPORTED)
        get_target_property(_aliased ${l} ALIASED_TARGET)
        if(_aliased)
          set(l ${_aliased})
        endif()
        if(NOT _imported)
          list(APPEND _work ${l})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

function(_zor_install_export set)
  get_property(_targets GLOBAL PROPERTY ZOR_INSTALL_${set}_TARGETS)
  _zor_public_dependencies(_all ${_targets})
  # A target already in another export set stays there.
  get_property(_claimed GLOBAL PROPERTY ZOR_INSTALL_CLAIMED)
  list(REMOVE_ITEM _all ${_claimed} "")
  set_property(GLOBAL APPEND PROPERTY ZOR_INSTALL_CLAIMED ${_all})
  foreach(t ${_all})
    get_target_property(_type ${t} TYPE)
    if(_type STREQUAL "SHARED_LIBRARY")
      set_target_properties(${t} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
        INSTALL_RPATH "\$ORIGIN")
      set_property(GLOBAL APPEND PROPERTY ZOR_INSTALL_SHARED_LIBRARIES ${t})
    endif()
    _zor_alias(${t})
    _zor_install_headers(${t})
  endforeach()
  if(_all)
    install(TARGETS ${_all} EXPORT zorcontrolsurfacehost${set}Targets
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
      ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
      RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
    install(EXPORT zorcontrolsurfacehost${set}Targets NAMESPACE zorcontrolsurfacehost::
      DESTINATION ${ZOR_INSTALL_CMAKEDIR} COMPONENT development)
  endif()
endfunction()

function(zor_install_finish)
  # The plug-in ABI first: the host's export set must not swallow its header targets.
  _zor_install_export(Sdk)
  _zor_install_export(Host)

  get_property(_plugins GLOBAL PROPERTY ZOR_INSTALL_PLUGINS)
  if(_plugins)
    install(TARGETS ${_plugins} LIBRARY DESTINATION ${ZOR_INSTALL_PLUGINDIR} COMPONENT plugins)
  endif()

  set(_gen ${PROJECT_BINARY_DIR}/zorinstall)
  configure_package_config_file(${_ZOR_INSTALL_TEMPLATES}/zorcontrolsurfacehostConfig.cmake.in
    ${_gen}/zorcontrolsurfacehostConfig.cmake
    INSTALL_DESTINATION ${ZOR_INSTALL_CMAKEDIR}
    PATH_VARS ZOR_INSTALL_INCLUDEDIR ZOR_INSTALL_PLUGINDIR)
  # The library's major version changes whenever its C++ interface or a suite's layout does;
  # within one major version a newer package serves an older consumer.
  write_basic_package_version_file(${_gen}/zorcontrolsurfacehostConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${_gen}/zorcontrolsurfacehostConfig.cmake ${_gen}/zorcontrolsurfacehostConfigVersion.cmake
    ${_ZOR_INSTALL_TEMPLATES}/ZorAddPlugin.cmake
    DESTINATION ${ZOR_INSTALL_CMAKEDIR} COMPONENT development)

  # pkg-config files name the prefix they are installed under, so they are written at install
  # time (`cmake --install --prefix`, CPack and DESTDIR all give the right one): the template is
  # filled now, the prefix then.
  set(ZOR_PC_PREFIX "@ZOR_PC_PREFIX@")
  foreach(pc zorcontrolsurfacehost zorcontrolsurfacehost-sdk)
    configure_file(${_ZOR_INSTALL_TEMPLATES}/${pc}.pc.in ${_gen}/${pc}.pc.in @ONLY)
    install(CODE "set(ZOR_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
      configure_file(\"${_gen}/${pc}.pc.in\" \"${_gen}/pc/${pc}.pc\" @ONLY)" COMPONENT development)
    install(FILES ${_gen}/pc/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
  endforeach()
endfunction()
