#!/usr/bin/env python3
"""The ghost of the best run, measured (part of make bench):

- its size per level: the track the autopilot's finish leaves in the store, each level;
- what drawing it costs a frame: the same 20 s of level 1 replayed unthrottled in a window
  (SDL's offscreen driver when there is no X display), once with the ghost of the same ride
  alongside (in view the whole time) and once with the ghost switched off (the store key "ghost"), alternately,
  SL_BENCH_RUNS times each. Two figures: the renderer's own CPU time a frame (gathering and
  OpenGL calls, from the state dump), and the whole process's CPU time a frame (with Mesa's
  software renderer that includes drawing the pixels). Goal: the ghost costs at most 5 % of a
  frame.

Usage: python3 bench/ghost.py [BIN]   (BIN defaults to build/stuntlane)
Environment: SL_BENCH_CORES (default: the last four cores), SL_BENCH_RUNS (default 3)."""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from game import ncores  # the same core-list count as the game bench

BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/stuntlane")
_cpus = sorted(os.sched_getaffinity(0))
CORES = os.environ.get("SL_BENCH_CORES") or ",".join(map(str, _cpus[-4:]))
RUNS = max(1, int(os.environ.get("SL_BENCH_RUNS", "3")))


ENV = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy", LP_NUM_THREADS=str(ncores(CORES)))


def pinned(cmd):
    return (["taskset", "-c", CORES] if shutil.which("taskset") else []) + cmd


def run(args, data=None, env=ENV):
    extra = ["--data", data] if data else []
    return subprocess.run(pinned([BIN, "--quiet"] + extra + args), env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)


def prefs(data, *args):
    return subprocess.run([BIN, "prefs"] + list(args) + ["--data", data], env=ENV, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True).stdout.strip()


def row(figure, value, base="-", goal="-"):
    print(f"ROW\t{figure}\t{value}\t{base}\t{goal}", flush=True)


def track_size(data, level):
    out = prefs(data, "get", f"GhostTrack{level}")
    kind, _, value = out.partition(" ")
    return len(value) if kind == "string" else None


def sizes(tmp):
    print("ghost size per level (the autopilot's finish; base64 text as stored, the binary is 3/4 of it)")
    print("  level  time (s)  stored (KB)")
    total = []
    for level in range(1, 10):
        data = os.path.join(tmp, f"size{level}")
        dump = os.path.join(tmp, f"size{level}.json")
        run(["--headless", "--level", str(level), "--autopilot", "--seconds", "150", "--dump-state", dump], data)
        n = track_size(data, level)
        clock = None
        try:
            for obj in json.load(open(dump))["objects"].values():
                if "ghostBestTime" in obj:
                    clock = obj["ghostBestTime"] or obj.get("GameStartTimer")
        except (OSError, ValueError, KeyError):
            pass
        if n is None:
            print(f"  {level:5}  (no finish, no track)")
            continue
        total.append(n)
        print(f"  {level:5}  {clock or 0:8.1f}  {n / 1024:11.1f}")
        row(f"ghost track size, level {level} (KB)", f"{n / 1024:.1f}", "-", "a few tens of KB")
    if total:
        print(f"  largest {max(total) / 1024:.1f} KB")


def replay_cost(rec):
    """Renderer ms a frame, process CPU ms a frame and frames, for one unthrottled replay."""
    dump = rec + ".json"
    env = dict(ENV)
    if not env.get("DISPLAY"):
        env["SDL_VIDEODRIVER"] = "offscreen"
    p = subprocess.Popen(pinned([BIN, "--quiet", "--replay", rec, "--dump-state", dump]), env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        return None
    try:
        r = json.load(open(dump))["render"]
    except (OSError, ValueError, KeyError):
        return None
    frames = r.get("framesDrawn", 0)
    if not frames or "prepareMsTotal" not in r:
        return None
    # The renderer's own thread CPU time (wall-clock timings under load are other programs' turns).
    render_ms = (r.get("cpuMsTotal") or (r["prepareMsTotal"] + r["submitMsTotal"])) / frames
    if os.environ.get("SL_GHOST_DETAIL"):  # each run's own figures
        print(f"    prepare {r['prepareMsTotal'] / frames:.3f} submit {r['submitMsTotal'] / frames:.3f} "
              f"cpu {r.get('cpuMsTotal', 0) / frames:.3f} ms, {frames} frames")
    return render_ms, 1000.0 * (ru.ru_utime + ru.ru_stime) / frames, r.get("drawCalls", 0)


def draw_cost(tmp):
    # The autopilot's own best: its ghost rides with the bike, in view the whole time (a
    # quicker run's ghost is soon ahead off the screen and costs less).
    best = os.path.join(tmp, "best")
    run(["--headless", "--level", "1", "--autopilot", "--seconds", "90"], best)
    if track_size(best, 1) is None:
        print("no best run of level 1: the draw cost is not measured")
        return
    recs = {}
    for name, off in (("with", 0), ("without", 1)):
        data = os.path.join(tmp, name)
        shutil.copytree(best, data)
        prefs(data, "set", "ghost", "int", str(off))
        recs[name] = os.path.join(tmp, name + ".rec")
        run(["--headless", "--level", "1", "--autopilot", "--seconds", "20", "--record", recs[name]], data)
    got = {"with": [], "without": []}
    for _ in range(RUNS):
        for name in ("with", "without"):
            r = replay_cost(recs[name])
            if r:
                got[name].append(r)
    if not got["with"] or not got["without"]:
        print("the replays did not draw (no window?): the draw cost is not measured")
        return
    med = {k: (statistics.median(x[0] for x in v), statistics.median(x[1] for x in v)) for k, v in got.items()}
    (rw, cw), (ro, co) = med["with"], med["without"]
    dw, do = got["with"][-1][2], got["without"][-1][2]
    print(f"drawing the ghost, level 1, 20 s replayed unthrottled, {RUNS} runs each, medians, cores {CORES}")
    print("  ms a frame              with ghost  without  the ghost's share")
    print(f"  renderer (CPU)          {rw:10.3f} {ro:8.3f}  {100 * (rw - ro) / rw:6.1f} %")
    print(f"  whole process (CPU)     {cw:10.3f} {co:8.3f}  {100 * (cw - co) / cw:6.1f} %")
    print(f"  draw calls, last frame  {dw:10.0f} {do:8.0f}")
    row("drawing the ghost, renderer CPU a frame, with / without (ms)", f"{rw:.3f}", f"{ro:.3f}",
        "<= 1.05 x without")
    row("drawing the ghost, process CPU a frame, with / without (ms)", f"{cw:.2f}", f"{co:.2f}", "<= 1.05 x without")
    row("draw calls of a level frame, with / without the ghost", f"{dw:.0f}", f"{do:.0f}", "<= 200")


def main():
    if not os.access(BIN, os.X_OK):
        print(f"no game binary at {BIN}")
        return 1
    with tempfile.TemporaryDirectory(prefix="sl-ghost-") as tmp:
        sizes(tmp)
        print()
        draw_cost(tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
