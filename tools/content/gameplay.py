"""The gameplay scene, "scene2" (scene index 1): the level container with the nine levels,
the bike container with the three bikes, the start points, the HUD, the fail, complete,
pause and retry panels, the sounds, and the objects the ride looks up by name
("AudioSources", "CoinSmoke", "score text", "win text", "crash text").

The order of the roots matters: the sound objects wake first, so the level controller finds
its music source awake when it starts it; the level controller ("GamePlay") then writes the
number of levels, the time table ("LevelTimeTable") loads after it, and the canvas with the
star timer bar that reads the table comes later still."""

import json
import os

import anims
import levelgen
import particles
import sounds
from scene import Obj, Output, Ref, prefab
from ui import (CREAM, GOLD, INK, RIDE_BUTTONS, WHITE, button, call, canvas, fill_image, image, node, panel,
                shade_screen, sprite, text)

# The ride camera: the viewport point where the bike is kept (0..1 across and up), its depth
# in front of the lens, the lens's vertical field of view and downward pitch (degrees), and
# the follow's smoothing time. With a bike 1.2 m long the bike takes about 15% of a 16:9
# screen's width and 12% of a phone's 20:9.
CAMERA_VIEW = {"x": 0.3, "y": 0.44, "depth": 6.5, "fov": 38, "pitch": 4, "damp": 0.08}

BIKE_PREFABS = ["prefabs/bike1.json", "prefabs/bike2.json", "prefabs/bike3.json"]
HINTS = [
    "Lean back in the air for a back flip: +100.",
    "Lean forward in the air for a front flip: +150.",
    "Land on both wheels, or the rear first.",
    "Keep the throttle on over bridges: the planks fall behind you.",
    "Nitro lasts three seconds: save it for the long gaps.",
    "Jump on the lip of a ramp to fly higher.",
    "Mines are red-eyed: hop over them.",
    "Checkpoints let you continue where you fell.",
    "Fans under a gap lift you: keep the throttle on as you float.",
]
BAR_LENGTH = 490  # the star timer bar, as the star timer places its markers
STRIP_LENGTH = 480  # the progress strip: one canvas unit per metre of course (the longest course fits)


