"""The three worlds the nine levels ride through, three levels each: what the ground is made
of, the sky, the fog and the light, the scenery behind the track and the weather. levelgen
asks `look_for` which world a level is in (a description's own "theme" wins) and calls
`dress` once a level's objects are built; everything else about a course is levelgen's.

  canyon   levels 1-3: red sandstone under a hard sun, mesas, cacti and rocks
  storm    levels 4-6: a works yard in a storm: dark sky, low fog, rain and blown dust,
           sheds, fences, oil drums and bare trees
  harbour  levels 7-9: a harbour at night: concrete quays, cranes and containers, lamps
           that glow through the dark blue fog
"""

from scene import Obj, Ref

# Colours of each world, in the shape levelgen's LOOKS has (ground, its sides, the rim along
# the top, the fog, the sky, the two rows of hills behind) plus the light.
LOOKS = {
    "canyon": {"ground": "#c8683a", "side": "#9e4a2a", "grass": "#d9a86c", "rimTexture": "sprites/tex_clay.png", "fog": "#f4d6a8", "skyTop": "#3f9be0",
               "skyHorizon": "#ffe0ae", "skyBottom": "#e8b080", "hills": ["#c9683e", "#a34e30"],
               "light": "#fff0d6", "intensity": 1.2, "sun": (52, 35, 0), "ambient": "#8c7462",
               "fogStart": 70, "fogEnd": 300},
    "storm": {"ground": "#5e4a3c", "side": "#46362c", "grass": "#56704a", "fog": "#7d868e", "skyTop": "#2c3540",
              "skyHorizon": "#8a939a", "skyBottom": "#6a7076", "hills": ["#4c5650", "#3a423e"],
              "light": "#c9d4e2", "intensity": 0.72, "sun": (62, 20, 0), "ambient": "#5c6268",
              "fogStart": 28, "fogEnd": 170},
    "harbour": {"ground": "#8c8e9a", "side": "#5a5c66", "grass": "#9a9aa6", "rimTexture": "sprites/tex_clay.png", "fog": "#232a4a", "skyTop": "#080c22",
                "skyHorizon": "#3a2f5c", "skyBottom": "#1a1a34", "hills": ["#202436", "#171a28"],
                "light": "#b4c0ff", "intensity": 0.85, "sun": (40, -30, 0), "ambient": "#585a80",
                "fogStart": 24, "fogEnd": 150},
}

# What stands behind each world's track (decoration kinds, drawn at random in this mix).
SCENERY = {
    "canyon": ["mesa", "cactus", "rock", "cactus", "mesa", "rock", "sign"],
    "storm": ["shed", "fence", "drums", "deadtree", "fence", "shed", "drums"],
    "harbour": ["crane", "containers", "lamp", "containers", "lamp", "crane", "lamp"],
}

# The levels' names, by level number - 1: each says where it is.
NAMES = ["Canyon Start", "Mesa Hops", "Red Rock Pipes", "Gale Gap", "Crumbling Yard", "Storm Mines",
         "Harbour Wire", "Dock Lights", "Night Finale"]

BY_LEVEL = ["canyon"] * 3 + ["storm"] * 3 + ["harbour"] * 3

MATERIALS = {
    "mesa": {"color": "#b85a34", "texture": "sprites/tex_clay.png", "tiling": [0.3, 0.3]},
    "mesa_top": {"color": "#d98a58"},
    "shed": {"color": "#6e747a"},
    "shed_roof": {"color": "#8a4a36"},
    "fence": {"color": "#8a7a68"},
    "drum": {"color": "#b0442c"},
    "drum2": {"color": "#3a6a8a"},
    "deadwood": {"color": "#4a3c32"},
    "crane": {"color": "#e0a02a"},
    "container_red": {"color": "#b8402e"},
    "container_blue": {"color": "#2e5c9a"},
    "container_green": {"color": "#3a7a4a"},
    "lamp_post": {"color": "#3a3c48"},
    "lamp_glow": {"color": "#ffe8a0", "shader": "Unlit"},
    "lamp_halo": {"color": [1.0, 0.86, 0.5, 0.22], "texture": "sprites/shadow_blob.png", "transparent": True,
                  "shader": "Unlit"},
    "window_lit": {"color": "#ffd070", "shader": "Unlit"},
}


