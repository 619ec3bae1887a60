# Whole-process speed of `kvctl status --json` beside the floor (kvctl_floor.c: connect, send the same
# request, print the body) and `curl --unix-socket`, all against the same simulator (hyperfine).
# Run it with: cmake --build <build dir> --target bench_kvctl
if(NOT WIN32 AND TARGET kvctl AND TARGET korvaned-sim)
  enable_language(C)
  add_executable(kvctl_floor ${CMAKE_CURRENT_SOURCE_DIR}/kvctl_floor.c)
  target_compile_options(kvctl_floor PRIVATE -O2 -Wall -Wextra)
  add_custom_target(bench_kvctl
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/kvctl_status.sh $<TARGET_FILE:kvctl> $<TARGET_FILE:korvaned-sim>
            $<TARGET_FILE:kvctl_floor>
    DEPENDS kvctl korvaned-sim kvctl_floor
    USES_TERMINAL)
endif()

# The command tree built and a command line parsed, inside one process (Google Benchmark).
korvane_executable(NAME kvctl_start_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kvctl_start_bench.cpp
  DEPS korvane::cli benchmark::benchmark)
