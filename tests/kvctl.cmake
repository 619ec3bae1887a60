# End-to-end tests of kvctl: the real binary against korvaned-sim, through pipes and a pseudo-terminal.
# Defined once the whole tests directory is read, so the simulator fixture exists whatever the file order.
function(korvane_kvctl_e2e)
  # Both programs and the fixture are part of every configuration: a missing one is a broken build, not a
  # reason to run no end-to-end test at all.
  foreach(target kvctl korvaned-sim korvane_simfixture)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "the end-to-end tests of kvctl need the target ${target}, which is not defined")
    endif()
  endforeach()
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
