"""A tiny anti-aliased raster for our sprites: shapes as signed distance functions (in
pixels, negative inside), painted over an RGBA float buffer and written as PNG with zlib.
Standard library only, so any machine with python3 can redraw the art."""

import math
import random
import struct
import zlib


def write_png(path, width, height, rgba):
    """rgba: bytes of width*height*4, rows top to bottom."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)  # no filter
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, a)


def shade(c, f):
    """Lighter for f > 0, darker for f < 0 (f in -1..1)."""
    if f >= 0:
        return (c[0] + (1 - c[0]) * f, c[1] + (1 - c[1]) * f, c[2] + (1 - c[2]) * f, c[3])
    return (c[0] * (1 + f), c[1] * (1 + f), c[2] * (1 + f), c[3])


# ---- signed distances (pixels; negative inside) ----

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rbox(cx, cy, hw, hh, r=0.0):
    def f(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def segment(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def f(x, y):
        t = clamp(((x - ax) * dx + (y - ay) * dy) / ll)
        return math.hypot(x - ax - dx * t, y - ay - dy * t) - r
    return f


def polyline(points, r):
    segs = [segment(*points[i], *points[i + 1], r) for i in range(len(points) - 1)]
    return lambda x, y: min(s(x, y) for s in segs)


def polygon(points):
    n = len(points)

    def f(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            ll = ex * ex + ey * ey or 1e-9
            t = clamp((wx * ex + wy * ey) / ll)
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-9):
                inside = not inside
        return -d if inside else d
    return f


def ring(cx, cy, r, half_width):
    c = circle(cx, cy, r)
    return lambda x, y: abs(c(x, y)) - half_width


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def offset(f, d):
    return lambda x, y: f(x, y) - d


def translate(f, dx, dy):
    return lambda x, y: f(x - dx, y - dy)


def rotate_about(f, cx, cy, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))

    def g(x, y):
        px, py = x - cx, y - cy
        return f(cx + px * c + py * s, cy - px * s + py * c)
    return g


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def regular(cx, cy, r, n, rot=-90):
    return [(cx + r * math.cos(math.radians(rot + i * 360 / n)), cy + r * math.sin(math.radians(rot + i * 360 / n)))
            for i in range(n)]


class Image:
    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(bg) for _ in range(w * h)]

    def paint(self, sdf, color, bbox=None, soft=1.0):
        """Composites `color` (an RGBA tuple, or a function (x, y, d) -> RGBA) where sdf < 0,
        with anti-aliased edges `soft` pixels wide."""
        x0, y0, x1, y1 = bbox or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        fn = color if callable(color) else None
        for y in range(y0, y1):
            row = y * self.w
            fy = y + 0.5
            for x in range(x0, x1):
                fx = x + 0.5
                d = sdf(fx, fy)
                cov = clamp(0.5 - d / soft)
                if cov <= 0:
                    continue
                c = fn(fx, fy, d) if fn else color
                a = c[3] * cov
                if a <= 0:
                    continue
                p = self.px[row + x]
                oa = p[3]
                na = a + oa * (1 - a)
                if na <= 0:
                    continue
                for i in range(3):
                    p[i] = (c[i] * a + p[i] * oa * (1 - a)) / na
                p[3] = na

    def shadow(self, sdf, dx=0, dy=4, blur=6, alpha=0.35):
        """A soft drop shadow of the shape."""
        s = translate(sdf, dx, dy)
        self.paint(lambda x, y: s(x, y) - blur * 0.5, lambda x, y, d: (0, 0, 0, alpha * clamp(-d / blur)), soft=blur)

    def save(self, path):
        out = bytearray()
        for p in self.px:
            out += bytes(int(round(clamp(v) * 255)) for v in p)
        write_png(path, self.w, self.h, out)


def clay(base, sdf, top, bottom, rim=3.0, seed=1, grain=0.035, amount=1.0):
    """The clay look: lit from above, a lighter rim just inside the edge, a darker foot, and a
    faint fingerprint grain."""
    rnd = random.Random(seed)
    table = [rnd.uniform(-1, 1) for _ in range(4096)]
    span = max(1.0, bottom - top)

    def c(x, y, d):
        t = clamp((y - top) / span)
        col = shade(base, (0.22 - 0.5 * t) * amount)
        if -rim < d < 0:  # the rounded edge catches the light at the top, falls off below
            edge = 1 - (-d / rim)
            col = shade(col, (0.3 - 0.55 * t) * edge)
        g = table[(int(x * 0.7) * 31 + int(y * 0.7) * 17) & 4095] * grain
        return (clamp(col[0] + g), clamp(col[1] + g), clamp(col[2] + g), col[3])
    return c
