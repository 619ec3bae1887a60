#!/usr/bin/env python3
"""Figures of the desktop programs' windows on the current X display (run it under xvfb-run). Prints figures and
asserts nothing.

  window_figures.py memory BLANK PROGRAM [ARGS...]
      resident memory of PROGRAM once its frames settled, beside the blank Dear ImGui window BLANK on the same
      display: median of RUNS runs (default 3) each.

The programs' windows publish their frame counters to the file named by KORVANE_FRAME_STATS."""

import os
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("RUNS", "3"))


def read_stats(path):
    try:
        with open(path) as f:
            return {k: float(v) for k, v in (line.split() for line in f if line.strip())}
    except (FileNotFoundError, ValueError):
        return {}


def memory_kb(pid):
    """VmRSS, RssAnon and RssFile of a process, in kB."""
    out = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "RssAnon", "RssFile"):
                out[key] = int(value.split()[0])
    return out


class Window:
    """A program whose window publishes frame counters."""

    def __init__(self, argv, env=None):
        self.dir = tempfile.TemporaryDirectory(prefix="korvane-figures-")
        self.stats_path = os.path.join(self.dir.name, "frames")
        full_env = dict(os.environ, KORVANE_FRAME_STATS=self.stats_path, **(env or {}))
        self.started_ns = time.monotonic_ns()
        self.proc = subprocess.Popen(argv, env=full_env, stdout=subprocess.DEVNULL)

    def stats(self):
        return read_stats(self.stats_path)

    def frames(self):
        return int(self.stats().get("frames", 0))

    def settle(self, quiet=1.0, timeout=60):
        """Waits until the window drew its first frame and then drew nothing for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError(f"{self.proc.args[0]} ended with status {self.proc.returncode}")
            n = self.frames()
            if n != last:
                last, since = n, time.monotonic()
            elif n > 0 and time.monotonic() - since >= quiet:
                return n
            time.sleep(0.05)
        raise RuntimeError(f"{self.proc.args[0]} kept drawing for {timeout} s")

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.dir.cleanup()


def blank_memory(blank):
    proc = subprocess.Popen([blank], stdout=subprocess.PIPE, text=True)
    try:
        if proc.stdout.readline().strip() != "ready":
            raise RuntimeError(f"{blank} did not draw")
        time.sleep(1.0)
        return memory_kb(proc.pid)
    finally:
        proc.terminate()
        proc.wait()


def program_memory(argv):
    w = Window(argv)
    try:
        w.settle()
        return memory_kb(w.proc.pid)
    finally:
        w.stop()


def mb(kb):
    return kb / 1024


def memory(blank, argv):
    name = os.path.basename(argv[0])
    blanks, progs = [], []
    for _ in range(RUNS):
        blanks.append(blank_memory(blank))
        progs.append(program_memory(argv))
    med = lambda runs, key: statistics.median(r[key] for r in runs)
    b, p = med(blanks, "VmRSS"), med(progs, "VmRSS")
    print(f"{name}_rss_mb {mb(p):.1f}  blank {mb(b):.1f}  above_blank {mb(p - b):.1f}  "
          f"(anon above {mb(med(progs, 'RssAnon') - med(blanks, 'RssAnon')):.1f}, "
          f"file above {mb(med(progs, 'RssFile') - med(blanks, 'RssFile')):.1f}; median of {RUNS})")


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "memory":
        memory(sys.argv[2], sys.argv[3:])
        return
    print(__doc__, file=sys.stderr)
    sys.exit(2)


if __name__ == "__main__":
    main()
