#!/usr/bin/env python3
"""Writes the enemy prefab (assets/prefabs/Enemy.json) from the humanoid figure
(assets/prefabs/Figure.json, made by tools/figure/make_figure.py, which also writes the enemy's
animator controller). Run it again after the figure changes:

    python3 tools/enemies/make_enemy.py [--assets DIR] [--demo FILE] [--crowd FILE]

The loader cannot add components below a prefab instance, so the figure's tree is copied here:
the root gets the enemy, its ragdoll switch and its joint corrector; every bone a RagdolledBone
wired to the enemy at run time; the figure gets its caps, held items and face (StaffController,
Staff, Face). --demo also writes a small scene of enemies in each animation, --crowd one of a
dressed crowd (for screenshots: tetherline --headless --scene FILE --seconds S --screenshot OUT).
"""
import argparse
import copy
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "figure"))
from make_figure import driver, write  # noqa: E402  the figures scene's animator drivers and writer
FIGURE_BODY_LAYER = 12  # the walking capsule: meets the ground, never its own bones
# The bone the hook flies to and carries by, whichever bone was tapped: the chest sits at the
# figure's centre of mass, so a caught enemy hangs level below the hook.
CONNECT_BONE = "chest"
# A blow that lands on the head counts double (bullets deal 1 x this).
HIT_DAMAGE = {"head": 2}


# --- what the enemy wears and carries -----------------------------------------------------------
# The figure's body slots (make_figure.SLOTS) that an outfit colour set dresses.
WEAR_SLOTS = {"_topWearNum": 0, "_botWear2Num": 1, "_botWearNum": 2}
DROPPED_ITEM_LAYER = 11
PROP_COLOURS = {  # saturated, so caps read against the city; none of the gameplay colours
    "CapRed": "#C8283A", "CapBrim": "#1E2230", "Beanie": "#2E8A57", "Pompom": "#F2F2EE",
    "HardHat": "#F4F4F0", "Headband": "#8A2BB8",
    "Bat": "#B98A55", "BatGrip": "#2A2420", "Pipe": "#8C939C", "Phone": "#1E2028", "Screen": "#7FD3F5",
    "Bottle": "#2F8F5A"}


def prop_mesh(name, mesh, material, position, scale, rotation=(0, 0, 0)):
    return {"name": name, "transform": {"position": list(position), "rotation": list(rotation), "scale": list(scale)},
            "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": ["Materials/EnemyProps/" + material]}]}


def caps():
    """Caps on the head's Cap node (0.27 above the head bone, at the crown). One stays on."""
    return [
        {"name": "BaseballCap", "id": "capBaseball", "children": [
            prop_mesh("Dome", "Sphere", "CapRed", (0, -0.03, 0), (0.27, 0.16, 0.27)),
            prop_mesh("Brim", "Box", "CapBrim", (0, -0.045, 0.15), (0.2, 0.02, 0.13))]},
        {"name": "Beanie", "id": "capBeanie", "children": [
            prop_mesh("Knit", "Sphere", "Beanie", (0, -0.01, 0), (0.27, 0.2, 0.27)),
            prop_mesh("Rim", "Cylinder", "Beanie", (0, -0.05, 0), (0.255, 0.025, 0.255)),
            prop_mesh("Pompom", "Sphere", "Pompom", (0, 0.1, 0), (0.08, 0.08, 0.08))]},
        {"name": "HardHat", "id": "capHardHat", "children": [
            prop_mesh("Shell", "Sphere", "HardHat", (0, -0.02, 0), (0.29, 0.18, 0.29)),
            prop_mesh("Rim", "Cylinder", "HardHat", (0, -0.06, 0.01), (0.34, 0.012, 0.36)),
            prop_mesh("Ridge", "Box", "HardHat", (0, 0.06, 0), (0.04, 0.03, 0.22))]},
        {"name": "Headband", "id": "capHeadband", "children": [
            # Round the forehead, above the eyes (the face's eyes sit 0.08 below the crown).
            prop_mesh("Band", "Cylinder", "Headband", (0, -0.035, 0), (0.215, 0.03, 0.215)),
            prop_mesh("Knot", "Box", "Headband", (0, -0.035, -0.11), (0.06, 0.05, 0.05))]},
    ]


