# The desktop application's toolkit for the Windows cross build, compiled from the Debian source packages that
# scripts/bootstrap.sh --windows unpacks into build-windows/deps/src: GLFW, FreeType, Dear ImGui with its GLFW
# and OpenGL 3 backends and its FreeType rasteriser; stb from the build machine's headers. utf8proc, which base
# needs too, comes from WindowsDependencies.cmake. The targets carry the names the packages use on Linux, so
# their CMakeLists.txt are the same on both platforms.
set(_deps ${CMAKE_SOURCE_DIR}/build-windows/deps/src)
foreach(lib imgui glfw3 freetype)
  if(NOT EXISTS ${_deps}/${lib}/CMakeLists.txt AND NOT EXISTS ${_deps}/${lib}/imgui.cpp)
    message(FATAL_ERROR "${_deps}/${lib} is missing: run scripts/bootstrap.sh --windows")
  endif()
endforeach()

# FreeType without the optional libraries: the application gives it plain TrueType and OpenType faces.
foreach(dep ZLIB BZIP2 PNG HARFBUZZ BROTLI)
  set(FT_DISABLE_${dep} ON CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${_deps}/freetype ${CMAKE_BINARY_DIR}/deps/freetype EXCLUDE_FROM_ALL SYSTEM)
add_library(Freetype::Freetype ALIAS freetype)

set(GLFW_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(GLFW_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(GLFW_BUILD_DOCS OFF CACHE BOOL "" FORCE)
set(GLFW_INSTALL OFF CACHE BOOL "" FORCE)
add_subdirectory(${_deps}/glfw3 ${CMAKE_BINARY_DIR}/deps/glfw EXCLUDE_FROM_ALL SYSTEM)

add_library(OpenGL::GL INTERFACE IMPORTED GLOBAL)
target_link_libraries(OpenGL::GL INTERFACE opengl32)

# stb: the headers of the build machine's package (through the folder of links, never /usr/include), their
# implementations compiled once here as Debian's libstb does.
if(NOT EXISTS ${_headers}/stb)
  file(CREATE_LINK /usr/include/stb ${_headers}/stb SYMBOLIC)
endif()
add_library(korvane_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/stb_windows.c)
target_include_directories(korvane_stb SYSTEM PUBLIC ${_headers}/stb ${_headers})
add_library(PkgConfig::STB ALIAS korvane_stb)

# Dear ImGui as Debian builds it: the core, the C++ string helpers, the FreeType rasteriser and the GLFW and
# OpenGL 3 backends, with stb's rectangle packer and TrueType parser from stb's own headers.
set(_imgui ${_deps}/imgui)
add_library(korvane_imgui STATIC
  ${_imgui}/imgui.cpp ${_imgui}/imgui_draw.cpp ${_imgui}/imgui_tables.cpp ${_imgui}/imgui_widgets.cpp
  ${_imgui}/imgui_demo.cpp ${_imgui}/misc/cpp/imgui_stdlib.cpp ${_imgui}/misc/freetype/imgui_freetype.cpp
  ${_imgui}/backends/imgui_impl_glfw.cpp ${_imgui}/backends/imgui_impl_opengl3.cpp)
target_include_directories(korvane_imgui SYSTEM PUBLIC ${_imgui} ${_imgui}/misc/cpp ${_imgui}/misc/freetype)
target_compile_definitions(korvane_imgui PRIVATE
  IMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION "IMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>"
  IMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION "IMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>")
# ImGui 1.86 mixes enumerations in arithmetic, which C++20 deprecates.
target_compile_options(korvane_imgui PUBLIC -Wno-deprecated-enum-enum-conversion)
target_link_libraries(korvane_imgui PUBLIC korvane_stb freetype glfw opengl32 gdi32 user32 imm32 shell32)
add_library(PkgConfig::IMGUI ALIAS korvane_imgui)
