#!/usr/bin/env bash
# The desktop application against the development service, in a throw-away root: signed in, with a
# catalogue of locations and a simulated tunnel. Closing the window ends the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${KORVANE_BIN:-build/bin}

root=$(mktemp -d)
export KORVANE_ROOT=$root
sim_pid=""
cleanup() {
  [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT

# Sign-ins (after signing out) are approved by the service itself after a moment.
"$bin/korvaned-sim" --root "$root" --signed-in --auto-approve 3s --connect-delay 1.5s --seed 7 >"$root/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
  [[ -S $root/run/korvaned.sock ]] && break
  sleep 0.05
done
echo "korvane-gui is open against the development service; close its window to end the demo." >&2
"$bin/korvane-gui"
