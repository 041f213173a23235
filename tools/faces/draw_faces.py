#!/usr/bin/env python3
"""Draws the enemies' face pictures and writes their materials.

Run from the repository root: python3 tools/faces/draw_faces.py
Writes assets/Materials/Faces/Textures/<Style>/<Variant>Face<N>.png and the numbered materials
assets/Materials/Faces/<Style>/<Alive|Hit|Die>/<Variant>Face<N>.json that point at them.
The output is committed, so the build never needs Python. Standard library only.
"""
import json
import math
import os
import struct
import zlib

SIZE = 128          # pixels per side
SAMPLES = 4         # supersampling per axis, for smooth edges
FACES_PER_SET = 5

INK = (40, 28, 30)
WHITE = (250, 250, 250)
BLUSH = (235, 120, 120)
TONGUE = (205, 70, 80)


def png_bytes(width, height, rgba):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw.extend(rgba[y * width * 4:(y + 1) * width * 4])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


# Shapes are functions of (x, y) in [-1, 1] (y up) returning True when the point is inside.
def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def arc(cx, cy, r, a0, a1, width):
    """An arc of a circle, angles in degrees counter-clockwise from +x."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        return lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
    return inside


def cross(cx, cy, r, width):
    a = segment(cx - r, cy - r, cx + r, cy + r, width)
    b = segment(cx - r, cy + r, cx + r, cy - r, width)
    return lambda x, y: a(x, y) or b(x, y)


def render(layers):
    """layers: list of (shape, colour), later ones on top."""
    pixels = bytearray(SIZE * SIZE * 4)
    n = SAMPLES * SAMPLES
    for py in range(SIZE):
        for px in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SAMPLES) / SIZE) * 2
                    for shape, colour in reversed(layers):
                        if shape(x, y):
                            r += colour[0]; g += colour[1]; b += colour[2]; a += 255
                            break
            i = (py * SIZE + px) * 4
            if a > 0:
                cover = a / 255
                pixels[i:i + 4] = bytes((int(r / cover), int(g / cover), int(b / cover), int(a / n)))
    return pixels


# Each face number varies the eyes' spacing and size and the mouth, so the crowd differs.
def variety(num):
    return {
        "spacing": 0.36 + 0.05 * (num % 3),
        "eye": 0.13 + 0.025 * (num % 2),
        "eyeY": 0.18 + 0.04 * ((num + 1) % 3),
        "brow": [-12, 10, 0, -20, 18][num % 5],
        "mouthW": 0.28 + 0.06 * (num % 3),
    }


def stylized(variant, num):
    v = variety(num)
    s, e, ey = v["spacing"], v["eye"], v["eyeY"]
    layers = []
    for side in (-1, 1):
        cx = side * s
        if variant == "Die":
            layers.append((cross(cx, ey, e, 0.07), INK))
            continue
        scale = 1.25 if variant == "Hit" else 1.0
        layers.append((ellipse(cx, ey, e * 1.15 * scale, e * 1.3 * scale), INK))
        layers.append((ellipse(cx, ey, e * 0.95 * scale, e * 1.1 * scale), WHITE))
        pupil = 0.45 if variant == "Hit" else 0.6
        layers.append((disc(cx + side * 0.01, ey - 0.02, e * pupil), INK))
        angle = math.radians(v["brow"] * side if variant == "Alive" else -35 * side)
        bx, by, half = cx, ey + e * 1.6 + 0.05, 0.15
        layers.append((segment(bx - half * math.cos(angle), by - half * math.sin(angle),
                               bx + half * math.cos(angle), by + half * math.sin(angle), 0.06), INK))
        if variant == "Alive":
            layers.append((ellipse(cx + side * 0.08, ey - e * 2.2, 0.1, 0.05), BLUSH))
    mw = v["mouthW"]
    if variant == "Alive":
        if num % 2 == 0:
            layers.append((arc(0, -0.25, mw, 200, 340, 0.07), INK))
        else:
            layers.append((segment(-mw * 0.8, -0.5, mw * 0.8, -0.42, 0.07), INK))
    elif variant == "Hit":
        layers.append((ellipse(0, -0.5, mw * 0.55, 0.17), INK))
        layers.append((ellipse(0, -0.56, mw * 0.35, 0.08), TONGUE))
    else:
        layers.append((arc(0, -0.75, mw, 50, 130, 0.07), INK))
        layers.append((ellipse(mw * 0.3, -0.58, 0.07, 0.11), TONGUE))
    return layers


def stickman(variant, num):
    v = variety(num)
    s, ey = v["spacing"], v["eyeY"]
    layers = []
    for side in (-1, 1):
        cx = side * s
        if variant == "Die":
            layers.append((cross(cx, ey, 0.11, 0.08), INK))
        elif variant == "Hit":
            layers.append((segment(cx - 0.12, ey + side * 0.0 + 0.08, cx + 0.12 * 0.2, ey, 0.08)
                           if side < 0 else segment(cx + 0.12, ey + 0.08, cx - 0.12 * 0.2, ey, 0.08), INK))
            layers.append((segment(cx - 0.12, ey - 0.08, cx + 0.02, ey, 0.08)
                           if side < 0 else segment(cx + 0.12, ey - 0.08, cx - 0.02, ey, 0.08), INK))
        else:
            layers.append((disc(cx, ey, 0.08 + 0.015 * (num % 3)), INK))
    mw = v["mouthW"]
    if variant == "Alive":
        layers.append((arc(0, -0.2, mw, 205, 335, 0.08) if num % 2 == 0
                       else segment(-mw * 0.7, -0.45, mw * 0.7, -0.45, 0.08), INK))
    elif variant == "Hit":
        layers.append((disc(0, -0.45, 0.13), INK))
    else:
        layers.append((segment(-mw, -0.48, -mw / 3, -0.4, 0.08), INK))
        layers.append((segment(-mw / 3, -0.4, mw / 3, -0.48, 0.08), INK))
        layers.append((segment(mw / 3, -0.48, mw, -0.4, 0.08), INK))
    return layers


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Materials", "Faces")
    styles = {"Stylized": stylized, "Stickman": stickman}
    for style, draw in styles.items():
        for variant in ("Alive", "Hit", "Die"):
            folder = os.path.join(root, style, variant)
            textures = os.path.join(root, "Textures", style)
            os.makedirs(folder, exist_ok=True)
            os.makedirs(textures, exist_ok=True)
            for num in range(FACES_PER_SET):
                name = f"{variant}Face{num}"
                with open(os.path.join(textures, name + ".png"), "wb") as f:
                    f.write(png_bytes(SIZE, SIZE, render(draw(variant, num))))
                material = {"_Color": [1, 1, 1, 1], "texture": f"Materials/Faces/Textures/{style}/{name}"}
                with open(os.path.join(folder, name + ".json"), "w") as f:
                    json.dump(material, f)
                    f.write("\n")


if __name__ == "__main__":
    main()
