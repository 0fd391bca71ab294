#!/usr/bin/env python3
# Writes a random input script (the --script format) mashing every control, key, button and hunt handler.
# tools/random_script.py --seed N --seconds T [--merge F] [--wild] [--dense] [--ops] [-o FILE]; same seed, same script.
import argparse
import glob
import json
import os
import random
import sys

AXES = ["Horizontal", "Vertical", "Mouse X", "Mouse Y", "CycleWeapons"]
BUTTONS = ["Crouch", "Jump", "Aim", "Reload", "CycleWeapons", "Fire", "Zoom"]
GAME_MASTER_OPS = ["FirePressed", "FireReleased", "ZoomPressed", "ZoomUnpressed", "ReloadingPRessed",
                   "ReloadingUnpressed"]
HUD_OPS = ["FirePressed", "FireReleased", "ZoomPressed", "ReloadingPRessed", "ReloadingUnpressed", "Pause",
           "Resume"]
# With --ops: the other operations the hunt's objects offer, as menus and panels would call them.
EXTRA_CALLS = [
    ("HUD", "ActiveComplete", None), ("HUD", "ActiveFail", None), ("HUD", "ActiveWatchVideo", None),
    ("HUD", "RotateDisable", None), ("HUD", "RotateEnable", None), ("Camera", "dorecoil", None),
    ("Camera", "firebullet", None), ("Player", "InitCurrentWeaponAmmo", "int"),
    ("Player", "UpdateCurrentWeaponAmmo", "int"), ("Player", "showAIM", "bool"), ("Player", "playSwithSound", None),
    ("MenuManager", "LoadScene", "scene"), ("Menus", "LoadScene", "scene"),
]
SCENE_NAMES = ["Testing", "ForestEnv02", "ForestEnv03", "MainMenu", "DemoMenus", "Logo", "Nowhere"]


def extra_call(rng):
    obj, op, kind = rng.choice(EXTRA_CALLS)
    if kind == "int":
        return "call %s %s %d" % (obj, op, rng.choice([-1000000, -1, 0, 1, 30, 1000000]))
    if kind == "bool":
        return "call %s %s %s" % (obj, op, rng.choice(["true", "false"]))
    if kind == "scene":
        if rng.random() < 0.5:
            return "call %s %s %d" % (obj, op, rng.choice([-1, 0, 2, 3, 4, 5, 17, 18, 99]))
        return 'call %s %s "%s"' % (obj, op, rng.choice(SCENE_NAMES))
    return "call %s %s" % (obj, op)


def button_names(scenes_dir):
    """Names of every scene object (or template use) that carries a Button component."""
    names = set()

    def has_button(comps):
        return isinstance(comps, list) and any(isinstance(c, dict) and c.get("type") == "Button" for c in comps)

    def walk(node, templates):
        if isinstance(node, dict):
            name = node.get("name")
            comps = node.get("components")
            tpl = templates.get(node.get("template")) if isinstance(node.get("template"), str) else None
            if isinstance(name, str) and (has_button(comps) or
                                          (isinstance(node.get("set"), dict) and "Button" in node["set"]) or
                                          (tpl is not None and has_button(tpl.get("components")))):
                names.add(name)
            for v in node.values():
                walk(v, templates)
        elif isinstance(node, list):
            for v in node:
                walk(v, templates)

    files = glob.glob(os.path.join(scenes_dir, "*.json")) + glob.glob(os.path.join(scenes_dir, "templates", "*.json"))
    for f in sorted(files):
        try:
            with open(f) as fh:
                doc = json.load(fh)
        except (OSError, ValueError):
            continue
        templates = doc.get("templates", {}) if isinstance(doc, dict) else {}
        walk(doc, templates if isinstance(templates, dict) else {})
    return sorted(names)


def quote(name):
    return '"' + name + '"' if " " in name else name


def command(rng, buttons, wild, ops):
    if ops and rng.random() < 0.03:
        return extra_call(rng)
    r = rng.random()
    if r < 0.25:
        limit = 50.0 if wild and rng.random() < 0.3 else 1.5
        return "axis %s %.3f" % (quote(rng.choice(AXES)), rng.uniform(-limit, limit))
    if r < 0.50:
        return "%s %s" % (rng.choice(["hold", "release", "tap"]), rng.choice(BUTTONS))
    if r < 0.58:
        limit = 1e6 if wild and rng.random() < 0.3 else 2000
        return "look %.1f %.1f" % (rng.uniform(-limit, limit), rng.uniform(-limit, limit))
    if r < 0.62:
        return "key 27"
    if r < 0.85 and buttons:
        return "press %s" % quote(rng.choice(buttons))
    if r < 0.92:
        return "call GameMaster %s" % rng.choice(GAME_MASTER_OPS)
    if r < 0.96:
        return "call HUD %s" % rng.choice(HUD_OPS)
    return "call Camera fire"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="Writes a random, seeded input script for skyhunt --script.")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--seconds", type=float, default=120)
    ap.add_argument("--scenes", default=os.path.join(here, "..", "scenes"))
    ap.add_argument("--merge", help="a script whose commands are woven in by time (e.g. a winning route)")
    ap.add_argument("--wild", action="store_true", help="now and then far larger axis and look values")
    ap.add_argument("--ops", action="store_true", help="now and then call the hunt's other operations, scene loads too")
    ap.add_argument("--dense", action="store_true", help="a command every 0.01-0.05 s instead of 0.05-0.5 s")
    ap.add_argument("-o", "--output", default="-")
    args = ap.parse_args()

    rng = random.Random(args.seed)
    buttons = button_names(args.scenes)
    timed = []
    gap = (0.01, 0.05) if args.dense else (0.05, 0.5)
    t = rng.uniform(*gap)
    while t < args.seconds:
        timed.append((t, "%.3f %s" % (t, command(rng, buttons, args.wild, args.ops))))
        t += rng.uniform(*gap)
    if args.merge:
        with open(args.merge) as fh:
            for line in fh:
                body = line.strip() if '"' in line else line.split("#", 1)[0].strip()
                if body and not body.startswith("#"):
                    timed.append((float(body.split()[0]), body))
    timed.sort(key=lambda p: p[0])  # stable: same-time commands keep their order
    lines = ["# random input, seed %d, %.0f s" % (args.seed, args.seconds)] + [l for _, l in timed]
    text = "\n".join(lines) + "\n"
    if args.output == "-":
        sys.stdout.write(text)
    else:
        with open(args.output, "w") as fh:
            fh.write(text)


if __name__ == "__main__":
    main()
