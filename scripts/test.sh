#!/usr/bin/env bash
# Builds everything and runs every test:
#   1. AddressSanitizer + UndefinedBehaviorSanitizer: the whole tree, every test;
#   2. ThreadSanitizer: the tests of concurrent code (labelled TSAN in their CMakeLists);
#   3. the Windows build (mingw-w64) and its tests under Wine;
#   4. libFuzzer targets (clang), a few seconds each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh --windows
export KORVANE_BOOTSTRAPPED=1

jobs=${JOBS:-$(nproc)}  # JOBS=N limits the parallelism on a shared machine
root=build/test
# Unoptimised with line tables only: the instrumented builds compile about twice as fast as at -O1 -g.
debug=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1")
# ccache hits across clones and build directories.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

step() { printf '\n== %s (at %ds)\n' "$*" "$SECONDS"; }
# CTest counts a skipped test as passed and shows none of its output: list every skip with its reason
# (each test program ends with "SKIPPED <test>: <reason>" lines).
skips() {
  local log=$1/Testing/Temporary/LastTest.log lines
  lines=$(grep -h '^SKIPPED ' "$log" 2>/dev/null | sort -u || true)
  if [[ -n "$lines" ]]; then
    echo "skipped:"
    sed 's/^SKIPPED /  /' <<<"$lines"
  fi
}

step "ASan+UBSan build"
cmake -S . -B $root/asan "${debug[@]}" -DKORVANE_SANITIZE="address;undefined" >/dev/null
cmake --build $root/asan -j "$jobs"
step "ASan+UBSan tests"
ctest --test-dir $root/asan --output-on-failure -j "$jobs"
skips $root/asan

step "TSan build"
cmake -S . -B $root/tsan "${debug[@]}" -DKORVANE_SANITIZE=thread -DKORVANE_GUI=OFF -DKORVANE_BENCH=OFF \
  >/dev/null
cmake --build $root/tsan -j "$jobs" --target korvane_tests
step "TSan tests"
ctest --test-dir $root/tsan --output-on-failure -j "$jobs"
skips $root/tsan

step "Windows build"
scripts/build-windows.sh
step "Windows tests under Wine"
KORVANE_LINUX_GALLERY=$root/asan/bin/korvane-gallery scripts/wine-test.sh build-windows
skips build-windows

step "Fuzz targets"
CXX=clang++ cmake -S . -B $root/fuzz "${debug[@]}" -DKORVANE_FUZZ=ON -DKORVANE_GUI=OFF \
  -DKORVANE_BENCH=OFF -DKORVANE_SANITIZE="address;undefined" >/dev/null
cmake --build $root/fuzz -j "$jobs" --target korvane_fuzzers
# libFuzzer adds what it finds to its corpus directory: give it a scratch copy of the committed seeds.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for f in $root/fuzz/fuzzers/*; do
  [[ -f "$f" && -x "$f" ]] || continue
  name=$(basename "$f")
  mkdir -p "$scratch/$name"
  [[ -d fuzz/corpus/$name ]] && cp -r fuzz/corpus/$name/. "$scratch/$name/"
  echo "fuzz $name"
  "$f" -max_total_time=5 -print_final_stats=0 "$scratch/$name" 2>&1 | tail -n 1
done
echo
echo "all tests passed (${SECONDS}s)"
