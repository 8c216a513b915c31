#!/usr/bin/env python3
"""Kill test of the settings store: SIGKILL the game at random moments and check what survived.

The game plays a chain of levels headless with the autopilot (coins, stars, unlocks), each
run on the data folder the previous one left. Each trial copies the folder as it stood
before one level, starts that level with --commit-log, kills it with SIGKILL at a moment
drawn from a seeded generator, and then checks that:
  - settings.db opens with SQLite and `PRAGMA integrity_check` says "ok" (the other
    SQLite files of the folder too);
  - it holds exactly the state rebuilt from the commit log: "start" plus the changes of
    every committed frame, or that plus the last pending frame's changes when the kill
    fell between its "pending" and "committed" lines;
  - the game itself reopens the folder (`stuntlane prefs list`) without setting the file
    aside as damaged, and lists the same values.

Kill moments: before the store exists, while a fresh folder's store is being created, at a
time drawn over the whole run or its end (the close checkpoints the log into the file), and
just after a chosen frame's "pending" line, so that kills land inside commits.

A new best: one trial in five rides level 1 again, with a rider quicker than the autopilot
whose best the folder holds, and is killed around the commit of the frame that stores the
new best run (its ghost track and its splits, two keys). Besides the checks above, the
store must then hold the old best or the new one, both keys of the same run, never a mix.

Usage: kill_test.py --binary build/stuntlane [--count 500] [--seed 1] [--jobs N]
Rerun one trial: kill_test.py --binary ... --seed S --trial I --keep DIR
"""
import argparse
import json
import math
import multiprocessing
import os
import random
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse

STORE = "settings.db"
RUN_LIMIT_S = 90  # game seconds; the autopilot quits on its own two seconds after the end

# Share of each way of choosing the kill moment.
MODES = [("start", 0.10), ("create", 0.10), ("commit", 0.20), ("wal", 0.15), ("uniform", 0.35), ("late", 0.10)]

PHASES = [
    ("no-store", "before the store file existed"),
    ("no-trace", "store opening, before the trace began"),
    ("before-commit", "before the first commit"),
    ("in-commit", "between pending and committed"),
    ("after-commit", "after a committed frame"),
    ("after-last", "after the run's last commit (closing)"),
]


# --- values -------------------------------------------------------------------------------


def f32(x):
    """x rounded to a 32-bit float (the store's floats are float32 widened to double)."""
    if math.isnan(x) or math.isinf(x):
        return x
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def same_value(a, b):
    """Compares two (type, value) pairs; floats as float32. The trace writes NaN and the
    infinities as JSON null (kept as None here), so None matches any non-finite float;
    and it cannot tell -0 from 0, so neither does this."""
    if a[0] != b[0]:
        return False
    if a[0] != "float":
        return a[1] == b[1]
    x, y = a[1], b[1]
    if x is None or y is None:
        other = y if x is None else x
        return other is None or not math.isfinite(other)
    if math.isnan(x) or math.isnan(y):
        return math.isnan(x) and math.isnan(y)
    return f32(x) == f32(y)


def same_state(a, b):
    return a.keys() == b.keys() and all(same_value(a[k], b[k]) for k in a)


def from_trace(v):
    """A value of the commit log: {"int": n} | {"float": x} | {"string": s}."""
    (kind, x), = v.items()
    if kind == "int":
        return ("int", int(x))
    if kind == "float":
        return ("float", None if x is None else float(x))
    if kind == "string":
        return ("string", x)
    raise ValueError(f"unknown value kind {kind!r}")


def show_value(v):
    return f"{v[0]} {v[1]!r}" if v is not None else "(absent)"


def diff_states(want, got):
    lines = []
    for k in sorted(set(want) | set(got)):
        a, b = want.get(k), got.get(k)
        if a is None or b is None or not same_value(a, b):
            lines.append(f"    {k}: expected {show_value(a)}, found {show_value(b)}")
    return lines


# --- the commit log -----------------------------------------------------------------------


