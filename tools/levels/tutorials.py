"""The fight tutorials' interface objects, added below a level's interface (`with_tutorial`).
Each is drawn under the other interface elements; nothing in it takes a press, so the tap still
reaches the tap area beneath."""
from kit import shoot_tutorial  # noqa: F401  (the shooting tutorial lives with the level builder)

TIP = {"type": "Text", "fontSize": 76, "fontStyle": "Bold", "alignment": "MiddleCenter", "outline": True,
       "outlineColor": [0.12, 0.1, 0.18, 1], "outlineWidth": 5}
FULL = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
# The tap ray passes what a person cannot tap: dead bones, the hook's own layer, walking capsules.
IGNORE = [9, 10, 12]


def tip(text, active=True):
    return {"name": "Tip", "active": active, "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.76], "anchorMax": [0.5, 0.76], "sizeDelta": [1000, 140]},
        dict(TIP, text=text)]}


def pointer(active=False):
    return {"name": "Hand", "active": active,
            "components": [{"type": "Animator", "controller": "animators/UiPointer", "unscaledTime": True},
                           {"type": "Pointer"}],
            "children": [{"name": "Icon", "components": [
                {"type": "RectTransform", "sizeDelta": [170, 170], "pivot": [0.4, 0.9]},
                {"type": "Image", "sprite": "sprites/Hand", "raycastTarget": False}]}]}


def fight_tutorial():
    """Tap an enemy, then tap to throw it: the shade (with the tip) and the pointer are its two
    panels, shown and hidden together."""
    return [{"name": "FightTutorial", "id": "fightTut",
             "components": [dict(FULL), {"type": "FightTutorial", "_pointer": "#fightTut/Hand",
                                         "_textTip": "#fightTut/Shade/Tip", "_ignoreRaycast": IGNORE}],
             "children": [
                 {"name": "Shade", "components": [
                     dict(FULL), {"type": "Image", "color": [0.05, 0.06, 0.15, 0.25], "raycastTarget": False},
                     {"type": "Animator", "controller": "animators/UiPanel", "unscaledTime": True}],
                  "children": [tip("TAP ON AN ENEMY!")]},
                 pointer()]}]


def attract_tutorial():
    """Strike the charging enemy: the pointer and the tip, shown when time stops."""
    return [{"name": "AttractEnemyTutorial", "id": "attractTut",
             "components": [dict(FULL), {"type": "AttractEnemyTutorial", "_pointer": "#attractTut/Hand",
                                         "_textTip": "#attractTut/Tip", "_ignoreRaycast": IGNORE}],
             "children": [tip("TAP HIM TO STRIKE!", active=False), pointer()]}]


def with_tutorial(scene, children):
    """The scene with `children` added below its level interface."""
    ui = next(o for o in scene["objects"] if o.get("id") == "ui")
    ui["children"] = ui.get("children", []) + children
    return scene
