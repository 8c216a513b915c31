#!/usr/bin/env python3
"""Draws the home-screen icons of the browser build (icon-192.png, icon-512.png) from the game's
own bike sprite on a rounded sky tile. Plain Python (zlib only): the build machine has no
imaging library.

    tools/web/make_icons.py OUTDIR
"""
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SPRITE = ROOT / "content" / "sprites" / "bike_0.png"


def read_png(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    w, h, depth, colour, _, _, interlace = head
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"{path}: only 8-bit RGBA, not interlaced, is read here")
    raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, rows


def write_png(path, w, h, pixels):
    raw = b"".join(b"\0" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(size, sprite):
    sw, sh, rows = sprite
    out = bytearray(size * size * 4)
    radius, margin = size * 0.18, size * 0.1
    scale = (size - 2 * margin) / max(sw, sh)  # sprite pixels per icon pixel, inverted below
    ox, oy = (size - sw * scale) / 2, (size - sh * scale) / 2 + size * 0.04
    for y in range(size):
        for x in range(size):
            # the tile: a rounded square, sky at the top to sand at the bottom
            dx = max(radius - x - 0.5, x + 0.5 - (size - radius), 0)
            dy = max(radius - y - 0.5, y + 0.5 - (size - radius), 0)
            inside = max(0.0, min(1.0, radius - (dx * dx + dy * dy) ** 0.5 + 0.5))
            t = y / size
            r, g, b = 92 + 150 * t, 170 + 60 * t, 235 - 90 * t
            # the bike, sampled with a box filter over the sprite pixels this icon pixel covers
            x0, x1 = (x - ox) / scale, (x + 1 - ox) / scale
            y0, y1 = (y - oy) / scale, (y + 1 - oy) / scale
            acc = [0.0, 0.0, 0.0, 0.0]
            n = 0
            for sy in range(max(0, int(y0)), min(sh, int(y1) + 1)):
                line = rows[sy]
                for sx in range(max(0, int(x0)), min(sw, int(x1) + 1)):
                    a = line[sx * 4 + 3] / 255
                    acc[0] += line[sx * 4] * a
                    acc[1] += line[sx * 4 + 1] * a
                    acc[2] += line[sx * 4 + 2] * a
                    acc[3] += a
                    n += 1
            if n and acc[3] > 0:
                a = acc[3] / n
                r = r * (1 - a) + acc[0] / acc[3] * a
                g = g * (1 - a) + acc[1] / acc[3] * a
                b = b * (1 - a) + acc[2] / acc[3] * a
            i = (y * size + x) * 4
            out[i:i + 4] = bytes((int(r), int(g), int(b), int(inside * 255)))
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icons.py OUTDIR")
    outdir = Path(sys.argv[1])
    outdir.mkdir(parents=True, exist_ok=True)
    sprite = read_png(SPRITE)
    for size in (192, 512):
        target = outdir / f"icon-{size}.png"
        if target.exists() and target.stat().st_mtime >= SPRITE.stat().st_mtime:
            continue
        write_png(target, size, size, icon(size, sprite))


if __name__ == "__main__":
    main()