def build(content_dir, level_descs):
    roots = []
    audio = Obj("AudioSources")
    audio.add(sounds.source("StarPickup", "coin", 0.9))
    audio.add(sounds.source("Explosion", "explosion", 1.0))
    roots.append(audio)
    smoke = Obj("CoinSmoke")
    smoke.comp("ParticleSystem", **particles.coin_smoke())
    roots.append(smoke)

    ps = Obj("PlaySound")
    ps.comp("AudioSource", clip=sounds.clip("crowd_ambience"), volume=0.35, loop=True, playOnAwake=False)
    ps.child(sounds.source("VoiceOvers", None, 1.0))
    ps.comp("PlaySound", CrowdSound=sounds.clip("crowd_cheer"), GameplaySound=sounds.clip("music_normal"),
            crowSound=sounds.clip("crowd_cheer"), chkPointVo=sounds.clip("vo_checkpoint"), three=sounds.clip("vo_three"),
            two=sounds.clip("vo_two"), one=sounds.clip("vo_one"), go=sounds.clip("vo_go"),
            amzaing=sounds.clip("vo_amazing"), keepGoing=sounds.clip("vo_keep_going"),
            enjoyingIt=sounds.clip("vo_enjoying_it"), watchIt=sounds.clip("vo_watch_it"), wow=sounds.clip("vo_wow"),
            typeEffect=sounds.clip("typing_tick"))
    ps.comp("MyAudioSettings")
    roots.append(ps)
    roots.append(sounds.game_sounds_handler())
    music = Obj("GamePlayMusic")
    music.comp("AudioSource", enabled=False, clip=sounds.clip("music_normal"), volume=0.45, loop=True,
               playOnAwake=False)
    roots.append(music)
    cut = Obj("CutsceneSounds", active=False)
    roots.append(cut)

    gp = Obj("GamePlay", tag="scripts")
    roots.append(gp)
    roots.append(Obj("LevelTimeTable").comp("ReadFileData"))

    # The follow rigs' anchor: the bike points its rigs here (the 2D one copies the frame's x
    # and y), and the ride camera, a separate object, trails the anchor with a damped follow
    # that keeps the bike left of centre, a little below the middle, so what lies ahead shows
    # above the right-hand buttons. The 3D rig (used only by a bike without the 2D switch) sits
    # on the anchor with no distance and no height, so it makes the anchor copy the frame too.
    cam = Obj("Main Camera", tag="MainCamera", pos=(0, 1, 0))
    cam.comp("SmoothFollow", distance=0.001, height=0, heightDamping=60, rotationDamping=3)
    cam.comp("CameraFollow2D")
    view = Obj("RideCamera", pos=(0, 2, -CAMERA_VIEW["depth"]), rot=(CAMERA_VIEW["pitch"], 0, 0))
    view.comp("Camera", fieldOfView=CAMERA_VIEW["fov"], nearClipPlane=0.3, farClipPlane=400, clearFlags="Skybox")
    view.comp("SmoothCamera2D", target=Ref(cam), x=CAMERA_VIEW["x"], y=CAMERA_VIEW["y"], z=CAMERA_VIEW["depth"],
              dampTime=CAMERA_VIEW["damp"])
    view.comp("AudioListener")
    dust = view.child(Obj("CrashDust"))
    dust.comp("ParticleSystem", **particles.crash_dust())
    view.comp("CrashImpact", dust=Ref(dust), dustCount=46, shakeSeconds=0.4, shakeAmplitude=0.2)
    roots.append(view)
    snow = view.child(Obj("Snow", pos=(0, 10, 12)))
    snow.comp("ParticleSystem", **particles.snow())
    # the attempt number floats in the view's top corner, a 3D label under the camera
    # on a dark pill of its own, so it reads over sky, ground and fog alike
    tries = view.child(Obj("Attempt", pos=(-3.75, 1.35, 8)))
    tries.comp("TextMesh", text="TRY", characterSize=0.22, fontSize=48, fontStyle="Bold", anchor="MiddleRight",
               color="#ffffff")
    plate = tries.child(Obj("Plate", pos=(-0.07, 0, 0.02)))
    plate.comp("MeshRenderer", mesh={"shape": "quad", "size": [1.0, 0.36]}, material={
        "color": [0.12, 0.08, 0.07, 0.62], "texture": "sprites/round_white.png", "transparent": True,
        "shader": "Unlit"})
    retry_label = tries.child(Obj("RetryCounter", pos=(0.12, 0, 0)))
    retry_label.comp("TextMesh", text="1", characterSize=0.28, fontSize=48, fontStyle="Bold", anchor="MiddleLeft",
                     color="#ffd54a")
    shadow = Obj("BikeShadow")
    shadow.comp("MeshRenderer", mesh={"shape": "quad", "size": [1, 1]}, material={
        "color": [1, 1, 1, 0.55], "texture": "sprites/shadow_blob.png", "transparent": True, "shader": "Unlit"})
    shadow.comp("BikeShadow", restHeight=0.55, maxHeight=6, size=1.5, opacity=0.6)
    roots.append(shadow)
    roots.append(cam)
    levelgen.CAMERA = cam

    # the light, sky and fog are each level's own (its world's, tools/content/themes.py)

    # the levels
    levels_root = Obj("Levels")
    levels = []
    for i, d in enumerate(level_descs):
        lv = levelgen.Level(d, i)
        levels_root.add(lv.build())
        levels.append(lv)
    roots.append(levels_root)

    bikes = Obj("Bikes")
    for i, p in enumerate(BIKE_PREFABS):
        b = prefab(p, name="Bike%d" % (i + 1), active=False)
        bikes.add(b)
    roots.append(bikes)

    starts = Obj("StartPoints")
    for n in range(len(levels) + 1):
        lv = levels[max(0, n - 1)]
        x, y = lv.start()
        starts.add(Obj("Start%d" % n, pos=(x, y, 0)))
    roots.append(starts)

    templates = Obj("Templates", active=False)
    fireworks = templates.child(Obj("Fireworks", pos=(3, 4, 5)))
    fireworks.comp("ParticleSystem", **particles.fireworks())
    fireworks.comp("DeadTime", deadTime=4.0)
    fireworks.comp("CalmFlash")
    roots.append(templates)
    roots.append(Obj("EventSystem").comp("EventSystem"))

    cv = canvas()
    cv.comp("AccessSettings")
    roots.append(cv)
    f = {}  # GamePlayDesign's fields
    hud = cv.child(build_hud(gp, f))
    cv.add(*labels(f))
    cv.add(subtitles())
    fail = cv.child(fail_panel(gp, f))
    complete = cv.child(complete_panel(gp, f))
    pause = cv.child(pause_panel(gp))
    retry = cv.child(retry_panel(gp, f))
    prompt = cv.child(prompt_dialog())

    heli = [Ref(lv.helicopter) if lv.helicopter else None for lv in levels]
    f.update(HUD=Ref(hud), LevelsToEnable=Ref(levels_root), BikesToEnable=Ref(bikes), LevelFailPanel=Ref(fail),
             LevelCompletePanel=Ref(complete), LevelPausePanel=Ref(pause), LevelRetryPanel=Ref(retry),
             Snow=Ref(snow), _fireWorksParticles=Ref(fireworks), endingParticles=[Ref(lv.ending) for lv in levels],
             mainCamera=Ref(cam), gpsound=Ref(music), cutsceneSounds=Ref(cut), helicopters=heli,
             promtDialog=Ref(prompt), hints=HINTS, startPoint=[Ref(s) for s in starts.children],
             retryCounter=Ref(retry_label), SignalLightGreen=levelgen.material_path("signal_green"),
             isPlayingCutScene=False, nowJump=True, delayInjump=2.0, StartTimer=3, isTestingLevel=False,
             levelToPlay=1)
    controls, gauge, bar = f.pop("_controls"), f.pop("_gauge"), f.pop("_bar")
    bar.set("StarTimerBarHandler", levelPerfectTimers=[float(lv.d["perfect"]) for lv in levels])
    gp.comp("GamePlayDesign", **f)

    # the bikes: the scene points them at the HUD's controls
    for b in bikes.children:
        data = read_prefab(content_dir, b.prefab)
        if data is None:
            continue
        if any(c.get("type") == "Motorcycle_Controller" for c in data["root"].get("components", [])):
            b.overrides = {".": {"components": {"Motorcycle_Controller": {
                "mobileButtons": Ref(controls), "nosFillImage": Ref(gauge), "scoreTextColor": "#ffffff",
                "is2D": True}}}}
        # the progress strip and the helicopter look for the rider's body by its tag
        if '"BikeBody"' not in json.dumps(data) and find_child(data["root"], "rider/torso"):
            b.overrides["rider/torso"] = {"tag": "BikeBody"}
    return roots, levels


