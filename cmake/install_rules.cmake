# What `cmake --install` puts where, and the Debian package CPack makes from
# the same rules (`cpack -G DEB` in the build folder). An installed program
# finds its tables in <prefix>/share/vigilog and copies them into the user's
# configuration folder on first use (platform/paths.h: InstalledDataDir).
include(GNUInstallDirs)
set(VIGILOG_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/vigilog)

set(VIGILOG_INSTALLED_PROGRAMS vigilog-cli stalker_logproc)
if(TARGET vigilog)
  list(PREPEND VIGILOG_INSTALLED_PROGRAMS vigilog)
endif()
install(TARGETS ${VIGILOG_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VIGILOG_TABLES} DESTINATION ${VIGILOG_INSTALL_DATA_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/sample/server.log
        DESTINATION ${VIGILOG_INSTALL_DATA_DIR}/sample)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(UNIX AND NOT APPLE)
  # The applications menu, "Open with" for text files, and the icon.
  set(linux_dir ${PROJECT_SOURCE_DIR}/packaging/linux)
  if(TARGET vigilog)
    install(FILES ${linux_dir}/vigilog.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${linux_dir}/icons/vigilog.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 24 32 48 64 128 256)
      install(FILES ${linux_dir}/icons/vigilog-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
              RENAME vigilog.png)
    endforeach()
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME vigilog)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "Vigilog")
  set(CPACK_PACKAGE_CONTACT "Vigilog developers <vigilog@vigilog.example.org>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "S.T.A.L.K.E.R. dedicated-server log analyser for administrators")
  # The long description under the summary line (CPack indents it).
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Vigilog shows every shot of a player with its hit parameters, marks values
above the weapon tables' limits, scans for suspicious players, builds a
dossier per player, checks signed logs and writes reports. The package holds
the desktop program (vigilog), the same core without a window (vigilog-cli)
and the log processor that signs and verifies logs (stalker_logproc).")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vigilog.example.org/")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  # The libraries come from dpkg-shlibdeps; Qt's platform plugins (a
  # recommendation of Qt's own package) are needed to open a window at all,
  # and Qt's Russian texts make its dialogs speak as the program does.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
  include(CPack)
endif()
