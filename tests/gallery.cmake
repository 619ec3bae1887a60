# The widget gallery and the window's screens under a virtual X server: their screenshots are checked where
# it matters.
if(KORVANE_GUI AND TARGET korvane-gallery AND NOT WIN32)
  set(dir ${CMAKE_CURRENT_LIST_DIR}/gallery)
  korvane_library(NAME shottest SOURCES ${dir}/shot.cpp ${dir}/display.cpp
    DEPS korvane::base PkgConfig::STB GTest::gtest X11)
  target_include_directories(korvane_shottest PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  korvane_test(NAME gui_gallery_test LABELS gui TIMEOUT 240 SOURCES ${CMAKE_CURRENT_LIST_DIR}/gallery/pixels_test.cpp
    DEPS korvane::shottest NEEDS korvane-gallery)
  korvane_test(NAME gui_screens_test LABELS gui TIMEOUT 240 SOURCES ${CMAKE_CURRENT_LIST_DIR}/gallery/screens_test.cpp
    DEPS korvane::shottest NEEDS korvane-gallery)
  korvane_test(NAME gui_hidden_test LABELS gui TIMEOUT 120 SOURCES ${CMAKE_CURRENT_LIST_DIR}/gallery/hidden_test.cpp
    NEEDS korvane-gallery)
  korvane_test(NAME gui_entry_screens_test LABELS gui TIMEOUT 240
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gallery/entry_screens_test.cpp DEPS korvane::shottest NEEDS korvane-gallery)
endif()
# Under Wine: korvane-gallery.exe against the Linux gallery's screenshots (scripts/wine-test.sh).
if(KORVANE_GUI AND TARGET korvane-gallery AND WIN32)
  korvane_test(NAME gui_gallery_windows_test WINE LABELS gui TIMEOUT 180
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gallery/windows_test.cpp DEPS korvane::platform PkgConfig::STB
    NEEDS korvane-gallery)
endif()