def find_child(o, path):
    for part in path.split("/"):
        o = next((c for c in o.get("children", []) if c.get("name") == part), None)
        if o is None:
            return None
    return o


def read_prefab(content_dir, path):
    full = os.path.join(content_dir, path)
    try:
        data = levelgen.load(full)
    except (ValueError, OSError):
        return None
    return data if isinstance(data.get("root"), dict) else None


# ---------------------------------------------------------------- the HUD

def hold(name, spr, anchor, pos, size, gp, method):
    b = button(name, spr, anchor, pos, size, press=[call(gp, method, True)], release=[call(gp, method, False)])
    b.set("Button", pressedColor=[0.8, 0.8, 0.8, 1])
    return b


def build_hud(gp, f):
    """HUD, by child position: 0 the button controls, 1 the tilt controls, ..., 8 the
    checkpoint notice."""
    hud = node("HUD", stretch=True, size=(0, 0))  # active: the bike looks up "score text" when it starts

    # the buttons go where the player put them on the touch layout screen, if anywhere
    ctl = node("Controls", stretch=True, size=(0, 0))
    placed = {}
    for name, spr, anchor, pos, size, method, kind in RIDE_BUTTONS:
        if kind == "hold":
            placed[name] = ctl.child(hold(name, spr, anchor, pos, size, gp, method))
        else:
            placed[name] = ctl.child(button(name, spr, anchor, pos, size, [call(gp, method)]))
    gauge = placed["NosButton"].child(fill_image("Gauge", "nitro_ring", "center", (0, 0), (200, 200),
                                                 method="Radial360", origin=2, amount=1.0, color="#c58cff"))
    ctl.comp("RideButtonLayout")
    ctl.comp("TouchControls")  # fades out while the rider uses the keyboard or a pad
    f["_controls"], f["_gauge"] = ctl, gauge

    tilt = node("TiltControls", stretch=True, size=(0, 0), active=False)
    tilt.comp("TouchControls")
    tilt.add(hold("brake", "ctl_brake", "bottomleft", (50, 50), (230, 230), gp, "BrakeingButton"))
    tilt.add(hold("throttle", "ctl_throttle", "bottomright", (-50, 50), (230, 230), gp, "AccButton"))
    tilt.add(button("JumpButton", "ctl_jump", "bottomright", (-300, 60), (190, 190), [call(gp, "JumpButton")]))
    tilt.add(button("NosButton", "ctl_nitro", "bottomleft", (300, 60), (190, 190), [call(gp, "NosButton")]))
    tilt.add(image("TiltHint", "icon_tilt", "bottom", (0, 40), (120, 120), color=[1, 1, 1, 0.6]))
    tilt.comp("RideButtonLayout")

    pause = button("LevelPause", "btn_round_orange", "topright", (-40, -40), (140, 140), [call(gp, "LevelPause")],
                   icon="icon_pause")
    pause.set("Button", navigable=False)  # a pad pauses with Start; its B stays the brake
    score = text("score text", "SCORE : 0", "topleft", (40, -172), (600, 70), font=46, align="MiddleLeft")
    clock = text("Clock", "00:00", "top", (0, -36), (300, 90), font=66, color=WHITE, pivot=(0.5, 1))
    f["GameTimerText"] = Ref(clock)

    bar = star_timer_bar(f)
    strip = progress_strip(f)
    flips = flip_labels(f)

    notice = image("CheckpointNotice", "checkpoint_banner", "top", (0, -300), (620, 140), active=False)
    notice.add(text("Text", "CHECKPOINT!", "center", (0, 4), (560, 110), font=58))
    notice.comp("Animator", controller=anims.controller_path("checkpointNotice"))

    # the gap to the ghost of the best run, under the checkpoint notice it comes with
    gap = text("GhostGap", "", "top", (0, -385), (760, 64), font=44, color=WHITE, pivot=(0.5, 1), active=False)

    hud.add(ctl, tilt, pause, score, clock, bar, strip, flips, notice, gap)
    assert hud.index_of(notice) == 8 and hud.index_of(ctl) == 0 and hud.index_of(tilt) == 1
    return hud


