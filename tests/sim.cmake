# Conformance tests of the development service, through the real client (label sim). One executable per
# file, so ctest runs them side by side: each starts simulators of its own.
include(${CMAKE_CURRENT_LIST_DIR}/support/support.cmake)

if(NOT WIN32)
  foreach(part routes events session setup)
    korvane_test(NAME sim_${part}_test LABELS sim SOURCES sim/${part}_test.cpp DEPS korvane::simfixture korvane::ipc
      NEEDS korvaned-sim)
  endforeach()
  korvane_test(NAME sim_concurrency_test TSAN LABELS sim
    SOURCES sim/concurrency_test.cpp
    DEPS korvane::simfixture korvane::ipc NEEDS korvaned-sim)
endif()

# The command line alone, built from the simulator's own sources; also under Wine.
korvane_test(NAME sim_cli_test WINE LABELS sim
  SOURCES sim/cli_test.cpp ${CMAKE_SOURCE_DIR}/tools/korvaned-sim/cli.cpp ${CMAKE_SOURCE_DIR}/tools/korvaned-sim/options.cpp
  DEPS korvane::ipc korvane::paths korvane::platform korvane::simhttp CLI11::CLI11)
if(TARGET sim_cli_test)
  target_include_directories(sim_cli_test PRIVATE ${CMAKE_SOURCE_DIR}/tools/korvaned-sim)
endif()
