"""Fights with a weapon handed over: the pistol, the shotgun, the throwing knives and the axe. The
weapon waits on a crate just ahead of the fight point and flies into the hand as the fight begins;
every tap of the fight then fires it, and once it is spent the hook and the hand go on."""
from kit import add, course, level, roofs_of, fight


def crate(name, position):
    return {"name": name, "id": name[0].lower() + name[1:], "transform": {"position": position, "scale": [0.7, 0.6, 0.7]},
            "components": [{"type": "BoxCollider"},
                           {"type": "MeshRenderer", "mesh": "Box", "materials": ["Presets/City/SandTrim"]}]}


def armed(position, number, enemies, weapon, shots, health=None):
    """A fight point that gives `weapon` with `shots` shots: the weapon lies on a crate a little
    ahead and to the left of the point, where the player sees it fly to the hand. `health` makes
    the point's enemies that much weaker or tougher than the default of 5 blows."""
    wid = f"armed{number}"
    point, extra = fight(wid, position, enemies)
    if health is not None:
        for enemy in extra:
            enemy["overrides"] = {".": {"components": {"Enemy": {"_health": health}}}}
    return point, position, extra + [hand_over(point, wid, position, number, weapon, shots)]


# Where a handed-over weapon waits, from its fight point: on a crate a little ahead and to the left.
WEAPON_PLACE = [-0.8, 0.75, 2.2]


def hand_over(point, wid, position, number, weapon, shots, crate_name="WeaponCrate"):
    """Makes the fight point `point` (id `wid`, at `position`) hand over `weapon` with `shots`
    shots; the weapon waits on a crate where the player sees it fly to the hand. Returns the crate,
    named `crate_name` and the point's number."""
    point["components"][0].update({"_weaponOnPoint": weapon, "_bulletsCount": shots,
                                   "_weaponTransform": f"#{wid}_weapon"})
    point["children"].append({"name": "WeaponPlace", "id": f"{wid}_weapon",
                              "transform": {"position": list(WEAPON_PLACE), "rotation": [0, 90, 0]}})
    return crate(f"{crate_name}{number}", add(position, [WEAPON_PLACE[0], 0.15, WEAPON_PLACE[2]]))


def weapon_level(name, steps, start):
    route, length, beside = course(steps, start)
    return armoury(level(name, route, roofs_of(route, beside), length, walk_speed=0.45, beside=beside))


def armoury(scene):
    """The scene with what its armed fight points need: the weapons' registry and a shot effect
    sized for a muzzle at the eye."""
    # The registry of the weapons' templates and projectile pools, which armed fight points use.
    scene["objects"].append({"prefab": "prefabs/Weapons/WeaponsManager"})
    # The shot effect bursts at a muzzle a hand's length from the eye: small fast sparks, not the
    # big slow ones that read at a distance.
    for obj in scene["objects"]:
        for child in obj.get("children", []):
            if child["name"] == "ShootEffect":
                child["components"][0].update({"startLifetime": [0.08, 0.2], "startSpeed": [3, 7],
                                               "startSize": [0.012, 0.035], "bursts": [{"time": 0, "count": 14}]})
    return scene


def level8():
    # The pistol: ten shots for two enemies coming in one after the other, two bullets for each, a
    # bullet knocking each down; the empty pistol is thrown after them. Then flights and a pull
    # over the rooftops to two more, met with the hook and the hand again.
    return weapon_level("Level8", [
        ("walk", 8), (armed, [(1, 16), (-3, 28)], "Gun", 10, 2), ("walk", 14), ("shoot", 34, 0, 2), ("walk", 10),
        ("pull", 6), ("walk", 12), ("shoot", 42, -4, -3), ("walk", 8), ("fight", [(2, 14), (-2, 24)]), ("walk", 14),
        ("shoot", 36, 3, 2), ("walk", 12)], [0, 10, 0])


def level9():
    # The shotgun: two come at once, side by side, and a third later; a blast of pellets knocks a
    # group down. After a pull and two flights, two more for the hook.
    return weapon_level("Level9", [
        ("walk", 8), (armed, [(-3, 16), (1, 18), (4, 30)], "Shotgun", 6), ("walk", 14), ("shoot", 32, 3, -2),
        ("walk", 10), ("pull", 6), ("walk", 10), ("shoot", 44, -4, 3), ("walk", 8), ("fight", [(-2, 14), (3, 24)]),
        ("walk", 14), ("shoot", 34, 2, -3), ("walk", 12)], [0, 9, 0])


def level10():
    # The throwing knives: a knife at each tap, two for each enemy, each knocking it down again;
    # after the last one the hand is free for the hook, which the second fight, beyond a pull and
    # a long flight down, is for.
    return weapon_level("Level10", [
        ("walk", 8), (armed, [(2, 16), (-2, 24)], "Knife", 8, 2), ("walk", 14), ("shoot", 30, -3, 2),
        ("walk", 10), ("pull", 5), ("walk", 10), ("shoot", 40, 4, -4), ("walk", 8), ("fight", [(-3, 14), (2, 23)]),
        ("walk", 14), ("shoot", 36, -2, 3), ("walk", 12)], [0, 10, 0])


def level11():
    # The axe: three one after the other from the left and the right, two axes for each, tumbling
    # end over end. Over a pull and a long flight down, two more for the hook.
    return weapon_level("Level11", [
        ("walk", 8), (armed, [(-2, 16), (3, 26), (-4, 36)], "Axe", 10, 2), ("walk", 14), ("shoot", 34, 2, 2),
        ("walk", 10), ("pull", 6), ("walk", 12), ("shoot", 46, -3, -5), ("walk", 8), ("fight", [(1, 14), (-3, 24)]),
        ("walk", 14), ("shoot", 36, 3, 2), ("walk", 12)], [0, 10, 0])


LEVELS = (level8, level9, level10, level11)
