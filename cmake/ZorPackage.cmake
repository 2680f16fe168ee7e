# The Debian packages (cpack in the build tree), split as Debian libraries are: one package for
# each install component (cmake/ZorInstall.cmake).
#
#   lib<name><major>     runtime   the shared libraries, named after their SONAME; Multi-Arch: same
#   lib<name>-dev        development  headers, namelinks, CMake and pkg-config files, the guides
#   <name>-plugins       plugins   the sample control-surface plug-ins
#   zorrefapp            applications  the reference application and the bridge program
#
# Dependencies on other packages come from dpkg-shlibdeps; those between these packages are
# exact versions, and packages built against the libraries get theirs from the runtime
# package's shlibs file. The libraries register through the ldconfig trigger, not maintainer
# scripts (cmake/ZorDebRepack.cmake removes the ones CPack writes).
set(ZOR_PACKAGE_MAINTAINER_DEFAULT "zorcontrolsurfacehost maintainers <maintainers@zorcontrolsurfacehost.invalid>")
if(DEFINED ENV{DEBEMAIL} AND DEFINED ENV{DEBFULLNAME})
  set(ZOR_PACKAGE_MAINTAINER_DEFAULT "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
set(ZOR_PACKAGE_MAINTAINER "${ZOR_PACKAGE_MAINTAINER_DEFAULT}" CACHE STRING
  "Maintainer of the Debian packages, \"Name <address>\" (default: $DEBFULLNAME <$DEBEMAIL>)")
set(ZOR_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the packages")

set(_zor_deb_dir ${CMAKE_CURRENT_LIST_DIR}/debian)
set(_zor_deb_gen ${PROJECT_BINARY_DIR}/zordeb)
set(ZOR_DEB_SOURCE ${PROJECT_NAME})
set(ZOR_DEB_VERSION ${PROJECT_VERSION}-${ZOR_PACKAGE_RELEASE})
set(_zor_runtime_pkg lib${PROJECT_NAME}${PROJECT_VERSION_MAJOR})
set(_zor_dev_pkg lib${PROJECT_NAME}-dev)
set(_zor_plugins_pkg ${PROJECT_NAME}-plugins)
set(_zor_apps_pkg zorrefapp)

# Each package carries the copyright file and the changelog in its own doc folder.
configure_file(${_zor_deb_dir}/copyright ${_zor_deb_gen}/copyright @ONLY)
configure_file(${_zor_deb_dir}/changelog.in ${_zor_deb_gen}/changelog @ONLY)
execute_process(COMMAND gzip -9n -c ${_zor_deb_gen}/changelog
  OUTPUT_FILE ${_zor_deb_gen}/changelog.Debian.gz RESULT_VARIABLE _zor_gzip)
if(NOT _zor_gzip EQUAL 0)
  message(FATAL_ERROR "gzip of the Debian changelog failed")
endif()
foreach(_c runtime development plugins applications)
  set(_pkg ${_zor_runtime_pkg})
  if(_c STREQUAL "development")
    set(_pkg ${_zor_dev_pkg})
  elseif(_c STREQUAL "plugins")
    set(_pkg ${_zor_plugins_pkg})
  elseif(_c STREQUAL "applications")
    set(_pkg ${_zor_apps_pkg})
  endif()
  install(FILES ${_zor_deb_gen}/copyright ${_zor_deb_gen}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${_pkg} COMPONENT ${_c})
endforeach()

# The shlibs control file: one line per shared library of the runtime package. A package built
# against a newer minor version may use its new symbols, so the dependency is on this version.
get_property(_zor_shared GLOBAL PROPERTY ZOR_INSTALL_SHARED_LIBRARIES)
set(_zor_shlibs "")
foreach(_t ${_zor_shared})
  get_target_property(_name ${_t} OUTPUT_NAME)
  if(NOT _name)
    set(_name ${_t})
  endif()
  string(APPEND _zor_shlibs "lib${_name} ${PROJECT_VERSION_MAJOR} ${_zor_runtime_pkg} (>= ${ZOR_DEB_VERSION})\n")
endforeach()
file(WRITE ${_zor_deb_gen}/shlibs "${_zor_shlibs}")
configure_file(${_zor_deb_dir}/triggers ${_zor_deb_gen}/triggers COPYONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Installed through DESTDIR, so that install-time code (the pkg-config files) sees /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development plugins applications)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZOR_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE ${ZOR_DEB_SOURCE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Libraries of the runtime package are found in the build tree; the dependency on that package
# comes from the component dependencies below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ZorDebRepack.cmake)
# Libraries, development files and plug-ins of several architectures install side by side
# (their files are in the multiarch folder or the same on every one); the programs do not.
set(CPACK_ZOR_MULTIARCH ${_zor_runtime_pkg}=same ${_zor_dev_pkg}=same ${_zor_plugins_pkg}=same)

set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_PLUGINS_DEPENDS runtime)
set(CPACK_COMPONENT_APPLICATIONS_DEPENDS runtime plugins)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${_zor_runtime_pkg})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The panels draw text in DejaVu Sans.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${_zor_deb_gen}/shlibs ${_zor_deb_gen}/triggers)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "control-surface host library for editing applications
An audio or video editing application loads this library to let hardware
and network control surfaces (transport, faders, meters, user buttons)
drive it. Each kind of device is a plug-in module that exchanges C function
tables with the host through the application's suite broker.
.
This package holds the shared libraries: the host library and the platform
libraries it is built on (core services, suite broker, UI toolkit with its
drawing library and X11 window backend).")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${_zor_dev_pkg})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The public headers use Boost's smart pointers and function objects.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libboost-dev (>= 1.74)")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "control-surface host library for editing applications - development files
An audio or video editing application loads this library to let hardware
and network control surfaces drive it, through plug-in modules that
exchange C function tables with the host.
.
This package holds what applications and plug-in authors build against:
the C++20 headers of the host and platform libraries, the C11 plug-in ABI
headers with the C++ authoring kit, the CMake package
(find_package(zorcontrolsurfacehost)), pkg-config files, the embedding and
plug-in authoring guides and their examples.")

set(CPACK_DEBIAN_PLUGINS_PACKAGE_NAME ${_zor_plugins_pkg})
set(CPACK_DEBIAN_PLUGINS_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PLUGINS_DESCRIPTION "sample control surfaces for the zorcontrolsurfacehost library
Plug-in modules that applications built on the zorcontrolsurfacehost
control-surface host library load at run time, among them OSC (any OSC
client over UDP), Mackie Control compatible MIDI controllers and a generic
MIDI surface with maps for common controllers.")

set(CPACK_DEBIAN_APPLICATIONS_PACKAGE_NAME ${_zor_apps_pkg})
set(CPACK_DEBIAN_APPLICATIONS_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_APPLICATIONS_DESCRIPTION "reference application of the zorcontrolsurfacehost library
zorrefapp embeds the zorcontrolsurfacehost control-surface host library
over a simulated editing project (transport, mixer channels, markers,
commands) and shows what the connected control surfaces do to it. It lists,
activates and configures devices from the command line or its window.
.
This package also holds zorsurfacebridge, the program in which the host
library runs a plug-in in a process of its own.")

include(CPack)
