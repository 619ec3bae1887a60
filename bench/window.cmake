# The desktop application's window against the floor of any Dear ImGui window.
#   bench_blank_window   a blank Dear ImGui + GLFW + OpenGL 3 window of the application's size: the memory floor
if(KORVANE_GUI)
  add_executable(bench_blank_window ${CMAKE_CURRENT_LIST_DIR}/blank_window.cpp)
  target_compile_options(bench_blank_window PRIVATE ${KORVANE_WARNINGS})
  target_link_libraries(bench_blank_window PRIVATE PkgConfig::IMGUI PkgConfig::STB OpenGL::GL)
endif()
