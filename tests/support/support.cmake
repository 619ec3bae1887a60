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

# Running a child as another user (tests/support/other_user.h), for tests anywhere in the tree. POSIX only:
# it switches uids with setuid in a forked child, and copies programs where uid 65534 can reach them.
if(NOT WIN32)
  korvane_library(NAME usertesting SOURCES ${CMAKE_CURRENT_LIST_DIR}/other_user.cpp DEPS korvane::base)
  target_include_directories(korvane_usertesting PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  korvane_test(NAME support_test LABELS support SOURCES ${CMAKE_CURRENT_LIST_DIR}/other_user_test.cpp
    DEPS korvane::usertesting)
endif()

# A stand-in notification area on a private session bus (tests/support/notification_area.h). POSIX only.
if(NOT WIN32)
  korvane_library(NAME areatesting SOURCES ${CMAKE_CURRENT_LIST_DIR}/notification_area.cpp
    DEPS korvane::base nlohmann_json::nlohmann_json)
  target_include_directories(korvane_areatesting PUBLIC ${CMAKE_SOURCE_DIR}/tests)
endif()
