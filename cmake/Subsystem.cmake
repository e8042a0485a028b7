# corvane_library(<name> [QT <Qt components>] [DEPS <libraries>] [TEST_DEPS <libraries>])
#
# Builds one static library from every .cpp/.h in the calling folder (a
# main.cpp there is a program's entry and stays out of the library) and, when
# the folder has a tests/ subfolder, one test program <name>_tests from every
# .cpp in it (GoogleTest, registered with ctest test by test). A library that
# uses neither Qt Sql nor Qt Widgets gets tests linked only with
# testsupport_core, so its tests cannot pull either in; the others get the
# full testsupport.
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "QT;DEPS;TEST_DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  set(_qt)
  foreach(c ${ARG_QT})
    list(APPEND _qt Qt6::${c})
  endforeach()
  set(_cpp ${_src})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${_qt} ${ARG_DEPS})
  else()
    # Nothing built yet: an interface library keeps dependants linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${_qt} ${ARG_DEPS})
  endif()

  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB _tsrc CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
    if(_tsrc)
      add_executable(${name}_tests ${_tsrc})
      set_target_properties(${name}_tests PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      if("Sql" IN_LIST ARG_QT OR "Widgets" IN_LIST ARG_QT)
        set(_support testsupport)
      else()
        set(_support testsupport_core)
      endif()
      target_link_libraries(${name}_tests PRIVATE ${name} ${_support} testsupport_main
                            ${ARG_TEST_DEPS} GTest::gtest GTest::gmock)
      target_compile_definitions(${name}_tests PRIVATE
        CORVANE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      gtest_discover_tests(${name}_tests
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
                   TIMEOUT 300)
    endif()
  endif()
endfunction()
