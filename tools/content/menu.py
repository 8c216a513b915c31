"""The menu scene, "MainMenu" (scene index 0): the main panel, level selection (nine cards on
the first page, a second page), the garage (three bikes on a turntable, their information
cards, the price group), settings, statistics, the quit and rate-us dialogs, the energy bar
and panel, the congratulation dialog with confetti, the consent dialog, the loading panel
and the coin counter.

Where the menu code addresses children by position, the builders below add them in that
order and say so; buttons that send a name to `MainMenuButtons` are objects of that name."""

import math
import os

import anims
import levelgen
import particles
import sounds
import themes
from scene import Obj, Ref
from ui import (CREAM, GOLD, INK, RIDE_BUTTON_WORDS, RIDE_BUTTONS, WHITE, button, call, canvas, fill_image, image, node, panel, shade_screen, sprite,
                text)

BIKE_NAMES = ["CLAY RUNNER 125", "R-UVOVO 200CC", "THUNDER KNEAD 450"]
BIKE_STATS = [(0.55, 0.5, 0.6), (0.75, 0.7, 0.65), (0.95, 0.9, 0.8)]  # speed, grip, air
BIKE_PRICES = ["", "4000", "8000"]
PRIVACY_URL = "https://stuntlane.example.org/privacy"
TERMS_URL = "https://stuntlane.example.org/terms"


def build(content_dir):
    roots = []
    cam = Obj("Main Camera", tag="MainCamera", pos=(0, 1, -10))
    cam.comp("Camera", clearFlags="SolidColor", backgroundColor="#7ec8e8", fieldOfView=50, nearClipPlane=0.1,
             farClipPlane=200)
    cam.comp("AudioListener")
    roots.append(cam)
    roots.append(Obj("EventSystem").comp("EventSystem"))

    menu = Obj("MainMenu")
    roots.append(menu)
    roots.append(sounds.game_sounds_handler())
    roots.append(Obj("BigBannerAd").comp("BigBannerAd"))
    roots.append(Obj("Services").comp("rewardedvideo").comp("PushNotificationsManager"))

    # confetti, copied under the camera by the congratulation dialog
    templates = Obj("Templates", active=False)
    confetti = templates.child(confetti_effect())
    roots.append(templates)

    cv = canvas()
    cv.comp("AccessSettings")
    roots.append(cv)

    m = {}  # MainMenu's fields
    touch_layout = touch_layout_panel()
    m["_touchLayout"] = touch_layout
    main = cv.child(main_panel(menu, m))
    levels = cv.child(level_selection(menu, m))
    garage = cv.child(garage_panel(menu, m))
    cv.add(top_bar(menu, m))
    settings = cv.child(settings_panel(menu, m))
    cv.add(touch_layout)  # over the settings it opens from
    stats = cv.child(stats_panel(menu, m))
    quitp = cv.child(quit_panel(menu))
    rate = cv.child(rate_panel(menu))
    energy_panel = cv.child(energy_store_panel(menu, m))
    congrats = cv.child(congrat_dialog(m))
    cv.add(consent_dialog())
    loading = cv.child(loading_panel())

    roots.insert(1, garage_stage(m, content_dir))
    roots.insert(2, sun())
    for k in ("_nameTag", "_flash", "_touchLayout"):
        m.pop(k)
    m.update(NewGamePanel=Ref(main), LevelSelctionPanel=Ref(levels), garagePanel=Ref(garage), QuitPanel=Ref(quitp),
             RateUsPanel=Ref(rate), MCamera=Ref(cam), settingPanel=Ref(settings), statsPanel=Ref(stats),
             touchLayoutPanel=Ref(touch_layout),
             LoadingPanel=Ref(loading), congoratDialog=Ref(congrats), confettiParticle=Ref(confetti),
             energyStorePanel=Ref(energy_panel), LevelStarSprite=[sprite("star_off"), sprite("star_on")])
    energy = m.pop("_energy")
    menu.comp("MainMenu", **m)
    energy["mainMenuPanel"] = Ref(main)
    menu.comp("EnergyManager", **energy)
    return roots


# ---------------------------------------------------------------- main panel

def main_panel(menu, m):
    """NewGamePanel. Its child 10 is the notice `rewardFail` shows."""
    p = node("NewGamePanel", stretch=True, size=(0, 0))
    p.add(backdrop())
    title = text("Title", "STUNTLANE", "top", (0, -120), (1200, 190), font=136, color=GOLD)
    title.comp("Animation", clips=[anims.path("titleBob")], playAutomatically=True)
    sub = text("Subtitle", "clay stunt trials", "top", (0, -290), (900, 70), font=46, color=WHITE)
    play = button("career", "btn_green", "center", (0, 40), (520, 170), [call(menu, "MainMenuButtons", "career")],
                  label="PLAY", icon="icon_play", font=80)
    garage = button("garage", "btn_orange", "center", (-300, -150), (420, 120), [call(menu, "MainMenuButtons", "garage")],
                    label="GARAGE", icon="icon_bike", font=46)
    setting = button("setting", "btn_blue", "center", (300, -150), (420, 120), [call(menu, "MainMenuButtons", "setting")],
                     label="SETTINGS", icon="icon_settings", font=42)
    stats = button("ShowStats", "btn_round_purple", "bottomleft", (60, 60), (150, 150), [call(menu, "ShowStats")],
                   icon="icon_stats")
    rate = button("rateUs", "btn_round_yellow", "bottomleft", (230, 60), (150, 150), [call(menu, "MainMenuButtons", "rateUs")],
                  icon="icon_rate")
    more = button("moreBtnClicked", "btn_round_blue", "bottomleft", (400, 60), (150, 150), [call(menu, "moreBtnClicked")],
                  icon="icon_more")
    privacy = button("privacy", "btn_round_grey", "bottomleft", (570, 60), (150, 150), [call(menu, "privacy")],
                     icon="icon_privacy")
    quit_b = button("back", "btn_round_red", "bottomright", (-60, 60), (150, 150), [call(menu, "MainMenuButtons", "back")],
                    icon="icon_quit")
    gift = free_coins_button(menu)
    showcase = bike_showcase()
    notice = image("VideoFailNotice", "panel", "center", (0, -330), (760, 150), raycast=True, active=False)
    notice.add(text("Text", "No video right now. Try again later!", "center", (0, 0), (700, 110), font=40, color=INK,
                    outline=False))
    notice.comp("DisableDialogAfterDelay", delay=3.0)
    # children by position: 0..9 (the backdrop first), then 10 the notice
    p.add(title, sub, play, garage, setting, stats, rate, more, privacy, notice, quit_b, gift, showcase)
    assert p.index_of(notice) == 10
    return p


