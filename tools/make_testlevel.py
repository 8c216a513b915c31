#!/usr/bin/env python3
"""Writes content/scenes/testlevel.json: the ride's test level.

One of each thing the ride reacts to, in a row on one course a bike rides in under a
minute: flat dirt with a pickup, a pushing fan, a see-through pipe, a "signal" course
checkpoint, a 30-degree ramp onto a plateau, a gap over water, a lifting fan over a gap, a
breaking bridge, a falling ground piece, a kicker into a long drop for flips, and the
finish. Around it the camera, the control images and labels, and the sound player that a
ride needs; no level controller (a bare ride).

    tools/make_testlevel.py            write the scene
    tools/make_testlevel.py --check    fail if the scene differs from what this script writes
"""
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "content" / "scenes" / "testlevel.json"

GROUND_COLOR = "#b98a5a"
DIRT_COLOR = "#8f6a43"
DEPTH = 4.0
BOTTOM = -20.0


def mat(color, **extra):
    m = {"color": color}
    m.update(extra)
    return m


def renderer(mesh, color, **extra):
    return {"type": "MeshRenderer", "mesh": mesh, "material": mat(color, **extra)}


def ground(name, points, color, tag="Ground", friction=0.8):
    pts = [[round(x, 3), round(y, 3)] for x, y in points]
    return {"name": name, "tag": tag,
            "components": [{"type": "GroundCollider", "points": pts, "depth": DEPTH, "friction": friction},
                           renderer({"shape": "ground", "points": pts, "depth": DEPTH, "bottom": BOTTOM}, color)]}


def box(name, tag, x, y, w, h, color=None, trigger=False, extra=None, children=None, d=DEPTH):
    comps = [{"type": "BoxCollider", "size": [w, h, d], "isTrigger": trigger}]
    if color:
        comps.append(renderer({"shape": "box", "size": [w, h, d]}, color, transparent=color.endswith("60")))
    comps += extra or []
    o = {"name": name, "tag": tag, "position": [round(x, 3), round(y, 3), 0], "components": comps}
    if children:
        o["children"] = children
    return o


def course():
    # The course, left to right. Heights are the top of the ground.
    start = [(-20, 0), (14.5, 0)]
    rest = [(14, 0), (30, 0)]
    ramp_h = 2.0
    ramp_run = ramp_h / 0.57735  # 30 degrees
    rest += [(30 + ramp_run, ramp_h), (37.5, ramp_h),
             # the gap over water
             (37.55, -2.5), (40.95, -2.5), (41, 0.3), (46, 0),
             (53, 0), (54, 0.45),  # a lip before the fan gap
             (54.05, -2.5), (58.45, -2.5), (58.5, 0),
             # the bridge's pit and the falling piece's pit, after the run-out of the fan gap
             (70, 0), (70.05, -3), (71.95, -3), (72, 0),
             (74, 0), (74.05, -3), (75.95, -3), (76, 0),
             # the kicker into a long drop
             (80, 0), (81.7, 1.2), (81.9, 1.2), (82, -13.0), (88, -13.0), (102, -16), (140, -16), (140.1, 6)]
    return start, rest


def level():
    start, rest = course()
    objs = []
    objs.append({"name": "Dirt track", "tag": "Dirt", "children": [ground("start ground", start, DIRT_COLOR)]})
    props = [
        ground("course ground", rest, GROUND_COLOR),
        # a pickup on the flat
        {"name": "star", "tag": "star1", "position": [8, 0.55, 0],
         "components": [{"type": "SphereCollider", "radius": 0.3, "isTrigger": True},
                        renderer({"shape": "sphere", "radius": 0.22}, "#ffd23a")]},
        # a pushing fan: a thin zone the bike crosses at speed
        box("pushing fan", "fan2", 12, 0.6, 0.2, 1.2, "#5ab0ff60", trigger=True),
        # a see-through pipe: its volume is a box (harmless to the rider), its roof solid
        box("pipe", "pipe", 19, 0.8, 6, 1.6, "#8a909960", trigger=True,
            children=[box("pipe roof", "pipe", 0, 0.95, 6, 0.3, "#6a7079")]),
        # the course's own checkpoint, with the light that comes on
        box("signal", "signal", 25, 1.5, 0.4, 3, None, trigger=True,
            children=[{"name": "signal light", "position": [0, 1.8, 1.2],
                       "components": [renderer({"shape": "sphere", "radius": 0.15}, "#ff3a2a"),
                                      {"type": "Animation", "enabled": False, "clips": [
                                          {"name": "blink", "wrapMode": "Loop", "length": 0.6, "curves": [
                                              {"path": "", "property": "scale", "keys": [[0, 1, 1, 1], [0.3, 1.4, 1.4, 1.4],
                                                                                         [0.6, 1, 1, 1]]}]}]}]}]),
        # water at the bottom of the first gap
        box("water", "water", 39.25, -1.9, 3.3, 1.0, "#2a6fd260", trigger=True),
        # a lifting fan over the second gap
        box("lifting fan", "fan", 56.25, 0.5, 4.4, 5.0, "#9ad0ff40", trigger=True),
        # a bridge that breaks under the rear wheel
        {"name": "bridge", "tag": "bridge break", "position": [71, -0.1, 0],
         "components": [{"type": "Rigidbody", "mass": 20, "isKinematic": True,
                         "constraints": ["FreezePositionZ", "FreezeRotationX", "FreezeRotationY"]},
                        {"type": "BoxCollider", "size": [1.88, 0.2, 2.0], "friction": 0.8},
                        renderer({"shape": "box", "size": [1.88, 0.2, 2.0]}, "#a0703a")]},
        # a ground piece that falls away once touched
        {"name": "falling ground", "tag": "Ground", "position": [75, -0.1, 0],
         "components": [{"type": "Rigidbody", "mass": 20, "drag": 10, "angularDrag": 10,
                         "constraints": "FreezeAll"},
                        {"type": "BoxCollider", "size": [1.88, 0.2, 2.0], "friction": 0.8},
                        renderer({"shape": "box", "size": [1.88, 0.2, 2.0]}, "#9a8a6a")]},
        # the finish line
        box("finish", "Finish", 113, -13, 1.0, 8, "#ffffff30", trigger=True),
    ]
    objs.append({"name": "Level", "children": props})
    return objs


