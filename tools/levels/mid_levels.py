"""The middle of the campaign: levels that put together two or three things taught before (throws
into a group, the weapons, props and the exploding barrel, chargers and stationary enemies,
hostages, the street), each on its own layout, harder as they go."""
from enemy_levels import POINT_WIND_UP, PREFABS, attracting_hook
from kit import add, course, fight, level, roofs_of
from prop_levels import PROP_LIFT
from weapon_levels import armoury, hand_over

# The enemy component of each kind of figure, which a change of health is made on.
COMPONENTS = {"enemy": "Enemy", "attract": "AttractingEnemy", "point": "EnemyPoint"}


def brawl(position, number, enemies, weapon=None, shots=1, health=None, props=(), hostage=None):
    """A fight point of everything at once: `enemies` are (metres aside, metres ahead) of a plain
    enemy or (kind, metres aside, metres ahead) of any kind; `weapon` with `shots` lies on a crate
    ahead and to the left, as at the weapon levels; `health` is every enemy's (5 blows by
    default); `props` are (prefab, metres aside, metres ahead) lying about; `hostage` is where a
    hostage stands (metres aside, metres ahead), freed when the fight ends. On a roof, keep her
    and every enemy within the roof the walk on from the fight stands on."""
    wid = f"brawl{number}"
    kinds = [e[0] if len(e) == 3 else "enemy" for e in enemies]
    point, figures = fight(wid, position, [tuple(e[-2:]) for e in enemies])
    for figure, kind in zip(figures, kinds):
        figure["prefab"] = PREFABS[kind]
        fields = {}
        if kind == "point":
            fields["_animationKillDelay"] = POINT_WIND_UP
        if health is not None:
            fields["_health"] = health
        if fields:
            figure["overrides"] = {".": {"components": {COMPONENTS[kind]: fields}}}
    extra = list(figures)
    if weapon:
        extra.append(hand_over(point, wid, position, number, weapon, shots))
    extra += [{"prefab": "prefabs/" + prefab, "id": f"{wid}_p{i}", "name": f"{prefab}{number}{i}",
               "transform": {"position": add(position, [dx, PROP_LIFT, dz])}}
              for i, (prefab, dx, dz) in enumerate(props)]
    if hostage:
        point["children"].append({"prefab": "prefabs/Girl", "name": "Hostage",
                                  "transform": {"position": [hostage[0], 0, hostage[1]]},
                                  "overrides": {".": {"components": {"Girl": {"_fightPoint": "#" + wid}}}}})
    return point, position, extra


def mid_level(name, steps, start):
    route, length, beside = course(steps, start)
    scene = level(name, route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside)
    armed = any(wp["components"][0].get("_weaponOnPoint") for wp in route)
    return armoury(scene) if armed else scene


def level17():
    # Throwing one into the others: a group of three walks up shoulder to shoulder, and a body
    # thrown at the nearest knocks its neighbours down; then a lone one ahead of a pair, to be
    # thrown into it. Between the fights long flights, up and down, and pulls onto the towers.
    return mid_level("Level17", [
        ("walk", 8), (brawl, [(-1.2, 24), (0.2, 25.2), (1.4, 24.2)]), ("walk", 12),
        ("shoot", 54, -5, 4), ("walk", 8), ("pull", 7), ("walk", 10),
        (brawl, [(1, 14), (-2, 30), (-0.8, 31.2)]), ("walk", 12),
        ("shoot", 58, 6, -8), ("walk", 8), ("pull", 6), ("walk", 8), ("shoot", 50, -4, -3), ("walk", 8),
        (brawl, [(-0.6, 24), (0.6, 24.6), (3, 36)]), ("walk", 14)], [0, 12, 0])


def level18():
    # The pistol and a hostage: a fight on the roofs to warm up, then down into the street, where
    # four come at the player with a pistol to hand and the hostage is held behind them.
    return mid_level("Level18", [
        ("walk", 8), (brawl, [(-2, 14), (2.5, 24)]), ("walk", 12), ("shoot", 40, 3, -3), ("walk", 10),
        ("pull", 6), ("walk", 10), ("shoot", 36, -2, -17), ("walk", 8),
        (brawl, [(-3, 13), (3, 23), (-1, 33), (2, 43)], "Gun", 12, 2, (), (1.5, 45)), ("walk", 12),
        ("shoot", 40, -3, 12), ("walk", 12), ("shoot", 44, 4, 2), ("walk", 14)], [0, 14, 0])


