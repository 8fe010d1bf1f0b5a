# What is installed, and the packages made of it by `cmake --build BUILD
# --target package`, all written into BUILD:
#   Linux:   wertetabelle_VERSION_ARCH.deb, the program for Debian and its kin;
#            wertetabelle-VERSION-linux-PROCESSOR.tar.gz, the static program;
#   Windows: wertetabelle-VERSION-windows-x86_64.zip;
#   and SHA256SUMS over them. The same commit gives the same bytes.
include(GNUInstallDirs)

if(WIN32)
  # The Windows zip holds the program and how to run it, side by side.
  install(TARGETS wertetabelle RUNTIME DESTINATION . COMPONENT windows)
  install(FILES doc/LIESMICH-windows.txt DESTINATION . RENAME LIESMICH.txt COMPONENT windows)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT windows)
else()
  # The manual page goes out compressed, as Debian and man(1) take it; -n
  # leaves name and time out of the file.
  find_program(GZIP gzip REQUIRED)
  set(manual ${CMAKE_BINARY_DIR}/wertetabelle.1.gz)
  add_custom_command(OUTPUT ${manual}
    COMMAND ${GZIP} -n -9 -c ${CMAKE_SOURCE_DIR}/doc/wertetabelle.1 > ${manual}
    DEPENDS doc/wertetabelle.1 VERBATIM)
  set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${GZIP} -n -9 -c ${CMAKE_SOURCE_DIR}/packaging/debian/changelog > ${changelog}
    DEPENDS packaging/debian/changelog VERBATIM)
  add_custom_target(compressed_docs ALL DEPENDS ${manual} ${changelog})

  # `cmake --install` puts the program and its manual page under the prefix.
  install(TARGETS wertetabelle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  # The Debian package adds its copyright file and changelog.
  install(FILES packaging/debian/copyright ${changelog}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/wertetabelle COMPONENT debian EXCLUDE_FROM_ALL)
  # The portable archive: one folder with the static program beside its
  # manual page, licence and read-me.
  if(TARGET wertetabelle_static)
    install(TARGETS wertetabelle_static RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
    install(FILES doc/wertetabelle.1 LICENSE DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
    install(FILES doc/LIESMICH-linux.txt DESTINATION . RENAME LIESMICH COMPONENT portable EXCLUDE_FROM_ALL)
  endif()
endif()

set(CPACK_PACKAGE_NAME wertetabelle)
set(CPACK_PACKAGE_VENDOR "The wertetabelle authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zweierpotenzen und Fakultaeten als Wertetabelle auf der Konsole")
# Debian shows the description as it stands: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "wertetabelle fragt nach einer Anzahl n und schreibt zwei Tabellen fuer
0 bis n: die Zweierpotenzen und die Fakultaeten, beide in
32-Bit-Zweierkomplement-Arithmetik. Es liest die Antworten von der
Standardeingabe, auch aus Dateien und Pipes.")
set(CPACK_PACKAGE_CONTACT "wertetabelle developers <wertetabelle@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
  if(TARGET wertetabelle_static)
    list(APPEND CPACK_GENERATOR TGZ)
  endif()
endif()
# Read by cpack for each generator: which files go into which package, the
# time stamps of the files, and the checksums at the end.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/generator.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/checksums.cmake)
set(CPACK_WERTETABELLE_SOURCE_DIR ${CMAKE_SOURCE_DIR})
include(CPack)
