"""The first fights: on the roofs, towards an enemy, and down in the street."""
from kit import course, level, roofs_of
from tutorials import fight_tutorial, with_tutorial


def hostage(route, position):
    """A hostage at the route's last fight point, `position` from it (beyond the enemies, in view):
    she is freed when that fight ends."""
    last = [wp for wp in route if wp["components"][0]["type"] == "FightPoint"][-1]
    last["children"].append({"prefab": "prefabs/Girl", "name": "Hostage", "transform": {"position": position},
                             "overrides": {".": {"components": {"Girl": {"_fightPoint": "#" + last["id"]}}}}})


def level4():
    # The first fights, a few steps onto the first roof: one enemy comes straight at the player, to
    # be hooked and thrown; after a flight, two from either side, the second further off, so there
    # is time to throw the first before the second attacks. The route goes on after each fight.
    route, length, beside = course([
        ("walk", 8), ("fight", [(1, 14)]), ("walk", 18), ("shoot", 30, 0, 2), ("walk", 10),
        ("fight", [(-3, 13), (4, 22)]), ("walk", 14), ("shoot", 32, 3, -2), ("walk", 16)], [0, 10, 0])
    scene = level("Level4", route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside)
    return with_tutorial(scene, fight_tutorial())  # it teaches the first fight point


def level5():
    # The pull towards an enemy: in slow motion the hand strikes first, and the next tap finishes
    # it. Fights of two and of three enemies around it, coming from the left and the right.
    route, length, beside = course([
        ("walk", 8), ("fight", [(-2, 13), (3, 20)]), ("walk", 14), ("hook", 6), ("walk", 14),
        ("shoot", 34, -3, -3), ("walk", 10), ("fight", [(3, 12), (-4, 20), (2, 29)]), ("walk", 14),
        ("shoot", 36, 4, 2), ("walk", 16)], [0, 9, 0])
    return level("Level5", route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside)


def level6():
    # Down into the street: a fight on the roof, a long shot down to the street, where three come
    # at the player between the buildings, a hostage behind them, then a shot back up onto the roofs.
    route, length, beside = course([
        ("walk", 8), ("fight", [(2, 13), (-3, 21)]), ("walk", 12), ("shoot", 30, 0, -10), ("walk", 8),
        ("fight", [(-3, 12), (4, 19), (-1, 27)]), ("walk", 6), ("shoot", 34, 2, 11), ("walk", 14),
        ("shoot", 34, -3, -2), ("walk", 16)], [0, 10, 0])
    hostage(route, [2, 0, 25])
    return level("Level6", route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside)


def level7():
    # All of it: four on the first roof, a pull towards an enemy, a fight in the street, and a last
    # fight of three on the roofs before the end, with a hostage to free. The walk on from the first
    # fight is long enough that its furthest two stand on its roof, not inside the next building.
    route, length, beside = course([
        ("walk", 8), ("fight", [(-3, 12), (3, 19), (-5, 27), (5, 35)]), ("walk", 30), ("hook", 5),
        ("walk", 12), ("shoot", 30, 2, -15), ("walk", 8), ("fight", [(3, 12), (-3, 20)]), ("walk", 6),
        ("shoot", 34, -2, 12), ("walk", 10), ("fight", [(-2, 13), (4, 20), (-4, 28)]), ("walk", 16)],
        [0, 10, 0])
    hostage(route, [1.5, 0, 24])
    return level("Level7", route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside)


LEVELS = (level4, level5, level6, level7)
