# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model, for std::thread and friends).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

# Libraries and headers come only from the mingw sysroot (and the prefix KORVANE_WINDOWS_PREFIX the sources
# built for Windows are installed into), never from the build machine; programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${KORVANE_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under Wine (scripts/windows-test.sh prepares its prefix and server).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
