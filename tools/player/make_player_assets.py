#!/usr/bin/env python3
"""Writes the player's prefabs, animators and materials.

The player's body is the shared humanoid figure (assets/prefabs/Figure.json) with the ragdoll
switch on its root and a RagdolledBone on every bone; the loader cannot add components below a
prefab instance, so the figure's tree is copied into the player prefab here. Run it again after the
figure changes:  python3 tools/player/make_player_assets.py
"""
import copy
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

ORANGE = "#F28C28"
DARK_ORANGE = "#C8661A"
ROPE = "#2B2622"
SKIN = "#E8B48F"
SLEEVE = "#3E5C76"
RING = "#FFB21E"
# The ring glows by its own light as well, so it stays the brightest thing in view after dark.
RING_GLOW = "#66470C"
# After dark a dark rope would vanish against the sky; night levels switch to this one.
NIGHT_ROPE = "#C9D2E3"

# The triggers the hand sets on its own arm's controller and on the arm model's.
HAND_TRIGGERS = ("Hide", "Throw", "Reset", "HitStart", "Hit", "Connected", "Disconnect")
MESH_TRIGGERS = ("Throw", "Reset", "Hit", "HitEnd", "Grap", "Connected", "Disconnect")
# Layers the tap ray and the weapon aim ray pass through: dead bodies, projectiles, and the standing
# figures' walking capsules (which enclose the bones a tap must reach). The player's own body is
# switched off until the player dies, so nothing of it is there to be met.
FIGHT_RAY_IGNORES = [9, 10, 12]


def write(relative, data):
    path = os.path.join(ASSETS, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def mesh(name, mesh_name, material, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), **extra):
    obj = {"name": name,
           "transform": {"position": list(position), "rotation": list(rotation), "scale": list(scale)},
           "components": [{"type": "MeshRenderer", "mesh": mesh_name, "materials": [material]}]}
    obj.update(extra)
    return obj


def materials():
    for name, colour in {"Hook": ORANGE, "Launcher": DARK_ORANGE, "Rope": ROPE, "Arm": SKIN,
                         "Sleeve": SLEEVE}.items():
        write(f"Materials/Player/{name}.json", {"_Color": colour})
    write("Materials/Player/RopeNight.json", {"_Color": NIGHT_ROPE})
    write("Materials/Backlight/Ring.json", {"_Color": RING, "_EmissionColor": RING_GLOW})


# --- animators ------------------------------------------------------------------------------

def curve(path, prop, keys):
    return {"path": path, "property": prop, "keys": [[t, list(v)] for t, v in keys]}


def camera_animator():
    # The head bob while walking is a few centimetres, the sway while flying a few degrees.
    still = {"length": 1.0, "curves": [curve("Eye", "position", [(0, (0, 0, 0))]),
                                       curve("Eye", "rotation", [(0, (0, 0, 0))])]}
    walk = {"length": 0.5, "curves": [
        curve("Eye", "position", [(0, (0, 0, 0)), (0.125, (0.01, 0.03, 0)), (0.25, (0, 0, 0)),
                                  (0.375, (-0.01, 0.03, 0)), (0.5, (0, 0, 0))]),
        curve("Eye", "rotation", [(0, (0, 0, 0))])]}
    fly = {"length": 2.0, "curves": [
        curve("Eye", "position", [(0, (0, 0, 0))]),
        curve("Eye", "rotation", [(0, (0, 0, 0)), (0.5, (-1.5, 0, 2.5)), (1.0, (0, 0, 0)),
                                  (1.5, (1.5, 0, -2.5)), (2.0, (0, 0, 0))])]}
    return {
        "parameters": [{"name": "Move", "type": "bool", "default": False},
                       {"name": "Fly", "type": "bool", "default": False}],
        "clips": {"Still": still, "Walk": walk, "Fly": fly},
        "layers": [{"name": "Base", "weight": 1, "defaultState": "Still",
                    "states": [{"name": "Still", "clip": "Still"}, {"name": "Walk", "clip": "Walk"},
                               {"name": "Fly", "clip": "Fly"}],
                    "transitions": [
                        {"from": "any", "to": "Fly", "duration": 0.3,
                         "conditions": [{"parameter": "Fly", "mode": "true"}]},
                        {"from": "Still", "to": "Walk", "duration": 0.2,
                         "conditions": [{"parameter": "Move", "mode": "true"}, {"parameter": "Fly", "mode": "false"}]},
                        {"from": "Fly", "to": "Walk", "duration": 0.3,
                         "conditions": [{"parameter": "Move", "mode": "true"}, {"parameter": "Fly", "mode": "false"}]},
                        {"from": "Walk", "to": "Still", "duration": 0.2,
                         "conditions": [{"parameter": "Move", "mode": "false"}]},
                        {"from": "Fly", "to": "Still", "duration": 0.3,
                         "conditions": [{"parameter": "Move", "mode": "false"}, {"parameter": "Fly", "mode": "false"}]}]}]}


