#!/usr/bin/env python3
"""Writes the three bike prefabs, content/prefabs/bike1.json .. bike3.json.

Each bike is five bodies (frame, front fork, rear fork, two wheels) and a jointed rider of
eight (hips, torso with the head, two arms, two thighs, two shins): the hands and feet are
hinged to the frame, the hips ride on a sprung configurable joint whose target the
controller moves to lean. The bikes share the layout and differ in size, mass, grip,
suspension, drive and colours. Sizes are in world units; the wheels touch y = 0 of the root.

    tools/make_bikes.py            write the three prefabs
    tools/make_bikes.py --check    fail if a prefab differs from what this script writes
"""
import json
import math
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PLANAR = ["FreezePositionZ", "FreezeRotationX", "FreezeRotationY"]
SPIN_CAP = [7.0]
PRELOAD = [0.0]
RIGID = [False]  # rad/s, set per bike: every body of bike and rider turns with the frame
FULL = [False]  # tuning: the forks' springs at full strength

BIKES = [
    {
        "file": "bike1.json", "name": "Bike1",
        "look": {"frame": "#d23a2a", "trim": "#f2c230", "tyre": "#262626", "rim": "#b8b8b8",
                 "suit": "#2f4f8f", "skin": "#e0b48a", "helmet": "#f2c230"},
        # the all-rounder: the weights and grip the levels are tuned on
        "wheelRadius": 0.18, "wheelbase": 0.84, "scale": 1.0,
        "frameMass": 11.0, "forkMass": 3.0, "wheelMass": 2.5, "riderMass": 1.0,
        "rearGrip": 3.0, "frontGrip": 0.7, "spring": 6000.0, "damper": 160.0, "travel": 0.045,
        "speed": 60.0, "groundedWeightFactor": 17.5, "inAirRotationSpeed": 11.05, "leanSpeed": 2.0,
        "seatBack": 0.12, "frameCom": "balanced", "jumpTrim": -0.012, "massScale": 1.15, "frameInertia": 6.0, "spinCap": 12.0,
        "vane": 0.8, "vaneBack": 0.2, "vaneTilt": 28, "vaneStall": 33,
        "forkFromFrame": 1.5,
    },
    {
        "file": "bike2.json", "name": "Bike2",
        "look": {"frame": "#2a6fd2", "trim": "#e8e8f0", "tyre": "#1e1e22", "rim": "#d8dce4",
                 "suit": "#1f1f24", "skin": "#d9a982", "helmet": "#2a6fd2"},
        # the racer: lighter, stiffer and a touch faster; spins quicker in the air
        "wheelRadius": 0.175, "wheelbase": 0.86, "scale": 1.0,
        "frameMass": 9.5, "forkMass": 2.7, "wheelMass": 2.3, "riderMass": 0.95,
        "rearGrip": 2.1, "frontGrip": 0.6, "spring": 8000.0, "damper": 200.0, "travel": 0.035,
        "speed": 64.0, "groundedWeightFactor": 17.4, "inAirRotationSpeed": 10.1, "leanSpeed": 2.4,
        "seatBack": 0.10, "frameCom": "balanced", "jumpTrim": -0.016, "massScale": 1.25, "frameInertia": 5.0, "spinCap": 12.0,
        "vane": 0.8, "vaneBack": 0.2, "vaneTilt": 28, "vaneStall": 33,
        "forkFromFrame": 1.5,
    },
    {
        "file": "bike3.json", "name": "Bike3",
        "look": {"frame": "#2e8a3c", "trim": "#1c1c1c", "tyre": "#2a2a2a", "rim": "#8c8c8c",
                 "suit": "#6b3b1f", "skin": "#c99570", "helmet": "#1c1c1c"},
        # the heavy one: longer, grippier and softer; steadier on landings, slower to turn
        "wheelRadius": 0.19, "wheelbase": 0.9, "scale": 1.0,
        "frameMass": 13.0, "forkMass": 3.3, "wheelMass": 2.8, "riderMass": 1.05,
        "rearGrip": 2.3, "frontGrip": 0.8, "spring": 5000.0, "damper": 180.0, "travel": 0.055,
        "speed": 62.0, "groundedWeightFactor": 17.9, "inAirRotationSpeed": 12.45, "leanSpeed": 1.8,
        "seatBack": 0.12, "frameCom": "balanced", "jumpTrim": -0.012, "massScale": 1.05, "frameInertia": 7.0, "spinCap": 12.0,
        "vane": 0.8, "vaneBack": 0.2, "vaneTilt": 28, "vaneStall": 33,
        "forkFromFrame": 1.5,
    },
]