def held_item(name, iid, mass, box_size, box_centre, parts, rotation):
    """An item in the right fist: a kinematic body on the dropped items' layer with its box
    collider off, until its Staff lets it fall out. Its long axis is its local y. Every item weighs
    1 kg: the fling is a fixed impulse, which would shoot a light phone out of sight."""
    return {"name": name, "id": iid, "layer": DROPPED_ITEM_LAYER, "transform": {"rotation": list(rotation)},
            "components": [
                {"type": "Rigidbody", "mass": mass, "isKinematic": True, "useGravity": False,
                 "drag": 0.1, "angularDrag": 0.5},
                {"type": "BoxCollider", "enabled": False, "size": list(box_size), "center": list(box_centre)},
                {"type": "Staff", "_enemy": "#enemy"}],
            "children": parts}


def held_items():
    """Items in the right hand (the fist at the end of the forearm, which hangs along -y); about
    +x a little over a right angle, the long axis points forwards and a little down."""
    grip = (100, 0, 0)
    return [
        held_item("Bat", "heldBat", 1, (0.08, 0.8, 0.08), (0, 0.28, 0), [
            prop_mesh("Grip", "Cylinder", "BatGrip", (0, -0.02, 0), (0.035, 0.12, 0.035)),
            prop_mesh("Barrel", "Cylinder", "Bat", (0, 0.38, 0), (0.07, 0.3, 0.07)),
            prop_mesh("Taper", "Cylinder", "Bat", (0, 0.12, 0), (0.048, 0.08, 0.048))], grip),
        held_item("Pipe", "heldPipe", 1, (0.05, 0.72, 0.05), (0, 0.26, 0), [
            prop_mesh("Tube", "Cylinder", "Pipe", (0, 0.26, 0), (0.045, 0.36, 0.045)),
            prop_mesh("Joint", "Cylinder", "Pipe", (0, 0.6, 0), (0.065, 0.04, 0.065))], grip),
        held_item("Phone", "heldPhone", 1, (0.08, 0.15, 0.02), (0, 0.04, 0), [
            prop_mesh("Body", "Box", "Phone", (0, 0.04, 0), (0.075, 0.15, 0.014)),
            prop_mesh("Screen", "Box", "Screen", (0, 0.045, 0.008), (0.064, 0.125, 0.004))], (60, 0, 0)),
        held_item("Bottle", "heldBottle", 1, (0.08, 0.3, 0.08), (0, 0.1, 0), [
            prop_mesh("Glass", "Cylinder", "Bottle", (0, 0.06, 0), (0.075, 0.1, 0.075)),
            prop_mesh("Neck", "Cylinder", "Bottle", (0, 0.2, 0), (0.03, 0.05, 0.03))], (150, 0, 0)),
    ]


def dress(root):
    """Puts the caps and held items on the figure, the Face on its face quad and the
    StaffController beside the enemy."""
    def find(obj, name):
        if obj["name"] == name:
            return obj
        for child in obj.get("children", []):
            found = find(child, name)
            if found:
                return found
        return None

    find(root, "Cap").setdefault("children", []).extend(caps())
    find(root, "RightHand").setdefault("children", []).extend(held_items())
    find(root, "Face").setdefault("components", []).append({"type": "Face"})
    controller = {"type": "StaffController", "_weapons": ["#" + i["id"] for i in held_items()],
                  "_cap": ["#" + c["id"] for c in caps()]}
    controller.update(WEAR_SLOTS)
    root["components"].append(controller)


def write_prop_materials(assets):
    for name, colour in PROP_COLOURS.items():
        write(os.path.join(assets, "Materials", "EnemyProps", name + ".json"), {"_Color": colour})


def enemy(figure):
    root = copy.deepcopy(figure)
    root["name"] = "Enemy"
    root["id"] = "enemy"
    root["layer"] = FIGURE_BODY_LAYER
    joints = []

    def visit(obj):
        types = [c["type"] for c in obj.get("components", [])]
        if "Rigidbody" in types:
            bone = {"type": "RagdolledBone"}
            if obj["id"] != CONNECT_BONE:
                bone["_boneForConnect"] = "#" + CONNECT_BONE
            if obj["id"] in HIT_DAMAGE:
                bone["_hitDamage"] = HIT_DAMAGE[obj["id"]]
            obj["components"].append(bone)
        if "CharacterJoint" in types:
            joints.append("#" + obj["id"])
        for child in obj.get("children", []):
            visit(child)

    visit(root)
    types = [c["type"] for c in root["components"]]
    for needed in ("CharacterController", "CapsuleCollider", "Animator"):
        assert needed in types, "the figure lost its " + needed
    # The body collider before the walker: the walker is a collider too, and a reference to the
    # root's collider takes the first one.
    body = next(c for c in root["components"] if c["type"] == "CapsuleCollider")
    root["components"].remove(body)
    root["components"].insert(0, body)
    # The controller first: its start rebinds the animator, which would undo the idle the enemy
    # chooses at its own start.
    root["components"] += [
        {"type": "RagdollController", "_boneToUp": "#hips", "_boneForPush": "#chest", "_hips": "#hips",
         "_armature": "#enemy/Armature", "_characterController": "#enemy", "_rootTransform": "#enemy"},
        {"type": "JointCorrector", "_children": joints},
        # Hittable, so that a thrown body knocks down the enemies it flies through (their blows are
        # simple ones) and dies on its first contact; killed on connect, so that the hand's blow
        # on an attacker saves the player. Held 0.75 in front of the eye, a full-size figure (let
        # alone the default's 1/0.6 of it) hides the whole street: in the hand it is a doll of
        # 0.2 of its size, standing on the palm below the street. Levels may set any of these per
        # enemy.
        {"type": "Enemy", "_ragdollController": "#enemy", "_animator": "#enemy", "_bodyCollider": "#enemy",
         "_hitable": True, "_killOnConnect": True, "_scaleDivider": 5},
    ]
    dress(root)
    return root


