#!/usr/bin/env bash
# The Windows build's figures: the size of each executable and the DLLs it imports, then whole-process
# `kvctl.exe status --json` under Wine against korvaned-sim.exe on a named pipe, beside the Linux `kvctl` against
# the Linux simulator. Wine is not Windows: read the two timings only relative to each other.
# Usage: windows.sh WINDOWS_BIN_DIR LINUX_KVCTL LINUX_SIM [RUNS]
set -euo pipefail
bin=$1 kvctl=$2 sim=$3 runs=${4:-100}
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }

echo "sizes (stripped, statically linked):"
for exe in "$bin"/*.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}' | sort -u | paste -sd' ')
  printf '  %-20s %6d KiB  imports: %s\n' "$(basename "$exe")" $(($(stat -c %s "$exe") / 1024)) "$dlls"
done

root=$(mktemp -d /tmp/kvctl-wbench-XXXXXX)
WINEPREFIX=$root/prefix
mkdir -p "$WINEPREFIX"
export WINEPREFIX WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
sim_pid="" wsim_pid=""
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  [[ -n $wsim_pid ]] && kill "$wsim_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

wineserver -p  # kept alive until cleanup: every program after the first starts in a fraction of a second
wineboot -i >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
pipe=korvane-bench-$$
wine "$bin/korvaned-sim.exe" --root "$root/wroot" --endpoint "npipe:$pipe" --seed 1 >"$root/wsim.log" 2>&1 &
wsim_pid=$!
KORVANE_ROOT=$root/lroot "$sim" --seed 1 >"$root/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 200); do
  wine "$bin/kvctl.exe" --endpoint "npipe:$pipe" status --json >/dev/null 2>&1 && break
  sleep 0.1
done

hyperfine -N --style basic --warmup 5 --runs "$runs" --export-json "$root/result.json" \
  -n wine "wine $bin/kvctl.exe --endpoint npipe:$pipe status --json" \
  -n linux "env KORVANE_ROOT=$root/lroot $kvctl status --json"
python3 - "$root/result.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
w, l = r["wine"], r["linux"]
print(f"kvctl.exe under Wine median {w['median']*1e3:.1f} ms; kvctl on Linux median {l['median']*1e3:.1f} ms")
print(f"ratio Wine/Linux (median): {w['median']/l['median']:.1f}")
PY