def star_timer_bar(f):
    """The star timer: the bar drains with the clock; the markers sit where one, two and three
    stars are lost."""
    holder = image("StarTimerBar", "timer_bar_frame", "topleft", (30, -30), (BAR_LENGTH + 50, 72))
    holder.add(text("Caption", "time left for the stars", "bottomleft", (28, -30), (BAR_LENGTH, 34), font=24,
                    align="MiddleLeft", pivot=(0, 0.5)))
    filler = holder.child(fill_image("Filler", "bar_fill", "left", (25, 0), (BAR_LENGTH, 40), amount=1.0,
                                     color="#ffcf3a", pivot=(0, 0.5)))
    icons = []
    for k in range(3):
        m = filler.child(image("Star%d" % (k + 1), "star_on", "left", (20 + k * 150, 14), (64, 64), pivot=(0.5, 0.5)))
        icons.append(m)
    holder.comp("StarTimerBarHandler", enabled=False, starTimerFiller=Ref(filler), star1=Ref(icons[0]),
                star2=Ref(icons[1]), star3=Ref(icons[2]), star1Image=Ref(icons[0]), star2Image=Ref(icons[1]),
                star3Image=Ref(icons[2]), starActiveSprite=sprite("star_on"), starDeactiveSprite=sprite("star_off"),
                levelPerfectTimers=[])
    f["_starTimerBarHandler"] = Ref(holder)
    f["_timeBar"] = Ref(holder)
    f["_bar"] = holder
    return holder


def progress_strip(f):
    """The course from start to finish, one canvas unit a metre: the bike marker takes the
    bike's x and the flag the finish's, so every object from the canvas down to the markers
    keeps x = 0 and the strip is placed by anchors alone."""
    strip = node("ProgressStrip", "top", (0, -140), (STRIP_LENGTH + 80, 70), pivot=(0.5, 1))
    strip.add(image("Bar", "strip", stretch=True, size=(0, -30)))
    track = strip.child(node("Track", (40 / (STRIP_LENGTH + 80), 0.5), (0, 0), (STRIP_LENGTH, 10), pivot=(0, 0.5)))
    flag = track.child(image("FinishMarker", "marker_flag", (0, 0.5), (0, 0), (70, 70), pivot=(0.2, 0.1)))
    orig = flag.child(image("Flag", "marker_flag", "center", (0, 0), (70, 70), active=False))
    bike = track.child(image("BikeMarker", "marker_bike", (0, 0.5), (0, 0), (80, 80), pivot=(0.5, 0.5)))
    strip.comp("CheckPointMap", MPlayer=Ref(bike), MFlagTransform=Ref(flag))
    f["map"] = Ref(strip)
    f["OriginalFlag"] = Ref(orig)
    return strip


