# Control-plane parsers that read outside input: endpoint texts, reply envelopes, event-stream lines.
foreach(target ipc_endpoint_fuzz ipc_envelope_fuzz ipc_event_lines_fuzz)
  korvane_fuzzer(NAME ${target} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${target}.cpp DEPS korvane::ipc)
endforeach()
