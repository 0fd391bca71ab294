#!/usr/bin/env python3
"""Writes the quarry templates (scenes/templates/Birds.json, Beasts.json) and places the birds'
ground into the three bird hunts: the "Pos" flight target with its box, waypoint loops, escape
points, the navigation ground and the "Desert" tag on the ground. Run it again after changing the
tables below; it replaces what it placed before. Heights come from the terrain itself
(tools/terrain_heights, built by this script from the game's own terrain code)."""
import json, os, subprocess, sys, math

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "scenes")


def heights(points):
    exe = "/tmp/skyhunt-terrain-heights"
    src = os.path.join(ROOT, "tools", "terrain_heights.cpp")
    if not os.path.exists(exe) or os.path.getmtime(exe) < os.path.getmtime(src):
        subprocess.check_call(["g++", "-std=c++20", "-O1", "-I", os.path.join(ROOT, "src"), src,
                               os.path.join(ROOT, "src/platform/render/Terrain.cpp"),
                               os.path.join(ROOT, "src/platform/render/MeshData.cpp"), "-o", exe])
    out = subprocess.run([exe], input="".join(f"{x} {z}\n" for x, z in points), capture_output=True,
                         text=True, check=True).stdout.split()
    return [float(v) for v in out]


# ---- birds: (name, mesh, flying, scale, wing beat, call, hit points, deadState)
BIRDS = [
    ("Crow", "crow", True, 1.25, 11, "call_crow", 100, 0),
    ("Duck", "duck", False, 1.7, 16, "call_duck", 100, 1),
    ("Eagle", "eagle", True, 1.2, 4.5, "call_eagle", 100, 0),
    ("Pigeon", "pigeon", False, 1.9, 19, "call_pigeon", 100, 0),
    ("Seagul", "seagull", True, 1.2, 7, "call_seagull", 100, 0),
    ("Owl", "owl", True, 1.3, 8, "call_owl", 100, 0),
    ("Sparrow", "sparrow", False, 2.6, 26, "call_sparrow", 100, 0),
]

