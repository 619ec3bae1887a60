#!/usr/bin/env bash
# Configures and builds targets in a build directory, showing how far the build is instead of its output;
# on failure the end of the output is shown. Usage: scripts/build-progress.sh DIR TARGET...
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
log=$dir/build.log
mkdir -p "$dir"
echo "Building ${*} in $dir (the first build takes a few minutes)" >&2
if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  exit 1
fi
last=""
status=0
while IFS= read -r line; do
  printf '%s\n' "$line" >>"$log"
  [[ $line =~ ^\[\ *([0-9]+)%\] ]] || continue
  pct=${BASH_REMATCH[1]}
  if [[ -t 2 ]]; then
    [[ $pct != "$last" ]] && printf '\r  %3s%%' "$pct" >&2
  elif [[ $last == "" || $((pct / 10)) != $((last / 10)) ]]; then
    printf '  %3s%%\n' "$pct" >&2
  fi
  last=$pct
done < <(cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target "$@" 2>&1; echo "exit $?")
[[ -t 2 ]] && printf '\r' >&2
code=$(tail -n 1 "$log")
if [[ $code != "exit 0" ]]; then
  echo "The build failed; the end of its output ($log):" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
echo "  done" >&2
