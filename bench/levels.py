#!/usr/bin/env python3
"""The level curve, measured: every level ridden by many variants of the human-like rider
(--rider human) and once by the autopilot. Prints one table, a row per level:

  finish     share of the variants that reach the finish in one go (no continue)
  3/2/1/0    the time stars of the finishing runs
  clock      the finishers' clock, best and median (s), against the star budget T of the
             level time table and the latest clock that gets three stars (T - P, and the
             lag of the bar behind the clock)
  gap air    air time of the biggest gap: the longest flight off a lip over water at 9 m/s,
             from the course's shape (tools/content/levelgen.py)
  air seen   the longest air of a run, median over the runs
  cps        course checkpoints ("signal") and respawn points ("checkpoint") on the level
  with cont. share of the variants that reach the finish when a crash may be followed by a
             tap back to the last respawn point, up to --continues times (3)
  autopilot  its clock and stars (it guards the courses in CI)
  throttle   finishes with the throttle key alone, held from 13 start moments 0 to 3.6 s
  ends       how the other runs ended: crash, fail (water), stuck
--where lists where each of those runs ended (the frame's x, with c, f, s or t for its end).

    python3 bench/levels.py [BINARY] [--variants N] [--jobs J] [--levels 1,4,9] [--csv FILE]
                            [--budgets] [--write-budgets] [--continues N] [--where]

--budgets proposes each level's star budget from the finishers' clocks: three stars by the
clock of the best quarter (the best half on levels 1 to 3), two by the median, one for every
finisher and the autopilot; --write-budgets puts them into content/levels/levelN.json (then
run tools/make_scenes.py).
"""
import argparse
import math
import json
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))
ENV = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")
LINE = re.compile(r"(HumanRider|Autopilot): (\w+) after [\d.]+ s, clock ([\d.]+) s")
AIR = re.compile(r"longest air ([\d.]+) s")
AT = re.compile(r"frame at \(([-\d.]+), ([-\d.]+)\)")
USED = re.compile(r"continues (\d+)")


