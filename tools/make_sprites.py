#!/usr/bin/env python3
"""Draws every sprite of the game into content/sprites/ (buttons, icons, stars, coins, card
frames, locks, the energy bar, the on-screen controls, the menu backdrop, the garage bikes)
in our clay look. Run from anywhere: python3 tools/make_sprites.py [--only NAME...]"""

import math
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ folders in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "content"))
from raster import (Image, circle, clamp, clay, hexc, intersect, mix, offset, polygon, polyline,  # noqa: E402
                    rbox, regular, ring, rotate_about, segment, shade, star_points, subtract, translate, union)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sprites")

PAL = {
    "orange": hexc("e8843c"), "green": hexc("5cb85a"), "blue": hexc("3e8fd8"), "red": hexc("d9534f"),
    "yellow": hexc("f2c230"), "cream": hexc("f4e6c8"), "brown": hexc("8a5a3b"), "dark": hexc("2e2a33"),
    "grey": hexc("9a958f"), "purple": hexc("8e5bc4"), "white": (1, 1, 1, 1), "teal": hexc("38b2a6"),
}
OUTLINE = hexc("3b2a20")

SPRITES = {}


def sprite(name):
    def deco(fn):
        SPRITES[name] = fn
        return fn
    return deco


def clay_shape(img, sdf, color, top, bottom, outline=3.0, shadow=True, seed=1, amount=1.0):
    if shadow:
        img.shadow(sdf, dy=max(3, (bottom - top) * 0.05), blur=6, alpha=0.3)
    if outline:
        img.paint(offset(sdf, outline), shade(color, -0.55))
    img.paint(sdf, clay(color, sdf, top, bottom, rim=max(3.0, (bottom - top) * 0.08), seed=seed, amount=amount))


def glyph(img, sdf, color=(1, 1, 1, 1), outline=3.0, outline_color=None):
    """A flat icon glyph with a dark soft outline, readable on any button."""
    img.paint(offset(sdf, outline), outline_color or (0.18, 0.13, 0.1, 0.85))
    img.paint(sdf, color)


# ---------------------------------------------------------------- buttons and panels

for cname in ("green", "orange", "blue", "red", "grey", "yellow", "purple"):
    def _pill(cname=cname):
        w, h = 320, 112
        img = Image(w, h)
        s = rbox(w / 2, h / 2 - 4, w / 2 - 10, h / 2 - 14, 40)
        clay_shape(img, s, PAL[cname], 10, h - 18, seed=len(cname))
        # a soft highlight streak along the top, as on a pressed lump of clay
        img.paint(rbox(w / 2, 26, w / 2 - 46, 7, 7), (1, 1, 1, 0.22))
        return img
    SPRITES["btn_" + cname] = _pill

    def _round(cname=cname):
        n = 128
        img = Image(n, n)
        s = circle(n / 2, n / 2 - 3, n / 2 - 12)
        clay_shape(img, s, PAL[cname], 12, n - 18, seed=len(cname) + 7)
        img.paint(rbox(n / 2 - 14, 30, 18, 6, 6), (1, 1, 1, 0.25))
        return img
    SPRITES["btn_round_" + cname] = _round


@sprite("panel")
def _panel():
    w, h = 512, 384
    img = Image(w, h)
    s = rbox(w / 2, h / 2, w / 2 - 14, h / 2 - 14, 36)
    clay_shape(img, s, PAL["cream"], 14, h - 14, outline=4, seed=3, amount=0.3)
    return img


@sprite("panel_dark")
def _panel_dark():
    w, h = 256, 256
    img = Image(w, h)
    img.paint(rbox(w / 2, h / 2, w / 2 - 4, h / 2 - 4, 28), (0.1, 0.08, 0.1, 0.72))
    return img


@sprite("ribbon")
def _ribbon():
    w, h = 512, 128
    img = Image(w, h)
    s = polygon([(30, 24), (w - 30, 24), (w - 6, 64), (w - 30, 104), (30, 104), (6, 64)])
    clay_shape(img, s, PAL["orange"], 24, 104, seed=5)
    return img


@sprite("card_frame")
def _card():
    w, h = 240, 300
    img = Image(w, h)
    s = rbox(w / 2, h / 2, w / 2 - 12, h / 2 - 12, 26)
    clay_shape(img, s, PAL["yellow"], 12, h - 12, outline=4, seed=9)
    inner = rbox(w / 2, h / 2 - 24, w / 2 - 30, h / 2 - 62, 18)
    img.paint(inner, clay(shade(PAL["orange"], 0.1), inner, 40, h - 90, seed=10))
    return img


