#!/usr/bin/env python3
"""Writes the humanoid figure prefab (assets/prefabs/Figure.json) and its animator controller
(assets/animators/Enemy.json). The build reads the generated JSON; run this again after a change:

    python3 tools/figure/make_figure.py [--assets DIR]

Conventions: x right, y up, z forward (the figure faces +z); rotations are Euler degrees applied
z, then x, then y. About +x a hanging limb's tip swings backwards and an upright bone leans
forwards; about +z a hanging limb's tip swings towards +x (the figure's right).
"""
import argparse
import json
import os

# --- the skeleton ------------------------------------------------------------------------------
# name, parent, local position, mass (kg), collider, joint (twist axis, swing axis, low twist,
# high twist, swing 1, swing 2) or None. Every bone rests unrotated; limbs hang along -y.
BONES = [
    ("Hips", None, (0, 0.95, 0), 11.0, ("box", (0, 0.02, 0), (0.30, 0.20, 0.20)), None),
    ("Spine", "Hips", (0, 0.12, 0), 7.5, ("box", (0, 0.11, 0), (0.28, 0.20, 0.18)),
     ((1, 0, 0), (0, 0, 1), -15, 30, 20, 20)),
    ("Chest", "Spine", (0, 0.22, 0), 11.0, ("box", (0, 0.13, 0), (0.36, 0.26, 0.20)),
     ((1, 0, 0), (0, 0, 1), -10, 20, 15, 15)),
    # The head's weight sits a little in front of the neck, as a real head's does: let go standing,
    # the figure folds forwards instead of balancing on its straight legs.
    ("Head", "Chest", (0, 0.28, 0), 5.0, ("capsule", (0, 0.14, 0.03), 0.12, 0.30),
     ((1, 0, 0), (0, 0, 1), -30, 40, 20, 40)),
    ("LeftUpperArm", "Chest", (-0.22, 0.20, 0), 2.5, ("box", (0, -0.15, 0), (0.11, 0.32, 0.11)),
     ((1, 0, 0), (0, 0, 1), -100, 40, 70, 20)),
    ("LeftForeArm", "LeftUpperArm", (0, -0.30, 0), 1.75, ("box", (0, -0.14, 0), (0.10, 0.30, 0.10)),
     ((1, 0, 0), (0, 0, 1), -130, 5, 15, 10)),
    ("RightUpperArm", "Chest", (0.22, 0.20, 0), 2.5, ("box", (0, -0.15, 0), (0.11, 0.32, 0.11)),
     ((1, 0, 0), (0, 0, 1), -100, 40, 70, 20)),
    ("RightForeArm", "RightUpperArm", (0, -0.30, 0), 1.75, ("box", (0, -0.14, 0), (0.10, 0.30, 0.10)),
     ((1, 0, 0), (0, 0, 1), -130, 5, 15, 10)),
    ("LeftThigh", "Hips", (-0.10, -0.05, 0), 5.5, ("box", (0, -0.21, 0), (0.15, 0.44, 0.16)),
     ((1, 0, 0), (0, 0, 1), -90, 20, 30, 15)),
    # A knee never locks quite straight (it bends at least 5 degrees): a body let go upright
    # buckles at the knees and folds down, instead of toppling slowly like a plank.
    ("LeftShin", "LeftThigh", (0, -0.42, 0), 3.5, ("box", (0, -0.21, 0), (0.12, 0.45, 0.13)),
     ((1, 0, 0), (0, 0, 1), 5, 130, 12, 12)),
    ("RightThigh", "Hips", (0.10, -0.05, 0), 5.5, ("box", (0, -0.21, 0), (0.15, 0.44, 0.16)),
     ((1, 0, 0), (0, 0, 1), -90, 20, 30, 15)),
    ("RightShin", "RightThigh", (0, -0.42, 0), 3.5, ("box", (0, -0.21, 0), (0.12, 0.45, 0.13)),
     ((1, 0, 0), (0, 0, 1), 5, 130, 12, 12)),
]
BONE = {b[0]: b for b in BONES}
LIVING_BONE_LAYER = 6
FIGURE_BODY_LAYER = 12  # the walking capsule: meets the ground, never its own bones

