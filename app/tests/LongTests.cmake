# Read by ctest after the tests of app_tests are discovered. The short action
# walk does 300 actions through the real windows; on a machine under heavy load
# it outlasts the default time-out of a run while still progressing.
set_tests_properties(ActionWalkTest.ShortWalkOnAFixedSeed PROPERTIES TIMEOUT 1800)