def backdrop():
    """The sky and clay hills behind a screen; the garage has none, so its 3D stage shows."""
    return image("Backdrop", "menu_backdrop", stretch=True, size=(0, 0))


def sun():
    s = Obj("Sun", rot=(40, 30, 0))
    s.comp("Light", color="#fff2dc", intensity=1.1)
    s.comp("RenderSettings", ambientLight="#9a9088", fog=False)
    return s


def free_coins_button(menu):
    """A gift that unwraps itself (the flip-book unlock animation) into a free-coins button."""
    b = button("ShowRewardVideo", "btn_round_green", "bottomright", (-230, 60), (150, 150), [call(menu, "ShowRewardVideo")],
               interactable=False)
    next(c for c in b.comps if c[0] == "Image")[2] = False  # its image comes on when the gift has unwrapped
    b.children = []
    b.add(image("Icon", "icon_video", "center", (0, 4), (92, 92)))
    b.add(image("Badge", "coin", "topright", (10, 10), (64, 64)))
    b.add(text("Amount", "+200", "bottom", (0, -34), (200, 50), font=34, color=GOLD))
    # children 3 and 4 are the wrapping the flip-book takes away at its end
    b.add(image("Wrap", "gift_box", "center", (0, 0), (150, 150)))
    b.add(image("Bow", "gift_bow", "top", (0, 20), (120, 70)))
    frames = [sprite("gift_%02d" % i) for i in range(14)]
    fb = image("Unwrap", None, "center", (0, 0), (170, 170))
    fb.comp("SpriteAnimation", sprites=frames, sparkParticle=Ref(None))
    spark = image("Spark", "flip_burst", "center", (0, 0), (240, 240), active=False)
    spark.comp("DisbaleDirtParticleAfterDelay")
    fb.add(spark)
    fb.set("SpriteAnimation", sparkParticle=Ref(spark))
    b.add(fb)
    return b


def bike_showcase():
    """A small picture of the bikes on the main panel; the arrow keys flip through them."""
    s = node("Showcase", "right", (-120, 40), (480, 300), pivot=(1, 0.5))
    pics = [image("Bike%d" % i, "bike_%d" % i, "center", (0, 0), (480, 300), active=(i == 0), preserveAspect=True)
            for i in range(3)]
    s.add(*pics)
    s.comp("GUIManager", bikes=[Ref(p) for p in pics])
    return s


# ---------------------------------------------------------------- level selection

def level_selection(menu, m):
    p = node("LevelSelctionPanel", stretch=True, size=(0, 0), active=False)
    p.add(backdrop())
    p.add(text("Title", "SELECT LEVEL", "top", (0, -150), (1000, 120), font=84, color=GOLD))
    view = p.child(node("Strip", "center", (0, -20), (1800, 420)))
    page0 = view.child(node("Cards", "left", (page_margin(0), 0), (9 * CARD_STEP, 400), pivot=(0, 0.5)))
    locks = []
    for i in range(9):
        card, lock = level_card(menu, i)
        page0.add(card)
        locks.append(Ref(lock))
    page1 = view.child(node("MorePage", "center", (0, 0), (1500, 400), active=False))
    page1.add(image("Board", "panel", "center", (0, 0), (1100, 360)))
    page1.add(text("Text", "More tracks are being moulded...\nCome back soon!", "center", (0, 0), (1000, 300), font=56,
                   color=INK, outline=False))
    # the six scroll positions of the row of cards: five cards a page, a page apart
    anchors = []
    for k in range(6):
        a = node(["firstPos", "secondPos", "thirdPos", "fourthPos", "fifthPos", "sixthPos"][k], "left",
                 (page_margin(0) - k * PAGE_STEP, 0), (10, 10), pivot=(0, 0.5))
        view.add(a)
        anchors.append(a)
    dots = p.child(node("PageDots", "bottom", (0, 230), (300, 60)))
    points = []
    for k in range(3):
        holder = image("Dot%d" % (k + 1), "page_dot", "center", ((k - 1) * 70, 0), (44, 44), color=[1, 1, 1, 0.4])
        lit = image("Lit", "page_dot", "center", (0, 0), (44, 44), color=GOLD, active=(k == 0))
        holder.add(lit)
        # the dot's renderer lives on the canvas, where no camera looks, so its glow stays off
        # and the strip alone lights the dots
        glow = holder.child(image("Glow", "spark", "center", (0, 0), (90, 90), color=[1, 0.9, 0.5, 0.6], active=False))
        holder.comp("MeshRenderer", mesh={"shape": "quad", "size": [0.1, 0.1]},
                    material={"color": [1, 1, 1, 0], "transparent": True})
        holder.comp("PaginationHandler", point=Ref(glow))
        dots.add(holder)
        points.append(lit)
    view.comp("LevelSelectionCardPlacement", content=Ref(page0), **{n.name: Ref(n) for n in anchors},
              page1point=Ref(points[0]), page2point=Ref(points[1]), page3point=Ref(points[2]))
    p.add(button("Lback", "btn_orange", "bottomright", (-60, 60), (340, 120), [call(menu, "MainMenuButtons", "Lback")],
                 label="MORE", icon="icon_next", font=44))
    p.add(button("back", "btn_round_red", "topleft", (50, -150), (140, 140), [call(menu, "MainMenuButtons", "back")],
                 icon="icon_back"))
    m["LevelChildSelctionPanel"] = [Ref(page0), Ref(page1)]
    m["locks"] = locks
    return p


