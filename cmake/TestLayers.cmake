# The layers of the code, lowest first, and what a test program may reach.
#
# A folder's tests include only that folder and those below it, and a test
# program links only what it tests:
#   - a test program links its library, what the library links, TEST_DEPS of
#     a lower layer than the library's, and the parts of testsupport whose
#     needs the library links (picked here, not by hand);
#   - a test source (and a file of a testsupport part) includes headers only
#     of what it may link that way.
# The link rule fails the configuration; the include rule fails the build of
# the test program (it runs again whenever a test source changes).
#
# Every library of the tree is in one layer; the configuration fails for a
# library that is not.
set(CORVANE_LAYERS
  # 0: our stand-ins for the Windows platform (no widgets)
  "platform"
  # 1: the data layer and the widget-free parts of the layers above it
  "sitedb calibration gsm decoding exchange handheld_device programming_records"
  # 2: what shows windows: the platform's Qt dialogs, the main program's
  #    dialogs, views, chart, reports, programming, exchange and handheld
  "platform_ui dialogs views_engine views_objects views_sensors chart printing programming_tabs programming exchange_ui handheld"
  # 3: the programs
  "mainwindow servicetool updater")

# Headers whose library is not the one of their folder: the dialog interface
# is the platform's (platform/Ui.cpp); only its Qt implementation lives with
# it in platform/ui.
set(CORVANE_HEADER_OWNERS "platform/ui/Ui.h=platform")

# corvane_test_program(<target> OF <library> [TEST_DEPS <library>...])
# Registers a test program of <library> for the checks below; its own sources
# (those in the folder of the target's CMakeLists.txt and below) are the ones
# whose includes are checked.
function(corvane_test_program target)
  cmake_parse_arguments(ARG "" "OF" "TEST_DEPS" ${ARGN})
  set_target_properties(${target} PROPERTIES CORVANE_TESTED "${ARG_OF}" CORVANE_TEST_DEPS "${ARG_TEST_DEPS}"
                                             CORVANE_TEST_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY CORVANE_TEST_PROGRAMS ${target})
endfunction()

function(_corvane_layer_of lib out)
  set(_i 0)
  foreach(_schicht ${CORVANE_LAYERS})
    string(REPLACE " " ";" _libs "${_schicht}")
    if(lib IN_LIST _libs)
      set(${out} ${_i} PARENT_SCOPE)
      return()
    endif()
    math(EXPR _i "${_i} + 1")
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Everything <target> links, directly or through what it links (targets and
# plain library names); imported targets are listed, not entered.
function(_corvane_closure target out)
  set(_offen ${target})
  set(_alle)
  while(_offen)
    list(POP_FRONT _offen _t)
    if(NOT TARGET ${_t})
      continue()
    endif()
    get_target_property(_importiert ${_t} IMPORTED)
    if(_importiert)
      continue()
    endif()
    get_target_property(_typ ${_t} TYPE)
    set(_libs)
    if(NOT _typ STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_eigene ${_t} LINK_LIBRARIES)
      if(_eigene)
        list(APPEND _libs ${_eigene})
      endif()
    endif()
    get_target_property(_schnitt ${_t} INTERFACE_LINK_LIBRARIES)
    if(_schnitt)
      list(APPEND _libs ${_schnitt})
    endif()
    foreach(_lib ${_libs})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _lib "${_lib}")
      if(_lib MATCHES "^\\$<" OR _lib IN_LIST _alle)
        continue()
      endif()
      list(APPEND _alle ${_lib})
      list(APPEND _offen ${_lib})
    endforeach()
  endwhile()
  set(${out} ${_alle} PARENT_SCOPE)
endfunction()

