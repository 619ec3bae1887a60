# The control plane's hot paths: a request over a kept-alive connection and event-line parsing.
korvane_executable(NAME ipc_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ipc_bench.cpp
  DEPS korvane::ipc korvane::ipc_testing benchmark::benchmark)
