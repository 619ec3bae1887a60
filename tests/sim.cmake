# Conformance tests of the development service, through the real client (label sim).
include(${CMAKE_CURRENT_LIST_DIR}/support/support.cmake)

if(NOT WIN32)
  korvane_test(NAME sim_test LABELS sim
    SOURCES sim/routes_test.cpp sim/events_test.cpp sim/session_test.cpp sim/setup_test.cpp
    DEPS korvane::simfixture korvane::ipc)
  korvane_test(NAME sim_concurrency_test TSAN LABELS sim
    SOURCES sim/concurrency_test.cpp
    DEPS korvane::simfixture korvane::ipc)
  # The tests start the simulator binary; a ThreadSanitizer configuration builds only its TSAN tests.
  foreach(t sim_test sim_concurrency_test)
    if(TARGET ${t})
      add_dependencies(${t} korvaned-sim)
    endif()
  endforeach()
endif()
