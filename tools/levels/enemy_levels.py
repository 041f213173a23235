"""The enemy variants: the enemy that charges once hooked, taught in Level14, and the stationary
enemy that any tap strikes, among the others in Level15 and Level16."""
from kit import course, fight, hook_enemy, level, roofs_of
from tutorials import attract_tutorial, with_tutorial

# How long a stationary enemy winds up before it strikes (game s): time for a person to see it
# and tap, where the enemy's own default of 1 s is gone before a fight's first tap counts.
POINT_WIND_UP = 2.5
PREFABS = {"enemy": "prefabs/Enemy", "attract": "prefabs/AttractingEnemy", "point": "prefabs/EnemyPoint"}


def variant_fight(position, number, enemies):
    """A fight point whose enemies are of the kinds given: [(kind, metres aside, metres ahead)]."""
    point, extra = fight(f"vfight{number}", position, [(dx, dz) for _, dx, dz in enemies])
    for figure, (kind, _, _) in zip(extra, enemies):
        figure["prefab"] = PREFABS[kind]
        if kind == "point":
            figure["overrides"] = {".": {"components": {"EnemyPoint": {"_animationKillDelay": POINT_WIND_UP}}}}
    return point, position, extra


def attracting_hook(position, number, up):
    """The pull towards an enemy, whose enemy is an attracting one: it stands within the hand's
    reach when the pull stops, so the strike needs no hook."""
    point, figure, end = hook_enemy(f"ahook{number}", position, up)
    figure["prefab"] = PREFABS["attract"]
    return point, end, [figure]


def centred(scene, length):
    """Moves the whole level back by half its length, so the route runs through the city's origin.
    A position's finest step grows with its distance from the origin (1.5e-5 m past 128 m, more
    than the 1e-5 m in which a hook coming home or a body reaching the hand once had to arrive): a
    long level keeps every fight within about 110 m of the origin, as fine as a short level's."""
    back = -round(length / 2)
    for obj in scene["objects"]:
        if obj.get("id") == "ui":
            continue
        transform = obj.setdefault("transform", {})
        position = transform.get("position", [0.0, 0.0, 0.0])
        transform["position"] = [position[0], position[1], position[2] + back]
    return scene


def level14():
    # The attract fight, taught: a lone enemy at the far end of the roof, to be hooked; it charges
    # by itself, the game slows, and the tutorial stops time for the strike once it is within
    # reach. Then the same among others, without help, and after a pull two chargers, one behind
    # the other.
    route, length, beside = course([
        ("walk", 8), (variant_fight, [("attract", 0, 24)]), ("walk", 16), ("shoot", 32, 2, -2), ("walk", 10),
        (variant_fight, [("enemy", -3, 13), ("attract", 3, 24)]), ("walk", 16), ("pull", 5), ("walk", 12),
        (variant_fight, [("attract", -2, 18), ("attract", 3, 34)]), ("walk", 14)], [0, 10, 0])
    scene = level("Level14", route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside)
    return centred(with_tutorial(scene, attract_tutorial()), length)


def level15():
    # Stationary enemies: two that wind up as the fight starts (one tap strikes), then a mixed fight
    # with one of them in front of a walker and a charger further off.
    route, length, beside = course([
        ("walk", 8), (variant_fight, [("point", -1.5, 8), ("point", 1.5, 9.5)]), ("walk", 12), ("shoot", 30, -2, 2),
        ("walk", 8), (variant_fight, [("point", 0, 8), ("enemy", 3, 13), ("attract", -3, 24)]), ("walk", 14),
        ("shoot", 32, 3, -2), ("walk", 10), (variant_fight, [("point", 1.5, 8), ("enemy", -3, 16), ("enemy", 3, 30)]),
        ("walk", 22)], [0, 10, 0])
    scene = level("Level15", route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside)
    return centred(scene, length)


def level16():
    # All of them: two chargers one after the other, a pull towards a charger that is struck where
    # it stands, a fight of a stationary enemy with two walkers, and after a last flight a
    # stationary enemy with a charger.
    route, length, beside = course([
        ("walk", 8), (variant_fight, [("attract", -3, 20), ("attract", 3, 27)]), ("walk", 20),
        (attracting_hook, 6), ("walk", 12), ("shoot", 32, -2, -3), ("walk", 8),
        (variant_fight, [("point", 1, 8), ("enemy", -3, 13), ("enemy", 3, 25)]), ("walk", 12),
        ("shoot", 34, 3, 2), ("walk", 8), (variant_fight, [("point", 1.5, 8), ("attract", -2, 24)]),
        ("walk", 14)], [0, 10, 0])
    scene = level("Level16", route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside)
    return centred(scene, length)


LEVELS = (level14, level15, level16)
