#!/usr/bin/env python3
"""Writes the weapons: the templates a fight point hands over (pistol, shotgun, a bundle of throwing
knives, an axe), the projectiles they fire (bullet, knife, axe), their animators and materials, and
the weapons manager that levels carry, with its projectile pools.
   python3 tools/weapons/make_weapons.py

A weapon's +z is its line of fire. Templates are made at the size they have lying on a fight
point; in the hand they are scaled by 0.6 (the weapons' `_scaleDivider`). Each has its parts under
"Model", which its animator moves (the root's scale belongs to the weapon's own tween), and its
muzzle under the model, with a flash the "Shoot" clip shows for a few hundredths of a second.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

COLOURS = {  # bold, flat colours that read at phone size against the city's pastels
    "Steel": "#3A3F4B", "Dark": "#22252C", "Accent": "#FF7A1A", "Wood": "#8A5230", "Blade": "#D8DEE6",
    "Flash": "#FFE680", "Streak": "#FFF3B0", "Tail": "#FFB347", "Grip": "#4A2E1E", "Wrap": "#C83C3C",
}
WEAPON_LAYER = 8      # let-go weapons; held ones have their collider off
PROJECTILE_LAYER = 10
TRIGGERS = ("Start", "Shoot", "ShootAndFinish")


def write(relative, data):
    path = os.path.join(ASSETS, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def mat(name):
    return name if "/" in name else f"Materials/Weapons/{name}"


def mesh(name, shape, material, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), **extra):
    obj = {"name": name, "transform": {"position": list(position), "rotation": list(rotation), "scale": list(scale)},
           "components": [{"type": "MeshRenderer", "mesh": shape, "materials": [mat(material)]}]}
    obj.update(extra)
    return obj


def curve(path, prop, keys):
    return {"path": path, "property": prop, "keys": [[t, v if isinstance(v, bool) else list(v)] for t, v in keys]}


def muzzle(z, flash_scale):
    return {"name": "Muzzle", "id": "muzzle", "transform": {"position": [0, 0, z]},
            "children": [mesh("Flash", "Sphere", "Flash", scale=flash_scale, active=False)]}


# --- animators -----------------------------------------------------------------------------

def animator(shoot, finish=None):
    """"Start" pops the model as it leaves for the hand, "Shoot" plays `shoot`, "ShootAndFinish"
    plays `finish` (the last knife leaves and the bundle is gone) and stays there."""
    rest = [curve("Model", "position", [(0, (0, 0, 0))]), curve("Model", "rotation", [(0, (0, 0, 0))])]
    start = {"length": 0.4, "curves": [
        curve("Model", "position", [(0, (0, 0, 0)), (0.15, (0, 0.06, 0)), (0.4, (0, 0, 0))]),
        curve("Model", "rotation", [(0, (0, 0, 0)), (0.15, (0, 0, 25)), (0.4, (0, 0, 0))])]}
    clips = {"Idle": {"length": 1.0, "curves": rest}, "Start": start, "Shoot": shoot}
    states = [{"name": "Idle", "clip": "Idle"}, {"name": "Start", "clip": "Start", "loop": False},
              {"name": "Shoot", "clip": "Shoot", "loop": False}]
    transitions = [{"from": "any", "to": "Start", "duration": 0.05, "conditions": [{"parameter": "Start"}]},
                   {"from": "any", "to": "Shoot", "duration": 0.02, "conditions": [{"parameter": "Shoot"}]},
                   {"from": "Start", "to": "Idle", "exitTime": 1, "duration": 0.1},
                   {"from": "Shoot", "to": "Idle", "exitTime": 1, "duration": 0.1}]
    clips["Finish"] = finish or shoot
    states.append({"name": "Finish", "clip": "Finish", "loop": False})
    transitions.append({"from": "any", "to": "Finish", "duration": 0.02, "conditions": [{"parameter": "ShootAndFinish"}]})
    return {"parameters": [{"name": t, "type": "trigger"} for t in TRIGGERS], "clips": clips,
            "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle", "states": states,
                        "transitions": transitions}]}


def recoil(kick, lift):
    """A kick back and up with the flash on for the first 0.06 s."""
    return {"length": 0.3, "curves": [
        curve("Model", "position", [(0, (0, 0, 0)), (0.04, (0, 0.01, -kick)), (0.3, (0, 0, 0))]),
        curve("Model", "rotation", [(0, (0, 0, 0)), (0.04, (-lift, 0, 0)), (0.3, (0, 0, 0))]),
        curve("Model/Muzzle/Flash", "active", [(0, True), (0.06, False)])]}


def throw_flick(hidden):
    """The wrist flicks forward as a knife leaves; for the last one the bundle is gone after it."""
    clip = {"length": 0.5, "curves": [
        curve("Model", "position", [(0, (0, 0, 0)), (0.2, (0, 0.05, -0.06)), (0.4, (0, -0.02, 0.08)), (0.5, (0, 0, 0))]),
        curve("Model", "rotation", [(0, (0, 0, 0)), (0.2, (35, 0, 0)), (0.4, (-50, 0, 0)), (0.5, (0, 0, 0))])]}
    if hidden:
        clip["curves"].append(curve("Model", "active", [(0, True), (0.42, False)]))
    return clip


# --- weapons -------------------------------------------------------------------------------

def weapon(name, kind, model, collider, extra_fields=None, children=()):
    fields = {"type": kind, "_shootTransform": "#muzzle"}
    fields.update(extra_fields or {})
    return {"name": name, "layer": WEAPON_LAYER,
            "components": [{"type": "Rigidbody", "mass": 1, "isKinematic": True, "useGravity": False},
                           {"type": "BoxCollider", "enabled": False, "size": collider[0], "center": collider[1]},
                           {"type": "Animator", "controller": f"animators/Weapons/{name}"},
                           fields],
            "children": [{"name": "Model", "children": model}, *children]}


def hand_mesh(fist, active):
    """The player's fist and sleeve around the grip, in the player's own colours. The gun hides
    its own when it is made; the knife weapons' stay hidden in the template until they are armed."""
    return {"name": "HandMesh", "id": "handMesh", "active": active, "children": [
        mesh("Sleeve", "Capsule", "Materials/Player/Sleeve", (fist[0], fist[1] - 0.06, fist[2] - 0.24), (70, 0, 0),
             (0.11, 0.2, 0.11)),
        mesh("Fist", "Sphere", "Materials/Player/Arm", fist, scale=(0.1, 0.11, 0.12))]}


