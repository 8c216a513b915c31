#!/usr/bin/env python3
"""Whole-game figures, measured by running the game: start-up, loads, memory, headless
simulation speed per level, and (where a display or Xvfb is available) windowed CPU and
frame rates. Prints ROW lines for bench/run.sh's table; details go to stderr."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/stuntlane"
ENV = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")


def run(args, data):
    """Runs the game; returns (wall seconds, peak RSS in MiB, user+sys CPU seconds, exit code)."""
    t0 = time.perf_counter()
    p = subprocess.Popen([BIN, "--quiet", "--data", data] + args, env=ENV,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    err = p.stderr.read().decode(errors="replace")
    if p.returncode != 0:
        print(f"  {' '.join(args)}: exit {p.returncode}: {err.strip()[:300]}", file=sys.stderr)
    return wall, ru.ru_maxrss / 1024.0, ru.ru_utime + ru.ru_stime, p.returncode


def windowed(args):
    """The same run in a window: the display if there is one, else a private Xvfb."""
    if os.environ.get("DISPLAY"):
        return args
    if not shutil.which("xvfb-run"):
        return None
    return ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24"] + args


def run_windowed(args, data):
    cmd = windowed([BIN, "--quiet", "--data", data] + args)
    if cmd is None:
        return None
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    # xvfb-run's children are the game and the X server; the game dominates both figures.
    return time.perf_counter() - t0, ru.ru_maxrss / 1024.0, ru.ru_utime + ru.ru_stime, os.waitstatus_to_exitcode(status)


def row(figure, value, baseline="-", goal="-"):
    print(f"ROW\t{figure}\t{value}\t{baseline}\t{goal}")


def median(xs):
    xs = sorted(xs)
    return xs[len(xs) // 2]


def main():
    tmp = tempfile.mkdtemp(prefix="sl-bench-")
    try:
        # Start to the first menu frame: a fresh store, then an existing one.
        first = []
        for i in range(5):
            d = os.path.join(tmp, f"first{i}")
            first.append(run(["--headless", "--frames", "1"], d)[0])
        later = [run(["--headless", "--frames", "1"], os.path.join(tmp, "first0"))[0] for _ in range(5)]
        row("start to first menu frame, headless, first start (s)", f"{median(first):.3f}", "-", "< 0.25")
        row("start to first menu frame, headless, later starts (s)", f"{median(later):.3f}", "-", "< 0.25")

        # Menu to level: the scene switch, timed by the engine.
        loads = []
        for _ in range(3):
            dump = os.path.join(tmp, "load.json")
            run(["--headless", "--level", "1", "--frames", "1", "--dump-state", dump], os.path.join(tmp, "load"))
            if os.path.exists(dump):
                loads.append(json.load(open(dump)).get("lastSceneLoadMs", 0))
        if loads:
            row("menu to level load (ms)", f"{median(loads):.1f}", "-", "< 150")

        # Memory, headless.
        _, rss_menu, _, _ = run(["--headless", "--seconds", "5"], os.path.join(tmp, "mem"))
        row("resident memory, headless menu (MiB)", f"{rss_menu:.0f}", "-", "-")
        _, rss_level, _, _ = run(["--headless", "--level", "1", "--seconds", "10"], os.path.join(tmp, "mem"))
        row("resident memory, headless level (MiB)", f"{rss_level:.0f}", "-", "< 80")

        # Headless simulation speed of each level ridden by the autopilot.
        game_seconds = 60.0
        for level in range(1, 10):
            wall, _, _, rc = run(["--headless", "--level", str(level), "--autopilot", "--seconds", str(game_seconds)],
                                 os.path.join(tmp, f"ride{level}"))
            if rc == 0:
                row(f"headless ride, level {level} (x real time)", f"{game_seconds / wall:.0f}", "1", ">= 150")

        # Windowed figures (Xvfb and software OpenGL when there is no display).
        w = run_windowed(["--seconds", "10"], os.path.join(tmp, "win"))
        if w and w[3] == 0:
            row("resident memory, windowed menu (MiB)", f"{w[1]:.0f}", "-", "< 100")
            row("CPU at an idle menu, windowed (cores)", f"{w[2] / w[0]:.2f}", "-", "< 0.3")
        dump = os.path.join(tmp, "wl.json")
        w = run_windowed(["--level", "1", "--autopilot", "--seconds", "10", "--dump-state", dump], os.path.join(tmp, "win"))
        if w and w[3] == 0:
            row("resident memory, windowed level (MiB)", f"{w[1]:.0f}", "-", "< 100")
            row("CPU in a level, windowed (cores)", f"{w[2] / w[0]:.2f}", "-", "<= 0.7 of the peer")
            if os.path.exists(dump):
                calls = json.load(open(dump)).get("render", {}).get("drawCalls")
                if calls is not None:
                    row("draw calls per level frame", f"{calls:.0f}", "-", "<= 200")
        rec = os.path.join(tmp, "ride.replay")
        run(["--headless", "--level", "1", "--autopilot", "--seconds", "20", "--record", rec], os.path.join(tmp, "rec"))
        if os.path.exists(rec):
            frames = 20 * 60
            w = run_windowed(["--replay", rec], os.path.join(tmp, "rec"))
            if w and w[3] == 0:
                row("unthrottled windowed replay of level 1 (fps)", f"{frames / w[0]:.0f}", "-", ">= the peer's")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