def flip_labels(f):
    g = node("FlipLabels", stretch=True, size=(0, 0))
    back = g.child(text("BackFlips", "", "left", (60, 140), (500, 100), font=70, color=GOLD, align="MiddleLeft"))
    front = g.child(text("FrontFlips", "", "left", (60, 40), (500, 100), font=70, color="#7ddcff", align="MiddleLeft"))
    for t in (back, front):
        t.comp("Animation", clips=[anims.path("popTextAnimation")], playAutomatically=False)
        t.comp("CalmFlash", hideImage=False)  # reduced motion: the count changes without a pop
    # what the counts are
    back.add(text("Caption", "back flips", "left", (0, -44), (420, 36), font=26, align="MiddleLeft",
                  pivot=(0, 0.5)))
    front.add(text("Caption", "front flips", "left", (0, -44), (420, 36), font=26, align="MiddleLeft", pivot=(0, 0.5)))
    bp = g.child(image("BackFlipBurst", "flip_burst", "center", (-200, 160), (320, 320), active=False))
    fp = g.child(image("FrontFlipBurst", "flip_burst", "center", (200, 160), (320, 320), color="#9ae8ff", active=False))
    for p in (bp, fp):
        p.comp("Animation", clips=[anims.path("popIn")], playAutomatically=True)
        p.comp("DisbaleDirtParticleAfterDelay")
        p.comp("CalmFlash")  # reduced motion: the words stay, the burst behind them does not
    bp.add(text("Text", "BACK FLIP!", "center", (0, 0), (300, 80), font=46))
    fp.add(text("Text", "FRONT FLIP!", "center", (0, 0), (300, 80), font=46))
    f.update(backflipText=Ref(back), frontflipText=Ref(front), backflipParticle=Ref(bp), frontflipParticle=Ref(fp))
    return g


def labels(f):
    countdown = text("TimerText", "3", "center", (0, 120), (360, 280), font=220, color=GOLD, active=False)
    # shown by the instant replay while it plays
    replaying = text("ReplayCaption", "REPLAY  \u00b7  tap to go back", "top", (0, -40), (1000, 80), font=50,
                     color=WHITE, pivot=(0.5, 1), active=False)
    win = text("win text", "YOU WIN!", "center", (0, 250), (900, 140), font=90, color=GOLD)
    crash = text("crash text", "CRASH!", "center", (0, 250), (900, 140), font=90, color="#ff6a5a")
    loading = text("LoadingText", "", "center", (0, -200), (900, 90), font=54)
    # a practice ride's split at each checkpoint, under the progress strip (PracticeRun)
    splits = text("PracticeSplits", "", "top", (0, -225), (1100, 70), font=44, color=WHITE, pivot=(0.5, 1))
    f.update(TimerText=Ref(countdown), loading_text=Ref(loading))
    return [countdown, win, crash, loading, splits, replaying]


# The words of each voice-over, for the subtitles (the clips' files in content/sounds/).
VOICE_LINES = [("vo_three", "Three!"), ("vo_two", "Two!"), ("vo_one", "One!"), ("vo_go", "Go!"),
               ("vo_checkpoint", "Checkpoint!"), ("vo_amazing", "Amazing!"), ("vo_keep_going", "Keep going!"),
               ("vo_enjoying_it", "Enjoying it?"), ("vo_watch_it", "Watch it!"), ("vo_wow", "Wow!")]


def subtitles():
    """The caption line of the voice-overs: low in the middle, between the two thumbs' buttons,
    on a dark plate so it reads over sky and ground alike. Shown only with "Subtitles" on."""
    holder = node("Subtitles", stretch=True, size=(0, 0))
    plate = holder.child(image("Caption", "white", "bottom", (0, 200), (700, 96), color=[0.08, 0.06, 0.06, 0.7],
                               pivot=(0.5, 0), active=False, cornerRadius=36))
    line = plate.child(text("Line", "", "center", (0, 0), (660, 80), font=54, color=WHITE))
    holder.comp("VoiceCaptions", label=Ref(line), plate=Ref(plate), clips=[c for c, _ in VOICE_LINES],
                captions=[w for _, w in VOICE_LINES], minSeconds=1.2)
    return holder


# ---------------------------------------------------------------- panels

def panel_button(gp, name, spr, pos, label, icon, size=(300, 120)):
    return button(name, spr, "center", pos, size, [call(gp, "GameButtonDesign", name)], label=label, icon=icon, font=42)