def level19():
    # The shotgun among stationary enemies, and an exploding barrel: a stationary one winds up in
    # front of a group the shotgun knocks down; later another in front of a group walking up past
    # a red barrel, which, hooked and thrown, takes the group out.
    return mid_level("Level19", [
        ("walk", 8),
        (brawl, [("point", -1.5, 8), ("enemy", -1.5, 20), ("enemy", 0, 21), ("enemy", 1.5, 20)], "Shotgun", 8),
        ("walk", 12), ("shoot", 46, -4, 5), ("walk", 8), ("pull", 6), ("walk", 10),
        (brawl, [("point", 1.5, 8), ("enemy", -1, 24), ("enemy", 0.3, 25.4), ("enemy", 1.5, 24.2), ("enemy", 4, 38)],
         None, 1, None, [("ExplosiveBarrel", -1.5, 7), ("Crate", 2.2, 7.5)]),
        ("walk", 12), ("shoot", 50, 5, -6), ("walk", 12), ("shoot", 40, -3, 3), ("walk", 14)], [0, 9, 0])


def level20():
    # Throwing knives against chargers: the knives knock them down before they come near; then a
    # pull towards a charger struck where it stands, and chargers among walkers with the hand
    # alone.
    return mid_level("Level20", [
        ("walk", 8), (brawl, [("attract", -2, 18), ("attract", 2.5, 24), ("enemy", 0, 30)], "Knife", 8, 2),
        ("walk", 12), ("shoot", 48, 3, 3), ("walk", 8), (attracting_hook, 6), ("walk", 10),
        ("shoot", 44, -4, -4), ("walk", 8),
        (brawl, [("enemy", -3, 14), ("attract", 3, 25), ("attract", -2, 36), ("enemy", 1, 45)]), ("walk", 14)],
        [0, 11, 0])


def level21():
    # Crates and vases, then the axe among them: three come past props to throw, and after a pull
    # and a long flight the axes for four more, with crates and a vase still lying about.
    return mid_level("Level21", [
        ("walk", 8),
        (brawl, [(-3, 16), (3, 28), (0, 40)], None, 1, None,
         [("Vase", -1.5, 6), ("Crate", 1.8, 6.5), ("Barrel", 0.5, 8), ("Vase", 2.6, 7.2)]),
        ("walk", 12), ("shoot", 42, -3, 4), ("walk", 10), ("pull", 7), ("walk", 8), ("shoot", 52, 5, -5), ("walk", 10),
        (brawl, [(-2, 16), (3, 24), (-4, 33), (1, 42)], "Axe", 8, 2,
         [("Crate", -1.8, 6.5), ("Vase", 1.5, 6), ("Crate", 2.4, 8)]),
        ("walk", 12), ("shoot", 40, -2, -4), ("walk", 14)], [0, 10, 0])


def level22():
    # Down in the street: a roof fight with a charger, a long drop to the street, where chargers
    # and a walker come between crates, a vase and a red barrel; back up, a pull, and a last fight
    # of a stationary enemy, a charger and a walker.
    return mid_level("Level22", [
        ("walk", 8), (brawl, [("enemy", -2, 14), ("attract", 2, 26), ("enemy", 0, 38)]), ("walk", 10),
        ("shoot", 34, 0, -13), ("walk", 10),
        (brawl, [("attract", -3, 14), ("enemy", 2, 30), ("attract", -1, 42)], None, 1, None,
         [("Crate", -2, 6.5), ("ExplosiveBarrel", 1.8, 7), ("Vase", 0.5, 8.5), ("Crate", 3, 9)]),
        ("walk", 10), ("shoot", 44, 3, 14), ("walk", 10), ("pull", 6), ("walk", 8), ("shoot", 46, -3, -3), ("walk", 8),
        (brawl, [("point", 1.5, 8), ("attract", -1, 22), ("enemy", 3, 34)]), ("walk", 14)], [0, 13, 0])


def level23():
    # Two weapons and a hostage: the shotgun on the first roof, a street fight with the hand and
    # a barrel, a pull towards an enemy, and the axe for the last four, who hold the hostage.
    return mid_level("Level23", [
        ("walk", 8), (brawl, [(-2, 15), (2, 18), (0, 26)], "Shotgun", 5), ("walk", 12),
        ("shoot", 46, 4, 3), ("walk", 8), ("pull", 6), ("walk", 10), ("shoot", 40, -4, -21), ("walk", 8),
        (brawl, [("enemy", -3, 13), ("attract", 3, 18), ("enemy", -1, 24), ("point", 1.5, 8)], None, 1, None,
         [("ExplosiveBarrel", -1.8, 7), ("Crate", 2.4, 7.5)]),
        ("walk", 8), ("shoot", 36, -2, 13), ("walk", 10), ("hook", 5), ("walk", 10), ("shoot", 44, 3, -3),
        ("walk", 8),
        (brawl, [("enemy", -2, 14), ("attract", 3, 24), ("enemy", -0.5, 34), ("enemy", 1.5, 35.2)], "Axe", 8, 2,
         (), (1.5, 38)),
        ("walk", 14)], [0, 12, 0])


LEVELS = (level17, level18, level19, level20, level21, level22, level23)
