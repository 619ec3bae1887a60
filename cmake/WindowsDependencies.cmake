# Dependencies of the Windows cross build. The header-only libraries come from the build machine's Debian
# packages through a folder of links to their include directories, so /usr/include itself (glibc's headers)
# never reaches the Windows compiler; GoogleTest is compiled from Debian's source copy, and {fmt} and utf8proc
# from the source packages scripts/bootstrap.sh unpacks into build-windows/deps/src.
find_package(Threads REQUIRED)

set(_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(lib boost nlohmann CLI)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/bootstrap.sh")
  endif()
  if(NOT EXISTS ${_headers}/${lib})
    file(MAKE_DIRECTORY ${_headers})
    file(CREATE_LINK /usr/include/${lib} ${_headers}/${lib} SYMBOLIC)
  endif()
endforeach()

function(_korvane_headers name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${_headers})
endfunction()

_korvane_headers(Boost::headers)
# Asio's sockets and named pipes.
target_link_libraries(Boost::headers INTERFACE ws2_32 mswsock)
_korvane_headers(nlohmann_json::nlohmann_json)

# {fmt}'s implementation compiled once (header-only mode would compile it again in every file).
set(_fmt ${CMAKE_SOURCE_DIR}/build-windows/deps/src/fmtlib)
if(NOT EXISTS ${_fmt}/src/format.cc)
  message(FATAL_ERROR "${_fmt} is missing: run scripts/bootstrap.sh")
endif()
add_library(korvane_fmt STATIC ${_fmt}/src/format.cc ${_fmt}/src/os.cc)
target_include_directories(korvane_fmt SYSTEM PUBLIC ${_fmt}/include)
add_library(fmt::fmt ALIAS korvane_fmt)
_korvane_headers(CLI11::CLI11)

# utf8proc (base's Unicode case mapping) from its source package, with the target name of Linux.
set(_utf8proc ${CMAKE_SOURCE_DIR}/build-windows/deps/src/utf8proc)
if(NOT EXISTS ${_utf8proc}/CMakeLists.txt)
  message(FATAL_ERROR "${_utf8proc} is missing: run scripts/bootstrap.sh --windows")
endif()
enable_language(C)
set(UTF8PROC_INSTALL OFF CACHE BOOL "" FORCE)
add_subdirectory(${_utf8proc} ${CMAKE_BINARY_DIR}/deps/utf8proc EXCLUDE_FROM_ALL SYSTEM)
add_library(PkgConfig::UTF8PROC ALIAS utf8proc)

set(_gtest /usr/src/googletest)
if(NOT EXISTS ${_gtest}/CMakeLists.txt)
  message(FATAL_ERROR "${_gtest} is missing: run scripts/bootstrap.sh")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${_gtest} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# (it defines GTest::gtest, GTest::gmock and GTest::gtest_main itself)

if(KORVANE_GUI)
  enable_language(C)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsGui.cmake)
endif()

# Set after GoogleTest and the toolkit's libraries, which are built with their own settings.
# Windows 10 APIs; windows.h without the parts that clash with Winsock 2 and std::min/max.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
# Executables that import only system DLLs; release builds without symbols.
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

