"""Fights with props lying about: crates and a vase to throw, a barrel that rolls, and an
exploding barrel for a group that walks up together."""
from kit import add, course, fight, level, roofs_of

# What lies on the roof of a fight, and how far each prefab's root sits above the roof (a prop's
# root is at its foot; a hair above, so it settles instead of starting inside the roof).
PROP_LIFT = 0.02


def prop_fight(pos, number, enemies, props):
    """A fight point as `fight` makes it, with props lying on its roof: `props` is a list of
    (prefab, metres aside, metres ahead) from the point."""
    wid = f"propfight{number}"
    point, figures = fight(wid, pos, enemies)
    lying = [{"prefab": "prefabs/" + prefab, "id": f"{wid}_p{i}", "name": f"{prefab}{number}{i}",
              "transform": {"position": add(pos, [dx, PROP_LIFT, dz])}}
             for i, (prefab, dx, dz) in enumerate(props)]
    return point, pos, figures + lying


def level12():
    # Crates to throw: two enemies on the first roof with two crates and a vase at the player's
    # feet, then three with crates and a rolling barrel. A thrown crate knocks an enemy down, and
    # an enemy lying in the way of a crate dies of it.
    route, length, beside = course([
        ("walk", 8), (prop_fight, [(-2, 24), (3, 34)], [("Crate", -1.6, 6.5), ("Crate", 1.8, 7.5), ("Vase", 0.9, 6)]),
        ("walk", 14), ("shoot", 30, 0, 2), ("walk", 10),
        (prop_fight, [(-3, 16), (2, 28), (-1, 40)], [("Crate", -1.8, 6.5), ("Barrel", 1.8, 7), ("Crate", 1, 8.5)]),
        ("walk", 12), ("shoot", 40, -3, 3), ("walk", 10), ("pull", 6), ("walk", 14)], [0, 10, 0])
    return level("Level12", route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside)


def level13():
    # The exploding barrel: three walk up shoulder to shoulder past a red barrel; hooked and thrown
    # into them it takes out the group. After a flight, a group of three and a straggler, with a
    # second barrel, a vase and a crate; over a flight and a pull, a last group and a last barrel.
    route, length, beside = course([
        ("walk", 8),
        (prop_fight, [(-1, 20), (0.3, 21.4), (1.5, 20.2)], [("ExplosiveBarrel", 1.5, 7), ("Crate", -1.7, 6.5)]),
        ("walk", 14), ("shoot", 32, 3, -2), ("walk", 10),
        (prop_fight, [(-2, 19), (-0.7, 20.4), (0.6, 19.2), (4, 28)],
         [("ExplosiveBarrel", -1.5, 7), ("Vase", 1.6, 6), ("Crate", 2.2, 7.5)]),
        ("walk", 12), ("shoot", 44, -4, 4), ("walk", 10), ("pull", 6), ("walk", 10),
        (prop_fight, [(-1, 20), (0.3, 21.4), (1.5, 20.2)], [("ExplosiveBarrel", 1.5, 7), ("Vase", -1.6, 6)]),
        ("walk", 16)], [0, 10, 0])
    return level("Level13", route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside)


LEVELS = (level12, level13)