def ride(binary, level, rider, variant, tmp, continues=0):
    tag = "%s-%d-%d-%d" % (rider, level, variant, continues)
    data, dump = os.path.join(tmp, tag), os.path.join(tmp, tag + ".json")
    cmd = [binary, "--headless", "--quiet", "--level", str(level), "--data", data, "--seconds", "240",
           "--dump-state", dump] + CONTENT
    cmd += ["--rider", "human", "--rider-variant", str(variant)] if rider == "human" else ["--autopilot"]
    if continues:
        cmd += ["--rider-continues", str(continues)]
    subprocess.run(cmd, env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out = {"end": "timeout", "clock": None, "stars": None, "air": 0.0}
    try:
        d = json.load(open(dump))
    except (OSError, ValueError):
        out["end"] = "no dump"
        return out
    for line in d.get("log", []):
        m = LINE.match(line)
        if m:
            out["end"], out["clock"] = m.group(2), float(m.group(3))
            at = AT.search(line)
            out["x"] = float(at.group(1)) if at else None
            out["y"] = float(at.group(2)) if at else None
            air = AIR.search(line)
            out["air"] = float(air.group(1)) if air else 0.0
            used = USED.search(line)
            out["continues"] = int(used.group(1)) if used else 0
    s = d.get("prefs", {}).get("star%d" % (level - 1))
    if out["end"] == "finish" and s:
        out["stars"] = int(s["value"])
    return out


def throttle_only(binary, level, start, tmp):
    """Throttle held from `start` seconds (the up key), nothing else: did it finish?"""
    tag = "throttle-%d-%.1f" % (level, start)
    data, dump, script = (os.path.join(tmp, tag + ext) for ext in ("", ".json", ".txt"))
    with open(script, "w") as f:
        f.write("%.2f keydown up\n" % start)
    subprocess.run([binary, "--headless", "--quiet", "--level", str(level), "--data", data, "--seconds", "120",
                    "--script", script, "--dump-state", dump] + CONTENT, env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    try:
        d = json.load(open(dump))
    except (OSError, ValueError):
        return False
    panel = d.get("objects", {}).get("Canvas/LevelCompletePanel", {})
    return bool(panel.get("activeInHierarchy"))


CONTENT = []  # --content DIR, for measuring other courses than the committed ones
THROTTLE_STARTS = [0.3 * k for k in range(13)]  # from the countdown's start to past "GO!"


def course_figures(level):
    """(biggest gap air at 9 m/s, signals, respawn points, T, P) from the level's description."""
    import levelgen
    content = CONTENT[1] if CONTENT else os.path.join(ROOT, "content")
    desc = levelgen.load(os.path.join(content, "levels", "level%d.json" % level))
    c = levelgen.Course(desc, level - 1)
    best = 0.0
    for lip in c.launches:
        t = flight_time(c, lip, 9.0)
        if t is None:
            continue
        x_land = lip[0] + 9.0 * t
        if any(lip[0] < g0 < x_land for g0, _, _ in c.gaps):
            best = max(best, t)
    props = desc.get("props", [])
    return (best, sum(p[0] == "signal" for p in props), sum(p[0] == "checkpoint" for p in props),
            desc.get("time"), desc.get("perfect"))


def flight_time(c, lip, speed, dt=0.005):
    import math
    x, y, a = lip
    vx, vy = speed * math.cos(a), speed * math.sin(a)
    t = 0.0
    while t < 10:
        x, y, vy, t = x + vx * dt, y + vy * dt, vy - 9.81 * dt, t + dt
        if t > 0.08:
            g = c.ground_after(x, y + 0.5)
            if g is not None and y <= g[0]:
                return t
        if y < -80:
            return None
    return None


def stars_at(clock, T, P, dt=1.0 / 60):
    """The stars the bar gives a finish at `clock`, as the game computes them: the clock counts
    whole seconds, the bar eases towards (T - seconds) / T by the frame time each frame and is
    read at the finish against P / T (three) and P / 2T (two)."""
    fill, t = 1.0, 0.0
    while t < clock - 1e-9:
        t += dt
        target = (T - math.floor(t)) / T
        fill += (target - fill) * dt
    fill = max(0.0, min(1.0, fill))
    return 3 if fill >= P / T else 2 if fill >= P / (2 * T) else 1 if fill > 0 else 0


def three_star_line(T, P):
    """The latest finishing clock that still gets three stars (the bar lags the clock)."""
    lo, hi = 0.0, float(T)
    if stars_at(lo, T, P) < 3:
        return None
    while hi - lo > 0.005:
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if stars_at(mid, T, P) == 3 else (lo, mid)
    return lo


def budget(level, clocks, auto_clock):
    """(T, P) for these finishing clocks: one star for every finisher and the autopilot, three
    for the best quarter at most (the best half on levels 1 to 3). T is whole seconds (the
    time table's format); P, a float of the scene, goes in tenths, so the three-star line can
    fall between two close clocks."""
    share = 0.5 if level <= 3 else 0.25
    T = int(math.ceil(max(list(clocks) + [auto_clock or 0]))) + 3
    # a larger P asks for a quicker run: the least one that lets in no more than the share
    best = round(T * 0.7, 1)
    for tenths in range(int(T * 7), 0, -1):
        P = tenths / 10.0
        # a few hundredths of margin: the game's bar ends a little fuller than this one
        if sum(stars_at(c - 0.03, T, P) == 3 for c in clocks) > share * len(clocks):
            break
        best = P
    return T, best


def median(xs):
    xs = sorted(xs)
    return xs[len(xs) // 2] if xs else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary", nargs="?", default=os.path.join(ROOT, "build", "stuntlane"))
    ap.add_argument("--variants", type=int, default=40)
    ap.add_argument("--jobs", type=int, default=5)
    ap.add_argument("--continues", type=int, default=3,
                    help="the runs that crash are ridden again, going back to the last checkpoint up to N times")
    ap.add_argument("--levels", default="1,2,3,4,5,6,7,8,9")
    ap.add_argument("--csv", help="every run, one a line")
    ap.add_argument("--content", help="ride the content in this folder (default: the game's own)")
    ap.add_argument("--budgets", action="store_true", help="propose star budgets from the runs")
    ap.add_argument("--where", action="store_true", help="list where the runs that did not finish ended")
    ap.add_argument("--write-budgets", action="store_true", help="and write them into the level files")
    a = ap.parse_args()
    if a.content:
        CONTENT[:] = ["--content", a.content]
    levels = [int(x) for x in a.levels.split(",")]
    tmp = tempfile.mkdtemp(prefix="sl-levels-")
    jobs = [(lv, "human", v) for lv in levels for v in range(a.variants)] + [(lv, "autopilot", 0) for lv in levels]
    with ThreadPoolExecutor(a.jobs) as pool:
        results = list(pool.map(lambda j: (j, ride(a.binary, j[0], j[1], j[2], tmp)), jobs))
        throttle = {lv: sum(pool.map(lambda s: throttle_only(a.binary, lv, s, tmp), THROTTLE_STARTS))
                    for lv in levels}
        # A run is the same up to its first crash, so only the crashed ones are ridden again.
        again = [j for j, r in results if j[1] == "human" and r["end"] == "crash"] if a.continues else []
        more = dict(pool.map(lambda j: (j, ride(a.binary, j[0], j[1], j[2], tmp, a.continues)), again))
    subprocess.run(["rm", "-rf", tmp])
    if a.csv:
        with open(a.csv, "w") as f:
            f.write("level,rider,variant,end,clock,stars,air,x,y\n")
            for (lv, who, v), r in results:
                f.write("%d,%s,%d,%s,%s,%s,%.2f,%s,%s\n" % (lv, who, v, r["end"], r["clock"], r["stars"], r["air"],
                                                          r.get("x"), r.get("y")))

    print("| level | finish | 3/2/1/0 stars | clock best / median (s) | T / 3-star by (s) | gap air (s) "
          "| air seen (s) | cps signal+respawn | with continues | autopilot | throttle only | other ends |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for lv in levels:
        runs = [r for (l, who, _), r in results if l == lv and who == "human"]
        auto = next(r for (l, who, _), r in results if l == lv and who == "autopilot")
        fin = [r for r in runs if r["end"] == "finish"]
        stars = [sum(r["stars"] == k for r in fin) for k in (3, 2, 1, 0)]
        clocks = sorted(r["clock"] for r in fin)
        ends = {}
        for r in runs:
            if r["end"] != "finish":
                ends[r["end"]] = ends.get(r["end"], 0) + 1
        gap, sig, cps, T, P = course_figures(lv)
        rescued = sum(more[j]["end"] == "finish" for j in more if j[0] == lv)
        fin_c = len(fin) + rescued
        cont = "%.0f%%" % (100.0 * fin_c / max(1, len(runs))) if a.continues else "-"
        print("| %d | %d/%d (%.0f%%) | %s | %s | %s / %s | %.2f | %.2f | %d+%d | %s | %s | %d/%d | %s |" % (
            lv, len(fin), len(runs), 100.0 * len(fin) / max(1, len(runs)), "/".join(map(str, stars)),
            "%.1f / %.1f" % (clocks[0], median(clocks)) if clocks else "-",
            T, "%.2f" % three_star_line(T, P) if T and P else "-", gap, median([r["air"] for r in runs]) or 0, sig, cps,
            cont, "%s %.1f s, %s*" % (auto["end"], auto["clock"] or 0, auto["stars"]) if auto["end"] == "finish"
            else auto["end"], throttle[lv], len(THROTTLE_STARTS),
            ", ".join("%s %d" % kv for kv in sorted(ends.items())) or "-"))


    if a.where:
        print()
        for lv in levels:
            # each end where the frame was, its kind by letter: c crash, f fail (water), s stuck, t timeout
            ends = sorted((r.get("x") or 0, r["end"][0]) for (l, who, _), r in results
                          if l == lv and who == "human" and r["end"] != "finish")
            auto = next(r for (l, who, _), r in results if l == lv and who == "autopilot")
            print("level %d: ended at x = %s; autopilot %s at %s" % (lv, " ".join("%.0f%s" % e for e in ends),
                                                                  auto["end"], auto.get("x")))
    if a.budgets or a.write_budgets:
        print()
        print("| level | finishers | proposed T | P | three stars up to (s) | now T / P |")
        print("|---|---|---|---|---|---|")
        for lv in levels:
            clocks = [r["clock"] for (l, who, _), r in results if l == lv and who == "human" and r["end"] == "finish"]
            auto = next(r for (l, who, _), r in results if l == lv and who == "autopilot")
            _, _, _, T0, P0 = course_figures(lv)
            if len(clocks) < 4:
                print("| %d | %d | - | - | - | %s / %s |" % (lv, len(clocks), T0, P0))
                continue
            T, P = budget(lv, clocks, auto["clock"] if auto["end"] == "finish" else None)
            print("| %d | %d | %d | %g | %.2f | %s / %s |" % (lv, len(clocks), T, P, three_star_line(T, P), T0, P0))
            if a.write_budgets:
                write_budget(lv, T, P)


def write_budget(level, T, P):
    path = os.path.join(ROOT, "content", "levels", "level%d.json" % level)
    text = open(path).read()
    line = '"time": %d, "perfect": %g' % (T, P)
    new = re.sub(r'"time": *\d+, *"perfect": *[\d.]+', line, text, count=1)
    if new == text and line not in text:
        raise SystemExit("%s: no \"time\": T, \"perfect\": P line to rewrite" % path)
    open(path, "w").write(new)


if __name__ == "__main__":
    main()
