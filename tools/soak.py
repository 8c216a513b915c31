#!/usr/bin/env python3
"""Soak: the autopilot plays many runs across all levels, under the sanitizers.

Each run is one process: `stuntlane --headless --level L --autopilot --seed S`, levels in
shuffled rounds of the nine, seeds drawn from --seed. A run passes when it exits 0, prints
no sanitizer report (AddressSanitizer, LeakSanitizer at exit, UBSan's "runtime error:") and
ends within its time limit. Memory: each run's peak RSS (from wait4's rusage) is compared
with the first runs of the same level; a run well above them fails.

Then one long process plays level after level through the menus by a scenario script:
levels 1..9 from a fresh folder, then 7, 8 and 9 over and over (the card strip keeps the
newest cards in view). Its RSS is read at a marker after every level; from the second round
on it must stay flat. ASan holds freed memory in a quarantine of up to 256 MB, which makes
RSS climb for reasons of its own, so the curve is judged on a build without sanitizers
(--plain-binary, or --binary when that is one); the sanitized long run still checks for
errors and leaks.

Usage: soak.py --binary build-soak/stuntlane [--plain-binary build/stuntlane] [--runs 500]
       [--minutes M] [--jobs N] [--seed 1] [--long-levels 60]
Rerun one run: stuntlane --headless --level L --autopilot --seed S --data DIR
"""
import argparse
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

SANITIZER = re.compile(r"(ERROR: (Address|Leak|Memory|Thread)Sanitizer|WARNING: AddressSanitizer|"
                       r"SUMMARY: (Address|UndefinedBehavior|Leak)Sanitizer|runtime error:|"
                       r"AddressSanitizer:DEADLYSIGNAL)")
OUTCOME = re.compile(r"Autopilot: (finish|crash|stopped)")
RUN_LIMIT_S = 120  # game seconds: every level ends (finish or crash) well within this
WALL_LIMIT_S = 600  # a run still going after this is hung
# A run's peak RSS may exceed the first runs of its level by this much before it counts as
# growth (seeds change the ride, so the allocations differ a little).
RSS_SLACK = 0.10
RSS_SLACK_KB = 8 * 1024
# The long run after its first round: RSS at the last marker over the first after the same
# level. The game keeps its log (up to 20000 lines), the ad stand-in's calls (up to 10000)
# and the analytics events in memory for state dumps; until those caps are reached they add
# some tens of KB a level (heaptrack: the log and the ad log). A scene, a physics world or
# a level's meshes kept alive would add hundreds of KB or more a level.
LONG_SLACK_KB = 2 * 1024
LONG_BUDGET_KB_PER_LEVEL = 64
LONG_ROUND = [7, 8, 9]
BLOCK_S = 80.0  # script seconds given to each level: the longest takes about 60 with its panel


def sanitized(binary):
    # Read in pieces: a child's peak RSS starts from its parent's RSS at the fork, so this
    # process must stay small.
    mark, tail = b"__asan_init", b""
    with open(binary, "rb") as f:
        while chunk := f.read(1 << 20):
            if mark in tail + chunk:
                return True
            tail = chunk[-len(mark):]
    return False


def sanitizer_env():
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    if "detect_leaks" not in asan:
        asan = (asan + ":" if asan else "") + "detect_leaks=1"
    env["ASAN_OPTIONS"] = asan
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    return env


