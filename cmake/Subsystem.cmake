# corvane_library(<name> [QT <Qt components>] [DEPS <libraries>] [TEST_DEPS <libraries>])
#
# Builds one static library from every .cpp/.h in the calling folder (a
# main.cpp there is a program's entry and stays out of the library) and, when
# the folder has a tests/ subfolder, one test program <name>_tests from every
# .cpp in it (GoogleTest, registered with ctest test by test). The test
# program links the library, the TEST_DEPS (each of a layer below the
# library's) and the parts of testsupport that need nothing the library does
# not link (cmake/TestLayers.cmake picks them and checks the includes).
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
  set_property(GLOBAL APPEND PROPERTY CORVANE_LIBRARIES ${name})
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
      target_link_libraries(${name}_tests PRIVATE ${name} testsupport_main ${ARG_TEST_DEPS}
                            GTest::gtest GTest::gmock)
      corvane_test_program(${name}_tests OF ${name} TEST_DEPS ${ARG_TEST_DEPS})
      target_compile_definitions(${name}_tests PRIVATE
        CORVANE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      gtest_discover_tests(${name}_tests
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
                   TIMEOUT 300)
    endif()
  endif()
endfunction()
