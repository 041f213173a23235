#!/usr/bin/env python3
"""Writes the enemy variants from the enemy prefab (assets/prefabs/Enemy.json, made by
make_enemy.py) and its animator controller (assets/animators/Enemy.json, made by the figure tool),
so every later change to the enemy carries over. Run it again after either changes:

    python3 tools/enemies/make_enemy_variants.py [--assets DIR] [--demo FILE]

  prefabs/AttractingEnemy.json  caught from afar, it charges at the player by itself
  prefabs/EnemyPoint.json       a stationary target that strikes when its fight starts; its own
                                controller (animators/EnemyPoint.json) holds the wound-up fist
                                for as long as its attack lasts, instead of swinging once and
                                standing idle while it waits to kill
--demo also writes a small scene with both (for screenshots, like make_enemy.py's).
"""
import argparse
import copy
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "figure"))
from make_figure import ALL_BONES, UPPER_BONES, attack_poses, clip, driver, write  # noqa: E402

# The bone a tap anywhere on the screen strikes, and where that blow shows: the chest, at the
# figure's centre of mass, like the hook's connect bone.
POINT_BONE = "chest"


def variant(enemy, kind, fields, controller=None):
    root = copy.deepcopy(enemy)
    root["name"] = kind
    body = next(c for c in root["components"] if c["type"] == "Enemy")
    body["type"] = kind
    body.update(fields)
    if controller:
        next(c for c in root["components"] if c["type"] == "Animator")["controller"] = controller
    return root


def attracting_enemy(enemy):
    # The blow after the charge must end it, so it keeps the enemy's killed-on-connect; the
    # distances and delays are the game's own defaults.
    return variant(enemy, "AttractingEnemy", {})


def enemy_point(enemy):
    return variant(enemy, "EnemyPoint", {"_boneToKill": "#" + POINT_BONE, "_hitTransorm": "#" + POINT_BONE},
                   controller="animators/EnemyPoint")


def ready(bones):
    """The wound-up fist of the attack, held and trembling a little: a loop of 0.6 s."""
    poses = dict(attack_poses())
    windup = poses[0.45]
    tense = dict(windup, RightUpperArm=(-172, 0, 24), Spine=(-15, 18, 0), Chest=(-12, 18, 0))
    return clip(0.6, [(0, windup), (0.3, tense), (0.6, windup)], bones,
                [(0, 0.93), (0.3, 0.92), (0.6, 0.93)] if "Hips" in bones else None)


def point_controller(controller):
    """The enemy's controller whose "Attack" winds up into the held Ready pose and stays there."""
    c = copy.deepcopy(controller)
    c["clips"]["Ready"] = ready(ALL_BONES)
    c["clips"]["UpperReady"] = ready(UPPER_BONES)
    for layer, clip_name in zip(c["layers"], ("Ready", "UpperReady")):
        layer["states"].append({"name": "Ready", "clip": clip_name})
        kept = [t for t in layer["transitions"] if t.get("from") != "Attack"]
        # Into the hold as the swing reaches its wind-up; whatever takes the figure over (a catch,
        # a charge, standing up) leaves it through the any-state transitions as before.
        kept.append({"from": "Attack", "to": "Ready", "exitTime": 0.4, "duration": 0.1})
        layer["transitions"] = kept
    return c


def demo_scene(distance):
    objects = [
        {"name": "Camera", "transform": {"position": [0, 0.45 * distance, -distance], "rotation": [22, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"name": "Sun", "transform": {"rotation": [50, 35, 0]}, "components": [{"type": "Light"}]},
        {"name": "Ground", "transform": {"position": [0, -0.5, 4], "scale": [40, 1, 40]},
         "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "Box",
                                                  "materials": ["Materials/Figure/Ground"]}]},
        {"prefab": "prefabs/EnemyPoint", "name": "Ready", "transform": {"position": [-1.2, 0, 0], "rotation": [0, 180, 0]},
         "components": [driver("Attack", "trigger", delay=0.3)]},
        {"prefab": "prefabs/AttractingEnemy", "name": "Charge", "transform": {"position": [1.2, 0, 0], "rotation": [0, 180, 0]},
         "components": [driver("AttackAttract", "trigger", delay=0.2)]},
    ]
    return {"name": "EnemyVariants", "objects": objects}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assets", default=os.path.normpath(os.path.join(HERE, "..", "..", "assets")))
    parser.add_argument("--demo", help="also write the demo scene to this file")
    parser.add_argument("--distance", type=float, default=6.0, help="camera distance in the demo scene")
    args = parser.parse_args()
    with open(os.path.join(args.assets, "prefabs", "Enemy.json")) as f:
        enemy = json.load(f)
    with open(os.path.join(args.assets, "animators", "Enemy.json")) as f:
        controller = json.load(f)
    write(os.path.join(args.assets, "prefabs", "AttractingEnemy.json"), attracting_enemy(enemy))
    write(os.path.join(args.assets, "prefabs", "EnemyPoint.json"), enemy_point(enemy))
    write(os.path.join(args.assets, "animators", "EnemyPoint.json"), point_controller(controller))
    if args.demo:
        write(args.demo, demo_scene(args.distance))
    print("enemy variants written")


if __name__ == "__main__":
    main()
