# End-to-end tests of kvctl: the real binary against korvaned-sim, through pipes and a pseudo-terminal.
# Defined once the whole tests directory is read, so the simulator fixture exists whatever the file order.
function(korvane_kvctl_e2e)
  if(WIN32 OR NOT TARGET kvctl OR NOT TARGET korvaned-sim)
    return()
  endif()
  if(NOT TARGET korvane_simfixture AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/support/support.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/support/support.cmake)
  endif()
  if(NOT TARGET korvane_simfixture)
    return()
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/tests/kvctl)
  korvane_test(NAME kvctl_e2e_test LABELS e2e cli TIMEOUT 600
    SOURCES ${dir}/run.cpp ${dir}/session_test.cpp ${dir}/login_test.cpp ${dir}/settings_test.cpp
            ${dir}/update_test.cpp ${dir}/diag_test.cpp
    DEPS korvane::simfixture korvane::cli)
  if(TARGET kvctl_e2e_test)
    target_include_directories(kvctl_e2e_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    add_dependencies(kvctl_e2e_test kvctl korvaned-sim)
  endif()
endfunction()
cmake_language(DEFER CALL korvane_kvctl_e2e)
