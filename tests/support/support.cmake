# The simulator fixture for end-to-end tests (tests/support/sim_process.h): link korvane::simfixture and
# add_dependencies(<test> korvaned-sim) so the simulator is built with the test.
if(NOT WIN32)
  korvane_library(NAME simfixture SOURCES ${CMAKE_CURRENT_LIST_DIR}/sim_process.cpp
    DEPS korvane::ipc korvane::simhttp fmt::fmt)
  target_include_directories(korvane_simfixture PUBLIC ${CMAKE_SOURCE_DIR}/tests)
endif()
