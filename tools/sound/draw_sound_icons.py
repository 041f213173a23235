#!/usr/bin/env python3
"""Draws the start panel's sound switch: a white speaker on a dark round badge, with sound waves
when sound is on and a cross when it is off.

Run from the repository root: python3 tools/sound/draw_sound_icons.py
Writes assets/sprites/SoundOn.png and SoundOff.png (128 x 128). The output is committed.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "faces"))
from draw_faces import png_bytes  # noqa: E402
from draw_sprites import raster  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites")
SIZE = 128


def speaker(x, y, g):
    """The speaker's box and cone, grown by g pixels (for the outline)."""
    box = 26 - g <= x <= 46 + g and 50 - g <= y <= 78 + g
    # The cone widens from the box to the right; its edges slope out by 0.9 per pixel.
    cone = 44 - g <= x <= 68 + g and abs(y - 64) <= 14 + (x - 44) * 0.9 + g
    return box or cone


def waves(x, y, g):
    r = math.hypot(x - 66, y - 64)
    ang = abs(math.atan2(y - 64, x - 66))
    return x > 66 and ang < 0.85 and any(abs(r - ring) <= 4 + g for ring in (18, 32))


def cross(x, y, g):
    cx, cy = 90, 64
    u, v = x - cx, y - cy
    if abs(u) > 16 + g or abs(v) > 16 + g:
        return False
    return abs(u - v) <= 4.5 * math.sqrt(2) + g or abs(u + v) <= 4.5 * math.sqrt(2) + g


def icon(on):
    mark = waves if on else cross

    def colour(x, y):
        if speaker(x, y, 0) or mark(x, y, 0):
            return (255, 255, 255, 255)
        if speaker(x, y, 4) or mark(x, y, 4):
            return (35, 30, 40, 255)
        if math.hypot(x - 64, y - 64) <= 60:
            return (20, 22, 40, 120)
        return None
    return raster(SIZE, SIZE, colour)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, on in (("SoundOn", True), ("SoundOff", False)):
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png_bytes(SIZE, SIZE, icon(on)))


if __name__ == "__main__":
    main()
