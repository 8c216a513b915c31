"""Particle effect presets (the fields of ParticleSystem, src/platform/render/ParticleSystem.h)."""

SPARK = "sprites/spark.png"
CONFETTI = "sprites/confetti.png"
COLOURS = ["#ff5a5a", "#ffd54a", "#5ad6ff", "#7ddc5a", "#ff8ae0", "#ffffff"]


def burst(n, t=0.0):
    return {"time": t, "count": n}


def confetti(n=120):
    return dict(texture=CONFETTI, duration=0.8, looping=False, playOnAwake=True, startLifetime=[2.0, 3.2],
                startSpeed=[5, 10], startSize=[0.18, 0.32], spin=[-360, 360], gravityModifier=0.5, drag=0.6,
                rateOverTime=0, bursts=[burst(n)], shape="Cone", angle=35, radius=0.4, startColors=COLOURS,
                simulationSpace="World")


def fireworks():
    return dict(texture=SPARK, duration=2.4, looping=False, playOnAwake=True, startLifetime=[1.2, 1.8],
                startSpeed=[6, 11], startSize=[0.25, 0.5], endSize=0.05, gravityModifier=0.35, drag=0.8,
                rateOverTime=0, bursts=[burst(90, 0.0), burst(90, 0.7), burst(110, 1.5)], shape="Sphere", radius=0.3,
                startColors=COLOURS, additive=True, simulationSpace="World")


def coin_smoke():
    return dict(texture=SPARK, duration=0.5, looping=False, playOnAwake=False, startLifetime=[0.4, 0.8],
                startSpeed=[1.5, 3.5], startSize=[0.3, 0.7], endSize=1.1, gravityModifier=-0.1, drag=1.5,
                rateOverTime=0, bursts=[burst(24)], shape="Sphere", radius=0.3, startColor="#ffe58a",
                endColor=[1, 1, 0.8, 0], simulationSpace="World")


def dust():
    return dict(texture=SPARK, duration=1.0, looping=True, playOnAwake=True, startLifetime=[0.4, 0.8],
                startSpeed=[0.5, 1.5], startSize=[0.25, 0.5], endSize=1.0, gravityModifier=-0.05, drag=1.0,
                rateOverTime=30, shape="Cone", angle=30, radius=0.1, startColor="#d8a878", endColor=[0.85, 0.66, 0.47, 0],
                simulationSpace="World")


def crash_dust():
    """The puff of a crash: soft clouds thrown up and out, then hanging in the air."""
    return dict(duration=0.5, looping=False, playOnAwake=False, startLifetime=[0.8, 1.5],
                startSpeed=[1.5, 4.0], startSize=[0.5, 1.0], endSize=2.6, gravityModifier=0.05, drag=2.4,
                rateOverTime=0, shape="Sphere", radius=0.4, startColors=["#e0c49e", "#cfae88", "#efdcc0"],
                endColor=[0.95, 0.9, 0.85, 0], simulationSpace="World", maxParticles=120)


def explosion():
    return dict(texture=SPARK, duration=0.6, looping=False, playOnAwake=True, startLifetime=[0.5, 1.2],
                startSpeed=[4, 9], startSize=[0.5, 1.2], endSize=2.0, gravityModifier=0.3, drag=1.2, rateOverTime=0,
                bursts=[burst(80)], shape="Sphere", radius=0.4, startColors=["#ffd54a", "#ff8a3a", "#ff5a2a"],
                endColor=[0.3, 0.25, 0.22, 0], additive=True, simulationSpace="World")


def splash():
    return dict(texture=SPARK, duration=1.0, looping=True, playOnAwake=True, startLifetime=[0.6, 1.0],
                startSpeed=[2, 4], startSize=[0.15, 0.3], gravityModifier=0.6, rateOverTime=12, shape="Box",
                boxSize=[6, 0.1, 2], startColor="#d8f4ff", endColor=[0.85, 0.95, 1, 0], simulationSpace="World")


def snow():
    return dict(texture=SPARK, duration=5, looping=True, playOnAwake=True, startLifetime=[4, 6], startSpeed=[0.5, 1],
                startSize=[0.08, 0.16], gravityModifier=0.05, rateOverTime=40, shape="Box", boxSize=[40, 1, 20],
                startColor="#ffffff", simulationSpace="World")


def party():
    """The ending effect of a level: confetti cannons both sides of the finish."""
    return dict(texture=CONFETTI, duration=3.0, looping=False, playOnAwake=True, startLifetime=[2.5, 3.5],
                startSpeed=[8, 13], startSize=[0.2, 0.35], spin=[-300, 300], gravityModifier=0.45, drag=0.5,
                rateOverTime=60, bursts=[burst(80)], shape="Cone", angle=18, radius=0.3, startColors=COLOURS,
                simulationSpace="World")


def updraft():
    """The air of a lifting fan, shown rising through its zone."""
    return dict(texture=SPARK, duration=1.0, looping=True, playOnAwake=True, startLifetime=[0.8, 1.2],
                startSpeed=[5, 8], startSize=[0.1, 0.2], rateOverTime=40, shape="Box", boxSize=[3, 0.2, 2],
                startColor=[1, 1, 1, 0.6], endColor=[1, 1, 1, 0], simulationSpace="Local")


def headwind():
    return dict(texture=SPARK, duration=1.0, looping=True, playOnAwake=True, startLifetime=[0.6, 1.0],
                startSpeed=[8, 12], startSize=[0.08, 0.16], rateOverTime=50, shape="Box", boxSize=[0.2, 3, 2],
                startColor=[1, 1, 1, 0.55], endColor=[1, 1, 1, 0], simulationSpace="Local")
