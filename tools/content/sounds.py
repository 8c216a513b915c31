"""Audio objects both scenes share: the interface-sound handler with its sources."""

from scene import Obj, Ref


def clip(name):
    return "sounds/%s.ogg" % name


def source(name, clip_name=None, volume=1.0, loop=False, play_on_awake=False, spatial=0.0, **kw):
    o = Obj(name)
    fields = {"clip": clip(clip_name) if clip_name else None, "volume": volume, "loop": loop,
              "playOnAwake": play_on_awake, "spatialBlend": spatial}
    fields.update(kw)
    o.comp("AudioSource", **fields)
    return o


# field of GameSoundsHandler -> (child name, clip, volume, loop)
HANDLER_SOURCES = [
    ("clickFXSound", "Click", "button_click", 0.8, False),
    ("notificationsSound", "Notification", "notification", 0.8, False),
    ("musicSound", "Music", "music_normal", 0.5, True),
    ("collectFXSound", "Collect", "collect", 0.8, False),
    ("unlockFXSound", "Unlock", "unlock", 0.9, False),
    ("multiClickFXSound", "MultiClick", "multi_click", 0.7, True),
    ("gemsCollectFxSound", "Gems", "coin", 0.8, False),
    ("dialogApperFxSound", "DialogAppear", "notification", 0.6, False),
    ("alertSound", "Alert", "alert", 0.8, False),
    ("upGradeFxSound", "Upgrade", "upgrade", 0.9, False),
    ("acheivementFxSound", "Achievement", "achievement", 0.9, False),
    ("moneyTreeFxSound", "MoneyTree", "money_tree", 0.9, False),
]


def game_sounds_handler():
    h = Obj("GameSoundsHandler")
    fields = {}
    for field, child, clip_name, vol, loop in HANDLER_SOURCES:
        s = h.child(source(child, clip_name, vol, loop))
        fields[field] = Ref(s)
    fields["simpleMusic"] = clip("music_normal")
    fields["x2music"] = clip("music_fast")
    h.comp("GameSoundsHandler", **fields)
    return h
