# Documents kept as files or sent whole: the service's configuration (/v1/config) and the desktop
# application's preferences (gui.json).
korvane_fuzzer(NAME config_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/config_fuzz.cpp DEPS korvane::ipc korvane::country)
korvane_fuzzer(NAME prefs_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/prefs_fuzz.cpp DEPS korvane::gui_prefs)
