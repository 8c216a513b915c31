#!/usr/bin/env python3
"""Whole-game figures, measured by running the game: start-up, loads, memory, headless
simulation speed per level, and (under a private Xvfb) windowed start times, CPU and frame
rates, each beside the same figure of the peer X-Moto (Debian's `xmoto`) measured in the
same run on the same pinned cores. Prints ROW lines for bench/run.sh's table (figure, ours,
the peer's or "n/a", goal); details go to stderr.

Environment: SL_BENCH_CORES (default: the last four cores) the cores both games and the X server are pinned
to; SL_BENCH_RUNS (default 3) runs per windowed figure, of which the median is taken."""
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/stuntlane")
_cpus = sorted(os.sched_getaffinity(0))
CORES = os.environ.get("SL_BENCH_CORES") or ",".join(map(str, _cpus[-4:]))
RUNS = max(1, int(os.environ.get("SL_BENCH_RUNS", "3")))
XMOTO = shutil.which("xmoto") or ("/usr/games/xmoto" if os.access("/usr/games/xmoto", os.X_OK) else None)
TICK = os.sysconf("SC_CLK_TCK")


def ncores(cpu_list):
    n = 0
    for part in cpu_list.split(","):
        a, _, b = part.partition("-")
        n += int(b or a) - int(a) + 1
    return n


# Software OpenGL draws with one thread per core it is given, for both games alike.
ENV = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy", LP_NUM_THREADS=str(ncores(CORES)))


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def pinned(cmd):
    return (["taskset", "-c", CORES] if shutil.which("taskset") else []) + cmd