def r3(v):
    return [round(float(x), 4) for x in v]


def seg(a, b):
    """Centre, angle (degrees about z) and length of the segment a -> b."""
    cx, cy = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    dx, dy = b[0] - a[0], b[1] - a[1]
    return (cx, cy), math.degrees(math.atan2(dy, dx)), math.hypot(dx, dy)


def local_x(length, end):
    """The anchor at one end of a segment laid along its object's local x."""
    return [round(end * length / 2, 4), 0, 0]


def mat(color, **extra):
    m = {"color": color}
    m.update(extra)
    return m


def body(mass, **extra):
    rb = {"type": "Rigidbody", "mass": round(mass, 3), "constraints": PLANAR, "maxAngularVelocity": SPIN_CAP[0]}
    rb.update(extra)
    return rb


def renderer(mesh, color):
    return {"type": "MeshRenderer", "mesh": mesh, "material": mat(color)}


def hinge(connected, anchor, limits=None, iterations=0):
    j = {"type": "HingeJoint", "connectedBody": connected, "anchor": r3(anchor), "axis": [0, 0, 1]}
    if limits:
        j["useLimits"] = True
        j["limits"] = {"min": limits[0], "max": limits[1]}
    if iterations:
        j["solverIterations"] = iterations
    return j


def slider(connected, spring, damper, travel):
    """A fork on the frame: slides along its own y axis on a spring, nothing else moves."""
    return {"type": "ConfigurableJoint", "connectedBody": connected, "axis": [1, 0, 0], "secondaryAxis": [0, 1, 0],
            "xMotion": "Locked", "yMotion": "Locked" if RIGID[0] else "Limited", "zMotion": "Locked",
            "angularXMotion": "Locked", "angularYMotion": "Locked", "angularZMotion": "Locked",
            "linearLimit": travel, "yDrive": {"positionSpring": spring, "positionDamper": damper,
                                               **({"fullStrength": True} if FULL[0] else {})},
            **({"targetPosition": [0, PRELOAD[0], 0]} if PRELOAD[0] else {})}


def limb(name, a, b, radius, mass, color, z, joints, tag="Player"):
    (cx, cy), ang, length = seg(a, b)
    return {
        "name": name, "tag": tag, "layer": "Ragdoll", "position": r3([cx, cy, z]), "rotation": [0, 0, round(ang, 3)],
        "components": [body(mass),
                       {"type": "CapsuleCollider", "radius": radius, "height": round(length + 2 * radius, 4),
                        "direction": 0, "friction": 0.8},
                       renderer({"shape": "capsule", "radius": radius, "height": round(length + 2 * radius, 4),
                                 "axis": "x"}, color)] + joints(length),
    }


def frame_inertia(p):
    extra = {"angularDrag": p["frameAngularDrag"]} if "frameAngularDrag" in p else {}
    return dict(extra, **frame_inertia_only(p))


def frame_inertia_only(p):
    """The frame's moments: unset, they follow its box; set, the bike turns as if its mass
    sat further out, so bumps and lips turn it less and a lean tap is no hair trigger."""
    i = p.get("frameInertia")
    if not i:
        return {}
    return {"inertiaTensor": r3([i * 0.5, i, i]), "automaticInertiaTensor": False}