# Attachment nodes: name, parent bone, local position.
ATTACHMENTS = [
    ("LeftHand", "LeftForeArm", (0, -0.30, 0.0)),
    ("RightHand", "RightForeArm", (0, -0.30, 0.0)),
    ("Cap", "Head", (0, 0.27, 0)),
]

# Material slots of the figure renderer, in slot order.
SLOTS = ["TopWear", "SecondTopWear", "BottomWear", "Skin", "Shoes"]
SLOT_COLOURS = {  # the prefab's own look; outfits replace them per enemy
    "TopWear": "#D8453A", "SecondTopWear": "#8E2A24", "BottomWear": "#2F3B55",
    "Skin": "#E8B48F", "Shoes": "#24211F", "Face": "#D99A7A"}

# Visible parts: bone, mesh, slot, local centre, local size (box extents or capsule diameter,
# height, diameter), local Euler rotation. Chunky shapes read at phone size better than thin ones.
PARTS = [
    ("Hips", "Box", "BottomWear", (0, 0.0, 0), (0.32, 0.20, 0.21), (0, 0, 0)),
    ("Spine", "Box", "TopWear", (0, 0.11, 0), (0.30, 0.24, 0.19), (0, 0, 0)),
    ("Chest", "Box", "TopWear", (0, 0.12, 0), (0.38, 0.26, 0.21), (0, 0, 0)),
    ("Chest", "Box", "SecondTopWear", (0, 0.17, 0.0), (0.40, 0.10, 0.23), (0, 0, 0)),
    ("Head", "Box", "Skin", (0, 0.03, 0), (0.09, 0.08, 0.09), (0, 0, 0)),  # neck
    ("Head", "Sphere", "Skin", (0, 0.15, 0), (0.25, 0.27, 0.25), (0, 0, 0)),
    ("LeftUpperArm", "Capsule", "TopWear", (0, -0.15, 0), (0.12, 0.34, 0.12), (0, 0, 0)),
    ("LeftForeArm", "Capsule", "Skin", (0, -0.14, 0), (0.10, 0.30, 0.10), (0, 0, 0)),
    ("LeftForeArm", "Box", "SecondTopWear", (0, -0.04, 0), (0.115, 0.08, 0.115), (0, 0, 0)),  # cuff
    ("RightUpperArm", "Capsule", "TopWear", (0, -0.15, 0), (0.12, 0.34, 0.12), (0, 0, 0)),
    ("RightForeArm", "Capsule", "Skin", (0, -0.14, 0), (0.10, 0.30, 0.10), (0, 0, 0)),
    ("RightForeArm", "Box", "SecondTopWear", (0, -0.04, 0), (0.115, 0.08, 0.115), (0, 0, 0)),
    ("LeftThigh", "Capsule", "BottomWear", (0, -0.21, 0), (0.17, 0.46, 0.17), (0, 0, 0)),
    ("LeftShin", "Capsule", "BottomWear", (0, -0.20, 0), (0.14, 0.42, 0.14), (0, 0, 0)),
    ("LeftShin", "Box", "Shoes", (0, -0.41, 0.05), (0.13, 0.09, 0.26), (0, 0, 0)),
    ("RightThigh", "Capsule", "BottomWear", (0, -0.21, 0), (0.17, 0.46, 0.17), (0, 0, 0)),
    ("RightShin", "Capsule", "BottomWear", (0, -0.20, 0), (0.14, 0.42, 0.14), (0, 0, 0)),
    ("RightShin", "Box", "Shoes", (0, -0.41, 0.05), (0.13, 0.09, 0.26), (0, 0, 0)),
]


def rnd(v):
    return [round(float(x), 4) for x in v]


def bone_id(name):
    return name[0].lower() + name[1:]


