"""Levels from compact descriptions (content/levels/levelN.json) to scene objects.

A description:

  {"title": "Warm Up",
   "time": 45, "perfect": 18,    // star budget T and perfect time P, seconds (the time table)
   "theme": "canyon",            // the world it is in (tools/content/themes.py; by default levels
                                 // 1-3 "canyon", 4-6 "storm", 7-9 "harbour"): ground, sky, fog,
                                 // light, scenery and weather
   "dirt": true,                 // dust trail on this level's ground
   "start": [4, 1.0],            // bike start: x, height above the ground
   "course": [PIECE, ...],       // the ground, left to right from x = 0, y = 0
   "props": [PROP, ...]}

Pieces, each a list [kind, numbers...] (L a length, H a height; the cursor moves along):
  ["flat", L]                 level ground
  ["slope", L, H]             an S-curve rising H (falling when H < 0)
  ["hill", L, H]              a bump of height H back to the same level
  ["rollers", n, L, H]        n bumps, each L long
  ["kicker", L, H]            a ramp curving up H to a lip, then a steep back down to the old level
  ["jump", H, G, D, n, slow, fast, lip]
                              a kicker H high, a gap of G from its lip over water, and a landing
                              shaped to the flights of bikes from `slow` to `fast` m/s (7.5, 9.5),
                              running down D below the kicker's foot; with n > 0, a ledge down in
                              the gap carries n mines; `lip` the lip's angle (32 degrees), `steep`
                              the landing's (44: a shallower one means shorter flights, harder
                              landings for the fast)
  ["table", Lup, H, Ltop, Ldown]   up, a flat top, down: a table-top jump
  ["landing", L, H]           down a ramp H, steep first then easing out (after a gap)
  ["step", dy]                a sheer change of level (a drop when dy < 0)
  ["gap", L, dy]              no ground for L (water below); the next ground starts dy higher
  ["bridge", L, n]            a gap spanned by n planks that fall once the rear wheel touches them
  ["crumble", L, n]           a gap spanned by n ground blocks that fall 0.35 s after contact
  ["drawbridge", L]           a gap; a bridge swings down over it as the rider comes (a trigger)
  ["fan", L, dy, H]           a gap with a lifting fan: its updraft, H high, carries the bike across
  ["wind", L, h0, h1]         level ground with a headwind fan blowing back between h0 and h1 above it
  ["minepit", L, drop, floor, rise, n]   a pit under a jump: a gap L down `drop`, a floor
                              with n mines, a gap L up `rise`
  ["overpass", G, L, deep, deck]   a second route: the ground drops `deep` into a valley that
                              climbs back out after L; over it, from G past the edge, runs a deck
                              at the old height, for riders who carry across (pickups go up
                              there); deck "bridge" makes it a rope bridge of falling planks
  ["pipe", L]                 level ground inside a see-through pipe
  ["finish", L]               level ground with the finish line, then a rise to stop on

Props, each [kind, x, ...] with x along the course (the ground height there is found):
  ["star", x, h]              a star pickup h above the ground (star1, star2, star3 in order);
  ["star", "jump", k]         ... or at the top of the flight off the k-th lip
  ["mine", x]                 a land mine on the ground
  ["signal", x]               a course checkpoint: a flag that runs up its pole
  ["checkpoint", x]           a respawn point (Checkpoint): its lamp turns green
  ["camera", x, w, hd, rd]    a volume that retunes the follow camera's dampings
  ["camdist", x, w]           a volume that pulls the follow camera in to 7
  ["collapse", x, n]          a stack of n crates beside the track that tumbles as the bike passes
  ["appear", x, what, delay]  props that pop up after the rider passes ("balloons", "crowd", "fans")
  ["helicopter", x]           a helicopter waiting past x; it lifts off when the rider comes
  ["greenlight", x]           a signal light over the track that turns green as the rider passes
  ["tree", x]                 a tree behind the track that falls away as the rider passes
  ["crowd", x, n]             spectators behind the track, each cheering one of two ways
  ["deco", x, what]           scenery: "tree", "rock", "house", "cactus", "windmill", "sign"
"""

import json
import math
import random

import anims
import particles
import sounds
import themes
from scene import Obj, Ref

DEPTH = 4.0           # the track's width along z
LOOP_CLEAR = 0.3      # a loop is drawn from this far behind the riding line, clear of the bike
# The tag of trigger volumes that the rider's body must pass without a crash and that have
# their own script (camera volumes, prop triggers, mines): the body ignores this tag.
QUIET_VOLUME = "CameraEffectTriggers"
SAMPLE = 0.6          # ground curves are sampled about this often
WATER_DROP = 3.0      # water surface below the lower edge of a gap

LOOKS = {
    "clay": {"ground": "#d98c4e", "side": "#b8653a", "grass": "#e8f0d8", "fog": "#f3d9b0", "skyTop": "#78bfe6",
             "skyHorizon": "#fbe3b5", "skyBottom": "#e8b888", "hills": ["#e0a46a", "#cf7f45"]},
    "dusk": {"ground": "#c7704a", "side": "#9e4f38", "grass": "#f0e0b0", "fog": "#f0b89a", "skyTop": "#5a6fc0",
             "skyHorizon": "#ffb98a", "skyBottom": "#d98a6a", "hills": ["#c9805a", "#a8603e"]},
    "mint": {"ground": "#cf9a5c", "side": "#a8743e", "grass": "#d8f8e0", "fog": "#d8efe0", "skyTop": "#6ac4d8",
             "skyHorizon": "#e4f6e8", "skyBottom": "#b8d8c0", "hills": ["#b8d89a", "#98c07a"]},
}


LOOKS.update(themes.LOOKS)


def mat(color, texture=None, tiling=None, transparent=False, shader=None):
    m = {"color": color}
    if texture:
        m["texture"] = texture
    if tiling:
        m["tiling"] = tiling
    if transparent:
        m["transparent"] = True
    if shader:
        m["shader"] = shader
    return m


MATERIALS = {
    "water": mat([0.35, 0.7, 0.95, 0.7], transparent=True),
    "pipe": mat("#5aa0d8"),
    "pipe_clear": mat([0.6, 0.85, 1.0, 0.28], transparent=True),
    "plank": mat("#a8743e"),
    "rope": mat("#6a4a2a"),
    "crate": mat("#c48a48"),
    "block": mat("#b07850"),
    "metal": mat("#9aa4ac"),
    "dark": mat("#3b3a40"),
    "signal_red": mat("#e84a3a"),
    "signal_green": mat("#44dd55"),
    "lamp_off": mat("#e8d04a"),
    "flag_red": mat("#e84a3a"),
    "flag_green": mat("#4ac85a"),
    "white": mat("#f4f0e8"),
    "checker": mat("#ffffff", texture="sprites/checker.png", tiling=[4, 1]),
    "trunk": mat("#8a5a3b"),
    "leaves": mat("#6cbf4a"),
    "leaves2": mat("#4fa83e"),
    "rock": mat("#a89a8a"),
    "cactus": mat("#58a858"),
    "house": mat("#f0d8b0"),
    "roof": mat("#d0503a"),
    "cloud": mat("#ffffff", shader="Unlit"),
    "mine": mat("#4a4a52"),
    "mine_light": mat("#ff3a2a", shader="Unlit"),
    "heli": mat("#e8a030"),
    "glass": mat([0.6, 0.85, 1.0, 0.6], transparent=True),
    "skin": mat("#f0c090"),
    "shirt1": mat("#e84a3a"),
    "shirt2": mat("#3e8fd8"),
    "shirt3": mat("#f2c230"),
    "balloon1": mat("#ff5a7a"),
    "balloon2": mat("#5ad6ff"),
    "balloon3": mat("#ffd54a"),
    "fan": mat("#d8dce0"),
    # hazard cues (shown with the player's "HazardCues" switch): unlit, so they read at night too
    "hazard_mine": mat("#ffffff", texture="sprites/hazard_mine.png", transparent=True, shader="Unlit"),
    "hazard_water": mat("#ffffff", texture="sprites/hazard_water.png", transparent=True, shader="Unlit"),
    "hazard_hatch": mat("#ffffff", texture="sprites/hazard_hatch.png", tiling=[2, 1], shader="Unlit"),
    "hazard_hatch_long": mat("#ffffff", texture="sprites/hazard_hatch.png", tiling=[8, 0.5], shader="Unlit"),
    "hazard_cracks": mat("#ffffff", texture="sprites/hazard_cracks.png", transparent=True, shader="Unlit"),
}


