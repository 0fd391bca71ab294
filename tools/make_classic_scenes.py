#!/usr/bin/env python3
"""Writes the classic line's scenes (and their shared template files) from one description.

The level grids, lock displays and gun windows repeat a pattern dozens of times; they are laid
out here once. Run from the project folder after changing the layout:  tools/make_classic_scenes.py
The hunt display of the classic hunts is the bird hunt's display (templates/HuntHud.json) with its
pause button wired to the classic pause and without the bird line's end screens.
"""
import copy
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENES = os.path.join(ROOT, "scenes")

GOLD, CREAM, INK, GREEN, RED, BLUE = "#f2b640", "#f7f1e3", "#0b1722", "#2f6f3e", "#8a2f24", "#2c4f7c"
ANIMALS = ["Stag", "Fox", "Bear", "Wolf"]
# The screens' bottom row of buttons: clear of the standing advert banner (50 px at the bottom centre).
BOTTOM_ROW = -262
GUNS = [("SNIPER RIFLE", "gun_sniper"), ("AK47", "gun_smg"), ("M4", "gun_smg"), ("SMG", "gun_smg")]

# ---------------------------------------------------------------- widgets


def rect(pos=(0, 0), size=(300, 70), anchor=None, pivot=None):
    r = {"type": "UIRect", "position": list(pos), "size": list(size)}
    if anchor:
        r["anchorMin"] = list(anchor)
        r["anchorMax"] = list(anchor)
    if pivot:
        r["pivot"] = list(pivot)
    return r


def text(t, size=30, color=CREAM, align="centre", bold=False):
    c = {"type": "Text", "text": t, "fontSize": size, "alignment": align, "color": color}
    if bold:
        c["bold"] = True
    return c


def label(name, t, pos, size=(600, 50), fs=30, color=CREAM, oid=None, bold=False, align="centre", active=True):
    o = {"name": name, "components": [rect(pos, size), text(t, fs, color, align, bold)]}
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    return o


def calls(*cs):
    out = []
    for c in cs:
        b = {"target": c[0], "call": c[1]}
        if len(c) > 2 and c[2] is not None:
            b["arg"] = c[2]
        if len(c) > 3:
            b["component"] = c[3]
        out.append(b)
    return out


# A button that plays a rewarded video says "Video loading..." while none is ready.
VIDEO_CAPTION = [{"type": "VideoButtonText"}]


def button(name, caption, pos, on, size=(300, 70), color=GREEN, oid=None, active=True, fs=30, extra=None, tag=None):
    o = {"name": name,
         "components": [rect(pos, size), {"type": "Image", "sprite": "button", "color": color},
                        {"type": "Button", "onClick": on}] + (extra or []),
         "children": [{"name": name + " Label", "components": [text(caption, fs, "#ffffff", bold=True)]}]}
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    return o


def card(name, pos, size, children=(), color="#0b1722d0", oid=None, active=True, sprite="panel"):
    o = {"name": name, "components": [rect(pos, size), {"type": "Image", "sprite": sprite, "color": color}],
         "children": list(children)}
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    return o


def popup(panel):
    # A popup dims the whole screen beneath it and takes its touches; its panel is solid, so no text
    # of the screen under it shows through. The popup keeps the panel's name, id and state.
    inner = dict(panel, name=panel["name"] + " Panel")
    for k in ("id", "active"):
        inner.pop(k, None)
    img = inner["components"][1]
    inner["components"] = [inner["components"][0], dict(img, color=img["color"][:7])] + inner["components"][2:]
    o = {"name": panel["name"],
         "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                        {"type": "Image", "color": "#000000b8"}],
         "children": [inner]}
    for k in ("id", "active"):
        if k in panel:
            o[k] = panel[k]
    return o


def lock(name, pos, size, oid):
    # Drawn over its level button as a sibling, so it takes the touch and the button stays out of reach.
    return {"id": oid, "name": name,
            "components": [rect(pos, size), {"type": "Image", "sprite": "button", "color": "#151a20"}],
            "children": [{"name": name + " Label", "components": [text("LOCKED", 18, "#c9b27a", bold=True)]}]}


def canvas(name, children, comps=(), sort=0, oid=None, active=True):
    o = {"name": name,
         "components": [{"type": "Canvas", "referenceWidth": 1280, "referenceHeight": 720, "matchWidthOrHeight": 1,
                         "sortOrder": sort}] + list(comps),
         "children": list(children)}
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    return o


def full(name, color, children=(), oid=None, active=True):
    o = {"name": name, "components": [{"type": "Image", "color": color}], "children": list(children)}
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    return o


def title(t, y=300, fs=56):
    return label("Title " + t, t, (0, y), (1100, 80), fs, CREAM, bold=True)