@sprite("lock")
def _lock():
    n = 128
    img = Image(n, n)
    shackle = subtract(ring(n / 2, 50, 26, 7), rbox(n / 2, 80, 40, 22))
    body = rbox(n / 2, 80, 34, 28, 8)
    img.shadow(union(shackle, body), dy=4)
    img.paint(offset(shackle, 3), shade(PAL["grey"], -0.6))
    img.paint(shackle, clay(PAL["grey"], shackle, 20, 70, seed=2))
    clay_shape(img, body, PAL["yellow"], 52, 108, shadow=False, seed=4)
    hole = union(circle(n / 2, 76, 7), rbox(n / 2, 88, 3, 10, 2))
    img.paint(hole, shade(PAL["brown"], -0.5))
    return img


@sprite("lock_overlay")
def _lock_overlay():
    w, h = 240, 300
    img = Image(w, h)
    img.paint(rbox(w / 2, h / 2, w / 2 - 12, h / 2 - 12, 26), (0.12, 0.1, 0.12, 0.55))
    return img


def _star(on):
    n = 128
    img = Image(n, n)
    s = offset(polygon(star_points(n / 2, n / 2 + 4, 54, 24)), -4)
    s = offset(s, 4)
    if on:
        clay_shape(img, s, PAL["yellow"], 10, n - 10, seed=11)
        img.paint(polygon(star_points(n / 2 - 8, n / 2 - 6, 16, 7)), (1, 1, 1, 0.35))
    else:
        img.paint(offset(s, 3), (0.2, 0.17, 0.15, 0.6))
        img.paint(s, (0.45, 0.42, 0.4, 0.75))
    return img


SPRITES["star_on"] = lambda: _star(True)
SPRITES["star_off"] = lambda: _star(False)


@sprite("coin")
def _coin():
    n = 128
    img = Image(n, n)
    s = circle(n / 2, n / 2, 50)
    clay_shape(img, s, PAL["yellow"], 14, n - 14, seed=12)
    img.paint(ring(n / 2, n / 2, 36, 3), shade(PAL["yellow"], -0.35))
    img.paint(polygon(star_points(n / 2, n / 2 + 2, 22, 10)), shade(PAL["yellow"], -0.3))
    return img


@sprite("energy_bolt")
def _bolt():
    n = 128
    img = Image(n, n)
    s = polygon([(72, 8), (30, 70), (60, 70), (48, 120), (98, 52), (66, 52), (82, 8)])
    clay_shape(img, s, PAL["yellow"], 8, 120, seed=13)
    return img


@sprite("energy_bar_frame")
def _ebar_frame():
    w, h = 420, 72
    img = Image(w, h)
    s = rbox(w / 2, h / 2, w / 2 - 8, h / 2 - 10, 24)
    clay_shape(img, s, PAL["dark"], 10, h - 10, outline=3, seed=14)
    return img


@sprite("bar_fill")
def _bar_fill():
    # White, so the scene tints it: green for energy, gold for the star timer.
    w, h = 400, 48
    img = Image(w, h)
    s = rbox(w / 2, h / 2, w / 2 - 4, h / 2 - 6, 18)
    img.paint(s, lambda x, y, d: shade((1, 1, 1, 1), -0.25 * clamp((y - 6) / (h - 12))))
    img.paint(rbox(w / 2, 14, w / 2 - 24, 3, 3), (1, 1, 1, 0.6))
    return img


@sprite("page_dot")
def _dot():
    n = 48
    img = Image(n, n)
    img.paint(circle(n / 2, n / 2, 14), (1, 1, 1, 1))
    return img


@sprite("spinner_ring")
def _spinner():
    n = 256
    img = Image(n, n)
    img.paint(ring(n / 2, n / 2, 100, 16), (1, 1, 1, 1))
    return img


@sprite("shadow_blob")
def _shadow_blob():
    """The soft spot under the bike: dark in the middle, gone at the rim."""
    n = 128
    img = Image(n, n)
    img.paint(circle(n / 2, n / 2, n / 2 - 1), lambda x, y, d: (0.05, 0.04, 0.04, clamp(-d / (n / 2)) ** 1.3), soft=2)
    return img


@sprite("white")
def _white():
    img = Image(16, 16, bg=(1, 1, 1, 1))
    return img


@sprite("round_white")
def _round_white():
    n = 64
    img = Image(n, n)
    img.paint(rbox(n / 2, n / 2, n / 2 - 1, n / 2 - 1, 20), (1, 1, 1, 1))
    return img


# ---------------------------------------------------------------- icons (white glyphs, 128 px)

def icon(name):
    def deco(fn):
        def make():
            img = Image(128, 128)
            glyph(img, fn())
            return img
        SPRITES["icon_" + name] = make
        return fn
    return deco


@icon("play")
def _i_play():
    return offset(polygon([(44, 28), (100, 64), (44, 100)]), 4)


@icon("pause")
def _i_pause():
    return union(rbox(46, 64, 12, 36, 5), rbox(82, 64, 12, 36, 5))


@icon("home")
def _i_home():
    roof = polygon([(64, 18), (112, 60), (16, 60)])
    house = rbox(64, 82, 32, 28, 4)
    door = rbox(64, 94, 10, 16, 3)
    return subtract(union(roof, house), door)


