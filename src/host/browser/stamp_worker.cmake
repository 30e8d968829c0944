# Writes the page's service worker from its template: the files it keeps and, as its version,
# the start of a SHA-256 over their contents, so that every build that changes a file gives a
# new worker, which the browser installs at the next visit.
#   cmake -DDIR=PAGE_DIR -DTEMPLATE=sw.js -DFILES=a,b,c -P stamp_worker.cmake
string(REPLACE "," ";" files "${FILES}")
set(digests "")
set(quoted "")
foreach(f ${files})
  if(NOT EXISTS "${DIR}/${f}")
    message(FATAL_ERROR "stamp_worker: ${DIR}/${f} is missing")
  endif()
  file(SHA256 "${DIR}/${f}" digest)
  string(APPEND digests "${f} ${digest}\n")
  list(APPEND quoted "'${f}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 VERSION)
list(JOIN quoted ", " FILE_LIST)
configure_file("${TEMPLATE}" "${DIR}/sw.js" @ONLY)
