#!/usr/bin/env python3
"""Writes the props of the fights (assets/prefabs/Crate.json, Vase.json, Barrel.json,
ExplosiveBarrel.json) and their colours (assets/Materials/Props/):

    python3 tools/props/make_props.py [--assets DIR] [--demo FILE]

A prop is one rigid body with one collider on its root, where the HitObject sits; its looks are
children. A breakable prop keeps its broken version as an inactive child: loose pieces, each a
body of its own on the dead layer, so they meet the ground and each other but no figure, bullet
or bone, and fall and come to rest wherever the prop broke. The exploding barrel's broken
version is the blast itself: a flash, a ring of smoke, a puff of fire and its staves.
--demo also writes a small scene of every prop on a patch of ground (for screenshots:
tetherline --headless --scene FILE --seconds S --screenshot OUT).
"""
import argparse
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))

PIECE_LAYER = 9  # dead bones' layer: ground and one another, never figures or projectiles

COLOURS = {
    "Wood": "#B7834C", "WoodDark": "#7E5530", "Glaze": "#4F86C6", "GlazeLight": "#E9E2CF",
    "Steel": "#5E7F8C", "SteelDark": "#3E5660", "Fuel": "#D23C2C", "FuelDark": "#8E231A",
    "Hazard": "#F2C53D", "Soot": "#3A3431",
}


def mat(name):
    return "Materials/Props/" + name


def v(*xs):
    return [round(float(x), 4) for x in xs]


def look(name, mesh, material, position=(0, 0, 0), scale=(1, 1, 1), rotation=(0, 0, 0)):
    return {"name": name, "transform": {"position": v(*position), "rotation": v(*rotation), "scale": v(*scale)},
            "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": [mat(material)]}]}


def piece(name, mesh, material, position, scale, rotation=(0, 0, 0), mass=0.3):
    """A loose piece of a broken prop: its own body, a box collider the size of its looks."""
    obj = look(name, mesh, material, position, scale, rotation)
    obj["layer"] = PIECE_LAYER
    collider = {"type": "BoxCollider"}
    if mesh == "Cylinder":
        collider["size"] = [1, 2, 1]  # the cylinder mesh stands 2 high
    obj["components"] = [{"type": "Rigidbody", "mass": mass, "angularDrag": 0.5}, collider] + obj["components"]
    return obj


def prop(name, kind, collider, mass, looks, broken=None, middle=0.4, **fields):
    """A prop's root: body, collider and HitObject (or HitExplosion), looks, and the broken
    version when it has one. The hook flies at `middle` (metres above the foot), not at the
    foot, which is on the roof."""
    hit = {"type": kind, "_hitTransform": "#%s/HitPoint" % name.lower()}
    hit.update(fields)
    children = [{"name": "HitPoint", "transform": {"position": v(0, middle, 0)}}] + list(looks)
    if broken is not None:
        hit["_destructed"] = "#%s/Broken" % name.lower()
        children.append({"name": "Broken", "active": False, "children": broken})
    return {"name": name, "id": name.lower(), "layer": 0,
            "components": [{"type": "Rigidbody", "mass": mass, "angularDrag": 0.3}, collider, hit],
            "children": children}


# --- the crate -----------------------------------------------------------------------------
CRATE = 0.7  # edge, world units