# The strip shows one page of five cards at a time, centred in its 1800 units; pages lie
# further apart than the widest screen, so a settled page shows no card of its neighbours.
CARD_STEP, CARD_W, STRIP_W, PAGE_STEP, PAGE_CARDS = 330, 280, 1800, 3000, 5


def page_margin(page, count=9):
    n = max(1, min(PAGE_CARDS, count - page * PAGE_CARDS))
    return (STRIP_W - ((n - 1) * CARD_STEP + CARD_W)) // 2


def card_x(i):
    page = i // PAGE_CARDS
    return page * PAGE_STEP + page_margin(page) - page_margin(0) + (i % PAGE_CARDS) * CARD_STEP


def level_card(menu, i):
    """Card i (level i + 1): children 0, 1, 2 are its star images, 3 the lock overlay; the
    card's image starts as no raycast target, so only the cards the menu opens take taps."""
    card = image("LevelCard%d" % (i + 1), "card_frame", "left", (card_x(i), 0), (CARD_W, 350), pivot=(0, 0.5),
                 raycast=False)
    card.comp("Button", interactable=True, targetGraphic=Ref(card), onClick=[call(menu, "LevelSelection", i + 1)])
    for s in range(3):
        card.add(image("Star%d" % (s + 1), "star_off", "bottom", ((s - 1) * 78, 62 + (14 if s == 1 else 0)), (76, 76),
                       pivot=(0.5, 0.5)))
    lock = card.child(image("Lock", "lock_overlay", stretch=True, size=(0, 0)))
    lock.add(image("Padlock", "lock", "center", (0, -30), (130, 130)))
    card.add(text("Number", str(i + 1), "center", (0, 40), (200, 150), font=110, color=WHITE))
    card.add(text("Name", LEVEL_NAMES[i], "top", (0, -18), (260, 50), font=27, color=WHITE, pivot=(0.5, 1)))
    assert card.index_of(lock) == 3
    return card, lock


LEVEL_NAMES = [themes.name_for(i) for i in range(9)]


# ---------------------------------------------------------------- garage

def garage_panel(menu, m):
    """The garage screen: the bike panel and the dialogs over the 3D stage (below), which
    shows through because this screen has no backdrop of its own."""
    p = node("garagePanel", stretch=True, size=(0, 0), active=False)
    name_tag = p.child(image("NameTag", "nameplate_0", "top", (-480, -290), (480, 100), pivot=(0.5, 1)))
    m["_nameTag"] = name_tag
    flash = p.child(image("Flash", "flip_burst", "center", (-420, 40), (700, 700), color=[1, 1, 1, 0.3], active=False))
    flash.comp("Animation", clips=[anims.path("popIn")], playAutomatically=True)
    flash.comp("DisableDialogAfterDelay", delay=0.6)
    flash.comp("CalmFlash")
    m["_flash"] = flash
    up = p.child(store_upgrade_panel(menu, m))
    p.add(button("back", "btn_round_red", "topleft", (50, -150), (140, 140), [call(menu, "MainMenuButtons", "back")],
                 icon="icon_back"))
    nt = text("notEnoughText", "Not enough coins!", "center", (-420, -330), (900, 100), font=60, color="#ff6a5a",
              active=False)
    p.add(nt)
    m["notEnoughText"] = Ref(nt)
    store = p.child(coins_store(menu))
    m["store"] = Ref(store)
    m["StoreUpgradePanel"] = Ref(up)
    return p


