# Registers a GoogleTest executable with CTest. Tests are listed when CTest runs them (not at
# build time, where a loaded machine could time the listing out) and each one has a time limit,
# so a hung test fails in minutes instead of holding the whole run.
function(quillo_add_gtest target)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300 ENVIRONMENT "LC_ALL=C.UTF-8;LANGUAGE=")
endfunction()
