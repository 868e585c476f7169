# Writes the site's service worker from its template: the names of every file
# of the site, and a version made of their contents, so that any change to
# any of them is a new worker with a cache of its own.
#
#   cmake -DSITE=dir -DTEMPLATE=service-worker.js -DOUTPUT=dir/service-worker.js -P site_worker.cmake
foreach(var SITE TEMPLATE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "site_worker.cmake: ${var} is not set")
  endif()
endforeach()

cmake_minimum_required(VERSION 3.25)
get_filename_component(worker ${OUTPUT} NAME)
file(GLOB_RECURSE names LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(FILTER names EXCLUDE REGEX "(^|/)\\.")
list(REMOVE_ITEM names ${worker})
list(SORT names)
if(NOT "index.html" IN_LIST names)
  message(FATAL_ERROR "site_worker.cmake: ${SITE} has no index.html")
endif()

set(contents "")
set(quoted "")
foreach(name IN LISTS names)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND contents "${name} ${hash}\n")
  if(quoted)
    string(APPEND quoted ", ")
  endif()
  string(APPEND quoted "'${name}'")
endforeach()
# The template itself is part of the version: a change to the worker's own
# rules is a new worker too.
file(READ ${TEMPLATE} template)
string(SHA256 version "${contents}${template}")
string(SUBSTRING ${version} 0 16 WOBBLIX_SITE_VERSION)
set(WOBBLIX_SITE_FILES "${quoted}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
