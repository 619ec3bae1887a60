#!/usr/bin/env bash
# A short session against korvaned-sim with nothing but curl: sign-in, connect, traffic, disconnect and an
# update that restarts the service. Usage: tools/korvaned-sim/demo.sh [path/to/korvaned-sim]
set -euo pipefail
sim=${1:-build/bin/korvaned-sim}
root=$(mktemp -d /tmp/korvane-demo-XXXXXX)
sock=$root/run/korvaned.sock
events=$root/events.txt
trap 'kill "$pid" 2>/dev/null || true; kill "$watch" 2>/dev/null || true; rm -rf "$root"' EXIT

"$sim" --root "$root" --seed 7 --connect-delay 1s --auto-approve 2s --download-delay 2s --restart-downtime 1s \
  >"$root/sim.log" 2>&1 &
pid=$!
until curl -sf --unix-socket "$sock" http://korvaned/v1/status >/dev/null; do sleep 0.1; done

api() { # METHOD PATH [BODY]
  printf '\n$ %s %s %s\n' "$1" "$2" "${3:-}"
  curl -s --unix-socket "$sock" -X "$1" ${3:+-H 'Content-Type: application/json' -d "$3"} "http://korvaned$2"
  echo
}

curl -sN --unix-socket "$sock" http://korvaned/v1/events >"$events" &
watch=$!

api GET /v1/status
api POST /v1/auth/login '{}'
echo "(approving by itself in 2s; or open the verification_uri and press Approve)"
sleep 2.5
api GET /v1/auth/login
api POST /v1/vpn/connect '{"country":"DE"}'
sleep 2
api POST /v1/vpn/disconnect
api POST /v1/update/check
api POST /v1/update/apply '{"restart":true}'
printf '\n(the service restarts)\n'
until curl -sf --unix-socket "$sock" http://korvaned/v1/status >/dev/null 2>&1; do sleep 0.2; done
api GET /v1/status

printf '\n== events seen by the first stream (it ended with the restart)\n'
cut -c1-160 "$events"