def hand_animator():
    def pose(position, rotation, length=1.0):
        return {"length": length, "curves": [curve("Model", "position", [(0, position)]),
                                             curve("Model", "rotation", [(0, rotation)])]}
    idle = {"length": 2.0, "curves": [
        curve("Model", "position", [(0, (0, 0, 0)), (1.0, (0, 0.01, 0)), (2.0, (0, 0, 0))]),
        curve("Model", "rotation", [(0, (0, 0, 0))])]}
    walk = {"length": 0.5, "curves": [
        curve("Model", "position", [(0, (0, 0, 0)), (0.125, (0, 0.025, 0.01)), (0.25, (0, 0, 0)),
                                    (0.375, (0, 0.025, -0.01)), (0.5, (0, 0, 0))]),
        curve("Model", "rotation", [(0, (0, 0, 0))])]}
    fly = pose((0, 0.08, 0.06), (-18, 0, 0))
    jump = {"length": 0.35, "curves": [
        curve("Model", "position", [(0, (0, 0, 0)), (0.15, (0, 0.12, 0.04)), (0.35, (0, 0.08, 0.06))]),
        curve("Model", "rotation", [(0, (0, 0, 0)), (0.15, (-25, 0, 0)), (0.35, (-18, 0, 0))])]}
    connected = {"length": 0.4, "curves": [
        curve("Model", "position", [(0, (0, 0, 0)), (0.15, (0, 0.05, -0.12)), (0.4, (0, 0, 0))]),
        curve("Model", "rotation", [(0, (0, 0, 0)), (0.15, (12, 0, 0)), (0.4, (0, 0, 0))])]}
    # The fight, on the arm that holds the hand (the other arm never hears these): a fist raised
    # for a strike, the punch, the wind-up and swing of a throw (its release comes 0.65 s after the
    # tap), the arm dropped out of view while a weapon takes its place, and back to rest.
    fight = {
        "HitStart": pose((0.03, 0.07, -0.06), (-15, 12, 0), 0.2),
        "Hit": {"length": 0.35, "curves": [
            curve("Model", "position", [(0, (0.03, 0.07, -0.06)), (0.08, (0.08, 0.1, 0.3)), (0.35, (0, 0, 0))]),
            curve("Model", "rotation", [(0, (-15, 12, 0)), (0.08, (-25, 20, 0)), (0.35, (0, 0, 0))])]},
        "Throw": {"length": 0.8, "curves": [
            curve("Model", "position", [(0, (0, 0, 0)), (0.5, (0.02, 0.14, -0.18)), (0.65, (0.04, 0.12, 0.22)),
                                        (0.8, (0, 0.02, 0.05))]),
            curve("Model", "rotation", [(0, (0, 0, 0)), (0.5, (30, 0, 0)), (0.65, (-35, 0, 0)), (0.8, (-5, 0, 0))])]},
        "Hide": pose((0, -0.45, -0.1), (40, 0, 0), 0.3),
        "Reset": pose((0, 0, 0), (0, 0, 0), 0.2),
        "Disconnect": pose((0, 0, 0), (0, 0, 0), 0.2),
    }

    def back_from(state):
        return [
            {"from": state, "to": "Fly", "exitTime": 1, "duration": 0.15,
             "conditions": [{"parameter": "Fly", "mode": "true"}]},
            {"from": state, "to": "Walk", "exitTime": 1, "duration": 0.15,
             "conditions": [{"parameter": "Move", "mode": "true"}, {"parameter": "Fly", "mode": "false"}]},
            {"from": state, "to": "Idle", "exitTime": 1, "duration": 0.15,
             "conditions": [{"parameter": "Move", "mode": "false"}, {"parameter": "Fly", "mode": "false"}]}]

    return {
        "parameters": [{"name": "Move", "type": "bool", "default": False},
                       {"name": "Fly", "type": "bool", "default": False},
                       {"name": "Jump", "type": "trigger"},
                       {"name": "Connected", "type": "trigger"}]
                      + [{"name": name, "type": "trigger"} for name in HAND_TRIGGERS if name != "Connected"],
        "clips": {"Idle": idle, "Walk": walk, "Fly": fly, "Jump": jump, "Connected": connected, **fight},
        "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle",
                    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"},
                               {"name": "Fly", "clip": "Fly"}, {"name": "Jump", "clip": "Jump", "loop": False},
                               {"name": "Connected", "clip": "Connected", "loop": False}]
                              + [{"name": name, "clip": name, "loop": False} for name in fight],
                    "transitions": [
                        {"from": "any", "to": "Jump", "duration": 0.05, "conditions": [{"parameter": "Jump"}]},
                        {"from": "any", "to": "Connected", "duration": 0.05,
                         "conditions": [{"parameter": "Connected"}]}]
                    + [{"from": "any", "to": name, "duration": 0.05, "conditions": [{"parameter": name}]}
                       for name in fight]
                    + [
                        {"from": "Idle", "to": "Walk", "duration": 0.2,
                         "conditions": [{"parameter": "Move", "mode": "true"}, {"parameter": "Fly", "mode": "false"}]},
                        {"from": "Idle", "to": "Fly", "duration": 0.2,
                         "conditions": [{"parameter": "Fly", "mode": "true"}]},
                        {"from": "Walk", "to": "Fly", "duration": 0.2,
                         "conditions": [{"parameter": "Fly", "mode": "true"}]},
                        {"from": "Walk", "to": "Idle", "duration": 0.2,
                         "conditions": [{"parameter": "Move", "mode": "false"}]},
                        {"from": "Fly", "to": "Walk", "duration": 0.25,
                         "conditions": [{"parameter": "Move", "mode": "true"}, {"parameter": "Fly", "mode": "false"}]},
                        {"from": "Fly", "to": "Idle", "duration": 0.25,
                         "conditions": [{"parameter": "Move", "mode": "false"}, {"parameter": "Fly", "mode": "false"}]}]
                    + back_from("Jump") + back_from("Connected")
                    + [t for name in ("Hit", "Throw", "Reset", "Disconnect") for t in back_from(name)]}]}