def crate():
    h = CRATE / 2
    looks = [look("Body", "Box", "Wood", (0, h, 0), (CRATE, CRATE, CRATE))]
    # A dark frame and a brace on each side face, so it reads as a crate and not a block at
    # phone size.
    for i, (axis, sign) in enumerate(((0, 1), (0, -1), (2, 1), (2, -1))):
        for j, y in enumerate((0.06, CRATE - 0.06)):
            pos = [0, y, 0]
            pos[axis] = sign * (h + 0.01)
            size = [CRATE, 0.12, CRATE]
            size[axis] = 0.03
            looks.append(look("Rail%d%d" % (i, j), "Box", "WoodDark", pos, size))
        pos = [0, h, 0]
        pos[axis] = sign * (h + 0.015)
        size = [0.1, CRATE * 1.2, 0.1]
        size[axis] = 0.03
        looks.append(look("Brace%d" % i, "Box", "WoodDark", pos, size, (45, 0, 0) if axis == 0 else (0, 0, 45)))
    # Broken: the six boards of its faces, the walls leaning out a little so they topple as
    # they are freed, the lid dropping onto them.
    t = 0.06
    broken = [piece("Floor", "Box", "Wood", (0, t / 2, 0), (CRATE, t, CRATE)),
              piece("Lid", "Box", "Wood", (0.05, CRATE - t / 2, -0.03), (CRATE, t, CRATE), (4, 0, 6))]
    for i, (axis, sign) in enumerate(((0, 1), (0, -1), (2, 1), (2, -1))):
        pos = [0, h, 0]
        pos[axis] = sign * (h - t / 2)
        size = [CRATE, CRATE - 2 * t, CRATE]
        size[axis] = t
        lean = 10 * sign
        rot = (lean, 0, 0) if axis == 2 else (0, 0, -lean)
        broken.append(piece("Wall%d" % i, "Box", "Wood" if i % 2 else "WoodDark", pos, size, rot))
    return prop("Crate", "HitObject", {"type": "BoxCollider", "center": v(0, h, 0), "size": v(CRATE, CRATE, CRATE)},
                0.4, looks, broken, middle=CRATE / 2, _scaleDivider=4)


# --- the vase ------------------------------------------------------------------------------
def vase():
    looks = [look("Belly", "Sphere", "Glaze", (0, 0.3, 0), (0.5, 0.5, 0.5)),
             look("Neck", "Cylinder", "Glaze", (0, 0.62, 0), (0.22, 0.12, 0.22)),
             look("Lip", "Cylinder", "GlazeLight", (0, 0.75, 0), (0.3, 0.03, 0.3)),
             look("Band", "Cylinder", "GlazeLight", (0, 0.3, 0), (0.52, 0.04, 0.52)),
             look("Foot", "Cylinder", "GlazeLight", (0, 0.04, 0), (0.28, 0.04, 0.28))]
    # Broken: curved shards around where the belly was, tipped outwards.
    broken = []
    for i in range(8):
        a = 2 * math.pi * i / 8
        r = 0.2
        y = 0.18 if i % 2 else 0.4
        broken.append(piece("Shard%d" % i, "Box", "Glaze" if i % 3 else "GlazeLight",
                            (math.sin(a) * r, y, math.cos(a) * r), (0.16, 0.2, 0.03),
                            (15, math.degrees(a), 0), mass=0.1))
    broken.append(piece("Neck", "Cylinder", "Glaze", (0.02, 0.62, 0), (0.22, 0.1, 0.22), (0, 0, 20), mass=0.1))
    return prop("Vase", "HitObject", {"type": "CapsuleCollider", "center": v(0, 0.4, 0), "radius": 0.25, "height": 0.8},
                0.3, looks, broken, middle=0.35, _scaleDivider=3.5)


# --- the barrels ---------------------------------------------------------------------------
BARREL_R, BARREL_H = 0.32, 0.95


def barrel_looks(body, band, extra=()):
    h = BARREL_H
    d = 2 * BARREL_R
    looks = [look("Body", "Cylinder", body, (0, h / 2, 0), (d, h / 2, d)),
             look("HoopLow", "Cylinder", band, (0, h * 0.2, 0), (d + 0.03, 0.025, d + 0.03)),
             look("HoopHigh", "Cylinder", band, (0, h * 0.8, 0), (d + 0.03, 0.025, d + 0.03)),
             look("Top", "Cylinder", band, (0, h + 0.005, 0), (d - 0.06, 0.01, d - 0.06))]
    return looks + list(extra)


def barrel_collider():
    return {"type": "CapsuleCollider", "center": v(0, BARREL_H / 2, 0), "radius": BARREL_R, "height": BARREL_H}


def barrel():
    # Never breaks: it is hooked and thrown and knocks down the first one it meets, then rolls on.
    return prop("Barrel", "HitObject", barrel_collider(), 0.5, barrel_looks("Steel", "SteelDark"),
                middle=BARREL_H / 2, _isDestructable=False, _scaleDivider=5)