MATERIALS.update(themes.MATERIALS)


def material_path(name):
    return "materials/%s.json" % name


def look_materials(look):
    L = LOOKS[look]
    return {
        "ground_" + look: mat(L["ground"], texture="sprites/tex_clay.png", tiling=[0.25, 0.25]),
        "hill1_" + look: mat(L["hills"][0]),
        "hill2_" + look: mat(L["hills"][1]),
        "sky_" + look: {"shader": "Sky", "skyTop": L["skyTop"], "skyHorizon": L["skyHorizon"],
                        "skyBottom": L["skyBottom"]},
        # The rim along the top is unlit: its slabs lie at different slopes, and lit they
        # would show as light and dark bands where one meets the next.
        "grass_" + look: mat(L["grass"], texture=L.get("rimTexture", "sprites/tex_moss.png"), tiling=[0.5, 0.5],
                             shader="Unlit"),
    }


def renderer(o, mesh, material):
    o.comp("MeshRenderer", mesh=mesh, material=material_path(material) if isinstance(material, str) else material)
    return o


def box_mesh(sx, sy, sz):
    return {"shape": "box", "size": [round(sx, 3), round(sy, 3), round(sz, 3)]}


def visual(name, mesh, material, pos=(0, 0, 0), rot=None, scale=None, active=True):
    return renderer(Obj(name, pos=pos, rot=rot, scale=scale, active=active), mesh, material)


def trigger_box(o, size, center=(0, 0, 0)):
    o.comp("BoxCollider", isTrigger=True, size=list(size), center=list(center))
    return o


