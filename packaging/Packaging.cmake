# The Debian package: `cpack -G DEB` in a build folder gives
# vexel_<version>_amd64.deb. The library dependencies come from the binaries
# (dpkg-shlibdeps); the engine is named by hand, since the program only runs it.
include(GNUInstallDirs)
set(VEXEL_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

install(FILES ${VEXEL_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vexel)
# Debian wants the changelog compressed, reproducibly (no name, no time).
set(vexel_changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${vexel_changelog_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9n -c ${VEXEL_PACKAGING_DIR}/changelog > ${vexel_changelog_gz}
    DEPENDS ${VEXEL_PACKAGING_DIR}/changelog
    VERBATIM)
add_custom_target(vexel_changelog ALL DEPENDS ${vexel_changelog_gz})
install(FILES ${vexel_changelog_gz} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vexel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "The Vexel developers <vexel@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small download manager driving the aria2 engine")
set(CPACK_PACKAGE_DESCRIPTION
    "Vexel does no transferring itself: it starts the aria2 engine with a
configuration of its own and drives it over JSON-RPC on the local machine.
It shows the live download speed in a small floating window, a tray icon
and desktop notifications for finished and failed downloads, and takes
links and .torrent files opened on the desktop.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "aria2")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
