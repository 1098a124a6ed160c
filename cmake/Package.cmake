# The Debian package (scripts/package): the installed tree, its dependencies read off the libraries the
# programs load (dpkg-shlibdeps) plus what they open at run time, and maintainer scripts that give the
# server its own user and data folder.
if(NOT TARGET turrevane)
    return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME turrevane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Turrevane")
set(CPACK_PACKAGE_CONTACT "Turrevane developers <dev@turrevane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait one-finger arcade game with a snake that climbs")
set(CPACK_PACKAGE_DESCRIPTION "A snake climbs a vertical course, loses its head on numbered blocks, grows on
food, takes power-ups and reaches the goal line for gold. A lobby with a shop,
magic beads, a castle, a lucky wheel and daily gifts sits around the stages.
The game runs offline against an embedded game server; turrevane-server is the
same server as a standalone program, with a systemd unit that is not enabled.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time rather than linked: the Korean font through fontconfig, adduser in the scripts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, fontconfig, fonts-nanum")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "systemd")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