class Course:
    """Walks the pieces and keeps the ground as islands of points."""

    def __init__(self, desc, index):
        self.d = desc
        self.index = index
        self.look = desc.get("look", "clay")
        self.islands = [[(0.0, 0.0)]]
        self.x, self.y = 0.0, 0.0
        self.gaps = []      # (x0, x1, y_low) water below
        self.objects = []   # props made by pieces: (kind, Obj)
        self.finish_x = None
        self.mines = []     # x of the mines the pieces lay
        self.launches = []  # (x, y, angle) of the lips the jump pieces made
        self.decks = []     # islands that are decks over lower ground (drawn thin)
        self.plank_decks = []  # the tops of rope bridges over lower ground, for placing props
        self.loops = []     # islands that are loops (drawn as a band, not filled below)
        for piece in desc["course"]:
            getattr(self, "p_" + piece[0])(*piece[1:])
        if self.finish_x is None:
            raise ValueError("level %d has no finish" % (index + 1))

    # ---- helpers ----
    def pt(self, x, y):
        isl = self.islands[-1]
        if isl and abs(isl[-1][0] - x) < 1e-6 and abs(isl[-1][1] - y) < 1e-6:
            return
        isl.append((round(x, 3), round(y, 3)))

    def curve(self, L, fn):
        n = max(2, int(math.ceil(L / SAMPLE)))
        for i in range(1, n + 1):
            t = i / n
            self.pt(self.x + L * t, self.y + fn(t))
        self.x += L
        self.y += fn(1.0)

    def new_island(self, x, y):
        self.islands.append([(round(x, 3), round(y, 3))])
        self.x, self.y = x, y

    def height_at(self, x):
        best = None
        for isl in self.islands + self.plank_decks:
            for (x0, y0), (x1, y1) in zip(isl, isl[1:]):
                if x0 <= x <= x1 and x1 > x0:
                    y = y0 + (y1 - y0) * (x - x0) / (x1 - x0)
                    best = y if best is None else max(best, y)
        if best is None:  # over a gap: the height of the ground before it
            for isl in self.islands:
                if isl[0][0] <= x:
                    best = isl[-1][1] if isl[-1][0] <= x else best
        return best if best is not None else 0.0

    # ---- pieces ----
    # ---- jumps ----
    def traj(self, lip, v, x):
        """Height of a bike's flight at x, launched from lip (x, y, angle) at v m/s."""
        lx, ly, a = lip
        vx, vy = v * math.cos(a), v * math.sin(a)
        t = (x - lx) / vx
        return ly + vy * t - 0.5 * 9.81 * t * t

    def p_jump(self, H, G, D, mines=0, slow=7.5, fast=9.5, lip=32.0, steep=44.0):
        """A kicker of height H, a gap of G (from the lip) over water, and a landing island
        shaped to the flight: it starts a hand below the path of the slowest bike we expect
        off the lip, follows that path down until it is `steep` degrees steep, goes on straight
        until the fastest bike has come down on it too (and at least to D below where the
        kicker began), then eases out. Every bike in between meets it at a shallow angle."""
        y0 = self.y
        L = 2 * H / math.tan(math.radians(lip))  # the lip's angle sets how high the flight goes
        self.curve(L, lambda t: H * t * t)
        lip = (self.x, self.y, math.atan2(2 * H, L))
        self.launches.append(lip)
        self.x += 0.6
        self.pt(self.x, y0)
        self.y = y0
        xs = lip[0] + G
        final = y0 - D
        # the landing starts this far below the slowest flight's path (drag and a late
        # throttle bring flights down short of the ballistic line)
        hand = 0.45
        ys = min(self.traj(lip, slow, xs) - hand, lip[1] - 0.3)
        self.gaps.append((self.x, xs, min(y0, final, ys - 1)))
        if mines:
            # a ledge down in the gap, where a short jump ends
            fy = min(y0, final) - 3.0
            fx0, fx1 = self.x + 0.25 * (xs - self.x), self.x + 0.8 * (xs - self.x)
            self.islands.append([(round(fx0, 3), round(fy, 3)), (round(fx1, 3), round(fy, 3))])
            for k in range(int(mines)):
                self.mines.append(fx0 + (fx1 - fx0) * (k + 0.5) / mines)
        # The landing's front edge lies 1.5 below that, and a face drops from it: a bike that
        # comes down short meets the face and falls to the water, where an open edge would
        # wedge it. (The face once rose 1.5 above the edge as a thin fin, and short flights
        # hung on its top.)
        ys -= 1.5
        self.new_island(xs, ys - 1.5)
        self.pt(xs, ys)
        self.x, self.y = xs, ys
        self.landing_for(lip, final, slow, fast, steep, hand)
        self.no_shelf()

    def no_shelf(self):
        """A landing that starts level and then runs straight down starts down that straight
        line at its edge instead (its face drops from there): a short flight meets a slope
        at the front edge, not a flat that stops it dead. The rest is as it was."""
        isl = self.islands[-1]

        def slope(k):
            return (isl[k][1] - isl[k + 1][1]) / (isl[k + 1][0] - isl[k][0])

        j = 1  # the first stretch steeper than 10 degrees, after a shelf within 0.3 of level
        while j + 1 < len(isl) and slope(j) < 0.18 and isl[1][1] - isl[j + 1][1] < 0.3:
            j += 1
        if j == 1 or j + 1 >= len(isl) or slope(j) < 0.18:
            return
        edge = isl[j][1] + slope(j) * (isl[j][0] - isl[1][0])
        isl[:j + 1] = [(isl[0][0], round(edge - 1.5, 3)), (isl[1][0], round(edge, 3))]

    def landing_for(self, lip, final, slow, fast, steep, hand=0.12):
        """From the cursor on down: a landing for flights off `lip` (see p_jump)."""
        m = math.tan(math.radians(steep))
        x, y = self.x, self.y
        while True:  # along the slow bike's path
            nx = x + 0.4
            ny = min(self.traj(lip, slow, nx) - hand, y)
            if (y - ny) / 0.4 >= m:
                break
            x, y = nx, ny
            self.pt(x, y)
        # straight on down until the fast bike is down too, and at least to the level asked for
        while y > final + 0.8 or self.traj(lip, fast, x) > y - 0.3:
            x, y = x + 0.4, y - 0.4 * m
            if y < final - 30:
                break
        self.pt(x, y)
        self.x, self.y = x, y
        # ease out onto the level over a long stretch: a bike comes down the ramp fast, and a
        # short bend at the bottom would slam its nose up
        ease = 10.0
        self.curve(ease, lambda t: -m * ease / 2 * (1 - (1 - t) ** 2))

    def check_jumps(self, speeds=(7.5, 8.5, 9.5), hard=5.5):
        """Flies a bike off every lip a piece made and names the hard or missing landings."""
        problems = []
        for lip in self.launches:
            for v in speeds:
                x, vn = self.flight(lip, v)
                if x is None:
                    problems.append("lip at x=%.1f, %.0f m/s: lands nowhere" % (lip[0], v))
                elif vn > hard:
                    problems.append("lip at x=%.1f, %.0f m/s: lands at x=%.1f at %.1f m/s across the ground"
                                    % (lip[0], v, x, vn))
        return problems

    def ground_after(self, x, y):
        best = None
        for isl in self.islands + self.plank_decks:
            for (x0, y0), (x1, y1) in zip(isl, isl[1:]):
                if x0 <= x < x1:
                    g = y0 + (y1 - y0) * (x - x0) / (x1 - x0)
                    if g <= y + 1e-6 and (best is None or g > best[0]):
                        best = (g, math.atan2(y1 - y0, x1 - x0))
        return best

    def flight(self, lip, speed, dt=0.005):
        x, y, a = lip
        vx, vy = speed * math.cos(a), speed * math.sin(a)
        x += 0.7
        y = self.traj(lip, speed, x)
        vy -= 9.81 * (0.7 / vx)
        for _ in range(2000):
            x, y, vy = x + vx * dt, y + vy * dt, vy - 9.81 * dt
            g = self.ground_after(x, y + 0.5)
            if g is not None and y <= g[0]:
                slope = g[1]
                return x, abs(-vx * math.sin(slope) + vy * math.cos(slope))
            if y < -80:
                break
        return None, None

    def p_flat(self, L):
        self.x += L
        self.pt(self.x, self.y)

    def p_slope(self, L, H):
        self.curve(L, lambda t: H * (1 - math.cos(math.pi * t)) / 2)

    def p_hill(self, L, H):
        self.curve(L, lambda t: H * (1 - math.cos(2 * math.pi * t)) / 2)

    def p_rollers(self, n, L, H):
        for _ in range(int(n)):
            self.p_hill(L, H)

    def p_kicker(self, L, H):
        base = self.y
        self.curve(L, lambda t: H * t * t)
        self.launches.append((self.x, self.y, math.atan2(2 * H, L)))
        self.x += 0.6
        self.pt(self.x, base)
        self.y = base

    def p_table(self, Lup, H, Ltop, Ldown):
        self.curve(Lup, lambda t: H * (1 - math.cos(math.pi * t)) / 2)
        self.p_flat(Ltop)
        self.curve(Ldown, lambda t: -H * (1 - math.cos(math.pi * t)) / 2)

    def p_landing(self, L, H):
        self.curve(L, lambda t: -H * (1 - (1 - t) ** 2))

    def p_step(self, dy):
        self.x += 0.15
        self.y += dy
        self.pt(self.x, self.y)

    def _gap(self, L, dy):
        x0, y0 = self.x, self.y
        self.gaps.append((x0, x0 + L, min(y0, y0 + dy)))
        self.new_island(x0 + L, y0 + dy)
        return x0, y0

    def p_gap(self, L, dy=0):
        self._gap(L, dy)

    def p_bridge(self, L, n):
        x0, y0 = self._gap(L, 0)
        self.planks(x0, y0, L, n)

    def planks(self, x0, y0, L, n):
        """A rope bridge of n planks from x0 over L, its top at y0."""
        # a plank drops 0.1 s after the rear wheel meets it: short planks let the wheel leave
        # each one about then, so the bike never rides a falling plank into the next one's edge
        n = max(int(n), int(math.ceil(L / 0.9)))
        w = L / n
        group = Obj("Bridge%d" % len(self.objects), pos=(x0, y0, 0))
        for i in range(int(n)):
            plank = Obj("Plank%d" % i, tag="bridge break", pos=((i + 0.5) * w, -0.2, 0))
            renderer(plank, box_mesh(w - 0.08, 0.4, DEPTH * 0.8), "plank")
            plank.comp("BoxCollider", size=[w - 0.08, 0.4, DEPTH * 0.8], friction=0.9)
            plank.comp("Rigidbody", mass=6, isKinematic=True)
            group.add(plank)
        for side in (-1, 1):  # the ropes along both sides
            group.add(visual("Rope%s" % ("L" if side < 0 else "R"), box_mesh(L, 0.08, 0.08), "rope",
                             pos=(L / 2, 0.9, side * DEPTH * 0.42)))
            for k in (0, 1):
                group.add(visual("Post%d%s" % (k, "L" if side < 0 else "R"), box_mesh(0.25, 1.6, 0.25), "trunk",
                                 pos=(k * L, 0.4, side * DEPTH * 0.42)))
        self.objects.append(("bridge", group))

    def p_crumble(self, L, n):
        x0, y0 = self._gap(L, 0)
        w = L / n
        group = Obj("Crumble%d" % len(self.objects), tag="Untagged", pos=(x0, y0, 0))
        for i in range(int(n)):
            b = Obj("Block%d" % i, tag="Ground", pos=((i + 0.5) * w, -0.5, 0))
            renderer(b, box_mesh(w - 0.06, 1.0, DEPTH * 0.9), "block")
            b.comp("BoxCollider", size=[w - 0.06, 1.0, DEPTH * 0.9], friction=0.9)
            b.comp("Rigidbody", mass=20, drag=10, angularDrag=10, constraints="FreezeAll")
            # its cue: cracks across the face the camera sees; they fall with the block
            cracks = b.child(visual("Cracks", {"shape": "quad", "size": [round(w - 0.1, 3), 0.9]}, "hazard_cracks",
                                    pos=(0, 0, -DEPTH * 0.45 - 0.02)))
            cracks.comp("HazardCue")
            group.add(b)
        self.objects.append(("crumble", group))

    def p_drawbridge(self, L):
        x0, y0 = self._gap(L, 0)
        pivot = Obj("Drawbridge%d" % len(self.objects), pos=(x0, y0, 0), rot=(0, 0, 80))
        pivot.comp("Animation", clips=[anims.path("RampDownAnim")], playAutomatically=False)
        deck = Obj("Deck", tag="Ground", pos=(L / 2 + 0.3, -0.2, 0))
        renderer(deck, box_mesh(L + 0.6, 0.4, DEPTH * 0.85), "plank")
        deck.comp("BoxCollider", size=[L + 0.6, 0.4, DEPTH * 0.85], friction=0.9)
        deck.comp("Rigidbody", mass=50, isKinematic=True)
        pivot.add(deck)
        # the trigger rides on the pivot (its parent carries the animation); placed where the
        # rider comes from, it is written in the raised pivot's frame
        wx, wy = -16.0, 1.5
        a = math.radians(-80)
        lx, ly = wx * math.cos(a) - wy * math.sin(a), wx * math.sin(a) + wy * math.cos(a)
        trig = Obj("LowerTrigger", tag=QUIET_VOLUME, pos=(lx, ly, 0), rot=(0, 0, -80))
        trigger_box(trig, (3, 6, DEPTH))
        trig.comp("AnimationTriggers")
        pivot.add(trig)
        self.objects.append(("drawbridge", pivot))

    def p_fan(self, L, dy, H):
        x0, y0 = self._gap(L, dy)
        fan = Obj("Fan%d" % len(self.objects), pos=(x0 + L / 2, y0 - WATER_DROP + 0.2, 0))
        fan.add(visual("Pillar", box_mesh(1.2, 1.0, 1.2), "metal", pos=(0, -0.4, 0)))
        housing = fan.child(visual("Housing", {"shape": "cylinder", "radius": 1.6, "height": 0.6, "axis": "y"}, "dark",
                                   pos=(0, 0.3, 0)))
        housing.comp("rotateFan")
        blades = fan.child(Obj("Blades", pos=(0, 0.7, 0), rot=(90, 0, 0)))
        for k in range(3):
            blades.add(visual("Blade%d" % k, box_mesh(2.8, 0.5, 0.06), "fan", rot=(0, 0, k * 60)))
        blades.comp("rotate")
        zone = Obj("Updraft", tag="fan", pos=(0, WATER_DROP + H / 2 - 0.2, 0))
        trigger_box(zone, (L * 0.8, H + WATER_DROP, DEPTH))
        fan.add(zone)
        air = fan.child(Obj("Air", pos=(0, 0.8, 0), rot=(-90, 0, 0)))
        air.comp("ParticleSystem", **particles.updraft())
        self.objects.append(("fan", fan))

    def p_wind(self, L, h0, h1):
        x0, y0 = self.x, self.y
        self.p_flat(L)
        fan = Obj("Wind%d" % len(self.objects), pos=(x0 + L, y0, 0))
        fan.add(visual("Post", box_mesh(0.4, h1 + 0.5, 0.4), "metal", pos=(1.2, (h1 + 0.5) / 2, DEPTH * 0.55)))
        head = fan.child(visual("Head", {"shape": "cylinder", "radius": 1.2, "height": 0.5, "axis": "x"}, "dark",
                                pos=(1.2, (h0 + h1) / 2, DEPTH * 0.55)))
        head.comp("rotateFan")
        blades = head.child(Obj("Blades", pos=(-0.4, 0, 0), rot=(0, 90, 0)))
        for k in range(3):
            blades.add(visual("Blade%d" % k, box_mesh(2.0, 0.4, 0.05), "fan", rot=(0, 0, k * 60)))
        blades.comp("rotate")
        zone = Obj("Headwind", tag="fan2", pos=(-L / 2, (h0 + h1) / 2, 0))
        trigger_box(zone, (L, h1 - h0, DEPTH))
        fan.add(zone)
        air = fan.child(Obj("Air", pos=(0, (h0 + h1) / 2, 0), rot=(0, -90, 0)))
        air.comp("ParticleSystem", **dict(particles.headwind(), boxSize=[2.0, h1 - h0, 0.2]))
        self.objects.append(("wind", fan))

    def p_minepit(self, L, drop, floor, rise, n=2):
        """A pit under a jump: down `drop` over a gap of L, a floor with n mines, a gap of L
        up `rise` to the next ground."""
        self._gap(L, -drop)
        self.p_flat(floor)
        for k in range(int(n)):
            self.mines.append(self.x - floor + floor * (k + 0.5) / n)
        self._gap(L, rise)

    # head room under a deck for a rider in the valley below
    DECK_CLEARANCE = 1.8

    def p_overpass(self, G, L, deep, deck="ground"):
        x0, y0 = self.x, self.y
        top = y0 - 0.4
        x1 = x0 + G + L
        # the deck: flat from the far side of the gap; a rope bridge drops its planks behind
        # whoever rides it
        if deck == "bridge":
            self.planks(x0 + G, top, L, int(math.ceil(L / 0.9)))
            self.plank_decks.append([(round(x0 + G, 3), round(top, 3)), (round(x1, 3), round(top, 3))])
        else:
            isl = [(round(x0 + G, 3), round(top, 3)), (round(x1, 3), round(top, 3))]
            self.islands.insert(len(self.islands) - 1, isl)
            self.decks.append(isl)
        self.launches.append((x0, y0, 0.0))
        # The two ways meet past the deck's end, never under it (a rider climbing out of the
        # valley towards the deck would meet it head first): the deck ends in a drop onto a
        # landing shaped to the flights off it, and the valley climbs out to where that landing
        # begins, a head room below the deck.
        slow, fast, hand = 7.5, 11.0, 0.12
        lip = (x1, top, 0.0)
        self.launches.append(lip)
        drop = self.DECK_CLEARANCE
        xs = x1 + slow * math.sqrt(2 * (drop - hand) / 9.81)
        down, up = 1.8 * deep, 2.6 * deep
        self.p_landing(down, deep)
        self.p_flat(xs - up - self.x)
        self.p_slope(up, top - drop - self.y)
        self.landing_for(lip, self.y - 1.0, slow, fast, 26.0, hand)

    def p_loop(self, r=2.2, lift=0.15, catch=3.0):
        """A loop of radius r. Side-on, the way out of a loop must cross the way in, and the
        bike can pass through neither, so they cross where the way in has a slot: the rider
        hops it (a lip `lift` high) onto the loop's foot, rides round, and at the bottom of
        the near side drops off the loop through the slot onto a steep landing that curves
        out (radius `catch`) under the loop's foot. A bike leaving the loop still turns as it
        did in it, so the landing begins steep, as the bike meets it."""
        y0 = self.y
        kick = 2 * lift / math.tan(math.radians(6))
        self.curve(kick, lambda t: lift * t * t)
        self.launches.append((self.x, self.y, math.atan2(2 * lift, kick)))
        xc = self.x + 0.25 + r  # the loop's foot; its near side falls just past the lip
        cy = y0 + r
        # the slot runs to where a bike falling off the near side has cleared it
        self.new_island(xc - r + 1.4, y0)
        self.loops.append(self.islands[-1])
        self.pt(xc, y0)
        n = 45
        for i in range(1, n + 1):  # up the far side, over the top, down the near side
            a = math.radians(270 + 270 * i / n)
            self.pt(xc + r * math.cos(a), cy + r * math.sin(a))
        # the landing: from a hand left of the fall line, below the way in, 60 degrees down,
        # curving out to level
        heading = math.radians(-60)
        x, y = xc - r - 0.3, y0 - 0.35
        cx, cyc = x - catch * math.sin(heading), y + catch * math.cos(heading)
        self.new_island(round(x, 3), round(y, 3))
        self.loops.append(self.islands[-1])
        n = 12
        for i in range(1, n + 1):
            h = heading * (1 - i / n)
            self.pt(cx + catch * math.sin(h), cyc - catch * math.cos(h))
        self.x, self.y = self.islands[-1][-1]
        self.p_flat(max(0.5, xc + r + 1.0 - self.x))

    def p_pipe(self, L):
        x0, y0 = self.x, self.y
        self.p_flat(L)
        pipe = Obj("Pipe%d" % len(self.objects), tag="pipe", pos=(x0 + L / 2, y0 + 1.1, 0))
        renderer(pipe, {"shape": "tube", "radius": 1.5, "innerRadius": 1.32, "length": L, "arc": 360, "axis": "x"},
                 "pipe")
        trigger_box(pipe, (L, 2.4, DEPTH * 0.9))
        for k, dx in enumerate((-L / 2, L / 2)):
            pipe.add(visual("Rim%d" % k, {"shape": "tube", "radius": 1.62, "innerRadius": 1.36, "length": 0.3, "arc": 360,
                                          "axis": "x"}, "metal", pos=(dx, 0, 0)))
        self.objects.append(("pipe", pipe))

    def p_finish(self, L):
        x0, y0 = self.x, self.y
        self.p_flat(L)
        self.finish_x = x0 + 6
        self.p_slope(14, 3.5)
        self.p_flat(6)
        self.p_slope(4, 4)


