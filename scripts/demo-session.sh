#!/usr/bin/env bash
# A short session of kvctl against the development service, in a throw-away home:
# sign in (approved by the service itself after a moment), list locations, connect to Germany, show the
# status, disconnect. kvctl finds the service through the user layout, with no flags.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${KORVANE_BIN:-build/bin}

home=$(mktemp -d)
export XDG_RUNTIME_DIR=$home/run XDG_STATE_HOME=$home/state XDG_CONFIG_HOME=$home/config
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
sim_pid=""
cleanup() {
  [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

"$bin/korvaned-sim" --auto-approve 3s --connect-delay 1.5s --seed 7 >"$home/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
  [[ -S $XDG_RUNTIME_DIR/korvane/korvaned.sock ]] && break
  sleep 0.05
done

dim="" plain=""
[[ -t 1 ]] && dim=$'\033[2m' plain=$'\033[0m'
run() {
  printf '\n%s$ %s%s\n' "$dim" "$*" "$plain"
  # The sign-in page would open in a browser; the demo has none, so BROWSER points nowhere.
  BROWSER=true "$bin/$@" || true
}

run kvctl status
run kvctl login
run kvctl locations
run kvctl connect DE
sleep 3  # a little traffic to show
run kvctl status
run kvctl disconnect
