# The simulator's request handling: the bodies of every route, driven in-process.
korvane_fuzzer(NAME sim_requests_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sim_requests_fuzz.cpp DEPS korvane::sim)