def run_process(cmd, err_path, env, on_start=None):
    """Runs cmd with stderr to err_path; returns (exit code, peak RSS in KB, wall seconds,
    timed out). Waits with wait4 for the child's own resource use."""
    t0 = time.perf_counter()
    with open(err_path, "wb") as err:
        p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err, env=env)
    timed_out = threading.Event()

    def hang():
        timed_out.set()
        try:
            os.kill(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    watchdog = threading.Timer(WALL_LIMIT_S, hang)
    watchdog.start()
    try:
        if on_start:
            on_start(p)
        _, status, usage = os.wait4(p.pid, 0)
    finally:
        watchdog.cancel()
    p.returncode = os.waitstatus_to_exitcode(status)  # keeps Popen from waiting again
    return p.returncode, usage.ru_maxrss, time.perf_counter() - t0, timed_out.is_set()


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode(errors="replace")


def problems_of(code, text, timed_out):
    out = []
    if timed_out:
        out.append(f"hung: killed after {WALL_LIMIT_S} s")
    elif code < 0:
        out.append(f"died of signal {signal.Signals(-code).name}")
    elif code != 0:
        out.append(f"exit code {code}")
    reports = [line for line in text.splitlines() if SANITIZER.search(line)]
    if reports:
        out.append("sanitizer: " + " | ".join(reports[:3]))
    return out


# --- the runs -----------------------------------------------------------------------------


def plan_runs(count, seed, levels):
    rng = random.Random(f"soak:{seed}")
    runs = []
    while len(runs) < count:
        order = list(levels)
        rng.shuffle(order)
        for level in order:
            if len(runs) < count:
                runs.append({"index": len(runs), "level": level, "seed": rng.randrange(1, 1 << 31)})
    return runs


def one_run(binary, work, env, run, slots):
    data = slots.acquire()
    try:
        err = os.path.join(work, f"run-{run['index']}.err")
        cmd = [binary, "--headless", "--level", str(run["level"]), "--autopilot", "--data", data,
               "--seed", str(run["seed"]), "--seconds", str(RUN_LIMIT_S)]
        code, rss, wall, hung = run_process(cmd, err, env)
    finally:
        slots.release(data)
    text = read_text(err)
    m = OUTCOME.findall(text)
    run.update(code=code, rss=rss, wall=wall, outcome=m[-1] if m else "none", problems=problems_of(code, text, hung))
    if not m and not run["problems"]:
        run["problems"].append(f"the autopilot reported no end of the level in {RUN_LIMIT_S} s of play")
    if run["problems"]:
        keep = os.path.join(work, "failed")
        os.makedirs(keep, exist_ok=True)
        shutil.move(err, os.path.join(keep, f"run-{run['index']}-level-{run['level']}-seed-{run['seed']}.err"))
    else:
        os.unlink(err)
    return run


class Slots:
    """One data folder per run at a time, so that parallel runs do not share a store; each
    folder carries its progress from run to run, as a player's would."""

    def __init__(self, work, n):
        self.free = [os.path.join(work, f"data-{i}") for i in range(n)]
        self.lock = threading.Lock()

    def acquire(self):
        with self.lock:
            return self.free.pop()

    def release(self, d):
        with self.lock:
            self.free.append(d)


def judge_rss(runs):
    """Flags runs whose peak RSS is above the first runs of their level."""
    by_level = {}
    for r in sorted(runs, key=lambda r: r["index"]):
        by_level.setdefault(r["level"], []).append(r)
    for rs in by_level.values():
        base = max(r["rss"] for r in rs[:3])
        for r in rs[3:]:
            if r["rss"] > base * (1 + RSS_SLACK) + RSS_SLACK_KB:
                r["problems"].append(f"peak RSS {mb(r['rss'])} above the first runs of the level ({mb(base)})")
    return by_level


def mb(kb):
    return f"{kb / 1024:.1f} MB"


def slope_per_100(rs):
    """Least-squares growth of peak RSS in KB per 100 runs of the level."""
    if len(rs) < 3:
        return 0.0
    xs = [r["index"] for r in rs]
    ys = [r["rss"] for r in rs]
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    return 100 * sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx else 0.0


# --- the long run -------------------------------------------------------------------------


def long_plan(n):
    plan = list(range(1, 10))[:n]
    while len(plan) < n:
        plan.append(LONG_ROUND[(len(plan) - 9) % len(LONG_ROUND)])
    return plan


def long_script(plan, marks):
    """The menus' route: consent, career, a card; "next" on the complete panel back to the
    level selection, which shows the newest unlocked card. The first finish of level 4
    gives the free bike and opens the garage: back, career."""
    acts = [(0.3, "tap Yes"), (0.8, "tap career")]
    t = 1.5
    for n, level in enumerate(plan):
        acts.append((t, f"tap LevelCard{level}"))
        # The autopilot ends the program 4 s after the finish and the panel opens at 2 s:
        # a tap a second hits that window. A crash ends the program, and the route with it.
        for s in range(25, 78):
            acts.append((t + s, "tap next"))
        acts.append((t + 78.5, f"dump {marks}/mark-{n}.json"))
        if level == 4 and n == 3:
            acts += [(t + 79.0, "tap back"), (t + 79.3, "tap career")]
        t += BLOCK_S
    acts.append((t + 5.0, "quit"))
    acts.sort(key=lambda a: a[0])
    return "".join(f"{a:.2f} {verb}\n" for a, verb in acts)


def vm_rss(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return None


def long_run(binary, work, env, levels, seed, label):
    d = os.path.join(work, f"long-{label}")
    data, marks = os.path.join(d, "data"), os.path.join(d, "marks")
    os.makedirs(marks)
    plan = long_plan(levels)
    script = os.path.join(d, "route.txt")
    with open(script, "w") as f:
        f.write(long_script(plan, marks))
    # No rate-us prompt in the way of the cards; no ad stand-in's interstitial either.
    subprocess.run([binary, "prefs", "set", "RateUsClicked", "int", "1", "--data", data], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    samples = []
    ended = threading.Event()

    def watch(p):
        # Polls /proc, never the child itself: a poll() could reap it before wait4 does.
        def loop():
            n = 0
            while not ended.is_set() and n < len(plan):
                if os.path.exists(os.path.join(marks, f"mark-{n}.json")):
                    rss = vm_rss(p.pid)
                    if rss is not None:
                        samples.append((n, plan[n], rss))
                    n += 1
                else:
                    time.sleep(0.002)

        threading.Thread(target=loop, daemon=True).start()

    err = os.path.join(d, "stderr.txt")
    cmd = [binary, "--headless", "--autopilot", "--data", data, "--seed", str(seed), "--script", script,
           "--ad-fill-rate", "0"]
    code, peak, wall, hung = run_process(cmd, err, env, on_start=watch)
    ended.set()
    text = read_text(err)
    res = {"label": label, "levels": len(plan), "code": code, "peak": peak, "wall": wall, "samples": samples,
           "problems": problems_of(code, text, hung), "dir": d}
    outcomes = OUTCOME.findall(text)
    res["finished"] = outcomes.count("finish")
    res["crashed"] = outcomes.count("crash")
    if len(outcomes) < len(plan):
        res["problems"].append(f"played {len(outcomes)} of {len(plan)} levels: the route lost its way "
                               f"(see {err})")
    res["rerun"] = " ".join(cmd)  # on a folder where "RateUsClicked" was set to 1 first
    return res


def judge_long(res):
    """From the second round on, RSS must not grow: the last marker against the first."""
    s = res["samples"]
    start = 9 + len(LONG_ROUND) - 1  # after the first repeat of the round: every scene seen twice
    tail = [x for x in s if x[0] >= start]
    if len(tail) < 2 * len(LONG_ROUND):
        res["verdict"] = "too short to judge"
        return
    same = [x for x in tail if x[1] == tail[0][1]]  # markers after the same level
    first, last = same[0][2], same[-1][2]
    grow = last - first
    xs = [x[0] for x in tail]
    ys = [x[2] for x in tail]
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    allowed = LONG_SLACK_KB + LONG_BUDGET_KB_PER_LEVEL * (same[-1][0] - same[0][0])
    res["verdict"] = (f"RSS after level {tail[0][1]}: {mb(first)} at level #{same[0][0] + 1}, {mb(last)} at "
                      f"#{same[-1][0] + 1} ({grow / 1024:+.1f} MB, allowed {allowed / 1024:.1f}; "
                      f"trend {slope:+.0f} KB a level)")
    if grow > allowed or slope > LONG_BUDGET_KB_PER_LEVEL:
        res["problems"].append("memory grows over the long run: " + res["verdict"])


# --- main ---------------------------------------------------------------------------------


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True, help="the stuntlane binary (built with SL_SANITIZE=ON)")
    ap.add_argument("--plain-binary", help="a build without sanitizers, for the long run's memory curve")
    ap.add_argument("--runs", type=int, default=500, help="number of runs (default 500)")
    ap.add_argument("--minutes", type=float, help="stop starting runs after this many minutes")
    ap.add_argument("--levels", default="1-9", help="levels to play: 1-9, or a list like 1,2,3")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=max(1, min(6, (os.cpu_count() or 2) // 2)))
    ap.add_argument("--long-levels", type=int, default=60, help="levels in the long run (0: none)")
    ap.add_argument("--keep", metavar="DIR", help="work in DIR and keep it")
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    plain = os.path.abspath(a.plain_binary) if a.plain_binary else None
    for b in filter(None, [binary, plain]):
        if not os.access(b, os.X_OK):
            sys.exit(f"soak: {b}: not an executable")
    if "-" in a.levels:
        lo, hi = map(int, a.levels.split("-"))
        levels = list(range(lo, hi + 1))
    else:
        levels = [int(x) for x in a.levels.split(",")]
    env = sanitizer_env()
    asan = sanitized(binary)
    if a.keep:
        os.makedirs(a.keep, exist_ok=True)
    work = tempfile.mkdtemp(prefix="soak-", dir=a.keep)
    print(f"soak: {binary} ({'ASan/UBSan' if asan else 'no sanitizers'}), seed {a.seed}, {a.jobs} at once, "
          f"ASAN_OPTIONS={env['ASAN_OPTIONS']}")
    t0 = time.perf_counter()

    runs = plan_runs(a.runs, a.seed, levels)
    deadline = t0 + a.minutes * 60 if a.minutes else None
    slots = Slots(work, a.jobs)
    done = []
    lock = threading.Lock()

    def job(run):
        if deadline and time.perf_counter() > deadline:
            return None
        r = one_run(binary, work, env, run, slots)
        with lock:
            done.append(r)
            if r["problems"]:
                print(f"FAIL run {r['index']}: level {r['level']} seed {r['seed']}: {'; '.join(r['problems'])}",
                      flush=True)
            elif len(done) % 50 == 0:
                print(f"  {len(done)} runs, {time.perf_counter() - t0:.0f} s", flush=True)
        return r

    with ThreadPoolExecutor(a.jobs) as ex:
        list(ex.map(job, runs))
    run_seconds = time.perf_counter() - t0

    by_level = judge_rss(done)
    print(f"\n{'level':>5} {'runs':>5} {'finish':>6} {'crash':>5} {'failed':>6} {'RSS first':>10} {'last':>9} "
          f"{'max':>9} {'median':>9} {'trend/100 runs':>15} {'wall s':>7}")
    for level in sorted(by_level):
        rs = by_level[level]
        rss = [r["rss"] for r in rs]
        print(f"{level:5} {len(rs):5} {sum(r['outcome'] == 'finish' for r in rs):6} "
              f"{sum(r['outcome'] == 'crash' for r in rs):5} {sum(bool(r['problems']) for r in rs):6} "
              f"{mb(rss[0]):>10} {mb(rss[-1]):>9} {mb(max(rss)):>9} {mb(statistics.median(rss)):>9} "
              f"{slope_per_100(rs) / 1024:+12.1f} MB {statistics.fmean(r['wall'] for r in rs):7.2f}")
    ordered = sorted(done, key=lambda r: r["index"])
    failed_runs = [r for r in ordered if r["problems"]]
    if ordered:
        print(f"all: {len(ordered)} runs in {run_seconds / 60:.1f} min, {len(failed_runs)} failed; peak RSS "
              f"first {mb(ordered[0]['rss'])}, last {mb(ordered[-1]['rss'])}, max {mb(max(r['rss'] for r in ordered))}"
              f" (level {max(ordered, key=lambda r: r['rss'])['level']})")
    if len(done) < len(runs):
        print(f"stopped after {a.minutes} min: {len(done)} of {len(runs)} runs")
    for r in failed_runs:
        print(f"  failed run {r['index']}: level {r['level']} seed {r['seed']}: {'; '.join(r['problems'])}")
        print(f"    rerun: {binary} --headless --level {r['level']} --autopilot --seed {r['seed']} --data DIR")

    longs = []
    if a.long_levels > 0:
        kinds = [(binary, "sanitized" if asan else "plain")]
        if plain and asan:
            kinds.append((plain, "plain"))
        for b, label in kinds:
            res = long_run(b, work, env, a.long_levels, a.seed, label)
            if label == "plain":
                judge_long(res)
            else:
                res["verdict"] = "memory not judged: ASan's quarantine keeps freed blocks"
            longs.append(res)
            print(f"\nlong run ({label}): {res['levels']} levels in one process, {res['finished']} finished, "
                  f"{res['crashed']} crashed, {res['wall']:.1f} s, exit {res['code']}, peak RSS {mb(res['peak'])}")
            if res["samples"]:
                pts = res["samples"]
                step = max(1, len(pts) // 12)
                print("  RSS after level: " + ", ".join(f"#{n + 1} L{lv} {kb / 1024:.1f}" for n, lv, kb in
                                                        pts[::step] + ([pts[-1]] if (len(pts) - 1) % step else [])))
            print(f"  {res['verdict']}")
            for p in res["problems"]:
                print(f"  FAIL: {p}")
            if res["problems"]:
                print(f"  rerun (its folder and route are kept): {res['rerun']}")

    failed = len(failed_runs) + sum(bool(r["problems"]) for r in longs)
    total = len(done) + len(longs)
    print(f"time {(time.perf_counter() - t0) / 60:.1f} min")
    if failed:
        print(f"failures are kept under {work}")
    elif not a.keep:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{total - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
