#!/usr/bin/env python3
"""Headless ride speed and ride fingerprints.

  bench/ride_speed.py [BIN] [--core N] [--runs N] [--levels 1,2,...] [--versus BIN2]
      Rides every level with the autopilot, headless, pinned to one core, and prints per level the
      simulated time over the wall time of the same run (median of the runs), the CPU time, and
      the physics step's cost second by second (from SL_STEP_TRACE): its first, middle and last
      thirds in microseconds a step, which stay level when bodies that stop mattering cost nothing.
      With --versus, a second binary's runs are taken in turn with the first's, so that a change
      in the machine's load weighs on both alike.

  bench/ride_speed.py [BIN] --fingerprint [--jobs N] [--variants N] [--out FILE]
      Rides every level with the autopilot and with N human-like riders (some with continues) and
      prints two hashes a ride of its end state: the ride (the clock, the bike's and rider's
      bodies, every script's state, the log, the score) and the level's loose pieces (every other
      body's position and velocity), and one of bench_ride_feel's output: two builds that print
      the same lines ride exactly alike. Whether a body is asleep is left out, so a change to
      sleeping shows only where it moves something.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The checkout's content, so that copies of the binary kept elsewhere ride the same levels.
ENV = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy",
           STUNTLANE_CONTENT=os.environ.get("STUNTLANE_CONTENT") or
           os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "content"))


def end_state(path):
    """The dump without the load's wall time and which bodies sleep, split in two: the ride (the
    clock, the bike and rider, every script's state, the log) and the level's loose pieces
    (every other body)."""
    d = json.load(open(path))
    d.pop("lastSceneLoadMs", None)
    pieces = {}
    for k, o in list(d.get("objects", {}).items()):
        o.pop("sleeping", None)
        if "velocity" in o and not k.startswith("Bike"):
            pieces[k] = d["objects"].pop(k)
    return (json.dumps(d, sort_keys=True, separators=(",", ":")),
            json.dumps(pieces, sort_keys=True, separators=(",", ":")))


def ride(bin_path, level, rider, tmp, core=None, trace=None):
    tag = f"{level}-{rider.replace(' ', '_')}"
    data = os.path.join(tmp, "data-" + tag)
    dump = os.path.join(tmp, "dump-" + tag + ".json")
    args = [bin_path, "--quiet", "--headless", "--data", data, "--level", str(level), "--seconds", "60",
            "--dump-state", dump] + rider.split()
    if core is not None:
        args = ["taskset", "-c", str(core)] + args
    env = dict(ENV)
    if trace:
        env["SL_STEP_TRACE"] = trace
    t0 = time.perf_counter()
    p = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    err = p.stderr.read().decode(errors="replace")
    rc = os.waitstatus_to_exitcode(status)
    shutil.rmtree(data, ignore_errors=True)
    if rc != 0 or not os.path.exists(dump):
        return {"ok": False, "why": f"exit {rc}: {err.strip()[:200]}"}
    state, pieces = end_state(dump)
    sim = json.loads(state)["time"]
    os.remove(dump)
    return {"ok": True, "wall": wall, "cpu": ru.ru_utime + ru.ru_stime, "sim": sim,
            "hash": hashlib.sha256(state.encode()).hexdigest()[:16],
            "pieces": hashlib.sha256(pieces.encode()).hexdigest()[:16]}


def fingerprint(a):
    riders = ["--autopilot"]
    for v in range(a.variants):
        riders.append(f"--rider human --rider-variant {v}" + (" --rider-continues 3" if v % 3 == 2 else ""))
    jobs = [(lvl, r) for lvl in a.levels for r in riders]
    lines = []
    with tempfile.TemporaryDirectory() as tmp, concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        futs = {pool.submit(ride, a.bin, lvl, r, tmp): (lvl, r) for lvl, r in jobs}
        feel_bin = os.path.join(os.path.dirname(a.bin), "bench_ride_feel")
        feel = pool.submit(subprocess.run, [feel_bin], env=ENV, capture_output=True, text=True) \
            if os.access(feel_bin, os.X_OK) else None
        for f, (lvl, r) in sorted(futs.items(), key=lambda kv: jobs.index(kv[1])):
            res = f.result()
            lines.append(f"level {lvl} {r:45s} " +
                         (f"t {res['sim']:8.3f} ride {res['hash']} pieces {res['pieces']}" if res["ok"] else "FAILED " + res["why"]))
        if feel:
            out = feel.result().stdout
            lines.append(f"bench_ride_feel {hashlib.sha256(out.encode()).hexdigest()[:16]}")
    total = hashlib.sha256("\n".join(lines).encode()).hexdigest()[:16]
    lines.append(f"all {total}")
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    if a.out:
        open(a.out, "w").write(text)


def thirds(trace):
    """Microseconds a physics step in the first, middle and last third of the ride's seconds."""
    rows = []
    for line in open(trace):
        parts = line.split()
        if len(parts) >= 3 and parts[1] != "0":
            rows.append(float(parts[2]) / float(parts[1]))
    if len(rows) < 3:
        return None
    n = len(rows) // 3
    return [statistics.mean(rows[:n]), statistics.mean(rows[n:len(rows) - n]), statistics.mean(rows[-n:])]


