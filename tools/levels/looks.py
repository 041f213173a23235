#!/usr/bin/env python3
"""Each level's look: the time of day (the sky's top and horizon, the sun's colour, strength and
direction, the ambient fill and the fog) and the part of the city it is played in (the walls'
colours). The level groups never set lighting; make_levels.py dresses every scene here once it is
made, by its name.

The campaign is one day in the city: it starts at dawn in the suburb, works through the morning
in the old town, noon among the office towers, the afternoon at the harbour, the golden hour and
the sunset, and fights its last levels by night, ending as the sun comes up again.
"""
import re

import kit

# A time of day: sky top (the camera's background), sky horizon (also the fog, so far buildings
# fade into the sky), sun colour, sun strength, sun height in degrees, ambient fill, fog start and
# end in metres, and which windows glow (None by day).
TIMES = {
    "dawn": ("#5069A6", "#F0BBA5", "#FFC9A6", 0.85, 16, (0.52, 0.5, 0.62), 40, 175, "evening"),
    "morning": ("#5F9BDA", "#F3E1CD", "#FFEBD2", 0.95, 30, (0.5, 0.55, 0.68), 45, 190, None),
    "haze": ("#8DB0D0", "#E6E3DB", "#FFF1DC", 0.85, 38, (0.58, 0.6, 0.66), 28, 145, None),
    "noon": ("#5AA0E8", "#F1E6D4", "#FFF5E3", 1.0, 60, (0.5, 0.55, 0.68), 50, 200, None),
    "overcast": ("#7F8B9C", "#C6CCD3", "#E8EDF5", 0.62, 60, (0.62, 0.64, 0.71), 32, 160, None),
    "afternoon": ("#4D92DD", "#F0DCC0", "#FFE7C4", 1.0, 42, (0.5, 0.54, 0.66), 45, 190, None),
    "golden": ("#5580C2", "#F2D3BC", "#FFD3A0", 1.0, 24, (0.5, 0.47, 0.58), 40, 180, None),
    "late golden": ("#4A68AE", "#F2C4A6", "#FFC295", 0.95, 15, (0.5, 0.45, 0.58), 38, 175, None),
    "sunset": ("#3A4A89", "#EDA2A8", "#FFAE90", 0.9, 9, (0.5, 0.43, 0.58), 35, 170, "evening"),
    "storm": ("#585D78", "#A8A3B5", "#DDD3E3", 0.6, 32, (0.58, 0.56, 0.66), 24, 130, "evening"),
    "afterglow": ("#333F79", "#D493B0", "#F5A6B6", 0.7, 6, (0.48, 0.43, 0.6), 35, 165, "evening"),
    "dusk": ("#262F5E", "#8A7BAD", "#BBA6D8", 0.55, 10, (0.44, 0.43, 0.6), 35, 160, "lit"),
    "blue hour": ("#1C2957", "#5A6FA8", "#A0B6E8", 0.5, 30, (0.4, 0.43, 0.6), 32, 155, "lit"),
    "night": ("#0C1230", "#28365F", "#AABDEB", 0.55, 45, (0.36, 0.38, 0.53), 30, 150, "lit"),
    "night fog": ("#222A44", "#4F5A76", "#B9C3D9", 0.5, 55, (0.46, 0.47, 0.58), 22, 120, "lit"),
    "moonlight": ("#101A40", "#34487A", "#C4D2F5", 0.7, 35, (0.34, 0.37, 0.53), 35, 165, "lit"),
    "first light": ("#202A55", "#9C87A9", "#CBABC9", 0.5, 6, (0.42, 0.41, 0.57), 32, 160, "evening"),
    "sunrise": ("#4862A8", "#F2B3A8", "#FFBA98", 1.0, 11, (0.52, 0.48, 0.6), 40, 180, "evening"),
}