def garage_stage(m, content_dir):
    """The three bikes on a turntable in front of the menu camera: display copies of the
    bike prefabs (their meshes only). A ring of lights starts turning when a bike arrives."""
    stage = Obj("GarageStage", pos=(-1.2, 0.0, -6.3), rot=(0, 0, 0))
    stage.comp("Animator", controller=anims.controller_path("garage"))
    m["garageAnim"] = Ref(stage)
    table = stage.child(Obj("Turntable"))
    table.comp("ObjectRotate", speed=22)
    table.add(visual("Disc", {"shape": "cylinder", "radius": 0.95, "height": 0.12, "axis": "y"}, "#9a958f",
                     pos=(0, -0.06, 0)))
    table.add(visual("Rim", {"shape": "tube", "radius": 1.0, "innerRadius": 0.9, "length": 0.16, "axis": "y"},
                     "#e8843c", pos=(0, -0.05, 0)))
    # the garage around it: a clay wall and floor
    stage.add(visual("Floor", {"shape": "box", "size": [12, 0.2, 8]}, "#b8653a", pos=(1.2, -0.22, 2.5)))
    stage.add(visual("Wall", {"shape": "box", "size": [14, 7, 0.3]}, "#e0a46a", pos=(1.2, 3.0, 3.2)))
    for k in range(5):
        stage.add(visual("Plank%d" % k, {"shape": "box", "size": [0.25, 7, 0.1]}, "#cf7f45", pos=(-4.6 + k * 3, 3.0, 3.0)))
    ring = stage.child(Obj("Lights", pos=(0, -0.02, 0)))
    ring.comp("rotateRamp", enabled=False)
    for k in range(10):
        a = k * 36
        ring.add(visual("Bulb%d" % k, {"shape": "sphere", "radius": 0.04}, "#ffe58a",
                        pos=(1.08 * math.cos(math.radians(a)), 0, 1.08 * math.sin(math.radians(a)))))
    bikes = []
    for i in range(3):
        b = table.child(display_bike(content_dir, i))
        b.active = False
        b.comp("Animation", clips=[anims.path("bikeIntro")], playAutomatically=True)
        b.comp("StartAnimateParent", _ramp=Ref(ring), bikeNameTag=Ref(m["_nameTag"]),
               bikeName=sprite("nameplate_%d" % i), _animation=Ref(m["_flash"]))
        bikes.append(Ref(b))
    m["Bikes"] = bikes
    return stage


def visual(name, mesh, color, pos=(0, 0, 0)):
    o = Obj(name, pos=pos)
    o.comp("MeshRenderer", mesh=mesh, material={"color": color})
    return o


def display_bike(content_dir, i):
    """Bike i as the garage shows it: the prefab's objects with their meshes, and nothing
    that rides, collides or sounds."""
    path = os.path.join(content_dir, "prefabs", "bike%d.json" % (i + 1))
    try:
        root = levelgen.load(path)["root"]
    except (OSError, ValueError, KeyError):
        return Obj("Bike%d" % i)

    def copy(o, name=None):
        c = Obj(name or o.get("name", "part"), pos=o.get("position"), rot=o.get("rotation"), scale=o.get("scale"))
        if o.get("active") is False:
            c.active = False
        for comp in o.get("components", []):
            if comp.get("type") == "MeshRenderer" and comp.get("enabled", True):
                c.comp("MeshRenderer", **{k: v for k, v in comp.items() if k not in ("type", "enabled")})
        for ch in o.get("children", []):
            if ch.get("name") in ("victory rider", "nitro flame", "dust"):
                continue
            c.add(copy(ch))
        return c
    return copy(root, "Bike%d" % i)


def store_upgrade_panel(menu, m):
    """StoreUpgradePanel, by child position: 0 the information cards (child k of it is bike
    k's), 1 and 2 the browse arrows (hidden while the free bike is offered), 3 the price group
    (its child 0 the price text; the buy button inside), 4 the select button, 5 the title, 6
    the garage's coin display."""
    up = node("StoreUpgradePanel", stretch=True, size=(0, 0))
    cards = node("InfoCards", "right", (-80, 60), (620, 560), pivot=(1, 0.5))
    for i in range(3):
        cards.add(info_card(i))
    prev_b = button("prevB", "btn_round_blue", "center", (-760, 40), (140, 140), [call(menu, "MainMenuButtons", "prevB")],
                    icon="icon_prev")
    next_b = button("nextB", "btn_round_blue", "center", (110, 40), (140, 140), [call(menu, "MainMenuButtons", "nextB")],
                    icon="icon_next")
    price = node("PriceGroup", "bottomright", (-80, 70), (620, 150), pivot=(1, 0), active=False)
    price.add(text("PriceText", "4000", "left", (110, 0), (280, 100), font=64, color=GOLD, align="MiddleLeft",
                   pivot=(0, 0.5)))
    price.add(image("Coin", "coin", "left", (20, 0), (90, 90), pivot=(0, 0.5)))
    price.add(button("purchase", "btn_yellow", "right", (0, 0), (240, 120), [call(menu, "MainMenuButtons", "purchase")],
                     label="BUY", icon="icon_cart", font=44, label_color=INK))
    select = button("select", "btn_green", "bottomright", (-80, 70), (620, 150), [call(menu, "MainMenuButtons", "select")],
                    label="RIDE IT", icon="icon_check", font=64)
    select.set("RectTransform", pivot=[1, 0])
    title = text("Title", "GARAGE", "top", (0, -150), (900, 120), font=84, color=GOLD)
    coins = node("GarageCoins", "bottomleft", (60, 40), (420, 90))
    coins.add(image("Coin", "coin", "left", (0, 0), (80, 80), pivot=(0, 0.5)))
    coins.add(text("Hint", "earn coins by riding!", "left", (90, 0), (300, 60), font=26, align="MiddleLeft",
                   pivot=(0, 0.5)))
    up.add(cards, prev_b, next_b, price, select, title, coins)
    assert up.index_of(price) == 3 and up.index_of(select) == 4 and up.index_of(coins) == 6
    return up