def coins_box(oid="coinsbox", active=True):
    return card("Coins", (0, 0), (300, 50), [
        {"id": oid + "value", "name": "Coins Value", "components": [rect((20, 0), (200, 44)), text("0", 28, GOLD, "right", True)]},
        {"name": "Coins Caption", "components": [rect((-80, 0), (120, 44)), text("COINS", 22, CREAM, "left")]},
    ], oid=oid, active=active) | {"components": [rect((-40, -40), (300, 50), (1, 1), (1, 1)),
                                                    {"type": "Image", "sprite": "panel", "color": "#0b1722d0"},
                                                    {"type": "CoinsLabel", "coins": oid + "value"}]}


# ---------------------------------------------------------------- world


def sun(night=False, oid=None, active=True):
    if night:
        c = {"type": "SunLight", "direction": [0.3, -0.5, 0.8], "color": "#6f80b8", "skyAmbient": "#232a44",
             "groundAmbient": "#10121a", "skyTop": "#040814", "skyHorizon": "#1d2846", "fogColor": "#131a2c",
             "fogDensity": 0.018}
    else:
        c = {"type": "SunLight", "direction": [0.55, -0.38, 0.75], "color": "#ffd09a", "skyAmbient": "#8a8496",
             "groundAmbient": "#4a3a2c", "skyTop": "#26427c", "skyHorizon": "#f2c89a", "fogColor": "#eac8a2",
             "fogDensity": 0.01}
    o = {"name": "Night Light" if night else "Day Light", "components": [c]}
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    return o


# ---------------------------------------------------------------- music and settings

# Every classic scene carries these: the line's music and the settings screen.
SHARED = ("templates/Music.json", "templates/ClassicSettings.json")


def classic_music(oid, clip="music_classic", volume=None):
    # The classic loop (silenced while the "Music" switch is off); the screens mute it too.
    o = {"id": oid, "template": "ClassicMusic"}
    audio = {}
    if clip != "music_classic":
        audio["clip"] = clip
    if volume is not None:
        audio["volume"] = volume
    if audio:
        o["set"] = {"AudioSource": audio}
    return o


def settings_screen():
    return {"template": "ClassicGameSettings"}


def classic_settings():
    # The settings screen of both lines (templates/GameSettings.json), told it is on the classic
    # line: its music and sound sliders act as the "Music" and "Sound" switches. Run this script
    # again after changing GameSettings.json.
    d = json.load(open(os.path.join(SCENES, "templates", "GameSettings.json")))
    t = copy.deepcopy(d["templates"]["GameSettings"])
    t["name"] = "Classic Settings"
    screen = t["children"][0]
    next(c for c in screen["components"] if c["type"] == "GameSettingsScreen")["classicLine"] = True
    return {"comment": "Generated by tools/make_classic_scenes.py from GameSettings.json: the settings screen "
                       "with its music and sound sliders acting as the classic \"Music\" and \"Sound\" switches.",
            "templates": {"ClassicGameSettings": t}}


def settings_button(name, pos, size=(300, 70), color=BLUE, fs=30):
    return button(name, "SETTINGS", pos, calls((name, "OpenSettings")), size, color, oid=name, fs=fs,
                  extra=[{"type": "SettingsOpener"}])


def camera(music="music_classic", extra=(), pos=(0, 4, -20), rot=(-9, 0, 0)):
    # The camera carries the scene's music: the classic screens mute their camera's source.
    o = classic_music("cam", music)
    o.update({"name": "Main Camera", "position": list(pos), "rotation": list(rot),
              "components": [{"type": "ViewCamera", "fieldOfView": 60, "farPlane": 400}] + list(extra)})
    return o


def backdrop(night=False, music="music_classic", cam_extra=()):
    return [sun(night), {"template": "HuntingGround"}, camera(music, cam_extra),
            {"name": "Sound Switch", "components": [{"type": "SoundSwitch", "music": ["cam"]}]}]


def scene(comment, objects, include=("templates/TitleBackdrop.json",)):
    return {"comment": comment, "include": list(include) + list(SHARED), "objects": objects + [settings_screen()]}


# ---------------------------------------------------------------- screens


