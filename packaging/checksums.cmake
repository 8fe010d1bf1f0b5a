# Run by cpack after each generator, before it copies the new package into
# the output folder: SHA256SUMS lists the packages of this version there,
# the new one included, for `sha256sum -c SHA256SUMS`.
# Each line is "HASH  NAME", sorted by name as packaging/release.sh sorts
# its own.
set(sums_file ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS)
set(names "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  list(APPEND names ${name})
endforeach()
if(EXISTS ${sums_file})
  file(STRINGS ${sums_file} old_lines)
  foreach(line IN LISTS old_lines)
    string(REGEX REPLACE "^[0-9a-f]+  " "" name "${line}")
    if(EXISTS ${CPACK_PACKAGE_DIRECTORY}/${name}
       AND name MATCHES "^${CPACK_PACKAGE_NAME}[-_]${CPACK_PACKAGE_VERSION}[-_]")
      list(APPEND names ${name})
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "")
foreach(name IN LISTS names)
  # The new packages are still where cpack made them; the older ones are in
  # the output folder.
  set(package ${CPACK_PACKAGE_DIRECTORY}/${name})
  foreach(new IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(new_name ${new} NAME)
    if(new_name STREQUAL name)
      set(package ${new})
    endif()
  endforeach()
  file(SHA256 ${package} sum)
  string(APPEND text "${sum}  ${name}\n")
endforeach()
file(WRITE ${sums_file} "${text}")
