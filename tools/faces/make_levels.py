#!/usr/bin/env python3
"""Writes the level scenes assets/scenes/Level1.json to Level3.json and the city's colours under
assets/Presets/City: routes over rooftops, with streets far below and towers at the sides.
   python3 tools/faces/make_levels.py
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))

CITY = {  # wall colour, roof colour (a shade lighter)
    "Sand": ("#D9C3A0", "#EADBC0"), "Teal": ("#8CC7C0", "#B4DDD8"), "Salmon": ("#E8A392", "#F3C4B7"),
    "Lilac": ("#B9A7D6", "#D3C7E8"), "Mint": ("#A9D8B0", "#C9E8CD"), "Street": ("#8E939E", "#A5AAB4"),
}


def write_city():
    folder = os.path.join(ROOT, "assets", "Presets", "City")
    os.makedirs(folder, exist_ok=True)
    for name, (wall, roof) in CITY.items():
        for suffix, colour in (("", wall), ("Roof", roof)):
            with open(os.path.join(folder, name + suffix + ".json"), "w") as f:
                json.dump({"_Color": colour}, f)
                f.write("\n")


def node(name, position, **extra):
    obj = {"name": name, "transform": {"position": [float(v) for v in position]}}
    obj.update(extra)
    return obj


def add(a, b):
    return [a[i] + b[i] for i in range(3)]


def walk(wid, start, end, view="ToNextPoint"):
    pts = [[start[i] + (end[i] - start[i]) * t for i in range(3)] for t in (0, 1 / 3, 2 / 3, 1)]
    return {"name": wid, "id": wid,
            "components": [{"type": "WalkPoint", "_viewMode": view, "_walkPoints": [f"#{wid}_p{i}" for i in range(4)]}],
            "children": [node(f"P{i}", p, id=f"{wid}_p{i}") for i, p in enumerate(pts)]}


def shoot(wid, start, landing):
    # The hook aims at the lit ring just beyond the landing, at eye height; the flight rises over
    # the gap and comes down onto the roof.
    ring = add(landing, [0, 1.6, 2])
    top = max(start[1], landing[1]) + 6
    pts = [start, [start[0] + (landing[0] - start[0]) * 0.3, top, start[2] + (landing[2] - start[2]) * 0.3],
           [start[0] + (landing[0] - start[0]) * 0.7, top, start[2] + (landing[2] - start[2]) * 0.7], landing]
    local = [[p[i] - ring[i] for i in range(3)] for p in pts]
    return {"name": wid, "id": wid, "transform": {"position": ring},
            "components": [{"type": "ShootPoint", "_viewMode": "ToCurrentPoint", "_backlight": f"#{wid}_light",
                            "_flyPoints": [f"#{wid}_p{i}" for i in range(4)]}],
            "children": [node(f"P{i}", p, id=f"{wid}_p{i}") for i, p in enumerate(local)] +
                        [{"prefab": "prefabs/Backlight", "id": f"{wid}_light"}]}


def attract(wid, position):
    return {"name": wid, "id": wid, "transform": {"position": position},
            "components": [{"type": "AttractPoint", "_viewMode": "ToCurrentPoint", "_backlight": f"#{wid}_light"}],
            "children": [{"prefab": "prefabs/Backlight", "id": f"{wid}_light"}]}


def building(name, x, z, width, depth, height, colour):
    """A building whose roof top is at `height`; its roof a lighter cap."""
    return [
        {"name": name, "transform": {"position": [x, height / 2 - 0.15, z], "scale": [width, height - 0.3, depth]},
         "components": [{"type": "BoxCollider"},
                        {"type": "MeshRenderer", "mesh": "Box", "materials": [f"Presets/City/{colour}"]}]},
        {"name": name + "Roof", "transform": {"position": [x, height - 0.15, z], "scale": [width + 0.4, 0.3, depth + 0.4]},
         "components": [{"type": "BoxCollider"},
                        {"type": "MeshRenderer", "mesh": "Box", "materials": [f"Presets/City/{colour}Roof"]}]},
    ]


def scenery(roofs, length):
    objs = [{"name": "Street", "transform": {"position": [0, -0.5, length / 2 - 20], "scale": [60, 1, length + 80]},
             "components": [{"type": "BoxCollider"},
                            {"type": "MeshRenderer", "mesh": "Box", "materials": ["Presets/City/Street"]}]}]
    colours = ["Sand", "Teal", "Salmon", "Lilac", "Mint"]
    for i, (x, z0, z1, h) in enumerate(roofs):
        objs += building(f"Roof{i}", x, (z0 + z1) / 2, 12, z1 - z0, h, colours[i % len(colours)])
    # Towers at the sides frame the route; the fog swallows the far ones.
    for i, z in enumerate(range(-10, int(length) + 60, 22)):
        for side in (-1, 1):
            h = 18 + (i * 7 + (side + 1) * 5) % 20
            objs += building(f"Tower{i}{'L' if side < 0 else 'R'}", side * (22 + (i % 3) * 3), z, 10, 12, h,
                             colours[(i + side + 2) % len(colours)])
    return objs


def effect(name, wid, colour_min, colour_max):
    return {"name": name, "id": wid, "active": False,
            "components": [{"type": "ParticleSystem", "duration": 0.5, "looping": False, "playOnAwake": False,
                            "startLifetime": [0.2, 0.4], "startSpeed": [2, 5], "startSize": [0.05, 0.15],
                            "startColorMin": colour_min, "startColorMax": colour_max, "rateOverTime": 0,
                            "bursts": [{"time": 0, "count": 16}], "shape": "Sphere", "shapeRadius": 0.1},
                           {"type": "BounceEffect", "_returnToPoolTime": 1.0}]}


def shoot_tutorial():
    tip = {"type": "Text", "text": "TAP TO SHOOT THE HOOK!", "fontSize": 76, "fontStyle": "Bold",
           "alignment": "MiddleCenter", "outline": True, "outlineColor": [0.12, 0.1, 0.18, 1], "outlineWidth": 5}
    return [
        {"name": "ShootTutorial", "id": "tut",
         "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                        {"type": "ShootTutorial", "_pointer": "#ui/Hand", "_textTutorial": "#tut/Tip"}],
         "children": [
             {"name": "Shade", "components": [
                 {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                 {"type": "Image", "color": [0.05, 0.06, 0.15, 0.25], "raycastTarget": False},
                 {"type": "Animator", "controller": "animators/UiPanel", "unscaledTime": True}]},
             {"name": "Tip", "active": False, "components": [
                 {"type": "RectTransform", "anchorMin": [0.5, 0.25], "anchorMax": [0.5, 0.25], "sizeDelta": [1000, 140]},
                 tip]}]},
        {"name": "Hand", "active": False,
         "components": [{"type": "Animator", "controller": "animators/UiPointer", "unscaledTime": True},
                        {"type": "Pointer"}],
         "children": [{"name": "Icon", "components": [
             {"type": "RectTransform", "sizeDelta": [170, 170], "pivot": [0.4, 0.9]},
             {"type": "Image", "sprite": "sprites/Hand", "raycastTarget": False}]}]},
    ]


def level(name, route, roofs, length, tutorial=False, restart_delay=1.0, walk_speed=4):
    ui = {"prefab": "prefabs/LevelInterface", "id": "ui",
          "overrides": {".": {"components": {"CurrentLevel": {"_restartDelay": restart_delay}}}}}
    if tutorial:
        ui["children"] = shoot_tutorial()
    return {"name": name, "objects": [
        {"name": "Level", "components": [{"type": "TimeController"}, {"type": "TransformControll"},
                                         {"type": "Destroyer"}]},
        {"name": "PlayerSettings", "components": [{"type": "PlayerSettings", "_aimTimeScale": 0.4,
                                                   "_timeToSlowTimeScale": 1.0, "_timeToShoot": 3.5, "_wayDelta": 1.0,
                                                   "_defaultTimeScale": 1.5, "_flyTimeScale": 1.0, "_maxFPS": 60}]},
        {"name": "Lighting", "transform": {"rotation": [50, -35, 0]},
         "components": [{"type": "Light", "color": [1, 0.94, 0.82], "intensity": 1.05},
                        {"type": "RenderSettings", "ambientLight": [0.5, 0.55, 0.68], "fog": True,
                         "fogColor": [0.86, 0.9, 0.96], "fogStartDistance": 45, "fogEndDistance": 190}]},
        ui,
        {"name": "Way", "components": [{"type": "Way", "_fillPoints": True}], "children": route},
        *scenery(roofs, length),
        {"prefab": "prefabs/Player", "id": "player",
         "overrides": {".": {"components": {"PlayerMovment": {"_currentWayPoint": "#" + route[0]["id"],
                                                              "_walkSpeed": walk_speed}}}}},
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


def level1():
    roofs = [(0, -10, 18, 10), (0, 40, 60, 12), (3, 84, 104, 9)]
    route = [walk("walk1", [0, 10, 0], [0, 10, 14]),
             shoot("shoot1", [0, 10, 14], [0, 12, 42]),
             walk("walk2", [0, 12, 42], [0, 12, 56]),
             shoot("shoot2", [0, 12, 56], [3, 9, 86]),
             walk("walk3", [3, 9, 86], [3, 9, 100])]
    return level("Level1", route, roofs, 110, tutorial=True)


def level2():
    roofs = [(0, -10, 16, 8), (0, 16, 36, 14), (-4, 82, 100, 10), (-4, 100, 118, 16)]
    route = [walk("walk1", [0, 8, 0], [0, 8, 12]),
             attract("attract1", [0, 14, 17]),
             walk("walk2", [0, 14, 17], [0, 14, 32]),
             shoot("shoot1", [0, 14, 32], [-4, 10, 84]),
             walk("walk3", [-4, 10, 84], [-4, 10, 96]),
             attract("attract2", [-4, 16, 101]),
             walk("walk4", [-4, 16, 101], [-4, 16, 114])]
    return level("Level2", route, roofs, 125)


def level3():
    roofs = [(0, -10, 14, 12), (5, 44, 60, 9), (5, 60, 74, 15), (-2, 108, 126, 11)]
    route = [walk("walk1", [0, 12, 0], [0, 12, 10], "Forward"),
             shoot("shoot1", [0, 12, 10], [5, 9, 46]),
             walk("walk2", [5, 9, 46], [5, 9, 56], "ToWayAlign"),
             attract("attract1", [5, 15, 61]),
             walk("walk3", [5, 15, 61], [5, 15, 70], "Forward"),
             shoot("shoot2", [5, 15, 70], [-2, 11, 110]),
             walk("walk4", [-2, 11, 110], [-2, 11, 122], "DontRotate")]
    return level("Level3", route, roofs, 135)


def main():
    write_city()
    for scene in (level1(), level2(), level3()):
        with open(os.path.join(ROOT, "assets", "scenes", scene["name"] + ".json"), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
    with open(os.path.join(ROOT, "assets", "scenes", "build.json"), "w") as f:
        json.dump({"scenes": ["Start", "Level1", "Level2", "Level3"]}, f)
        f.write("\n")


if __name__ == "__main__":
    main()
