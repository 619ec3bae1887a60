# The widget gallery's frame cost.
#   bench_gallery            Google Benchmark: one frame of the whole gallery laid out and recorded, no GPU.
#   bench-gallery-window     the real window under a virtual X server: main-thread CPU per frame while
#                            animating, and frames drawn during two idle seconds (should be 0).
if(KORVANE_GUI AND TARGET korvane_gallery_scene)
  add_executable(bench_gallery ${CMAKE_CURRENT_LIST_DIR}/gallery_frame.cpp)
  target_compile_options(bench_gallery PRIVATE ${KORVANE_WARNINGS})
  target_link_libraries(bench_gallery PRIVATE korvane::gallery_scene benchmark::benchmark)
  add_custom_target(bench-gallery-window
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            xvfb-run -a -s "-screen 0 1400x1000x24 -noreset" $<TARGET_FILE:korvane-gallery> --bench-frames 300
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            xvfb-run -a -s "-screen 0 1400x1000x24 -noreset" $<TARGET_FILE:korvane-gallery> --idle 2
    DEPENDS korvane-gallery USES_TERMINAL VERBATIM)
endif()