# The big banner takes the middle half of the screen's height and a third of its width, a
# twentieth in from the left edge on a failure and from the right edge after a finish: its
# inner edge lies W/3 + W/20 - W/2 = -7/60 W from the centre, 224 canvas units at 16:9 and
# more on wider screens. The outcome panels stand on the other side of that line, so the
# banner never covers a button, a number or a star.
BANNER_CLEAR = 200          # canvas units from the centre that an outcome panel may reach
OUTCOME_W = 1100            # board width of the outcome panels
OUTCOME_X = BANNER_CLEAR - OUTCOME_W // 2 - 10


def shifted(pos, dx):
    return (pos[0] + dx, pos[1])


def fail_panel(gp, f):
    """LevelFailPanel, by child position: ..., 7 the notice shown when no video could be shown
    (its "close" button hides it again). The board stands right of centre, clear of the big
    banner on the left."""
    dx = -OUTCOME_X
    p = shade_screen("LevelFailPanel", active=False)
    board = image("Board", "panel", "center", shifted((0, -20), dx), (OUTCOME_W, 700))
    title = text("Title", "OUCH!", "center", shifted((0, 300), dx), (800, 140), font=110, color="#ff6a5a")
    hint = text("Hint", "Hint: ", "center", shifted((0, 120), dx), (960, 160), font=40, color=INK, outline=False,
                wrap=True)
    # four across: home, retry, the instant replay of the crash, a hint
    home = panel_button(gp, "home", "btn_orange", shifted((-384, -230), dx), "HOME", "icon_home", size=(240, 120))
    restart = panel_button(gp, "restart", "btn_green", shifted((-128, -230), dx), "RETRY", "icon_restart",
                           size=(240, 120))
    # on the board, so the no-video notice (child 7) still covers it
    board.add(panel_button(gp, "replay", "btn_purple", (128, -210), "REPLAY", "icon_play", size=(240, 120)))
    more = button("ShowHints", "btn_blue", "center", shifted((384, -230), dx), (240, 120), [call(gp, "ShowHints")],
                  label="HINT", font=42)
    energy = node("Energy", "center", shifted((0, -60), dx), (620, 90))
    energy.add(image("Frame", "energy_bar_frame", stretch=True, size=(0, 0)))
    fill = energy.child(fill_image("Fill", "bar_fill", "left", (70, 0), (520, 50), amount=0.9, color="#7ddc5a",
                                   pivot=(0, 0.5)))
    energy.add(image("Bolt", "energy_bolt", "left", (-30, 0), (100, 100), pivot=(0, 0.5)))
    lost = energy.child(text("Lost", "-10", "right", (20, 0), (160, 80), font=54, color="#ff6a5a", pivot=(0, 0.5)))
    energy.comp("SetEnergyBarOnFail", energyBarFiller=Ref(fill), energySubtrationAnimation=Ref(lost))
    energy.comp("EnergyTime")
    notice = image("NoVideo", "panel", "center", shifted((0, 0), dx), (900, 400), raycast=True, active=False)
    notice.add(text("Text", "No video right now.\nTry again in a moment!", "center", (0, 60), (820, 200), font=46,
                    color=INK, outline=False))
    notice.add(panel_button(gp, "close", "btn_red", (0, -110), "OK", "icon_check", size=(260, 110)))
    p.add(board, title, hint, home, restart, more, energy, notice)
    assert p.index_of(notice) == 7
    f["hintText"] = Ref(hint)
    return p


