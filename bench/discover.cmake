# Discovery as the command-line tool and the supervisor repeat it.
korvane_executable(NAME discover_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/discover_bench.cpp
  DEPS korvane::discover benchmark::benchmark)
