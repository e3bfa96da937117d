# molvra_add_test(<name> [WEB_PAGES] SOURCES <files...> [LIBS <targets...>])
#
# One GoogleTest executable; every test case is registered with CTest when
# ctest runs (discovery before the test, so no display is needed at build time).
# The whole ctest run goes under xvfb-run (scripts/test.sh), so tests may open
# real VTK and Qt windows.
# WEB_PAGES: the program shows web pages. Chromium's sandbox refuses to run
# as root, so in a build configured as root (containers, CI) its tests switch
# the web engine's sandbox off themselves, and ctest alone passes.
# The shared test support also builds the sample cases, so GoogleTest is found either way.
find_package(GTest REQUIRED)
if(MOLVRA_BUILD_TESTS)
  enable_testing()
  include(GoogleTest)
endif()

set(MOLVRA_TESTS_AS_ROOT OFF)
if(UNIX)
  execute_process(COMMAND id -u OUTPUT_VARIABLE _uid OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_uid STREQUAL "0")
    set(MOLVRA_TESTS_AS_ROOT ON)
  endif()
endif()

function(molvra_add_test name)
  if(NOT MOLVRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "WEB_PAGES" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    MOLVRA_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  # Labelled with the program's name: ctest -L korvel_tests runs one program's tests.
  set(_properties LABELS ${name} ENVIRONMENT "MOLVRA_TEST_OUTPUT_DIR=${CMAKE_BINARY_DIR}/test-output")
  if(ARG_WEB_PAGES AND MOLVRA_TESTS_AS_ROOT)
    list(APPEND _properties ENVIRONMENT_MODIFICATION "QTWEBENGINE_DISABLE_SANDBOX=set:1")
  endif()
  # The listing's 5 s default was too short for a sanitized program on a
  # loaded machine, and one program's failed listing stops the whole ctest run.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ${_properties})
endfunction()

# molvra_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
# Built with everything else, never run by CI.
function(molvra_add_benchmark name)
  if(NOT MOLVRA_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