def gun():
    # A chunky pistol with an orange top stripe, held by its own arm model (the player's hand is
    # hidden while a weapon is held).
    model = [mesh("Slide", "Box", "Steel", (0, 0.04, 0.05), scale=(0.07, 0.075, 0.3)),
             mesh("Stripe", "Box", "Accent", (0, 0.08, 0.05), scale=(0.072, 0.015, 0.3)),
             mesh("Barrel", "Cylinder", "Dark", (0, 0.04, 0.2), (90, 0, 0), (0.04, 0.02, 0.04)),
             mesh("Grip", "Box", "Dark", (0, -0.06, -0.05), (18, 0, 0), (0.06, 0.16, 0.08)),
             mesh("Guard", "Box", "Steel", (0, -0.015, 0.02), scale=(0.02, 0.04, 0.08)),
             muzzle(0.23, (0.1, 0.1, 0.16))]
    model.append(hand_mesh((0, -0.06, -0.06), True))
    return weapon("Gun", "Gun", model, ([0.08, 0.2, 0.34], [0, 0, 0.02]), {"_handMesh": "#handMesh"})


def shotgun():
    # Two long barrels over a wooden stock and pump: the shotgun is unmistakable by its length.
    model = [mesh("BarrelL", "Cylinder", "Steel", (-0.025, 0.03, 0.18), (90, 0, 0), (0.045, 0.28, 0.045)),
             mesh("BarrelR", "Cylinder", "Steel", (0.025, 0.03, 0.18), (90, 0, 0), (0.045, 0.28, 0.045)),
             mesh("Band", "Box", "Accent", (0, 0.03, 0.4), scale=(0.11, 0.06, 0.03)),
             mesh("Pump", "Box", "Wood", (0, -0.015, 0.16), scale=(0.08, 0.05, 0.16)),
             mesh("Receiver", "Box", "Dark", (0, 0.01, -0.12), scale=(0.09, 0.09, 0.16)),
             mesh("Stock", "Box", "Wood", (0, -0.04, -0.3), (-12, 0, 0), (0.07, 0.11, 0.26)),
             muzzle(0.47, (0.16, 0.16, 0.22))]
    return weapon("Shotgun", "Shotgun", model, ([0.12, 0.16, 0.9], [0, 0, 0.03]), {"_shootAngleMultiplier": 40})


