# The widget gallery under a virtual X server: its screenshot is checked where it matters.
if(KORVANE_GUI AND TARGET korvane-gallery)
  korvane_test(NAME gui_gallery_test LABELS gui TIMEOUT 240 SOURCES ${CMAKE_CURRENT_LIST_DIR}/gallery/pixels_test.cpp
    DEPS PkgConfig::STB NEEDS korvane-gallery)
  korvane_test(NAME gui_hidden_test LABELS gui TIMEOUT 120 SOURCES ${CMAKE_CURRENT_LIST_DIR}/gallery/hidden_test.cpp
    NEEDS korvane-gallery)
endif()
