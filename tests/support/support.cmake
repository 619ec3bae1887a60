# The simulator fixture for end-to-end tests (tests/support/sim_process.h): link korvane::simfixture and
# add_dependencies(<test> korvaned-sim) so the simulator is built with the test.
if(WIN32)
  set(_sim_process ${CMAKE_CURRENT_LIST_DIR}/sim_process_windows.cpp)
else()
  set(_sim_process ${CMAKE_CURRENT_LIST_DIR}/sim_process_posix.cpp)
endif()
korvane_library(NAME simfixture SOURCES ${CMAKE_CURRENT_LIST_DIR}/sim_process.cpp ${_sim_process}
  DEPS korvane::ipc korvane::simhttp korvane::platform fmt::fmt)
target_include_directories(korvane_simfixture PUBLIC ${CMAKE_SOURCE_DIR}/tests)