def info_card(i):
    c = image("InfoCard%d" % i, "panel", "center", (0, 0), (620, 560), active=(i == 0))
    c.add(text("Name", BIKE_NAMES[i], "top", (0, -40), (560, 80), font=46, color=INK, outline=False, pivot=(0.5, 1)))
    for k, (label, v) in enumerate(zip(("SPEED", "GRIP", "AIR"), BIKE_STATS[i])):
        y = 90 - k * 110
        c.add(text(label, label, "center", (-150, y), (220, 60), font=36, color=INK, outline=False, align="MiddleLeft"))
        c.add(image(label + "Bar", "energy_bar_frame", "center", (110, y), (300, 56)))
        c.add(fill_image(label + "Fill", "bar_fill", "center", (110, y), (280, 34), amount=v, color="#7ddc5a"))
    c.add(text("Blurb", ["Soft, steady, forgiving.", "Quick, light, flips well.", "Brutal power. Hold on."][i], "bottom",
               (0, 50), (560, 60), font=32, color=INK, outline=False, pivot=(0.5, 0)))
    return c


def coins_store(menu):
    """The coins panel, opened when a bike costs more than the balance."""
    s = shade_screen("CoinsStore", active=False)
    board = s.child(panel("Board", (1000, 620), title="COINS"))
    board.add(text("Text", "Earn coins by finishing levels,\nflipping, and picking up stars.\nOr watch a video:",
                   "center", (0, 80), (900, 260), font=44, color=INK, outline=False))
    board.add(button("ShowRewardVideo", "btn_green", "center", (-190, -190), (340, 120), [call(menu, "ShowRewardVideo")],
                     label="+200", icon="icon_video", font=50))
    close = button("close", "btn_red", "center", (190, -190), (300, 120), label="CLOSE", icon="icon_close", font=44)
    s.comp("Animation", clips=[anims.path("hide")], playAutomatically=False)
    close.set("Button", onClick=[call(menu, "MainMenuButtons", "close"), call(s, "Play", "hide", "Animation")])
    board.add(close)
    return s


# ---------------------------------------------------------------- the top bar: coins and energy

def top_bar(menu, m):
    bar = node("TopBar", stretch=True, size=(0, 0))
    coins = bar.child(image("CoinCounter", "energy_bar_frame", "topright", (-40, -30), (380, 90)))
    coins.add(image("Coin", "coin", "left", (-10, 0), (100, 100), pivot=(0, 0.5)))
    ct = coins.child(text("Coins", "0", "center", (30, 0), (260, 80), font=50, color=GOLD))
    m["coinsText"] = Ref(ct)

    energy = bar.child(image("EnergyBar", "energy_bar_frame", "topleft", (40, -30), (520, 90)))
    filler = energy.child(fill_image("Fill", "bar_fill", "left", (70, 0), (430, 54), amount=1.0, color="#7ddc5a",
                                     pivot=(0, 0.5)))
    energy.add(image("Bolt", "energy_bolt", "left", (-20, 0), (100, 100), pivot=(0, 0.5)))
    remaining = energy.child(text("Remaining", "", "bottom", (20, -30), (360, 50), font=32, color=WHITE,
                                  pivot=(0.5, 1), active=False))
    open_b = energy.child(button("ShowEnergyStorePanel", "btn_round_green", "right", (40, 0), (90, 90),
                                 [call(menu, "ShowEnergyStorePanel", component="EnergyManager")], label="+", font=60))
    add_fx = energy.child(text("EnergyAdded", "+10", "center", (0, 0), (200, 80), font=56, color="#aaff66", active=False))
    add_fx.comp("Animation", clips=[anims.path("energyAdd")], playAutomatically=True)
    add_fx.comp("DisableDialogAfterDelay", delay=1.0)
    sub_fx = energy.child(text("EnergyLost", "-10", "center", (0, 0), (200, 80), font=56, color="#ff6a5a", active=False))
    m["_energy"] = dict(energyBarFiller=Ref(filler), energyBarStoreButton=Ref(open_b), remainingTime=Ref(remaining),
                        energyAdditionAnimation=Ref(add_fx), energySubtrationAnimation=Ref(sub_fx))
    return bar


def energy_store_panel(menu, m):
    s = shade_screen("energyStorePanel", active=False)
    s.add(backdrop())
    s.add(shade_screen("Dim", alpha=0.35))
    board = s.child(panel("Board", (1100, 700), title="ENERGY"))
    board.add(image("Bolt", "energy_bolt", "center", (-380, 100), (180, 180)))
    board.add(text("Text", "Every fall costs 10 energy.\nIt refills by 10 every 33 minutes.", "center", (80, 120),
                   (760, 200), font=40, color=INK, outline=False))
    card = board.child(button("timeReaminingCard", "btn_grey", "center", (-230, -110), (400, 130), label=None))
    card.add(text("Label", "next in", "top", (0, -8), (380, 40), font=28, pivot=(0.5, 1)))
    srt = card.child(text("StoreRemainingTime", "", "center", (0, -14), (380, 70), font=44, color=GOLD))
    video = board.child(button("watchVideoToGetEngergy", "btn_green", "center", (230, -110), (400, 130),
                               [call(menu, "ShowRewardAd", component="EnergyManager")], label="+10", icon="icon_video",
                               font=50))
    board.add(button("back", "btn_red", "center", (0, -260), (300, 110), [call(menu, "MainMenuButtons", "back")],
                     label="CLOSE", icon="icon_close", font=42))
    e = m["_energy"]
    e.update(StoreRemainingTime=Ref(srt), timeReaminingCard=Ref(card), watchVideoToGetEngergy=Ref(video),
             energyStorePanel=Ref(s))
    return s