def collider(shape, trigger):
    if shape[0] == "box":
        return {"type": "BoxCollider", "isTrigger": trigger, "center": rnd(shape[1]), "size": rnd(shape[2])}
    return {"type": "CapsuleCollider", "isTrigger": trigger, "center": rnd(shape[1]), "radius": shape[2],
            "height": shape[3], "direction": 1}


def bone_object(name, children_of):
    _, parent, pos, mass, col, joint = BONE[name]
    # Limbs turn against a firm angular drag (3 per second: about a twentieth of a turning speed
    # is left after a second), so a fallen body settles instead of flailing; falling itself is
    # slowed only by the light linear drag.
    comps = [
        {"type": "Rigidbody", "mass": mass, "isKinematic": True, "useGravity": False,
         "drag": 0.05, "angularDrag": 3.0},
        collider(col, True),
    ]
    if joint:
        axis, swing_axis, low, high, s1, s2 = joint
        # Anchored at the bone's own origin and at its rest position on the parent: the figure's
        # joint corrector writes exactly these back when the figure changes size.
        comps.append({"type": "CharacterJoint", "connectedBody": "#" + bone_id(parent),
                      "anchor": [0, 0, 0], "connectedAnchor": rnd(pos), "autoConfigureConnectedAnchor": False,
                      "axis": rnd(axis), "swingAxis": rnd(swing_axis), "lowTwistLimit": low,
                      "highTwistLimit": high, "swing1Limit": s1, "swing2Limit": s2, "enableCollision": False})
    children = [bone_object(c, children_of) for c in children_of.get(name, [])]
    for att, parent_bone, apos in ATTACHMENTS:
        if parent_bone == name:
            children.append({"name": att, "transform": {"position": rnd(apos)}})
    if name == "Head":
        children.append(face_object())
    obj = {"name": name, "id": bone_id(name), "layer": LIVING_BONE_LAYER,
           "transform": {"position": rnd(pos)}, "components": comps}
    if children:
        obj["children"] = children
    return obj


def face_object():
    # A quad just in front of the head sphere, facing forwards; its material is the face texture.
    # The quad faces -z; turned about y it looks where the figure looks.
    return {"name": "Face", "transform": {"position": [0, 0.16, 0.127], "rotation": [0, 180, 0],
                                          "scale": [0.2, 0.2, 1]},
            "components": [{"type": "MeshRenderer", "mesh": "Quad", "materials": ["Materials/Figure/Face"]}]}


def figure_renderer():
    parts = []
    for bone, mesh, slot, centre, size, rot in PARTS:
        # Built-in meshes are unit sized; the capsule is 1 across and 2 tall.
        scale = (size[0], size[1] / 2, size[2]) if mesh == "Capsule" else size
        parts.append({"bone": "#" + bone_id(bone), "mesh": mesh, "materialIndex": SLOTS.index(slot),
                      "offset": rnd(centre), "rotation": rnd(rot), "scale": rnd(scale)})
    return {"type": "SkinnedFigureRenderer", "materials": ["Materials/Figure/" + s for s in SLOTS], "parts": parts}


def figure():
    children_of = {}
    for name, parent, *_ in BONES:
        if parent:
            children_of.setdefault(parent, []).append(name)
    armature = {"name": "Armature", "id": "armature", "children": [bone_object("Hips", children_of)]}
    return {
        "name": "Figure",
        "layer": FIGURE_BODY_LAYER,
        "components": [
            {"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8,
             "stepOffset": 0.3, "slopeLimit": 45},
            {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.28, "height": 1.8, "direction": 1},
            {"type": "Animator", "controller": "animators/Enemy"},
            figure_renderer(),
        ],
        "children": [armature],
    }


# --- the clips ---------------------------------------------------------------------------------
ALL_BONES = [b[0] for b in BONES]
UPPER_BONES = ["Chest", "Head", "LeftUpperArm", "LeftForeArm", "RightUpperArm", "RightForeArm"]


def path_of(name):
    parts = [name]
    while BONE[parts[0]][1]:
        parts.insert(0, BONE[parts[0]][1])
    return "Armature/" + "/".join(parts)


