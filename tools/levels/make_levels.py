#!/usr/bin/env python3
"""Writes every level scene (assets/scenes/LevelN.json), the build list and the city's colours
under assets/Presets/City. Each group of levels lives in its own module and lists its level
functions in LEVELS; the build list plays them in the order of GROUPS.
   python3 tools/levels/make_levels.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

import kit  # noqa: E402
import looks  # noqa: E402
import enemy_levels  # noqa: E402
import fight_levels  # noqa: E402
import late_levels  # noqa: E402
import mid_levels  # noqa: E402
import prop_levels  # noqa: E402
import route_levels  # noqa: E402
import weapon_levels  # noqa: E402

GROUPS = (route_levels, fight_levels, enemy_levels, weapon_levels, prop_levels, mid_levels, late_levels)


def main():
    kit.write_city()
    scenes = [make() for group in GROUPS for make in group.LEVELS]
    looks.dress(scenes)  # each level's time of day and part of the city, by its name
    for scene in scenes:
        with open(os.path.join(kit.ROOT, "assets", "scenes", scene["name"] + ".json"), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
    # Levels are played in the order of their numbers, whichever group made them.
    names = sorted((scene["name"] for scene in scenes), key=lambda n: int(n[len("Level"):]))
    with open(os.path.join(kit.ROOT, "assets", "scenes", "build.json"), "w") as f:
        json.dump({"scenes": ["Start"] + names}, f)
        f.write("\n")


if __name__ == "__main__":
    main()