# ---------------------------------------------------------------- settings, stats, dialogs

# The settings board: the game's switches in the left column, the player's own in the right one,
# one row each, from the top down. A new switch is one more entry in SWITCH_ROWS (or a row of
# its own, like the touch layout button); the rows move up as far as the board allows.
BOARD_W, BOARD_H = 1700, 900
ROW_TOP, ROW_STEP = 255, 118
LEFT_LABEL_X, LEFT_CONTROL_X = -585, -200     # the game's switches
RIGHT_LABEL_X, RIGHT_SWITCH_X = 270, 650      # the player's own
SWITCH_ROWS = [
    # (label, store key): an int switch, 1 on
    ("CALM VIEW", "ReducedMotion"),    # no shake, gentle camera, no flashes
    ("HAZARD CUES", "HazardCues"),     # signs and patterns on mines, water edges, crumbling ground
    ("LARGE TEXT", "LargeText"),       # every label larger
    ("SUBTITLES", "Subtitles"),        # the voice-overs' words on screen
]


def switch_row(board, label, key, y, label_x=RIGHT_LABEL_X, switch_x=RIGHT_SWITCH_X, font=42, off_when_set=False):
    """A labelled on/off switch kept in the store under `key` (1 on; with `off_when_set`,
    non-zero off like "music")."""
    board.add(text(label.replace(" ", ""), label, "center", (label_x, y), (460, 70), font=font, color=INK,
                   outline=False, align="MiddleLeft"))
    sw = board.child(button(key, "btn_grey", "center", (switch_x, y), (200, 86), label=None))
    on = sw.child(text("On", "ON", "center", (0, 4), (180, 70), font=40, color="#7ddc5a"))
    off = sw.child(text("Off", "OFF", "center", (0, 4), (180, 70), font=40))
    fields = dict(offWhenSet=True) if off_when_set else {}
    sw.comp("SettingSwitch", key=key, onImage=Ref(on), offImage=Ref(off), **fields)
    sw.set("Button", onClick=[call(sw, "Toggle", component="SettingSwitch")])
    return sw


def settings_panel(menu, m):
    s = shade_screen("settingPanel", active=False)
    s.add(backdrop())
    s.add(shade_screen("Dim", alpha=0.35))
    board = s.child(panel("Board", (BOARD_W, BOARD_H), title="SETTINGS"))
    rows = [("SOUND", -0), ("VIBRATION", -1), ("STEERING", -2)]
    for label, k in rows:
        board.add(text(label, label, "center", (LEFT_LABEL_X, 230 + k * 170), (400, 90), font=52, color=INK,
                       outline=False, align="MiddleLeft"))
    # the ghost of the best run rides along unless "ghost" is set, like music and vibration
    switch_row(board, "GHOST", "ghost", -300, LEFT_LABEL_X + 30, LEFT_CONTROL_X, font=52, off_when_set=True)
    # the player's own switches, one row each down the right-hand column
    board.add(image("Divider", "white", "center", (20, -20), (6, 700), color=[0.23, 0.16, 0.12, 0.25]))
    y = ROW_TOP
    for label, key in SWITCH_ROWS:
        switch_row(board, label, key, y)
        y -= ROW_STEP
    # where the ride buttons sit: a screen of its own
    board.add(button("TouchLayout", "btn_blue", "center", ((RIGHT_LABEL_X + RIGHT_SWITCH_X) / 2 - 10, y - 20),
                     (600, 110), [call(m["_touchLayout"], "Open", component="TouchLayoutEditor")],
                     label="TOUCH LAYOUT", icon="icon_buttons", font=42))
    # progress to and from a file, in the browser build (ProgressCarry hides the pair elsewhere,
    # where the command line's progress export and import do it)
    carry = board.child(node("ProgressCarry", "center", ((RIGHT_LABEL_X + RIGHT_SWITCH_X) / 2 - 10, y - 140),
                             (600, 100)))
    carry.comp("ProgressCarry")
    carry.add(button("ExportProgress", "btn_green", "center", (-152, 0), (290, 96),
                     [call(carry, "ExportProgress", component="ProgressCarry")], label="EXPORT", font=38))
    carry.add(button("ImportProgress", "btn_orange", "center", (152, 0), (290, 96),
                     [call(carry, "ImportProgress", component="ProgressCarry")], label="IMPORT", font=38))
    music = board.child(button("music", "btn_round_blue", "center", (LEFT_CONTROL_X, 230), (150, 150),
                               [call(menu, "MainMenuButtons", "music")]))
    music.children = []
    on = music.child(image("On", "icon_music_on", "center", (0, 4), (96, 96)))
    off = music.child(image("Off", "icon_music_off", "center", (0, 4), (96, 96), active=False))
    vib = board.child(button("vibration", "btn_round_blue", "center", (LEFT_CONTROL_X, 60), (150, 150),
                             [call(menu, "MainMenuButtons", "vibration")]))
    von = vib.child(image("On", "icon_vibration_on", "center", (0, 4), (96, 96)))
    voff = vib.child(image("Off", "icon_vibration_off", "center", (0, 4), (96, 96), active=False))
    # steering: two options, the one not in use is the one that can be pressed
    bx, tx = LEFT_CONTROL_X - 100, LEFT_CONTROL_X + 90
    handle_opt = board.child(node("ButtonsOption", "center", (bx, -110), (200, 170)))
    handle = handle_opt.child(button("control", "btn_round_orange", "center", (0, 0), (150, 150),
                                     [call(menu, "MainMenuButtons", "control")], icon="icon_buttons"))
    gravity_opt = board.child(node("TiltOption", "center", (tx, -110), (200, 170)))
    gravity = gravity_opt.child(button("control", "btn_round_orange", "center", (0, 0), (150, 150),
                                       [call(menu, "MainMenuButtons", "control")], icon="icon_tilt"))
    # the mode in use is the one that cannot be pressed: drawn bright, with a tick under it;
    # the other is dimmed, an offer to switch
    for opt in (handle, gravity):
        opt.set("Button", normalColor=[0.82, 0.8, 0.78, 0.7], disabledColor=[1, 1, 1, 1])
    handle_opt.add(text("Caption", "BUTTONS", "bottom", (0, -40), (200, 44), font=30, color=INK, outline=False))
    gravity_opt.add(text("Caption", "TILT", "bottom", (0, -40), (200, 44), font=30, color=INK, outline=False))
    mode_buttons = board.child(image("ModeButtons", "icon_check", "center", (bx, 0), (70, 70), color="#3aa845"))
    mode_tilt = board.child(image("ModeTilt", "icon_check", "center", (tx, 0), (70, 70), color="#3aa845",
                                  active=False))
    board.add(button("back", "btn_round_red", "topright", (40, 40), (130, 130), [call(menu, "MainMenuButtons", "back")],
                     icon="icon_close"))
    m.update(MusicOnOffSprite=[Ref(on), Ref(off)], vibrationOnOffSprite=[Ref(von), Ref(voff)], Handle=Ref(handle),
             Gravity=Ref(gravity), ControlImage=[Ref(mode_buttons), Ref(mode_tilt)])
    return s


