#!/usr/bin/env python3
"""Draws the login screen's splash: a dusk sky over two hills with a sling
post and a low sun, 320 x 180, written as our PNG source of the image
resource "/splash/splash.png".

usage: scripts/draw_splash.py   (from the repository root)
"""
import math
import os
import struct
import zlib

W, H = 320, 180
OUT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                   "data", "tex_SD", "RAW.bin", "splash", "splash.png.image.png")


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def pixel(x, y):
    sky = mix((28, 40, 92), (236, 150, 92), y / H)
    # The sun, low on the right.
    d = math.hypot(x - 230, y - 112)
    if d < 22:
        return (255, 220, 140)
    if d < 34:
        sky = mix(sky, (255, 200, 120), (34 - d) / 24)
    far = 128 + 14 * math.sin(x / 37.0)
    near = 146 + 10 * math.sin(x / 23.0 + 1.3)
    if y > near:
        return mix((58, 110, 52), (30, 64, 30), (y - near) / (H - near))
    if y > far:
        return (82, 96, 120)
    # The sling post on the near hill.
    if 70 <= x <= 74 and 96 <= y:
        return (70, 46, 30)
    if (60 <= x <= 84 and 92 <= y <= 96) or (abs(x - 62) <= 2 and 80 <= y <= 92) or (abs(x - 82) <= 2 and 80 <= y <= 92):
        return (70, 46, 30)
    return sky


def main():
    raw = bytearray()
    for y in range(H):
        raw.append(0)
        for x in range(W):
            raw.extend(pixel(x, y) + (255,))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