def menu_scene():
    main = card("Main Menu Panel", (0, -45), (560, 520), [
        button("ClassicPlay", "PLAY", (0, 190), calls(("menu", "Play"), ("menu", "Open", "AnimalSelection", "SceneLink")),
               (420, 76), fs=36),
        button("NightForest", "NIGHT FOREST", (0, 108), calls(("menu", "Open", "NightLevelSelection", "SceneLink")), (420, 64), BLUE),
        button("SoundOn", "SOUND: ON", (-110, 30), calls(("menu", "Sound")), (200, 60), oid="sound"),
        button("SoundOffButton", "SOUND: OFF", (-110, 30), calls(("menu", "SoundOff")), (200, 60), RED, oid="soundOff"),
        button("MusicOn", "MUSIC: ON", (110, 30), calls(("menu", "Music")), (200, 60), oid="music"),
        button("MusicOffButton", "MUSIC: OFF", (110, 30), calls(("menu", "MusicOff")), (200, 60), RED, oid="musicOff"),
        button("RateButton", "RATE", (-110, -45), calls(("menu", "Rate")), (200, 60), BLUE),
        button("MoreGamesButton", "MORE GAMES", (110, -45), calls(("menu", "MoreGames")), (200, 60), BLUE),
        button("BirdLineButton", "BIRD HUNT", (-110, -120), calls(("menu", "OpenBirdLine", None, "SceneLink")), (200, 60), BLUE),
        button("ExitButton", "EXIT", (110, -120), calls(("menu", "Exit")), (200, 60), RED),
        settings_button("ClassicSettings", (0, -195), (420, 60), "#27526b"),
    ], oid="mainpanel")
    exitp = popup(card("Exit Panel", (0, -40), (560, 260), [
        label("Exit Question", "Leave the game?", (0, 60), (500, 60), 40),
        button("ExitYes", "YES", (-120, -50), calls(("menu", "ExitYes")), (200, 70), RED),
        button("ExitNo", "NO", (120, -50), calls(("menu", "ExitNo")), (200, 70)),
    ], oid="exitpanel", active=False))
    tips = popup(card("Hunting Tips", (0, -40), (760, 400), [
        label("Tips Title", "HUNTING TIPS", (0, 140), (700, 60), 40, GOLD, bold=True),
        label("Tip 1", "Aim for the chest: a wounded animal runs.", (0, 60), (700, 44), 28),
        label("Tip 2", "Bears and wolves charge once they see you.", (0, 10), (700, 44), 28),
        label("Tip 3", "Upgrade the magazine before the night hunts.", (0, -40), (700, 44), 28),
        button("TipsClose", "CLOSE", (0, -140), calls(("TipsClose", "ClosePanel")), (240, 64), RED, oid="TipsClose",
               extra=[{"type": "PanelCloser", "panel": "tipspanel"}]),
    ], color="#101c28f4", oid="tipspanel", active=False))
    tips_button = button("TipsButton", "TIPS", (-520, 300), calls(("TipsButton", "OpenPanel")), (160, 56), BLUE,
                         oid="TipsButton", fs=26,
                         extra=[{"type": "VerticalScrolling", "currentitem": "mainpanel", "selecteditem": "tipspanel"}])
    ui = canvas("Classic Menu", [title("CLASSIC HUNT", 290, 64),
                                 label("Subtitle", "Stag, fox, bear and wolf, by day or night", (0, 230), (1000, 40), 28, GOLD),
                                 main, tips_button, coins_box(), exitp, tips], oid="menu",
                comps=[{"type": "FunctionScript", "sound": "sound", "soundOff": "soundOff", "music": "music",
                        "musicOff": "musicOff", "mainCamera": "cam", "MainMenuPanel": "mainpanel",
                        "ExitMenuPanel": "exitpanel"},
                       {"type": "SceneLink"}])
    decor = [{"template": "Campfire", "position": [-3, 0.4, -8]},
             {"template": "SmallMarker", "name": "Campfire Place", "position": [-3, 0, -8]},
             {"template": "IdleBeast", "name": "Wolf", "position": [4, 0, -6], "rotation": [0, 200, 0],
              "set": {"MeshRenderer": {"mesh": "wolf", "color": "#6c6c70"}}},
             {"template": "Fox", "position": [-5, 0, -5], "rotation": [0, 150, 0]},
             {"template": "Marker", "name": "Wolf Place", "position": [4, 0, -6]}]
    return scene("The classic line's main menu: play (the animal screen), the six-level night forest, the "
                 "sound and music switches, store pages, the way back to the bird hunt, the exit question and "
                 "the hunting tips, over a slowly turning view of the camp.",
                 backdrop(cam_extra=[{"type": "MenuCameraRotate"}]) + decor + [ui],
                 ("templates/TitleBackdrop.json", "templates/Decoration.json"))


