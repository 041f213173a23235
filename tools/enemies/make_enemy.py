#!/usr/bin/env python3
"""Writes the enemy prefab (assets/prefabs/Enemy.json) from the humanoid figure
(assets/prefabs/Figure.json, made by tools/figure/make_figure.py, which also writes the enemy's
animator controller). Run it again after the figure changes:

    python3 tools/enemies/make_enemy.py [--assets DIR] [--demo FILE]

The loader cannot add components below a prefab instance, so the figure's tree is copied here:
the root gets the enemy, its ragdoll switch and its joint corrector; every bone a RagdolledBone
wired to the enemy at run time. --demo also writes a small scene of enemies in each animation
(for screenshots: tetherline --headless --scene FILE --seconds S --screenshot OUT).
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assets", default=os.path.normpath(os.path.join(HERE, "..", "..", "assets")))
    parser.add_argument("--demo", help="also write the demo scene to this file")
    parser.add_argument("--distance", type=float, default=8.0, help="camera distance in the demo scene")
    args = parser.parse_args()
    with open(os.path.join(args.assets, "prefabs", "Figure.json")) as f:
        figure = json.load(f)
    prefab = enemy(figure)
    write(os.path.join(args.assets, "prefabs", "Enemy.json"), prefab)
    if args.demo:
        write(args.demo, demo_scene(args.distance))
    print("enemy prefab written")


if __name__ == "__main__":
    main()