def burst(name, count, lifetime, speed, size, colour_min, colour_max, shape="Point", angle=25, radius=0.1,
          end_size=1.0, gravity=0.0, rotation=(0, 0, 0), position=(0, 0.5, 0)):
    return {"name": name, "transform": {"position": v(*position), "rotation": v(*rotation)},
            "components": [{"type": "ParticleSystem", "duration": 0.5, "looping": False, "playOnAwake": True,
                            "startLifetime": v(*lifetime), "startSpeed": v(*speed), "startSize": v(*size),
                            "startColorMin": colour_min, "startColorMax": colour_max, "rateOverTime": 0,
                            "bursts": [{"time": 0, "count": count}], "shape": shape, "shapeAngle": angle,
                            "shapeRadius": radius, "endSizeFactor": end_size, "gravityModifier": gravity,
                            "maxParticles": count}]}


def explosive_barrel():
    warning = [look("Hazard", "Cylinder", "Hazard", (0, BARREL_H / 2, 0), (2 * BARREL_R + 0.02, 0.09, 2 * BARREL_R + 0.02))]
    blast = [
        # A white-hot flash that swells and is gone within a few frames.
        burst("Flash", 6, (0.12, 0.18), (0, 0.5), (1.6, 2.2), [1, 1, 0.9, 1], [1, 0.95, 0.7, 1], end_size=2.2),
        burst("Fire", 40, (0.25, 0.5), (3, 7), (0.35, 0.7), [1, 0.55, 0.1, 1], [1, 0.85, 0.3, 1], shape="Sphere",
              radius=0.3, end_size=1.6),
        # The ring of smoke, flat along the roof: a cone opened almost to a plane, pointing up.
        burst("SmokeRing", 48, (0.8, 1.2), (3.5, 5), (0.5, 0.8), [0.35, 0.33, 0.32, 0.9], [0.55, 0.52, 0.5, 0.9],
              shape="Cone", angle=88, radius=0.4, end_size=2.5, rotation=(-90, 0, 0), position=(0, 0.15, 0)),
    ]
    for i in range(5):
        a = 2 * math.pi * i / 5
        blast.append(piece("Stave%d" % i, "Box", "Soot" if i % 2 else "FuelDark",
                           (math.sin(a) * 0.22, BARREL_H / 2, math.cos(a) * 0.22), (0.18, BARREL_H * 0.8, 0.04),
                           (0, math.degrees(a), 0), mass=0.6))
    return prop("ExplosiveBarrel", "HitExplosion", barrel_collider(), 0.5,
                barrel_looks("Fuel", "FuelDark", warning), blast, middle=BARREL_H / 2, _scaleDivider=5,
                _exploseDistance=2.5, _exploseForce=2)


PROPS = (crate, vase, barrel, explosive_barrel)


def demo_scene():
    objs = [
        {"name": "Level", "components": [{"type": "TransformControll"}, {"type": "Destroyer"}]},
        {"name": "Lighting", "transform": {"rotation": [50, -35, 0]},
         "components": [{"type": "Light", "color": [1, 0.94, 0.82], "intensity": 1.05},
                        {"type": "RenderSettings", "ambientLight": [0.5, 0.55, 0.68]}]},
        {"name": "Camera", "transform": {"position": [0, 1.8, -4.8], "rotation": [14, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"name": "Ground", "transform": {"position": [0, -0.5, 0], "scale": [30, 1, 30]},
         "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "Box",
                                                  "materials": ["Presets/City/Sand"]}]},
    ]
    for i, name in enumerate(("Crate", "Vase", "Barrel", "ExplosiveBarrel")):
        objs.append({"prefab": "prefabs/" + name, "name": name, "transform": {"position": [-1.3 + 0.85 * i, 0, 0]}})
    return {"name": "Props", "objects": objs}


def write(path, doc):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assets", default=ASSETS)
    parser.add_argument("--demo")
    args = parser.parse_args()
    for make in PROPS:
        doc = make()
        write(os.path.join(args.assets, "prefabs", doc["name"] + ".json"), doc)
    for name, colour in COLOURS.items():
        write(os.path.join(args.assets, "Materials", "Props", name + ".json"), {"_Color": colour})
    if args.demo:
        write(args.demo, demo_scene())
    print("props: " + ", ".join(make.__name__ for make in PROPS))


if __name__ == "__main__":
    main()
