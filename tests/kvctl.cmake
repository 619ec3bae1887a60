# End-to-end tests of kvctl: the real binary against korvaned-sim, through pipes and a pseudo-terminal.
# Defined once the whole tests directory is read, so the simulator fixture exists whatever the file order.
function(korvane_kvctl_e2e)
  if(NOT TARGET kvctl OR NOT TARGET korvaned-sim)
    return()
  endif()
  if(NOT TARGET korvane_simfixture AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/support/support.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/support/support.cmake)
  endif()
  if(NOT TARGET korvane_simfixture)
    return()
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/tests/kvctl)
  if(WIN32)
    # Under Wine: kvctl.exe against korvaned-sim.exe over named pipes.
    korvane_library(NAME kvctl_e2e SOURCES ${dir}/run_windows.cpp DEPS korvane::simfixture korvane::cli GTest::gtest)
    target_include_directories(korvane_kvctl_e2e PUBLIC ${CMAKE_SOURCE_DIR}/tests)
    korvane_test(NAME kvctl_windows_e2e_test WINE LABELS e2e cli TIMEOUT 300
      SOURCES ${dir}/windows_test.cpp DEPS korvane::kvctl_e2e NEEDS kvctl korvaned-sim)
    return()
  endif()
  korvane_library(NAME kvctl_e2e SOURCES ${dir}/run.cpp
    DEPS korvane::simfixture korvane::usertesting korvane::cli GTest::gtest)
  target_include_directories(korvane_kvctl_e2e PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  # One binary per area, so they run side by side.
  foreach(area session login settings update diag completion)
    korvane_test(NAME kvctl_${area}_e2e_test LABELS e2e cli TIMEOUT 300
      SOURCES ${dir}/${area}_test.cpp DEPS korvane::kvctl_e2e NEEDS kvctl korvaned-sim)
  endforeach()
endfunction()
cmake_language(DEFER CALL korvane_kvctl_e2e)
