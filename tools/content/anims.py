"""The animation clips and animator controllers the scenes share, written as files under
content/anim/ (the clip format is at the top of src/platform/anim/AnimationClip.h)."""

import json
import os

from scene import Output


def clip(name, curves, wrap="Once", events=None, length=None):
    c = {"name": name, "wrapMode": wrap, "curves": curves}
    if events:
        c["events"] = events
    if length is not None:
        c["length"] = length
    return c


def curve(prop, keys, path=None, interp=None):
    c = {"property": prop, "keys": keys}
    if path:
        c["path"] = path
    if interp:
        c["interpolation"] = interp
    return c


CLIPS = {
    # the flip labels' pop
    "popTextAnimation": clip("popTextAnimation", [
        curve("scale", [[0, 1, 1, 1], [0.12, 1.6, 1.6, 1], [0.35, 1, 1, 1]], interp="smooth")]),
    # the complete panel's buttons come in
    "LevelCompleteButtonAnimation": clip("LevelCompleteButtonAnimation", [
        curve("scale", [[0, 0, 0, 1], [0.3, 1.15, 1.15, 1], [0.45, 1, 1, 1]], interp="smooth"),
        curve("active", [[0, True]])]),
    # the double-coins button keeps calling for attention
    "DoubleCoinsAnimaiton": clip("DoubleCoinsAnimaiton", [
        curve("scale", [[0, 1, 1, 1], [0.45, 1.12, 1.12, 1], [0.9, 1, 1, 1]], interp="smooth")], wrap="Loop"),
    "doubleAppear": clip("doubleAppear", [
        curve("scale", [[0, 0, 0, 1], [0.35, 1.1, 1.1, 1], [0.5, 1, 1, 1]], interp="smooth")],
        events=[{"time": 0.5, "method": "ChangeAnimation"}]),
    # a dialog or card popping in
    "popIn": clip("popIn", [curve("scale", [[0, 0.2, 0.2, 1], [0.22, 1.08, 1.08, 1], [0.32, 1, 1, 1]], interp="smooth")]),
    # a panel's close button: switches the panel off
    "hide": clip("hide", [curve("active", [[0, False]])], length=0.01),
    "show": clip("show", [curve("active", [[0, True]])], length=0.01),
    # the checkpoint notice: in, hold, out, then off so the next checkpoint shows it again
    "checkpointNotice": clip("checkpointNotice", [
        curve("scale", [[0, 0.3, 0.3, 1], [0.2, 1.1, 1.1, 1], [0.3, 1, 1, 1], [1.6, 1, 1, 1], [1.9, 0.2, 0.2, 1]],
              interp="smooth"),
        curve("active", [[0, True], [1.95, False]])]),
    "idle": clip("idle", [curve("scale", [[0, 1, 1, 1]])], length=0.1),
    # a course checkpoint's flag runs up its pole
    "flagRaise": clip("flagRaise", [curve("position.y", [[0, 0.4], [0.8, 3.2]], interp="smooth")]),
    # trees behind the track fall away from it when the rider passes
    "treeFall": clip("treeFall", [curve("rotation.x", [[0, 0], [0.6, -12], [1.6, -82], [1.8, -78], [2.0, -80]],
                                        interp="smooth")]),
    "treeSway": clip("treeSway", [curve("rotation.z", [[0, 0], [0.5, 6], [1.0, -5], [1.5, 3], [2.0, 0]],
                                        interp="smooth")]),
    # a drawbridge lowering over a gap
    "RampDownAnim": clip("RampDownAnim", [curve("rotation.z", [[0, 80], [1.1, 0]], interp="smooth")]),
    # the helicopter lifts off and flies away over the course
    "heliFly": clip("heliFly", [curve("position", [[0, 0, 0, 0], [2, 6, 3, 2], [5, 26, 9, 6], [9, 60, 16, 14]],
                                      interp="smooth"),
                                curve("rotation.z", [[0, 0], [1.5, -12], [9, -8]], interp="smooth")]),
    "rotorSpin": clip("rotorSpin", [curve("rotation.y", [[0, 0], [0.25, 360]])], wrap="Loop"),
    # balloons or fans rising into view
    "riseIn": clip("riseIn", [curve("position.y", [[0, -6], [0.9, 0.4], [1.2, 0]], interp="smooth"),
                              curve("scale", [[0, 0.3, 0.3, 0.3], [0.9, 1, 1, 1]], interp="smooth")]),
    # the garage swaps bikes: squash down, come back
    "garageSwap": clip("garageSwap", [curve("scale", [[0, 1, 1, 1], [0.25, 1.2, 0.1, 1], [0.75, 1.2, 0.1, 1],
                                                       [1.0, 1, 1, 1]], interp="smooth")]),
    # a bike arrives in the garage, then its name tag and the turntable start
    "bikeIntro": clip("bikeIntro", [curve("scale", [[0, 0.1, 0.1, 1], [0.35, 1.1, 1.1, 1], [0.5, 1, 1, 1]],
                                          interp="smooth")],
                      events=[{"time": 0.5, "method": "SetName"}, {"time": 0.5, "method": "EnableRampRotation"}]),
    # energy added: a "+10" floats up and fades
    "energyAdd": clip("energyAdd", [curve("position.y", [[0, -10], [0.9, 50]], interp="smooth"),
                                    curve("alpha", [[0, 1], [0.6, 1], [0.9, 0]])]),
    # spectators cheering, two ways
    "cheer1": clip("cheer1", [curve("position.y", [[0, 0], [0.25, 0.35], [0.5, 0]], interp="smooth")], wrap="Loop"),
    "cheer2": clip("cheer2", [curve("rotation.z", [[0, -10], [0.3, 10], [0.6, -10]], interp="smooth")], wrap="Loop"),
    # the green light's lamp blinks
    "pulse": clip("pulse", [curve("scale", [[0, 1, 1, 1], [0.4, 1.15, 1.15, 1.15], [0.8, 1, 1, 1]], interp="smooth")],
                  wrap="Loop"),
    # a spinning pickup glow
    "spinY": clip("spinY", [curve("rotation.y", [[0, 0], [2, 360]])], wrap="Loop"),
    "titleBob": clip("titleBob", [curve("scale", [[0, 1, 1, 1], [1.2, 1.04, 1.04, 1], [2.4, 1, 1, 1]], interp="smooth")],
                     wrap="Loop"),
}