@icon("restart")
def _i_restart():
    arc = subtract(ring(64, 66, 36, 9), polygon([(64, 66), (130, 0), (130, 40)]))
    head = polygon([(84, 14), (112, 40), (78, 48)])
    return union(arc, head)


@icon("next")
def _i_next():
    return union(segment(24, 64, 92, 64, 11), polygon([(70, 24), (112, 64), (70, 104)]))


@icon("prev")
def _i_prev():
    return union(segment(36, 64, 104, 64, 11), polygon([(58, 24), (16, 64), (58, 104)]))


@icon("back")
def _i_back():
    return offset(polygon([(78, 20), (34, 64), (78, 108)]), -2) if False else union(
        segment(40, 64, 84, 24, 11), segment(40, 64, 84, 104, 11))


@icon("close")
def _i_close():
    return union(segment(34, 34, 94, 94, 11), segment(94, 34, 34, 94, 11))


@icon("settings")
def _i_settings():
    teeth = union(*[rotate_about(rbox(64, 22, 11, 14, 3), 64, 64, a) for a in range(0, 360, 45)])
    return subtract(union(circle(64, 64, 34), teeth), circle(64, 64, 14))


@icon("garage")
def _i_garage():
    # a wrench
    handle = segment(36, 96, 76, 56, 11)
    headc = subtract(circle(84, 44, 24), union(rbox(96, 32, 10, 10, 2), circle(84, 44, 9)))
    return union(handle, rotate_about(headc, 84, 44, 0))


@icon("stats")
def _i_stats():
    return union(rbox(34, 82, 12, 24, 3), rbox(64, 66, 12, 40, 3), rbox(94, 50, 12, 56, 3))


@icon("music_on")
def _i_music_on():
    return union(circle(44, 92, 16), circle(92, 80, 16), rbox(56, 58, 5, 36), rbox(104, 46, 5, 36),
                 polygon([(51, 22), (109, 10), (109, 30), (51, 42)]))


@icon("music_off")
def _i_music_off():
    return union(_i_music_on(), segment(18, 18, 110, 110, 7))


@icon("vibration_on")
def _i_vib_on():
    phone = subtract(rbox(64, 64, 24, 42, 8), rbox(64, 60, 15, 28, 3))
    waves = union(subtract(ring(64, 64, 52, 4), rbox(64, 64, 30, 64)), subtract(ring(64, 64, 40, 4), rbox(64, 64, 30, 64)))
    return union(phone, intersect(waves, rbox(64, 64, 64, 24)))


@icon("vibration_off")
def _i_vib_off():
    return union(_i_vib_on(), segment(18, 18, 110, 110, 7))


@icon("tilt")
def _i_tilt():
    phone = rotate_about(subtract(rbox(64, 70, 40, 22, 8), rbox(64, 70, 28, 13, 3)), 64, 70, -18)
    arc = subtract(ring(64, 100, 70, 5), rbox(64, 120, 80, 64))
    return union(phone, intersect(arc, rbox(64, 30, 50, 30)))


@icon("buttons")
def _i_buttons():
    return union(circle(36, 64, 20), circle(92, 64, 20), rbox(64, 104, 40, 6, 3))


@icon("video")
def _i_video():
    return subtract(rbox(64, 64, 46, 34, 10), offset(polygon([(54, 46), (84, 64), (54, 82)]), 1))


@icon("rate")
def _i_rate():
    return polygon(star_points(64, 68, 52, 22))


@icon("heart")
def _i_heart():
    return union(circle(46, 52, 22), circle(82, 52, 22), polygon([(26, 62), (102, 62), (64, 108)]))


@icon("quit")
def _i_quit():
    arc = subtract(ring(64, 68, 38, 8), polygon([(64, 68), (40, 0), (88, 0)]))
    return union(arc, segment(64, 18, 64, 62, 8))


@icon("more")
def _i_more():
    return union(circle(30, 64, 12), circle(64, 64, 12), circle(98, 64, 12))


@icon("privacy")
def _i_privacy():
    shield = polygon([(64, 14), (106, 30), (100, 76), (64, 112), (28, 76), (22, 30)])
    return subtract(shield, polyline([(46, 62), (60, 78), (86, 48)], 6))


@icon("check")
def _i_check():
    return polyline([(28, 66), (54, 92), (102, 36)], 11)


@icon("flag")
def _i_flag():
    return union(rbox(34, 64, 5, 48, 2), polygon([(39, 20), (104, 36), (39, 58)]))


@icon("bike")
def _i_bike():
    return union(ring(32, 84, 18, 5), ring(96, 84, 18, 5), polyline([(32, 84), (58, 56), (96, 84)], 5),
                 polyline([(58, 56), (82, 50), (96, 84)], 5), polyline([(82, 50), (76, 34), (90, 34)], 5))