GROUND_CLIPS = [
    {"name": "idle3", "length": 2.4, "loop": True, "motion": "sway", "amount": 2},
    {"name": "walk", "length": 0.45, "loop": True, "motion": "nod", "amount": 0.6},
    {"name": "fly", "length": 0.5, "loop": True, "motion": "bob", "amount": 2},
]
FLY_CLIPS = [
    {"name": "fly", "length": 0.8, "loop": True, "motion": "bob", "amount": 3},
    {"name": "deathGoToFall", "length": 1, "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [50, 0, 150]}]},
]
FALL_CLIP = [{"name": "inAirDeathGoToFall", "length": 0.8, "loop": True,
              "keys": [{"time": 0, "rotation": [0, 0, 150]}, {"time": 0.4, "rotation": [30, 180, 170]},
                       {"time": 0.8, "rotation": [0, 360, 150]}]}]


def bird_templates():
    t = {}
    for name, mesh, flying, scale, beat, call, hp, dead in BIRDS:
        body = {"name": "Body", "scale": [scale] * 3, "components": [
            {"type": "MeshRenderer", "mesh": f"bird_{mesh}" if flying else f"bird_{mesh}_folded",
             "phaseSpeed": beat if flying else 0},
            {"type": "ClipPlayer", "clips": FLY_CLIPS if flying else GROUND_CLIPS,
             "clip": "fly" if flying else "walk"}]}
        comps = [{"type": "SphereCollider", "radius": round(0.3 * scale * (1.6 if mesh == "eagle" else 1), 2),
                  "center": [0, 0 if flying else round(0.15 * scale, 2), 0]},
                 {"type": "DamageManager", "hitpoints": hp, "spawnobject": f"{name}Carcass",
                  "explosion": "FeatherBurst", "radius": 3, "power": 100},
                 {"type": "AudioSource", "spatial": True}, {"type": "SOUNDScript"},
                 {"type": "BirdCalls", "clip": call, "minWait": 5, "maxWait": 12}]
        if flying:
            comps.insert(1, {"type": "FlyingBirdAI"})
        else:
            comps.insert(1, {"type": "GroundAgent", "speed": 2, "radius": 0.3, "height": 0.6, "acceleration": 10})
            comps.insert(2, {"type": "BirdAIScript", "Anim": 1, "deadState": dead, "WalkSpeed": 1.6, "RunSpeed": 7,
                             "flyMesh": f"bird_{mesh}", "flapSpeed": beat})
        t[name] = {"name": name, "tag": "Animal", "components": comps, "children": [body]}
        t[f"{name}Carcass"] = {"name": f"{name} carcass", "components": [
            {"type": "PhysicsBody", "mass": 1, "angularDrag": 0.5},
            {"type": "SphereCollider", "radius": 0.15},
            {"type": "BirdDeadScript", "waitTime": 5}],
            "children": [{"name": "Body", "scale": [scale] * 3, "components": [
                {"type": "MeshRenderer", "mesh": f"bird_{mesh}", "color": "#d0d0d0"},
                {"type": "ClipPlayer", "clips": FALL_CLIP, "clip": "inAirDeathGoToFall"}]}]}
    t["FeatherBurst"] = {"name": "FeatherBurst", "components": [{"type": "ShortLived", "seconds": 1.5}]}
    return t


# ---- beasts and running animals
BEAST_CLIPS = [
    {"name": "idle", "length": 3, "loop": True, "motion": "sway", "amount": 3},
    {"name": "walk", "length": 1, "loop": True, "motion": "nod", "amount": 1},
    {"name": "run", "length": 0.5, "loop": True, "motion": "nod", "amount": 2},
    {"name": "gethit", "length": 0.4, "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 0.1, "rotation": [-12, 0, 6]},
                                                  {"time": 0.4, "rotation": [0, 0, 0]}]},
    {"name": "attack", "length": 1, "loop": True,
     "keys": [{"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]},
              {"time": 0.3, "position": [0, 0.1, 0.35], "rotation": [-15, 0, 0]},
              {"time": 0.45, "position": [0, 0, 0.1], "rotation": [8, 0, 0]},
              {"time": 1, "position": [0, 0, 0], "rotation": [0, 0, 0]}]},
]
BEAST_STATES = [
    {"clip": "attack", "when": "attack", "events": [{"time": 0.35, "call": "Attack"}]},
    {"clip": "gethit", "when": "gethit"},
    {"clip": "run", "when": "speed", "above": 1.6},
    {"clip": "walk", "when": "speed", "above": 0.1},
    {"clip": "idle"},
]
RUN_CLIPS = [
    {"name": "walk", "length": 1, "loop": True, "motion": "nod", "amount": 1},
    {"name": "run", "length": 0.5, "loop": True, "motion": "nod", "amount": 2},
    {"name": "getHit", "length": 0.4, "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 0.1, "rotation": [-12, 0, 6]},
                                                  {"time": 0.4, "rotation": [0, 0, 0]}]},
    {"name": "death", "length": 1, "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [0, 0, 85]}]},
]


def hide(length, height, width):
    return {"name": "Hide", "tag": "flesh", "components": [
        {"type": "CapsuleCollider", "radius": round(width * 0.5, 2), "height": round(length, 2), "direction": 2,
         "center": [0, round(height, 2), 0]}]}


def carcass(name, mesh, height):
    return {"name": f"{name} carcass", "components": [
        {"type": "PhysicsBody", "mass": 40, "angularDrag": 0.5},
        {"type": "BoxCollider", "size": [0.6, 0.5, 1.4], "center": [0, 0.25, 0]}],
        "children": [{"name": "Body", "rotation": [0, 0, 80], "position": [0.3, 0.2, 0],
                      "components": [{"type": "MeshRenderer", "mesh": mesh, "color": "#a8a8a8"}]}]}


def beast_templates():
    t = {}
    for name, mesh, hp, walk, run, radius, cries, length, height, width in [
            ("Bear", "bear", 200, 1.6, 4.5, 0.6, ["cry_bear", "hurt3", "hurt2"], 1.8, 0.8, 0.9),
            ("Wolf", "wolf", 100, 2, 5.5, 0.4, ["cry_wolf", "hurt1", "hurt2"], 1.3, 0.55, 0.5)]:
        t[name] = {"name": name, "tag": "Animal", "components": [
            {"type": "GroundAgent", "speed": walk, "radius": radius, "height": 1.4, "acceleration": 12},
            {"type": "creeper", "wanderRadius": 15, "wanderTimer": 5, "hitpoints": hp, "spawnobject": f"{name}Carcass",
             "walkspeed": walk, "runspeed": run, "viewangle": 60, "viewdistance": 20, "attackdistance": 1.5 + radius,
             "hurtSounds": cries, "mask": [0], "walltreshold": 2},
            {"type": "Animator", "floats": ["speed"], "bools": ["gethit", "attack"], "states": BEAST_STATES},
            {"type": "ClipPlayer", "clips": BEAST_CLIPS, "clip": "idle", "target": f"{mesh}Body"},
            {"type": "AudioSource", "spatial": True}, {"type": "SOUNDScript"}],
            "children": [{"id": f"{mesh}Body", "name": "Body", "components": [
                {"type": "MeshRenderer", "mesh": mesh, "phaseSpeed": 7}]}, hide(length, height, width)]}
        t[f"{name}Carcass"] = carcass(name, mesh, height)
    for name, mesh, script, length, height, width in [
            ("Stag", "stag", {"type": "RunningScript"}, 1.6, 0.95, 0.5),
            ("Fox", "fox", {"type": "AttackScript", "WalkSpeed": 2.5, "TurnSpeed": 1.2, "AnimTurnSpeed": 0.5,
                            "AnimWalkSpeed": 0.3}, 0.9, 0.35, 0.3)]:
        t[name] = {"name": name, "tag": "Animal", "components": [
            script,
            {"type": "DamageManager", "hitpoints": 100, "spawnobject": f"{name}Carcass", "explosion": "Blast",
             "radius": 3, "power": 100},
            {"type": "ClipPlayer", "clips": RUN_CLIPS, "clip": "walk", "target": f"{mesh}Body"},
            {"type": "AudioSource", "spatial": True}, {"type": "SOUNDScript"}],
            "children": [{"id": f"{mesh}Body", "name": "Body", "components": [
                {"type": "MeshRenderer", "mesh": mesh, "phaseSpeed": 8}]}, hide(length, height, width)]}
        t[f"{name}Carcass"] = carcass(name, mesh, height)
    t["Blast"] = {"name": "Blast", "components": [{"type": "ShortLived", "seconds": 1.0}]}
    return t


def dump_object(o, ind):
    """One object a line; an object with children opens a list of them, one a line."""
    if "children" not in o:
        return " " * ind + json.dumps(o)
    head = {k: v for k, v in o.items() if k != "children"}
    text = json.dumps(head)[:-1] + (", " if head else "") + '"children": [\n'
    text = " " * ind + ("{" + text[1:] if head else '{"children": [\n')
    return text + ",\n".join(dump_object(c, ind + 2) for c in o["children"]) + "\n" + " " * ind + "]}"


def write(path, doc):
    """Scene files keep their hand-written layout: top-level keys a line each, templates and
    objects one a line."""
    lines = []
    for key, value in doc.items():
        if key == "objects":
            lines.append('  "objects": [\n' + ",\n".join(dump_object(o, 4) for o in value) + "\n  ]")
        elif key == "templates":
            lines.append('  "templates": {\n' + ",\n".join(f"    {json.dumps(k)}: {json.dumps(v)}" for k, v in value.items())
                         + "\n  }")
        elif key == "scenes":
            lines.append('  "scenes": [\n' + ",\n".join(f"    {json.dumps(v)}" for v in value) + "\n  ]")
        else:
            lines.append(f"  {json.dumps(key)}: {json.dumps(value)}")
    with open(path, "w") as f:
        f.write("{\n" + ",\n".join(lines) + "\n}\n")


# ---- the bird hunts' ground
LOOPS = [(0.0, 15.0), (-11.0, 9.0), (11.0, 8.0)]  # centres of the waypoint loops (x, z)
RUNS = [(0.0, 45.0), (-38.0, 28.0), (38.0, 26.0), (-30.0, -30.0)]
BOX = {"xPos1": -45, "xPos2": 45, "yPos1": 15, "yPos2": 24, "zPos1": -10, "zPos2": 55}
PLACED = {"Pos", "WayPoints", "RunPoints", "PlayArea"}


def bird_ground():
    objs = []
    loops = []
    for i, (cx, cz) in enumerate(LOOPS):
        pts = [(round(cx + 4.5 * math.cos(a * 2 * math.pi / 5), 2), round(cz + 4.5 * math.sin(a * 2 * math.pi / 5), 2))
               for a in range(5)]
        hs = heights(pts)
        loops.append({"name": f"Loop{i}", "tag": "WayPoints", "position": [cx, 0, cz], "children": [
            {"name": f"Waypoint{i}_{k}", "position": [round(x - cx, 2), round(h + 0.02, 2), round(z - cz, 2)]}
            for k, ((x, z), h) in enumerate(zip(pts, hs))]})
    objs.append({"name": "WayPoints", "children": loops})
    hs = heights(RUNS)
    objs.append({"name": "RunPoints", "children": [
        {"name": f"RunPoint{i}", "tag": "RunPoint", "position": [x, round(h + 0.02, 2), z]}
        for i, ((x, z), h) in enumerate(zip(RUNS, hs))]})
    objs.append({"name": "Pos", "tag": "Pos", "position": [0, 18, 20],
                 "components": [dict({"type": "RandomPositionScript"}, **BOX)]})
    objs.append({"name": "PlayArea", "components": [{"type": "PlayArea", "xMin": -78, "xMax": 78, "zMin": -78, "zMax": 78}]})
    return objs


def patch_hunt(name):
    path = os.path.join(SCENES, f"{name}.json")
    doc = json.load(open(path))
    inc = doc["include"]
    inc[:] = [i for i in inc if i not in ("templates/Birds.json",)]
    inc.append("templates/Birds.json")
    objs = [o for o in doc["objects"] if o.get("name") not in PLACED]
    for o in objs:
        if o.get("name") == "Ground":
            o["tag"] = "Desert"
            o["components"] = [c for c in o["components"] if c["type"] != "NavigationGround"]
            o["components"].append({"type": "NavigationGround", "cellSize": 0.5, "cellHeight": 0.2, "agentHeight": 1.0,
                                    "agentRadius": 0.4, "maxClimb": 0.6, "maxSlope": 40})
        if o.get("name") == "GameMaster":
            o["components"][0]["animals"] = [b[0] for b in BIRDS]
    at = next(i for i, o in enumerate(objs) if o.get("id") == "hud")
    objs[at:at] = bird_ground()
    doc["objects"] = objs
    write(path, doc)


def still_quarry():
    """The Testing hunt with the old stand-in quarry that hangs still in the air, for the scripted win."""
    doc = json.load(open(os.path.join(SCENES, "Testing.json")))
    doc["comment"] = ("The Testing hunt with still quarry: every bird is the stand-in that hangs where it is "
                      "spawned, so scripts can aim at it (scenes/scripts/hunt_win.txt). Not part of play.")
    for o in doc["objects"]:
        if o.get("name") == "GameMaster":
            o["components"][0]["animals"] = ["Quarry"] * 7
    write(os.path.join(SCENES, "StillQuarry.json"), doc)


def beast_demo():
    doc = {
        "comment": "A hunter on open ground meets the four animals of the classic line: a bear and a wolf that "
                   "wander and charge when they see him, a stag that roams and a fox that prowls.",
        "include": ["templates/Player.json", "templates/HuntHud.json", "templates/Beasts.json"],
        "objects": [
            {"name": "Sun", "components": [{"type": "SunLight"}]},
            {"name": "Ground", "components": [{"type": "TerrainCollider"}, {"type": "MeshRenderer", "mesh": "terrain"},
                                              {"type": "NavigationGround", "cellSize": 0.5, "maxClimb": 0.6}]},
            {"id": "player", "template": "Player", "position": [0, 0.02, 0]},
            {"template": "Bear", "position": [-6, 0, 22], "rotation": [0, 160, 0]},
            {"template": "Wolf", "position": [7, 0, 18], "rotation": [0, 200, 0]},
            {"template": "Stag", "position": [-14, 0, 10], "rotation": [0, 120, 0]},
            {"template": "Fox", "position": [12, 0, 6], "rotation": [0, 240, 0]},
            {"name": "PlayArea", "components": [{"type": "PlayArea", "xMin": -78, "xMax": 78, "zMin": -78, "zMax": 78}]},
            {"id": "hud", "template": "HuntHud", "set": {"HUDMenuController": {"player_rotate": "player",
                                                                               "camera_rotate": "player/Camera"}}},
            {"id": "menus", "name": "MenuManager", "components": [{"type": "MenuManager", "TopStack": "hud"}]},
        ]}
    write(os.path.join(SCENES, "BeastDemo.json"), doc)
    build = json.load(open(os.path.join(SCENES, "build.json")))
    for s in ("BeastDemo", "StillQuarry"):
        if s not in build["scenes"]:
            build["scenes"].append(s)
    write(os.path.join(SCENES, "build.json"), build)


if __name__ == "__main__":
    write(os.path.join(SCENES, "templates", "Birds.json"),
          {"comment": "The seven quarry birds in bird id order: ground birds walk their waypoint loops on the "
                      "navigation mesh and fly off when startled, the others circle after the Pos target; each "
                      "leaves a falling carcass and a burst of feathers.", "templates": bird_templates()})
    write(os.path.join(SCENES, "templates", "Beasts.json"),
          {"comment": "The four animals of the classic line: bear and wolf as beasts on the navigation mesh, "
                      "stag and fox as roaming animals; each with its carcass.", "templates": beast_templates()})
    for s in ("Testing", "ForestEnv02", "ForestEnv03"):
        patch_hunt(s)
    still_quarry()
    beast_demo()