class Level:
    """Builds level i's objects from its description."""

    def __init__(self, desc, index):
        self.d = desc
        self.i = index
        self.c = Course(desc, index)
        self.look = themes.look_for(index, desc)
        self.rnd = random.Random(1000 + index)
        self.star_n = 0
        self.helicopter = None
        self.ending = None
        self.checkpoints = 0
        self.signals = 0

    def y(self, x):
        return self.c.height_at(x)

    def start(self):
        x, h = self.d.get("start", [4, 1.0])
        return x, self.y(x) + h

    def build(self):
        root = Obj("Level%d" % (self.i + 1), active=False)
        ground = root.child(Obj("Ground", tag="Dirt" if self.d.get("dirt", True) else "Untagged"))
        for k, isl in enumerate(self.c.islands):
            if len(isl) < 2:
                continue
            g = Obj("Piece%d" % k, tag="Ground")
            bottom = min(p[1] for p in isl) - (0.8 if any(isl is d for d in self.c.decks) else 12)
            g.comp("GroundCollider", points=[list(p) for p in isl], depth=DEPTH, friction=1.0)
            if any(isl is lp for lp in self.c.loops):
                g.add(*grass_rim(isl, "ground_" + self.look, thickness=0.35, name="Band", sheer=True, behind=True))
                g.add(*grass_rim(isl, "grass_" + self.look, behind=True))
            else:
                renderer(g, {"shape": "ground", "points": [list(p) for p in isl], "depth": DEPTH, "bottom": bottom},
                         "ground_" + self.look)
                g.add(*grass_rim(isl, "grass_" + self.look))
            ground.add(g)
        props = root.child(Obj("Props"))
        for kind, o in self.c.objects:
            (ground if kind in ("crumble", "drawbridge", "bridge") else props).add(o)
        water = root.child(Obj("Water"))
        for k, (x0, x1, ylow) in enumerate(self.c.gaps):
            w = x1 - x0
            surf = ylow - WATER_DROP
            pool = Obj("Pool%d" % k, tag="water", pos=((x0 + x1) / 2, surf - 2.0, 0))
            renderer(pool, box_mesh(w + 0.4, 4.0, DEPTH + 6), "water")
            trigger_box(pool, (w + 0.4, 4.0, DEPTH + 6))
            water.add(pool)
            water.add(self.water_cues(k, x0, x1, surf))
        # a sea under everything, so no fall goes on for ever
        xs = [p[0] for isl in self.c.islands for p in isl]
        ys = [p[1] for isl in self.c.islands for p in isl]
        sea = Obj("Sea", tag="water", pos=((min(xs) + max(xs)) / 2, min(ys) - 16, 0))
        trigger_box(sea, (max(xs) - min(xs) + 200, 8, 60))
        water.add(sea)
        for x in self.c.mines:
            self.q_mine(props, x)
        for p in self.d.get("props", []):
            getattr(self, "q_" + p[0])(props, *p[1:])
        self.finish(props)
        self.scenery(root.child(Obj("Scenery")))
        themes.dress(self, root, CAMERA)
        return root

    # ---- props ----
    def q_star(self, parent, x, h=1.5, y=None):
        """x a distance along the course, or "jump" with h the index of a lip: the star then
        sits at the top of the flight of a bike leaving that lip at 8.5 m/s."""
        self.star_n += 1
        if self.star_n > 3:
            raise ValueError("level %d: three stars at most" % (self.i + 1))
        if x == "jump":
            lip = self.c.launches[int(h)]
            v, a = 8.5, lip[2]
            t = v * math.sin(a) / 9.81
            x = lip[0] + v * math.cos(a) * t
            y = self.c.traj(lip, v, x) + 0.45
        yy = y if y is not None else self.y(x) + h
        s = Obj("Star%d" % self.star_n, tag="star%d" % self.star_n, pos=(x, yy, 0))
        s.comp("SphereCollider", isTrigger=True, radius=0.6)
        s.comp("rotateRamp")
        s.add(visual("Body", {"shape": "cylinder", "radius": 0.34, "height": 0.1, "axis": "z"}, "balloon3"))
        s.add(visual("Rim", {"shape": "tube", "radius": 0.38, "innerRadius": 0.28, "length": 0.13, "axis": "z"}, "heli"))
        parent.add(s)

    def q_mine(self, parent, x):
        # tagged as a volume the rider's body ignores: the mine's own script ends the run
        m = Obj("Mine%d" % len([c for c in parent.children if c.name.startswith("Mine")]), tag=QUIET_VOLUME,
                pos=(x, self.y(x) + 0.15, 0))
        trigger_box(m, (0.8, 0.6, DEPTH))
        m.comp("landmines")
        blast = m.child(Obj("Explosion", active=False, pos=(0, 0.3, 0)))
        blast.comp("ParticleSystem", **particles.explosion())
        blast.comp("CalmFlash")
        body = m.child(visual("Body", {"shape": "cylinder", "radius": 0.3, "height": 0.16, "axis": "y"}, "mine"))
        body.add(visual("Light", {"shape": "sphere", "radius": 0.08}, "mine_light", pos=(0, 0.1, 0)))
        # its cue: a warning sign behind the track and hatching on the ground's face in front;
        # both go with the mine's body when it blows
        cue = body.child(Obj("Cue"))
        cue.comp("HazardCue")
        cue.add(visual("Sign", {"shape": "quad", "size": [0.62, 0.62]}, "hazard_mine", pos=(0, 0.95, DEPTH * 0.3)))
        cue.add(visual("Post", box_mesh(0.05, 0.7, 0.05), "dark", pos=(0, 0.3, DEPTH * 0.3 + 0.04)))
        cue.add(visual("Hatch", {"shape": "quad", "size": [1.0, 0.3]}, "hazard_hatch",
                       pos=(0, -0.33, -DEPTH / 2 - 0.03)))
        parent.add(m)

    def water_cues(self, k, x0, x1, surf):
        """The cue of a gap over water: hatching down the face of both lips and along the
        water's front edge, and a sign with waves on each lip."""
        cue = Obj("Cue%d" % k)
        cue.comp("HazardCue")
        front = -DEPTH / 2 - 0.03
        for side, x, lip_y in (("L", x0 - 0.3, self.y(x0 - 0.05)), ("R", x1 + 0.3, self.y(x1 + 0.05))):
            cue.add(visual("Lip" + side, {"shape": "quad", "size": [0.6, 0.5]}, "hazard_hatch",
                           pos=(x, lip_y - 0.3, front)))
            cue.add(visual("Sign" + side, {"shape": "quad", "size": [0.55, 0.55]}, "hazard_water",
                           pos=(x - (0.25 if side == "L" else -0.25), lip_y + 0.9, DEPTH * 0.3)))
            cue.add(visual("Post" + side, box_mesh(0.05, 0.65, 0.05), "dark",
                           pos=(x - (0.25 if side == "L" else -0.25), lip_y + 0.3, DEPTH * 0.3 + 0.04)))
        w = x1 - x0 + 0.4
        cue.add(visual("Edge", {"shape": "quad", "size": [round(w, 3), 0.18]}, "hazard_hatch_long",
                       pos=((x0 + x1) / 2, surf - 0.09, -DEPTH / 2 - 3.0 - 0.03)))
        return cue

    def q_signal(self, parent, x):
        self.signals += 1
        gy = self.y(x)
        s = Obj("Signal%d" % self.signals, tag="signal", pos=(x, gy, 0))
        trigger_box(s, (1.5, 5, DEPTH), center=(0, 2.5, 0))
        # child 0: the flag, whose animation is switched on when the rider passes
        flag = s.child(visual("Flag", box_mesh(0.7, 0.45, 0.04), "flag_green", pos=(0.38, 0.3, DEPTH * 0.48)))
        flag.comp("Animation", enabled=False, clips=[anims.path("flagRaise")], playAutomatically=True)
        s.add(visual("Pole", {"shape": "cylinder", "radius": 0.05, "height": 2.5, "axis": "y"}, "white",
                     pos=(0, 1.25, DEPTH * 0.48)))
        s.add(visual("Knob", {"shape": "sphere", "radius": 0.1}, "lamp_off", pos=(0, 2.55, DEPTH * 0.48)))
        parent.add(s)

    def q_checkpoint(self, parent, x):
        self.checkpoints += 1
        gy = self.y(x)
        c = Obj("Checkpoint%d" % self.checkpoints, tag="Checkpoint", pos=(x, gy + 1.2, 0))
        trigger_box(c, (1.5, 4, DEPTH))
        c.comp("AudioSource", clip=sounds.clip("checkpoint_chime"), volume=0.9, playOnAwake=False, spatialBlend=0)
        arch = c.child(Obj("Arch"))
        for side in (-1, 1):
            arch.add(visual("Post%s" % ("L" if side < 0 else "R"), box_mesh(0.2, 2.6, 0.2), "white",
                            pos=(0, 0.1, side * DEPTH * 0.5)))
        arch.add(visual("Beam", box_mesh(0.2, 0.2, DEPTH + 0.2), "white", pos=(0, 1.4, 0)))
        lamp = arch.child(visual("Lamp", {"shape": "sphere", "radius": 0.24}, "lamp_off", pos=(0, 1.7, 0)))
        c.comp("Checkpoint", motorcyclePrefab="prefabs/bike1.json", tagToCheck="Player", activatedColor=[0, 1, 0, 1],
               objectToChangeColor=Ref(lamp), audioSource=Ref(c))
        parent.add(c)

    def q_camera(self, parent, x, w=4, hd=4.0, rd=5.0):
        v = Obj("CameraTrigger%d" % len(parent.children), tag=QUIET_VOLUME, pos=(x, self.y(x) + 3, 0))
        trigger_box(v, (w, 10, DEPTH))
        v.comp("CameraTriggerHandler", bikeCameraSmoothFllow=Ref(CAMERA), impactHeightDamp=hd, impactRotDamp=rd)
        parent.add(v)

    def q_camdist(self, parent, x, w=4):
        v = Obj("CameraDistance%d" % len(parent.children), tag=QUIET_VOLUME, pos=(x, self.y(x) + 3, 0))
        trigger_box(v, (w, 10, DEPTH))
        v.comp("CameraDistanceSet")
        parent.add(v)

    def q_collapse(self, parent, x, n=6):
        gy = self.y(x + 4)
        group = Obj("Collapse%d" % len(parent.children), pos=(x, gy, 0))
        trig = group.child(Obj("Trigger", tag=QUIET_VOLUME, pos=(0, 2, 0)))
        trigger_box(trig, (2, 6, DEPTH))
        crates = []
        stack = group.child(Obj("Stack", pos=(4, 0, DEPTH * 0.5 + 1.6)))
        for k in range(int(n)):
            row, col = divmod(k, 3)
            cr = Obj("Crate%d" % k, pos=((col - 1) * 0.66 + row * 0.33, 0.31 + row * 0.62, 0))
            renderer(cr, box_mesh(0.6, 0.6, 0.6), "crate")
            cr.comp("BoxCollider", size=[0.6, 0.6, 0.6])
            stack.add(cr)
            crates.append(Ref(cr))
        # a shelf under the stack keeps the crates off the track when they tumble
        shelf = stack.child(Obj("Shelf", pos=(0, -0.1, 0.6)))
        shelf.comp("BoxCollider", size=[8, 0.2, 4])
        trig.comp("AddRigidBody", probs=crates)
        parent.add(group)

    def q_appear(self, parent, x, what="balloons", delay=0.4):
        gy = self.y(x)
        t = Obj("Appear%d" % len(parent.children), tag="probTriggers", pos=(x, gy + 2, 0))
        trigger_box(t, (2, 6, DEPTH))
        show = Obj("Show", active=False, pos=(8, -2, DEPTH * 0.5 + 2.5))
        show.comp("Animation", clips=[anims.path("riseIn")], playAutomatically=True)
        if what == "balloons":
            for k in range(5):
                b = show.child(Obj("Balloon%d" % k, pos=((k - 2) * 1.2, 3 + (k % 2) * 0.8, 0)))
                renderer(b, {"shape": "sphere", "radius": 0.55}, "balloon%d" % (k % 3 + 1))
                b.add(visual("String", box_mesh(0.03, 2.2, 0.03), "white", pos=(0, -1.5, 0)))
        elif what == "crowd":
            self.people(show, 5)
        else:  # a cheering banner on poles
            show.add(visual("Banner", box_mesh(6, 1.4, 0.1), "checker", pos=(0, 3.5, 0)))
            for side in (-1, 1):
                show.add(visual("Pole%d" % side, box_mesh(0.15, 4, 0.15), "white", pos=(side * 3, 2, 0)))
        t.add(show)
        t.comp("ProbEnabler", delay=delay, probToEnable=Ref(show))
        parent.add(t)

    def q_helicopter(self, parent, x):
        gy = self.y(x)
        t = Obj("HelicopterTrigger", tag="HelicopterTrigger", pos=(x, gy + 2, 0))
        trigger_box(t, (2, 8, DEPTH))
        pad = parent.child(Obj("Helipad", pos=(x + 14, gy, DEPTH * 0.5 + 6)))
        pad.add(visual("Pad", {"shape": "cylinder", "radius": 3, "height": 0.2, "axis": "y"}, "dark"))
        heli = pad.child(Obj("Helicopter", active=False, pos=(0, 1.3, 0)))
        heli.comp("Animation", enabled=False, clips=[anims.path("heliFly")], playAutomatically=True)
        heli.comp("AudioSource", enabled=False, clip=sounds.clip("helicopter"), loop=True, playOnAwake=True, volume=0.7,
                  spatialBlend=0.6, minDistance=8, maxDistance=80)
        heli.add(visual("Body", {"shape": "capsule", "radius": 1.0, "height": 3.6, "axis": "x"}, "heli"))
        heli.add(visual("Window", {"shape": "sphere", "radius": 0.8}, "glass", pos=(1.1, 0.3, 0)))
        heli.add(visual("Tail", box_mesh(3.2, 0.35, 0.35), "heli", pos=(-3.0, 0.3, 0)))
        heli.add(visual("Fin", box_mesh(0.6, 1.1, 0.1), "heli", pos=(-4.5, 0.8, 0)))
        for side in (-1, 1):
            heli.add(visual("Skid%d" % side, box_mesh(3.4, 0.12, 0.12), "dark", pos=(0, -1.2, side * 0.8)))
        rotor = heli.child(Obj("Rotor", pos=(0, 1.2, 0)))
        rotor.add(visual("BladeA", box_mesh(7, 0.06, 0.35), "dark"))
        rotor.add(visual("BladeB", box_mesh(0.35, 0.06, 7), "dark"))
        rotor.comp("Animation", clips=[anims.path("rotorSpin")], playAutomatically=True)
        t.comp("helicopterTrigger", heliCopter=Ref(heli))
        parent.add(t)
        self.helicopter = heli

    def q_greenlight(self, parent, x):
        gy = self.y(x)
        gate = parent.child(Obj("SignalGate", pos=(x, gy, 0)))
        for side in (-1, 1):
            gate.add(visual("Post%s" % ("L" if side < 0 else "R"), box_mesh(0.2, 3.3, 0.2), "dark",
                            pos=(0, 1.65, side * (DEPTH * 0.5 + 0.3))))
        gate.add(visual("Beam", box_mesh(0.25, 0.25, DEPTH + 0.8), "dark", pos=(0, 3.2, 0)))
        gate.add(visual("Box", box_mesh(0.4, 0.7, 0.55), "dark", pos=(0, 2.75, 0)))
        # the lamp is the trigger itself: the rider's body looks it up by its tag
        lamp = Obj("Light", tag="greenlight", pos=(-0.22, 2.75, 0))
        renderer(lamp, {"shape": "sphere", "radius": 0.2}, "signal_red")
        trigger_box(lamp, (1.4, 5, DEPTH), center=(0, -1.7, 0))
        lamp.comp("Animation", clips=[anims.path("pulse")], playAutomatically=True)
        gate.add(lamp)

    def q_tree(self, parent, x):
        gy = self.y(x)
        tree = Obj("FallingTree%d" % len(parent.children), pos=(x + 3, gy, DEPTH * 0.5 + 2.2))
        tree.comp("Animation", enabled=False, clips=[anims.path("treeFall")], playAutomatically=True)
        tree.add(visual("Trunk", {"shape": "cylinder", "radius": 0.3, "height": 4.0, "axis": "y"}, "trunk",
                        pos=(0, 2, 0)))
        tree.add(visual("Crown", {"shape": "sphere", "radius": 1.6}, "leaves", pos=(0, 4.6, 0)))
        trig = tree.child(Obj("Trigger", tag="TreeAnimationTrigger", pos=(-3, 2, -(DEPTH * 0.5 + 2.2))))
        trigger_box(trig, (1.5, 6, DEPTH))
        parent.add(tree)

    def q_crowd(self, parent, x, n=6):
        gy = self.y(x)
        group = parent.child(Obj("Crowd%d" % len(parent.children), pos=(x, gy, DEPTH * 0.5 + 2.5)))
        self.people(group, n)

    def people(self, group, n):
        for k in range(int(n)):
            p = group.child(Obj("Fan%d" % k, pos=((k - (n - 1) / 2) * 1.1, 0, self.rnd.uniform(-0.4, 0.4))))
            p.comp("Animator", controller=anims.controller_path("crowd"))
            p.comp("RandomAnimation")
            p.add(visual("Body", {"shape": "capsule", "radius": 0.3, "height": 1.3, "axis": "y"},
                         "shirt%d" % (k % 3 + 1), pos=(0, 0.65, 0)))
            p.add(visual("Head", {"shape": "sphere", "radius": 0.25}, "skin", pos=(0, 1.55, 0)))
            arm = p.child(visual("Arms", box_mesh(0.9, 0.12, 0.12), "skin", pos=(0, 1.15, 0), rot=(0, 0, 25)))
            arm.name = "Arms"

    def q_deco(self, parent, x, what="tree", dz=None):
        gy = self.y(x)
        z = dz if dz is not None else DEPTH * 0.5 + self.rnd.uniform(2, 9)
        parent.add(decoration(what, (x, gy, z), self.rnd, len(parent.children)))

    def finish(self, parent):
        x = self.c.finish_x
        gy = self.y(x)
        f = Obj("Finish", tag="Finish", pos=(x, gy, 0))
        trigger_box(f, (1.0, 8, DEPTH), center=(0, 4, 0))
        for side in (-1, 1):
            f.add(visual("Post%s" % ("L" if side < 0 else "R"), box_mesh(0.25, 3.2, 0.25), "white",
                         pos=(0, 1.6, side * (DEPTH * 0.5 + 0.35))))
        f.add(visual("Banner", box_mesh(0.15, 0.8, DEPTH + 0.95), "checker", pos=(0, 3.3, 0)))
        parent.add(f)
        # the ending effect: confetti cannons, and one mascot (EnableRandomChild picks a child by
        # position, so they come first) hops onto the podium when the clip's event calls it
        end = parent.child(Obj("FinishParty", active=False, pos=(x + 4, gy, 0)))
        # the podium comes up out of the ground onto its place when the party starts
        podium = Obj("Podium", pos=(6, -3, DEPTH * 0.5 + 3))
        podium.add(visual("Block", box_mesh(2.4, 1.0, 2.4), "white", pos=(0, 0.5, 0)))
        spot = podium.child(Obj("Spot", pos=(0, 1.0, 0)))
        place = end.child(Obj("PodiumPlace", pos=(6, 0, DEPTH * 0.5 + 3)))
        podium.comp("PlaceVictoryObject", posForRider=Ref(place))
        for k in range(3):
            mm = end.child(Obj("Mascot%d" % k, active=False, pos=(6, 0, DEPTH * 0.5 + 3)))
            mm.add(visual("Body", {"shape": "capsule", "radius": 0.45, "height": 1.6, "axis": "y"}, "shirt%d" % (k + 1),
                          pos=(0, 0.8, 0)))
            mm.add(visual("Head", {"shape": "sphere", "radius": 0.4}, "skin", pos=(0, 1.95, 0)))
        end.add(podium)
        for side in (-1, 1):
            cannon = end.child(Obj("Cannon%s" % ("L" if side < 0 else "R"), pos=(0, 0.5, side * (DEPTH * 0.5 + 1.5)),
                                   rot=(-70, 0, 0)))
            cannon.comp("ParticleSystem", **particles.party())
        end.comp("EnableRandomChild", randomId=self.i % 3, posForRider=Ref(spot))
        end.comp("Animation", clips=[{"name": "party", "curves": [],
                                      "events": [{"time": 0.3, "method": "EnableRandomRider"}], "length": 0.5}],
                 playAutomatically=True)
        self.ending = end

    def scenery(self, sc):
        xs = [p[0] for isl in self.c.islands for p in isl]
        x0, x1 = min(xs) - 40, max(xs) + 60
        L = LOOKS[self.look]
        for k, (z, amp, m) in enumerate(((70, 14, "hill1_"), (110, 22, "hill2_"))):
            pts = []
            n = int((x1 - x0) / 8) + 1
            ph = self.rnd.uniform(0, 6)
            for j in range(n + 1):
                x = x0 + (x1 - x0) * j / n
                pts.append([round(x, 2), round(amp * (0.6 + 0.4 * math.sin(x * 0.02 + ph) * math.sin(x * 0.047 + ph * 2)) - 6
                                           + k * 4, 2)])
            hill = sc.child(Obj("Hills%d" % k, pos=(0, -8, z)))
            renderer(hill, {"shape": "ground", "points": pts, "depth": 20, "bottom": -30}, m + self.look)
        del L
        # a field behind the track, following the course's lows, for the scenery to stand on
        def low(x):
            return min(self.y(x + d) for d in (-10, -5, 0, 5, 10)) - 0.6
        field = [[round(x, 2), round(low(x), 2)] for x in frange(x0, x1, 4.0)]
        back = sc.child(Obj("Field", pos=(0, 0, DEPTH * 0.5 + 15.2)))
        renderer(back, {"shape": "ground", "points": field, "depth": 30, "bottom": min(p[1] for p in field) - 20},
                 "hill1_" + self.look)

        def field_y(x):
            for (xa, ya), (xb, yb) in zip(field, field[1:]):
                if xa <= x <= xb:
                    return ya + (yb - ya) * (x - xa) / (xb - xa)
            return field[-1][1]
        # trees, rocks and houses behind the track, clouds above
        kinds = self.d.get("scenery", themes.scenery_for(self.look) or ["tree", "tree", "rock", "tree", "house", "rock"])
        x = x0 + 20
        k = 0
        while x < x1 - 20:
            what = kinds[self.rnd.randrange(len(kinds))]
            z = DEPTH * 0.5 + self.rnd.uniform(4, 26)
            sc.add(decoration(what, (x, field_y(x) - 0.1, z), self.rnd, k))
            x += self.rnd.uniform(6, 16)
            k += 1
        for j in range(int((x1 - x0) / 45)):
            cx = x0 + j * 45 + self.rnd.uniform(0, 30)
            cloud = sc.child(Obj("Cloud%d" % j, pos=(cx, self.rnd.uniform(22, 34), self.rnd.uniform(60, 90))))
            for b in range(3):
                cloud.add(visual("Puff%d" % b, {"shape": "sphere", "radius": 3 + b % 2}, "cloud",
                                 pos=((b - 1) * 4, (b % 2) * 1.2, 0), scale=(1.3, 0.8, 1)))