def complete_panel(gp, f):
    """The board stands left of centre, clear of the big banner that comes in on the right;
    the x2 button sits on the board, so it can be pressed while the banner shows."""
    p = shade_screen("LevelCompletePanel", active=False)
    sheet = p.child(node("Sheet", "center", (OUTCOME_X, 0), (OUTCOME_W, 1080)))
    sheet.add(image("Board", "panel", "center", (0, -10), (OUTCOME_W, 900)))
    sheet.add(text("Title", "LEVEL", "center", (-60, 360), (500, 130), font=96, color=GOLD))
    number = sheet.child(text("Number", "1", "center", (190, 360), (200, 130), font=96, color=GOLD))
    stars = sheet.child(node("Stars", "center", (-70, 210), (600, 180)))
    fx = []
    for k in range(3):
        st = stars.child(image("Slot%d" % k, "star_off", "center", ((k - 1) * 180, 20 if k == 1 else 0), (150, 150)))
        on = st.child(image("Star", "star_on", "center", (0, 0), (160, 160), active=False))
        on.comp("Animation", clips=[anims.path("popIn")], playAutomatically=True)
        on.comp("CalmFlash", hideImage=False)  # the star shows, without its pop
        fx.append(Ref(on))
    stars.comp("starFxController", starFX=fx, delay=0.45)

    rows = node("Rows", "center", (0, -40), (1000, 400))
    sheet.add(rows)

    def row(y, label, count=None):
        rows.add(text(label.replace(" ", "") + "Label", label, "center", (-270, y), (420, 70), font=44, color=INK,
                      outline=False, align="MiddleLeft"))
        c = None
        if count is not None:
            c = rows.child(text(label.replace(" ", "") + "Count", count, "center", (50, y), (200, 70), font=44,
                                color=INK, outline=False))
        v = rows.child(text(label.replace(" ", "") + "Score", "0", "center", (300, y), (260, 70), font=50,
                            color="#c0552a", outline=False, align="MiddleRight"))
        return c, v

    _, lvl_score = row(150, "Level")
    ff_count, ff_score = row(80, "Front flips", "0")
    bf_count, bf_score = row(10, "Back flips", "0")
    _, coins = row(-60, "Stars picked")
    time_v, bonus = row(-130, "Time", "0s")
    _, total = row(-210, "Total")
    total.set("Text", fontSize=64, color="#2a8a3a")
    buttons = sheet.child(node("Buttons", "center", (0, -360), (1000, 140)))
    buttons.scale = (0.01, 0.01, 1)
    buttons.comp("Animation", clips=[anims.path("LevelCompleteButtonAnimation")], playAutomatically=False)
    buttons.add(panel_button(gp, "home", "btn_orange", (-340, 0), "HOME", "icon_home"))
    buttons.add(panel_button(gp, "restart", "btn_blue", (0, 0), "AGAIN", "icon_restart"))
    buttons.add(panel_button(gp, "next", "btn_green", (340, 0), "NEXT", "icon_next"))

    # the count-up chain: level, front flips, back flips, time bonus, total (the last asks for
    # the advert and brings in the buttons)
    chain = [lvl_score, ff_score, bf_score, bonus, total]
    fillers = [["7", "23", "41", "68"], ["3", "9", "14"], ["2", "8", "12"], ["20", "60", "80"],
               ["50", "150", "230", "310", "420"]]
    for k, t in enumerate(chain):
        nxt = Ref(chain[k + 1]) if k + 1 < len(chain) else None
        fields = dict(MyText=Ref(t), randomValues=fillers[k], orginalValue="0", initalDelay=0.25 if k == 0 else 0.1,
                      _nextToShow=nxt, play_ticksound=True, showAdsOnComplete=(k == len(chain) - 1))
        if k == len(chain) - 1:
            fields["lvlCompleteButtonAnimation"] = Ref(buttons)
        t.comp("LetterTyping", enabled=(k == 0), **fields)

    double = sheet.child(button("double", "btn_purple", "center", (395, 215), (230, 110),
                                [call(gp, "GameButtonDesign", "double")], label="x2", icon="icon_video", font=50))
    double.comp("Animation", clips=[anims.path("doubleAppear"), anims.path("DoubleCoinsAnimaiton")],
                clip="doubleAppear", playAutomatically=True)
    double.comp("SwitchAnimation")
    p.comp("ShowCoinsButton", doubleCoinsButton=Ref(double))
    f.update(lvlCompleteStars=Ref(stars), LevelCompleteScore=Ref(lvl_score), LevelCompletedNumber=Ref(number),
             BFScore=Ref(bf_score), FFScore=Ref(ff_score), BFCount=Ref(bf_count), FFCount=Ref(ff_count),
             coinsScore=Ref(coins), timeScore=Ref(time_v), timeBonus=Ref(bonus), totalScore=Ref(total),
             doublecoinsButton=Ref(double))
    return p


