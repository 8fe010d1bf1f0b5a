# Copies FILES (paths under MODULES) to SITE under NAMES, one for each;
# says what to run where `npm ci --prefix web` has not brought them.
foreach(file name IN ZIP_LISTS FILES NAMES)
  if(NOT EXISTS ${MODULES}/${file})
    message(FATAL_ERROR "The page needs ${MODULES}/${file}: run npm ci --prefix web, then build again")
  endif()
  configure_file(${MODULES}/${file} ${SITE}/${name} COPYONLY)
endforeach()
