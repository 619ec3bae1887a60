# Build conventions shared by every package.
#
#   korvane_library(NAME <pkg> SOURCES ... [DEPS ...])
#       a static library korvane_<pkg>, alias korvane::<pkg>; includes resolve from src/ ("ipc/client.h").
#   korvane_test(NAME <name> SOURCES ... [DEPS ...] [NEEDS ...] [LABELS ...] [TSAN] [WINE] [TIMEOUT s])
#       a GoogleTest executable registered with CTest. NEEDS names programs the test runs (built with it).
#       Its main lists the skipped tests at the end ("SKIPPED <test>: <reason>"), for scripts/test.sh.
#       TSAN marks tests of concurrent code: only those are built and run in the ThreadSanitizer
#       configuration. WINE marks tests that also build for Windows: only those are built in the Windows
#       cross build, where CTest runs them under Wine.
#   korvane_fuzzer(NAME <name> SOURCES ... [DEPS ...])
#       a libFuzzer target, built only with KORVANE_FUZZ (clang).

set(KORVANE_WARNINGS -Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports -Wrestrict falsely inside std::string at -O2 (GCC bug 105329).
  list(APPEND KORVANE_WARNINGS -Wno-restrict)
endif()
if(KORVANE_WERROR)
  list(APPEND KORVANE_WARNINGS -Werror)
endif()

set(KORVANE_TSAN OFF)
if(KORVANE_SANITIZE)
  string(REPLACE ";" "," _san "${KORVANE_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_san})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Sanitizer instrumentation makes g++ 12 report -Wmaybe-uninitialized inside libstdc++ (std::regex,
    # std::function) where nothing is uninitialised.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND _san MATCHES "undefined")
    # clang 14 cannot emit the function-type check for coroutine frames ("Cannot represent a difference
    # across sections"); the simulator's routes are coroutines.
    add_compile_options(-fno-sanitize=function)
  endif()
  if(_san STREQUAL "thread")
    set(KORVANE_TSAN ON)
    # libstdc++ and Asio use std::atomic_thread_fence, which ThreadSanitizer does not model; g++ warns.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      add_compile_options(-Wno-tsan)
    endif()
  endif()
endif()

# Every test binary of this configuration, so a sanitizer run can build exactly what it runs.
add_custom_target(korvane_tests)
add_custom_target(korvane_fuzzers)

function(korvane_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_library(korvane_${A_NAME} STATIC ${A_SOURCES})
  add_library(korvane::${A_NAME} ALIAS korvane_${A_NAME})
  target_include_directories(korvane_${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(korvane_${A_NAME} PRIVATE ${KORVANE_WARNINGS})
  target_link_libraries(korvane_${A_NAME} PUBLIC ${A_DEPS})
endfunction()

function(korvane_executable)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_compile_options(${A_NAME} PRIVATE ${KORVANE_WARNINGS})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
endfunction()

function(korvane_test)
  cmake_parse_arguments(A "TSAN;WINE" "NAME;TIMEOUT" "SOURCES;DEPS;LABELS;NEEDS" ${ARGN})
  if((KORVANE_TSAN AND NOT A_TSAN) OR (WIN32 AND NOT A_WINE))
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${A_NAME} PRIVATE ${KORVANE_WARNINGS})
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
  if(NOT TARGET korvane_test_main)
    # GoogleTest's main with a closing list of skipped tests (tests/support/test_main.cpp).
    add_library(korvane_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
    target_compile_options(korvane_test_main PRIVATE ${KORVANE_WARNINGS})
    target_link_libraries(korvane_test_main PUBLIC GTest::gtest)
  endif()
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock korvane_test_main)
  add_dependencies(korvane_tests ${A_NAME})
  if(A_NEEDS)
    add_dependencies(${A_NAME} ${A_NEEDS})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_test(NAME ${A_NAME} COMMAND ${A_NAME})
  set(bin ${CMAKE_BINARY_DIR}/bin)
  if(WIN32)
    set(bin Z:${bin})  # Wine maps the build machine's root to drive Z:
  endif()
  set_tests_properties(${A_NAME} PROPERTIES LABELS "${A_LABELS}" TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "KORVANE_BIN=${bin};KORVANE_SOURCE=${CMAKE_SOURCE_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
endfunction()

function(korvane_fuzzer)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT KORVANE_FUZZ)
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  target_compile_options(${A_NAME} PRIVATE -fsanitize=fuzzer ${KORVANE_WARNINGS})
  target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
  add_dependencies(korvane_fuzzers ${A_NAME})
endfunction()
