# korvane-gui hidden in the notification area (a stand-in panel on a private session bus):
#   bench-tray   tray_figures.py on one virtual X server: resident memory with the window shown and while
#                hidden to the icon, and the time from the icon's Open to the new window's first frame
#                (RUNS=N sets the runs behind each median)
if(KORVANE_GUI AND NOT WIN32 AND TARGET korvane-gui)
  add_executable(bench_wm_close ${CMAKE_CURRENT_LIST_DIR}/wm_close.cpp)
  target_compile_options(bench_wm_close PRIVATE ${KORVANE_WARNINGS})
  target_link_libraries(bench_wm_close PRIVATE X11)
  add_custom_target(bench-tray
    COMMAND xvfb-run -a -s "-screen 0 1400x1000x24 -noreset" ${CMAKE_CURRENT_LIST_DIR}/tray_figures.py
            $<TARGET_FILE_DIR:korvane-gui> $<TARGET_FILE:bench_wm_close> ${CMAKE_SOURCE_DIR}/tests/support/watcher.py
    DEPENDS bench_wm_close korvane-gui korvaned-sim kvctl USES_TERMINAL VERBATIM)
endif()
