#!/usr/bin/env python3
"""The pieces levels are made of: the city's colours, buildings and streets, the waypoints of a
route, and `course`, which lays a route out from a list of steps. The level groups
(route_levels.py, fight_levels.py, ...) build their scenes from these; make_levels.py writes them.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))

CITY = {  # wall colour, trim colour (a shade darker)
    "Sand": ("#D9C3A0", "#B39B78"), "Teal": ("#8CC7C0", "#66A29B"), "Salmon": ("#E8A392", "#C27E6E"),
    "Lilac": ("#B9A7D6", "#9582B3"), "Mint": ("#A9D8B0", "#83B38B"), "Street": ("#8E939E", "#6F747F"),
}
# The street's own surfaces and the buildings' fittings: cool greys and slate blues, so the
# pastel walls and the enemies' outfits stay what the eye finds first.
FITTINGS = {
    "Road": "#5C616C", "Marking": "#D8DADF", "Pavement": "#98968F", "Kerb": "#7E8088",
    "Window": "#7492B3", "WindowDark": "#62809F", "Metal": "#8F98A3", "MetalDark": "#6C7480",
    "Tank": "#9A8570", "TankDark": "#7B6957",
}
# The other parts of the city, each a set of wall colours standing in, one for one, for the five
# pastels above (a level's look picks its part): muted, so that no wall is an enemy's outfit.
DISTRICTS = {
    "OldTown": {"Sand": "OldBrick", "Teal": "OldOchre", "Salmon": "OldPlaster", "Lilac": "OldSage", "Mint": "OldUmber"},
    "Harbour": {"Sand": "PortSlate", "Teal": "PortRust", "Salmon": "PortChalk", "Lilac": "PortSea", "Mint": "PortSail"},
    "Business": {"Sand": "OfficeSteel", "Teal": "OfficeGlass", "Salmon": "OfficeStone", "Lilac": "OfficeGraphite",
                 "Mint": "OfficeIce"},
    "Suburb": {"Sand": "HomePeach", "Teal": "HomeButter", "Salmon": "HomeSky", "Lilac": "HomeRose",
               "Mint": "HomePistachio"},
}
DISTRICT_WALLS = {
    "OldBrick": "#B8846F", "OldOchre": "#D0B98C", "OldPlaster": "#E2D6C1", "OldSage": "#A8B69B", "OldUmber": "#A58E7E",
    "PortSlate": "#8C9FB2", "PortRust": "#B28878", "PortChalk": "#DAD7CE", "PortSea": "#88B0AA", "PortSail": "#CCBE9F",
    "OfficeSteel": "#A5B0BC", "OfficeGlass": "#8FAAC0", "OfficeStone": "#BFBAB0", "OfficeGraphite": "#878E98",
    "OfficeIce": "#BCCBD3",
    "HomePeach": "#EDC4AC", "HomeButter": "#E6DCAC", "HomeSky": "#AFCBE1", "HomeRose": "#E2B5C0",
    "HomePistachio": "#C5D9AB",
}
# Windows after dark: the lit ones glow a pale warm white (never the lit point's yellow-orange),
# the others only a faint blue. Colour and glow ("_EmissionColor").
GLOWS = {
    "WindowLit": ("#56647A", "#7F6A45"), "WindowEvening": ("#5A6E8C", "#4A3F2C"),
    "WindowNight": ("#3D4B63", "#141C2C"),
}
# The high sun lights a roof about a third brighter than a wall, so a roof that is to look a shade
# lighter than its walls on screen (and not burn out to white) is painted a little darker.
ROOF_SHADE = 0.8
STOREY = 3.2  # metres from floor to floor: the rows of windows
ROAD_HALF = 4  # a road's half width: two lanes, the cars 2 m either side of its middle
PAVEMENT = 3  # the pavement between a road and the buildings beyond it


def shade(colour, factor):
    rgb = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{min(255, round(c * factor)):02X}" for c in rgb)


def write_json(path, data):
    with open(path, "w") as f:
        json.dump(data, f)
        f.write("\n")


def write_city():
    folder = os.path.join(ROOT, "assets", "Presets", "City")
    os.makedirs(folder, exist_ok=True)
    for name, (wall, trim) in CITY.items():
        for suffix, colour in (("", wall), ("Roof", shade(wall, ROOF_SHADE)), ("Trim", trim)):
            write_json(os.path.join(folder, name + suffix + ".json"), {"_Color": colour})
    for name, colour in FITTINGS.items():
        write_json(os.path.join(folder, name + ".json"), {"_Color": colour})
    for name, wall in DISTRICT_WALLS.items():
        for suffix, colour in (("", wall), ("Roof", shade(wall, ROOF_SHADE)), ("Trim", shade(wall, 0.82))):
            write_json(os.path.join(folder, name + suffix + ".json"), {"_Color": colour})
    for name, (colour, glow) in GLOWS.items():
        write_json(os.path.join(folder, name + ".json"), {"_Color": colour, "_EmissionColor": glow})


def save_mesh(folder, name, lines):
    """Writes the mesh `name` of OBJ `lines` into `folder` unless it is there already as it stands
    (so the scenes that share a mesh leave its file alone); returns its asset path."""
    text = "\n".join(lines) + "\n"
    path = os.path.join(folder, name + ".obj")
    if not os.path.exists(path) or open(path).read() != text:
        with open(path, "w") as f:
            f.write(text)
    return "meshes/City/" + name


def write_obj(name, quads):
    """A flat mesh under assets/meshes/City of quads facing -z, each four (x, y) corners, written
    when a scene first asks for it; returns its asset path."""
    folder = os.path.join(ROOT, "assets", "meshes", "City")
    os.makedirs(folder, exist_ok=True)
    lines = ["# made by tools/levels/kit.py", "vn 0 0 -1"]
    for i, quad in enumerate(quads):
        lines += [f"v {x:.4f} {y:.4f} 0" for x, y in quad]
        lines.append("f " + " ".join(f"{4 * i + k + 1}//1" for k in range(4)))
    return save_mesh(folder, name, lines)


def window_grid(cols, rows):
    """A facade's windows: cols x rows panes on a unit square (x -0.5..0.5, y 0..1), facing -z.
    Scaled to a wall, every pane keeps its share of its storey, so windows of one size read alike
    on walls of any size."""
    quads = []
    for c in range(cols):
        for r in range(rows):
            x0, x1 = (c + 0.2) / cols - 0.5, (c + 0.8) / cols - 0.5
            y0, y1 = (r + 0.25) / rows, (r + 0.8) / rows
            quads.append([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
    return write_obj(f"Windows{cols}x{rows}", quads)


def dashes(count):
    """A road's broken middle line: `count` dashes along a unit length (z 0..1, as y before the
    turn that lays it flat), each half of its stretch."""
    quads = [[(-0.5, (i + 0.25) / count), (0.5, (i + 0.25) / count), (0.5, (i + 0.75) / count),
              (-0.5, (i + 0.75) / count)] for i in range(count)]
    return write_obj(f"Dashes{count}", quads)


def node(name, position, **extra):
    obj = {"name": name, "transform": {"position": [float(v) for v in position]}}
    obj.update(extra)
    return obj


def add(a, b):
    return [a[i] + b[i] for i in range(3)]


def walk(wid, start, end, view="ToNextPoint"):
    pts = [[start[i] + (end[i] - start[i]) * t for i in range(3)] for t in (0, 1 / 3, 2 / 3, 1)]
    return {"name": wid, "id": wid,
            "components": [{"type": "WalkPoint", "_viewMode": view, "_walkPoints": [f"#{wid}_p{i}" for i in range(4)]}],
            "children": [node(f"P{i}", p, id=f"{wid}_p{i}") for i, p in enumerate(pts)]}


def shoot(wid, start, landing):
    # The hook aims at the lit ring just beyond the landing, at eye height; the flight rises over
    # the gap and comes down onto the roof.
    ring = add(landing, [0, 1.6, 2])
    top = max(start[1], landing[1]) + 6
    pts = [start, [start[0] + (landing[0] - start[0]) * 0.3, top, start[2] + (landing[2] - start[2]) * 0.3],
           [start[0] + (landing[0] - start[0]) * 0.7, top, start[2] + (landing[2] - start[2]) * 0.7], landing]
    local = [[p[i] - ring[i] for i in range(3)] for p in pts]
    return {"name": wid, "id": wid, "transform": {"position": ring},
            "components": [{"type": "ShootPoint", "_viewMode": "ToCurrentPoint", "_backlight": f"#{wid}_light",
                            "_flyPoints": [f"#{wid}_p{i}" for i in range(4)]}],
            "children": [node(f"P{i}", p, id=f"{wid}_p{i}") for i, p in enumerate(local)] +
                        [{"prefab": "prefabs/Backlight", "id": f"{wid}_light"}]}


def attract(wid, position):
    return {"name": wid, "id": wid, "transform": {"position": position},
            "components": [{"type": "AttractPoint", "_viewMode": "ToCurrentPoint", "_backlight": f"#{wid}_light"}],
            "children": [{"prefab": "prefabs/Backlight", "id": f"{wid}_light"}]}


def fight(wid, position, enemies):
    """A fight point on the roof: the player stands, looks ahead between the enemies, who stand
    further along the roof, turned towards the point, and come at the player when it starts."""
    ids = [f"{wid}_e{i}" for i in range(len(enemies))]
    objs = [{"name": wid, "id": wid, "transform": {"position": position},
             "components": [{"type": "FightPoint", "_viewMode": "ToCustomPoint", "_customViewPoint": f"#{wid}_view",
                             "_enemies": ["#" + e for e in ids]}],
             "children": [node("View", [0, 1.6, 10], id=f"{wid}_view")]}]
    extra = [{"prefab": "prefabs/Enemy", "id": eid, "name": f"Enemy{wid[-1]}{i}",
              "transform": {"position": add(position, [dx, 0, dz])}}
             for i, (eid, (dx, dz)) in enumerate(zip(ids, enemies))]
    return objs[0], extra


def hook_enemy(wid, start, up):
    """An attract-enemy point onto a taller building across a narrow street: an enemy stands a few
    metres beyond the roof's edge, facing the player, and the lit point hangs on the line from the
    aiming player to it, so the pull, which heads for the enemy, passes the point and stops there
    in front of it. Returns the point, the enemy and where the player comes down on the roof."""
    edge = [start[0], start[1] + up, start[2] + 12]
    enemy = add(edge, [0, 0, 4])
    eye = add(start, [0, 1.5, 0])  # about where the aiming player hangs at the top of its jump
    towards = [eye[i] - enemy[i] for i in range(3)]
    length = sum(v * v for v in towards) ** 0.5
    point = [round(enemy[i] + towards[i] * 2.5 / length, 3) for i in range(3)]
    obj = {"name": wid, "id": wid, "transform": {"position": point},
           "components": [{"type": "AttractEnemyPoint", "_viewMode": "ToCurrentPoint", "_backlight": f"#{wid}_light",
                           "_enemy": f"#{wid}_enemy", "_stopDistance": 1.5}],
           "children": [{"prefab": "prefabs/Backlight", "id": f"{wid}_light"}]}
    figure = {"prefab": "prefabs/Enemy", "id": f"{wid}_enemy", "name": f"HookEnemy{wid[-1]}",
              "transform": {"position": enemy, "rotation": [0, 180, 0]}}
    return obj, figure, [point[0], edge[1], point[2]]


def box(name, centre, size, material, collider=True, rotation=None):
    components = [{"type": "MeshRenderer", "mesh": "Box", "materials": [material]}]
    if collider:
        components.insert(0, {"type": "BoxCollider"})
    transform = {"position": centre, "scale": size}
    if rotation:
        transform["rotation"] = rotation
    return {"name": name, "transform": transform, "components": components}


def flat(name, mesh, centre, size, material, rotation):
    """A mesh of quads facing -z (windows, markings), turned to face where it is seen from."""
    return {"name": name, "transform": {"position": centre, "rotation": rotation, "scale": size},
            "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": [material]}]}


def facades(name, x, z, width, depth, height, glass):
    """Rows of windows on the four walls, a storey apart, from above the plinth to below the
    cornice, standing just proud of the wall."""
    rows = int((height - 2.4) // STOREY)
    if rows < 1:
        return []
    top = 1.4 + rows * STOREY
    objs = []
    # (centre offset, wall length, turn about y): the -z, +z, -x and +x walls.
    for i, (dx, dz, length, turn) in enumerate(((0, -depth / 2, width, 0), (0, depth / 2, width, 180),
                                                 (-width / 2, 0, depth, 90), (width / 2, 0, depth, -90))):
        cols = max(1, round((length - 1.2) / 3.0))
        out = 0.03  # in front of the wall, behind the corner posts
        centre = [x + dx + (-out if dx < 0 else out if dx > 0 else 0), 1.4,
                  z + dz + (-out if dz < 0 else out if dz > 0 else 0)]
        objs.append(flat(f"{name}Windows{i}", window_grid(cols, rows), centre, [length - 1.2, top - 1.4, 1],
                         glass, [0, turn, 0]))
    return objs


def solid_obj(name, boxes):
    """A mesh under assets/meshes/City of boxes, each (centre, size), flat-shaded, written when a
    scene first asks for it; returns its asset path."""
    folder = os.path.join(ROOT, "assets", "meshes", "City")
    os.makedirs(folder, exist_ok=True)
    lines = ["# made by tools/levels/kit.py"]
    normals = [(0, 0, -1), (0, 0, 1), (-1, 0, 0), (1, 0, 0), (0, 1, 0), (0, -1, 0)]
    lines += [f"vn {x} {y} {z}" for x, y, z in normals]
    count = 0
    for (cx, cy, cz), (sx, sy, sz) in boxes:
        for k, n in enumerate(normals):
            axis = [i for i in range(3) if n[i]][0]
            u, v = [i for i in range(3) if i != axis]
            corners = []
            for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis] = n[axis] * 0.5
                p[u], p[v] = du * 0.5, dv * 0.5
                corners.append(p)
            # The renderer shows a face whose (c - a) x (b - a) points along its normal.
            a, b, c = corners[0], corners[1], corners[2]
            e1 = [c[i] - a[i] for i in range(3)]
            e2 = [b[i] - a[i] for i in range(3)]
            cross = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
            if sum(cross[i] * n[i] for i in range(3)) < 0:
                corners.reverse()
            for p in corners:
                lines.append(f"v {cx + p[0] * sx:.4f} {cy + p[1] * sy:.4f} {cz + p[2] * sz:.4f}")
            lines.append("f " + " ".join(f"{count + j + 1}//{k + 1}" for j in range(4)))
            count += 4
    return save_mesh(folder, name, lines)


def rail_mesh(run):
    """A railing `run` long along z, centred on its middle: a top and a middle bar on posts about
    4 m apart, standing on y = 0."""
    posts = max(2, round(run / 4) + 1)
    boxes = [((0, 1.0, 0), (0.07, 0.07, run)), ((0, 0.5, 0), (0.05, 0.05, run))]
    boxes += [((0, 0.5, -run / 2 + run * p / (posts - 1)), (0.07, 1.0, 0.07)) for p in range(posts)]
    return solid_obj(f"Rail{round(run * 10)}", boxes)


def rails(name, x, z, width, depth, height, sides=("x-", "x+", "z-", "z+")):
    """A railing round the roof's edge, one mesh a side."""
    objs = []
    edges = {"x-": (x - width / 2 + 0.15, z, depth, 0), "x+": (x + width / 2 - 0.15, z, depth, 0),
             "z-": (x, z - depth / 2 + 0.15, width, 90), "z+": (x, z + depth / 2 - 0.15, width, 90)}
    for side in sides:
        ex, ez, length, turn = edges[side]
        objs.append({"name": f"{name}Rail{side}", "transform": {"position": [ex, height, ez], "rotation": [0, turn, 0]},
                     "components": [{"type": "MeshRenderer", "mesh": rail_mesh(length - 0.3),
                                     "materials": ["Presets/City/Metal"]}]})
    return objs


