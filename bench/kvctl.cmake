# Whole-process speed of `kvctl status --json` beside `curl --unix-socket` sending the same request to the same
# simulator (hyperfine). Run it with: cmake --build <build dir> --target bench_kvctl
if(NOT WIN32 AND TARGET kvctl AND TARGET korvaned-sim)
  add_custom_target(bench_kvctl
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/kvctl_status.sh $<TARGET_FILE:kvctl> $<TARGET_FILE:korvaned-sim>
    DEPENDS kvctl korvaned-sim
    USES_TERMINAL)
endif()
