# zibo_discover_tests(TARGET SLOW_FILTER [WORKING_DIRECTORY DIR] [ENVIRONMENT A=1 B=2 ...])
# Registers a GoogleTest program's tests like gtest_discover_tests (discovery timeout 60 s);
# those matching the GoogleTest filter SLOW_FILTER ("Suite.*:Other.Test") get the label
# "slow", so that `ctest -LE slow` runs the quick rest. CMake before 3.22 cannot filter
# at discovery and registers them all unlabelled.
function(zibo_discover_tests target slow)
  cmake_parse_arguments(Z "" "WORKING_DIRECTORY" "ENVIRONMENT" ${ARGN})
  set(common DISCOVERY_TIMEOUT 60)
  if(Z_WORKING_DIRECTORY)
    list(APPEND common WORKING_DIRECTORY ${Z_WORKING_DIRECTORY})
  endif()
  # The variables stay one property value: their ";" must not split the property list.
  string(REPLACE ";" "\\;" env "${Z_ENVIRONMENT}")
  if(CMAKE_VERSION VERSION_LESS 3.22)
    gtest_discover_tests(${target} ${common} PROPERTIES ENVIRONMENT "${env}")
    return()
  endif()
  gtest_discover_tests(${target} ${common} TEST_FILTER "-${slow}" PROPERTIES ENVIRONMENT "${env}")
  gtest_discover_tests(${target} ${common} TEST_FILTER "${slow}" PROPERTIES LABELS slow ENVIRONMENT "${env}")
endfunction()