CONTROLLERS = {
    # the HUD's checkpoint notice: the trigger "isChk" plays it
    "checkpointNotice": {
        "clips": ["anim/idle.json", "anim/checkpointNotice.json"],
        "parameters": [{"name": "isChk", "type": "trigger"}],
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Show", "clip": "checkpointNotice"}],
        "defaultState": "Idle",
        "transitions": [{"from": "Any", "to": "Show", "duration": 0, "canTransitionToSelf": True,
                         "conditions": [{"parameter": "isChk", "mode": "If"}]}],
    },
    # the garage stage: "Button" false squashes the bike away, true brings the next one back
    "garage": {
        "clips": ["anim/idle.json", "anim/garageSwap.json"],
        "parameters": [{"name": "Button", "type": "bool", "default": True}],
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Swap", "clip": "garageSwap"}],
        "defaultState": "Idle",
        "transitions": [{"from": "Idle", "to": "Swap", "duration": 0,
                         "conditions": [{"parameter": "Button", "mode": "IfNot"}]},
                        {"from": "Swap", "to": "Idle", "duration": 0.1, "exitTime": 1.0,
                         "conditions": [{"parameter": "Button", "mode": "If"}]}],
    },
    # spectators: "RandomId" 1 or 2 picks the cheer
    "crowd": {
        "clips": ["anim/idle.json", "anim/cheer1.json", "anim/cheer2.json"],
        "parameters": [{"name": "RandomId", "type": "int"}],
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Cheer1", "clip": "cheer1"},
                   {"name": "Cheer2", "clip": "cheer2"}],
        "defaultState": "Idle",
        "transitions": [{"from": "Idle", "to": "Cheer1", "duration": 0.1,
                         "conditions": [{"parameter": "RandomId", "mode": "Equals", "threshold": 1}]},
                        {"from": "Idle", "to": "Cheer2", "duration": 0.1,
                         "conditions": [{"parameter": "RandomId", "mode": "Equals", "threshold": 2}]}],
    },
}


def path(name):
    return "anim/%s.json" % name


def controller_path(name):
    return "anim/%s.controller.json" % name


def write_all(content_dir):
    d = os.path.join(content_dir, "anim")
    os.makedirs(d, exist_ok=True)
    for name, c in CLIPS.items():
        Output.write(os.path.join(d, name + ".json"), "// Written by tools/make_scenes.py\n" + json.dumps(c, indent=1) + "\n")
    for name, c in CONTROLLERS.items():
        Output.write(os.path.join(d, name + ".controller.json"),
                     "// Written by tools/make_scenes.py\n" + json.dumps(c, indent=1) + "\n")
