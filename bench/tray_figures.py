#!/usr/bin/env python3
"""korvane-gui in the notification area, on the current X display (run it under xvfb-run). Prints figures and
asserts nothing.

  tray_figures.py BIN_DIR WM_CLOSE WATCHER

korvane-gui (BIN_DIR, with korvaned-sim and kvctl) signed in and connected, with the stand-in panel WATCHER
(tests/support/watcher.py, under dbus-run-session) showing its icon: resident memory with the window shown,
then while hidden to the icon (the window closed with WM_CLOSE, as a window manager's close button does), and
the time from the icon's Open to the first frame of the new window. Medians of RUNS runs (default 3), with
OPENS reopenings (default 5) in each."""

import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_figures as wf  # noqa: E402

RUNS = int(os.environ.get("RUNS", "3"))
OPENS = int(os.environ.get("OPENS", "5"))


class Panel:
    """The stand-in notification area on a session bus of its own."""

    def __init__(self, script):
        self.proc = subprocess.Popen(["dbus-run-session", "--", "/usr/bin/python3", script],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True)
        first = self.proc.stdout.readline().split()
        if len(first) != 2 or first[0] != "address":
            raise RuntimeError("the stand-in panel did not start (dbus-run-session, python3-dbus)")
        self.address = first[1]

    def ask(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def stop(self):
        self.proc.stdin.close()
        self.proc.wait()


def graphics_driver_kb(pid):
    """Resident kB of the graphics driver's code generator (Mesa's software renderer loads libLLVM, which is
    never unloaded), and the process's proportional set size (shared pages divided among their users)."""
    llvm, pss, path = 0, 0, ""
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if parts and not parts[0].endswith(":"):
                path = parts[5] if len(parts) > 5 else ""
            elif parts[0] == "Rss:" and "libLLVM" in path:
                llvm += int(parts[1])
            elif parts[0] == "Pss:":
                pss += int(parts[1])
    return llvm, pss


def window_ids():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Korvane$"], capture_output=True,
                         text=True).stdout
    return out.split()


def wait_for(check, timeout=30, what="condition"):
    deadline = time.monotonic() + timeout
    while not check():
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(0.01)


def run_once(bin_dir, wm_close, watcher):
    sim = wf.Sim(bin_dir, "1s")
    panel = Panel(watcher)
    w = None
    try:
        w = wf.Window([os.path.join(bin_dir, "korvane-gui")],
                      env={"KORVANE_ROOT": sim.root, "DBUS_SESSION_BUS_ADDRESS": panel.address})
        w.settle()
        wait_for(lambda: panel.ask("items")["items"], what="the icon")
        sim.kvctl("connect", "DE")
        time.sleep(1.5)
        out = {"shown": wf.memory_kb(w.proc.pid)}
        opens = []
        for i in range(OPENS + 1):
            ids = window_ids()
            if not ids:
                raise RuntimeError("no window to close")
            subprocess.run([wm_close, ids[0]], check=True)
            wait_for(lambda: not window_ids(), what="the window to close")
            time.sleep(3)  # what a hidden program settles to
            if i == 0:
                out["hidden"] = wf.memory_kb(w.proc.pid)
                out["hidden"]["LLVM"], out["hidden"]["Pss"] = graphics_driver_kb(w.proc.pid)
            before = w.stats().get("first_frame_ns")
            started = time.monotonic_ns()
            panel.ask("activate")
            wait_for(lambda: w.stats().get("first_frame_ns", before) != before, what="the reopened window")
            opens.append((w.stats()["first_frame_ns"] - started) / 1e6)
            time.sleep(0.5)
        out["open_ms"] = statistics.median(opens[1:])  # the first reopening also warms the caches
        out["first_open_ms"] = opens[0]
        return out
    finally:
        if w:
            w.stop()
        panel.stop()
        sim.stop()


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    bin_dir, wm_close, watcher = sys.argv[1:]
    runs = [run_once(bin_dir, wm_close, watcher) for _ in range(RUNS)]
    med = lambda f: statistics.median(f(r) for r in runs)
    mb = wf.mb
    print(f"gui_shown_rss_mb {mb(med(lambda r: r['shown']['VmRSS'])):.1f}  "
          f"(anon {mb(med(lambda r: r['shown']['RssAnon'])):.1f}, file {mb(med(lambda r: r['shown']['RssFile'])):.1f})")
    print(f"gui_hidden_rss_mb {mb(med(lambda r: r['hidden']['VmRSS'])):.1f}  "
          f"(anon {mb(med(lambda r: r['hidden']['RssAnon'])):.1f}, file {mb(med(lambda r: r['hidden']['RssFile'])):.1f})"
          f"  goal <= 15")
    print(f"gui_hidden_rss_without_llvm_mb {mb(med(lambda r: r['hidden']['VmRSS'] - r['hidden']['LLVM'])):.1f}  "
          f"(libLLVM {mb(med(lambda r: r['hidden']['LLVM'])):.1f}, kept loaded by the software renderer; "
          f"pss {mb(med(lambda r: r['hidden']['Pss'])):.1f})")
    print(f"gui_open_from_icon_ms {med(lambda r: r['open_ms']):.0f}  (first reopening "
          f"{med(lambda r: r['first_open_ms']):.0f})  goal <= 300; median of {RUNS} runs x {OPENS} opens")


if __name__ == "__main__":
    main()
