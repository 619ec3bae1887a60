# korvane-gui end to end: the real program against korvaned-sim on a virtual X server, driven with real
# input. Defined once the whole tree is read, so the simulator fixture and the process helper exist.
function(korvane_gui_e2e)
  if(WIN32 AND TARGET korvane-gui AND TARGET korvaned-sim AND TARGET korvane_simfixture)
    # Under Wine: korvane-gui.exe against korvaned-sim.exe, driven through the desktop's windows.
    korvane_test(NAME gui_windows_e2e_test WINE LABELS e2e gui TIMEOUT 120
      SOURCES ${CMAKE_SOURCE_DIR}/tests/gui/windows_test.cpp DEPS korvane::simfixture korvane::platform PkgConfig::STB
      NEEDS korvane-gui korvaned-sim)
    set_tests_properties(gui_windows_e2e_test PROPERTIES RESOURCE_LOCK korvane_tray_window)
    return()
  endif()
  if(WIN32 OR NOT TARGET korvane-gui OR NOT TARGET korvaned-sim OR NOT TARGET korvane_kvctl_e2e
     OR NOT TARGET korvane_shottest)
    return()
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/tests/gui)
  korvane_test(NAME gui_e2e_test LABELS e2e gui TIMEOUT 300 SOURCES ${dir}/e2e_test.cpp
    DEPS korvane::kvctl_e2e korvane::shottest NEEDS korvane-gui korvaned-sim)
  korvane_test(NAME gui_first_run_test LABELS e2e gui TIMEOUT 300 SOURCES ${dir}/first_run_test.cpp
    DEPS korvane::kvctl_e2e korvane::shottest NEEDS korvane-gui korvaned-sim)
  if(TARGET korvane_areatesting)
    korvane_test(NAME gui_tray_e2e_test LABELS e2e gui TIMEOUT 300 SOURCES ${dir}/tray_test.cpp
      DEPS korvane::kvctl_e2e korvane::shottest korvane::areatesting korvane::theme NEEDS korvane-gui korvaned-sim)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL korvane_gui_e2e)
