#!/usr/bin/env bash
# Builds the 64-bit Windows executables with Debian's mingw-w64 into build-windows/bin/ (kvctl.exe,
# korvane-gui.exe, korvane-gallery.exe, korvaned-sim.exe, korvane-find.exe) and the tests that run under Wine
# into build-windows/tests/.
# Statically linked: they import only system DLLs.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -n ${KORVANE_BOOTSTRAPPED:-} ]] || scripts/bootstrap.sh --windows

jobs=${JOBS:-$(nproc)}  # JOBS=N limits the parallelism on a shared machine
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# -O1: two thirds of the compile time of -O2, for a command-line tool whose time goes to I/O.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" \
  -DKORVANE_GUI=ON -DKORVANE_BENCH=OFF >/dev/null
cmake --build build-windows -j "$jobs"