def clip(length, poses, bones, hips_height=None):
    """poses: list of (time, {bone: (x, y, z)}); a bone missing from a pose keeps 0, 0, 0.
    hips_height: list of (time, y) for the hips' local height, or None for the rest height."""
    curves = []
    for b in bones:
        keys = [[round(t, 4), rnd(p.get(b, (0, 0, 0)))] for t, p in poses]
        if all(k[1] == keys[0][1] for k in keys):
            keys = keys[:1]  # a constant pose needs one key
        curves.append({"path": path_of(b), "property": "rotation", "keys": keys})
    if "Hips" in bones:
        rest = BONE["Hips"][2]
        heights = hips_height or [(0, rest[1])]
        curves.append({"path": path_of("Hips"), "property": "position",
                       "keys": [[round(t, 4), rnd((rest[0], y, rest[2]))] for t, y in heights]})
    return {"length": length, "curves": curves}


def idle0():
    calm = {"LeftUpperArm": (0, 0, -5), "RightUpperArm": (0, 0, 5), "LeftForeArm": (-10, 0, 0),
            "RightForeArm": (-10, 0, 0), "LeftThigh": (0, 0, -3), "RightThigh": (0, 0, 3)}
    breathe = dict(calm, Spine=(-2, 0, 0), Chest=(-3, 0, 0), Head=(-3, 0, 0),
                   LeftUpperArm=(0, 0, -8), RightUpperArm=(0, 0, 8))
    return clip(2.0, [(0, calm), (1.0, breathe), (2.0, calm)], ALL_BONES,
                [(0, 0.95), (1.0, 0.955), (2.0, 0.95)])


def idle1():
    # Weight on one leg, a hand on the hip, looking around: unmistakably not the other idle.
    base = {"Hips": (0, 0, 4), "Spine": (0, 0, -3), "Chest": (0, 0, -2),
            "RightUpperArm": (10, 0, 35), "RightForeArm": (-95, 0, 0),
            "LeftUpperArm": (0, 0, -6), "LeftForeArm": (-15, 0, 0),
            "LeftThigh": (-4, 0, -8), "LeftShin": (8, 0, 0), "RightThigh": (0, 0, 0)}
    left = dict(base, Head=(0, -40, 0))
    right = dict(base, Head=(0, 40, 0))
    return clip(3.0, [(0, base), (0.8, left), (1.5, base), (2.2, right), (3.0, base)], ALL_BONES,
                [(0, 0.94)])


def walk():
    def phase(s):  # s = +1: left leg forward
        return {"Spine": (6, -4 * s, 0), "Chest": (2, -4 * s, 0), "Head": (-6, 6 * s, 0), "Hips": (0, 6 * s, 0),
                "LeftThigh": (-28 * s, 0, -2), "RightThigh": (28 * s, 0, 2),
                "LeftShin": (10 if s > 0 else 30, 0, 0), "RightShin": (30 if s > 0 else 10, 0, 0),
                "LeftUpperArm": (25 * s, 0, -6), "RightUpperArm": (-25 * s, 0, 6),
                "LeftForeArm": (-25, 0, 0), "RightForeArm": (-25, 0, 0)}
    def passing(s):  # legs under the body, the swinging knee high
        return {"Spine": (6, 0, 0), "Chest": (2, 0, 0), "Head": (-6, 0, 0),
                "LeftThigh": (0 if s > 0 else -20, 0, -2),
                "RightThigh": (-20 if s > 0 else 0, 0, 2),
                "LeftShin": (5 if s > 0 else 60, 0, 0), "RightShin": (60 if s > 0 else 5, 0, 0),
                "LeftUpperArm": (0, 0, -6), "RightUpperArm": (0, 0, 6),
                "LeftForeArm": (-30, 0, 0), "RightForeArm": (-30, 0, 0)}
    return clip(0.8, [(0, phase(1)), (0.2, passing(1)), (0.4, phase(-1)), (0.6, passing(-1)), (0.8, phase(1))],
                ALL_BONES, [(0, 0.93), (0.2, 0.96), (0.4, 0.93), (0.6, 0.96), (0.8, 0.93)])