@icon("cart")
def _i_cart():
    return union(polyline([(14, 28), (30, 28), (42, 82), (100, 82)], 6), polygon([(34, 40), (112, 40), (102, 72), (40, 72)]),
                 circle(48, 100, 9), circle(94, 100, 9))


# ---------------------------------------------------------------- on-screen controls

def control(name, color, glyph_fn):
    def make():
        n = 192
        img = Image(n, n)
        s = circle(n / 2, n / 2 - 3, n / 2 - 14)
        img.shadow(s, dy=5, blur=8, alpha=0.35)
        img.paint(offset(s, 4), (0.15, 0.1, 0.08, 0.55))
        img.paint(s, clay((color[0], color[1], color[2], 0.82), s, 14, n - 20, seed=21))
        g = glyph_fn(n)
        glyph(img, g)
        return img
    SPRITES["ctl_" + name] = make


def pedal_glyph(n, wide):
    """A foot pedal seen from the rider's seat, with grip ribs: tall and narrow for the
    throttle, wide and short for the brake, so the two read apart without colour."""
    hw, hh = (n * 0.24, n * 0.15) if wide else (n * 0.13, n * 0.25)
    cx, cy = n / 2, n / 2 - (0 if wide else n * 0.02)
    body = rbox(cx, cy, hw, hh, n * 0.05)
    ribs = []
    count = 3 if wide else 4
    for i in range(count):
        y = cy - hh + (i + 1) * 2 * hh / (count + 1)
        ribs.append(rbox(cx, y, hw * 0.66, n * 0.018, n * 0.012))
    pedal = subtract(body, union(*ribs))
    if wide:
        return pedal
    # the throttle's pedal points forward: a small arrow head above it
    tip = polygon([(cx - n * 0.1, cy - hh - n * 0.03), (cx + n * 0.1, cy - hh - n * 0.03), (cx, cy - hh - n * 0.15)])
    return union(pedal, tip)


control("throttle", PAL["green"], lambda n: pedal_glyph(n, False))
control("brake", PAL["red"], lambda n: pedal_glyph(n, True))
def lean_glyph(n, back):
    """A little bike tipped nose-up (lean back) or nose-down (lean forward), under an arc
    arrow turning the same way."""
    k = n / 128.0 * 0.55
    ox, oy = n / 2 - 64 * k, n * 0.66 - 72 * k

    def P(x, y):
        return (ox + x * k, oy + y * k)
    bike = union(ring(*P(32, 84), 15 * k, 6 * k), ring(*P(96, 84), 15 * k, 6 * k),
                 polyline([P(32, 84), P(58, 58), P(96, 84)], 6 * k), polyline([P(58, 58), P(84, 54), P(96, 84)], 6 * k))
    bike = rotate_about(bike, n / 2, n * 0.66, -20 if back else 20)
    cx, cy, r = n / 2, n * 0.56, n * 0.27
    arc = subtract(ring(cx, cy, r, n * 0.035), rbox(cx, cy + r * 0.5, r * 1.4, r * 0.62))
    t = n * 0.07
    end = cy + r * -0.12
    if back:  # the arrow's head at the left end: the nose comes up, anticlockwise on screen
        head = polygon([(cx - r - t, end - t * 0.2), (cx - r + t, end - t * 0.2), (cx - r, end + t * 1.2)])
    else:
        head = polygon([(cx + r - t, end - t * 0.2), (cx + r + t, end - t * 0.2), (cx + r, end + t * 1.2)])
    return union(bike, arc, head)


control("left", PAL["blue"], lambda n: lean_glyph(n, True))
control("right", PAL["blue"], lambda n: lean_glyph(n, False))
control("jump", PAL["yellow"], lambda n: union(polygon([(n / 2, n * 0.22), (n * 0.76, n * 0.52), (n * 0.24, n * 0.52)]),
                                               rbox(n / 2, n * 0.62, n * 0.1, n * 0.16, 4)))
control("nitro", PAL["purple"], lambda n: subtract(
    union(circle(n / 2, n * 0.6, n * 0.18), polygon([(n * 0.33, n * 0.58), (n * 0.5, n * 0.16), (n * 0.67, n * 0.58)])),
    union(circle(n / 2, n * 0.64, n * 0.08), polygon([(n * 0.43, n * 0.63), (n * 0.5, n * 0.4), (n * 0.57, n * 0.63)]))))


@sprite("nitro_ring")
def _nitro_ring():
    n = 192
    img = Image(n, n)
    img.paint(ring(n / 2, n / 2, n / 2 - 10, 8), (1, 1, 1, 1))
    return img


# ---------------------------------------------------------------- HUD pieces

