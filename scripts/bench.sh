#!/usr/bin/env bash
# Builds optimised and prints every benchmark's figures (they assert nothing):
#   ipc_bench        one status request over a kept-alive unix socket; event-line parsing
#   discover_bench   discovery over two candidates
#   bench_gallery    one whole gallery frame laid out and recorded (no GPU)
#   bench_kvctl      `kvctl status --json` beside the floor and `curl --unix-socket`, whole processes (hyperfine)
#   bench-gallery-window  the real window under Xvfb: CPU per animated frame, frames drawn while idle
#   bench-window     memory of the gallery and of korvane-gui above a blank Dear ImGui window; korvane-gui
#                    against the development service: first frame, idle frames, frame rate and CPU per frame
#                    while connected, with the desktop's animations on and off
#   bench-tray       korvane-gui hidden to its notification-area icon: resident memory shown and hidden, and
#                    the time from the icon's Open to the new window's first frame
#   bench/windows.sh     the Windows executables' sizes; `kvctl.exe status --json` under Wine beside Linux
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKORVANE_WERROR=OFF >/dev/null
cmake --build build/bench -j "${JOBS:-$(nproc)}" >/dev/null
for b in ipc_bench discover_bench bench_gallery; do
  [[ -x build/bench/bin/$b ]] && { echo "== $b"; build/bench/bin/$b; }
done
echo "== bench_kvctl"; cmake --build build/bench --target bench_kvctl
echo "== bench-gallery-window"; cmake --build build/bench --target bench-gallery-window
echo "== bench-window"; cmake --build build/bench --target bench-window
echo "== bench-tray"; cmake --build build/bench --target bench-tray
echo "== windows"; scripts/build-windows.sh >/dev/null
bench/windows.sh build-windows/bin build/bench/bin/kvctl build/bench/bin/korvaned-sim