def attack_poses():
    stance = {"LeftThigh": (-30, 0, -4), "LeftShin": (35, 0, 0), "RightThigh": (18, 0, 4), "RightShin": (10, 0, 0)}
    ready = dict(stance, Spine=(4, 0, 0), RightUpperArm=(-20, 0, 10), RightForeArm=(-60, 0, 0),
                 LeftUpperArm=(-20, 0, -10), LeftForeArm=(-60, 0, 0))
    windup = dict(stance, Spine=(-12, 15, 0), Chest=(-10, 15, 0), Head=(8, -20, 0),
                  RightUpperArm=(-165, 0, 20), RightForeArm=(-50, 0, 0),
                  LeftUpperArm=(-40, 0, -20), LeftForeArm=(-70, 0, 0))
    strike = dict(stance, Spine=(25, -15, 0), Chest=(15, -15, 0), Head=(-15, 15, 0),
                  RightUpperArm=(-60, 0, 5), RightForeArm=(-5, 0, 0),
                  LeftUpperArm=(10, 0, -15), LeftForeArm=(-40, 0, 0))
    return [(0, ready), (0.45, windup), (0.6, strike), (0.8, strike), (1.0, ready)]


def attack(bones):
    return clip(1.0, attack_poses(), bones, [(0, 0.95), (0.45, 0.93), (0.6, 0.88), (0.8, 0.88), (1.0, 0.92)]
                if "Hips" in bones else None)


def caught():
    a = {"Spine": (-8, 0, 0), "Head": (-20, 0, 0), "LeftUpperArm": (-140, 0, -40), "RightUpperArm": (-110, 0, 40),
         "LeftForeArm": (-30, 0, 0), "RightForeArm": (-60, 0, 0),
         "LeftThigh": (-35, 0, -10), "LeftShin": (50, 0, 0), "RightThigh": (15, 0, 10), "RightShin": (20, 0, 0)}
    b = {"Spine": (-12, 0, 0), "Head": (-10, 0, 0), "LeftUpperArm": (-110, 0, -40),
         "RightUpperArm": (-140, 0, 40), "LeftForeArm": (-60, 0, 0), "RightForeArm": (-30, 0, 0),
         "LeftThigh": (15, 0, -10), "LeftShin": (20, 0, 0), "RightThigh": (-35, 0, 10), "RightShin": (50, 0, 0)}
    return clip(0.5, [(0, a), (0.25, b), (0.5, a)], ALL_BONES)


def held():
    a = {"Spine": (20, 0, 0), "Chest": (10, 0, 0), "Head": (-15, 0, 0),
         "LeftUpperArm": (-150, 0, -25), "RightUpperArm": (-150, 0, 25),
         "LeftForeArm": (-40, 0, 0), "RightForeArm": (-40, 0, 0),
         "LeftThigh": (-70, 0, -8), "LeftShin": (90, 0, 0), "RightThigh": (-55, 0, 8), "RightShin": (100, 0, 0)}
    b = dict(a, LeftUpperArm=(-125, 0, -45), RightUpperArm=(-165, 0, 15),
             LeftThigh=(-55, 0, -8), RightThigh=(-70, 0, 8), Head=(-5, 0, 0))
    return clip(0.7, [(0, a), (0.35, b), (0.7, a)], ALL_BONES)


def charge(bones):
    def stride(s):
        return {"Spine": (22, 0, 0), "Chest": (8, 0, 0), "Head": (-25, 0, 0),
                "LeftUpperArm": (-85, 0, -12), "RightUpperArm": (-85, 0, 12),
                "LeftForeArm": (-20, 0, 0), "RightForeArm": (-20, 0, 0),
                "LeftThigh": (-45 * s, 0, -2), "RightThigh": (45 * s, 0, 2),
                "LeftShin": (15 if s > 0 else 70, 0, 0), "RightShin": (70 if s > 0 else 15, 0, 0)}
    return clip(0.5, [(0, stride(1)), (0.25, stride(-1)), (0.5, stride(1))], bones,
                [(0, 0.9), (0.125, 0.95), (0.25, 0.9), (0.375, 0.95), (0.5, 0.9)] if "Hips" in bones else None)