@sprite("timer_bar_frame")
def _timer_frame():
    w, h = 540, 64
    img = Image(w, h)
    s = rbox(w / 2, h / 2, w / 2 - 8, h / 2 - 10, 20)
    clay_shape(img, s, PAL["brown"], 10, h - 10, seed=31)
    img.paint(rbox(w / 2, h / 2, w / 2 - 20, h / 2 - 20, 12), (0.12, 0.08, 0.06, 0.8))
    return img


@sprite("strip")
def _strip():
    w, h = 640, 40
    img = Image(w, h)
    s = rbox(w / 2, h / 2, w / 2 - 6, 9, 9)
    img.paint(offset(s, 3), (0.15, 0.1, 0.08, 0.6))
    img.paint(s, lambda x, y, d: mix(PAL["cream"], PAL["orange"], x / w))
    for i in range(1, 8):
        img.paint(circle(w * i / 8, h / 2, 3), (0.3, 0.2, 0.15, 0.6))
    return img


@sprite("marker_bike")
def _marker_bike():
    n = 96
    img = Image(n, n)
    s = circle(n / 2, n / 2 - 4, 30)
    clay_shape(img, s, PAL["blue"], 14, n - 20, seed=33)
    sc = 0.55
    g = union(ring(n / 2 - 18 * sc * 2, n / 2 + 4, 9, 3), ring(n / 2 + 18 * sc * 2, n / 2 + 4, 9, 3),
              polyline([(n / 2 - 20, n / 2 + 4), (n / 2 - 4, n / 2 - 12), (n / 2 + 20, n / 2 + 4)], 3))
    glyph(img, g, outline=2)
    return img


@sprite("marker_flag")
def _marker_flag():
    n = 96
    img = Image(n, n)
    pole = rbox(34, 50, 4, 36, 2)
    cloth = polygon([(38, 16), (80, 28), (38, 44)])
    img.paint(offset(union(pole, cloth), 3), OUTLINE)
    img.paint(pole, PAL["white"])

    def checker(x, y, d):
        return PAL["white"] if (int(x / 8) + int(y / 8)) % 2 else PAL["dark"]
    img.paint(cloth, checker)
    return img


@sprite("checkpoint_banner")
def _chk_banner():
    w, h = 520, 120
    img = Image(w, h)
    s = polygon([(20, 20), (w - 20, 20), (w - 48, 60), (w - 20, 100), (20, 100), (48, 60)])
    clay_shape(img, s, PAL["green"], 20, 100, seed=35)
    return img


@sprite("flip_burst")
def _burst():
    n = 192
    img = Image(n, n)
    s = polygon(star_points(n / 2, n / 2, 88, 56, n=12))
    img.paint(s, lambda x, y, d: mix(PAL["yellow"], PAL["orange"], clamp(math.hypot(x - n / 2, y - n / 2) / 88)))
    return img


@sprite("spark")
def _spark():
    # A soft round blob for particles (sparks, smoke, confetti, fireworks).
    n = 64
    img = Image(n, n)
    img.paint(circle(n / 2, n / 2, 28), lambda x, y, d: (1, 1, 1, clamp(-d / 24) ** 1.5), soft=1.0)
    return img


@sprite("confetti")
def _confetti():
    n = 32
    img = Image(n, n)
    img.paint(rbox(n / 2, n / 2, 12, 6, 2), (1, 1, 1, 1))
    return img


# ---------------------------------------------------------------- backdrops and bikes

@sprite("menu_backdrop")
def _backdrop():
    w, h = 960, 540
    img = Image(w, h, bg=(0, 0, 0, 1))
    sky_top, sky_low = hexc("7ec8e8"), hexc("fbe3b5")
    img.paint(lambda x, y: -1, lambda x, y, d: mix(sky_top, sky_low, y / h))
    img.paint(circle(760, 130, 60), hexc("fff2c0"))
    hills = [(hexc("e0a46a"), 330, 60, 0.006, 1), (hexc("cf7f45"), 380, 50, 0.009, 2), (hexc("b8653a"), 440, 40, 0.013, 3)]
    for col, base, amp, freq, seed in hills:
        def hill(x, y, base=base, amp=amp, freq=freq, seed=seed):
            top = base - amp * math.sin(x * freq + seed) - amp * 0.4 * math.sin(x * freq * 2.7 + seed * 2)
            return top - y
        img.paint(hill, clay(col, hill, base - amp, h, rim=6, seed=seed))
    # clay clouds
    for cx, cy, s in ((180, 110, 1.0), (470, 70, 0.7), (880, 200, 0.6)):
        c = union(circle(cx, cy, 34 * s), circle(cx + 36 * s, cy + 8 * s, 28 * s), circle(cx - 36 * s, cy + 10 * s, 26 * s),
                  rbox(cx, cy + 22 * s, 60 * s, 14 * s, 14 * s))
        img.paint(c, clay((1, 1, 1, 0.95), c, cy - 34 * s, cy + 36 * s, seed=7))
    return img


