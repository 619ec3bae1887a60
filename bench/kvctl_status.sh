#!/usr/bin/env bash
# kvctl status --json against curl --unix-socket on the same simulator, many runs of each whole process.
# Usage: kvctl_status.sh KVCTL KORVANED_SIM [RUNS]
# Prints hyperfine's summary and "ratio kvctl/curl: X" (below 1: kvctl is faster).
set -euo pipefail
kvctl=$1 sim=$2 runs=${3:-500}
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }

root=$(mktemp -d /tmp/kvctl-bench-XXXXXX)
sim_pid=""
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

KORVANE_ROOT=$root "$sim" --seed 1 >"$root/sim.log" 2>&1 &
sim_pid=$!
sock=$root/run/korvaned.sock
for _ in $(seq 100); do [[ -S $sock ]] && break; sleep 0.05; done
[[ -S $sock ]] || { echo "the simulator did not start:" >&2; cat "$root/sim.log" >&2; exit 1; }

export KORVANE_ROOT=$root
hyperfine -N --style basic --warmup 30 --runs "$runs" --export-json "$root/result.json" \
  -n kvctl "$kvctl status --json" \
  -n curl "curl -s --unix-socket $sock http://korvaned/v1/status"
python3 - "$root/result.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
k, c = r["kvctl"], r["curl"]
print(f"kvctl mean {k['mean']*1e3:.2f} ms, median {k['median']*1e3:.2f} ms")
print(f"curl  mean {c['mean']*1e3:.2f} ms, median {c['median']*1e3:.2f} ms")
print(f"ratio kvctl/curl (median): {k['median']/c['median']:.2f}")
PY