# Picks the testsupport parts of every registered test program, checks what
# it links and sets up the check of its includes.
function(corvane_check_test_layers)
  get_property(_bibliotheken GLOBAL PROPERTY CORVANE_LIBRARIES)
  get_property(_programme GLOBAL PROPERTY CORVANE_TEST_PROGRAMS)
  get_property(_teile GLOBAL PROPERTY CORVANE_TESTSUPPORT_PARTS)
  get_property(_teildateien GLOBAL PROPERTY CORVANE_TESTSUPPORT_FILES)

  # Who owns an included path: a file of testsupport its part, another file
  # the library of the longest folder that holds it.
  set(_besitzer ${CORVANE_HEADER_OWNERS} ${_teildateien})
  foreach(_lib ${_bibliotheken})
    _corvane_layer_of(${_lib} _schicht)
    if(_schicht STREQUAL "")
      message(FATAL_ERROR "${_lib} is in no layer: add it to CORVANE_LAYERS in cmake/TestLayers.cmake")
    endif()
    get_target_property(_dir ${_lib} SOURCE_DIR)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_dir})
    list(APPEND _besitzer "${_rel}/=${_lib}")
  endforeach()
  set(_besitzerdatei ${CMAKE_BINARY_DIR}/testlayers/owners.cmake)
  file(WRITE ${_besitzerdatei} "set(OWNERS \"${_besitzer}\")\n")

  # The parts of testsupport check their own includes against what they link.
  foreach(_teil ${_teile})
    _corvane_closure(${_teil} _darf)
    set(_quellen)
    foreach(_eintrag ${_teildateien})
      if(_eintrag MATCHES "^(.*)=${_teil}$")
        list(APPEND _quellen ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1})
      endif()
    endforeach()
    _corvane_include_check(${_teil} "${_teil};${_darf}" "${_quellen}" "${_besitzerdatei}")
  endforeach()

  foreach(_prog ${_programme})
    get_target_property(_lib ${_prog} CORVANE_TESTED)
    get_target_property(_deps ${_prog} CORVANE_TEST_DEPS)
    get_target_property(_testdir ${_prog} CORVANE_TEST_DIR)
    _corvane_layer_of(${_lib} _schicht)

    # What the test may reach: the library, what it links, and TEST_DEPS of
    # a lower layer with what they link.
    _corvane_closure(${_lib} _darf)
    list(APPEND _darf ${_lib})
    foreach(_dep ${_deps})
      _corvane_layer_of(${_dep} _depschicht)
      if(_dep IN_LIST _teile)
        message(FATAL_ERROR "${_prog}: testsupport parts are picked, not named (TEST_DEPS ${_dep})")
      endif()
      if(NOT _depschicht STREQUAL "" AND NOT _depschicht LESS _schicht)
        message(FATAL_ERROR "${_prog}: ${_dep} is not below ${_lib}; a test links only its own "
                            "folder and those below it")
      endif()
      _corvane_closure(${_dep} _depdarf)
      list(APPEND _darf ${_dep} ${_depdarf})
    endforeach()
    list(REMOVE_DUPLICATES _darf)

    # The parts whose needs all are within that.
    set(_gewaehlt)
    foreach(_teil ${_teile})
      get_target_property(_braucht ${_teil} CORVANE_NEEDS)
      set(_passt TRUE)
      foreach(_b ${_braucht})
        if(NOT _b IN_LIST _darf)
          set(_passt FALSE)
        endif()
      endforeach()
      if(_passt)
        list(APPEND _gewaehlt ${_teil})
      endif()
    endforeach()
    target_link_libraries(${_prog} PRIVATE ${_gewaehlt})

    # Nothing else of ours comes in, named by hand or through a part.
    set(_durchteile)
    foreach(_teil ${_gewaehlt})
      _corvane_closure(${_teil} _c)
      list(APPEND _durchteile ${_c})
    endforeach()
    _corvane_closure(${_prog} _gelinkt)
    foreach(_x ${_gelinkt})
      if(_x IN_LIST _teile AND NOT _x IN_LIST _gewaehlt)
        get_target_property(_braucht ${_x} CORVANE_NEEDS)
        list(JOIN _braucht ", " _braucht)
        message(FATAL_ERROR "${_prog} links ${_x}, which needs ${_braucht}; ${_lib} does not link that")
      endif()
      if(_x IN_LIST _bibliotheken AND NOT _x IN_LIST _darf AND NOT _x IN_LIST _durchteile)
        message(FATAL_ERROR "${_prog} links ${_x}, which is not below ${_lib}; a test links only what "
                            "it tests")
      endif()
    endforeach()

    # Its own sources include only what it may reach and the parts it links.
    get_target_property(_alle ${_prog} SOURCES)
    set(_quellen)
    foreach(_q ${_alle})
      get_filename_component(_q ${_q} ABSOLUTE BASE_DIR ${_testdir})
      string(FIND "${_q}" "${_testdir}/" _pos)
      if(_pos EQUAL 0 AND EXISTS ${_q})
        list(APPEND _quellen ${_q})
      endif()
    endforeach()
    _corvane_include_check(${_prog} "${_darf};${_gewaehlt}" "${_quellen}" "${_besitzerdatei}")
  endforeach()
endfunction()

# A step before <target> is built: CheckTestIncludes.cmake reads each of
# <sources> and fails when one includes a header of ours whose owner is not
# in <allowed>.
function(_corvane_include_check target allowed sources besitzerdatei)
  if(NOT sources)
    return()
  endif()
  set(_args ${CMAKE_BINARY_DIR}/testlayers/${target}.cmake)
  file(WRITE ${_args} "set(WHAT \"${target}\")\nset(ALLOWED \"${allowed}\")\n"
                      "set(SOURCES \"${sources}\")\ninclude(\"${besitzerdatei}\")\n")
  set(_stempel ${CMAKE_BINARY_DIR}/testlayers/${target}.ok)
  add_custom_command(OUTPUT ${_stempel}
    COMMAND ${CMAKE_COMMAND} -DARGS=${_args} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${_stempel}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckTestIncludes.cmake
    DEPENDS ${sources} ${_args} ${besitzerdatei} ${PROJECT_SOURCE_DIR}/cmake/CheckTestIncludes.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${_stempel})
  add_dependencies(${target} ${target}_includes)
endfunction()