def bike_picture(frame_col, tank_col, suit_col, helmet_col, seed):
    """The main menu's picture of a bike with its rider, in the colours and with the parts of
    the bike in play (tools/make_bikes.py): fork legs, a rear shock, fenders, the exhaust, a
    rider with a visored helmet, arms bent to the bars and boots on the pegs."""
    w, h = 480, 300
    img = Image(w, h)
    rear, front = (110, 222), (370, 222)
    tyre = union(ring(*rear, 52, 13), ring(*front, 52, 13))
    img.shadow(rbox(240, 284, 200, 8, 8), dy=0, blur=10, alpha=0.3)
    img.paint(offset(tyre, 2), (0.1, 0.1, 0.1, 1))
    img.paint(tyre, lambda x, y, d: shade(hexc("2a2a2a"), 0.15 if y < 212 else -0.1))
    for c in (rear, front):
        img.paint(union(*[segment(c[0], c[1], c[0] + 38 * math.cos(a), c[1] + 38 * math.sin(a), 2.5)
                          for a in [i * math.pi / 4 for i in range(8)]]), hexc("c8c8c8"))
        img.paint(circle(*c, 10), hexc("d0d0d0"))
    dark, chrome = hexc("3a3a42"), hexc("c8ccd2")
    # swingarm, rear shock and spring
    swing = segment(rear[0], rear[1], 200, 182, 7)
    img.paint(offset(swing, 2), OUTLINE)
    img.paint(swing, dark)
    shock = segment(150, 196, 186, 140, 6)
    img.paint(offset(shock, 2), OUTLINE)
    img.paint(shock, hexc("e8a02a"))
    # engine and exhaust
    engine = rbox(232, 176, 34, 24, 6)
    img.paint(offset(engine, 2), OUTLINE)
    img.paint(engine, dark)
    exhaust = union(segment(250, 190, 150, 168, 5), segment(150, 166, 96, 150, 10))
    img.paint(offset(exhaust, 2), OUTLINE)
    img.paint(exhaust, chrome)
    # frame, fork legs, fenders
    frame = polyline([(200, 182), (196, 140), (310, 132), (262, 186)], 8)
    fork = union(segment(front[0], front[1], 334, 96, 7), segment(front[0] + 4, front[1] - 6, 346, 150, 10))
    img.paint(offset(union(frame, fork), 3), OUTLINE)
    img.paint(frame, clay(frame_col, frame, 120, 190, seed=seed))
    img.paint(fork, dark)
    fenders = union(polyline([(60, 150), (96, 138), (150, 140)], 6), polyline([(340, 166), (372, 158), (410, 166)], 6))
    img.paint(offset(fenders, 2), OUTLINE)
    img.paint(fenders, tank_col)
    tank = polygon([(210, 126), (256, 110), (318, 116), (306, 146), (216, 150)])
    clay_shape(img, tank, tank_col, 110, 150, shadow=False, seed=seed + 1)
    seat = rbox(172, 130, 44, 9, 8)
    clay_shape(img, seat, hexc("2a2420"), 121, 139, shadow=False, seed=seed + 2)
    bars = polyline([(334, 96), (322, 78), (350, 72)], 5)
    img.paint(offset(bars, 2), OUTLINE)
    img.paint(bars, hexc("b0b0b0"))
    plate = rbox(352, 112, 8, 18, 3)
    img.paint(offset(plate, 2), OUTLINE)
    img.paint(plate, hexc("f4f0e8"))
    # the rider: legs to the peg, a leaning torso, an arm bent at the elbow to the grip
    legs = union(polyline([(176, 118), (236, 110), (226, 168)], 13))
    boot = rbox(232, 172, 16, 8, 4)
    torso = segment(176, 116, 222, 52, 17)
    arm = polyline([(214, 62), (262, 92), (318, 78)], 9)
    body = union(legs, torso, arm)
    img.paint(offset(body, 3), OUTLINE)
    img.paint(body, clay(suit_col, body, 40, 170, seed=seed + 3))
    img.paint(union(boot, circle(320, 78, 9)), hexc("161618"))
    helmet = circle(232, 38, 22)
    img.paint(offset(helmet, 3), OUTLINE)
    img.paint(helmet, clay(helmet_col, helmet, 16, 60, seed=seed + 4))
    img.paint(rbox(246, 38, 10, 7, 3), hexc("1e2a38"))
    return img


# the colours of the bikes in play (tools/make_bikes.py)
SPRITES["bike_0"] = lambda: bike_picture(hexc("d23a2a"), hexc("f2c230"), hexc("2f4f8f"), hexc("f2c230"), 41)
SPRITES["bike_1"] = lambda: bike_picture(hexc("2a6fd2"), hexc("e8e8f0"), hexc("1f1f24"), hexc("2a6fd2"), 51)
SPRITES["bike_2"] = lambda: bike_picture(hexc("2e8a3c"), hexc("1c1c1c"), hexc("6b3b1f"), hexc("1c1c1c"), 61)


