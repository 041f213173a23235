"""The route levels: the shot, the pull, and the two together with the head free."""
from kit import course, level, roofs_of


def level1():
    # The shot, again and again: short walks to breathe between flights that grow a little longer.
    route, length, _ = course([
        ("walk", 16), ("shoot", 26, 0, 2), ("walk", 16), ("shoot", 30, 4, -3), ("walk", 14),
        ("shoot", 32, -6, 4), ("walk", 16), ("shoot", 34, 4, -2), ("walk", 14), ("shoot", 36, -2, 3),
        ("walk", 16), ("shoot", 34, 3, -3), ("walk", 18)], [0, 10, 0])
    return level("Level1", route, roofs_of(route), length, tutorial=True, walk_speed=0.45)


def level2():
    # Pulls up onto taller buildings, and longer flights between them.
    route, length, _ = course([
        ("walk", 14), ("pull", 6), ("walk", 16), ("shoot", 48, -4, -4), ("walk", 14), ("pull", 6),
        ("walk", 14), ("shoot", 52, 5, -5), ("walk", 16), ("pull", 5), ("walk", 12),
        ("shoot", 46, -3, 3), ("walk", 14), ("shoot", 54, 2, -6), ("walk", 12), ("pull", 7),
        ("walk", 16), ("shoot", 50, -4, -4), ("walk", 18)], [0, 8, 0])
    return level("Level2", route, roofs_of(route), length, walk_speed=0.45)


def level3():
    # All three, and the head free: walks that look ahead, along the way, or keep their heading.
    route, length, _ = course([
        ("walk", 12, "Forward"), ("shoot", 36, 5, -3), ("walk", 12, "ToWayAlign"), ("pull", 6),
        ("walk", 12, "Forward"), ("shoot", 42, -7, -4), ("walk", 14, "DontRotate"), ("shoot", 38, 4, 3),
        ("walk", 12, "ToWayAlign"), ("pull", 5), ("walk", 14, "Forward"), ("shoot", 50, -3, -6),
        ("walk", 12), ("shoot", 40, 5, 4), ("walk", 12, "ToWayAlign"), ("pull", 6),
        ("walk", 14, "Forward"), ("shoot", 46, -4, -5), ("walk", 16, "DontRotate")], [0, 12, 0])
    return level("Level3", route, roofs_of(route), length, walk_speed=0.45)


LEVELS = (level1, level2, level3)