def bike(p):
    p = dict(p)
    # `forkFromFrame` kg of the frame's mass sit in each fork instead. Between the heavy frame
    # and rider and a wheel on the ground, a light fork is the weak link of the solver: a hard
    # landing drove it past its slider's locks, twisted it, and the bike stayed propped on it.
    # The frame's turning inertia gives up what the forks add, so the bike turns as before.
    moved = p.get("forkFromFrame", 0.0)
    p["forkMass"] += moved
    p["frameMass"] -= 2 * moved
    for k in ("frameMass", "forkMass", "wheelMass", "riderMass"):
        p[k] = p[k] * p.get("massScale", 1.0)
    moved *= p.get("massScale", 1.0)
    SPIN_CAP[0] = p.get("spinCap", 7.0)
    PRELOAD[0] = p.get("preload", 0.0)
    RIGID[0] = p.get("rigidForks", False)
    FULL[0] = p.get("fullForks", False)
    R, L = p["wheelRadius"], p["wheelbase"]
    look = p["look"]
    rear = (-L / 2, R)
    front = (L / 2, R)
    # frame: a box over the wheels, the seat on its rear half
    frame_c = (-0.01 * L / 0.84, R + 0.24)
    frame_size = [0.70 * L / 0.84, 0.16, 0.22]
    frame_top = frame_c[1] + frame_size[1] / 2
    head = (0.32 * L / 0.84, frame_top)  # steering head
    bar = (head[0] - 0.02, head[1] + 0.24)  # handlebar grips
    # rider, from the seat up
    seat = (frame_c[0] - p["seatBack"], frame_top)
    hips_c = (seat[0], seat[1] + 0.08)
    hip_joint = (hips_c[0] + 0.02, hips_c[1] - 0.02)
    torso_a = (hips_c[0] + 0.04, hips_c[1] + 0.12)
    torso_b = (torso_a[0] + 0.09, torso_a[1] + 0.22)
    shoulder = (torso_b[0] - 0.02, torso_b[1] - 0.03)
    knee = (hip_joint[0] + 0.24, hip_joint[1] + 0.01)
    peg = (frame_c[0] + 0.05, frame_c[1] - frame_size[1] / 2 - 0.02)
    spring, damper, travel = p["spring"], p["damper"], p["travel"]

    frame_children = [
        {"name": "bodyBike", "components": [renderer({"shape": "box", "size": r3(frame_size)}, look["frame"])],
         "children": [
             {"name": "tank", "position": r3([0.12, 0.1, 0]),
              "components": [renderer({"shape": "capsule", "radius": 0.07, "height": 0.34, "axis": "x"},
                                      look["trim"])]},
             {"name": "seat", "position": r3([seat[0] - frame_c[0], 0.09, 0]),
              "components": [renderer({"shape": "box", "size": [0.3, 0.04, 0.18]}, "#1a1a1a")]},
         ]},
        # index 1: the exhaust's burst, stopped whenever nitro is not burning
        {"name": "exhaust", "position": r3([-frame_size[0] / 2, -0.02, 0.08]), "rotation": [0, -90, 0],
         "components": [{"type": "ParticleSystem", "playOnAwake": False, "looping": True, "rateOverTime": 30,
                         "startLifetime": [0.2, 0.4], "startSpeed": [1.5, 2.5], "startSize": [0.08, 0.14],
                         "startColor": "#9a9a9a", "endSize": 2.5, "angle": 10, "radius": 0.02}]},
        {"name": "nitro flame", "active": False, "position": r3([-frame_size[0] / 2 - 0.02, -0.02, 0.08]),
         "rotation": [0, -90, 0],
         "components": [{"type": "ParticleSystem", "playOnAwake": True, "looping": True, "rateOverTime": 120,
                         "startLifetime": [0.12, 0.22], "startSpeed": [3, 5], "startSize": [0.1, 0.16],
                         "startColor": "#6fd0ff", "endColor": [1, 0.5, 0.1, 0], "endSize": 0.3, "angle": 8,
                         "radius": 0.03, "additive": True, "simulationSpace": "Local"}]},
        {"name": "victory rider", "active": False,
         "position": r3([seat[0] - frame_c[0], 0.34, 0]),
         "components": [renderer({"shape": "capsule", "radius": 0.09, "height": 0.5, "axis": "y"}, look["suit"])],
         "children": [
             {"name": "victory head", "position": [0, 0.33, 0],
              "components": [renderer({"shape": "sphere", "radius": 0.1}, look["helmet"])]},
             {"name": "victory arm", "position": [0.02, 0.28, 0.13], "rotation": [0, 0, 80],
              "components": [renderer({"shape": "capsule", "radius": 0.04, "height": 0.4, "axis": "x"},
                                      look["suit"])]},
         ]},
    ]

    front_fork_a = front
    front_fork_b = head
    (ffc, ffang, fflen) = seg(front_fork_a, front_fork_b)
    rear_fork_c = ((rear[0] + frame_c[0] - 0.12) / 2, (rear[1] + frame_c[1] - 0.05) / 2)

    def wheel(name, pos, fork, grip, extra):
        drag = {"drag": p["rearDrag"]} if name == "rear wheel" and p.get("rearDrag") else {}
        comps = [body(p["wheelMass"], maxAngularVelocity=p["speed"], angularDrag=0.05, continuousCollision=True,
                      **drag),
                 {"type": "SphereCollider", "radius": R, "friction": grip},
                 hinge(fork, [0, 0, 0], iterations=40),
                 {"type": "Wheels",
                  "pipeOrigMat": mat("#8a9099"),
                  "pipeTranMat": mat("#8a909955", transparent=True)}] + extra
        tyre = "front tyre" if name == "front wheel" else "back tyre"
        return {"name": name, "tag": "Player", "layer": "Motorcycle", "position": r3([pos[0], pos[1], 0]),
                "components": comps,
                "children": [{"name": tyre,
                              "components": [renderer({"shape": "cylinder", "radius": R, "height": 0.09,
                                                       "segments": 20, "axis": "z"}, look["tyre"])],
                              "children": [{"name": "rim", "components": [renderer(
                                  {"shape": "box", "size": r3([R * 1.3, 0.03, 0.1])}, look["rim"])]}]}]}

    rear_extra = [{"type": "WheelsTriggers", "pipeOrigMat": mat("#8a9099"),
                   "pipeTranMat": mat("#8a909955", transparent=True)},
                  {"type": "BikeTrailDustHandler", "dustParticle": "rear fork/dust"}]

    rm = p["riderMass"]
    suit, skin = look["suit"], look["skin"]

    def arm(side, z):
        return limb(side + " arm", shoulder, bar, 0.035, 1.0 * rm, suit, z,
                    lambda length: [hinge("body", local_x(length, 1)),  # the hand on the grip
                                    hinge("rider/torso", local_x(length, -1), (-70, 70))])

    def thigh(side, z):
        return limb(side + " thigh", hip_joint, knee, 0.05, 1.5 * rm, suit, z,
                    lambda length: [hinge("rider/hips", local_x(length, -1), (-60, 60))])

    def shin(side, z):
        return limb(side + " shin", knee, peg, 0.04, 1.0 * rm, suit, z,
                    lambda length: [hinge("body", local_x(length, 1)),  # the foot on the peg
                                    hinge("rider/" + side + " thigh", local_x(length, -1), (-10, 120))])

    (tc, tang, tlen) = seg(torso_a, torso_b)
    torso = {
        "name": "torso", "tag": "Player", "layer": "Ragdoll", "position": r3([tc[0], tc[1], 0]),
        "rotation": [0, 0, round(tang, 3)],
        "components": [body(6.0 * rm, **({"drag": p["torsoDrag"]} if p.get("torsoDrag") else {})),
                       {"type": "CapsuleCollider", "radius": 0.08, "height": round(tlen + 0.16, 4), "direction": 0,
                        "friction": 0.8},
                       renderer({"shape": "capsule", "radius": 0.08, "height": round(tlen + 0.16, 4), "axis": "x"},
                                suit),
                       hinge("rider/hips", local_x(tlen, -1), (-30, 30))],
        "children": [{
            "name": "head", "tag": "BikeBody", "layer": "Ragdoll", "position": r3([tlen / 2 + 0.1, 0, 0]),
            "components": [
                {"type": "SphereCollider", "radius": 0.085, "isTrigger": True},
                renderer({"shape": "sphere", "radius": 0.095}, look["helmet"]),
                {"type": "BodyTrigger",
                 "bonesCrackSound": "sounds/bone_crack.ogg", "hitSound": "sounds/hit.ogg",
                 "oohCrowdSound": "sounds/crowd_gasp.ogg",
                 "winTextColor": "#ffd23a", "crashTextColor": "#ff4a3a",
                 "riderWithRig": "rider", "victoryRider": "body/victory rider",
                 "frontTyre": "front wheel/front tyre", "backTyre": "rear wheel/back tyre",
                 "bodyBike": "body/bodyBike", "bodyhandleBike": "front fork/bodyhandleBike",
                 "bodychainBike": "rear fork/bodychainBike"}],
            "children": [{"name": "face", "position": [0.06, -0.01, 0],
                          "components": [renderer({"shape": "box", "size": [0.05, 0.06, 0.12]}, skin)]}]}],
    }
    # tuning: hipsFull is True (every drive) or the drives to set at full strength ("x", "y", "turn")
    full = p.get("hipsFull") or ()
    full = ("x", "y", "turn") if full is True else full

    def hips_full(drive):
        return {"fullStrength": True} if drive in full else {}
    hips = {
        "name": "hips", "tag": "Player", "layer": "Ragdoll", "position": r3([hips_c[0], hips_c[1], 0]),
        "components": [body(4.0 * rm),
                       {"type": "BoxCollider", "size": [0.2, 0.12, 0.22], "friction": 0.8},
                       renderer({"shape": "box", "size": [0.2, 0.12, 0.22]}, suit),
                       {"type": "ConfigurableJoint", "connectedBody": "body", "axis": [1, 0, 0],
                        "secondaryAxis": [0, 1, 0],
                        "xMotion": "Limited", "yMotion": "Limited", "zMotion": "Locked",
                        "angularXMotion": "Locked", "angularYMotion": "Locked", "angularZMotion": "Limited",
                        "linearLimit": p.get("hipsTravel", 0.12), "angularZLimit": 20,
                        "xDrive": dict({"positionSpring": p.get("hipsSpringX", 2500),
                                        "positionDamper": p.get("hipsDamperX", p.get("hipsDamper", 90))}, **hips_full("x")),
                        "yDrive": dict({"positionSpring": p.get("hipsSpringY", 4000),
                                        "positionDamper": p.get("hipsDamper", 120)}, **hips_full("y")),
                        "angularDrive": dict({"positionSpring": p.get("hipsTurnSpring", 300),
                                              "positionDamper": p.get("hipsTurnDamper", 12)}, **hips_full("turn"))}],
    }
    rider = {"name": "rider", "children": [
        hips, torso, arm("left", 0.17), arm("right", -0.17), thigh("left", 0.075), thigh("right", -0.075),
        shin("left", 0.075), shin("right", -0.075)]}

    if moved and p.get("frameInertia"):
        out = sum((c[0] - frame_c[0]) ** 2 + (c[1] - frame_c[1]) ** 2 for c in (ffc, rear_fork_c))
        p["frameInertia"] -= moved * out
    root = {
        "name": p["name"], "tag": "OurPlayer",
        "components": [{
            "type": "Motorcycle_Controller",
            "body": "body", "frontFork": "front fork", "rearFork": "rear fork",
            "frontWheel": "front wheel", "rearWheel": "rear wheel",
            "leftHand": "rider/left arm", "rightHand": "rider/right arm",
            "leftFoot": "rider/left shin", "rightFoot": "rider/right shin", "hips": "rider/hips",
            "leanBackwardTargetPosition": p.get("leanBack", [-0.09, 0.02, 0]),
            "leanForwardTargetPosition": p.get("leanForward", [0.09, -0.03, 0]),
            "Particle1": "body/nitro flame", "dirt": "rear fork/dust",
            "speed": p["speed"], "groundedWeightFactor": p["groundedWeightFactor"],
            "inAirRotationSpeed": p["inAirRotationSpeed"], "leanSpeed": p["leanSpeed"],
            "scoreTextColor": "#ffffff"}],
        "children": [
            {"name": "body", "tag": "Player", "layer": "Motorcycle", "position": r3([frame_c[0], frame_c[1], 0]),
             "components": [body(p["frameMass"], centerOfMass=r3(list(p["frameCom"]) + [0] if p["frameCom"] != "balanced"
                                                                  else [0, 0, 0]), automaticCenterOfMass=False,
                                 **frame_inertia(p)),
                            {"type": "BoxCollider", "size": r3(frame_size), "friction": 0.5},
                            {"type": "AudioSource", "clip": "sounds/engine_loop.ogg", "loop": True,
                             "playOnAwake": True, "volume": 0.55}],
             "children": frame_children},
            {"name": "front fork", "tag": "Player", "layer": "Motorcycle", "position": r3([ffc[0], ffc[1], 0]),
             "rotation": [0, 0, round(ffang - 90, 3)],
             "components": [body(p["forkMass"]),
                            {"type": "BoxCollider", "size": r3([0.05, fflen, 0.14])},
                            slider("body", spring, damper, travel)],
             "children": [{"name": "bodyhandleBike",
                           "components": [renderer({"shape": "box", "size": r3([0.04, fflen, 0.16])}, look["rim"])],
                           "children": [{"name": "bars", "position": r3([-0.02, fflen / 2 + 0.02, 0]),
                                         "components": [renderer({"shape": "cylinder", "radius": 0.018,
                                                                  "height": 0.34, "axis": "z"}, "#1a1a1a")]}]}]},
            {"name": "rear fork", "tag": "Player", "layer": "Motorcycle",
             "position": r3([rear_fork_c[0], rear_fork_c[1], 0]),
             "components": [body(p["forkMass"]),
                            {"type": "BoxCollider", "size": [0.3, 0.05, 0.14]},
                            slider("body", spring, damper, travel)],
             "children": [
                 {"name": "bodychainBike",
                  "components": [renderer({"shape": "box", "size": [0.34, 0.05, 0.16]}, look["trim"])]},
                 {"name": "dust", "active": False, "position": r3([rear[0] - rear_fork_c[0], -R + 0.02, 0]),
                  "rotation": [0, -90, 0],
                  "components": [{"type": "ParticleSystem", "rateOverTime": 40, "startLifetime": [0.3, 0.6],
                                  "startSpeed": [0.5, 1.5], "startSize": [0.06, 0.12], "startColor": "#b08a5a",
                                  "endSize": 3, "gravityModifier": -0.05, "angle": 35, "radius": 0.05}]}]},
            wheel("front wheel", front, "front fork", p["frontGrip"], []),
            wheel("rear wheel", rear, "rear fork", p["rearGrip"], rear_extra),
            rider,
        ],
    }
    dress(root, look, dict(R=R, L=L, frame_c=frame_c, frame_size=frame_size, fflen=fflen, rear=rear))
    if p.get("frameCom") == "balanced":
        balance_frame(root, p.get("jumpTrim", 0.0), p.get("comDrop", 0.0))
    if p.get("vane"):
        frame_vane(root, p["vane"], p["vaneBack"], p.get("vaneTilt", 0.0), p.get("vaneStall"))
    return {"root": root}