def frange(a, b, step):
    out, x = [], a
    while x <= b:
        out.append(x)
        x += step
    return out


def grass_rim(points, material, thickness=0.16, name="Grass", sheer=False, behind=False):
    """A strip of grass along the top of a ground piece: one slab per run of nearly straight
    segments (unit boxes scaled, so they all share one mesh and draw as one batch). `behind`
    keeps the strip behind the riding line, for ground the bike rides under (a loop's top),
    whose near half would hide the bike from the camera."""
    z0, z1 = (LOOP_CLEAR, DEPTH / 2 + 0.04) if behind else (-DEPTH / 2 - 0.04, DEPTH / 2 + 0.04)
    def bends(run, p):
        # how far the run's points stray from the straight line to p
        (xa, ya), (xb, yb) = run[0], p
        L = math.hypot(xb - xa, yb - ya) or 1e-9
        return max(abs((q[0] - xa) * (yb - ya) - (q[1] - ya) * (xb - xa)) / L for q in run)

    runs, cur = [], [points[0]]
    for p in points[1:]:
        if len(cur) >= 2 and (bends(cur, p) > 0.03 or abs(p[0] - cur[0][0]) > 12):
            runs.append(cur)
            cur = [cur[-1]]
        cur.append(p)
    runs.append(cur)
    out = []
    for k, r in enumerate(runs):
        (x0, y0), (x1, y1) = r[0], r[-1]
        L = math.hypot(x1 - x0, y1 - y0)
        if L < 0.05 or (abs(x1 - x0) < 0.05 and not sheer):  # sheer faces have no grass
            continue
        a = math.atan2(y1 - y0, x1 - x0)
        nx, ny = -math.sin(a), math.cos(a)
        cx, cy = (x0 + x1) / 2 - nx * (thickness / 2 - 0.03), (y0 + y1) / 2 - ny * (thickness / 2 - 0.03)
        out.append(renderer(Obj("%s%d" % (name, k), pos=(cx, cy, (z0 + z1) / 2), rot=(0, 0, math.degrees(a)),
                                scale=(L + 0.06, thickness, z1 - z0)), "box", material))
    return out


