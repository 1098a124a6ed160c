# Install rules in the GNU layout: the programs in bin/, their data in share/turrevane, the desktop
# entry, the icon drawn at build time, the manual pages, the documentation and the server's systemd
# unit (installed, never enabled).
if(NOT TARGET turrevane OR NOT TARGET turrevane-server)
    return()
endif()

install(TARGETS turrevane turrevane-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/turrevane)

if(TARGET turrevane_icons)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/share/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/turrevane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/turrevane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Manual pages, compressed as Debian ships them.
find_program(TURREVANE_GZIP gzip REQUIRED)
set(man_pages)
foreach(page IN ITEMS turrevane.6 turrevane-server.1)
    string(REGEX MATCH "[0-9]$" section ${page})
    set(out ${CMAKE_BINARY_DIR}/share/man/man${section}/${page}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/man/man${section}
        COMMAND ${TURREVANE_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/${page} > ${out}
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page}
        COMMENT "Compressing the manual page ${page}")
    list(APPEND man_pages ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(turrevane_man ALL DEPENDS ${man_pages})

file(GLOB doc_files ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${doc_files} ${CMAKE_SOURCE_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The unit names the installed program by its full path, so it is written for the configured prefix.
configure_file(${CMAKE_SOURCE_DIR}/packaging/turrevane-server.service.in
    ${CMAKE_BINARY_DIR}/packaging/turrevane-server.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/turrevane-server.service DESTINATION lib/systemd/system)