def run(args, data):
    """Runs the game headless; returns (wall seconds, peak RSS in MiB, user+sys CPU seconds, exit code)."""
    t0 = time.perf_counter()
    p = subprocess.Popen(pinned([BIN, "--quiet", "--data", data] + args), env=ENV,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    err = p.stderr.read().decode(errors="replace")
    if p.returncode != 0:
        log(f"  {' '.join(args)}: exit {p.returncode}: {err.strip()[:300]}")
    return wall, ru.ru_maxrss / 1024.0, ru.ru_utime + ru.ru_stime, p.returncode


def row(figure, value, peer="-", goal="-"):
    print(f"ROW\t{figure}\t{value}\t{peer}\t{goal}", flush=True)


def median(xs):
    xs = sorted(x for x in xs if x is not None)
    return xs[len(xs) // 2] if xs else None


def fmt(x, form):
    return "n/a" if x is None else format(x, form)


# ---------------------------------------------------------------- the X server and its screen

class Display:
    """A private Xvfb pinned to the bench cores; None when there is none to start."""

    def __init__(self):
        self.proc = None
        self.name = None
        if not shutil.which("Xvfb"):
            return
        r, w = os.pipe()
        self.proc = subprocess.Popen(pinned(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x720x24",
                                             "-nolisten", "tcp", "-br"]),
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        got = b""
        deadline = time.time() + 10
        while not got.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(r, 16)
            if not chunk:
                break
            got += chunk
        os.close(r)
        if got.strip().isdigit():
            self.name = ":" + got.strip().decode()
        else:
            self.close()

    def env(self):
        return dict(ENV, DISPLAY=self.name)

    def cpu(self):
        return proc_cpu(self.proc.pid)

    def close(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()
            self.proc = None


def proc_cpu(pid):
    """User+system CPU seconds of a live process (its threads included)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK
    except (OSError, IndexError, ValueError):
        return None


def proc_rss(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


def proc_breakdown(pid):
    """Resident MiB of a live process by where it lies: the GL driver's libraries (llvmpipe and
    its LLVM), other libraries and the program, the heap and anonymous memory, shared memory."""
    parts = {"gl driver": 0, "libraries": 0, "heap+anon": 0, "shared": 0}
    name = ""
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                fields = line.split()
                if fields and "-" in fields[0] and not fields[0].endswith(":"):
                    name = fields[5] if len(fields) > 5 else ""
                elif fields and fields[0] == "Rss:":
                    kb = int(fields[1])
                    base = os.path.basename(name)
                    if "LLVM" in base or "_dri" in base or "libgallium" in base:
                        parts["gl driver"] += kb
                    elif base.startswith("SYSV") or name.startswith("/dev/shm") or name.startswith("/memfd"):
                        parts["shared"] += kb
                    elif not name or name.startswith("["):
                        parts["heap+anon"] += kb
                    else:
                        parts["libraries"] += kb
    except OSError:
        return None
    return {k: round(v / 1024.0, 1) for k, v in parts.items()}


def screen_is_rich(dpy):
    """True once the screen shows a drawn picture: many colours, not a blank window or a
    loading line of text. The same test for both games, so start times compare."""
    try:
        raw = subprocess.run(["xwd", "-root", "-silent", "-display", dpy.name], capture_output=True,
                             timeout=5).stdout
    except (OSError, subprocess.TimeoutExpired):
        return False
    if len(raw) < 100:
        return False
    header = struct.unpack(">25I", raw[:100])
    size, ncolors, bpl, height = header[0], header[19], header[12], header[5]
    pixels = raw[size + ncolors * 12:]
    colours = set()
    for y in range(0, height, 12):
        line = pixels[y * bpl:(y + 1) * bpl]
        for x in range(0, len(line) - 3, 4 * 11):
            colours.add(line[x:x + 3])
    return len(colours) >= 300


class Game:
    """One windowed run of either game on the private display."""

    def __init__(self, dpy, cmd, env=None):
        self.dpy = dpy
        self.t0 = time.perf_counter()
        self.proc = subprocess.Popen(pinned(cmd), env=env or dpy.env(), stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self.out = b""

    def alive(self):
        return self.proc.poll() is None

    def first_frame(self, limit=20.0):
        """Seconds from launch to the first drawn picture on screen, or None."""
        while time.perf_counter() - self.t0 < limit and self.alive():
            if screen_is_rich(self.dpy):
                return time.perf_counter() - self.t0
            time.sleep(0.01)
        return None

    def sample(self, settle, seconds):
        """(cores, resident MiB) over `seconds` after `settle` seconds, the X server's work included."""
        time.sleep(max(0.0, settle - (time.perf_counter() - self.t0)))
        if not self.alive():
            return None, None
        c0, x0, t0 = proc_cpu(self.proc.pid), self.dpy.cpu(), time.perf_counter()
        time.sleep(seconds)
        c1, x1, t1 = proc_cpu(self.proc.pid), self.dpy.cpu(), time.perf_counter()
        rss = proc_rss(self.proc.pid)
        self.breakdown = proc_breakdown(self.proc.pid)
        if None in (c0, c1, x0, x1):
            return None, None
        return ((c1 - c0) + (x1 - x0)) / (t1 - t0), rss

    def stop(self):
        if self.alive():
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.out = self.proc.communicate()[0] or b""
        return self.proc.returncode

    def wait(self, limit):
        try:
            self.out = self.proc.communicate(timeout=limit)[0] or b""
        except subprocess.TimeoutExpired:
            self.stop()
        return time.perf_counter() - self.t0


# ---------------------------------------------------------------- the two games, windowed

def ours(dpy, data, args):
    return Game(dpy, [BIN, "--quiet", "--data", data] + args)


def consent_given(data):
    """The store of a player who has answered the consent question (the idle menu is the main menu)."""
    subprocess.run([BIN, "prefs", "set", "ConsentAccepted", "int", "1", "--data", data], env=ENV,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Peer:
    """X-Moto in windowed mode at our window's size, no network, no sound, its own home."""

    def __init__(self, dpy, tmp):
        self.dpy = dpy
        self.tmp = tmp
        self.home = os.path.join(tmp, "xmoto-home")
        self.ok = XMOTO is not None

    def env(self, home):
        return dict(self.dpy.env(), HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                    XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))

    def launch(self, args, home=None):
        home = home or self.home
        os.makedirs(home, exist_ok=True)
        return Game(self.dpy, [XMOTO, "--nowww", "--nosound", "-win", "-res", "1280x720", "--noLog"] + args,
                    env=self.env(home))

    def record_replay(self):
        """A ride of the first tutorial level with the throttle held; the peer saves it as Latest."""
        if not shutil.which("xdotool"):
            log("  peer: xdotool is missing, no replay to time")
            return None
        g = self.launch(["--level", "tut1"])
        if g.first_frame() is None:
            g.stop()
            return None
        time.sleep(1.0)
        env = self.env(self.home)
        subprocess.run(["xdotool", "keydown", "Up"], env=env)
        time.sleep(15)
        subprocess.run(["xdotool", "keyup", "Up"], env=env)
        time.sleep(2)
        g.stop()
        found = []
        for root, _, files in os.walk(self.home):
            found += [os.path.join(root, f) for f in files if f == "Latest.rpl"]
        return "Latest" if found else None


def windowed(tmp, dpy):
    peer = Peer(dpy, tmp)
    if not peer.ok:
        log("  peer: xmoto is not installed; its column is n/a")

    # Start to the first drawn menu picture, a first start (new store) and later starts.
    s_first, s_later, p_first, p_later = [], [], [], []
    for i in range(RUNS):
        d = os.path.join(tmp, f"wfirst{i}")
        g = ours(dpy, d, [])
        s_first.append(g.first_frame())
        g.stop()
        g = ours(dpy, d, [])
        s_later.append(g.first_frame())
        g.stop()
        if peer.ok:
            home = os.path.join(tmp, f"xfirst{i}")
            g = peer.launch([], home)
            p_first.append(g.first_frame(60))
            g.stop()
            g = peer.launch([], home)
            p_later.append(g.first_frame())
            g.stop()
    row("launch to first menu frame, window, first start (s)", fmt(median(s_first), ".2f"),
        fmt(median(p_first), ".2f"), "ahead of the peer")
    row("launch to first menu frame, window, later start (s)", fmt(median(s_later), ".2f"),
        fmt(median(p_later), ".2f"), "< 0.25 and < the peer")
    if peer.ok:
        g = peer.launch([])  # the peer's own home made ready for the runs below
        g.first_frame(60)
        g.stop()

    # The idle menu (the consent question answered), then a level, both after settling.
    def measured(start, settle, seconds, what=None):
        cores, rss = [], []
        extra = []
        for _ in range(RUNS):
            g, after = start()
            c, m = g.sample(settle, seconds)
            if what and m is not None:
                log(f"  {what}: {m:.0f} MiB resident: {getattr(g, 'breakdown', None)}")
            g.stop()
            cores.append(c)
            rss.append(m)
            extra.append(after(g) if after else None)
        return median(cores), median(rss), extra

    data = os.path.join(tmp, "wmenu")
    consent_given(data)
    dump = os.path.join(tmp, "wmenu.json")

    def menu_dump(_):
        try:
            r = json.load(open(dump)).get("render", {})
            return r
        except (OSError, ValueError):
            return None

    s_menu, s_menu_rss, dumps = measured(
        lambda: (ours(dpy, data, ["--seconds", "16", "--dump-state", dump]), None), 6, 8, "our menu")
    p_menu, p_menu_rss, _ = measured(lambda: (peer.launch([]), None), 6, 8, "peer's menu") if peer.ok else (None, None, None)
    row("CPU at the idle menu after settling, window (cores)", fmt(s_menu, ".3f"), fmt(p_menu, ".3f"), "< 0.05")
    # Before it settles (its decoration moving: from 2 to 4.5 s after launch) against the peer's menu.
    s_anim, _, _ = measured(lambda: (ours(dpy, data, ["--seconds", "8"]), None), 2.0, 2.5)
    row("CPU at the menu while its decoration moves, window (cores)", fmt(s_anim, ".2f"), fmt(p_menu, ".2f"),
        "< 0.5 x the peer")
    row("resident memory, windowed menu (MiB)", fmt(s_menu_rss, ".0f"), fmt(p_menu_rss, ".0f"), "< 100 and < the peer")
    # Frames drawn and skipped over a whole idle-menu run (16 s).
    g = ours(dpy, data, ["--seconds", "16", "--dump-state", dump])
    g.wait(60)
    r = menu_dump(None)
    if r:
        row("idle menu frames drawn / skipped in 16 s", f"{r.get('framesDrawn', 0):.0f} / {r.get('framesSkipped', 0):.0f}")

    wl = os.path.join(tmp, "wl.json")
    s_lvl, s_lvl_rss, _ = measured(
        lambda: (ours(dpy, os.path.join(tmp, "wlevel"), ["--level", "1", "--autopilot", "--seconds", "14",
                                                          "--dump-state", wl]), None), 4, 8, "our level")
    p_lvl, p_lvl_rss, _ = measured(lambda: (peer.launch(["--level", "tut1"]), None), 4, 8,
                                   "peer's level") if peer.ok else (None, None, None)
    row("CPU in a level, window (cores)", fmt(s_lvl, ".2f"), fmt(p_lvl, ".2f"), "-")
    row("resident memory, windowed level (MiB)", fmt(s_lvl_rss, ".0f"), fmt(p_lvl_rss, ".0f"), "< 100 and < the peer")
    try:
        calls = json.load(open(wl)).get("render", {}).get("drawCalls")
        if calls is not None:
            row("draw calls per level frame", f"{calls:.0f}", "-", "<= 200")
    except (OSError, ValueError):
        pass

    # Unthrottled frames: our replay of level 1 against the peer's timedemo of its replay.
    rec = os.path.join(tmp, "ride.replay")
    run(["--headless", "--level", "1", "--autopilot", "--seconds", "20", "--record", rec], os.path.join(tmp, "rec"))
    s_fps, s_cpf = [], []
    if os.path.exists(rec):
        frames = 20 * 60
        for _ in range(RUNS):
            g = ours(dpy, os.path.join(tmp, "rec"), ["--replay", rec])
            start = g.first_frame()
            c0, x0 = proc_cpu(g.proc.pid), dpy.cpu()
            # Frames after the first picture over the time after it (start-up is timed above).
            t0 = time.perf_counter()
            _, status, ru = os.wait4(g.proc.pid, 0)
            wall = time.perf_counter() - t0
            g.proc.returncode = os.waitstatus_to_exitcode(status)
            x1 = dpy.cpu()
            if start is not None and g.proc.returncode == 0 and wall > 0:
                s_fps.append(frames / wall)
                cpu = ru.ru_utime + ru.ru_stime - (c0 or 0) + (x1 - x0 if None not in (x0, x1) else 0)
                s_cpf.append(1000.0 * cpu / frames)
    p_fps, p_cpf = [], []
    replay = peer.record_replay() if peer.ok else None
    if peer.ok and not replay:
        log("  peer: no replay was recorded; its timedemo is n/a")
    if replay:
        for _ in range(RUNS):
            g = peer.launch(["--timedemo", "--benchmark", "--replay", replay])
            x0 = dpy.cpu()
            _, status, ru = os.wait4(g.proc.pid, 0)
            x1 = dpy.cpu()
            out = g.proc.stdout.read().decode(errors="replace")
            m = re.search(r"(\d+) frames rendered in ([\d.]+) seconds", out)
            f = re.search(r"Average framerate: ([\d.]+)", out)
            if m and f:
                p_fps.append(float(f.group(1)))
                cpu = ru.ru_utime + ru.ru_stime + (x1 - x0 if None not in (x0, x1) else 0)
                # The whole run's CPU over its frames: start-up included, as the peer reports no split.
                p_cpf.append(1000.0 * cpu / int(m.group(1)))
            else:
                log(f"  peer timedemo: no frame count in its output: {out.strip()[-200:]}")
    row("unthrottled frames per second in a level (fps)", fmt(median(s_fps), ".0f"), fmt(median(p_fps), ".0f"),
        ">= 1.2 x the peer")
    row("CPU per unthrottled level frame, whole run (ms)", fmt(median(s_cpf), ".1f"), fmt(median(p_cpf), ".1f"),
        "<= 0.7 x the peer")


def main():
    tmp = tempfile.mkdtemp(prefix="sl-bench-")
    dpy = None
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

        # Headless simulation speed of each level ridden by the autopilot: the game time the
        # run simulated (it ends at the finish) over the wall time of that same run.
        for level in range(1, 10):
            dump = os.path.join(tmp, f"ride{level}.json")
            speeds = []
            for _ in range(3):
                wall, _, _, rc = run(["--headless", "--level", str(level), "--autopilot", "--seconds", "60",
                                      "--dump-state", dump], os.path.join(tmp, f"ride{level}"))
                if rc == 0 and os.path.exists(dump):
                    speeds.append(float(json.load(open(dump)).get("time", 0)) / wall)
            if speeds:
                row(f"headless ride, level {level} (x real time)", f"{median(speeds):.0f}", "-", ">= 150")

        dpy = Display()
        if not dpy.name:
            log("  no Xvfb: the windowed figures are left out")
            return
        log(f"  windowed figures on {dpy.name}, pinned to cores {CORES}, medians of {RUNS}")
        windowed(tmp, dpy)
    finally:
        if dpy:
            dpy.close()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