def decoration(what, pos, rnd, k):
    o = Obj("%s%d" % (what.capitalize(), k), pos=pos)
    if themes.decoration(what, o, rnd):
        return o
    if what == "tree":
        h = rnd.uniform(2.5, 4.5)
        o.add(visual("Trunk", {"shape": "cylinder", "radius": 0.25, "height": h, "axis": "y"}, "trunk", pos=(0, h / 2, 0)))
        r = rnd.uniform(1.2, 2.0)
        o.add(visual("Crown", {"shape": "sphere", "radius": round(r, 1)}, rnd.choice(["leaves", "leaves2"]),
                     pos=(0, h + r * 0.6, 0)))
    elif what == "rock":
        r = rnd.uniform(0.6, 1.6)
        o.add(visual("Rock", {"shape": "sphere", "radius": round(r, 1)}, "rock", pos=(0, r * 0.3, 0),
                     scale=(1.4, 0.7, 1.1)))
    elif what == "house":
        o.add(visual("Walls", box_mesh(4, 3, 3.5), "house", pos=(0, 1.5, 0)))
        o.add(visual("Roof", {"shape": "wedge", "size": [2.4, 1.6, 3.8]}, "roof", pos=(-1.2, 3.8, 0)))
        o.add(visual("Roof2", {"shape": "wedge", "size": [2.4, 1.6, 3.8]}, "roof", pos=(1.2, 3.8, 0), rot=(0, 180, 0)))
    elif what == "cactus":
        o.add(visual("Stem", {"shape": "capsule", "radius": 0.35, "height": 3, "axis": "y"}, "cactus", pos=(0, 1.5, 0)))
        o.add(visual("Arm", {"shape": "capsule", "radius": 0.25, "height": 1.2, "axis": "y"}, "cactus", pos=(0.6, 1.9, 0)))
    elif what == "windmill":
        o.add(visual("Tower", {"shape": "cylinder", "radius": 0.4, "height": 8, "axis": "y"}, "white", pos=(0, 4, 0)))
        hub = o.child(Obj("Hub", pos=(0, 8, -0.6)))
        for b in range(3):
            hub.add(visual("Blade%d" % b, box_mesh(0.5, 4.5, 0.1), "white", pos=(0, 0, 0), rot=(0, 0, b * 120)))
        hub.comp("rotate")
    elif what == "sign":
        o.add(visual("Post", box_mesh(0.2, 2, 0.2), "trunk", pos=(0, 1, 0)))
        o.add(visual("Board", box_mesh(1.6, 1.0, 0.1), "plank", pos=(0, 2.2, 0)))
    return o


CAMERA = None  # the gameplay camera's object, set by the scene builder before levels are built


def load(path):
    with open(path) as f:
        return json.loads("\n".join(strip_comment(ln) for ln in f.read().splitlines()))


def strip_comment(line):
    out, q = [], False
    i = 0
    while i < len(line):
        ch = line[i]
        if ch == '"':
            q = not q
        if not q and line.startswith("//", i):
            break
        out.append(ch)
        i += 1
    return "".join(out)
