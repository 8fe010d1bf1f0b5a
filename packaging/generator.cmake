# Read by cpack for each generator it runs.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL program debian)
  # A cross build's Depends come from the C library of its own architecture:
  # installed beside the build machine's (Debian: dpkg --add-architecture
  # arm64 and libc6:arm64), or unpacked by packaging/foreign-libraries.sh
  # where it cannot be (WERTETABELLE_FOREIGN_LIBRARIES).
  if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE AND NOT DEFINED ENV{DEB_HOST_ARCH})
    set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  endif()
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_COMPONENTS_ALL program rpm)
  # Two builds of one commit give the same bytes: the build time and every
  # file's time from SOURCE_DATE_EPOCH, and no build host's name. CPack has
  # no variable for the packager, rpmbuild a macro.
  set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")
else()
  # The archives unpack into one folder, named like the archive.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  if(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_COMPONENTS_ALL portable)
  else()
    set(CPACK_COMPONENTS_ALL windows)
  endif()
endif()

# Every file in a package carries the time of the last commit, so that
# packaging the same commit again, anywhere and at any time, gives the same
# bytes: from git in a checkout, and in the source archive from the file
# that git archive filled in.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(READ ${CPACK_WERTETABELLE_SOURCE_DIR}/packaging/source-date-epoch epoch)
  string(STRIP "${epoch}" epoch)
  find_program(GIT git)
  if(NOT epoch MATCHES "^[0-9]+$" AND GIT AND EXISTS ${CPACK_WERTETABELLE_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT} -C ${CPACK_WERTETABELLE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No time for the package's files: neither a git checkout nor a source archive."
                        " Set SOURCE_DATE_EPOCH (seconds since 1970).")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