class Trace:
    """What a (possibly cut) commit log says the store must hold."""

    def __init__(self, text):
        self.started = False
        self.committed = {}  # start plus every committed frame's changes
        self.pending = None  # changes written to the log but not yet reported committed
        self.pending_frame = None
        self.commits = 0
        self.failed_commits = 0  # a pending line followed by another: the commit failed
        self.cut_line = False  # a last line without its newline (cannot happen: one write a line)
        lines = text.split("\n")
        if lines and lines[-1] != "":
            self.cut_line = True
        for line in lines[:-1]:
            word, _, rest = line.partition(" ")
            if word == "start":
                self.started = True
                self.committed = {k: from_trace(v) for k, v in json.loads(rest).items()}
            elif word == "pending":
                frame, _, changes = rest.partition(" ")
                if self.pending is not None:
                    self.failed_commits += 1  # its changes stay pending with the new ones
                else:
                    self.pending = {}
                self.pending.update(json.loads(changes))
                self.pending_frame = int(frame)
            elif word == "committed":
                if self.pending is None:
                    raise ValueError(f"'committed' without 'pending': {line!r}")
                apply_changes(self.committed, self.pending)
                self.pending = None
                self.commits += 1
            else:
                raise ValueError(f"unknown commit log line: {line!r}")

    def with_pending(self):
        s = dict(self.committed)
        apply_changes(s, self.pending or {})
        return s


def apply_changes(state, changes):
    for k, v in changes.items():
        if v is None:
            state.pop(k, None)
        else:
            state[k] = from_trace(v)


# --- reading a store ----------------------------------------------------------------------


def copy_store(src_dir, dst_dir, name):
    """Copies a database with its log and shared-memory files, as they are on disk."""
    os.makedirs(dst_dir, exist_ok=True)
    for suffix in ("", "-wal", "-shm"):
        p = os.path.join(src_dir, name + suffix)
        if os.path.exists(p):
            shutil.copy2(p, os.path.join(dst_dir, name + suffix))


def read_store(path):
    """Returns (opened, integrity_ok, values or None, problem)."""
    uri = "file:" + urllib.parse.quote(os.path.abspath(path)) + "?mode=rw"
    try:
        con = sqlite3.connect(uri, uri=True, isolation_level=None)
    except sqlite3.Error as e:
        return False, False, None, f"cannot open: {e}"
    try:
        try:
            rows = con.execute("PRAGMA integrity_check").fetchall()
        except sqlite3.Error as e:
            return False, False, None, f"cannot read: {e}"
        if rows != [("ok",)]:
            return True, False, None, f"integrity_check: {rows[:5]}"
        has = con.execute("SELECT count(*) FROM sqlite_master WHERE name = 'prefs'").fetchone()[0]
        values = {}
        if has:
            for key, tag, value in con.execute("SELECT key, type, value FROM prefs"):
                if tag == 1 and isinstance(value, int):
                    values[key] = ("int", value)
                elif tag == 2 and (value is None or isinstance(value, (int, float))):
                    values[key] = ("float", math.nan if value is None else float(value))
                elif tag == 3 and isinstance(value, str):
                    values[key] = ("string", value)
                else:
                    return True, True, None, f"key {key!r} has type tag {tag!r} and value {value!r}"
        return True, True, values, ""
    finally:
        con.close()


def integrity_only(path):
    uri = "file:" + urllib.parse.quote(os.path.abspath(path)) + "?mode=rw"
    try:
        con = sqlite3.connect(uri, uri=True, isolation_level=None)
        try:
            return con.execute("PRAGMA integrity_check").fetchall() == [("ok",)]
        finally:
            con.close()
    except sqlite3.Error:
        return False


