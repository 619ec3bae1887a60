#!/usr/bin/env bash
# Under an X display: starts the animating gallery, hides its window from outside the way a window manager
# does, then shows it again, and prints the frames the window counted at each step:
#   drawing A B    two readings while it animates
#   hidden C D     just after hiding, and a second later
#   shown D E      before and after showing it again
set -euo pipefail
gallery=$1
stats=$(mktemp)
trap 'kill $pid 2>/dev/null || true; rm -f "$stats" "$stats.tmp"' EXIT
KORVANE_FRAME_STATS=$stats "$gallery" >/dev/null &
pid=$!
frames() { awk '/^frames/ {print $2}' "$stats" 2>/dev/null || echo 0; }
# Waits up to 30 s for the counter to pass $1.
past() {
  for _ in $(seq 300); do
    (( $(frames || echo 0) > $1 )) && return 0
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
sleep 0.2  # a frame under way when the window went finishes
c=$(frames); sleep 1; d=$(frames)
echo "hidden $c $d"
xdotool windowmap --sync "$id"
past "$d"
echo "shown $d $(frames)"
