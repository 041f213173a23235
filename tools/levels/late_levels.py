"""The late campaign: everything taught so far, mixed, with more enemies, longer routes and less
time to aim, rising to the finale of Level30. Each level keeps its own shape of route: a relay of
long flights, a street run, a climb, a descent, a zigzag, a gauntlet of fights, and the finale."""
from enemy_levels import POINT_WIND_UP, PREFABS, attracting_hook, centred
from fight_levels import hostage
from kit import add, course, fight, level, roofs_of
from prop_levels import PROP_LIFT
from weapon_levels import armoury, hand_over

# The component each enemy prefab carries, for tuning it in the scene.
ENEMY_COMPONENT = {"enemy": "Enemy", "attract": "AttractingEnemy", "point": "EnemyPoint"}
# A runner is an ordinary enemy that walks at the pace of a jog instead of a stroll (3 m/s): the
# late fights come at the player faster, so a tap that comes late is a tap too late.
RUNNER_SPEED = 4.2


def brawl(position, number, enemies, props=(), weapon=None, shots=0, health=None):
    """A fight point of everything at once: `enemies` are (kind, metres aside, metres ahead) with
    kind "enemy", "runner", "attract" or "point"; `props` lie on its roof as (prefab, aside,
    ahead); `weapon` with `shots` waits on a crate ahead and to the left, as the armed fights
    hand it over. `health` makes the walkers and runners that much weaker or tougher than the
    default of 5 blows (a bullet or a knife is one)."""
    wid = f"brawl{number}"
    point, figures = fight(wid, position, [(dx, dz) for _, dx, dz in enemies])
    for figure, (kind, _, _) in zip(figures, enemies):
        base = "enemy" if kind == "runner" else kind
        figure["prefab"] = PREFABS[base]
        tuning = {}
        if health is not None and base == "enemy":
            tuning["_health"] = health
        if kind == "runner":
            tuning["_speed"] = RUNNER_SPEED
        if kind == "point":
            tuning["_animationKillDelay"] = POINT_WIND_UP
        if tuning:
            figure["overrides"] = {".": {"components": {ENEMY_COMPONENT[base]: tuning}}}
    extra = list(figures)
    extra += [{"prefab": "prefabs/" + prefab, "id": f"{wid}_p{i}", "name": f"{prefab}{number}{i}",
               "transform": {"position": add(position, [dx, PROP_LIFT, dz])}}
              for i, (prefab, dx, dz) in enumerate(props)]
    if weapon:
        extra.append(hand_over(point, wid, position, number, weapon, shots, "LateCrate"))
    return point, position, extra


def late_level(name, steps, start, time_to_shoot, finale_hostage=None):
    """A late level: `time_to_shoot` is the game seconds from the start of an aim to the fall,
    shorter than the early levels' 3.5 s, so the lit point has to be taken at once."""
    route, length, beside = course(steps, start)
    if finale_hostage:
        hostage(route, finale_hostage)
    scene = level(name, route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside)
    for obj in scene["objects"]:
        for component in obj.get("components", []):
            if component["type"] == "PlayerSettings":
                component["_timeToShoot"] = time_to_shoot
    if any(step[0] is brawl and len(step) > 3 and step[3] for step in steps):
        scene = armoury(scene)
    return centred(scene, length)


def level24():
    # A relay of long flights between high roofs, each ring further aside: a pistol fight of
    # four, a pull towards an enemy, chargers among runners, and two that wind up at the end.
    return late_level("Level24", [
        ("walk", 10), (brawl, [("enemy", 2, 16), ("enemy", -3, 29), ("enemy", 4, 42), ("enemy", -2, 55)], (),
                       "Gun", 12, 2),
        ("walk", 22), ("shoot", 42, 6, 2), ("walk", 8), ("hook", 6), ("walk", 12), ("shoot", 42, -7, -4),
        ("walk", 8), (brawl, [("runner", -3, 14), ("attract", 3, 26), ("enemy", -4, 36)]), ("walk", 12),
        ("shoot", 40, 5, 3), ("walk", 8), (brawl, [("point", -1.5, 8), ("point", 1.5, 9.5), ("runner", 0, 28)]),
        ("walk", 12)], [0, 12, 0], time_to_shoot=3.0)