# Level by level: time of day, part of the city ("Midtown" is the pastels), and the sun's bearing
# in degrees (0 behind the player as the route runs, negative from the right), kept within the
# half behind the player so the faces of enemies coming at the player are lit.
LOOKS = {
    # The shot and the pull: the day breaks over the suburb.
    "Level1": ("dawn", "Suburb", -50),
    "Level2": ("morning", "Suburb", -40),
    "Level3": ("haze", "Midtown", -30),
    # The first fights and the hostages: a morning in the old town.
    "Level4": ("morning", "OldTown", 35),
    "Level5": ("noon", "OldTown", -25),
    "Level6": ("haze", "OldTown", 45),
    "Level7": ("overcast", "Midtown", -20),
    # The weapons: noon among the office towers.
    "Level8": ("noon", "Business", 30),
    "Level9": ("overcast", "Business", -35),
    "Level10": ("afternoon", "Business", 50),
    "Level11": ("haze", "Business", -55),
    # Props and explosions: the afternoon at the harbour.
    "Level12": ("afternoon", "Harbour", -45),
    "Level13": ("haze", "Harbour", 40),
    # Chargers and stationary enemies: the golden hour.
    "Level14": ("golden", "OldTown", -60),
    "Level15": ("golden", "Midtown", 55),
    "Level16": ("late golden", "OldTown", -65),
    # The middle of the campaign: evening comes, across the city.
    "Level17": ("late golden", "Harbour", 60),
    "Level18": ("sunset", "Harbour", -70),
    "Level19": ("storm", "Business", 30),
    "Level20": ("sunset", "Suburb", 70),
    "Level21": ("afterglow", "Midtown", -65),
    "Level22": ("dusk", "Business", 55),
    "Level23": ("dusk", "Harbour", -50),
    # The late campaign: the night.
    "Level24": ("blue hour", "OldTown", 40),
    "Level25": ("night", "Business", -35),
    "Level26": ("night fog", "Harbour", 25),
    "Level27": ("night", "OldTown", -45),
    "Level28": ("moonlight", "Suburb", 50),
    "Level29": ("first light", "Business", -60),
    # The finale: the sun comes up over where it all began.
    "Level30": ("sunrise", "Midtown", 60),
}
# A scene that is not a level: the noon of the pastels. A level beyond these takes the
# campaign's looks in turn.
FALLBACK = ("noon", "Midtown", -35)

# After dark the dark rope would vanish against the sky: it takes the pale night rope's material
# (the line's colours tint its material's).
NIGHT_ROPE = {"material": "Materials/Player/RopeNight", "startColor": "#FFFFFF", "endColor": "#FFFFFF"}


def look_of(name):
    """The (time, district, sun bearing) of a scene by its name."""
    if name in LOOKS:
        return LOOKS[name]
    match = re.fullmatch(r"Level(\d+)", name)
    if not match:
        return FALLBACK
    campaign = sorted(LOOKS, key=lambda n: int(n[len("Level"):]))
    return LOOKS[campaign[(int(match.group(1)) - 1) % len(campaign)]]


def rgb(colour):
    return [round(int(colour[i:i + 2], 16) / 255, 4) for i in (1, 3, 5)]


def settings(name):
    """What a look sets: the lighting node's rotation and components, the sky's top, the rope's
    colour, and the material paths it swaps (walls for its district, windows for its hour)."""
    time, district, bearing = look_of(name)
    top, horizon, sun, intensity, height, ambient, fog_start, fog_end, windows = TIMES[time]
    swaps = {}
    for slot, wall in kit.DISTRICTS.get(district, {}).items():
        for suffix in ("", "Roof", "Trim"):
            swaps[f"Presets/City/{slot}{suffix}"] = f"Presets/City/{wall}{suffix}"
    if windows == "lit":
        swaps.update({"Presets/City/Window": "Presets/City/WindowLit", "Presets/City/WindowDark": "Presets/City/WindowNight"})
    elif windows == "evening":
        swaps.update({"Presets/City/Window": "Presets/City/WindowEvening"})
    return {
        "rotation": [height, bearing, 0],
        "light": {"type": "Light", "color": rgb(sun), "intensity": intensity},
        "render": {"type": "RenderSettings", "ambientLight": list(ambient), "fog": True, "fogColor": rgb(horizon),
                   "fogStartDistance": fog_start, "fogEndDistance": fog_end, "skyHorizonColor": rgb(horizon) + [1]},
        "sky": rgb(top),
        "rope": NIGHT_ROPE if windows == "lit" else None,
        "swaps": swaps,
    }


def swap_materials(obj, swaps):
    for component in obj.get("components", []):
        if "materials" in component:
            component["materials"] = [swaps.get(m, m) for m in component["materials"]]
    for child in obj.get("children", []):
        swap_materials(child, swaps)


def apply(scene):
    """Dresses one scene in its look, in place; returns it."""
    look = settings(scene["name"])
    for obj in scene["objects"]:
        if obj.get("name") == "Lighting":
            obj["transform"] = {"rotation": look["rotation"]}
            obj["components"] = [look["light"], look["render"]]
        elif obj.get("prefab") == "prefabs/Player":
            overrides = obj.setdefault("overrides", {})
            overrides["CameraRig/Eye"] = {"components": {"Camera": {"backgroundColor": look["sky"]}}}
            if look["rope"]:
                overrides["Rope"] = {"components": {"LineRenderer": dict(look["rope"])}}
        swap_materials(obj, look["swaps"])
    return scene


def check(names):
    """Each level of the build list differs from the one before it in its time of day or its part
    of the city, so the campaign never plays the same place twice running."""
    for before, after in zip(names, names[1:]):
        a, b = look_of(before), look_of(after)
        assert a[:2] != b[:2], f"{before} and {after} look alike ({a[0]}, {a[1]})"
        assert settings(before) != settings(after)


def dress(scenes):
    """Dresses every scene and checks the build order's neighbours (levels in number order)."""
    for scene in scenes:
        apply(scene)
    check(sorted((s["name"] for s in scenes), key=lambda n: int(n[len("Level"):])))