def condition(parameter, mode=None, value=None):
    c = {"parameter": parameter}
    if mode:
        c["mode"] = mode
    if value is not None:
        c["value"] = value
    return c


def enemy_controller():
    idle_of = [("Idle0", 0), ("Idle1", 1)]
    base_transitions = [
        # Caught and held come from anywhere; charging too (it ignores "Attack", which it outlasts).
        {"from": "any", "to": "Held", "duration": 0.2, "conditions": [condition("Connected", "true")]},
        {"from": "any", "to": "Caught", "duration": 0.15, "conditions": [condition("Grap")]},
        {"from": "any", "to": "Charge", "duration": 0.15, "conditions": [condition("AttackAttract")]},
        {"from": "Idle0", "to": "Idle1", "duration": 0.3, "conditions": [condition("IdleNum", "equals", 1)]},
        {"from": "Idle1", "to": "Idle0", "duration": 0.3, "conditions": [condition("IdleNum", "equals", 0)]},
    ]
    for idle, _ in idle_of:
        base_transitions.append({"from": idle, "to": "Walk", "duration": 0.2, "conditions": [condition("Move", "true")]})
    for idle, num in idle_of:
        base_transitions.append({"from": "Walk", "to": idle, "duration": 0.25, "conditions": [
            condition("Move", "false"), condition("IdleNum", "equals", num)]})
    for src in ["Idle0", "Idle1", "Walk"]:
        base_transitions.append({"from": src, "to": "Attack", "duration": 0.1, "conditions": [condition("Attack")]})
    base_transitions.append({"from": "Attack", "to": "Walk", "exitTime": 1, "duration": 0.2,
                             "conditions": [condition("Move", "true")]})
    for idle, num in idle_of:
        base_transitions.append({"from": "Attack", "to": idle, "exitTime": 1, "duration": 0.25, "conditions": [
            condition("Move", "false"), condition("IdleNum", "equals", num)]})

    upper_transitions = [
        {"from": "any", "to": "Empty", "duration": 0.1, "conditions": [condition("Grap")]},
        {"from": "any", "to": "Empty", "duration": 0.1, "conditions": [condition("Connected", "true")]},
        {"from": "any", "to": "Charge", "duration": 0.15, "conditions": [condition("AttackAttract")]},
        {"from": "Empty", "to": "Attack", "duration": 0.1, "conditions": [condition("Attack")]},
        {"from": "Attack", "to": "Empty", "exitTime": 1, "duration": 0.2},
    ]
    return {
        "parameters": [
            {"name": "Move", "type": "bool", "default": False},
            {"name": "IdleNum", "type": "int", "default": 0},
            {"name": "Attack", "type": "trigger"},
            {"name": "Grap", "type": "trigger"},
            {"name": "Connected", "type": "bool", "default": False},
            {"name": "AttackAttract", "type": "trigger"},
        ],
        "clips": {
            "Idle0": idle0(), "Idle1": idle1(), "Walk": walk(), "Attack": attack(ALL_BONES),
            "Caught": caught(), "Held": held(), "Charge": charge(ALL_BONES),
            "UpperAttack": attack(UPPER_BONES), "UpperCharge": charge(UPPER_BONES),
        },
        "layers": [
            {"name": "Base", "weight": 1, "defaultState": "Idle0",
             "states": [{"name": "Idle0", "clip": "Idle0"}, {"name": "Idle1", "clip": "Idle1"},
                        {"name": "Walk", "clip": "Walk"}, {"name": "Attack", "clip": "Attack", "loop": False},
                        {"name": "Caught", "clip": "Caught"}, {"name": "Held", "clip": "Held"},
                        {"name": "Charge", "clip": "Charge"}],
             "transitions": base_transitions},
            # The upper body strikes and reaches on its own layer, so an attack reads crisply
            # whatever the legs are doing; it rests in an empty state that leaves Base alone.
            {"name": "Upper", "weight": 1, "defaultState": "Empty",
             "states": [{"name": "Empty"}, {"name": "Attack", "clip": "UpperAttack", "loop": False},
                        {"name": "Charge", "clip": "UpperCharge"}],
             "transitions": upper_transitions},
        ],
    }