# ---------------------------------------------------------------- textures for the levels' materials

def _spotted_texture(base, seed, count, radii, strength):
    """A tiling 128 px texture of `base` with soft lighter and darker spots (wrapping at the edges)."""
    n = 128
    img = Image(n, n, bg=(0, 0, 0, 1))
    import random
    rnd = random.Random(seed)
    spots = [(rnd.uniform(0, n), rnd.uniform(0, n), rnd.uniform(*radii), rnd.uniform(*strength)) for _ in range(count)]

    def col(x, y, d):
        f = 0
        for sx, sy, r, k in spots:
            dx = min(abs(x - sx), n - abs(x - sx))
            dy = min(abs(y - sy), n - abs(y - sy))
            dd = dx * dx + dy * dy
            if dd < r * r:
                f += k * (1 - dd / (r * r))
        return shade(base, f)
    img.paint(lambda x, y: -1, col)
    return img


@sprite("tex_clay")
def _tex_clay():
    return _spotted_texture(hexc("d98c4e"), 5, 70, (4, 14), (-0.12, 0.12))


@sprite("tex_moss")
def _tex_moss():
    # soft clumps of clay moss for the grass along the tracks' tops
    return _spotted_texture(hexc("7fae52"), 9, 80, (5, 16), (-0.16, 0.14))


@sprite("checker")
def _checker():
    n = 64
    img = Image(n, n, bg=(1, 1, 1, 1))
    img.paint(lambda x, y: -1, lambda x, y, d: (1, 1, 1, 1) if (int(x / 16) + int(y / 16)) % 2 else hexc("2e2a33"))
    return img


@sprite("tex_grass")
def _tex_grass():
    n = 128
    img = Image(n, n, bg=(0, 0, 0, 1))
    img.paint(lambda x, y: -1, lambda x, y, d: shade(hexc("6cbf4a"), 0.08 * math.sin(x * 0.4) * math.cos(y * 0.3)))
    return img


# ---------------------------------------------------------------- garage and gift

@sprite("turntable")
def _turntable():
    w, h = 760, 200
    img = Image(w, h)
    top = lambda x, y: math.hypot((x - w / 2) / (w / 2 - 16), (y - 80) / 60) * 60 - 60
    side = union(top, rbox(w / 2, 110, w / 2 - 16, 30))
    base = union(side, lambda x, y: math.hypot((x - w / 2) / (w / 2 - 16), (y - 140) / 60) * 60 - 60)
    clay_shape(img, base, PAL["grey"], 30, 190, seed=71)
    img.paint(top, clay(shade(PAL["grey"], 0.25), top, 20, 140, seed=72))
    for k in range(8):
        a = k * math.pi / 4
        img.paint(circle(w / 2 + math.cos(a) * 260, 80 + math.sin(a) * 38, 9), shade(PAL["grey"], -0.3))
    return img


def nameplate(col, stars):
    w, h = 520, 110
    img = Image(w, h)
    s = polygon([(40, 14), (w - 40, 14), (w - 10, h / 2), (w - 40, h - 14), (40, h - 14), (10, h / 2)])
    clay_shape(img, s, col, 14, h - 14, seed=stars)
    for k in range(stars):
        cx = w / 2 + (k - (stars - 1) / 2) * 80
        st = polygon(star_points(cx, h / 2 + 3, 32, 14))
        img.paint(offset(st, 3), OUTLINE)
        img.paint(st, PAL["yellow"])
    return img


SPRITES["nameplate_0"] = lambda: nameplate(PAL["red"], 1)
SPRITES["nameplate_1"] = lambda: nameplate(PAL["blue"], 2)
SPRITES["nameplate_2"] = lambda: nameplate(PAL["dark"], 3)


def gift(frame, n=128):
    """Frame `frame` of the gift unwrapping: it shakes (0-5), the lid flies off (6-9), coins
    burst out (10-12), and the last frame is empty so the button shows through."""
    img = Image(n, n)
    if frame >= 13:
        return img
    lid_y = 0 if frame < 6 else (frame - 5) * 16
    wob = [0, -6, 6, -4, 4, 0][frame] if frame < 6 else 0
    fade = 1.0 if frame < 10 else max(0.0, 1 - (frame - 9) * 0.34)
    box = rotate_about(rbox(64, 84, 40, 32, 6), 64, 110, wob)
    lid = translate(rotate_about(rbox(64, 46, 46, 12, 5), 64, 46, wob + (frame - 5) * 14 if frame >= 6 else wob), 0,
                    -lid_y)
    col = (PAL["red"][0], PAL["red"][1], PAL["red"][2], fade)
    img.paint(offset(box, 3), (OUTLINE[0], OUTLINE[1], OUTLINE[2], fade))
    img.paint(box, clay(col, box, 52, 116, seed=frame))
    img.paint(intersect(box, rbox(64, 84, 8, 40)), (PAL["yellow"][0], PAL["yellow"][1], PAL["yellow"][2], fade))
    if frame < 10:
        img.paint(offset(lid, 3), OUTLINE)
        img.paint(lid, clay(PAL["red"], lid, 30, 60, seed=frame + 3))
        img.paint(intersect(lid, rbox(64, 46 - lid_y, 8, 16)), PAL["yellow"])
    if frame >= 8:
        r = (frame - 7) * 9
        for k in range(6):
            a = math.radians(-90 + (k - 2.5) * 26)
            cx, cy = 64 + math.cos(a) * r * 1.6, 70 + math.sin(a) * r * 1.6
            c = circle(cx, cy, 10)
            img.paint(offset(c, 2), OUTLINE)
            img.paint(c, PAL["yellow"])
    return img


