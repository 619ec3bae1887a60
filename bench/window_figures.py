#!/usr/bin/env python3
"""Figures of the desktop programs' windows on the current X display (run it under xvfb-run). Prints figures and
asserts nothing.

  window_figures.py memory BLANK PROGRAM [ARGS...]
      resident memory of PROGRAM once its frames settled, beside the blank Dear ImGui window BLANK on the same
      display: median of RUNS runs (default 3) each.

  window_figures.py gui BIN_DIR PORTAL
      korvane-gui against korvaned-sim (both in BIN_DIR, with kvctl and bench_blank_window), signed in, on the
      home screen: time to the first frame, frames while idling disconnected, frames per second and
      main-thread CPU per frame while connected, resident memory above the blank window; with the desktop's
      animations on and off (PORTAL: the stand-in settings portal, run under dbus-run-session). Medians of
      RUNS runs.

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


def blank_memory(blank, env=None):
    proc = subprocess.Popen([blank], stdout=subprocess.PIPE, text=True, env=dict(os.environ, **(env or {})))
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


class Portal:
    """The stand-in settings portal on a session bus of its own, saying whether animations are on."""

    def __init__(self, script, animations):
        self.proc = subprocess.Popen(
            ["dbus-run-session", "--", "/usr/bin/python3", script, "true" if animations else "false"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.proc.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("the stand-in settings portal did not start (dbus-run-session, python3-dbus)")

    def stop(self):
        self.proc.stdin.close()
        self.proc.wait()


class Sim:
    """korvaned-sim in a fresh root, signed in, with the introduction already seen by the desktop application."""

    def __init__(self, bin_dir, stats_interval):
        self.dir = tempfile.TemporaryDirectory(prefix="korvane-figures-root-")
        self.root = self.dir.name
        os.makedirs(os.path.join(self.root, "state"))
        with open(os.path.join(self.root, "state", "gui.json"), "w") as f:
            f.write('{"seen_onboarding": true}\n')
        self.bin_dir = bin_dir
        self.proc = subprocess.Popen(
            [os.path.join(bin_dir, "korvaned-sim"), "--root", self.root, "--signed-in", "--seed", "1",
             "--stats-interval", stats_interval], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sock = os.path.join(self.root, "run", "korvaned.sock")
        deadline = time.monotonic() + 20
        while not os.path.exists(sock):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise RuntimeError("korvaned-sim did not start")
            time.sleep(0.05)

    def kvctl(self, *args):
        subprocess.run([os.path.join(self.bin_dir, "kvctl"), *args], env=dict(os.environ, KORVANE_ROOT=self.root),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=True)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.dir.cleanup()


def count_frames(w, seconds):
    """Frames drawn and main-thread CPU spent in them during the next `seconds`."""
    a = w.stats()
    time.sleep(seconds)
    b = w.stats()
    frames = int(b.get("frames", 0) - a.get("frames", 0))
    return frames, (b.get("cpu_ms", 0) - a.get("cpu_ms", 0))


def gui_run(bin_dir, portal_script, animations, stats_interval, env=None, memory_only=False):
    """One korvane-gui session: start, idle disconnected, connect, idle connected."""
    sim = Sim(bin_dir, stats_interval)
    portal = Portal(portal_script, animations)
    w = None
    try:
        w = Window([os.path.join(bin_dir, "korvane-gui")],
                   env={"KORVANE_ROOT": sim.root, "DBUS_SESSION_BUS_ADDRESS": portal.address, **(env or {})})
        out = {}
        w.settle()
        if memory_only:
            return memory_kb(w.proc.pid)["VmRSS"]
        out["first_frame_ms"] = (w.stats()["first_frame_ns"] - w.started_ns) / 1e6
        out["idle_frames"], _ = count_frames(w, 5)
        out["idle_rss"] = memory_kb(w.proc.pid)["VmRSS"]
        sim.kvctl("connect", "DE")
        time.sleep(1.5)  # the reveal settles in 320 ms
        frames, cpu = count_frames(w, 5)
        out["connected_fps"] = frames / 5
        out["cpu_ms_per_frame"] = cpu / frames if frames else 0
        out["connected_rss"] = memory_kb(w.proc.pid)["VmRSS"]
        return out
    finally:
        if w:
            w.stop()
        portal.stop()
        sim.stop()


def gui(bin_dir, portal_script):
    blank = statistics.median(blank_memory(os.path.join(bin_dir, "bench_blank_window"))["VmRSS"]
                              for _ in range(RUNS))
    med = lambda runs, key: statistics.median(r[key] for r in runs)
    on = [gui_run(bin_dir, portal_script, True, "1s") for _ in range(RUNS)]
    print(f"korvane-gui first_frame_ms {med(on, 'first_frame_ms'):.0f}  (process start to the first frame shown)")
    print(f"korvane-gui idle_frames {med(on, 'idle_frames'):.0f}  (5 s on the home screen, disconnected; goal 0)")
    print(f"korvane-gui rss_above_blank_mb {mb(med(on, 'idle_rss') - blank):.1f} disconnected, "
          f"{mb(med(on, 'connected_rss') - blank):.1f} connected  (blank window {mb(blank):.1f}; goal <= 25)")
    print(f"korvane-gui connected_fps {med(on, 'connected_fps'):.1f}  (animations on: the glow breathes)")
    print(f"korvane-gui cpu_ms_per_frame {med(on, 'cpu_ms_per_frame'):.2f}  (main thread, 1120 x 740, connected)")
    for stats, what in (("1h", "only the clock"), ("1s", "the clock and traffic counters every second")):
        off = [gui_run(bin_dir, portal_script, False, stats) for _ in range(RUNS)]
        print(f"korvane-gui connected_fps {med(off, 'connected_fps'):.1f}  (animations off; {what} change; goal <= 1)")
    # The software renderer compiles a shader for every new drawing state with LLVM, which the blank window,
    # drawing nothing, never does. Its renderer without a compiler tells the application's own share.
    soft = {"GALLIUM_DRIVER": "softpipe"}
    blank_soft = statistics.median(blank_memory(os.path.join(bin_dir, "bench_blank_window"), soft)["VmRSS"]
                                   for _ in range(RUNS))
    gui_soft = statistics.median(gui_run(bin_dir, portal_script, True, "1s", soft, memory_only=True)
                                 for _ in range(RUNS))
    print(f"korvane-gui rss_above_blank_mb {mb(gui_soft - blank_soft):.1f} disconnected, under softpipe  "
          f"(no shader compiler: llvmpipe's compiled shaders account for the rest)")
    print(f"(medians of {RUNS} runs)")


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "memory":
        memory(sys.argv[2], sys.argv[3:])
        return
    if len(sys.argv) == 4 and sys.argv[1] == "gui":
        gui(sys.argv[2], sys.argv[3])
        return
    print(__doc__, file=sys.stderr)
    sys.exit(2)


if __name__ == "__main__":
    main()
