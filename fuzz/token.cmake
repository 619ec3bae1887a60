# The access token file's content, as discovery reads it.
korvane_fuzzer(NAME token_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/token_fuzz.cpp DEPS korvane::discover)
