# The Debian package (cpack -G DEB in the build tree): the libraries, the development files,
# the sample plug-ins, zorrefapp and the docs, installed under /usr. The shared libraries'
# package dependencies come from dpkg-shlibdeps; the headers need Boost's development files.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorcontrolsurfacehost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control-surface host library for editing applications, with SDK and sample plug-ins")
set(CPACK_PACKAGE_CONTACT "zorcontrolsurfacehost developers <zorcontrolsurfacehost@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The panels draw text in DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libboost-dev (>= 1.74), libboost-thread-dev (>= 1.74), libboost-system-dev (>= 1.74)")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