def pause_panel(gp):
    """The pause panel: resume, home, retry and practice on the board; under it, the practice
    strip of the level's course checkpoints (PracticeRun shows one button a checkpoint the
    level has and lets the player press those already reached). While practising the title
    reads PRACTICE, "retry" rides again from the same checkpoint, the strip stays open and
    "practiceLeave" takes the place of "practice"; once the ride is over its splits
    ("PracticeResult") take the place of "resume"."""
    p = shade_screen("LevelPausePanel", active=False)
    board = p.child(panel("Board", (1160, 600), (0, 110), title="PAUSED"))
    board.add(button("LevelResume", "btn_green", "center", (0, 70), (480, 150), [call(gp, "LevelResume")],
                     label="RESUME", icon="icon_play", font=60))
    board.add(panel_button(gp, "home", "btn_orange", (-370, -150), "HOME", "icon_home", size=(340, 120)))
    board.add(panel_button(gp, "restart", "btn_blue", (0, -150), "RETRY", "icon_restart", size=(340, 120)))
    board.add(button("practice", "btn_purple", "center", (370, -150), (340, 120),
                     [call(gp, "GameButtonDesign", "practice")], label="PRACTICE", icon="icon_flag", font=38))
    board.add(button("practiceLeave", "btn_green", "center", (370, -150), (340, 120),
                     [call(gp, "GameButtonDesign", "practiceLeave")], label="FULL RUN", icon="icon_play", font=38,
                     active=False))
    # where RESUME stands, once a practice ride is over: its sections against the best
    board.add(text("PracticeResult", "", "center", (0, 70), (1060, 230), font=40, color=INK, outline=False,
                   active=False))
    strip = p.child(panel("PracticeStrip", (1000, 250), (0, -345), active=False))
    strip.add(text("Caption", "Ride again from checkpoint", "center", (0, 70), (900, 70), font=40, color=INK,
                   outline=False))
    strip.add(text("PracticeNone", "Pass a checkpoint first to practise", "center", (0, 70), (900, 70), font=40,
                   color=INK, outline=False, active=False))
    for k in range(1, 5):  # PracticeRun centres those the level has
        strip.add(button("practiceFrom%d" % k, "btn_round_blue", "center", ((k - 2.5) * 190, -35), (140, 140),
                         [call(gp, "GameButtonDesign", "practiceFrom%d" % k)], label=str(k), font=64))
    return p


def retry_panel(gp, f):
    p = shade_screen("LevelRetryPanel", active=False)
    board = p.child(panel("Board", (1100, 720), title="CONTINUE?"))
    spin = board.child(fill_image("Spinner", "spinner_ring", "center", (0, 90), (260, 260), method="Radial360", origin=2,
                                  color=GOLD))
    count = board.child(text("Seconds", "5", "center", (0, 90), (200, 160), font=110, color=INK, outline=False))
    tap = board.child(text("TapToContinue", "Tap a button to continue!", "center", (0, 90), (900, 100), font=50,
                           color=INK, outline=False, active=False))
    video = board.child(button("continue", "btn_green", "center", (-220, -150), (400, 140),
                               [call(gp, "GameButtonDesign", "continue"), call(gp, "RewardedVideo")],
                               label="FREE", icon="icon_video", font=50))
    coins = board.child(button("continueBySpendingCoins", "btn_yellow", "center", (220, -150), (400, 140),
                               [call(gp, "GameButtonDesign", "continueBySpendingCoins")], icon="coin"))
    coins.children = []
    coins.add(image("Coin", "coin", "left", (70, 4), (90, 90), pivot=(0.5, 0.5)))
    price = coins.child(text("Price", "500", "center", (40, 4), (240, 100), font=58, color=INK, outline=False))
    waiting = board.child(text("VideoLoading", "", "center", (-220, -250), (400, 60), font=32, color=INK,
                               outline=False, active=False))
    board.add(panel_button(gp, "replay", "btn_purple", (-170, -290), "REPLAY", "icon_play", size=(300, 90)))
    board.add(button("DisablePanel", "btn_grey", "center", (170, -290), (300, 90), [call(p, "DisablePanel")],
                     label="NO THANKS", font=34))
    p.comp("RetryToCountinue", StartTimer=6.0, waitSpiner=Ref(spin), timerText=Ref(count), tapToCouninte=Ref(tap),
           _coinButtonsText=Ref(price))
    f["ContAndrewardVideoButton"] = [Ref(video), Ref(waiting)]
    return p


def prompt_dialog():
    d = shade_screen("promtDialog", active=False)
    board = d.child(panel("Board", (900, 420)))
    board.add(image("Coin", "coin", "top", (0, 40), (160, 160), pivot=(0.5, 0.5)))
    board.add(text("Text", "Not enough coins!\nYou need 500.", "center", (0, -40), (820, 200), font=52, color=INK,
                   outline=False))
    d.comp("DisableDialogAfterDelay", delay=2.0)
    return d


def time_table(levels):
    return {"Level%d_MaxTime_ForStar" % i: int(lv.d["time"]) for i, lv in enumerate(levels)}


def write_time_table(content_dir, levels):
    d = os.path.join(content_dir, "resources", "Files")
    os.makedirs(d, exist_ok=True)
    Output.write(os.path.join(d, "local_level_time.json"), json.dumps(time_table(levels), indent=2) + "\n")
