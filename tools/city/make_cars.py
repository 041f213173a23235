#!/usr/bin/env python3
"""Writes the traffic's car templates: for each shape a body mesh (painted from the template's
colour list), a mesh of its dark parts (glass and tyres), the body colours and the prefab.
   python3 tools/city/make_cars.py
Outputs assets/meshes/Cars/*.obj, assets/Materials/Cars/*.json and assets/prefabs/Cars/*.json.
A car faces +z with its wheels on y = 0; one unit is one metre.
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Body colours: clean and a little muted, so the cars read as cars in the street far below
# without competing with the enemies' outfits; none of them near the orange and yellow that
# belong to the lit ring, the hook and the explosions.
COLOURS = {
    "Cherry": "#B8434C", "Blue": "#4A74B8", "Navy": "#34466E", "White": "#ECEBE6",
    "Silver": "#AEB4BE", "Green": "#3F8A6C", "Plum": "#7A4E7E",
}
DARK = "#3A4250"  # glass and tyres: one dark slate, never pure black

# Each shape: side profiles (z, y), counter-clockwise seen from +x, extruded across x as
# (half width), for the painted body and for the dark glass; and its wheels (z of the axles,
# radius, half track) and the colours it comes in.
SHAPES = {
    "Sedan": {
        "body": [([(-2.2, 0.3), (2.2, 0.3), (2.25, 0.72), (2.0, 0.92), (-2.05, 0.95), (-2.25, 0.72)], 0.88),
                 ([(-1.28, 1.38), (0.62, 1.38), (0.58, 1.46), (-1.24, 1.46)], 0.8)],
        "glass": [([(-1.55, 0.9), (1.2, 0.9), (0.62, 1.4), (-1.28, 1.4)], 0.78)],
        "wheels": ([-1.35, 1.35], 0.33, 0.8),
        "colours": ["Cherry", "Blue", "White", "Silver", "Green"],
    },
    "Hatchback": {
        "body": [([(-1.8, 0.3), (1.8, 0.3), (1.85, 0.72), (1.55, 0.9), (-1.8, 0.95), (-1.85, 0.72)], 0.84),
                 ([(-1.72, 1.42), (0.2, 1.42), (0.16, 1.5), (-1.7, 1.5)], 0.76)],
        "glass": [([(-1.8, 0.9), (0.85, 0.9), (0.2, 1.44), (-1.72, 1.44)], 0.74)],
        "wheels": ([-1.1, 1.15], 0.31, 0.76),
        "colours": ["Cherry", "Blue", "White", "Plum", "Green"],
    },
    "Van": {
        "body": [([(-2.5, 0.32), (2.5, 0.32), (2.55, 0.95), (1.6, 2.2), (-2.5, 2.25)], 0.95)],
        # The windscreen lies on the sloped front, the side windows stand a little proud.
        "glass": [([(2.265, 1.325), (2.289, 1.343), (1.766, 2.031), (1.742, 2.013)], 0.86),
                  ([(0.2, 1.35), (1.45, 1.35), (1.45, 1.95), (0.2, 1.95)], 0.97)],
        "wheels": ([-1.65, 1.6], 0.36, 0.86),
        "colours": ["White", "Silver", "Navy", "Green"],
    },
}


def prism(profile, half_width):
    """Faces of a profile (z, y) extruded from x = -half_width to +half_width: the two sides and
    the rim, each face a list of (x, y, z) corners."""
    faces = [[(half_width, y, z) for z, y in profile], [(-half_width, y, z) for z, y in profile]]
    for i, (z0, y0) in enumerate(profile):
        z1, y1 = profile[(i + 1) % len(profile)]
        faces.append([(-half_width, y0, z0), (half_width, y0, z0), (half_width, y1, z1), (-half_width, y1, z1)])
    return faces


def wheel(z, radius, x0, x1, sides=10):
    ring = [(z + radius * math.cos(2 * math.pi * k / sides), radius + radius * math.sin(2 * math.pi * k / sides))
            for k in range(sides)]
    half = (x1 - x0) / 2
    return [[(x + x0 + half, y, zz) for x, y, zz in face] for face in prism(ring, half)]


def outward(face, centre):
    """The face wound so that the engine's flat normal, (c - a) x (b - a), points away from
    `centre`: the winding the renderer shows from outside."""
    a, b, c = face[0], face[1], face[2]
    u = [c[i] - a[i] for i in range(3)]
    v = [b[i] - a[i] for i in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    mid = [sum(p[i] for p in face) / len(face) for i in range(3)]
    return face if sum(n[i] * (mid[i] - centre[i]) for i in range(3)) > 0 else face[::-1]


def solid(faces):
    pts = [p for f in faces for p in f]
    centre = [sum(p[i] for p in pts) / len(pts) for i in range(3)]
    return [outward(f, centre) for f in faces]


def write_obj(path, solids):
    lines = ["# made by tools/city/make_cars.py"]
    count = 0
    for faces in solids:
        for face in faces:
            for x, y, z in face:
                lines.append(f"v {x:.4f} {y:.4f} {z:.4f}")
            lines.append("f " + " ".join(str(count + k + 1) for k in range(len(face))))
            count += len(face)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_json(path, data, indent=None):
    with open(path, "w") as f:
        json.dump(data, f, indent=indent)
        f.write("\n")


def main():
    meshes = os.path.join(ROOT, "assets", "meshes", "Cars")
    materials = os.path.join(ROOT, "assets", "Materials", "Cars")
    prefabs = os.path.join(ROOT, "assets", "prefabs", "Cars")
    for folder in (meshes, materials, prefabs):
        os.makedirs(folder, exist_ok=True)
    for name, colour in COLOURS.items():
        write_json(os.path.join(materials, name + ".json"), {"_Color": colour})
    write_json(os.path.join(materials, "Dark.json"), {"_Color": DARK})
    for shape, s in SHAPES.items():
        write_obj(os.path.join(meshes, shape + "Body.obj"), [solid(prism(p, w)) for p, w in s["body"]])
        axles, radius, track = s["wheels"]
        dark = [solid(prism(p, w)) for p, w in s["glass"]]
        for z in axles:
            for side in (-1, 1):
                x0, x1 = sorted((side * (track - 0.1), side * (track + 0.12)))
                dark.append(solid(wheel(z, radius, x0, x1)))
        write_obj(os.path.join(meshes, shape + "Dark.obj"), dark)
        prefab = {
            "name": shape, "id": "car",
            "components": [{"type": "Car", "_meshRenderer": "#car/Body",
                            "_materials": [f"Materials/Cars/{c}" for c in s["colours"]]}],
            "children": [
                {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": f"meshes/Cars/{shape}Body",
                                                 "materials": [f"Materials/Cars/{s['colours'][0]}"]}]},
                {"name": "Dark", "components": [{"type": "MeshRenderer", "mesh": f"meshes/Cars/{shape}Dark",
                                                 "materials": ["Materials/Cars/Dark"]}]}]}
        write_json(os.path.join(prefabs, shape + ".json"), prefab, indent=1)


if __name__ == "__main__":
    main()