def level25():
    # A street run: crates on the first roof, a long shot down into the street where three walk
    # up shoulder to shoulder past a red barrel with a runner behind, back up onto the roofs, and
    # a shotgun for the last group.
    return late_level("Level25", [
        ("walk", 8), (brawl, [("enemy", -2, 16), ("enemy", 3, 34), ("point", -1.5, 8)],
                      [("Vase", 1.2, 6)]),
        ("walk", 28), ("shoot", 36, 3, -10), ("walk", 8),
        (brawl, [("enemy", -1, 19), ("enemy", 0.3, 20.4), ("enemy", 1.5, 19.2), ("enemy", 4, 46)],
         [("ExplosiveBarrel", 1.5, 7), ("Crate", -1.7, 6.5)]),
        ("walk", 16), ("shoot", 38, -4, 12), ("walk", 10),
        (brawl, [("runner", -3, 16), ("enemy", 2, 18), ("runner", 4, 30)], (), "Shotgun", 6),
        ("walk", 14), ("shoot", 42, 6, 2), ("walk", 8),
        (brawl, [("point", -1.5, 8), ("point", 1.5, 9.5), ("enemy", 0, 26)]), ("walk", 16)], [0, 10, 0],
        time_to_shoot=2.9)


def level26():
    # The climb: pull after pull up a street of ever taller buildings, knives on the way, a pull
    # towards a charger, stationary enemies among runners, and a last long shot up to the top.
    return late_level("Level26", [
        ("walk", 8), ("pull", 6), ("walk", 10),
        (brawl, [("enemy", 2, 16), ("enemy", -2, 28), ("enemy", 3, 39)], (), "Knife", 9, 2),
        ("walk", 30), ("pull", 6), ("walk", 8), (attracting_hook, 6), ("walk", 10),
        (brawl, [("point", -1.5, 8), ("enemy", 3, 18), ("point", 1.5, 10), ("attract", -3, 30)]),
        ("walk", 10), ("shoot", 44, -5, 4), ("walk", 8),
        (brawl, [("runner", -3, 14), ("enemy", 3, 26), ("enemy", -1, 38)]), ("walk", 10),
        ("shoot", 40, 4, 3), ("walk", 8), (brawl, [("point", -1.5, 8), ("runner", 2, 20)]), ("walk", 10)],
        [0, 6, 0], time_to_shoot=2.8)


def level27():
    # The descent: from the highest roof of the city down, flight by flight, an axe at the top,
    # a charger on a lower roof, a barrel for a group, and at the bottom the street.
    return late_level("Level27", [
        ("walk", 8), (brawl, [("enemy", -2, 15), ("enemy", 3, 28), ("enemy", -4, 41), ("enemy", 2, 54)], (),
                      "Axe", 10, 2),
        ("walk", 16), ("shoot", 46, 6, -8), ("walk", 8), (attracting_hook, 5), ("walk", 10),
        ("shoot", 44, -6, -9), ("walk", 8),
        (brawl, [("enemy", -2, 20), ("enemy", -0.7, 21.4), ("enemy", 0.6, 20.2), ("attract", 4, 40)],
         [("ExplosiveBarrel", -1.5, 7), ("Crate", 2.2, 7.5)]),
        ("walk", 10), ("shoot", 40, 4, -18), ("walk", 8),
        (brawl, [("point", 1, 8), ("runner", -3, 16), ("runner", 3, 36), ("enemy", -2, 44)]), ("walk", 12)],
        [0, 30, 0], time_to_shoot=2.5)