def animal_scene():
    world = [sun(), {"template": "HuntingGround"}]
    for i, a in enumerate(ANIMALS):
        x = -18 + 12 * i
        world.append({"name": a + " Model", "position": [x, 0, 16], "rotation": [0, 210, 0], "scale": 1.3,
                      "components": [{"type": "MeshRenderer", "mesh": a.lower()}]})
        world.append({"id": "view" + a, "name": a + " View", "position": [x, 2.6, 2], "rotation": [-4, 0, 0]})
    cam = camera(extra=[{"type": "SelectAnimal", "stag": "viewStag", "fox": "viewFox", "bear": "viewBear", "wolf": "viewWolf"}],
                 pos=(-18, 2.6, 2), rot=(-4, 0, 0))
    world.append(cam)
    world.append({"name": "Sound Switch", "components": [{"type": "SoundSwitch", "music": ["cam"]}]})
    ui = canvas("Animal Screen", [
        title("CHOOSE YOUR QUARRY", 240, 48),
        {"name": "AnimalName", "components": [rect((0, -180), (500, 70)), text("STAG", 54, GOLD, bold=True),
                                              {"type": "AnimalCaption", "selector": "cam"}]},
        button("AnimalLeft", "<", (-520, 0), calls(("cam", "Left")), (110, 110), BLUE, fs=60),
        button("AnimalRight", ">", (520, 0), calls(("cam", "Right")), (110, 110), BLUE, fs=60),
        button("AnimalNext", "NEXT", (0, BOTTOM_ROW), calls(("cam", "next")), (300, 76), fs=36),
        button("AnimalBack", "BACK", (-500, BOTTOM_ROW), calls(("cam", "Back")), (200, 64), RED),
        coins_box(),
    ])
    return scene("The animal screen: the view glides to the stag, fox, bear or wolf; Next goes on to the level "
                 "screen with the animal chosen, Back to the classic menu.", world + [ui])


def level_grid(day):
    kind = "Day" if day else "Night"
    kids = [title(("DAY" if day else "NIGHT") + " LEVELS", 300, 52)]
    for n in range(1, 25):
        r, c = (n - 1) // 6, (n - 1) % 6
        pos = (-425 + 170 * c, 170 - 110 * r)
        kids.append(button(kind + "Level" + str(n), str(n), pos, calls(("levels", kind + str(n))), (150, 90),
                           GREEN if day else BLUE, fs=40))
        if n >= 2:
            kids.append(lock(kind + "Lock" + str(n), pos, (150, 90), kind.lower() + "lock" + str(n)))
    kids.append(button(kind + "LevelsBack", "BACK", (0, BOTTOM_ROW), calls(("levels", "Back", None, "LevelSelection")), (220, 64), RED))
    return {"id": kind.lower() + "panel", "name": kind + " Levels", "active": False,
            "components": [rect((0, 0), (1280, 720))], "children": kids}


def level_scene():
    env = {"id": "envpanel", "name": "Day Or Night", "components": [rect((0, 0), (1280, 720))], "children": [
        title("DAY OR NIGHT?", 260, 56),
        button("DayButton", "DAY", (-200, 0), calls(("levels", "Day")), (320, 160), GREEN, fs=48),
        button("NightButton", "NIGHT", (200, 0), calls(("levels", "Night")), (320, 160), BLUE, fs=48),
        button("EnvBack", "BACK", (0, BOTTOM_ROW), calls(("levels", "Back", None, "EnvoirnmentSelection")), (220, 64), RED),
    ]}
    ui = canvas("Level Screen", [env, level_grid(True), level_grid(False), coins_box()], oid="levels", comps=[
        {"type": "EnvoirnmentSelection", "mainCamera": "cam"},
        {"type": "LevelSelection", "daylevelsPanel": "daypanel", "nightLevelsPanel": "nightpanel", "environmentPanel": "envpanel",
         "mainCamera": "cam", "dayLocks": ["daylock%d" % k for k in range(2, 25)],
         "nightLocks": ["nightlock%d" % k for k in range(2, 25)]}])
    return scene("The level screen of the 24-level hunts: day or night first, then the 24 levels of the chosen "
                 "animal, each lock lifted by completing the level before it. A level leads to the weapon screen.",
                 backdrop() + [ui])


def environment_scene():
    ui = canvas("Short Flow", [
        title("FOREST HUNTS", 260, 56),
        button("ShortDay", "DAY", (-200, 0), calls(("link", "Open", "DayLevelSelection")), (320, 160), GREEN, fs=48),
        button("ShortNight", "NIGHT", (200, 0), calls(("link", "Open", "NightLevelSelection")), (320, 160), BLUE, fs=48),
        button("ShortBack", "BACK", (0, BOTTOM_ROW), calls(("link", "Open", "Menu")), (220, 64), RED),
        coins_box()], oid="link", comps=[{"type": "SceneLink"}])
    return scene("Day or night for the six-level forest hunts; Back to the classic menu.", backdrop() + [ui])