def touch_layout_panel():
    """The touch layout screen: the ride buttons where a level puts them, over a dimmed picture,
    each dragged to a new place; the selected one is framed and has a handle at its top right
    corner that scales it. The tools sit along the top, clear of where the thumbs go; a button
    dragged over them takes the touch, not the tool under it (the buttons are drawn last)."""
    p = shade_screen("TouchLayoutPanel", active=False, alpha=0.0)
    p.add(backdrop())
    p.add(shade_screen("Dim", alpha=0.45))
    bar = p.child(node("Tools", stretch=True, size=(0, 0)))
    bar.add(text("Title", "TOUCH LAYOUT", "top", (0, -30), (900, 90), font=64, color=GOLD, pivot=(0.5, 1)))
    bar.add(text("Hint", "Drag a button to move it, drag its corner handle to size it", "top", (0, -125),
                 (1300, 50), font=34, pivot=(0.5, 1)))
    chosen = bar.child(text("Selected", "", "top", (0, -185), (700, 60), font=44, color="#9ae8ff", pivot=(0.5, 1)))
    tools = [("Smaller", "SMALLER", "btn_grey", "Shrink", (-570, -270)),
             ("Bigger", "BIGGER", "btn_grey", "Grow", (-190, -270)),
             ("Mirror", "LEFT HAND: OFF", "btn_purple", "Mirror", (190, -270)),
             ("Reset", "RESET", "btn_orange", "ResetLayout", (570, -270))]
    made = {}
    for name, label, spr, method, pos in tools:
        made[name] = bar.child(button(name, spr, "top", pos, (340, 100),
                                      [call(p, method, component="TouchLayoutEditor")], label=label, font=36))
    mirror_label = made["Mirror"].children[-1]
    bar.add(button("Done", "btn_green", "topright", (-40, -40), (260, 110),
                   [call(p, "Close", component="TouchLayoutEditor")], label="DONE", icon="icon_check", font=40))
    area = p.child(node("Buttons", stretch=True, size=(0, 0)))
    safe = area.child(image("SafeArea", "round_white", "bottomleft", (0, 0), (100, 100), color=[1, 1, 1, 0.08]))
    frame = area.child(image("Selection", "round_white", "bottomleft", (0, 0), (100, 100), color=[0.6, 0.9, 1, 0.35],
                             active=False))
    for name, spr, anchor, pos, size, _, _ in RIDE_BUTTONS:
        area.add(image(name, spr, anchor, pos, size, raycast=True))
    grip = area.child(image("Handle", "btn_round_blue", "bottomleft", (0, 0), (96, 96), raycast=True, active=False))
    grip.add(image("Icon", "icon_resize", "center", (0, 2), (64, 64)))
    p.comp("TouchLayoutEditor", buttons=Ref(area), handle=Ref(grip), selection=Ref(frame), safeFrame=Ref(safe),
           selectedLabel=Ref(chosen), mirrorLabel=Ref(mirror_label), names=RIDE_BUTTON_WORDS)
    return p