# ---------------------------------------------------------------- the look at play size

def part(name, mesh, color, pos=(0, 0, 0), rot=None):
    o = {"name": name, "position": r3(pos), "components": [renderer(mesh, color)]}
    if rot is not None:
        o["rotation"] = r3(rot)
    return o


def rod(name, a, b, radius, color, z=0.0):
    """A capsule from a to b (2D points in the parent's frame)."""
    (cx, cy), ang, length = seg(a, b)
    return part(name, {"shape": "capsule", "radius": radius, "height": round(length + 2 * radius, 4), "axis": "x"},
                color, (cx, cy, z), (0, 0, ang))


def find(o, path):
    for name in path.split("/"):
        o = next(c for c in o.get("children", []) if c["name"] == name)
    return o


def dress(root, look, g):
    """Visual parts only (no body, collider or joint), added after the parts the scripts
    address by position, so a bike reads as a motorbike and its rider as a rider: an engine,
    the exhaust, a rear shock, fenders and a number plate on the frame; fork legs and a front
    fender; a chain on the swingarm; a visor on the helmet; arms bent at the elbow to the
    grips with gloves; boots on the pegs."""
    R, fx, fw = g["R"], g["frame_c"][0], g["frame_size"][0]
    chrome, dark, black = "#c8ccd2", "#3a3a42", "#161618"
    frame = find(root, "body")
    frame["children"] += [
        part("engine", {"shape": "box", "size": [0.24, 0.16, 0.16]}, dark, (0.03, -0.13, 0)),
        part("cylinder head", {"shape": "box", "size": [0.1, 0.08, 0.18]}, chrome, (0.1, -0.04, 0), (0, 0, -12)),
        rod("exhaust pipe", (0.06, -0.16), (-fw / 2 + 0.02, -0.06), 0.022, chrome, 0.11),
        part("silencer", {"shape": "capsule", "radius": 0.045, "height": 0.26, "axis": "x"}, dark,
             (-fw / 2 - 0.02, -0.03, 0.11), (0, 0, 14)),
        rod("rear shock", (-0.12, 0.02), (-0.24, -0.16), 0.026, "#e8a02a", 0.0),
        rod("shock spring", (-0.135, -0.01), (-0.225, -0.135), 0.034, look["trim"], 0.0),
        part("rear fender", {"shape": "box", "size": [0.34, 0.025, 0.15]}, look["trim"], (-fw / 2 - 0.06, 0.05, 0),
             (0, 0, 16)),
        part("number plate", {"shape": "box", "size": [0.025, 0.15, 0.17]}, "#f4f0e8", (fw / 2 - 0.02, 0.14, 0),
             (0, 0, -18)),
    ]
    fork = find(root, "front fork")
    half = g["fflen"] / 2
    fork["children"] += [
        part("fork leg L", {"shape": "cylinder", "radius": 0.026, "height": round(half * 0.9, 4), "axis": "y"},
             dark, (0, -half * 0.5, 0.085)),
        part("fork leg R", {"shape": "cylinder", "radius": 0.026, "height": round(half * 0.9, 4), "axis": "y"},
             dark, (0, -half * 0.5, -0.085)),
        part("front fender", {"shape": "box", "size": [0.3, 0.025, 0.14]}, look["trim"], (0.02, -half + R + 0.05, 0)),
    ]
    swing = find(root, "rear fork")
    swing["children"] += [
        part("chain", {"shape": "box", "size": [0.4, 0.03, 0.02]}, black, (0, 0.01, 0.095)),
    ]
    head = find(root, "rider/torso/head")
    head["children"] += [
        part("visor", {"shape": "box", "size": [0.04, 0.05, 0.15]}, "#1e2a38", (0.08, 0.015, 0)),
        part("chin guard", {"shape": "box", "size": [0.05, 0.04, 0.13]}, look["helmet"], (0.075, -0.055, 0)),
        part("peak", {"shape": "box", "size": [0.09, 0.015, 0.14]}, look["helmet"], (0.07, 0.07, 0), (0, 0, -12)),
    ]
    for side in ("left", "right"):
        arm = find(root, "rider/%s arm" % side)
        ln = next(c for c in arm["components"] if c["type"] == "CapsuleCollider")["height"] - 2 * 0.035
        # the straight limb the joints hold stays; its picture is the bent arm over it
        next(c for c in arm["components"] if c["type"] == "MeshRenderer")["enabled"] = False
        elbow = (0.0, -0.07)
        arm.setdefault("children", []).extend([
            rod("upper arm", (-ln / 2, 0), elbow, 0.04, look["suit"]),
            rod("forearm", elbow, (ln / 2, 0), 0.035, look["suit"]),
            part("glove", {"shape": "sphere", "radius": 0.04}, black, (ln / 2, 0, 0)),
        ])
        shin = find(root, "rider/%s shin" % side)
        sl = next(c for c in shin["components"] if c["type"] == "CapsuleCollider")["height"] - 2 * 0.04
        shin.setdefault("children", []).append(
            part("boot", {"shape": "box", "size": [0.1, 0.16, 0.09]}, black, (sl / 2 - 0.04, 0, 0)))
    del fx