def short_levels_screen(day):
    # The six levels of one time of day in the forest, in two rows of three, each locked until
    # the one before it is won there.
    kind = "Day" if day else "Night"
    kids = [title("FOREST BY " + kind.upper(), 280, 56)]
    for n in range(1, 7):
        pos = (-340 + 340 * ((n - 1) % 3), 100 - 170 * ((n - 1) // 3))
        kids.append(button("Forest" + kind + str(n), str(n), pos, calls((kind.lower(), kind + str(n))), (240, 130),
                           GREEN if day else BLUE, fs=48))
        if n >= 2:
            kids.append(lock("Forest" + ("DayLock" if day else "Lock") + str(n), pos, (240, 130), "upper" + str(n)))
    kids += [button("Forest" + kind + "Back", "BACK", (0, BOTTOM_ROW), calls((kind.lower(), "Back")), (220, 64), RED),
             coins_box()]
    return canvas(kind + " Forest", kids, oid=kind.lower(), comps=[
        {"type": kind + "LevelSelection", **{"Upper%d" % n: "upper%d" % n for n in range(2, 7)}}])


def day_levels_scene():
    return scene("The six day levels of the forest; each opens once the one before is won there by day.",
                 backdrop() + [short_levels_screen(True)])


def night_levels_scene():
    return scene("The six night levels of the forest; each opens once the one before is won there.",
                 backdrop(True, "music_night") + [short_levels_screen(False)])


def weapon_scene():
    windows = []
    for g, (name, mesh) in enumerate(GUNS):
        n = g + 1
        price = {2: "10000", 3: "25000", 4: "40000"}.get(n)
        kids = [label("Gun Name %d" % n, name, (0, 150), (700, 70), 52, GOLD, bold=True),
                label("Gun Number %d" % n, "GUN %d OF 4" % n, (0, 100), (500, 40), 26),
                button("Gun%dBulletUpgrade" % n, "MAGAZINE +  490", (-250, -120),
                       calls(("weapons", "Gun%dBulletUpgrade" % n)), (300, 60), BLUE, oid="bulletup%d" % n, fs=24),
                button("Gun%dDamageUpgrade" % n, "DAMAGE +  490", (250, -120),
                       calls(("weapons", "Gun%dDamageUpgrade" % n)), (300, 60), BLUE, oid="damageup%d" % n, fs=24)]
        if price:
            kids.append(button("BuyGun%d" % n, "BUY  " + price, (0, -200), calls(("weapons", "BuyGun%d" % n)), (320, 70),
                               "#9a6a12", oid="buy%d" % n, fs=30))
        windows.append({"id": "window%d" % n, "name": "Gun Window %d" % n, "active": n == 1,
                        "components": [rect((0, 0), (1280, 720))], "children": kids})
    bullets = [card("Magazine Mark %d" % i, (-375 + 50 * i, -60), (40, 24), color=GOLD, oid="bmark%d" % i, active=False,
                    sprite="button") for i in range(6)]
    damage = [card("Damage Mark %d" % i, (125 + 50 * i, -60), (40, 24), color=GOLD, oid="dmark%d" % i, active=False,
                   sprite="button") for i in range(6)]
    no_coins = popup(card("Not Enough Coins", (0, 0), (620, 300), [
        label("Popup Text", "Not enough coins for this gun.", (0, 70), (560, 50), 32),
        label("Popup Hint", "Watch videos for free coins?", (0, 20), (560, 40), 26, GOLD),
        button("PopupOkay", "FREE COINS", (0, -80), calls(("weapons", "OkayForPopupClose")), (300, 70)),
    ], color="#101c28f4", oid="popup", active=False))
    locked = card("Gun Locked", (0, 20), (420, 70), [
        {"name": "Gun Locked Label", "components": [text("NOT OWNED", 34, "#e0c080", bold=True)]}],
        color="#151a20e0", oid="gunlocked", active=False)
    screen = {"id": "weapons", "name": "Weapon Screen",
              "components": [rect((0, 0), (1280, 720)),
                             {"type": "WeaponSelection", "LegalMenus": ["freecash"], "freecashPanelAds": "freecash",
                              "gunWindows": ["window%d" % n for n in range(1, 5)],
                              "PurchasedBullets": ["bmark%d" % i for i in range(6)],
                              "PurchasedDamage": ["dmark%d" % i for i in range(6)],
                              **{"Gun%dBulletUpgradeButton" % n: "bulletup%d" % n for n in range(1, 5)},
                              **{"Gun%dDamageUpgradeButton" % n: "damageup%d" % n for n in range(1, 5)},
                              "gunLockedControl": "gunlocked", "buy2": "buy2", "buy3": "buy3", "buy4": "buy4",
                              "playButton": "WeaponPlay", "TotalCoinsText": "wcoins", "TotalScoreText": "wscore",
                              "popUp": "popup"},
                             {"type": "SceneLink"}],
              "children": [title("CHOOSE YOUR GUN", 290, 48)] + windows + [
                  label("Magazine Caption", "MAGAZINE", (-250, -25), (300, 36), 24),
                  label("Damage Caption", "DAMAGE", (250, -25), (300, 36), 24)] + bullets + damage + [
                  locked,
                  button("PrivousWeapon", "<", (-560, 40), calls(("weapons", "PrivousWeapon")), (100, 110), BLUE, fs=56),
                  button("NextWeapon", ">", (560, 40), calls(("weapons", "NextWeapon")), (100, 110), BLUE, fs=56),
                  button("WeaponPlay", "HUNT", (0, BOTTOM_ROW), calls(("weapons", "Play"), ("weapons", "Open", "ClassicHunt", "SceneLink")),
                         (320, 76), oid="WeaponPlay", fs=38),
                  button("WeaponBack", "BACK", (-500, BOTTOM_ROW), calls(("weapons", "Back")), (200, 64), RED),
                  button("FreeCoins", "FREE COINS", (500, BOTTOM_ROW), calls(("weapons", "addconsscript")), (240, 64), "#9a6a12", fs=26,
                         extra=VIDEO_CAPTION),
                  card("Balance", (0, 0), (300, 84), [
                      {"name": "Weapon Coins Caption", "components": [rect((-70, 18), (140, 36)), text("COINS", 22, CREAM, "left")]},
                      {"id": "wcoins", "name": "Weapon Coins", "components": [rect((60, 18), (140, 36)), text("0", 26, GOLD, "right", True)]},
                      {"name": "Weapon Score Caption", "components": [rect((-70, -18), (140, 36)), text("HUNTED", 22, CREAM, "left")]},
                      {"id": "wscore", "name": "Weapon Score", "components": [rect((60, -18), (140, 36)), text("0", 26, CREAM, "right")]},
                  ]) | {"components": [rect((-40, -30), (300, 84), (1, 1), (1, 1)),
                                       {"type": "Image", "sprite": "panel", "color": "#0b1722d0"}]}]}
    # The popup covers the whole canvas, whatever the screen's shape, over everything else on it.
    ui = canvas("Weapon Canvas", [screen, no_coins])
    objs = backdrop(cam_extra=()) + [ui, {"id": "freecash", "template": "FreeCash"},
                                     {"id": "menus", "template": "Menus", "set": {"MenuManager": {"TopStack": "weapons"}}}]
    return scene("The classic weapon screen: four guns (rifle, AK47, M4, SMG), guns 2 to 4 for coins, magazine "
                 "and damage upgrades, the free-coin offers when a gun costs more than the balance, and HUNT, "
                 "which takes the gun shown into the hunt.", objs,
                 ("templates/TitleBackdrop.json", "templates/Menus.json", "templates/FreeCash.json"))


# ---------------------------------------------------------------- hunts


def hunt_display(pause_calls):
    d = json.load(open(os.path.join(SCENES, "templates", "HuntHud.json")))
    hud = copy.deepcopy(d["templates"]["HuntHud"]["children"][0])
    c = next(x for x in hud["components"] if x["type"] == "HUDMenuController")
    for k in ("LegalMenus", "LevelComplete", "LevelFailed", "FreeTimeWatchAd"):
        c.pop(k, None)
    for ch in hud["children"]:
        if ch.get("id") == "PauseButton":
            ch["components"] = [x for x in ch["components"] if x["type"] != "ScreenSwitch"]
            for x in ch["components"]:
                if x["type"] == "Button":
                    x["onClick"] = pause_calls
        if ch.get("id") == "HealthText":
            # The number sits at the end of the health bar.
            ch["components"][0].update({"position": [288, -37], "size": [100, 34]})
            ch["components"][1]["fontSize"] = 28
    health_display(hud)
    # The shown clock is the display's own "00:51" (the driver writes it, as in the bird hunts); the
    # end controller's seconds-left text goes to a label kept out of sight, so one clock shows.
    hud["children"].append({"id": "SecondsLeft", "active": False,
                            "components": [rect((0, 0), (200, 48)), text("0", 40, CREAM, "centre")]})
    return hud


def health_display(hud):
    # Beasts bite in these hunts: the hunter's health is a labelled bar in the top left corner, and
    # an arrow round the crosshair points to where the last bite came from.
    hud["components"].append({"type": "HealthDisplay", "fill": "HealthFill", "mark": "DamageMark"})
    corner = {"anchor": (0, 1), "pivot": (0, 1)}
    hud["children"] = [ch for ch in hud["children"] if ch.get("id") != "HealthCaption"]  # labelled here
    at = next(i for i, ch in enumerate(hud["children"]) if ch.get("id") == "HealthText")
    hud["children"][at:at] = [
        {"id": "HealthCaption", "components": [rect((20, -12), (160, 26), **corner),
                                               text("HEALTH", 22, "#e8f0e0", "topLeft", bold=True)]},
        {"id": "HealthBar", "components": [rect((20, -40), (260, 24), **corner),
                                           {"type": "Image", "sprite": "rounded", "color": "#0b1722c8", "takesPointer": False}],
         "children": [{"name": "HealthTrack", "components": [
             {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-6, -6]}],
             "children": [{"id": "HealthFill", "components": [
                 {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                 {"type": "Image", "sprite": "rounded", "color": [0.42, 0.78, 0.3, 1], "takesPointer": False}]}]}]}]
    hud["children"].append(
        {"id": "DamageMark", "comment": "Points from the crosshair to the beast that bit last.", "active": False,
         "components": [rect((0, 150), (64, 64)),
                        {"type": "Image", "sprite": "arrowUp", "color": [1, 0.22, 0.16, 1], "takesPointer": False}]})


def hunt_display_root(hud, oid=None):
    # The display keeps the bird hunt's own canvas (and its scaling), so its buttons sit where the
    # touch controls expect them on every screen shape.
    o = {"name": "Hunt Display", "children": [hud]}
    if oid:
        o["id"] = oid
    return o


def world(night_id=True):
    spawns = []
    for i in range(8):
        x = (-1) ** i * (4 + 5 * (i // 2))
        z = 14 + 4 * (i // 2)
        spawns.append({"id": "Spawn%d" % i, "position": [x, 1.2, z], "rotation": [0, 180, 0]})
    return [sun(False, "daylight"), sun(True, "nightlight"),
            {"name": "Ground", "components": [{"type": "TerrainCollider"}, {"type": "MeshRenderer", "mesh": "terrain"},
                                              {"type": "NavigationGround", "cellSize": 0.5, "maxClimb": 0.6}]},
            {"name": "Wood", "components": [{"type": "Scatter", "seed": 7, "count": 90, "innerRadius": 30, "outerRadius": 120,
                                            "meshes": ["tree_pine", "tree_pine_tall", "tree_oak", "tree_birch"]}]},
            {"id": "player", "template": "Player", "position": [0, 0.02, 0],
             "set": {"weaponselector": {"Weapons": ["Sniper", "AK47", "M4", "SMG"], "HaveWeapons": [True, False, False, False],
                                        "currentWeapon": 0}},
             "components": [{"type": "MyWeaponSettings"}, {"type": "ManageBullets"}]},
            {"name": "SpawnPoints", "children": spawns},
            classic_music("huntmusic", volume=0.35) | {"name": "Hunt Music"},
            {"template": "HuntAmbience"}]


def end_card(name, oid, heading, kids, active=False):
    # A solid card over a dimmed hunt: nothing of the display shows through its text.
    return full(name, "#05080ccc", [card(name + " Card", (0, 0), (720, 460), [
        label(name + " Title", heading, (0, 170), (680, 70), 52, GOLD, bold=True)] + kids, color=INK)],
                oid=oid, active=active)


def pause_card(prefix, resume, restart, menu):
    # Both classic hunts pause on the same card; only the handlers behind its buttons differ.
    return end_card(prefix + " Pause", "pausepanel", "PAUSED", [
        button(prefix + "Resume", "RESUME", (0, 75), resume),
        button(prefix + "PauseRestart", "RESTART", (0, -10), restart, color=BLUE),
        button(prefix + "PauseMenu", "MENU", (0, -95), menu, color=RED),
        settings_button(prefix + "PauseSettings", (0, -180), color="#27526b")])


def classic_hunt_scene():
    gm = "gm"
    panels = canvas("Hunt Screens", [
        pause_card("Classic", calls((gm, "Resume", None, "GameOverLevelCompleted"), ("hud", "Resume")),
                   calls((gm, "Restart", None, "GameOverLevelCompleted")), calls((gm, "Menu", None, "GameOverLevelCompleted"))),
        end_card("Classic Complete", "completepanel", "LEVEL COMPLETE", [
            label("CompleteCoinsLabel", "", (0, 90), (680, 50), 32, oid="completecoins"),
            button("ClassicNext", "NEXT LEVEL", (0, 0), calls((gm, "Next", None, "GameOverLevelCompleted")), oid="nextbutton"),
            button("ClassicCompleteRestart", "RESTART", (-170, -100), calls((gm, "Restart", None, "GameOverLevelCompleted")), (300, 64), BLUE),
            button("ClassicCompleteMenu", "MENU", (170, -100), calls((gm, "Menu", None, "GameOverLevelCompleted")), (300, 64), RED),
            button("ClassicRate", "RATE", (0, -180), calls((gm, "Rate", None, "GameOverLevelCompleted")), (300, 56), BLUE, fs=24)]),
        end_card("Classic Time Up", "rewardpanel", "TIME UP", [
            label("Reward Offer", "Watch a video for 30 more seconds?", (0, 90), (680, 50), 32),
            button("ClassicWatch", "WATCH VIDEO", (0, 0), calls((gm, "GetReward", None, "GameOverLevelCompleted")),
                   extra=VIDEO_CAPTION),
            button("ClassicSkip", "SKIP", (0, -100), calls((gm, "Skip", None, "GameOverLevelCompleted")), color=RED)]),
        end_card("Classic Game Over", "overpanel", "GAME OVER", [
            button("ClassicOverRestart", "RESTART", (0, 40), calls((gm, "Restart", None, "GameOverLevelCompleted"))),
            button("ClassicOverMenu", "MENU", (0, -50), calls((gm, "Menu", None, "GameOverLevelCompleted")), color=RED),
            button("ClassicMoreGames", "MORE GAMES", (0, -140), calls((gm, "MoreGames", None, "GameOverLevelCompleted")), color=BLUE)]),
        coins_box("huntcoins", active=False),
    ], sort=20)
    hud = hunt_display(calls((gm, "Pause", None, "GameOverLevelCompleted"), ("hud", "Pause")))
    driver = {"id": gm, "name": "GameMaster", "components": [
        {"type": "GameMaster", "classicLine": True, "player": "player", "hudmenuController": "hud"},
        {"type": "GameOverLevelCompleted", "GameOverPanel": "overpanel", "LevelCompletedPanel": "completepanel",
         "PausePanel": "pausepanel", "RewardedVideoPanel": "rewardpanel", "GamePanel": "hud", "next": "nextbutton",
         "TimeLAbel": "SecondsLeft", "LevelCompleteCoinsLabel": "completecoins", "coinsMenu": "huntcoins"},
        {"type": "ClassicQuarry", "animals": ANIMALS, "spawnPoints": ["Spawn%d" % i for i in range(8)],
         "dayLight": "daylight", "nightLight": "nightlight"},
        {"type": "SoundSwitch", "music": ["huntmusic"]}]}
    return scene("The classic 24-level hunt: the chosen animal, as many as the level asks, by day or night light; the "
                 "time limit is the driver's time table at the stored level. Every animal down pays and opens the next "
                 "level; time up offers a video for 30 s more, then game over.",
                 world() + [hunt_display_root(hud), panels, driver],
                 ("templates/Player.json", "templates/Beasts.json"))


def forest_scene():
    gm = "gm"
    panels = canvas("Forest Screens", [
        pause_card("Forest", calls((gm, "resume", None, "PauseResume"), ("hud", "Resume")),
                   calls((gm, "restart", None, "PauseResume")), calls((gm, "mainMenu", None, "PauseResume"))),
        end_card("Forest End", "endpanel", "", [
            label("ForestResult", "", (0, 170), (680, 70), 52, GOLD, oid="result", bold=True),
            button("ForestNext", "NEXT", (0, 10), calls(("endpanel", "Next")), tag="Next"),
            button("ForestRestart", "RESTART", (-170, -90), calls(("endpanel", "Restart")), (300, 64), BLUE),
            button("ForestMenu", "MENU", (170, -90), calls(("endpanel", "Menu")), (300, 64), RED),
            button("ForestRate", "RATE", (0, -170), calls(("endpanel", "Rate")), (300, 56), BLUE, fs=24)]),
    ], sort=20)
    end = panels["children"][1]
    end["components"].append({"type": "GameOverScript"})
    hud = hunt_display(calls((gm, "pause", None, "PauseResume"), ("hud", "Pause")))
    driver = {"id": gm, "name": "GameMaster", "components": [
        {"type": "GameMaster", "classicLine": True, "player": "player", "hudmenuController": "hud"},
        {"type": "SixLevelHunt", "endPanel": "endpanel", "gamePanel": "hud", "resultLabel": "result", "TimeLAbel": "SecondsLeft"},
        {"type": "ClassicQuarry", "sixLevelFlow": True, "animals": ANIMALS, "spawnPoints": ["Spawn%d" % i for i in range(8)],
         "dayAnimals": [1, 2, 2, 3, 3, 4], "nightAnimals": [1, 2, 2, 3, 3, 4], "dayLight": "daylight", "nightLight": "nightlight"},
        {"type": "PauseResume", "mainPanel": "huntdisplay", "pausePanel": "pausepanel", "mainCamera": "huntmusic"},
        {"type": "SoundSwitch", "music": ["huntmusic"]}]}
    return scene("The six-level forest hunt: the chosen animal by night (levels 7 to 12 of the short flow) or day "
                 "(1 to 6); a won level opens the next on the day or night forest screen. The pause shows and hides "
                 "the whole display; the end of the hunt puts its controls away.",
                 world() + [hunt_display_root(hud, oid="huntdisplay"), panels, driver],
                 ("templates/Player.json", "templates/Beasts.json"))


def write(name, doc):
    with open(os.path.join(SCENES, name), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("templates/ClassicSettings.json", classic_settings())
    write("Menu.json", menu_scene())
    write("AnimalSelection.json", animal_scene())
    write("LevelSelection.json", level_scene())
    write("EnvoirnmentSelection.json", environment_scene())
    write("DayLevelSelection.json", day_levels_scene())
    write("NightLevelSelection.json", night_levels_scene())
    write("WeaponSelection.json", weapon_scene())
    write("Forest.json", forest_scene())
    write("ClassicHunt.json", classic_hunt_scene())