def speed(a):
    bins = [a.bin] + ([a.versus] if a.versus else [])
    print(f"headless autopilot rides on core {a.core}, medians of {a.runs}" +
          (f"; runs of {bins[0]} (a) and {bins[1]} (b) taken in turn" if a.versus else ""))
    print(f"{'level':>5} {'':1} {'sim s':>7} {'wall s':>7} {'cpu s':>7} {'x real':>7}   step us: first  mid  last third")
    with tempfile.TemporaryDirectory() as tmp:
        for lvl in a.levels:
            runs = {b: [] for b in bins}
            cuts = {b: [] for b in bins}
            for k in range(a.runs):
                for b in bins:
                    trace = os.path.join(tmp, f"trace{lvl}-{k}.txt")
                    r = ride(b, lvl, "--autopilot", tmp, core=a.core, trace=trace)
                    if not r["ok"]:
                        print(f"{lvl:>5} failed: {r['why']}")
                        continue
                    runs[b].append(r)
                    if os.path.exists(trace):
                        c = thirds(trace)
                        if c:
                            cuts[b].append(c)
                        os.remove(trace)
            for tag, b in zip("ab", bins):
                if not runs[b]:
                    continue
                wall = statistics.median(r["wall"] for r in runs[b])
                cpu = statistics.median(r["cpu"] for r in runs[b])
                sim = runs[b][0]["sim"]
                x = statistics.median(r["sim"] / r["wall"] for r in runs[b])
                steps = ""
                if cuts[b]:
                    steps = "  ".join(f"{statistics.median(c[i] for c in cuts[b]):5.1f}" for i in range(3))
                print(f"{lvl:>5} {tag if a.versus else '':1} {sim:7.2f} {wall:7.3f} {cpu:7.3f} {x:7.0f}   {steps}")
                if b == bins[-1]:
                    print(f"ROW\theadless ride, level {lvl} (x real time)\t{x:.0f}\t-\t>= 150")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("bin", nargs="?", default="build/stuntlane")
    p.add_argument("--fingerprint", action="store_true")
    p.add_argument("--versus", help="a second binary, ridden in turn with the first")
    p.add_argument("--core", type=int, default=5)
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--jobs", type=int, default=3)
    p.add_argument("--variants", type=int, default=6)
    p.add_argument("--levels", default="1,2,3,4,5,6,7,8,9")
    p.add_argument("--out")
    a = p.parse_args()
    a.bin = os.path.abspath(a.bin)
    a.versus = os.path.abspath(a.versus) if a.versus else None
    a.levels = [int(x) for x in a.levels.split(",")]
    if a.fingerprint:
        fingerprint(a)
    else:
        speed(a)


if __name__ == "__main__":
    main()