def arm_model_animator():
    """The left arm model's own controller: the fingers open to take a catch, close on it, clench
    for a strike and let go on a throw. It animates the parts below the model, which the hand turns."""
    def hand(scale, position=(0, 0, 0), length=0.2):
        return {"length": length, "curves": [curve("Hand", "scale", [(0, scale)]),
                                             curve("Hand", "position", [(0, position)])]}
    rest = (0.1, 0.09, 0.12)
    clips = {
        "Idle": hand(rest),
        "Grap": hand((0.14, 0.12, 0.09), (0, 0.01, 0.03)),          # open, reaching
        "Connected": hand((0.12, 0.1, 0.13), (0, 0, 0.01)),        # closing on the catch
        "Throw": {"length": 0.3, "curves": [
            curve("Hand", "scale", [(0, (0.12, 0.1, 0.13)), (0.1, (0.15, 0.12, 0.08)), (0.3, rest)]),
            curve("Hand", "position", [(0, (0, 0, 0)), (0.1, (0, 0, 0.05)), (0.3, (0, 0, 0))])]},
        "Hit": hand((0.09, 0.08, 0.1)),                             # the fist
        "HitEnd": {"length": 0.3, "curves": [
            curve("Hand", "scale", [(0, (0.09, 0.08, 0.1)), (0.3, rest)]),
            curve("Hand", "position", [(0, (0, 0, 0)), (0.08, (0, 0, 0.08)), (0.3, (0, 0, 0))])]},
        "Reset": hand(rest),
        "Disconnect": hand(rest),
    }
    held = ("Grap", "Connected", "Hit")  # these wait for what comes next
    states = [{"name": "Idle", "clip": "Idle"}] + [{"name": n, "clip": n, "loop": False} for n in clips if n != "Idle"]
    transitions = [{"from": "any", "to": n, "duration": 0.05, "conditions": [{"parameter": n}]}
                   for n in MESH_TRIGGERS]
    transitions += [{"from": n, "to": "Idle", "exitTime": 1, "duration": 0.1}
                    for n in clips if n != "Idle" and n not in held]
    return {"parameters": [{"name": n, "type": "trigger"} for n in MESH_TRIGGERS],
            "clips": clips,
            "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle", "states": states,
                        "transitions": transitions}]}


