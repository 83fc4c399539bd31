# zibo_discover_tests(TARGET SLOW_FILTER [gtest_discover_tests options...])
# Registers a GoogleTest program's tests like gtest_discover_tests; those matching the
# GoogleTest filter SLOW_FILTER ("Suite.*:Other.Test") get the label "slow", so that
# `ctest -LE slow` runs the quick rest. CMake before 3.22 registers them all unlabelled.
function(zibo_discover_tests target slow)
  if(CMAKE_VERSION VERSION_LESS 3.22)
    gtest_discover_tests(${target} ${ARGN})
    return()
  endif()
  set(slow_args ${ARGN})
  if("PROPERTIES" IN_LIST slow_args)
    list(APPEND slow_args LABELS slow)
  else()
    list(APPEND slow_args PROPERTIES LABELS slow)
  endif()
  gtest_discover_tests(${target} TEST_FILTER "-${slow}" ${ARGN})
  gtest_discover_tests(${target} TEST_FILTER "${slow}" ${slow_args})
endfunction()
