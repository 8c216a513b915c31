#!/usr/bin/env python3
"""The desktop icon in the icon theme's sizes (dist/icons/N/stuntlane.png): the bike glyph of
the menus over the round orange button, resampled from the sprites. Standard library only.
--check: exit 1 when the committed icons differ from what this would write."""

import os
import struct
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(HERE, "content"))
from raster import write_png  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256)
BACK = os.path.join(ROOT, "content", "sprites", "btn_round_orange.png")
GLYPH = os.path.join(ROOT, "content", "sprites", "icon_bike.png")


def read_png(path):
    """8-bit RGBA, not interlaced (what our sprites are); returns (w, h, [floats])."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat = 8, b""
    w = h = 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, lace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype != 6 or lace:
                sys.exit(f"{path}: only 8-bit RGBA without interlace is read here")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * 4
    out = bytearray(h * stride)
    prev = bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return w, h, [v / 255.0 for v in out]


def sample(img, u, v):
    """Bilinear sample at (u, v) in 0..1, premultiplied."""
    w, h, px = img
    x = min(max(u * w - 0.5, 0), w - 1)
    y = min(max(v * h - 0.5, 0), h - 1)
    x0, y0 = int(x), int(y)
    x1, y1 = min(x0 + 1, w - 1), min(y0 + 1, h - 1)
    fx, fy = x - x0, y - y0
    acc = [0.0] * 4
    for xx, yy, wt in ((x0, y0, (1 - fx) * (1 - fy)), (x1, y0, fx * (1 - fy)),
                       (x0, y1, (1 - fx) * fy), (x1, y1, fx * fy)):
        i = (yy * w + xx) * 4
        a = px[i + 3]
        for k in range(3):
            acc[k] += px[i + k] * a * wt
        acc[3] += a * wt
    return acc


def over(top, bottom):
    a = top[3] + bottom[3] * (1 - top[3])
    return [top[k] + bottom[k] * (1 - top[3]) for k in range(3)] + [a]


def icon(size, back, glyph):
    """Supersampled 4x4 per pixel, so the small sizes stay smooth."""
    ss = 4
    out = bytearray()
    for y in range(size):
        for x in range(size):
            acc = [0.0] * 4
            for j in range(ss):
                for i in range(ss):
                    u = (x + (i + 0.5) / ss) / size
                    v = (y + (j + 0.5) / ss) / size
                    # the glyph a little inside the button's face
                    g = sample(glyph, (u - 0.5) / 0.8 + 0.5, (v - 0.5) / 0.8 + 0.5)
                    c = over(g, sample(back, u, v))
                    acc = [acc[k] + c[k] for k in range(4)]
            acc = [c / (ss * ss) for c in acc]
            a = acc[3]
            rgb = [acc[k] / a if a > 0 else 0.0 for k in range(3)]
            out += bytes(int(round(min(max(c, 0.0), 1.0) * 255)) for c in rgb + [a])
    return bytes(out)


def main():
    check = "--check" in sys.argv[1:]
    back, glyph = read_png(BACK), read_png(GLYPH)
    bad = []
    for size in SIZES:
        dest = os.path.join(ROOT, "dist", "icons", str(size), "stuntlane.png")
        rgba = icon(size, back, glyph)
        if check:
            with tempfile.TemporaryDirectory() as t:
                tmp = os.path.join(t, "i.png")
                write_png(tmp, size, size, rgba)
                if not os.path.exists(dest) or open(dest, "rb").read() != open(tmp, "rb").read():
                    bad.append(dest)
        else:
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            write_png(dest, size, size, rgba)
    if bad:
        print("out of date (run tools/make_icons.py):", *bad, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