def level28():
    # A zigzag: every flight swings far to the other side; a pistol for four, two chargers with
    # a walker, a barrel among a group, and three that wind up at once.
    return late_level("Level28", [
        ("walk", 8), (brawl, [("enemy", 3, 16), ("enemy", -3, 29), ("enemy", 2, 42), ("enemy", -4, 55)], (),
                      "Gun", 12, 2),
        ("walk", 20), ("shoot", 44, 8, 3), ("walk", 8),
        (brawl, [("runner", 3, 14), ("attract", -3, 28), ("attract", 3, 40)]),
        ("walk", 10), ("shoot", 46, -9, -3), ("walk", 8),
        (brawl, [("enemy", -1, 20), ("enemy", 0.3, 21.4), ("enemy", 1.5, 20.2), ("runner", -4, 50)],
         [("ExplosiveBarrel", 1.5, 7), ("Crate", -1.7, 6.5)]),
        ("walk", 10), ("shoot", 44, 8, 4), ("walk", 8),
        (brawl, [("point", -2, 8), ("point", 0, 9.5), ("point", 2, 8.5), ("runner", 1, 26)]), ("walk", 16)],
        [0, 12, 0], time_to_shoot=2.4)


def level29():
    # The gauntlet: fight after fight with hardly a walk between, a shotgun, two pulls towards
    # enemies, crates to throw, and a street fight before the last climb.
    return late_level("Level29", [
        ("walk", 6), (brawl, [("runner", -3, 16), ("runner", 2, 20), ("enemy", 4, 27)], (), "Shotgun", 6),
        ("walk", 18), ("hook", 6), ("walk", 8),
        (brawl, [("point", 1.5, 8), ("runner", -3, 18), ("attract", 3, 26)]),
        ("walk", 8), ("shoot", 44, -6, -16), ("walk", 6),
        (brawl, [("runner", 3, 20), ("enemy", -3, 32), ("enemy", -1, 43)],
         [("Crate", -1.6, 6.5), ("Barrel", 1.8, 7), ("Crate", 1, 8.5)], None, 0, 2),
        ("walk", 8), ("shoot", 42, 5, 14), ("walk", 6), (attracting_hook, 6), ("walk", 8),
        (brawl, [("runner", -3, 14), ("point", 1.5, 9), ("runner", 3, 24), ("enemy", -4, 34)]), ("walk", 10)],
        [0, 10, 0], time_to_shoot=2.3)


def level30():
    # The finale: the whole city. A pull towards an enemy and four with a pistol on the first
    # roofs, a barrel and a group down in the street, chargers back up on the roofs, and the last
    # fight of everything, with the hostage waiting behind it.
    return late_level("Level30", [
        ("walk", 8), ("hook", 6), ("walk", 8),
        (brawl, [("enemy", 3, 16), ("enemy", -3, 29), ("enemy", -2, 42), ("enemy", 4, 55)], (), "Gun", 12, 2),
        ("walk", 24), ("shoot", 40, 5, -18), ("walk", 6),
        (brawl, [("enemy", -1, 19), ("enemy", 0.3, 20.4), ("enemy", 1.5, 19.2), ("runner", -4, 42)],
         [("ExplosiveBarrel", 1.5, 7), ("Crate", -1.7, 6.5)]),
        ("walk", 8), ("shoot", 40, -6, 14), ("walk", 6),
        (brawl, [("runner", 3, 14), ("attract", -3, 28), ("attract", 3, 40)]),
        ("walk", 6), ("shoot", 40, 7, 3), ("walk", 6),
        (brawl, [("point", -1.5, 8), ("runner", 3, 15), ("point", 1.5, 9.5), ("runner", -3, 26),
                 ("attract", 2, 34), ("enemy", -4, 40)]),
        ("walk", 10)], [0, 12, 0], time_to_shoot=2.2, finale_hostage=[1.5, 0, 44])


LEVELS = (level24, level25, level26, level27, level28, level29, level30)
