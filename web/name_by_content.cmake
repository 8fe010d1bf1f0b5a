# Writes the site to SITE from the page's files in FILES (the folder that
# holds them under the site's names): each file of NAMED under a name that
# holds the start of its content's SHA-256 (main.mjs as main.0123456789ab.mjs),
# the references to it in the other files written anew, and the service
# worker from WORKER with the site's lists of files and VERSION. A page can
# then ask only for its own release's modules, styles and programs: a host
# or a browser that keeps an old file keeps it under an old name.
#
# NAMED comes in an order where a file stands after those it names, since a
# file's name follows from its content, the names within it included.
cmake_minimum_required(VERSION 3.20)
set(text_types .mjs .js .css .html .webmanifest)
file(REMOVE_RECURSE ${SITE})
set(named_files)
set(plain_files)
set(references)  # the names written anew so far: old;new;old;new...
foreach(file IN LISTS NAMED ALL)
  if(file IN_LIST written)
    continue()
  endif()
  list(APPEND written ${file})
  get_filename_component(extension ${file} LAST_EXT)
  if(extension IN_LIST text_types)
    file(READ ${FILES}/${file} content)
    set(pairs ${references})
    while(pairs)
      list(POP_FRONT pairs old new)
      foreach(quote "'" "\"")
        string(REPLACE "${quote}./${old}${quote}" "${quote}./${new}${quote}" content "${content}")
        string(REPLACE "${quote}${old}${quote}" "${quote}${new}${quote}" content "${content}")
      endforeach()
    endwhile()
    string(SHA256 hash "${content}")
  else()
    file(SHA256 ${FILES}/${file} hash)
  endif()
  set(name ${file})
  if(file IN_LIST NAMED)
    string(SUBSTRING ${hash} 0 12 hash)
    string(REGEX REPLACE "(\\.[^./]+)$" ".${hash}\\1" name ${file})
    list(APPEND references ${file} ${name})
    list(APPEND named_files "'${name}'")
  else()
    list(APPEND plain_files "'${name}'")
  endif()
  if(extension IN_LIST text_types)
    file(WRITE ${SITE}/${name} "${content}")
  else()
    configure_file(${FILES}/${file} ${SITE}/${name} COPYONLY)
  endif()
  string(APPEND release_content ${name}${hash})
endforeach()

# The release's mark: every file's name and content.
string(SHA256 release ${release_content})
string(SUBSTRING ${release} 0 12 release)
list(JOIN named_files ", " named_files)
list(JOIN plain_files ", " plain_files)
configure_file(${WORKER} ${SITE}/service-worker.js @ONLY)