def look_for(index, desc):
    """The world of level index + 1."""
    t = desc.get("theme")
    return t if t in LOOKS else BY_LEVEL[index % len(BY_LEVEL)]


def name_for(index):
    return NAMES[index] if index < len(NAMES) else "Level %d" % (index + 1)


def scenery_for(look):
    return SCENERY.get(look)


def _v(name, mesh, material, pos=(0, 0, 0), rot=None, scale=None):
    o = Obj(name, pos=pos, rot=rot, scale=scale)
    o.comp("MeshRenderer", mesh=mesh, material="materials/%s.json" % material)
    return o


def _box(sx, sy, sz):
    return {"shape": "box", "size": [sx, sy, sz]}


def decoration(what, o, rnd):
    """Adds the parts of a scenery piece of one of the worlds to `o`; False for a kind that
    is not one of theirs."""
    if what == "mesa":
        # far behind the track, where a wall of rock reads as a landmark, not a curtain
        o.pos = (o.pos[0], o.pos[1], o.pos[2] + 30)
        w, h = rnd.uniform(8, 16), rnd.uniform(8, 16)
        o.add(_v("Rock", _box(w, h, 6), "mesa", pos=(0, h / 2 - 0.5, 0)))
        o.add(_v("Cap", _box(w + 0.6, 0.6, 6.4), "mesa_top", pos=(0, h - 0.2, 0)))
    elif what == "shed":
        o.add(_v("Walls", _box(5, 3.2, 4), "shed", pos=(0, 1.6, 0)))
        o.add(_v("Roof", _box(5.6, 0.3, 4.6), "shed_roof", pos=(0, 3.35, 0), rot=(0, 0, 6)))
        o.add(_v("Door", _box(1.4, 2.2, 0.1), "deadwood", pos=(0.8, 1.1, -2.02)))
    elif what == "fence":
        for k in range(4):
            o.add(_v("Post%d" % k, _box(0.15, 1.6, 0.15), "fence", pos=(k * 1.5, 0.8, 0)))
        o.add(_v("Rail", _box(4.8, 0.12, 0.08), "fence", pos=(2.25, 1.3, 0), rot=(0, 0, rnd.uniform(-4, 4))))
        o.add(_v("Rail2", _box(4.8, 0.12, 0.08), "fence", pos=(2.25, 0.6, 0)))
    elif what == "drums":
        for k in range(rnd.randint(2, 4)):
            o.add(_v("Drum%d" % k, {"shape": "cylinder", "radius": 0.35, "height": 0.95, "axis": "y"},
                     rnd.choice(["drum", "drum2"]), pos=(k * 0.8, 0.47, rnd.uniform(-0.3, 0.3))))
    elif what == "deadtree":
        h = rnd.uniform(3, 5)
        o.add(_v("Trunk", {"shape": "cylinder", "radius": 0.18, "height": h, "axis": "y"}, "deadwood",
                 pos=(0, h / 2, 0), rot=(0, 0, rnd.uniform(-8, 8))))
        for k in range(3):
            o.add(_v("Branch%d" % k, {"shape": "cylinder", "radius": 0.07, "height": 1.6, "axis": "y"}, "deadwood",
                     pos=((k - 1) * 0.5, h * (0.6 + 0.12 * k), 0), rot=(0, 0, (k - 1) * 50 + 10)))
    elif what == "crane":
        o.pos = (o.pos[0], o.pos[1], o.pos[2] + 22)
        h = rnd.uniform(14, 20)
        o.add(_v("Tower", _box(0.8, h, 0.8), "crane", pos=(0, h / 2, 0)))
        o.add(_v("Jib", _box(14, 0.6, 0.6), "crane", pos=(4, h, 0)))
        o.add(_v("Cable", _box(0.05, 5, 0.05), "lamp_post", pos=(9, h - 2.5, 0)))
        o.add(_v("Light", {"shape": "sphere", "radius": 0.35}, "lamp_glow", pos=(0, h + 0.6, 0)))
    elif what == "containers":
        o.pos = (o.pos[0], o.pos[1], o.pos[2] + 8)
        for k in range(rnd.randint(2, 4)):
            o.add(_v("Box%d" % k, _box(6, 2.5, 2.5), rnd.choice(["container_red", "container_blue", "container_green"]),
                     pos=(rnd.uniform(-1, 1), 1.25 + 2.5 * (k // 2), (k % 2) * 2.7)))
    elif what == "lamp":
        o.add(_v("Post", _box(0.18, 5, 0.18), "lamp_post", pos=(0, 2.5, 0)))
        o.add(_v("Head", _box(0.9, 0.2, 0.4), "lamp_post", pos=(0.35, 5, 0)))
        o.add(_v("Bulb", {"shape": "sphere", "radius": 0.2}, "lamp_glow", pos=(0.6, 4.85, 0)))
        o.add(_v("Halo", {"shape": "quad", "size": [3.2, 3.2]}, "lamp_halo", pos=(0.6, 4.85, -0.5)))
    else:
        return False
    return True


def _rain():
    return dict(duration=1.0, looping=True, playOnAwake=True, startLifetime=[0.7, 0.9], startSpeed=[16, 20],
                startSize=[0.1, 0.16], gravityModifier=0.4, rateOverTime=300, shape="Box", boxSize=[34, 0.5, 14],
                startColor=[0.85, 0.9, 1.0, 0.8], endColor=[0.85, 0.9, 1.0, 0.5], simulationSpace="World",
                maxParticles=600, texture="sprites/spark.png", startRotation=[0, 0])


def _blown_dust():
    return dict(duration=1.0, looping=True, playOnAwake=True, startLifetime=[1.6, 2.4], startSpeed=[7, 11],
                startSize=[0.3, 0.9], endSize=2.2, rateOverTime=26, shape="Box", boxSize=[2, 5, 10],
                startColor=[0.62, 0.55, 0.48, 0.35], endColor=[0.6, 0.55, 0.5, 0], drag=0.4, simulationSpace="World",
                maxParticles=120)


def _sea_glints():
    return dict(duration=2.0, looping=True, playOnAwake=True, startLifetime=[1.0, 2.0], startSpeed=[0, 0.2],
                startSize=[0.1, 0.22], rateOverTime=30, shape="Box", boxSize=[40, 0.1, 10],
                startColor=[1, 0.85, 0.55, 0.8], endColor=[1, 0.9, 0.6, 0], additive=True,
                texture="sprites/spark.png", simulationSpace="World", maxParticles=120)


def dress(level, root, camera):
    """The world's light, sky and fog on the level (applied when the level is switched on) and
    its weather, which follows `camera` (the follow rigs' anchor, at the bike)."""
    L = LOOKS[level.look]
    sun = root.child(Obj("Sun", rot=L["sun"]))
    sun.comp("Light", color=L["light"], intensity=L["intensity"])
    sky = "materials/sky_%s.json" % level.look
    sun.comp("RenderSettings", ambientLight=L["ambient"], fog=True, fogColor=L["fog"], fogStartDistance=L["fogStart"],
             fogEndDistance=L["fogEnd"], skybox=sky)
    # the level's own look whichever way the lighting script reads the level: sea or clay
    sun.comp("LigthingController", clayColor=L["fog"], seaColor=L["fog"], testing=False, skyForClay=sky,
             skyForSea=sky)
    if level.look == "storm":
        rain = root.child(Obj("Rain", pos=(0, 12, 2)))
        rain.comp("ParticleSystem", **_rain())
        rain.comp("FollowView", target=Ref(camera), offset=[6, 12, 0])
        gust = root.child(Obj("BlownDust", pos=(0, 1.5, 0), rot=(0, -90, 0)))
        gust.comp("ParticleSystem", **_blown_dust())
        gust.comp("FollowView", target=Ref(camera), offset=[16, 1.5, 0])
    elif level.look == "harbour":
        glints = root.child(Obj("Glints", pos=(0, -2.5, 6)))
        glints.comp("ParticleSystem", **_sea_glints())
        glints.comp("FollowView", target=Ref(camera), offset=[6, -6.0, 0])