# --- prefabs --------------------------------------------------------------------------------

def body():
    """The figure with the ragdoll switch; its own capsule and walker are the enemy's, not the player's."""
    with open(os.path.join(ASSETS, "prefabs", "Figure.json")) as f:
        figure = json.load(f)
    figure = copy.deepcopy(figure)
    figure["name"] = "Body"
    figure["id"] = "body"
    figure["active"] = False
    figure["components"] = [c for c in figure["components"]
                            if c["type"] not in ("CharacterController", "CapsuleCollider")]
    joints = []

    def visit(obj):
        types = [c["type"] for c in obj.get("components", [])]
        if "Rigidbody" in types:
            obj["components"].append({"type": "RagdolledBone"})
        if "CharacterJoint" in types:
            joints.append("#" + obj["id"])
        for child in obj.get("children", []):
            visit(child)

    visit(figure)
    figure["components"] += [
        {"type": "RagdollController", "_boneToUp": "#hips", "_boneForPush": "#chest", "_hips": "#hips",
         "_armature": "#body/Armature", "_rootTransform": "#body"},
        {"type": "JointCorrector", "_children": joints}]
    return figure


def arm(name, side, extra_children):
    # In the portrait view's lower corners: 0.75 ahead, a 60-degree portrait frustum reaches about
    # 0.24 to each side and 0.43 down from the centre.
    x = 0.2 * side
    return {"name": name, "id": name[0].lower() + name[1:],
            "transform": {"position": [x, -0.34, 0.75], "rotation": [0, -8 * side, 0]},
            "components": [{"type": "Animator", "controller": "animators/PlayerHand"},
                           {"type": "HandAnimator", "_animator": "#" + name[0].lower() + name[1:],
                            "_playerMovment": "#player", "_hook": "#hook"}],
            "children": [{"name": "Model", "children": [
                mesh("Sleeve", "Capsule", "Materials/Player/Sleeve", (0, -0.02, -0.25), (90, 0, 0), (0.11, 0.2, 0.11)),
                mesh("Hand", "Sphere", "Materials/Player/Arm", (0, 0, 0), (0, 0, 0), (0.1, 0.09, 0.12))]
                + extra_children}]}


