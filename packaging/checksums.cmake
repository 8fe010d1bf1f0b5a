# Run by cpack after each generator, before it copies the new package into
# the output folder: SHA256SUMS lists the packages of this version there,
# the new one included, for `sha256sum -c SHA256SUMS`.
set(sums_file ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS)
set(lines "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  file(SHA256 ${package} sum)
  list(APPEND lines "${sum}  ${name}")
  list(APPEND new_names ${name})
endforeach()
if(EXISTS ${sums_file})
  file(STRINGS ${sums_file} old_lines)
  foreach(line IN LISTS old_lines)
    string(SUBSTRING "${line}" 66 -1 name)
    if(NOT name IN_LIST new_names AND EXISTS ${CPACK_PACKAGE_DIRECTORY}/${name}
       AND name MATCHES "^${CPACK_PACKAGE_NAME}[-_]${CPACK_PACKAGE_VERSION}[-_]")
      list(APPEND lines "${line}")
    endif()
  endforeach()
endif()
list(SORT lines)
list(JOIN lines "\n" text)
file(WRITE ${sums_file} "${text}\n")