# --- the demo scene ----------------------------------------------------------------------------

def demo_scene(distance):
    """Enemies in each animation, facing a camera `distance` away (a street is about 15 across)."""
    poses = [("Idle0", [driver("IdleNum", "int", 0, delay=0.05)]),
             ("Idle1", [driver("IdleNum", "int", 1, delay=0.05)]),
             ("Walk", [driver("Move", "bool", 1)]),
             ("Attack", [driver("Attack", "trigger", repeat=1.6, delay=0.3)]),
             ("Caught", [driver("Grap", "trigger", delay=0.2)]),
             ("Held", [driver("Grap", "trigger", delay=0.2), driver("Connected", "bool", 1, delay=0.6)])]
    objects = [
        {"name": "Camera", "transform": {"position": [0, 0.45 * distance, -distance], "rotation": [22, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"name": "Sun", "transform": {"rotation": [50, 35, 0]}, "components": [{"type": "Light"}]},
        {"name": "Ground", "transform": {"position": [0, -0.5, 4], "scale": [40, 1, 40]},
         "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "Box",
                                                  "materials": ["Materials/Figure/Ground"]}]},
    ]
    # Two rows of three: the standing animations in front, the attack and the catch behind.
    for i, (name, drivers) in enumerate(poses):
        x, z = -1.3 + 1.3 * (i % 3) + 0.4 * (i // 3), 2.0 * (i // 3)
        objects.append({"prefab": "prefabs/Enemy", "name": name,
                        "transform": {"position": [round(x, 3), 0, z], "rotation": [0, 180, 0]},
                        "components": drivers})
    return {"name": "EnemyPoses", "objects": objects}


def crowd_scene():
    """A crowd of idle enemies facing the camera, each dressed on its own (README screenshot)."""
    objects = [
        {"name": "Camera", "transform": {"position": [0, 2.2, -5.8], "rotation": [10, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"name": "Sun", "transform": {"rotation": [50, 35, 0]}, "components": [{"type": "Light"}]},
        {"name": "Ground", "transform": {"position": [0, -0.5, 4], "scale": [40, 1, 40]},
         "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "Box",
                                                  "materials": ["Materials/Figure/Ground"]}]},
    ]
    rows = [(-1.2, 0.0, 3), (-1.8, 1.6, 4), (-2.4, 3.2, 5)]
    n = 0
    for x0, z, count in rows:
        for i in range(count):
            objects.append({"prefab": "prefabs/Enemy", "name": f"Enemy{n}",
                            "transform": {"position": [round(x0 + 1.2 * i, 3), 0, z], "rotation": [0, 180 + 8 * (i - 1), 0]},
                            "components": [driver("IdleNum", "int", n % 2, delay=0.05)]})
            n += 1
    return {"name": "EnemyCrowd", "objects": objects}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assets", default=os.path.normpath(os.path.join(HERE, "..", "..", "assets")))
    parser.add_argument("--demo", help="also write the demo scene to this file")
    parser.add_argument("--crowd", help="also write a scene of a dressed crowd to this file")
    parser.add_argument("--distance", type=float, default=8.0, help="camera distance in the demo scene")
    args = parser.parse_args()
    with open(os.path.join(args.assets, "prefabs", "Figure.json")) as f:
        figure = json.load(f)
    prefab = enemy(figure)
    write(os.path.join(args.assets, "prefabs", "Enemy.json"), prefab)
    write_prop_materials(args.assets)
    if args.demo:
        write(args.demo, demo_scene(args.distance))
    if args.crowd:
        write(args.crowd, crowd_scene())
    print("enemy prefab written")


if __name__ == "__main__":
    main()