# --- the demo scene --------------------------------------------------------------------------
def driver(parameter, kind, value=1, repeat=0, delay=0):
    d = {"type": "AnimatorDriver", "parameter": parameter, "kind": kind, "value": value}
    if repeat:
        d["repeat"] = repeat
    if delay:
        d["delay"] = delay
    return d


def figure_instance(name, position, drivers, rotation=(0, 180, 0)):
    return {"prefab": "prefabs/Figure", "name": name,
            "transform": {"position": rnd(position), "rotation": rnd(rotation)}, "components": drivers}


def ragdoll_instance(name, position, rotation):
    """A figure that falls from the first frame: no animator, no standing body, free bones."""
    overrides = {".": {"components": {"Animator": {"enabled": False}, "CharacterController": {"enabled": False},
                                      "CapsuleCollider": {"enabled": False}}}}
    for bone in ALL_BONES:
        overrides[path_of(bone)] = {"components": {"Rigidbody": {"isKinematic": False, "useGravity": True},
                                                   "Collider": {"isTrigger": False}}}
    return {"prefab": "prefabs/Figure", "name": name,
            "transform": {"position": rnd(position), "rotation": rnd(rotation)}, "overrides": overrides}


def figures_scene():
    """Every animation of the figure side by side, and one figure falling as a ragdoll."""
    front = [("Idle0", [driver("IdleNum", "int", 0)]),
             ("Idle1", [driver("IdleNum", "int", 1)]),
             ("Walk", [driver("Move", "bool", 1)]),
             ("Attack", [driver("Attack", "trigger", repeat=1.6, delay=0.3)])]
    back = [("Caught", [driver("Grap", "trigger", delay=0.2)]),
            ("Held", [driver("Grap", "trigger", delay=0.2), driver("Connected", "bool", 1, delay=0.6)]),
            ("Charge", [driver("AttackAttract", "trigger", delay=0.2)])]
    objects = [
        {"name": "Camera", "transform": {"position": [0, 1.8, -6.5], "rotation": [8, 0, 0]},
         "components": [{"type": "Camera"}]},
        {"name": "Sun", "transform": {"rotation": [50, 35, 0]}, "components": [{"type": "Light"}]},
        {"name": "Ground", "transform": {"position": [0, -0.5, 4], "scale": [30, 1, 30]},
         "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "Box",
                                                  "materials": ["Materials/Figure/Ground"]}]},
    ]
    for i, (name, drivers) in enumerate(front):
        objects.append(figure_instance(name, (-1.35 + 0.9 * i, 0, 0), drivers))
    for i, (name, drivers) in enumerate(back):
        objects.append(figure_instance(name, (-1.1 + 1.1 * i, 0, 2.5), drivers))
    objects.append(ragdoll_instance("Ragdoll", (1.2, 1.3, 4.5), (20, 200, 15)))
    return {"name": "Figures", "objects": objects}


def write(path, doc):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--assets", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    args = parser.parse_args()
    total = sum(b[3] for b in BONES)
    assert 55 <= total <= 65, total
    write(os.path.join(args.assets, "prefabs", "Figure.json"), figure())
    write(os.path.join(args.assets, "animators", "Enemy.json"), enemy_controller())
    write(os.path.join(args.assets, "scenes", "Figures.json"), figures_scene())
    for slot, colour in dict(SLOT_COLOURS, Ground="#7FA36B").items():
        write(os.path.join(args.assets, "Materials", "Figure", slot + ".json"), {"_Color": colour})
    print("figure: %d bones, %.1f kg; Enemy controller written" % (len(BONES), total))


if __name__ == "__main__":
    main()
