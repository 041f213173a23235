#!/usr/bin/env python3
"""Draws the interface pictures: the pill buttons and the tutorial's hand pointer.

Run from the repository root: python3 tools/faces/draw_sprites.py
Writes assets/sprites/ButtonGreen.png, ButtonGreenPressed.png, ButtonRed.png, ButtonRedPressed.png
and Hand.png. The output is committed, so the build never needs Python.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_faces import png_bytes  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites")
SS = 3  # supersampling per axis


def raster(width, height, colour_at):
    """colour_at(x, y) -> (r, g, b, a) or None, x and y in pixels from the top-left."""
    out = bytearray(width * height * 4)
    for py in range(height):
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = colour_at(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c:
                        a = c[3] / 255
                        acc[0] += c[0] * a; acc[1] += c[1] * a; acc[2] += c[2] * a; acc[3] += a
            i = (py * width + px) * 4
            if acc[3] > 0:
                out[i:i + 4] = bytes((int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]),
                                      int(255 * acc[3] / (SS * SS))))
    return out


def pill(width, height, top, bottom, rim, pressed):
    r = height / 2
    lip = 0 if pressed else 10  # the darker lower edge that makes it look raised

    def inside(x, y, inset=0.0, h=height):
        cx = min(max(x, r), width - r)
        return (x - cx) ** 2 + (y - min(max(y, r), h - r)) ** 2 <= (r - inset) ** 2

    def colour(x, y):
        if not inside(x, y):
            return None
        if not inside(x, y, 4):
            return rim + (255,)
        if y > height - lip - 4:
            return tuple(int(c * 0.7) for c in bottom) + (255,)
        t = y / height
        c = tuple(int(top[i] * (1 - t) + bottom[i] * t) for i in range(3))
        if y < height * 0.32 and inside(x, y, 14):
            c = tuple(min(255, int(v + (255 - v) * 0.25)) for v in c)  # soft highlight
        return c + (255,)
    return raster(width, height, colour)


def hand(size):
    # A pointing hand: palm, raised index finger, folded fingers, thumb; white with a dark outline.
    s = size / 128

    def shapes(x, y, grow):
        x, y = x / s, y / s
        g = grow
        finger = 40 - g <= x <= 62 + g and 8 - g <= y <= 80 and ((x - 51) ** 2 + (y - 19) ** 2 <= (11 + g) ** 2 or y >= 19)
        palm = 30 - g <= x <= 100 + g and 62 - g <= y <= 116 + g and not (
            (x < 40 and y > 106 and (x - 40) ** 2 + (y - 106) ** 2 > (10 + g) ** 2) or
            (x > 90 and y > 106 and (x - 90) ** 2 + (y - 106) ** 2 > (10 + g) ** 2))
        knuckles = any((x - cx) ** 2 + (y - 66) ** 2 <= (10 + g) ** 2 for cx in (68, 84, 95))
        thumb = (x - 28) ** 2 / (14 + g) ** 2 + (y - 84) ** 2 / (9 + g) ** 2 <= 1
        return finger or palm or knuckles or thumb

    def colour(x, y):
        if shapes(x, y, 0):
            return (255, 255, 255, 255)
        if shapes(x, y, 5):
            return (35, 30, 40, 255)
        return None
    return raster(size, size, colour)


def main():
    os.makedirs(OUT, exist_ok=True)
    w, h = 300, 110
    green = ((120, 230, 90), (46, 170, 60), (24, 90, 40))
    red = ((255, 120, 100), (220, 50, 50), (110, 25, 30))
    for name, (top, bottom, rim) in (("Green", green), ("Red", red)):
        for pressed in (False, True):
            suffix = "Pressed" if pressed else ""
            with open(os.path.join(OUT, f"Button{name}{suffix}.png"), "wb") as f:
                f.write(png_bytes(w, h, pill(w, h, top, bottom, rim, pressed)))
    with open(os.path.join(OUT, "Hand.png"), "wb") as f:
        f.write(png_bytes(128, 128, hand(128)))


if __name__ == "__main__":
    main()
