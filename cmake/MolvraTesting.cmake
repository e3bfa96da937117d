# molvra_add_test(<name> SOURCES <files...> [LIBS <targets...>])
#
# One GoogleTest executable; every test case is registered with CTest when
# ctest runs (discovery before the test, so no display is needed at build time).
# The whole ctest run goes under xvfb-run (scripts/test.sh), so tests may open
# real VTK and Qt windows.
# The shared test support also builds the sample cases, so GoogleTest is found either way.
find_package(GTest REQUIRED)
if(MOLVRA_BUILD_TESTS)
  enable_testing()
  include(GoogleTest)
endif()

function(molvra_add_test name)
  if(NOT MOLVRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    MOLVRA_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "MOLVRA_TEST_OUTPUT_DIR=${CMAKE_BINARY_DIR}/test-output")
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
