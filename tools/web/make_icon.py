#!/usr/bin/env python3
"""Draws the browser page's icon (tools/web/icon.png, 512 x 512): a rope swinging from a lit ring
over an evening skyline, in the game's colours. The output is committed.
   python3 tools/web/make_icon.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "faces"))
from draw_faces import png_bytes  # noqa: E402

SIZE = 512
SS = 2  # supersampling per axis
TOWERS = [(0, 330, 70), (70, 280, 60), (130, 360, 80), (210, 300, 55), (265, 250, 70), (335, 340, 60),
          (395, 290, 65), (460, 320, 60)]  # left, top, width
RING = (372, 150)
SWING = (150, 300)  # where the rope ends: the hero's hand


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def distance_to_segment(p, a, b):
    ax, ay = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((p[0] - a[0]) * ax + (p[1] - a[1]) * ay) / (ax * ax + ay * ay)))
    return math.hypot(p[0] - a[0] - ax * t, p[1] - a[1] - ay * t)


# The rope sags a little: a quadratic curve from the hand to the ring, as short segments.
ROPE = [((1 - t) ** 2 * SWING[0] + 2 * (1 - t) * t * 250 + t * t * RING[0],
         (1 - t) ** 2 * SWING[1] + 2 * (1 - t) * t * 250 + t * t * RING[1]) for t in [i / 24 for i in range(25)]]


def colour_at(x, y):
    # A rounded square, so the icon reads the same where the system does not mask it.
    r = 96
    cx, cy = min(max(x, r), SIZE - r), min(max(y, r), SIZE - r)
    if math.hypot(x - cx, y - cy) > r:
        return None
    c = lerp((255, 176, 120), (64, 60, 120), y / SIZE)  # evening sky: warm low, deep above
    for left, top, width in TOWERS:
        if left <= x < left + width and y >= top:
            c = (43, 47, 69)
            if (int(x - left) % 18) in range(6, 12) and (int(y - top) % 26) in range(8, 16) and y < SIZE - 30:
                c = (255, 214, 120)  # a lit window
    if min(distance_to_segment((x, y), ROPE[i], ROPE[i + 1]) for i in range(len(ROPE) - 1)) < 7:
        c = (250, 250, 245)
    d = math.hypot(x - RING[0], y - RING[1])
    if 30 < d < 44:
        c = (255, 224, 90)  # the lit ring the hook flies to
    if math.hypot(x - SWING[0], y - SWING[1]) < 16:
        c = (250, 250, 245)
    return c + (255,)


def main():
    out = bytearray(SIZE * SIZE * 4)
    for py in range(SIZE):
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = colour_at(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 1
            if acc[3]:
                i = (py * SIZE + px) * 4
                out[i:i + 4] = bytes((int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]),
                                      int(255 * acc[3] / (SS * SS))))
    with open(os.path.join(HERE, "icon.png"), "wb") as f:
        f.write(png_bytes(SIZE, SIZE, bytes(out)))


if __name__ == "__main__":
    main()
