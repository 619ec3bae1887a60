# Services that fail the way services fail, driven through korvaned-sim's fault socket, against kvctl and
# against the desktop controller (through korvane-trace); and gui.json on a full or read-only disk or under
# SIGKILL. Linux only: kill, mount and other users.
function(korvane_fault_tests)
  if(WIN32 OR NOT TARGET korvane_kvctl_e2e OR NOT TARGET korvane-trace)
    return()
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/tests/faults)
  korvane_library(NAME faulttesting SOURCES ${dir}/trace.cpp ${dir}/crowd.cpp
    DEPS korvane::simfixture korvane::usertesting)
  target_include_directories(korvane_faulttesting PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  korvane_test(NAME faults_kvctl_test LABELS faults e2e cli SOURCES ${dir}/kvctl_test.cpp
    DEPS korvane::faulttesting korvane::kvctl_e2e NEEDS kvctl korvaned-sim)
  korvane_test(NAME faults_controller_test LABELS faults e2e app SOURCES ${dir}/controller_test.cpp
    DEPS korvane::faulttesting NEEDS korvane-trace korvaned-sim)
  korvane_test(NAME faults_prefs_test LABELS faults e2e app SOURCES ${dir}/prefs_test.cpp
    DEPS korvane::faulttesting korvane::gui_prefs korvane::store NEEDS korvane-trace korvaned-sim)
endfunction()
# Deferred twice: kvctl.cmake, read after this file, defers the definition of its test runner too.
cmake_language(DEFER CALL cmake_language DEFER CALL korvane_fault_tests)
