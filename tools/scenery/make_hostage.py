#!/usr/bin/env python3
"""Writes the hostage (assets/prefabs/Girl.json), her animator controller (assets/animators/Girl.json)
and her materials (assets/Materials/Girl/) from the humanoid figure of tools/figure/make_figure.py.
Run it again after the figure changes:

    python3 tools/scenery/make_hostage.py [--assets DIR] [--demo FILE]

She is a figure without physics: no bones to hit, nothing for a tap or a thrown body to meet. Held,
she is tied to a post and struggles ("Locked" true); freed, the ropes fall away and she jumps and
waves. --demo also writes a scene of two of them, one freed (tetherline --headless --scene FILE).
"""
import argparse
import copy
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "figure"))
from make_figure import ALL_BONES, SLOTS, clip, driver, path_of, write  # noqa: E402

COLOURS = {"TopWear": "#F07FAE", "SecondTopWear": "#FFFFFF", "BottomWear": "#F07FAE", "Skin": "#E8B48F",
           "Shoes": "#7A2E52", "Hair": "#4A2A1A", "Rope": "#9C7A4E", "Post": "#6E5A48"}
HAIR_SLOT = len(SLOTS)
SCARED_FACE = "Materials/Faces/Stylized/Hit/HitFace2"
WIN_FACE = "Materials/Faces/Stylized/Alive/AliveFace2"


def material(name):
    return "Materials/Girl/" + name


def bare(obj):
    """The figure's tree without bodies, colliders or joints, all on the default layer."""
    obj = copy.deepcopy(obj)
    obj["layer"] = 0
    obj["components"] = [c for c in obj.get("components", [])
                         if c["type"] not in ("Rigidbody", "BoxCollider", "CapsuleCollider", "CharacterJoint",
                                              "CharacterController")]
    obj["children"] = [bare(c) for c in obj.get("children", [])]
    if not obj["children"]:
        del obj["children"]
    return obj


def find(obj, name):
    if obj["name"] == name:
        return obj
    for child in obj.get("children", []):
        found = find(child, name)
        if found:
            return found
    return None


def mesh(name, mesh_name, mat, position, scale, rotation=(0, 0, 0)):
    return {"name": name, "transform": {"position": list(position), "rotation": list(rotation), "scale": list(scale)},
            "components": [{"type": "MeshRenderer", "mesh": mesh_name, "materials": [material(mat)]}]}


def girl(figure):
    root = bare(figure)
    root["name"] = "Girl"
    root["id"] = "girl"
    root.setdefault("transform", {})["scale"] = [0.94, 0.94, 0.94]
    renderer = next(c for c in root["components"] if c["type"] == "SkinnedFigureRenderer")
    renderer["materials"] = [material(s) for s in SLOTS] + [material("Hair")]
    # A dress: bare legs below the skirt.
    for part in renderer["parts"]:
        if part["bone"] in ("#leftThigh", "#rightThigh", "#leftShin", "#rightShin") and \
                part["materialIndex"] == SLOTS.index("BottomWear"):
            part["materialIndex"] = SLOTS.index("Skin")
    # Long hair behind the head, a ponytail, and a skirt over the hips.
    renderer["parts"] += [
        {"bone": "#head", "mesh": "Sphere", "materialIndex": HAIR_SLOT, "offset": [0, 0.17, -0.025],
         "rotation": [0, 0, 0], "scale": [0.275, 0.28, 0.265]},
        {"bone": "#head", "mesh": "Capsule", "materialIndex": HAIR_SLOT, "offset": [0, 0.1, -0.16],
         "rotation": [25, 0, 0], "scale": [0.09, 0.12, 0.09]},
        {"bone": "#hips", "mesh": "Cylinder", "materialIndex": SLOTS.index("BottomWear"), "offset": [0, -0.12, 0],
         "rotation": [0, 0, 0], "scale": [0.42, 0.13, 0.32]}]
    animator = next(c for c in root["components"] if c["type"] == "Animator")
    animator["controller"] = "animators/Girl"
    face = find(root, "Face")
    face["id"] = "girlFace"
    face["components"][0]["materials"] = [SCARED_FACE]
    # Ropes round her chest and arms; the freed animation hides them.
    chest = find(root, "Chest")
    chest.setdefault("children", []).append({"name": "Ropes", "children": [
        mesh("Upper", "Cylinder", "Rope", (0, 0.17, 0), (0.5, 0.025, 0.3)),
        mesh("Lower", "Cylinder", "Rope", (0, 0.05, 0), (0.46, 0.025, 0.28))]})
    root["children"].append(mesh("Post", "Box", "Post", (0, 1.1, -0.3), (0.16, 2.2, 0.16)))
    root["components"].append({"type": "Girl", "_winFace": WIN_FACE, "_face": "#girlFace"})
    return root


