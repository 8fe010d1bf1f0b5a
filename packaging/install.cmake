# What is installed, and the packages made of it by `cmake --build BUILD
# --target package`, all written into BUILD:
#   Linux:   wertetabelle_VERSION_ARCH.deb, the program for Debian and its kin;
#            wertetabelle-VERSION-1.x86_64.rpm, the same for Fedora, openSUSE
#            and their kin (native builds with rpmbuild at hand);
#            wertetabelle-VERSION-linux-PROCESSOR.tar.gz, the static program;
#   Windows: wertetabelle-VERSION-windows-PROCESSOR.zip (x86_64, i686);
#   and SHA256SUMS over them. The same commit gives the same bytes.
include(GNUInstallDirs)

# The day of the release, for the manual pages: from the top entry of
# CHANGELOG.md, "## VERSION (YYYY-MM-DD)".
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md release_entry REGEX "^## [0-9]" LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md)
string(REGEX MATCH "[0-9]+-[0-9]+-[0-9]+" WERTETABELLE_DATE "${release_entry}")

if(WIN32)
  # The Windows zip holds the program and how to run it, side by side, its
  # texts with Windows line ends.
  configure_file(doc/LIESMICH-windows.txt LIESMICH.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS wertetabelle RUNTIME DESTINATION . COMPONENT windows)
  install(FILES ${CMAKE_BINARY_DIR}/LIESMICH.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION . COMPONENT windows)