def left_arm():
    """The arm that holds the Hand: the arm's animator drives the model's sway and the fight's big
    moves, the model's own animator the fingers, and the hand turns the model towards a catch."""
    left = arm("LeftArm", -1, [])
    left["components"][1]["type"] = "LeftHandAnimator"
    model = left["children"][0]
    sleeve, palm = model["children"]
    model["children"] = [{"name": "Arm", "id": "leftArmModel",
                          "components": [{"type": "Animator", "controller": "animators/PlayerArmModel"}],
                          "children": [sleeve, palm]}]
    # Where a weapon holds itself: beside the model, not under it, since the arm model drops out of
    # view ("Hide") to make room for the weapon's own.
    left["children"].append({"name": "InHand", "id": "inHand", "transform": {"position": [0.02, 0.02, 0.06]}})
    left["components"].append(
        {"type": "Hand", "_meshAnimator": "#leftArmModel", "_playerFightController": "#player", "_hook": "#hook",
         "_figtRotation": [-20, 18, 0], "_inHandTransform": "#inHand", "_ignorRaycast": FIGHT_RAY_IGNORES})
    return left


def launcher_parts():
    launcher = mesh("Launcher", "Cylinder", "Materials/Player/Launcher", (0, 0.07, 0.02), (90, 0, 0),
                    (0.07, 0.12, 0.07), id="launcher")
    launcher["components"].append({"type": "Grapple", "_hook": "#hook", "_shootEffect": "#muzzle"})
    launcher["children"] = [
        {"name": "Muzzle", "id": "muzzle", "transform": {"position": [0, 0, 1.1]},
         "components": [{"type": "ParticleSystem", "duration": 0.2, "looping": False, "playOnAwake": False,
                         "startLifetime": [0.08, 0.15], "startSpeed": [2, 4], "startSize": [0.04, 0.08],
                         "startColorMin": [1, 0.85, 0.4, 1], "startColorMax": [1, 0.6, 0.2, 1],
                         "rateOverTime": 0, "bursts": [{"time": 0, "count": 12}], "shape": "Cone",
                         "shapeAngle": 20, "shapeRadius": 0.02, "endSizeFactor": 0.3}]},
        {"name": "RopeStart", "id": "ropeStart", "transform": {"position": [0, 0, 1.0]},
         "components": [{"type": "RopePoint", "_end": True}]}]
    hook = {"name": "Hook", "id": "hook", "transform": {"position": [0, 0.07, 0.16]},
            "components": [{"type": "Hook", "_openHook": "#hookOpen", "_lockedHook": "#hookLocked"},
                           {"type": "RopePoint", "_end": True}],
            "children": [
                {"name": "Open", "id": "hookOpen", "active": False, "children": [
                    mesh("Core", "Sphere", "Materials/Player/Hook", scale=(0.05, 0.05, 0.05)),
                    mesh("ClawL", "Box", "Materials/Player/Hook", (-0.04, 0, 0.03), (0, -35, 0), (0.015, 0.015, 0.08)),
                    mesh("ClawR", "Box", "Materials/Player/Hook", (0.04, 0, 0.03), (0, 35, 0), (0.015, 0.015, 0.08)),
                    mesh("ClawU", "Box", "Materials/Player/Hook", (0, 0.04, 0.03), (35, 0, 0), (0.015, 0.015, 0.08))]},
                {"name": "Locked", "id": "hookLocked", "children": [
                    mesh("Core", "Sphere", "Materials/Player/Hook", scale=(0.05, 0.05, 0.05)),
                    mesh("Tip", "Box", "Materials/Player/Hook", (0, 0, 0.035), (0, 0, 0), (0.03, 0.03, 0.05))]}]}
    return [launcher, hook]