def controller():
    held_a = {"LeftUpperArm": (25, 0, -12), "RightUpperArm": (25, 0, 12), "LeftForeArm": (-40, 0, 0),
              "RightForeArm": (-40, 0, 0), "Spine": (-3, 0, 0), "Head": (5, -15, 0)}
    held_b = dict(held_a, Spine=(-3, 0, 6), Chest=(0, 0, 4), Head=(0, 20, 0), LeftThigh=(0, 0, -3))
    held = clip(1.2, [(0, held_a), (0.6, held_b), (1.2, held_a)], ALL_BONES)
    up = {"LeftUpperArm": (-160, 0, -25), "RightUpperArm": (-160, 0, 25), "LeftForeArm": (-20, 0, 0),
          "RightForeArm": (-20, 0, 0), "Head": (-10, 0, 0)}
    wave = dict(up, LeftUpperArm=(-150, 0, -45), RightUpperArm=(-150, 0, 45), LeftForeArm=(-40, 0, 0),
                RightForeArm=(-40, 0, 0), LeftThigh=(-20, 0, 0), LeftShin=(40, 0, 0),
                RightThigh=(-20, 0, 0), RightShin=(40, 0, 0))
    freed = clip(0.7, [(0, up), (0.35, wave), (0.7, up)], ALL_BONES, [(0, 0.95), (0.35, 1.15), (0.7, 0.95)])
    ropes = path_of("Chest") + "/Ropes"
    held["curves"].append({"path": ropes, "property": "active", "keys": [[0, True]]})
    freed["curves"].append({"path": ropes, "property": "active", "keys": [[0, False]]})
    return {
        "parameters": [{"name": "Locked", "type": "bool", "default": True}],
        "clips": {"Held": held, "Freed": freed},
        "layers": [{"name": "Base", "weight": 1, "defaultState": "Held",
                    "states": [{"name": "Held", "clip": "Held"}, {"name": "Freed", "clip": "Freed"}],
                    "transitions": [
                        {"from": "Held", "to": "Freed", "duration": 0.2,
                         "conditions": [{"parameter": "Locked", "mode": "false"}]},
                        {"from": "Freed", "to": "Held", "duration": 0.2,
                         "conditions": [{"parameter": "Locked", "mode": "true"}]}]}],
    }


def demo_scene():
    objects = [
        {"name": "Camera", "transform": {"position": [0, 1.6, -4.5], "rotation": [5, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"name": "Sun", "transform": {"rotation": [50, 35, 0]}, "components": [{"type": "Light"}]},
        {"name": "Ground", "transform": {"position": [0, -0.5, 4], "scale": [30, 1, 30]},
         "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "Box",
                                                  "materials": ["Materials/Figure/Ground"]}]},
        {"prefab": "prefabs/Girl", "name": "Held", "transform": {"position": [-0.8, 0, 0], "rotation": [0, 180, 0]}},
        {"prefab": "prefabs/Girl", "name": "Freed", "transform": {"position": [0.8, 0, 0], "rotation": [0, 180, 0]},
         "components": [driver("Locked", "bool", 0, delay=0.3)]},
    ]
    return {"name": "Hostages", "objects": objects}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assets", default=os.path.normpath(os.path.join(HERE, "..", "..", "assets")))
    parser.add_argument("--demo", help="also write the demo scene to this file")
    args = parser.parse_args()
    with open(os.path.join(args.assets, "prefabs", "Figure.json")) as f:
        figure = json.load(f)
    write(os.path.join(args.assets, "prefabs", "Girl.json"), girl(figure))
    write(os.path.join(args.assets, "animators", "Girl.json"), controller())
    for name, colour in COLOURS.items():
        write(os.path.join(args.assets, "Materials", "Girl", name + ".json"), {"_Color": colour})
    if args.demo:
        write(args.demo, demo_scene())
    print("hostage prefab written")


if __name__ == "__main__":
    main()
