"""Widgets for the scene generators: rectangles on a canvas laid out by anchors, images,
labels and buttons in the game's look. Canvas units: 1920 x 1080 at 16:9; the canvas scales
with the screen's height, so wider screens (a phone's 20:9) get more width, never less
height, and edge-anchored widgets stay at the edges."""

from scene import Call, Obj, Ref

REF_W, REF_H = 1920, 1080

ANCHORS = {
    "center": (0.5, 0.5), "top": (0.5, 1), "bottom": (0.5, 0), "left": (0, 0.5), "right": (1, 0.5),
    "topleft": (0, 1), "topright": (1, 1), "bottomleft": (0, 0), "bottomright": (1, 0),
}

WHITE = "#ffffff"
INK = "#3b2a20"        # outlines and dark text
CREAM = "#f4e6c8"
GOLD = "#ffd54a"
SHADOW = "#2a1c14"


def sprite(name):
    return "sprites/%s.png" % name


def node(name, anchor="center", pos=(0, 0), size=(100, 100), pivot=None, stretch=False, active=True, tag=None):
    """A bare rectangle. `anchor` names a point of the parent (or is a pair); with `stretch`
    the rectangle fills the parent (size then adds to it)."""
    o = Obj(name, active=active, tag=tag)
    if stretch:
        amin, amax = (0, 0), (1, 1)
        pv = pivot or (0.5, 0.5)
    else:
        a = ANCHORS[anchor] if isinstance(anchor, str) else anchor
        amin = amax = a
        pv = pivot or a
    o.pos = (pos[0], pos[1], 0)
    o.comp("RectTransform", anchorMin=list(amin), anchorMax=list(amax), pivot=list(pv), sizeDelta=list(size))
    return o


def image(name, spr, anchor="center", pos=(0, 0), size=(100, 100), color=None, raycast=False, **kw):
    o = node(name, anchor, pos, size, **{k: kw.pop(k) for k in ("pivot", "stretch", "active", "tag") if k in kw})
    fields = {"sprite": sprite(spr) if spr else None, "raycastTarget": raycast}
    if color:
        fields["color"] = color
    fields.update(kw)
    o.comp("Image", **fields)
    return o


def fill_image(name, spr, anchor="center", pos=(0, 0), size=(100, 100), method="Horizontal", amount=1.0, color=None,
               origin=0, **kw):
    return image(name, spr, anchor, pos, size, color=color, imageType="Filled", fillMethod=method, fillOrigin=origin,
                 fillAmount=amount, **kw)


def text(name, s, anchor="center", pos=(0, 0), size=(400, 80), font=44, color=WHITE, align="MiddleCenter", bold=True,
         outline=True, **kw):
    o = node(name, anchor, pos, size, **{k: kw.pop(k) for k in ("pivot", "stretch", "active", "tag") if k in kw})
    fields = {"text": s, "fontSize": font, "color": color, "alignment": align, "fontStyle": "Bold" if bold else "Normal",
              "raycastTarget": False, "wrap": False}
    if outline:
        fields["outlineColor"] = SHADOW
        fields["outlineWidth"] = max(1, font // 14)
    fields.update(kw)
    o.comp("Text", **fields)
    return o


def button(name, spr="btn_green", anchor="center", pos=(0, 0), size=(320, 112), calls=(), label=None, icon=None,
           font=44, icon_size=None, press=(), release=(), interactable=True, active=True, color=None, label_color=WHITE):
    """A clay button: its image takes the taps, the label or icon sit on it. `calls` run on a
    click, `press` / `release` on pointer down and up (the hold controls)."""
    o = node(name, anchor, pos, size, active=active)
    img = {"sprite": sprite(spr) if spr else None, "raycastTarget": True}
    if color:
        img["color"] = color
    o.comp("Image", **img)
    b = {"interactable": interactable, "targetGraphic": Ref(o), "onClick": list(calls)}
    if press:
        b["onPress"] = list(press)
    if release:
        b["onRelease"] = list(release)
    o.comp("Button", **b)
    if icon:
        s = icon_size or min(size) * 0.62
        if label:
            # the label takes the room right of the icon, with a gap, so icon and text breathe
            icon_x = size[1] * 0.5
            left, right = icon_x + s * 0.5 + 10, size[0] - 16
            o.add(image("Icon", icon, "left", (icon_x, 4), (s, s), pivot=(0.5, 0.5)))
            o.add(text("Label", label, "center", ((left + right) / 2 - size[0] / 2, 4), (right - left, size[1] - 10),
                       font=font, color=label_color))
        else:
            o.add(image("Icon", icon, "center", (0, 4), (s, s)))
    elif label:
        o.add(text("Label", label, "center", (0, 4), (size[0] - 24, size[1] - 10), font=font, color=label_color))
    return o


# The on-screen ride buttons in a level (HUD/Controls) as (name, sprite, anchor, position,
# size, what it calls on the level controller, held or tapped). The touch layout screen of the
# menu shows the same buttons at the same places, so what the player moves there is what the
# level shows; a player's stored places override these (src/ride/RideButtons.h).
RIDE_BUTTONS = [
    ("left", "ctl_left", "bottomleft", (50, 50), (230, 230), "LeftButton", "hold"),
    ("right", "ctl_right", "bottomleft", (310, 50), (230, 230), "RightButton", "hold"),
    ("brake", "ctl_brake", "bottomright", (-310, 50), (230, 230), "BrakeingButton", "hold"),
    ("throttle", "ctl_throttle", "bottomright", (-50, 50), (230, 230), "AccButton", "hold"),
    ("JumpButton", "ctl_jump", "bottomright", (-200, 310), (190, 190), "JumpButton", "tap"),
    ("NosButton", "ctl_nitro", "bottomleft", (200, 310), (190, 190), "NosButton", "tap"),
]
# What the layout screen calls them, in the order of access::touch::kButtons.
RIDE_BUTTON_WORDS = ["LEAN BACK", "LEAN FORWARD", "BRAKE", "THROTTLE", "JUMP", "NITRO"]


def call(target, method, arg=None, component=None):
    return Call(target, method, arg, component)


def canvas(name="Canvas", order=0):
    o = Obj(name)
    o.comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5], sizeDelta=[0, 0])
    o.comp("Canvas", scaleMode="ScaleWithScreenSize", referenceResolution=[REF_W, REF_H], matchWidthOrHeight=1,
           sortingOrder=order)
    return o


def panel(name, size=(1100, 760), pos=(0, 0), spr="panel", active=True, anchor="center", title=None, title_color=None):
    """A cream clay board with an optional ribbon title."""
    o = image(name, spr, anchor, pos, size, raycast=True, active=active)
    if title:
        o.add(image("Ribbon", "ribbon", "top", (0, 6), (min(760, size[0] - 80), 150), pivot=(0.5, 0.5)))
        o.add(text("Title", title, "top", (0, 10), (700, 110), font=64, color=title_color or WHITE, pivot=(0.5, 0.5)))
    return o


def shade_screen(name, active=True, alpha=0.55):
    """A full-screen dim that also swallows taps meant for what lies below."""
    return image(name, "white", stretch=True, size=(0, 0), color=[0.06, 0.04, 0.05, alpha], raycast=True, active=active)