def roof_details(name, x, z, width, depth, height, seed):
    """Vents and, on every other building, a water tank on legs: what a roof seen from above is
    made of. `seed` picks the layout, so neighbouring roofs differ."""
    objs = []
    y = height
    for k in range(1 + seed % 3):
        vx = x + (-0.3 + 0.3 * ((seed + k) % 3)) * (width - 3)
        vz = z + (-0.35 + 0.35 * k) * (depth - 3)
        objs.append(box(f"{name}Vent{k}", [vx, y + 0.4, vz], [1.3, 0.8, 1.1], "Presets/City/Metal", False))
        objs.append(box(f"{name}VentCap{k}", [vx, y + 0.86, vz], [1.5, 0.12, 1.3], "Presets/City/MetalDark", False))
    if seed % 2 == 0:
        tx, tz = x + (width / 2 - 2.2) * (1 if seed % 4 else -1), z + depth / 2 - 2.4
        for i, (lx, lz) in enumerate(((-0.8, -0.8), (0.8, -0.8), (-0.8, 0.8), (0.8, 0.8))):
            objs.append(box(f"{name}TankLeg{i}", [tx + lx, y + 0.7, tz + lz], [0.16, 1.4, 0.16],
                            "Presets/City/MetalDark", False))
        objs.append({"name": f"{name}Tank", "transform": {"position": [tx, y + 2.6, tz], "scale": [2.4, 1.2, 2.4]},
                     "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "materials": ["Presets/City/Tank"]}]})
        objs.append({"name": f"{name}TankLid", "transform": {"position": [tx, y + 3.9, tz], "scale": [2.6, 0.1, 2.6]},
                     "components": [{"type": "MeshRenderer", "mesh": "Cylinder",
                                     "materials": ["Presets/City/TankDark"]}]})
    return objs


def building(name, x, z, width, depth, height, colour, details=True, glass="Presets/City/Window", seed=0):
    """A building whose roof top is at `height`: a lighter roof cap over a thin darker cornice, a
    darker plinth at the street, darker corner posts, so its edges read against the next one, and
    rows of windows. With `details` its roof carries a railing, vents and perhaps a water tank;
    a roof the route walks on gets its railing along the two long sides only, out of the way."""
    c = f"Presets/City/{colour}"
    objs = [box(name, [x, height / 2 - 0.15, z], [width, height - 0.3, depth], c),
            box(name + "Roof", [x, height - 0.15, z], [width + 0.4, 0.3, depth + 0.4], c + "Roof"),
            box(name + "Cornice", [x, height - 0.42, z], [width + 0.24, 0.24, depth + 0.24], c + "Trim", False),
            box(name + "Plinth", [x, 0.6, z], [width + 0.2, 1.2, depth + 0.2], c + "Trim", False)]
    for i, (sx, sz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
        objs.append(box(f"{name}Corner{i}", [x + sx * width / 2, height / 2 - 0.3, z + sz * depth / 2],
                        [0.36, height - 0.6, 0.36], c + "Trim", False))
    objs += facades(name, x, z, width, depth, height, glass)
    if details == "route":
        objs += rails(name, x, z, width + 0.4, depth + 0.4, height, sides=("x-", "x+"))
    elif details:
        objs += rails(name, x, z, width + 0.4, depth + 0.4, height) + roof_details(name, x, z, width, depth, height, seed)
    return objs


def road(name, x, z0, z1):
    """A two-lane road along z at `x`: asphalt, white edge lines and a broken middle line, and a
    spawner that fills both lanes with traffic (right-hand: the +x lane drives towards +z)."""
    length = z1 - z0
    mid = (z0 + z1) / 2
    objs = [box(f"{name}Asphalt", [x, 0.005, mid], [2 * ROAD_HALF, 0.01, length], "Presets/City/Road", False),
            flat(f"{name}MiddleLine", dashes(max(1, round(length / 8))), [x, 0.012, z0], [0.16, length, 1],
                 "Presets/City/Marking", [90, 0, 0])]
    for side in (-1, 1):
        objs.append(box(f"{name}Edge{'L' if side < 0 else 'R'}", [x + side * (ROAD_HALF - 0.35), 0.011, mid],
                        [0.14, 0.012, length], "Presets/City/Marking", False))
    rid = name[0].lower() + name[1:]
    objs.append({"name": f"{name}Traffic", "components": [
        {"type": "CarSpawner", "_startTransorm": f"#{rid}_start", "_endTransform": f"#{rid}_end",
         "_carPrefabs": ["prefabs/Cars/Sedan", "prefabs/Cars/Hatchback", "prefabs/Cars/Van"],
         "_leftX": -2, "_rightX": 2, "_rarity": 35}],
        "children": [node("Start", [x, 0.01, z0], id=f"{rid}_start"), node("End", [x, 0.01, z1], id=f"{rid}_end")]})
    return objs


def scenery(roofs, length):
    """The city around a route: the street, a road with traffic either side of the route's
    buildings, pavements, buildings beyond the roads that frame the route, and a tall tower at the
    end. The static part is one batch, drawn in a few draw calls; the traffic stays outside it."""
    z0, z1 = -80, length + 40
    west = min(x for x, *_ in roofs) - 6.2
    east = max(x for x, *_ in roofs) + 6.2
    road_x = (west - 2.5 - ROAD_HALF, east + 2.5 + ROAD_HALF)
    city = [{"name": "Street", "transform": {"position": [0, -0.5, (z0 + z1) / 2], "scale": [120, 1, z1 - z0]},
             "components": [{"type": "BoxCollider"},
                            {"type": "MeshRenderer", "mesh": "Box", "materials": ["Presets/City/Street"]}]},
            # The square between the roads, where the route's buildings stand and street fights happen:
            # barely raised, so a figure standing on the street is not sunk in it.
            box("Square", [(west + east) / 2, 0.02, (z0 + z1) / 2], [east - west + 5, 0.04, z1 - z0],
                "Presets/City/Pavement", False)]
    traffic = []
    for side, rx in zip(("West", "East"), road_x):
        out = -1 if side == "West" else 1
        city.append(box(f"{side}Pavement", [rx + out * (ROAD_HALF + PAVEMENT / 2), 0.06, (z0 + z1) / 2],
                        [PAVEMENT, 0.12, z1 - z0], "Presets/City/Pavement", False))
        city.append(box(f"{side}Kerb", [rx + out * (ROAD_HALF + 0.1), 0.07, (z0 + z1) / 2], [0.2, 0.14, z1 - z0],
                        "Presets/City/Kerb", False))
        for part in road(f"{side}Road", rx, z0 + 10, z1 - 10):
            (traffic if part["name"].endswith("Traffic") else city).append(part)
    colours = ["Sand", "Teal", "Salmon", "Lilac", "Mint"]
    for i, (x, r0, r1, h) in enumerate(roofs):
        city += building(f"Roof{i}", x, (r0 + r1) / 2, 12, r1 - r0, h, colours[i % len(colours)], details="route",
                         glass="Presets/City/Window" if i % 2 else "Presets/City/WindowDark")
    # Buildings beyond the roads frame the route: low ones whose roofs the player looks down on,
    # and towers above the player's head; the fog swallows the far ones.
    for i, z in enumerate(range(-10, int(length) + 60, 22)):
        for side in (-1, 1):
            h = 18 + (i * 7 + (side + 1) * 5) % 20
            if (i + (side + 1) // 2) % 3 == 1:
                h = 7 + (i * 5) % 6
            edge = road_x[(side + 1) // 2] + side * (ROAD_HALF + PAVEMENT)
            bx = edge + side * (5 + (i % 3) * 1.5)
            city += building(f"Tower{i}{'L' if side < 0 else 'R'}", bx, z, 10, 12, h,
                             colours[(i + side + 2) % len(colours)], details=h < 16, seed=i * 2 + (side + 1) // 2,
                             glass="Presets/City/Window" if (i + side) % 2 else "Presets/City/WindowDark")
    # A tall tower beyond the last roof, so the end of the level looks at the city, not at fog.
    last_x = roofs[-1][0]
    city += building("EndTower", last_x, roofs[-1][2] + 75, 14, 14, 40, "Lilac", details=False)
    return [{"name": "City", "components": [{"type": "StaticBatch"}], "children": city}] + traffic


def roofs_of(route, beside=()):
    """One building under each walk, a few metres longer than the walk at both ends; a walk that
    starts at a pull point stands on a taller building whose edge is just behind that point; the
    roof of a fight reaches beyond the furthest of its enemies (`beside`)."""
    roofs = []
    for i, wp in enumerate(route):
        kind = wp["components"][0]["type"]
        if kind != "WalkPoint":
            continue
        start = wp["children"][0]["transform"]["position"]
        end = wp["children"][3]["transform"]["position"]
        if start[1] < 1:
            continue  # a walk in the street stands on the street itself
        before = route[i - 1]["components"][0]["type"] if i > 0 else None
        if before == "FightPoint" and roofs and roofs[-1][3] == start[1]:
            # The walk on from a fight goes on over the fight's roof.
            x, z0, _, h = roofs[-1]
            fight = route[i - 1]["id"] + "_e"
            far = max([e["transform"]["position"][2] for e in beside if e["id"].startswith(fight)], default=0)
            roofs[-1] = (x, z0, max(end[2], far) + 4, h)
            continue
        # A pull lands just beyond the edge; the pull towards an enemy stops a little further in.
        z0 = start[2] - {"AttractPoint": 1, "AttractEnemyPoint": 2.6}.get(before, 4)
        roofs.append((start[0], z0, end[2] + 4, start[1]))
    return roofs


def effect(name, wid, colour_min, colour_max):
    return {"name": name, "id": wid, "active": False,
            "components": [{"type": "ParticleSystem", "duration": 0.5, "looping": False, "playOnAwake": False,
                            "startLifetime": [0.2, 0.4], "startSpeed": [2, 5], "startSize": [0.05, 0.15],
                            "startColorMin": colour_min, "startColorMax": colour_max, "rateOverTime": 0,
                            "bursts": [{"time": 0, "count": 16}], "shape": "Sphere", "shapeRadius": 0.1},
                           {"type": "BounceEffect", "_returnToPoolTime": 1.0}]}


def shoot_tutorial():
    tip = {"type": "Text", "text": "TAP TO SHOOT THE HOOK!", "fontSize": 76, "fontStyle": "Bold",
           "alignment": "MiddleCenter", "outline": True, "outlineColor": [0.12, 0.1, 0.18, 1], "outlineWidth": 5}
    return [
        {"name": "ShootTutorial", "id": "tut",
         "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                        {"type": "ShootTutorial", "_pointer": "#ui/Hand", "_textTutorial": "#tut/Tip"}],
         "children": [
             {"name": "Shade", "components": [
                 {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                 {"type": "Image", "color": [0.05, 0.06, 0.15, 0.25], "raycastTarget": False},
                 {"type": "Animator", "controller": "animators/UiPanel", "unscaledTime": True}]},
             {"name": "Tip", "active": False, "components": [
                 {"type": "RectTransform", "anchorMin": [0.5, 0.25], "anchorMax": [0.5, 0.25], "sizeDelta": [1000, 140]},
                 tip]}]},
        {"name": "Hand", "active": False,
         "components": [{"type": "Animator", "controller": "animators/UiPointer", "unscaledTime": True},
                        {"type": "Pointer"}],
         "children": [{"name": "Icon", "components": [
             {"type": "RectTransform", "sizeDelta": [170, 170], "pivot": [0.4, 0.9]},
             {"type": "Image", "sprite": "sprites/Hand", "raycastTarget": False}]}]},
    ]


def level(name, route, roofs, length, tutorial=False, restart_delay=1.0, walk_speed=4, beside=()):
    ui = {"prefab": "prefabs/LevelInterface", "id": "ui",
          "overrides": {".": {"components": {"CurrentLevel": {"_restartDelay": restart_delay}}}}}
    if tutorial:
        ui["children"] = shoot_tutorial()
    return {"name": name, "objects": [
        {"name": "Level", "components": [{"type": "TimeController"}, {"type": "TransformControll"},
                                         {"type": "Destroyer"}]},
        {"name": "PlayerSettings", "components": [{"type": "PlayerSettings", "_aimTimeScale": 0.4,
                                                   "_timeToSlowTimeScale": 1.0, "_timeToShoot": 3.5, "_wayDelta": 1.0,
                                                   "_defaultTimeScale": 1.5, "_flyTimeScale": 1.0, "_maxFPS": 60}]},
        {"name": "Lighting", "transform": {"rotation": [50, -35, 0]},
         "components": [{"type": "Light", "color": [1, 0.94, 0.82], "intensity": 1.05},
                        {"type": "RenderSettings", "ambientLight": [0.5, 0.55, 0.68], "fog": True,
                         "fogColor": [0.86, 0.9, 0.96], "fogStartDistance": 45, "fogEndDistance": 190}]},
        ui,
        {"name": "Way", "components": [{"type": "Way", "_fillPoints": True}], "children": route},
        *scenery(roofs, length),
        *beside,
        {"prefab": "prefabs/Player", "id": "player",
         "overrides": {".": {"components": {"PlayerMovment": {"_currentWayPoint": "#" + route[0]["id"],
                                                              "_walkSpeed": walk_speed}}}}},
        {"name": "General", "components": [{"type": "General"}]},
        {"name": "Effects", "components": [{"type": "EffectsManager", "_bounceEffectPool": "#bouncePool",
                                            "_shootsEffectPool": "#shootPool"}],
         "children": [
             {"name": "BouncePool", "id": "bouncePool",
              "components": [{"type": "Pool", "_elementsPrefab": "#bounceFx", "_startSize": 4}]},
             {"name": "ShootPool", "id": "shootPool",
              "components": [{"type": "Pool", "_elementsPrefab": "#shootFx", "_startSize": 4}]},
             effect("BounceEffect", "bounceFx", [1, 1, 1, 1], [1, 0.9, 0.5, 1]),
             effect("ShootEffect", "shootFx", [1, 0.95, 0.6, 1], [1, 0.8, 0.3, 1])]},
        confetti(route),
    ]}


def course(steps, start):
    """A route from a list of steps from `start` (x, roof height, z):
    ("walk", metres, view mode), ("shoot", metres forward, metres aside, metres up) onto the next
    roof, ("pull", metres up) onto a taller building across a narrow street, ("hook", metres up)
    likewise, towards an enemy who waits there, ("fight", [(metres aside, metres ahead) of each
    enemy]) where the player stands. A shot down by the whole roof height lands in the street.
    A step whose first item is a function is a level group's own kind of waypoint: it is called as
    f(position, number, *rest) and returns (waypoint, end position, objects beside the route), the
    number counting the steps made by that function.
    Returns the route, its length and the objects that stand beside it (the enemies)."""
    pos = list(start)
    route = []
    beside = []
    count = {"walk": 0, "shoot": 0, "pull": 0, "fight": 0, "hook": 0}
    for step in steps:
        kind = step[0]
        count[kind] = count.get(kind, 0) + 1
        if callable(kind):
            point, end, extra = kind(pos, count[kind], *step[1:])
            route.append(point)
            beside += extra
        elif kind == "walk":
            end = [pos[0], pos[1], pos[2] + step[1]]
            route.append(walk(f"walk{count[kind]}", pos, end, step[2] if len(step) > 2 else "ToNextPoint"))
        elif kind == "shoot":
            end = [pos[0] + step[2], pos[1] + step[3], pos[2] + step[1]]
            route.append(shoot(f"shoot{count[kind]}", pos, end))
        elif kind == "fight":
            end = pos
            point, enemies = fight(f"fight{count[kind]}", pos, step[1])
            route.append(point)
            beside += enemies
        elif kind == "hook":
            point, enemy, end = hook_enemy(f"hook{count[kind]}", pos, step[1])
            route.append(point)
            beside.append(enemy)
        else:
            # Far enough over the street that the ring reads as a ring and the pull is a flight.
            # The ring hangs a little above the roof edge, in full view, and the player drops onto the roof.
            end = [pos[0], pos[1] + step[1], pos[2] + 12]
            route.append(attract(f"attract{count[kind]}", add(end, [0, 1.2, 0])))
        pos = end
    return route, pos[2], beside

# Confetti colours: saturated, and none of them the lit point's yellow-orange.
CONFETTI = [([0.95, 0.25, 0.45, 1], [1, 0.45, 0.6, 1]), ([0.2, 0.55, 0.95, 1], [0.35, 0.75, 1, 1]),
            ([0.3, 0.8, 0.4, 1], [0.5, 0.95, 0.55, 1]), ([0.65, 0.35, 0.9, 1], [0.85, 0.55, 1, 1])]


def confetti(route):
    """Confetti hidden until the win, in front of where the route ends: each colour bursts up
    from its own spot and flutters down."""
    last = route[-1]
    end = last["children"][3]["transform"]["position"] if last["components"][0]["type"] == "WalkPoint" \
        else last["transform"]["position"]
    spots = [(-2.2, 0.5, 5), (2.2, 0.5, 5), (-0.8, 0, 7), (0.8, 0, 7)]
    systems = []
    for i, ((cmin, cmax), (dx, dy, dz)) in enumerate(zip(CONFETTI, spots)):
        systems.append({"name": f"Burst{i}", "id": f"confetti{i}", "transform": {"position": [dx, dy, dz],
                                                                                "rotation": [-90, 0, 0]},
                        "components": [{"type": "ParticleSystem", "duration": 3, "looping": False,
                                        "playOnAwake": False, "startLifetime": [2.0, 3.0], "startSpeed": [4, 8],
                                        "startSize": [0.08, 0.14], "startColorMin": cmin, "startColorMax": cmax,
                                        "gravityModifier": 0.35, "rateOverTime": 0, "maxParticles": 80,
                                        "bursts": [{"time": 0, "count": 60}], "shape": "Cone", "shapeAngle": 35,
                                        "shapeRadius": 0.3, "endSizeFactor": 0.8, "endAlpha": 0.6}]})
    return {"name": "Confetti", "transform": {"position": [end[0], end[1] + 1.6, end[2]]},
            "components": [{"type": "ConfettiEffectss", "_particles": [f"#confetti{i}" for i in range(len(systems))]}],
            "children": systems}