for _i in range(14):
    SPRITES["gift_%02d" % _i] = (lambda i=_i: gift(i))


@sprite("gift_box")
def _gift_box():
    img = Image(128, 128)
    box = rbox(64, 84, 40, 32, 6)
    clay_shape(img, box, PAL["red"], 52, 116, seed=81)
    img.paint(intersect(box, rbox(64, 84, 8, 40)), PAL["yellow"])
    return img


@sprite("gift_bow")
def _gift_bow():
    w, h = 120, 70
    img = Image(w, h)
    lid = rbox(60, 48, 50, 12, 5)
    clay_shape(img, lid, PAL["red"], 36, 60, shadow=False, seed=82)
    bow = union(circle(44, 22, 14), circle(76, 22, 14), rbox(60, 48, 8, 14))
    img.paint(offset(bow, 3), OUTLINE)
    img.paint(bow, PAL["yellow"])
    return img


# ---------------------------------------------------------------- hazard cues
# Shapes and patterns that mark a hazard without leaning on its colour: a warning triangle
# with a glyph, black and yellow hatching, cracks. They read in grey as well as in colour.

def warning_sign(glyph_sdf):
    n = 128
    img = Image(n, n)
    tri = polygon([(64, 10), (120, 112), (8, 112)])
    img.paint(offset(tri, 4), (0.08, 0.07, 0.07, 1))
    img.paint(tri, PAL["yellow"])
    img.paint(offset(polygon([(64, 30), (104, 102), (24, 102)]), -1), (1, 0.86, 0.3, 1))
    img.paint(glyph_sdf, (0.08, 0.07, 0.07, 1))
    return img


@sprite("hazard_mine")
def _hazard_mine():
    dome = intersect(circle(64, 92, 24), rbox(64, 80, 30, 12))
    spikes = union(segment(64, 66, 64, 54, 4), segment(48, 72, 40, 62, 4), segment(80, 72, 88, 62, 4))
    base = rbox(64, 94, 30, 4, 2)
    return warning_sign(union(dome, spikes, base))


@sprite("hazard_water")
def _hazard_water():
    def wave(y):
        pts = [(30 + k * 4, y + 5 * math.sin(k * 0.8)) for k in range(18)]
        return polyline(pts, 3.5)
    return warning_sign(union(wave(72), wave(88)))


@sprite("hazard_hatch")
def _hazard_hatch():
    # tiles seamlessly: the stripes repeat every 32 px along both axes
    n = 64
    img = Image(n, n, bg=(1, 1, 1, 1))
    img.paint(lambda x, y: -1,
              lambda x, y, d: PAL["yellow"] if ((x + y) % 32) < 16 else (0.1, 0.09, 0.09, 1))
    return img


@sprite("hazard_cracks")
def _hazard_cracks():
    n = 128
    img = Image(n, n)
    lines = [[(10, 20), (34, 40), (30, 62), (56, 78), (60, 110)], [(34, 40), (62, 34), (90, 12)],
             [(56, 78), (88, 70), (118, 90)], [(88, 70), (100, 44), (122, 36)], [(30, 62), (8, 84)]]
    crack = union(*[polyline(pts, 3.2) for pts in lines])
    img.paint(offset(crack, 2.5), (1, 0.95, 0.85, 0.55))
    img.paint(crack, (0.1, 0.07, 0.06, 0.95))
    return img


@icon("resize")
def _i_resize():
    shaft = segment(36, 92, 92, 36, 7)
    head1 = polygon([(100, 28), (100, 64), (64, 28)])
    head2 = polygon([(28, 100), (28, 64), (64, 100)])
    return union(shaft, head1, head2)


def main(argv):
    only = set(argv[argv.index("--only") + 1:]) if "--only" in argv else None
    os.makedirs(OUT, exist_ok=True)
    for name, fn in sorted(SPRITES.items()):
        if only and name not in only:
            continue
        fn().save(os.path.join(OUT, name + ".png"))
    print("sprites: %d written to content/sprites" % (len(only) if only else len(SPRITES)))


if __name__ == "__main__":
    main(sys.argv[1:])
