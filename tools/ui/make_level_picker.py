#!/usr/bin/env python3
"""Puts the "replay level N" picker on the start panel of the level interface.

The rest of assets/prefabs/LevelInterface.json is left as it is: this replaces only the start
panel's child named "LevelPicker" (adding it the first time), so running it again after a change
here gives the same file. Run from anywhere:  python3 tools/ui/make_level_picker.py

The picker sits under the level number, clear of the sound switch in the top right corner and of
the middle of the screen, where the first tap of a level usually lands. Layout units are those of
the interface's 1080 x 1920 canvas.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PREFAB = os.path.join(ROOT, "assets", "prefabs", "LevelInterface.json")
PICKER = "#ui/StartPanel/LevelPicker"

INK = [0.12, 0.1, 0.18, 1]        # the interface's outline colour
BADGE = [0.12, 0.1, 0.18, 0.55]   # the win count's badge: reads over sky and roofs alike
ROW_WIDTH, ROW_HEIGHT = 1000, 150
ARROW = 150
LABEL_WIDTH = ROW_WIDTH - 2 * (ARROW + 20)


def rect(anchor, size, position=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(position)}


def fill():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def text(value, size):
    return {"type": "Text", "text": value, "fontSize": size, "fontStyle": "Bold", "alignment": "MiddleCenter",
            "color": [1, 1, 1, 1], "outline": True, "outlineColor": INK, "outlineWidth": 4}


def button(name, sprite, layout, label, size, method, extra=()):
    """A sinking button whose label is its child "Label" and whose click calls the picker's `method`."""
    return {"name": name,
            "components": [layout, {"type": "Image", "sprite": sprite, "color": BADGE}, *extra,
                           {"type": "CustomButton", "_text": f"{PICKER}/{name}/Label", "_pressingDepth": 6,
                            "_actions": [{"target": PICKER, "component": "LevelPicker", "method": method}]}],
            "children": [{"name": "Label", "components": [fill(), text(label, size)]}]}


def picker():
    # The label is set when the picker shows; the last level is what it offers first.
    return {"name": "LevelPicker",
            "components": [rect((0.5, 1), (ROW_WIDTH, ROW_HEIGHT), (0, -330), (0.5, 1)),
                           {"type": "LevelPicker", "_label": f"{PICKER}/Replay/Label",
                            "_previous": f"{PICKER}/Previous", "_next": f"{PICKER}/Next"}],
            "children": [
                button("Previous", "sprites/Circle", rect((0, 0.5), (ARROW, ARROW), (0, 0), (0, 0.5)), "<", 90,
                       "Previous", [{"type": "CanvasGroup"}]),
                button("Replay", "sprites/Pill", rect((0.5, 0.5), (LABEL_WIDTH, ROW_HEIGHT)), "replay level", 64,
                       "Replay"),
                button("Next", "sprites/Circle", rect((1, 0.5), (ARROW, ARROW), (0, 0), (1, 0.5)), ">", 90,
                       "Next", [{"type": "CanvasGroup"}]),
            ]}


def main():
    with open(PREFAB) as f:
        prefab = json.load(f)
    panel = next(c for c in prefab["children"] if c["name"] == "StartPanel")
    children = [c for c in panel["children"] if c["name"] != "LevelPicker"]
    # Last among the panel's children: drawn over the tip and the hand, and first to take a press.
    panel["children"] = children + [picker()]
    with open(PREFAB, "w") as f:
        f.write(json.dumps(prefab, indent=1) + "\n")


if __name__ == "__main__":
    main()