def stats_panel(menu, m):
    s = shade_screen("statsPanel", active=False)
    s.add(backdrop())
    s.add(shade_screen("Dim", alpha=0.35))
    board = s.child(panel("Board", (1100, 800), title="STATISTICS"))
    rows = [("Front flips", "frontFlips"), ("Back flips", "backFlips"), ("Stars", "totalStars"),
            ("Coins", "totalCoins"), ("Time ridden", "timeSpent")]
    for k, (label, field) in enumerate(rows):
        y = 170 - k * 95
        board.add(text(label.replace(" ", ""), label, "center", (-200, y), (500, 80), font=46, color=INK, outline=False,
                       align="MiddleLeft"))
        v = board.child(text(field, "0", "center", (260, y), (420, 80), font=50, color="#c0552a", outline=False,
                             align="MiddleRight"))
        m[field] = Ref(v)
    board.add(button("back", "btn_round_red", "topright", (40, 40), (130, 130), [call(menu, "MainMenuButtons", "back")],
                     icon="icon_close"))
    return s


def quit_panel(menu):
    s = shade_screen("QuitPanel", active=False)
    s.add(backdrop())
    s.add(shade_screen("Dim", alpha=0.35))
    board = s.child(panel("Board", (900, 560), title="QUIT?"))
    board.add(text("Text", "Leaving so soon?\nYour bike will miss you.", "center", (0, 50), (800, 200), font=46,
                   color=INK, outline=False))
    board.add(button("quitYes", "btn_red", "center", (-190, -160), (320, 120), [call(menu, "MainMenuButtons", "quitYes")],
                     label="QUIT", icon="icon_quit", font=46))
    board.add(button("back", "btn_green", "center", (190, -160), (320, 120), [call(menu, "MainMenuButtons", "back")],
                     label="STAY", icon="icon_play", font=46))
    return s


def rate_panel(menu):
    s = shade_screen("RateUsPanel", active=False)
    board = s.child(panel("Board", (1000, 600), title="ENJOYING IT?"))
    stars = board.child(node("Stars", "center", (0, 90), (600, 120)))
    for k in range(5):
        stars.add(image("Star%d" % k, "star_on", "center", ((k - 2) * 115, 0), (110, 110)))
    board.add(text("Text", "Give Stuntlane a rating!", "center", (0, -20), (900, 80), font=46, color=INK, outline=False))
    board.add(button("RateNow", "btn_green", "center", (-200, -180), (340, 120), [call(menu, "RateNow")], label="RATE",
                     icon="icon_heart", font=46))
    board.add(button("NotNow", "btn_grey", "center", (200, -180), (340, 120), [call(menu, "NotNow")], label="LATER",
                     font=46))
    return s


def congrat_dialog(m):
    d = node("congoratDialog", stretch=True, size=(0, 0), active=False)
    board = d.child(panel("Board", (1100, 420), pos=(0, -60)))
    board.comp("Animation", clips=[anims.path("popIn")], playAutomatically=True)
    board.add(image("Trophy", "star_on", "top", (0, 80), (200, 200), pivot=(0.5, 0.5)))
    t = board.child(text("Message", "Congratulations..!!!", "center", (0, -30), (1000, 250), font=50, color=INK,
                         outline=False, wrap=True))
    d.comp("DisableDialogAfterDelay", delay=3.0)
    m["congoratText"] = Ref(t)
    return d


def consent_dialog():
    s = shade_screen("ConsentDialog", active=False, alpha=0.75)
    board = s.child(panel("Board", (1300, 720), title="YOUR DATA"))
    board.add(text("Text", "We show ads to keep Stuntlane free.\nMay we use your data to make them personal?\n"
                   "You can read how in our policy.", "center", (0, 90), (1200, 300), font=42, color=INK,
                   outline=False))
    board.add(button("openPrivacyPolicy", "btn_blue", "center", (-250, -90), (420, 100), [call(s, "openPrivacyPolicy")],
                     label="PRIVACY", icon="icon_privacy", font=38))
    board.add(button("openTermPolicy", "btn_blue", "center", (250, -90), (420, 100), [call(s, "openTermPolicy")],
                     label="TERMS", font=38))
    board.add(button("Yes", "btn_green", "center", (-250, -230), (420, 120), [call(s, "Yes")], label="YES", font=50))
    board.add(button("No", "btn_grey", "center", (250, -230), (420, 120), [call(s, "No")], label="NO THANKS", font=42))
    s.active = True  # the script hides it at once when consent was given before
    s.comp("ConsentScript", PrivacyPolicyLink=PRIVACY_URL, TermConditionsLink=TERMS_URL)
    return s


def loading_panel():
    p = image("LoadingPanel", "menu_backdrop", stretch=True, size=(0, 0), raycast=True, active=False)
    p.add(image("Bike", "bike_0", "center", (0, 90), (520, 330), preserveAspect=True))
    p.add(text("Text", "LOADING...", "center", (0, -160), (800, 110), font=74, color=WHITE))
    slider = p.child(node("Progress", "center", (0, -270), (900, 50)))
    slider.add(image("Back", "energy_bar_frame", stretch=True, size=(0, 20)))
    area = slider.child(node("FillArea", stretch=True, size=(-40, -16)))
    fill = area.child(image("Fill", "bar_fill", stretch=True, size=(0, 0), color=GOLD))
    slider.comp("Slider", minValue=0, maxValue=1, value=0, fillRect=Ref(fill), interactable=False)
    p.comp("LoadLevel_splashScript", slider=Ref(slider), is_splash=False)
    return p


def confetti_effect():
    o = Obj("Confetti", pos=(0, -2, 8), rot=(-90, 0, 0))
    o.comp("ParticleSystem", **particles.confetti())
    o.comp("DeadTime", deadTime=4.0)
    return o