def hud():
    def control(name, amin, pos, size):
        return {"name": name, "position": pos,
                "components": [{"type": "RectTransform", "anchorMin": amin, "anchorMax": amin, "sizeDelta": size},
                               {"type": "Image", "color": "#ffffff40"}]}

    return {"name": "Canvas", "components": [{"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
                                              "referenceResolution": [1280, 720]}],
            "children": [{"name": "HUD", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                                                         "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
                          "children": [
                              {"name": "controls",
                               "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                               "sizeDelta": [0, 0]}],
                               "children": [control("brake", [0, 0], [110, 110, 0], [160, 160]),
                                            control("throttle", [1, 0], [-110, 110, 0], [160, 160]),
                                            control("left", [0, 0], [300, 110, 0], [140, 140]),
                                            control("right", [1, 0], [-300, 110, 0], [140, 140])]},
                              {"name": "nos gauge", "position": [0, -40, 0],
                               "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                               "sizeDelta": [240, 24]},
                                              {"type": "Image", "color": "#4fc8ff", "imageType": "Filled",
                                               "fillMethod": "Horizontal", "fillAmount": 1}]},
                              {"name": "score text", "position": [160, -40, 0],
                               "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
                                               "sizeDelta": [280, 40]},
                                              {"type": "Text", "text": "SCORE : 0", "fontSize": 28}]},
                              {"name": "win text", "components": [{"type": "RectTransform"},
                                                                  {"type": "Text", "text": "WIN"}]},
                              {"name": "crash text", "components": [{"type": "RectTransform"},
                                                                    {"type": "Text", "text": "CRASH"}]}]}]}


def scene():
    objs = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -10],
         "components": [{"type": "Camera", "fieldOfView": 40, "backgroundColor": "#9fc4e0"},
                        {"type": "SmoothFollow", "distance": 10, "height": 3},
                        {"type": "CameraFollow2D", "enabled": False}, {"type": "AudioListener"}]},
        {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
        hud(),
        {"name": "Sounds",
         "components": [{"type": "AudioSource", "playOnAwake": False},
                        {"type": "PlaySound", "chkPointVo": "sounds/vo_checkpoint.ogg",
                         "amzaing": "sounds/vo_amazing.ogg", "keepGoing": "sounds/vo_keep_going.ogg",
                         "enjoyingIt": "sounds/vo_enjoying_it.ogg", "watchIt": "sounds/vo_watch_it.ogg",
                         "wow": "sounds/vo_wow.ogg"},
                        {"type": "MyAudioSettings"}],
         "children": [{"name": "voice", "components": [{"type": "AudioSource", "playOnAwake": False}]}]},
        {"name": "AudioSources", "children": [
            {"name": "pickup", "components": [{"type": "AudioSource", "clip": "sounds/coin.ogg",
                                               "playOnAwake": False}]}]},
        {"name": "CoinSmoke", "components": [{"type": "ParticleSystem", "playOnAwake": False, "looping": False,
                                              "rateOverTime": 0, "bursts": [{"time": 0, "count": 14}],
                                              "startColor": "#ffe27a", "startSpeed": [1, 2],
                                              "startLifetime": [0.3, 0.6]}]},
    ] + level() + [
        {"prefab": "prefabs/bike1.json", "name": "Bike1", "position": [0, 0, 0],
         "overrides": {".": {"components": {"Motorcycle_Controller": {
             "mobileButtons": "Canvas/HUD/controls", "nosFillImage": "Canvas/HUD/nos gauge"}}}}},
    ]
    return {"objects": objs}


def main():
    text = ("// The ride's test level: written by tools/make_testlevel.py; edit the script, not this file.\n" +
            json.dumps(scene(), indent=1) + "\n")
    if "--check" in sys.argv[1:]:
        if not OUT.exists() or OUT.read_text() != text:
            print(f"{OUT} differs from tools/make_testlevel.py", file=sys.stderr)
            return 1
        return 0
    OUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