def game_listing(binary, data_dir):
    """The store as the game reads it: (values or None, problem)."""
    try:
        r = subprocess.run([binary, "prefs", "list", "--data", data_dir], capture_output=True, text=True,
                           timeout=60, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "prefs list timed out"
    if r.returncode != 0:
        return None, f"prefs list exit {r.returncode}: {r.stderr.strip()[:300]}"
    aside = [n for n in os.listdir(data_dir) if n.startswith(STORE + ".corrupt")]
    if aside:
        return None, f"the game set the store aside as damaged: {aside}; {r.stderr.strip()[:300]}"
    values = {}
    for line in r.stdout.split("\n")[:-1]:
        # A key or text that could be misread is printed as a JSON string.
        try:
            if line.startswith('"'):
                key, end = json.JSONDecoder().raw_decode(line)
                sep, rest = line[end:end + 3], line[end + 3:]
            else:
                key, sep, rest = line.partition(" = ")
        except ValueError:
            return None, f"prefs list printed {line!r}"
        kind, _, text = rest.partition(" ")
        if sep != " = " or kind not in ("int", "float", "string"):
            return None, f"prefs list printed {line!r}"
        if kind == "string" and text.startswith('"'):
            text = json.loads(text)
        if kind == "int":
            values[key] = ("int", int(text))
        elif kind == "float":
            values[key] = ("float", float(text))
        else:
            values[key] = ("string", text)
    return values, ""


# --- running the game ---------------------------------------------------------------------


AUTOPILOT = ("--autopilot",)
BEST_LEVEL = 1
BEST_KEYS = ("GhostTrack%d" % BEST_LEVEL, "GhostSplits%d" % BEST_LEVEL)  # a best run: its track and splits
BEST_EVERY = 5  # every fifth trial kills around a new best


def game_command(binary, level, seed, data_dir, log, rider=AUTOPILOT):
    return [binary, "--headless", "--level", str(level), *rider, "--data", data_dir,
            "--seconds", str(RUN_LIMIT_S), "--seed", str(seed), "--quiet", "--commit-log", log]


def spin(seconds):
    """Waits with a busy loop: sleep() is far too coarse for the delays inside a commit."""
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        pass


def wait_for_file(p, path):
    while not os.path.exists(path):
        if p.poll() is not None:
            return False
    return True


def wait_for_growth(p, path, size, timeout):
    """Spins until the file at path is no longer `size` bytes long (the commit is writing
    its frames to the log). False if the game ended or nothing changed in time."""
    end = time.perf_counter() + timeout
    while time.perf_counter() < end:
        try:
            if os.stat(path).st_size != size:
                return True
        except FileNotFoundError:
            pass
        if p.poll() is not None:
            return False
    return False


def file_size(path):
    try:
        return os.stat(path).st_size
    except FileNotFoundError:
        return -1


def wait_for_pending(p, log, n):
    """Spins until the log holds its n-th "pending" line. False if the game ended first."""
    if not wait_for_file(p, log):
        return False
    fd = os.open(log, os.O_RDONLY)
    try:
        seen, tail = 0, b""
        while True:
            chunk = os.read(fd, 1 << 16)
            if chunk:
                tail += chunk
                *done, tail = tail.split(b"\n")
                seen += sum(1 for line in done if line.startswith(b"pending "))
                if seen >= n:
                    return True
            elif p.poll() is not None:
                return False
    finally:
        os.close(fd)


class Timeline:
    """When the events of a run happened, seen from outside by polling (seconds)."""

    def __init__(self):
        self.store = None  # settings.db appeared
        self.trace = None  # the "start" line was written
        self.end = None
        self.last_line = None  # the log's last line was written
        self.pendings = 0


def timed_run(binary, level, seed, data_dir, log, rider=AUTOPILOT):
    """Runs the game to its end, watching when the store and the trace appear."""
    tl = Timeline()
    err_file = tempfile.TemporaryFile()  # not a pipe: nobody reads it while the game runs
    t0 = time.perf_counter()
    p = subprocess.Popen(game_command(binary, level, seed, data_dir, log, rider), stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=err_file)
    store = os.path.join(data_dir, STORE)
    size = 0
    while p.poll() is None:
        now = time.perf_counter() - t0
        if tl.store is None and os.path.exists(store):
            tl.store = now
        n = file_size(log)
        if n > 0 and tl.trace is None:
            tl.trace = now
        if n != size:
            size, tl.last_line = n, now
        time.sleep(0.0002)
    tl.end = time.perf_counter() - t0
    err_file.seek(0)
    err = err_file.read().decode(errors="replace")
    err_file.close()
    if p.returncode != 0:
        raise RuntimeError(f"level {level} seed {seed}: the game exited with {p.returncode}\n{err[-2000:]}")
    with open(log) as f:
        tl.pendings = f.read().count("\npending ")
    return tl


# --- preparing the chain ------------------------------------------------------------------


def prepare(binary, work, levels, seed):
    """Plays levels 1..levels on one folder, keeping a copy of it before each level.
    Returns the calibration: per level the run time, its commits and the folder's contents."""
    rng = random.Random(f"prep:{seed}")
    chain = os.path.join(work, "chain")
    os.makedirs(chain)
    stages = []
    for level in range(1, levels + 1):
        snap = os.path.join(work, f"before-level-{level}")
        shutil.copytree(chain, snap)
        contents = {}
        if os.path.exists(os.path.join(snap, STORE)):
            tmp = os.path.join(work, "read")
            copy_store(snap, tmp, STORE)
            opened, ok, contents, problem = read_store(os.path.join(tmp, STORE))
            shutil.rmtree(tmp)
            if not (opened and ok and contents is not None):
                raise RuntimeError(f"the chain's store before level {level} is unreadable: {problem}")
        log = os.path.join(work, f"prep-{level}.log")
        tl = timed_run(binary, level, rng.randrange(1, 1 << 31), chain, log)
        stages.append({"level": level, "dir": snap, "contents": contents, "run": tl.end, "store": tl.store,
                       "trace": tl.trace, "pendings": max(1, tl.pendings),
                       "tail": tl.end - (tl.last_line or 0)})
    return stages


def read_contents(work, folder):
    tmp = os.path.join(work, "read")
    copy_store(folder, tmp, STORE)
    opened, ok, contents, problem = read_store(os.path.join(tmp, STORE))
    shutil.rmtree(tmp)
    if not (opened and ok and contents is not None):
        raise RuntimeError(f"the store in {folder} is unreadable: {problem}")
    return contents


def best_writes(log):
    """The pending lines (1-based) of a commit log that write a best run's keys, with what they write."""
    found = []
    with open(log) as f:
        n = 0
        for line in f:
            if not line.startswith("pending "):
                continue
            n += 1
            changes = json.loads(line.split(" ", 2)[2])
            if any(k in changes for k in BEST_KEYS):
                found.append((n, changes))
    return found


def prepare_best(binary, work, seed):
    """A folder holding the autopilot's best of level BEST_LEVEL, and a rider (and seed) that
    beats it: the stage of the new-best trials. None when no rider tried beats it."""
    folder = os.path.join(work, "best-old")
    os.makedirs(folder)
    timed_run(binary, BEST_LEVEL, seed, folder, os.path.join(work, "best-old.log"))
    contents = read_contents(work, folder)
    if not all(k in contents for k in BEST_KEYS):
        raise RuntimeError(f"the autopilot's finish of level {BEST_LEVEL} stored no best run ({BEST_KEYS})")
    for variant in range(1, 7):
        rider = ("--rider", "human", "--rider-variant", str(variant))
        trial_dir = os.path.join(work, f"best-try-{variant}")
        shutil.copytree(folder, trial_dir)
        log = os.path.join(work, f"best-try-{variant}.log")
        tl = timed_run(binary, BEST_LEVEL, seed, trial_dir, log, rider)
        writes = best_writes(log)
        shutil.rmtree(trial_dir)
        if not writes:
            continue
        n, changes = writes[-1]
        new = tuple(from_trace(changes[k]) if changes.get(k) is not None else None for k in BEST_KEYS)
        if any(v is None for v in new):
            raise RuntimeError(f"the new best of level {BEST_LEVEL} was not stored whole: {sorted(changes)}")
        return {"level": BEST_LEVEL, "dir": folder, "contents": contents, "run": tl.end, "store": tl.store,
                "trace": tl.trace, "pendings": max(1, tl.pendings), "tail": tl.end - (tl.last_line or 0),
                "rider": rider, "seed": seed, "best_line": n, "old": tuple(contents[k] for k in BEST_KEYS),
                "new": new}
    return None


# --- one trial ----------------------------------------------------------------------------


def trial(args):
    binary, work, seed, index, stages, keep = args
    rng = random.Random(f"{seed}:{index}")
    r = rng.random()
    for mode, share in MODES:
        r -= share
        if r < 0:
            break
    best = stages[-1] if stages[-1].get("rider") else None
    if best and index % BEST_EVERY == BEST_EVERY - 1:
        mode = "best"
    # A fresh folder for the store's creation, and for half the kills at the very start.
    fresh_only = mode == "create" or (mode == "start" and rng.random() < 0.5)
    chain = [s for s in stages if not s.get("rider")]
    stage = best if mode == "best" else chain[0] if fresh_only else rng.choice(chain)
    level = stage["level"]
    game_seed = rng.randrange(1, 1 << 31)
    if mode == "best":
        game_seed = stage["seed"]  # the ride that was seen to beat the old best
    fresh = level == 1 and mode != "best"
    res = {"index": index, "mode": mode, "level": level, "seed": game_seed, "fresh": fresh, "killed": False,
           "phase": None, "opened": False, "integrity": False, "others_ok": True, "match": None,
           "game_ok": False, "problems": [], "levels": len(stages)}

    root = os.path.join(work, f"trial-{index}")
    data = os.path.join(root, "data")
    log = os.path.join(root, "commit.log")
    shutil.copytree(stage["dir"], data)
    store = os.path.join(data, STORE)

    p = subprocess.Popen(game_command(binary, level, game_seed, data, log, stage.get("rider", AUTOPILOT)),
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    t0 = time.perf_counter()
    alive = True
    if mode == "start":
        # Anywhere from exec to the trace's first line, the store's opening among it
        # (times from the chain's own run of this level).
        when = rng.uniform(0, (stage["trace"] or 0.03) * 1.1)
        res["detail"] = f"at {when * 1e3:.2f} ms"
        time.sleep(max(0.0, when - (time.perf_counter() - t0)))
    elif mode == "create":
        # The store file appears, is switched to WAL, gets its table: kill in that window.
        window = max(1e-4, ((stage["trace"] or 0.03) - (stage["store"] or 0.02)) * 1.5)
        delay = 10 ** rng.uniform(-6, math.log10(window))
        res["detail"] = f"{delay * 1e6:.0f} us after settings.db appeared"
        alive = wait_for_file(p, store)
        if alive:
            spin(delay)
    elif mode == "commit":
        n = rng.randint(1, stage["pendings"])
        delay = 0.0 if rng.random() < 0.3 else 10 ** rng.uniform(-6, -3.3)
        res["detail"] = f"{delay * 1e6:.0f} us after pending line {n}"
        alive = wait_for_pending(p, log, n)
        if alive:
            spin(delay)
    elif mode == "best":
        # Around the commit of the new best: just before its pending line, inside the commit,
        # or just after it.
        n = stage["best_line"]
        r2 = rng.random()
        if r2 < 0.15:
            n, delay = n - 1, 10 ** rng.uniform(-6, -3.3)
        elif r2 < 0.75:
            delay = 0.0 if r2 < 0.35 else 10 ** rng.uniform(-6.5, -3.3)
        else:
            delay = 10 ** rng.uniform(-3.3, -1.7)  # by then the commit has mostly ended
        res["detail"] = f"{delay * 1e6:.1f} us after pending line {n} (the new best is line {stage['best_line']})"
        alive = n < 1 or wait_for_pending(p, log, n)
        if alive:
            spin(delay)
    elif mode == "wal":
        # After the n-th pending line, the moment SQLite's log grows: inside the commit,
        # between its frames, or just after its commit frame and before "committed".
        n = rng.randint(1, stage["pendings"])
        delay = 0.0 if rng.random() < 0.5 else 10 ** rng.uniform(-7, -4.7)
        alive = wait_for_pending(p, log, n)
        grew = alive and wait_for_growth(p, store + "-wal", file_size(store + "-wal"), 0.02)
        res["detail"] = (f"{delay * 1e6:.1f} us after the log grew, at pending line {n}" if grew else
                         f"no log growth seen after pending line {n}")
        if alive:
            spin(delay)
    elif mode == "late":
        # After the run's last commit: its last two seconds of play, then the close, which
        # checkpoints SQLite's log into the file and deletes the log.
        delay = rng.uniform(0, 1.2 * stage["tail"])
        res["detail"] = f"{delay * 1e3:.1f} ms after pending line {stage['pendings']}"
        alive = wait_for_pending(p, log, stage["pendings"])
        if alive:
            time.sleep(delay)
    else:
        when = rng.uniform(0, 1.0) * stage["run"]
        res["detail"] = f"at {when * 1e3:.1f} ms"
        time.sleep(max(0.0, when - (time.perf_counter() - t0)))
    if alive and p.poll() is None:
        os.kill(p.pid, signal.SIGKILL)
    p.wait()
    res["killed"] = p.returncode == -signal.SIGKILL
    if not res["killed"] and p.returncode != 0:
        res["problems"].append(f"the game exited with {p.returncode} before its kill")

    try:
        check(binary, root, data, log, stage, res)
    except Exception as e:  # a checker fault is a failed trial, not a crash of the whole run
        res["problems"].append(f"checker error: {type(e).__name__}: {e}")
    res["passed"] = not res["problems"]
    if res["passed"] and not keep:
        shutil.rmtree(root, ignore_errors=True)
    res["dir"] = root
    return res


def check(binary, root, data, log, stage, res):
    store = os.path.join(data, STORE)
    text = ""
    if os.path.exists(log):
        with open(log) as f:
            text = f.read()
    trace = Trace(text)
    if trace.cut_line:
        res["problems"].append("the commit log ends in a cut line")
    if trace.failed_commits:
        res["problems"].append(f"{trace.failed_commits} commit(s) failed (pending without committed)")
    if not os.path.exists(store):
        res["phase"] = "no-store"
    elif not trace.started:
        res["phase"] = "no-trace"
    elif trace.pending is not None:
        res["phase"] = "in-commit"
    elif trace.commits == 0:
        res["phase"] = "before-commit"
    elif trace.commits >= stage["pendings"]:
        res["phase"] = "after-last"
    else:
        res["phase"] = "after-commit"

    if trace.started:
        candidates = [("without", trace.committed)]
        if trace.pending is not None:
            candidates.append(("with", trace.with_pending()))
    else:
        # Killed before the trace began: the store must be as the folder held it.
        candidates = [("without", stage["contents"])]

    if res["phase"] == "no-store":
        if trace.started:
            res["problems"].append("the trace began but there is no store file")
        res["opened"] = res["integrity"] = True
        got = {}
    else:
        raw = os.path.join(root, "raw")  # the files as the kill left them, checked on a copy
        for name in sorted(os.listdir(data)):
            if name.endswith(".db"):
                copy_store(data, raw, name)
        opened, ok, got, problem = read_store(os.path.join(raw, STORE))
        res["opened"], res["integrity"] = opened, ok
        if problem:
            res["problems"].append(f"{STORE}: {problem}")
        for name in sorted(os.listdir(raw)):
            if name.endswith(".db") and name != STORE and not integrity_only(os.path.join(raw, name)):
                res["others_ok"] = False
                res["problems"].append(f"{name}: does not open or fails its integrity check")

    if got is not None:
        for label, want in candidates:
            if same_state(want, got):
                res["match"] = label
                break
        else:
            res["problems"].append("the store does not hold the expected state:")
            res["problems"] += diff_states(candidates[-1][1], got)
            if len(candidates) > 1:
                res["problems"].append("  (nor the state without the pending frame:)")
                res["problems"] += diff_states(candidates[0][1], got)

    if stage.get("rider") and got is not None:
        pair = tuple(got.get(k) for k in BEST_KEYS)
        same = lambda a, b: all(x is not None and y is not None and same_value(x, y) for x, y in zip(a, b))
        if same(pair, stage["old"]):
            res["best"] = "old"
        elif same(pair, stage["new"]):
            res["best"] = "new"
        else:
            res["problems"].append("the best run is neither the old one nor the new one, whole: " +
                                   ", ".join(f"{k} {'absent' if v is None else 'old' if same((v,), (o,)) else 'new' if same((v,), (w,)) else 'other'}"
                                             for k, v, o, w in zip(BEST_KEYS, pair, stage["old"], stage["new"])))

    listed, problem = game_listing(binary, data)
    if problem:
        res["problems"].append(problem)
    elif got is not None and not same_state(got, listed):
        res["problems"].append("the game lists other values than SQLite reads:")
        res["problems"] += diff_states(got, listed)
    else:
        res["game_ok"] = True


# --- main ---------------------------------------------------------------------------------


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True, help="the stuntlane binary")
    ap.add_argument("--count", type=int, default=500, help="number of kills (default 500)")
    ap.add_argument("--seed", type=int, default=1, help="seed of the kill moments and game seeds")
    ap.add_argument("--levels", type=int, default=9, help="levels in the chain (1..9)")
    ap.add_argument("--jobs", type=int, default=max(1, min(4, (os.cpu_count() or 2) // 2)),
                    help="trials at once")
    ap.add_argument("--trial", type=int, action="append", help="run only this trial (repeatable)")
    ap.add_argument("--keep", metavar="DIR", help="work in DIR and keep every trial's folder")
    ap.add_argument("--verbose", action="store_true", help="a line per trial")
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    if not os.access(binary, os.X_OK):
        sys.exit(f"kill_test: {a.binary}: not an executable")
    if not 1 <= a.levels <= 9:
        sys.exit("kill_test: --levels must be 1..9")
    os.environ.setdefault("ALSOFT_DRIVERS", "null")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")

    if a.keep:
        os.makedirs(a.keep, exist_ok=True)
        work = tempfile.mkdtemp(prefix="kill-test-", dir=a.keep)
    else:
        work = tempfile.mkdtemp(prefix="kill-test-")
    t_start = time.perf_counter()
    try:
        stages = prepare(binary, work, a.levels, a.seed)
        best = prepare_best(binary, work, a.seed)
        if best is None:
            raise RuntimeError(f"no rider tried beats the autopilot's best of level {BEST_LEVEL}")
        stages.append(best)
    except RuntimeError as e:
        print(f"kill_test: preparing the chain failed: {e}")
        print("0 passed, 1 failed")
        return 1
    print(f"kill test: {binary}, seed {a.seed}, chain of {a.levels} level(s), {a.jobs} at once")
    print("  chain: " + ", ".join(f"L{s['level']} {s['run'] * 1e3:.0f} ms/{s['pendings']} commits"
                                  for s in stages if not s.get("rider")))
    print(f"  new best: level {best['level']} by {' '.join(best['rider'])} over the autopilot's, "
          f"stored in the commit after pending line {best['best_line']} of {best['pendings']}")
    first = stages[0]
    print(f"  fresh folder: store file at {first['store'] * 1e3:.1f} ms, trace at {first['trace'] * 1e3:.1f} ms; "
          f"last commit to exit {first['tail'] * 1e3:.1f} ms")

    results = []
    keep = bool(a.keep)

    def jobs_for(indices):
        return [(binary, work, a.seed, i, stages, keep) for i in indices]

    with multiprocessing.Pool(a.jobs) as pool:
        if a.trial:
            todo, cap = list(a.trial), len(a.trial)
        else:
            todo, cap = list(range(a.count)), 3 * a.count
        nxt = len(todo)
        while todo:
            for res in pool.imap_unordered(trial, jobs_for(todo)):
                results.append(res)
                if a.verbose or not res["passed"]:
                    report_trial(res, a.seed)
            todo = []
            # A run that ended before its kill moment still counts as checked; draw more
            # trials until the number of kills is reached.
            short = a.count - sum(r["killed"] for r in results)
            if not a.trial and short > 0 and nxt < cap:
                todo = list(range(nxt, min(cap, nxt + short)))
                nxt += len(todo)

    summarize(results, time.perf_counter() - t_start)
    failed = sum(not r["passed"] for r in results)
    if not keep and not failed:
        shutil.rmtree(work, ignore_errors=True)
    elif failed:
        print(f"failed trials' folders are kept under {work}")
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


def report_trial(res, seed):
    state = "ok  " if res["passed"] else "FAIL"
    how = "killed" if res["killed"] else "ended before its kill"
    print(f"{state} trial {res['index']}: level {res['level']} game seed {res['seed']}, {res['mode']} "
          f"({res.get('detail', '')}), {how}, phase {res['phase']}, match {res['match']}")
    if not res["passed"]:
        for p in res["problems"]:
            print(f"    {p}")
        print(f"    rerun (same level, seed and kill rule): tools/kill_test.py --binary BIN --seed {seed} "
              f"--levels {res['levels']} --trial {res['index']} --keep DIR   (folder {res['dir']})")


def summarize(results, seconds):
    kills = [r for r in results if r["killed"]]
    print(f"\n{'phase at the kill':42} {'kills':>6} {'opened':>7} {'integ.':>7} {'exact':>6} "
          f"{'w/pend':>7} {'w/o':>5} {'game':>5}")
    for key, label in PHASES:
        rs = [r for r in kills if r["phase"] == key]
        print(f"{label:42} {len(rs):6} {sum(r['opened'] for r in rs):7} {sum(r['integrity'] for r in rs):7} "
              f"{sum(r['match'] is not None for r in rs):6} {sum(r['match'] == 'with' for r in rs):7} "
              f"{sum(r['match'] == 'without' for r in rs):5} {sum(r['game_ok'] for r in rs):5}")
    modes = ", ".join(f"{m} {sum(r['mode'] == m for r in kills)}" for m, _ in MODES + [("best", 0)])
    fresh = sum(r["fresh"] for r in kills)
    print(f"kills by moment: {modes}; on a fresh folder {fresh}")
    print(f"kills {len(kills)}, opened {sum(r['opened'] for r in kills)}, "
          f"integrity ok {sum(r['integrity'] for r in kills)}, "
          f"exact matches {sum(r['match'] is not None for r in kills)} "
          f"(with the pending frame {sum(r['match'] == 'with' for r in kills)}, "
          f"without {sum(r['match'] == 'without' for r in kills)}), "
          f"reopened by the game {sum(r['game_ok'] for r in kills)}, "
          f"other stores ok {sum(r['others_ok'] for r in kills)}")
    bests = [r for r in kills if r["mode"] == "best"]
    print(f"kills around a new best: {len(bests)}; the store held the old best {sum(r.get('best') == 'old' for r in bests)}, "
          f"the new one {sum(r.get('best') == 'new' for r in bests)}, a mix {sum(r.get('best') is None for r in bests)}")
    ended = [r for r in results if not r["killed"]]
    if ended:
        print(f"{len(ended)} run(s) ended before their kill moment (checked the same way, "
              f"{sum(r['passed'] for r in ended)} passed)")
    print(f"time {seconds:.1f} s")


if __name__ == "__main__":
    sys.exit(main())
