#!/usr/bin/env bash
# kvctl status --json beside the floor (a minimal C program sending the same request) and curl --unix-socket,
# many runs of each whole process against the same simulator.
# Usage: kvctl_status.sh KVCTL KORVANED_SIM FLOOR [RUNS] [ROUNDS]
# Timings on a busy machine drift between commands, so hyperfine runs ROUNDS short rounds of all three and
# the ratios are the medians of the rounds' ratios. Prints each round's medians and then
# "ratio kvctl/floor: X" (the goal is 2 or less) and "ratio kvctl/curl: Y".
set -euo pipefail
kvctl=$1 sim=$2 floor=$3 runs=${4:-100} rounds=${5:-5}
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
for round in $(seq "$rounds"); do
  hyperfine -N --style none --warmup 10 --runs "$runs" --export-json "$root/round$round.json" \
    -n floor "$floor $sock" \
    -n kvctl "$kvctl status --json" \
    -n curl "curl -s --unix-socket $sock http://korvaned/v1/status" >/dev/null 2>"$root/hyperfine.err" ||
    { cat "$root/hyperfine.err" >&2; exit 1; }
done
python3 - "$root" "$rounds" <<'PY'
import json, statistics, sys
root, rounds = sys.argv[1], int(sys.argv[2])
ratios = {"floor": [], "curl": []}
for n in range(1, rounds + 1):
    r = {x["command"]: x for x in json.load(open(f"{root}/round{n}.json"))["results"]}
    m = {k: v["median"] * 1e3 for k, v in r.items()}
    print(f"round {n}: median floor {m['floor']:.2f} ms, kvctl {m['kvctl']:.2f} ms, curl {m['curl']:.2f} ms")
    ratios["floor"].append(m["kvctl"] / m["floor"])
    ratios["curl"].append(m["kvctl"] / m["curl"])
print(f"ratio kvctl/floor (median of rounds): {statistics.median(ratios['floor']):.2f}")
print(f"ratio kvctl/curl (median of rounds): {statistics.median(ratios['curl']):.2f}")
PY
