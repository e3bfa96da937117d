# Read by ctest after the tests of app_tests are discovered. The short action
# walks do 300 actions each through the real windows; on a machine under heavy
# load they outlast the default time-out of a run while still progressing.
set_tests_properties(ActionWalkTest.ShortWalkOnAFixedSeed ActionWalkTest.ShortWalkOnANewSeed PROPERTIES TIMEOUT 1800)
