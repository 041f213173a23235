#!/usr/bin/env python3
"""Writes tests/assets/scenes/PlayerRoute.json: the real player on a short route of a walk, a shot
up to a rooftop, a walk, a pull to a higher roof and a last walk. Every scene piece the route needs
is here: the level's frame, the tap area, General, the time controller, the effect pools, the lit
rings on the flown points, and ground to fall on.
   python3 tools/player/make_player_route.py
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))


def node(name, position, **extra):
    obj = {"name": name, "transform": {"position": list(position)}}
    obj.update(extra)
    return obj


def curve_point(kind, wid, points, field, next_view="ToNextPoint", **fields):
    children = [node(f"P{i}", p, id=f"{wid}_p{i}") for i, p in enumerate(points)]
    comp = {"type": kind, "_viewMode": next_view, field: [f"#{wid}_p{i}" for i in range(4)]}
    comp.update(fields)
    return {"name": wid, "id": wid, "components": [comp], "children": children}


def lit_point(kind, wid, position, **fields):
    comp = {"type": kind, "_viewMode": "ToCurrentPoint", "_backlight": f"#{wid}_light"}
    comp.update(fields)
    return {"name": wid, "id": wid, "transform": {"position": list(position)}, "components": [comp],
            "children": [{"prefab": "prefabs/Backlight", "id": f"{wid}_light"}]}


def box(name, position, size, material):
    return {"name": name, "transform": {"position": list(position), "scale": list(size)},
            "components": [{"type": "BoxCollider"},
                           {"type": "MeshRenderer", "mesh": "Box", "materials": [material]}]}


def effect(name, wid, colour_min, colour_max):
    return {"name": name, "id": wid, "active": False,
            "components": [{"type": "ParticleSystem", "duration": 0.5, "looping": False, "playOnAwake": False,
                            "startLifetime": [0.2, 0.4], "startSpeed": [2, 5], "startSize": [0.05, 0.15],
                            "startColorMin": colour_min, "startColorMax": colour_max, "rateOverTime": 0,
                            "bursts": [{"time": 0, "count": 16}], "shape": "Sphere", "shapeRadius": 0.1},
                           {"type": "BounceEffect", "_returnToPoolTime": 1.0}]}


def scene():
    shoot = curve_point("ShootPoint", "shoot1", [(0, 0, 20), (0, 6, 27), (0, 8, 35), (0, 5, 42)], "_flyPoints",
                        "ToCurrentPoint", _backlight="#shoot1_light")
    shoot["transform"] = {"position": [0, 0, 0]}
    shoot["children"].append({"prefab": "prefabs/Backlight", "id": "shoot1_light",
                              "transform": {"position": [0, 6.6, 44]}})
    route = [
        curve_point("WalkPoint", "walk1", [(0, 0, 0), (0, 0, 7), (0, 0, 14), (0, 0, 20)], "_walkPoints"),
        shoot,
        curve_point("WalkPoint", "walk2", [(0, 5, 42), (0, 5, 46), (0, 5, 50), (0, 5, 54)], "_walkPoints"),
        lit_point("AttractPoint", "attract1", (0, 8, 74)),
        curve_point("WalkPoint", "walk3", [(0, 8, 74), (0, 8, 77), (0, 8, 80), (0, 8, 83)], "_walkPoints",
                    "Forward"),
    ]
    # The shoot point's node is where the hook aims: the lit ring on the roof's edge.
    shoot["transform"] = {"position": [0, 6.6, 44]}
    for i, child in enumerate(shoot["children"]):
        if child.get("id", "").startswith("shoot1_p"):
            p = child["transform"]["position"]
            child["transform"]["position"] = [p[0], p[1] - 6.6, p[2] - 44]
    shoot["children"][-1]["transform"] = {"position": [0, 0, 0]}

    return {"name": "PlayerRoute", "objects": [
        {"name": "Level", "components": [{"type": "CurrentLevel", "_restartDelay": 0.5},
                                         {"type": "TimeController"}, {"type": "TransformControll"},
                                         {"type": "Destroyer"}]},
        {"name": "Lighting", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "Light", "color": [1, 0.95, 0.85], "intensity": 1.0},
                        {"type": "RenderSettings", "ambientLight": [0.45, 0.5, 0.6], "fog": True,
                         "fogColor": [0.85, 0.88, 0.92], "fogStartDistance": 40, "fogEndDistance": 180}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
            {"name": "TapArea", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Image", "color": [1, 1, 1, 0]},
                {"type": "CliclReader", "_clickDelay": 0.05}]}]},
        {"name": "Way", "components": [{"type": "Way", "_fillPoints": True}], "children": route},
        box("Street", (0, -0.5, 20), (12, 1, 50), "Materials/Sand"),
        box("RoofLow", (0, 2.5, 50), (10, 5, 14), "Materials/Teal"),
        box("RoofHigh", (0, 4, 80), (10, 8, 16), "Materials/Salmon"),
        box("TowerLeft", (-14, 10, 50), (8, 20, 10), "Materials/Lilac"),
        box("TowerRight", (15, 7, 70), (8, 14, 12), "Materials/Sand"),
        {"prefab": "prefabs/Player", "id": "player",
         "overrides": {".": {"components": {"PlayerMovment": {"_currentWayPoint": "#walk1", "_walkSpeed": 2}}}}},
        {"name": "General", "components": [{"type": "General"}]},
        {"name": "Effects", "components": [{"type": "EffectsManager", "_bounceEffectPool": "#bouncePool",
                                            "_shootsEffectPool": "#shootPool"}],
         "children": [
             {"name": "BouncePool", "id": "bouncePool",
              "components": [{"type": "Pool", "_elementsPrefab": "#bounceFx", "_startSize": 4}]},
             {"name": "ShootPool", "id": "shootPool",
              "components": [{"type": "Pool", "_elementsPrefab": "#shootFx", "_startSize": 4}]},
             effect("BounceEffect", "bounceFx", [1, 1, 1, 1], [1, 0.9, 0.5, 1]),
             effect("ShootEffect", "shootFx", [1, 0.95, 0.6, 1], [1, 0.8, 0.3, 1])]},
    ]}


def main():
    path = os.path.join(ROOT, "tests", "assets", "scenes", "PlayerRoute.json")
    with open(path, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
