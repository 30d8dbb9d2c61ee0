# Run while installing: writes the launcher and the menu entry with the absolute paths of this
# installation, which are known only now (cpack installs under /usr, cmake --install wherever
# --prefix says). The variables orvinta_* are set by the install rule before this script.
set(ORVINTA_PROGRAM "${CMAKE_INSTALL_PREFIX}/${orvinta_bindir}/orvinta")
set(ORVINTA_LAUNCHER "${CMAKE_INSTALL_PREFIX}/${orvinta_libexecdir}/orvinta/orvinta-start")
set(launcher "$ENV{DESTDIR}${ORVINTA_LAUNCHER}")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${orvinta_datadir}/applications/orvinta.desktop")

message(STATUS "Installing: ${launcher}")
configure_file("${orvinta_sources}/orvinta-start.in" "${launcher}" @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
message(STATUS "Installing: ${entry}")
configure_file("${orvinta_sources}/orvinta.desktop.in" "${entry}" @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${launcher}" "${entry}")
