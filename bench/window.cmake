# The desktop application's window against the floor of any Dear ImGui window.
#   bench_blank_window   a blank Dear ImGui + GLFW + OpenGL 3 window of the application's size: the memory floor
#   bench-window         window_figures.py on one virtual X server: the gallery's memory, then korvane-gui's
#                        figures against korvaned-sim (RUNS=N sets the runs behind each median)
if(KORVANE_GUI)
  add_executable(bench_blank_window ${CMAKE_CURRENT_LIST_DIR}/blank_window.cpp)
  target_compile_options(bench_blank_window PRIVATE ${KORVANE_WARNINGS})
  target_link_libraries(bench_blank_window PRIVATE PkgConfig::IMGUI PkgConfig::STB OpenGL::GL)
  if(TARGET korvane-gui)
    set(_figures ${CMAKE_CURRENT_LIST_DIR}/window_figures.py)
    add_custom_target(bench-window
      COMMAND xvfb-run -a -s "-screen 0 1400x1000x24 -noreset" ${_figures} memory
              $<TARGET_FILE:bench_blank_window> $<TARGET_FILE:korvane-gallery> --still
      COMMAND xvfb-run -a -s "-screen 0 1400x1000x24 -noreset" ${_figures} gui $<TARGET_FILE_DIR:korvane-gui>
              ${CMAKE_SOURCE_DIR}/src/platform/testdata/settings_portal.py
      DEPENDS bench_blank_window korvane-gallery korvane-gui korvaned-sim kvctl USES_TERMINAL VERBATIM)
  endif()
endif()
