#!/usr/bin/env bash
# Builds the programs and shows them against the development service:
#   scripts/demo.sh          the desktop application when there is a display (DISPLAY or WAYLAND_DISPLAY),
#                            otherwise a short kvctl session
#   scripts/demo.sh --cli    the kvctl session
#   scripts/demo.sh --gui    the desktop application
set -euo pipefail
cd "$(dirname "$0")/.."

mode=auto
case "${1:-}" in
  "") ;;
  --cli) mode=cli ;;
  --gui) mode=gui ;;
  *) echo "usage: scripts/demo.sh [--cli|--gui]" >&2; exit 2 ;;
esac
if [[ $mode == auto ]]; then
  mode=cli
  [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]] && mode=gui
fi

scripts/bootstrap.sh
targets=(kvctl korvaned-sim)
[[ $mode == gui ]] && targets+=(korvane-gui)
scripts/build-progress.sh build "${targets[@]}"

if [[ $mode == gui ]]; then
  exec scripts/demo-gui.sh
fi
exec scripts/demo-session.sh
