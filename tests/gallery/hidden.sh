#!/usr/bin/env bash
# Under an X display: starts the animating gallery, hides its window from outside the way a window manager
# does, then shows it again, and prints the frames the window counted at each step:
#   drawing A B    two readings while it animates
#   hidden C D     just after hiding, and two seconds later (a frame under way when it went still ends)
#   shown D E      before and after showing it again
set -euo pipefail
gallery=$1
stats=$(mktemp)
trap 'kill $pid 2>/dev/null || true; rm -f "$stats" "$stats.tmp"' EXIT
KORVANE_FRAME_STATS=$stats "$gallery" >/dev/null &
pid=$!
frames() {
  local n
  n=$(awk '/^frames/ {print $2}' "$stats" 2>/dev/null || true)
  echo "${n:-0}"
}
# Waits up to 60 s for the counter to pass $1.
past() {
  for _ in $(seq 600); do
    (( $(frames) > $1 )) && return 0
    sleep 0.1
  done
  echo "no frame past $1" >&2
  return 1
}
past 0
a=$(frames); past "$a"; b=$(frames)
echo "drawing $a $b"
id=$(xdotool search --sync --name '^Korvane widget gallery$' | head -n 1)
xdotool windowunmap --sync "$id"
c=$(frames); sleep 2; d=$(frames)
echo "hidden $c $d"
xdotool windowmap --sync "$id"
past "$d"
echo "shown $d $(frames)"