def player():
    return {
        "name": "Player", "id": "player",
        "components": [
            {"type": "Player", "_ragdollController": "#body", "_body": "#body", "_hand": "#leftArm"},
            {"type": "PlayerMovment"},
            {"type": "MoveController"},
            {"type": "PlayerAim", "_grapple": "#launcher"},
            {"type": "RotationController"},
            {"type": "PlayerFightController", "_hand": "#leftArm", "_grapple": "#launcher",
             "_ignoreRaycast": FIGHT_RAY_IGNORES},
            {"type": "ShootSystem"}],
        "children": [
            {"name": "CameraRig", "id": "cameraRig", "transform": {"position": [0, 1.6, 0]},
             "components": [{"type": "Animator", "controller": "animators/PlayerCamera"},
                            {"type": "CameraController", "_defeatTransform": "#defeatView",
                             "_player": "#body/Armature/Hips"}],
             "children": [{"name": "Eye", "id": "eye", "tag": "MainCamera",
                           "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.05,
                                           "farClipPlane": 400}],
                           "children": [left_arm(), arm("RightArm", 1, launcher_parts())]}]},
            {"name": "DefeatView", "id": "defeatView", "transform": {"position": [2.5, 4.5, 5.0]}},
            {"name": "Rope", "id": "rope",
             "components": [
                 {"type": "LineRenderer", "startWidth": 0.012, "endWidth": 0.05, "startColor": ROPE, "endColor": ROPE,
                  "material": "Materials/Player/Rope"},
                 {"type": "ElementsPool", "_elementsPrefab": "prefabs/RopePoint", "_startSize": 40},
                 {"type": "Rope", "_startTransfrom": "#ropeStart", "_endTransfrom": "#hook", "_lineRenderer": "#rope",
                  "_hook": "#hook", "_segmentMultiplier": [0.25, 0.25, 0], "_segmentDivider": 2,
                  "_smoothDivider": 4, "_correctionSpeed": 5}]},
            wind(),
            body()]}


def wind():
    """Air streaming past in flights: motes hang in the air ahead of the eye and the flight carries
    the player through them. Off until the first flight (the Wind switches them per waypoint)."""
    def motes(name, wid, rate, size, alpha):
        return {"name": name, "id": wid, "transform": {"position": [0, 0, 6]},
                "components": [{"type": "ParticleSystem", "duration": 0.5, "looping": False, "playOnAwake": False,
                                "startLifetime": [0.8, 1.2], "startSpeed": [0.2, 1.0], "startSize": size,
                                "startColorMin": [1, 1, 1, alpha], "startColorMax": [0.9, 0.95, 1, alpha],
                                "rateOverTime": rate, "maxParticles": 150, "shape": "Sphere", "shapeRadius": 4.5,
                                "endAlpha": 0}]}
    return {"name": "Wind", "id": "wind", "transform": {"position": [0, 1.6, 0]},
            "components": [{"type": "Wind", "_windParticles": ["#windMotes", "#windGusts"]}],
            "children": [motes("Motes", "windMotes", 90, [0.035, 0.07], 0.75),
                         motes("Gusts", "windGusts", 16, [0.15, 0.3], 0.15)]}


def backlight():
    """The lit shooting point: a glowing ring of beads facing the camera (ShootBacklight turns it)."""
    import math
    beads = []
    for i in range(16):
        a = 2 * math.pi * i / 16
        beads.append(mesh(f"Bead{i}", "Sphere", "Materials/Backlight/Ring",
                          (round(0.9 * math.cos(a), 4), round(0.9 * math.sin(a), 4), 0), scale=(0.22, 0.22, 0.22)))
    beads.append(mesh("Glow", "Sphere", "Materials/Backlight/Ring", scale=(0.35, 0.35, 0.35)))
    return {"name": "Backlight", "id": "light",
            "components": [{"type": "ShootBacklight", "_blinkImage": "#light/Blink"}],
            "children": [{"name": "Blink", "active": False, "children": beads}]}


def main():
    materials()
    write("animators/PlayerCamera.json", camera_animator())
    write("animators/PlayerHand.json", hand_animator())
    write("animators/PlayerArmModel.json", arm_model_animator())
    write("prefabs/RopePoint.json", {"name": "RopePoint", "components": [{"type": "RopePoint"}]})
    write("prefabs/Backlight.json", backlight())
    write("prefabs/Player.json", player())


if __name__ == "__main__":
    main()
