# The desktop application's controller end to end: against korvaned-sim, and against stand-in supervisors.
if(NOT WIN32)
  korvane_test(NAME controller_test TSAN LABELS app e2e
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/controller/link_test.cpp ${CMAKE_CURRENT_LIST_DIR}/controller/session_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/controller/tasks_test.cpp
    DEPS korvane::gui_app korvane::simfixture korvane::ipc_testing NEEDS korvaned-sim)

  korvane_test(NAME trace_test LABELS app e2e
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/controller/trace_test.cpp
    DEPS korvane::simfixture NEEDS korvaned-sim korvane-trace)
endif()

# Sets KORVANE_ROOT for its whole process, so it runs alone.
if(NOT WIN32)
  korvane_test(NAME controller_setup_test TSAN LABELS app e2e
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/controller/setup_test.cpp
    DEPS korvane::gui_app NEEDS korvaned-sim)
endif()