else()
  # The manual pages, English and German, carry this version, and the size
  # of the program's reads from the code. They go out compressed, as
  # Debian, the RPM distributions and man(1) take them; -n leaves name and
  # time out of the file.
  file(STRINGS ${CMAKE_SOURCE_DIR}/src/stream.h read_size_line REGEX "input_read_size = [0-9]+;")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS src/stream.h)
  string(REGEX MATCH "[0-9]+" WERTETABELLE_INPUT_READ_SIZE "${read_size_line}")
  # The German page writes its umlauts as roff's escapes, as the rest of it does.
  string(REPLACE "ä" "\\(:a" WERTETABELLE_SUMMARY_ROFF "${WERTETABELLE_SUMMARY_GERMAN}")
  configure_file(doc/wertetabelle.1.in man/man1/wertetabelle.1 @ONLY)
  configure_file(doc/wertetabelle.de.1.in man/de/man1/wertetabelle.1 @ONLY)
  find_program(GZIP gzip REQUIRED)
  set(compressed "")
  foreach(page man1/wertetabelle.1 de/man1/wertetabelle.1)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
      COMMAND ${GZIP} -n -9 -c ${CMAKE_BINARY_DIR}/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
      DEPENDS ${CMAKE_BINARY_DIR}/man/${page} VERBATIM)
    list(APPEND compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  endforeach()
  set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${GZIP} -n -9 -c ${CMAKE_SOURCE_DIR}/packaging/debian/changelog > ${changelog}
    DEPENDS packaging/debian/changelog VERBATIM)
  add_custom_target(compressed_docs ALL DEPENDS ${compressed} ${changelog})

  # `cmake --install` puts the program and its manual pages under the prefix.
  install(TARGETS wertetabelle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(FILES ${CMAKE_BINARY_DIR}/man/man1/wertetabelle.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  install(FILES ${CMAKE_BINARY_DIR}/man/de/man1/wertetabelle.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1 COMPONENT program)
  # The Debian package adds its copyright file and changelog; the RPM its
  # licence, where the RPM distributions keep licences.
  install(FILES packaging/debian/copyright ${changelog}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/wertetabelle COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/wertetabelle
          COMPONENT rpm EXCLUDE_FROM_ALL)
  # The portable archive: one folder with the static program beside its
  # licence and read-me, and the manual pages where man(1) looks for them.
  if(TARGET wertetabelle_static)
    install(TARGETS wertetabelle_static RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
    install(FILES LICENSE DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
    install(FILES doc/LIESMICH-linux.txt DESTINATION . RENAME LIESMICH COMPONENT portable EXCLUDE_FROM_ALL)
    install(FILES ${CMAKE_BINARY_DIR}/man/man1/wertetabelle.1
            DESTINATION share/man/man1 COMPONENT portable EXCLUDE_FROM_ALL)
    install(FILES ${CMAKE_BINARY_DIR}/man/de/man1/wertetabelle.1
            DESTINATION share/man/de/man1 COMPONENT portable EXCLUDE_FROM_ALL)
  endif()
endif()

set(CPACK_PACKAGE_NAME wertetabelle)
set(CPACK_PACKAGE_VERSION ${WERTETABELLE_VERSION})
set(CPACK_PACKAGE_VENDOR "The wertetabelle authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${WERTETABELLE_SUMMARY}")
# Debian shows the description as it stands: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "wertetabelle asks for a count n and writes two tables for 0 to n: the
powers of two and the factorials, both in 32-bit two's-complement
arithmetic, so that large values wrap. It reads its answers from standard
input, typed at a console or from files and pipes. The program speaks
German.")
set(CPACK_PACKAGE_CONTACT "wertetabelle developers <wertetabelle@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's Depends come from Debian's libraries of its architecture:
# installed beside the machine's own (dpkg --add-architecture), or unpacked
# by packaging/foreign-libraries.sh where they cannot be.
set(WERTETABELLE_FOREIGN_LIBRARIES "" CACHE PATH "Folder of libraries unpacked by packaging/foreign-libraries.sh")
if(WERTETABELLE_FOREIGN_LIBRARIES AND CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  file(GLOB foreign_library_dirs LIST_DIRECTORIES true
       ${WERTETABELLE_FOREIGN_LIBRARIES}/${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}/*/lib/*
       ${WERTETABELLE_FOREIGN_LIBRARIES}/${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}/*/usr/lib/*)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${foreign_library_dirs})
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Raspberry Pi OS calls ARMv6 armhf too, where an armhf program cannot run.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE STREQUAL "armhf")
  configure_file(packaging/armhf-preinst.in ${CMAKE_BINARY_DIR}/debian-control/preinst @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian-control/preinst)
endif()

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
# Fedora's guidelines want a summary that begins with a capital.
string(SUBSTRING "${WERTETABELLE_SUMMARY}" 0 1 first_letter)
string(SUBSTRING "${WERTETABELLE_SUMMARY}" 1 -1 summary_rest)
string(TOUPPER "${first_letter}" first_letter)
set(CPACK_RPM_PACKAGE_SUMMARY "${first_letter}${summary_rest}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Installed where the system keeps its programs, as the distributions do.
set(CPACK_PACKAGE_RELOCATABLE OFF)
# The RPM's changelog is the one in the build file that distributions build from.
file(READ ${CMAKE_SOURCE_DIR}/packaging/rpm/wertetabelle.spec rpm_build_file)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/rpm/wertetabelle.spec)
string(REGEX REPLACE ".*\n%changelog\n" "" rpm_changelog "${rpm_build_file}")
file(WRITE ${CMAKE_BINARY_DIR}/rpm-changelog "${rpm_changelog}")
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_BINARY_DIR}/rpm-changelog)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/wertetabelle/LICENSE")
# The folders that the system's own packages own are not this package's.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/licenses /usr/share/man /usr/share/man/man1 /usr/share/man/de /usr/share/man/de/man1)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  # A Debian package wherever Debian has a C library for the processor to
  # take its Depends from (a toolchain file says where it has none).
  set(CPACK_GENERATOR "")
  if(NOT DEFINED WERTETABELLE_DEBIAN_PACKAGE OR WERTETABELLE_DEBIAN_PACKAGE)
    list(APPEND CPACK_GENERATOR DEB)
  endif()
  if(NOT WERTETABELLE_ARCHIVE_PROCESSOR)
    set(WERTETABELLE_ARCHIVE_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(CPACK_SYSTEM_NAME linux-${WERTETABELLE_ARCHIVE_PROCESSOR})
  find_program(RPMBUILD rpmbuild)
  if(RPMBUILD AND NOT CMAKE_CROSSCOMPILING)
    list(APPEND CPACK_GENERATOR RPM)
  endif()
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