def knife_model(prefix, position, roll):
    return [mesh(prefix + "Blade", "Box", "Blade", (position[0], position[1], position[2] + 0.09), (0, 0, roll),
                 (0.012, 0.045, 0.19)),
            mesh(prefix + "Edge", "Box", "Steel", (position[0], position[1] - 0.022, position[2] + 0.09), (0, 0, roll),
                 (0.014, 0.008, 0.19)),
            mesh(prefix + "Handle", "Box", "Grip", (position[0], position[1], position[2] - 0.05), (0, 0, roll),
                 (0.024, 0.038, 0.1)),
            mesh(prefix + "Wrap", "Box", "Wrap", (position[0], position[1], position[2] - 0.01), (0, 0, roll),
                 (0.028, 0.042, 0.02))]


def knives():
    # Three throwing knives fanned in the fist: one leaves at each tap.
    model = knife_model("A", (-0.04, 0, 0), -14) + knife_model("B", (0, 0.01, 0.01), 0) + \
        knife_model("C", (0.04, 0, 0), 14) + [muzzle(0.2, (0.02, 0.02, 0.02)), hand_mesh((0, 0, -0.05), False)]
    return weapon("KnifeBundle", "Knife", model, ([0.14, 0.08, 0.32], [0, 0, 0.02]),
                  {"_projectileType": "Knife", "_createSparks": False, "_handMesh": "#handMesh"})


def axe_model():
    return [mesh("Haft", "Cylinder", "Wood", (0, 0, 0), (90, 0, 0), (0.035, 0.22, 0.035)),
            mesh("Head", "Box", "Blade", (0, 0.06, 0.18), scale=(0.025, 0.14, 0.12)),
            mesh("Bit", "Box", "Steel", (0, 0.13, 0.18), scale=(0.028, 0.02, 0.13)),
            mesh("Poll", "Box", "Dark", (0, -0.02, 0.18), scale=(0.04, 0.05, 0.06)),
            mesh("Wrap", "Cylinder", "Wrap", (0, 0, -0.14), (90, 0, 0), (0.042, 0.04, 0.042))]


def axe():
    # A hatchet held by the haft, its head up: it flies end over end.
    return weapon("Axe", "Knife", axe_model() + [muzzle(0.22, (0.02, 0.02, 0.02)), hand_mesh((0, 0, -0.1), False)],
                  ([0.06, 0.2, 0.46], [0, 0.04, 0.02]),
                  {"_projectileType": "Axe", "_createSparks": False, "_handMesh": "#handMesh"})


# --- projectiles ---------------------------------------------------------------------------

def bullet():
    # A short bright streak with an orange tail. Its trigger reaches back over the stretch it
    # covers in a frame, so that it does not pass through a thin bone between two frames.
    return {"name": "Bullet", "layer": PROJECTILE_LAYER,
            "components": [{"type": "Rigidbody", "mass": 0.05, "isKinematic": True, "useGravity": False},
                           {"type": "CapsuleCollider", "isTrigger": True, "radius": 0.06, "height": 0.9,
                            "direction": 2, "center": [0, 0, -0.35]},
                           {"type": "Bullet"}],
            "children": [mesh("Streak", "Capsule", "Streak", (0, 0, -0.2), (90, 0, 0), (0.06, 0.3, 0.06)),
                         mesh("Tail", "Capsule", "Tail", (0, 0, -0.75), (90, 0, 0), (0.03, 0.4, 0.03))]}


