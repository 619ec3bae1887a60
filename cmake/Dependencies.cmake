# Every library comes from Debian's packages (scripts/bootstrap.sh installs them).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsDependencies.cmake)
  return()
endif()
find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
# Unicode case mapping and character classes (base/utf8).
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET GLOBAL libutf8proc)
if(NOT WIN32)
  find_package(sdbus-c++ 1.2 REQUIRED)  # the desktop's settings on the session bus
endif()
find_package(Fontconfig REQUIRED)  # the desktop's installed fonts
if(KORVANE_BENCH)
  find_package(benchmark REQUIRED)
endif()

if(KORVANE_GUI)
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
  find_package(glfw3 3.3 REQUIRED)
  find_package(OpenGL REQUIRED)
  find_package(Freetype REQUIRED)
  # libimgui.a is static: its own dependencies must follow it on the link line.
  set_property(TARGET PkgConfig::IMGUI APPEND PROPERTY INTERFACE_LINK_LIBRARIES Freetype::Freetype glfw)
endif()
