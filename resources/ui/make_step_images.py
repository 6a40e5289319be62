#!/usr/bin/env python3
"""Draws the geocoding table window's pictures with nothing but the standard library (run
once by hand after a change; the PNG files are kept in the tree and packed by manifest.txt):
bitmap3008.png, the 16-pixel step strip (0 a done step: green check, 1 an open step: orange
dot), and bitmap3009.png, the 32-pixel strip of the UNDO and REDO arrows. Magenta is the
see-through colour of both."""
import math
import struct
import zlib

KEY = (255, 0, 255)


def write_png(name, width, height, pixels):
    raw = b"".join(b"\0" + bytes(c for px in pixels[y * width:(y + 1) * width] for c in px) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def near_segment(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) <= r


def step_strip():
    w, h = 32, 16
    pixels = [KEY] * (w * h)
    for y in range(h):
        for x in range(16):
            if near_segment(x + 0.5, y + 0.5, 3, 8, 6.5, 12, 1.4) or near_segment(x + 0.5, y + 0.5, 6.5, 12, 13, 3.5, 1.4):
                pixels[y * w + x] = (0, 150, 0)
        for x in range(16):
            d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
            if d <= 5.5:
                pixels[y * w + 16 + x] = (230, 120, 0) if d <= 4.5 else (150, 70, 0)
    write_png("bitmap3008.png", w, h, pixels)


def arrow(pixels, w, x0, mirrored):
    colour = (30, 80, 200)
    for y in range(32):
        for x in range(32):
            fx = 31 - x if mirrored else x
            px, py = fx + 0.5, y + 0.5
            # A half ring from the head's stem round to the lower right, and the head at the left.
            d = math.hypot(px - 17, py - 17)
            on_ring = 7 <= d <= 11 and (py <= 17 or px >= 17)
            on_head = px >= 3 and px <= 12 and abs(py - 13) <= (px - 3) * 0.9 and px <= 12
            if on_ring and px >= 10 or on_head:
                pixels[y * w + x0 + x] = colour


def undo_strip():
    w, h = 64, 32
    pixels = [KEY] * (w * h)
    arrow(pixels, w, 0, False)
    arrow(pixels, w, 32, True)
    write_png("bitmap3009.png", w, h, pixels)


step_strip()
undo_strip()