def balance_frame(root, trim=0.0, drop=0.0):
    """Puts the frame's centre of mass on the centre of mass of everything else (wheels,
    forks, rider), so the whole bike's centre is there too: a push on the frame (the jump,
    a fan's updraft) then lifts the bike without turning it. `trim` moves it forward: the
    rider, held by springs, lags the frame's lift and would tip the nose up."""
    bodies = []

    def walk(o, ox, oy):
        pos = o.get("position", [0, 0, 0])
        x, y = ox + pos[0], oy + pos[1]
        rb = next((c for c in o.get("components", []) if c["type"] == "Rigidbody"), None)
        if rb:
            bodies.append((o, rb, x, y))
            return  # bodies below a body are not part of this bike's layout
        for ch in o.get("children", []):
            walk(ch, x, y)

    for ch in root["children"]:
        walk(ch, 0.0, 0.0)
    frame = next(b for b in bodies if b[0]["name"] == "body")
    rest = [b for b in bodies if b is not frame]
    m = sum(b[1]["mass"] for b in rest)
    cx = sum(b[1]["mass"] * b[2] for b in rest) / m
    cy = sum(b[1]["mass"] * b[3] for b in rest) / m
    frame[1]["centerOfMass"] = r3([cx - frame[2] + trim, cy - frame[3] - drop, 0])


