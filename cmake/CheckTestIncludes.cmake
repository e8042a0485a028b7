# cmake -DARGS=<file> -DROOT=<source folder> -DSTAMP=<file> -P CheckTestIncludes.cmake
#
# Reads the sources named in ARGS (written by cmake/TestLayers.cmake: WHAT,
# ALLOWED, SOURCES, OWNERS) and fails when one of them includes a header of
# the tree whose owner is not in ALLOWED. The owner of a path is given by
# OWNERS: "path=owner" for a file, "folder/=owner" for a folder (the longest
# folder that holds the path wins). Paths without a folder are the source's
# neighbours and always allowed.
cmake_minimum_required(VERSION 3.25)
include(${ARGS})

set(_fehler)
foreach(_quelle ${SOURCES})
  file(STRINGS ${_quelle} _zeilen REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(_zeile ${_zeilen})
    if(NOT _zeile MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(_pfad ${CMAKE_MATCH_1})
    if(NOT _pfad MATCHES "/")
      continue()
    endif()
    set(_besitzer)
    set(_laenge 0)
    foreach(_eintrag ${OWNERS})
      if(NOT _eintrag MATCHES "^(.*)=(.*)$")
        continue()
      endif()
      set(_wo ${CMAKE_MATCH_1})
      set(_wer ${CMAKE_MATCH_2})
      if(_wo STREQUAL _pfad)
        set(_besitzer ${_wer})
        break()
      endif()
      string(LENGTH "${_wo}" _l)
      if(_wo MATCHES "/$" AND _l GREATER _laenge)
        string(SUBSTRING "${_pfad}" 0 ${_l} _anfang)
        if(_anfang STREQUAL _wo)
          set(_besitzer ${_wer})
          set(_laenge ${_l})
        endif()
      endif()
    endforeach()
    if(_besitzer AND NOT _besitzer IN_LIST ALLOWED)
      file(RELATIVE_PATH _rel ${ROOT} ${_quelle})
      list(APPEND _fehler "  ${_rel} includes ${_pfad} (${_besitzer})")
    endif()
  endforeach()
endforeach()

if(_fehler)
  list(JOIN _fehler "\n" _text)
  message(FATAL_ERROR "${WHAT} reaches above what it tests; a test includes only its own folder and "
                      "those below it, and a part of testsupport only what it links:\n${_text}")
endif()
file(TOUCH ${STAMP})