def thrown(name, blade, collider, hit_rotation):
    # As the bullet's, the trigger reaches back over what the blade flies in a frame.
    return {"name": name, "layer": PROJECTILE_LAYER,
            "components": [{"type": "Rigidbody", "mass": 0.3, "isKinematic": True, "useGravity": False},
                           {"type": "BoxCollider", "isTrigger": True, "size": collider, "center": [0, 0, -0.25]},
                           {"type": "KnifeProjectile", "_knifeMesh": "#blade", "_hitRotation": hit_rotation}],
            "children": [{"name": "Blade", "id": "blade", "children": blade}]}


def knife_projectile():
    # Bigger than a knife in the fist, so that it reads as it spins away; the tip goes in a little
    # downwards when it sticks.
    blade = [mesh("Blade", "Box", "Blade", (0, 0, 0.1), scale=(0.018, 0.07, 0.26)),
             mesh("Edge", "Box", "Steel", (0, -0.035, 0.1), scale=(0.02, 0.012, 0.26)),
             mesh("Handle", "Box", "Grip", (0, 0, -0.09), scale=(0.034, 0.055, 0.13)),
             mesh("Wrap", "Box", "Wrap", (0, 0, -0.03), scale=(0.04, 0.06, 0.03))]
    return thrown("KnifeProjectile", blade, [0.24, 0.24, 0.95], [15, 0, 0])


def axe_projectile():
    blade = [{"name": "Axe", "transform": {"position": [0, -0.06, -0.05], "scale": [1.5, 1.5, 1.5]},
              "children": axe_model()}]
    return thrown("AxeProjectile", blade, [0.34, 0.42, 0.95], [-20, 0, 0])


# --- the registry --------------------------------------------------------------------------

def weapons_manager():
    def pool(name, pid, prefab, size):
        return {"name": name, "id": pid, "components": [{"type": "ElementsPool", "_elementsPrefab": prefab,
                                                          "_startSize": size}]}
    # A shotgun shot is ten pellets and a pellet lives up to 4.5 s, so the bullets' pool starts
    # with enough for the shots of a few seconds of shooting.
    return {"name": "WeaponsManager",
            "components": [{"type": "WeaponsManager", "_gunPrefab": "prefabs/Weapons/Gun",
                            "_shotgunPrefab": "prefabs/Weapons/Shotgun", "_knifePrefab": "prefabs/Weapons/KnifeBundle",
                            "_axePrefab": "prefabs/Weapons/Axe", "_bulletsPool": "#bullets",
                            "_knifesPool": "#knives", "_axesPool": "#axes"}],
            "children": [pool("Bullets", "bullets", "prefabs/Weapons/Bullet", 60),
                         pool("Knives", "knives", "prefabs/Weapons/KnifeProjectile", 6),
                         pool("Axes", "axes", "prefabs/Weapons/AxeProjectile", 4)]}


def main():
    for name, colour in COLOURS.items():
        write(f"Materials/Weapons/{name}.json", {"_Color": colour})
    write("animators/Weapons/Gun.json", animator(recoil(0.05, 14)))
    write("animators/Weapons/Shotgun.json", animator(recoil(0.09, 20)))
    write("animators/Weapons/KnifeBundle.json", animator(throw_flick(False), throw_flick(True)))
    write("animators/Weapons/Axe.json", animator(throw_flick(False), throw_flick(True)))
    for make in (gun, shotgun, knives, axe, bullet, knife_projectile, axe_projectile):
        obj = make()
        write(f"prefabs/Weapons/{obj['name']}.json", obj)
    write("prefabs/Weapons/WeaponsManager.json", weapons_manager())


if __name__ == "__main__":
    main()