def frame_vane(root, drag, back, tilt, stall):
    """Drag across the frame's length, taken `back` behind its centre of mass: in the air the
    bike turns to face its path, so a flight with no lean lands along the landing's slope."""
    rb = next(c for c in find(root, "body")["components"] if c["type"] == "Rigidbody")
    com = rb["centerOfMass"]
    rb["crossDrag"] = drag
    rb["crossDragPoint"] = r3([com[0] - back, com[1], 0])
    if stall:  # a fall flat or a flip past this angle is left alone
        rb["crossDragStall"] = stall
    if tilt:  # the bike flies that many degrees nose-up of its path
        rb["crossDragAxis"] = r3([math.cos(math.radians(-tilt)), math.sin(math.radians(-tilt)), 0])


def main():
    check = "--check" in sys.argv[1:]
    # Tuning runs: BIKE_TUNE='{"travel": 0.08}' overrides those values on every bike.
    import os
    tune = json.loads(os.environ.get("BIKE_TUNE", "{}"))
    for p in BIKES:
        p.update(tune)
    bad = 0
    for p in BIKES:
        path = ROOT / "content" / "prefabs" / p["file"]
        text = ("// " + p["name"] + ": written by tools/make_bikes.py; edit the script, not this file.\n" +
                json.dumps(bike(p), indent=1) + "\n")
        if check:
            if not path.exists() or path.read_text() != text:
                print(f"{path} differs from tools/make_bikes.py", file=sys.stderr)
                bad += 1
        else:
            path.write_text(text)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
