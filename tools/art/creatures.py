"""The game's cast: ten monsters, two bosses and four heroes, each drawable at any size and in any of four
movement frames. Drawn in a 100 x 100 unit box centred on the origin, placed by `place`, with the outline
kept at OUTLINE pixels whatever the size (stroke widths are divided by the scale)."""

import math

import base
from base import INK, WHITE, fill, shade

S = [base.OUTLINE]  # current stroke width in units


def sw(k=1.0):
    return S[0] * k


def circle(cx, cy, r, c, k=1.0, **kw):
    return base.circle(cx, cy, r, c, INK if k else None, sw(k), **kw)


def ellipse(cx, cy, rx, ry, c, k=1.0, **kw):
    return base.ellipse(cx, cy, rx, ry, c, INK if k else None, sw(k), **kw)


def path(d, c, k=1.0, **kw):
    return base.path(d, c, INK if k else None, sw(k), **kw)


def poly(pts, c, k=1.0, **kw):
    return base.poly(pts, c, INK if k else None, sw(k), **kw)


def rect(x, y, w, h, r, c, k=1.0, **kw):
    return base.rect(x, y, w, h, r, c, INK if k else None, sw(k), **kw)


def tube(d, color, width):
    """A thick stroked line with the outline on both sides."""
    return (base.path(d, "none", INK, width + 2 * S[0]) + base.path(d, "none", color, width))


def gloss(cx, cy, rx, ry, rot=-20):
    return base.ellipse(cx, cy, rx, ry, WHITE, None, 0, opacity=0.45,
                        transform="rotate(%d %s %s)" % (rot, base.f(cx), base.f(cy)))


def place(fragment, cx, cy, size, flip=False, silhouette=None):
    """Puts a drawing of the 100-unit box at (cx, cy) with the given size in pixels."""
    k = size / 100.0
    t = "translate(%s %s) scale(%s %s)" % (base.f(cx), base.f(cy), base.f(-k if flip else k), base.f(k))
    if silhouette:
        return '<g transform="%s" filter="url(#%s)">%s</g>' % (t, silhouette, fragment)
    return '<g transform="%s">%s</g>' % (t, fragment)


def draw(kind, frame, size):
    """Returns the fragment of creature `kind` at movement frame 0..3, for a final size in pixels."""
    S[0] = base.OUTLINE * 100.0 / size
    return DRAWERS[kind](frame % 4)


def eyes(x, y, spread=11, r=8, look=-2.5, angry=True, pupil=4.0):
    out = ""
    for dx in (-spread, spread):
        out += ellipse(x + dx, y, r * 0.85, r, WHITE)
        out += base.circle(x + dx + look, y + 1, pupil, INK, None, 0)
        out += base.circle(x + dx + look - 1.4, y - 1.2, pupil * 0.35, WHITE, None, 0)
    if angry:
        out += path("M%s,%s l%s,%s" % (x - spread - r, y - r - 4, r * 1.6, r * 0.7), "none", 1.1)
        out += path("M%s,%s l%s,%s" % (x + spread + r, y - r - 4, -r * 1.6, r * 0.7), "none", 1.1)
    return out


def mouth_fangs(x, y, w=14):
    return (path("M%s,%s q%s,%s %s,0 z" % (x - w / 2, y, w / 2, w * 0.7, w), INK, 0.6) +
            poly([(x - w / 2 + 2, y), (x - w / 2 + 5, y + 4), (x - w / 2 + 7, y)], WHITE, 0) +
            poly([(x + w / 2 - 2, y), (x + w / 2 - 5, y + 4), (x + w / 2 - 7, y)], WHITE, 0))


def feet(y, phase, spread=14, c=None, r=7):
    c = c or shade("dark")
    a = math.sin(phase * math.pi / 2) * 5
    return (ellipse(-spread + a, y, r * 1.3, r * 0.8, c) + ellipse(spread - a, y, r * 1.3, r * 0.8, c))


# ---------- monsters -------------------------------------------------------------------------------------

def slime(fr):  # 01: hops, squashing on landing
    sq = [1.0, 0.86, 1.08, 1.16][fr]
    lift = [0, 4, -6, -12][fr]
    h = 62 * sq
    w = 76 / sq
    top = 40 - h + lift
    body = path("M%s,%s C%s,%s %s,%s 0,%s C%s,%s %s,%s %s,%s Z" % (
        -w / 2, 40 + lift, -w / 2, top + 10, -w / 4, top, top, w / 4, top, w / 2, top + 10, w / 2, 40 + lift),
        fill("green"))
    shadow = base.ellipse(0, 44, 30 - lift * 0.6, 5, INK, None, 0, opacity=0.25)
    drip = path("M%s,%s q4,10 8,0" % (12, 40 + lift), shade("green"), 0.7)
    return shadow + body + drip + gloss(-14, top + 14, 9, 6) + eyes(-6, top + 28, 10, 7) + \
        mouth_fangs(-6, top + 42, 16)


def bat(fr):  # 02: flaps
    wing = [-30, -8, 18, -8][fr]
    body = ellipse(0, 0, 24, 22, fill("purple"))
    wl = path("M-16,-4 L-48,%s L-40,%s L-32,%s L-22,%s L-18,14 Z" % (wing - 6, wing + 8, wing + 4, wing + 14),
              shade("purple"))
    wr = path("M16,-4 L48,%s L40,%s L32,%s L22,%s L18,14 Z" % (wing - 6, wing + 8, wing + 4, wing + 14),
              shade("purple"))
    ears = poly([(-16, -14), (-12, -32), (-4, -20)], fill("purple")) + poly([(16, -14), (12, -32), (4, -20)],
                                                                                fill("purple"))
    bob = [0, -3, -5, -3][fr]
    return '<g transform="translate(0 %d)">%s</g>' % (bob, wl + wr + ears + body + gloss(-8, -10, 7, 4) +
                                                     eyes(-3, -2, 9, 6) + mouth_fangs(-3, 10, 12))


def beetle(fr):  # 03: scuttles on six legs
    out = ""
    for i, x in enumerate((-18, 0, 18)):
        a = (6 if (i + fr) % 2 == 0 else -6)
        out += path("M%s,20 l%s,16" % (x, a), "none", 1.6)
    shell = path("M-36,20 C-36,-24 36,-24 36,20 Z", fill("red"))
    seam = path("M6,-13 L6,20", "none", 0.9)
    dots = base.circle(-14, 0, 5, INK, None, 0) + base.circle(20, 4, 4, INK, None, 0) + \
        base.circle(-2, 12, 4, INK, None, 0)
    head = circle(-34, 10, 15, shade("dark"))
    ant = path("M-40,-2 q-6,-14 -14,-14 M-32,-3 q0,-14 -6,-18", "none", 1.0)
    bob = [0, -2, 0, -2][fr]
    return '<g transform="translate(0 %d)">%s</g>' % (bob, out + ant + shell + seam + dots +
                                                     gloss(-8, -8, 12, 5) + head + eyes(-36, 8, 6, 5, -2, True, 2.6))


def mushroom(fr):  # 04: waddles
    tilt = [-6, 0, 6, 0][fr]
    stem = rect(-16, -4, 32, 34, 12, fill("cream"))
    cap = path("M-42,2 C-42,-46 42,-46 42,2 Q0,12 -42,2 Z", fill("red"))
    dots = base.circle(-20, -16, 7, WHITE, INK, sw(0.7)) + base.circle(12, -24, 6, WHITE, INK, sw(0.7)) + \
        base.circle(26, -6, 5, WHITE, INK, sw(0.7))
    return '<g transform="rotate(%d 0 30)">%s</g>' % (tilt, feet(34, fr, 12, shade("brown")) + stem + cap + dots +
                                                      gloss(-16, -30, 10, 5) + eyes(-4, 12, 8, 5.5, -2, True, 3) +
                                                      mouth_fangs(-4, 24, 10))


def spiky(fr):  # 05: rolls
    pts = []
    for i in range(24):
        a = math.radians(i * 15 + fr * 22)
        r = 44 if i % 2 == 0 else 32
        pts.append((r * math.cos(a), r * math.sin(a)))
    return poly(pts, fill("orange")) + circle(0, 0, 30, fill("yellow"), 0.8) + gloss(-10, -12, 10, 6) + \
        eyes(-4, -2, 10, 7) + mouth_fangs(-4, 14, 14)


def ghost(fr):  # 06: floats with a wavy hem
    w = [0, 4, 0, -4][fr]
    d = "M-34,30 L-34,-6 C-34,-46 34,-46 34,-6 L34,30 "
    for i in range(4):
        x0 = 34 - i * 17
        d += "Q%s,%s %s,30 " % (x0 - 8.5 + w, 44 if i % 2 == 0 else 20, x0 - 17)
    d += "Z"
    bob = [0, -4, -6, -4][fr]
    return '<g transform="translate(0 %d)">%s</g>' % (bob, path(d, "#e9f3ff") + gloss(-12, -24, 10, 6) +
                                                     eyes(-6, -10, 10, 7, -2.5, False) +
                                                     ellipse(-6, 10, 6, 8, INK, 0.5) +
                                                     base.ellipse(-24, 2, 5, 3, fill("pink"), None, 0, opacity=0.7) +
                                                     base.ellipse(12, 2, 5, 3, fill("pink"), None, 0, opacity=0.7))


def frog(fr):  # 07: jumps
    crouch = [0, 6, -10, -4][fr]
    legs = [path("M-30,30 q-14,-4 -10,-20", fill("teal"), 1.0), path("M-30,22 q-18,12 -26,0", fill("teal")),
            path("M-30,14 q-22,22 -36,22", fill("teal")), path("M-30,22 q-18,12 -26,0", fill("teal"))][fr]
    body = ellipse(0, 14 + crouch * 0.3, 38, 26 - crouch * 0.3, fill("teal"))
    belly = base.ellipse(-4, 22 + crouch * 0.3, 22, 13, "#d8ffe0", None, 0)
    bumps = circle(-16, -10 + crouch * 0.5, 12, fill("teal")) + circle(12, -10 + crouch * 0.5, 12, fill("teal"))
    eye = ""
    for x in (-16, 12):
        eye += base.circle(x, -11 + crouch * 0.5, 6.5, WHITE, None, 0) + \
            base.circle(x - 2, -11 + crouch * 0.5, 3.5, INK, None, 0)
    mouth = path("M-22,%s q18,10 36,0" % (12 + crouch * 0.3), "none", 0.9)
    return legs + body + belly + bumps + eye + mouth + gloss(8, 4, 8, 4)


def robot(fr):  # 08: clanks along
    bob = [0, -3, 0, -3][fr]
    legl = rect(-20, 26 + (4 if fr % 2 else 0), 12, 14, 3, fill("grey"))
    legr = rect(8, 26 + (0 if fr % 2 else 4), 12, 14, 3, fill("grey"))
    body = rect(-34, -28 + bob, 68, 58, 12, fill("sky"))
    screen = rect(-26, -18 + bob, 44, 28, 8, "#24324d", 0.8)
    eye_l = base.rect(-20, -10 + bob, 12, 8, 3, fill("lime"), None, 0)
    eye_r = base.rect(0, -10 + bob, 12, 8, 3, fill("lime"), None, 0)
    ant = path("M0,%s v-14" % (-28 + bob), "none", 1.0) + circle(0, -44 + bob, 6, fill("red"))
    bolts = base.circle(-26, 20 + bob, 3, INK, None, 0) + base.circle(26, 20 + bob, 3, INK, None, 0)
    return legl + legr + ant + body + screen + eye_l + eye_r + bolts + gloss(-18, -22 + bob, 10, 3, 0)


def cactus(fr):  # 09: hops in its pot
    lift = [0, -6, -12, -6][fr]
    pot = path("M-26,%s h52 l-6,26 h-40 z" % (14 + lift), fill("orange"))
    rim = rect(-30, 8 + lift, 60, 10, 4, shade("orange"))
    body = rect(-18, -40 + lift, 36, 54, 18, fill("lime"))
    arm_l = tube("M-18,%s h-10 q-8,0 -8,-8 v-14" % (-6 + lift), fill("lime"), 9)
    arm_r = tube("M18,%s h10 q8,0 8,-8 v-10" % (-14 + lift), fill("lime"), 9)
    flower = base.star(4, -44 + lift, 9, 4, 5, fill("pink"), INK, sw(0.6))
    spines = "".join(base.line(x, y + lift, x + 3, y - 3 + lift, INK, sw(0.5)) for x, y in
                     ((-10, -26), (8, -30), (10, -4), (-12, 0)))
    shadow = base.ellipse(0, 44, 26 + lift * 0.5, 4, INK, None, 0, opacity=0.25)
    return shadow + arm_l + arm_r + body + spines + gloss(-8, -28 + lift, 5, 8, 0) + flower + \
        eyes(-2, -18 + lift, 8, 5.5, -2, True, 3) + mouth_fangs(-2, -4 + lift, 10) + pot + rim


def cloud(fr):  # 10: drifts, puffing
    p = [0, 2, 4, 2][fr]
    c = fill("pink")
    out = circle(-24, 6, 20 + p * 0.3, c) + circle(22, 6, 20 - p * 0.3, c) + circle(-4, -10, 28 + p * 0.2, c) + \
        ellipse(0, 16, 38, 16, c)
    out += base.ellipse(0, 12, 36, 14, c, None, 0)
    bolt = base.poly([(14, 30), (4, 46), (12, 46), (6, 60)], fill("yellow"), INK, sw(0.7)) if fr % 2 == 0 else ""
    return bolt + out + gloss(-14, -22, 10, 5) + eyes(-8, 0, 10, 6.5) + mouth_fangs(-8, 14, 12)


# ---------- bosses ---------------------------------------------------------------------------------------

def king_slime(fr):  # 26
    sq = [1.0, 0.94, 1.04, 0.97][fr]
    h = 78 * sq
    w = 90 / sq
    top = 44 - h
    body = path("M%s,44 C%s,%s %s,%s 0,%s C%s,%s %s,%s %s,44 Z" % (-w / 2, -w / 2, top + 14, -w / 3, top, top,
                                                                  w / 3, top, w / 2, top + 14, w / 2), fill("purple"))
    crown = poly([(-22, top + 6), (-24, top - 20), (-12, top - 8), (0, top - 26), (12, top - 8), (24, top - 20),
                  (22, top + 6)], fill("yellow"), 0.8)
    gems = base.circle(0, top - 4, 3.5, fill("red"), INK, sw(0.5))
    shadow = base.ellipse(0, 47, 44, 4, INK, None, 0, opacity=0.25)
    return shadow + body + gloss(-22, top + 22, 11, 7) + crown + gems + eyes(-8, top + 36, 13, 9, -3, True, 5) + \
        mouth_fangs(-8, top + 56, 24)


def dragon(fr):  # 27
    wing = [-8, 0, 8, 0][fr]
    wings = path("M6,-6 L44,%s L36,%s L46,%s L20,22 Z" % (-40 + wing, -20 + wing, -6 + wing), shade("red"), 0.9)
    body = ellipse(8, 16, 36, 28, fill("red"))
    belly = base.ellipse(0, 24, 20, 16, fill("cream"), None, 0)
    head = ellipse(-26, -16, 26, 22, fill("red"))
    snout = ellipse(-44, -6, 14, 10, fill("red"))
    horns = poly([(-22, -34), (-14, -50), (-10, -30)], fill("cream"), 0.7) + \
        poly([(-36, -34), (-36, -52), (-26, -34)], fill("cream"), 0.7)
    tail = path("M40,26 q18,10 12,-12 l10,-4 l-6,12", fill("red"), 0.9)
    flame = base.path("M-56,-4 q-8,-6 -14,2 q8,2 8,8 q6,-6 6,-10 z", fill("orange"), INK, sw(0.7)) \
        if fr in (1, 2) else ""
    legs = feet(42, fr, 16, shade("red"), 6)
    return (wings + tail + legs + body + belly + head + snout + horns + flame +
            base.circle(-48, -8, 1.8, INK, None, 0) + base.circle(-40, -8, 1.8, INK, None, 0) +
            eyes(-22, -22, 8, 6, -2.5, True, 3) + gloss(-30, -28, 8, 4) + gloss(-2, 0, 10, 5))


# ---------- heroes ---------------------------------------------------------------------------------------

HEROES = {
    # id: (outfit, hair, emblem drawer name)
    "01": ("purple", "#3a2a6a", "storm"),
    "02": ("yellow", "#ff8a1f", "bolt"),
    "03": ("teal", "#2f8f4f", "wind"),
    "04": ("brown", "#6a3b1c", "rock"),
}


def hero(hid, fr):
    outfit, hair, emblem = HEROES[hid]
    bob = [0, -2, -3, -2][fr]
    arm = [0, -10, -20, -10][fr]
    c, d = fill(outfit), shade(outfit)
    cape = path("M-18,%s L-34,44 L10,44 L6,%s Z" % (4 + bob, 4 + bob), d, 0.9)
    legs = rect(-16, 30, 12, 16, 4, "#3b3355", 0.8) + rect(2, 30, 12, 16, 4, "#3b3355", 0.8)
    body = rect(-20, 2 + bob, 38, 34, 12, c)
    belt = base.rect(-20, 24 + bob, 38, 5, 0, d, None, 0)
    arm_back = rect(-28, 6 + bob, 12, 22, 6, c, 0.9)
    arm_front = '<g transform="rotate(%d 16 %d)">%s</g>' % (arm - 30, 10 + bob, rect(12, 6 + bob, 12, 26, 6, c, 0.9) +
                                                          circle(18, 32 + bob, 6, "#ffd9b0", 0.8))
    head_y = -22 + bob
    face = circle(0, head_y, 26, "#ffd9b0")
    hy = head_y
    cap = "M-28,%s C-34,%s -14,%s 2,%s C22,%s 34,%s 28,%s " % (hy + 2, hy - 24, hy - 36, hy - 35, hy - 36,
                                                              hy - 22, hy)
    fringe = "L20,%s L12,%s L4,%s L-6,%s L-16,%s Z" % (hy - 9, hy - 5, hy - 12, hy - 7, hy - 11)
    hair_d = {
        # storm: a cloud-puff crown
        "01": cap.replace("C-34", "C-40") + fringe,
        # lightning: tall spikes
        "02": "M-28,%s L-36,%s L-18,%s L-14,%s L-2,%s L6,%s L16,%s L22,%s L36,%s L28,%s " % (
            hy + 2, hy - 30, hy - 30, hy - 46, hy - 33, hy - 50, hy - 34, hy - 44, hy - 26, hy) + fringe,
        # wind: a swept quiff
        "03": "M-28,%s C-36,%s -10,%s 14,%s C30,%s 40,%s 28,%s " % (hy + 2, hy - 30, hy - 48, hy - 38, hy - 34,
                                                                   hy - 18, hy) + fringe,
        # earth: short and round
        "04": cap + fringe,
    }[hid]
    hair_path = path(hair_d, hair)
    eyes_ = ""
    for x in (-2, 12):
        eyes_ += base.ellipse(x, head_y + 2, 4.2, 5.6, INK, None, 0) + base.circle(x + 1.2, head_y, 1.6, WHITE, None, 0)
    cheeks = base.ellipse(-10, head_y + 10, 4, 2.5, fill("pink"), None, 0, opacity=0.8) + \
        base.ellipse(20, head_y + 10, 4, 2.5, fill("pink"), None, 0, opacity=0.8)
    smile = path("M2,%s q5,5 10,0" % (head_y + 12), "none", 0.8)
    extra = ""
    if emblem == "storm":
        extra = base.star(0, 16 + bob, 7, 3.2, 5, fill("yellow"), INK, sw(0.6))
    elif emblem == "bolt":
        extra = base.poly([(1, 8 + bob), (-5, 18 + bob), (0, 18 + bob), (-2, 26 + bob), (6, 14 + bob),
                           (1, 14 + bob), (4, 8 + bob)], fill("sky"), INK, sw(0.6))
    elif emblem == "wind":
        extra = tube("M-30,%s q20,-10 44,0 q6,4 14,-2" % (4 + bob), fill("lime"), 6)
    elif emblem == "rock":
        extra = poly([(-6, 12 + bob), (4, 8 + bob), (10, 16 + bob), (2, 24 + bob), (-6, 20 + bob)], fill("orange"),
                     0.6)
    if hid == "04":
        hair_path += base.rect(-27, hy - 14, 54, 7, 3, fill("orange"), INK, sw(0.7))
    if hid == "01":
        hair_path += circle(-20, hy - 26, 9, hair, 0.8) + circle(18, hy - 28, 8, hair, 0.8)
    # The hair rises above the unit box: lower the whole figure so that it stays centred.
    return '<g transform="translate(0 10) scale(0.86)">%s</g>' % (
        cape + legs + arm_back + body + belt + extra + face + hair_path + eyes_ + cheeks + smile +
        gloss(-12, head_y - 12, 7, 4) + arm_front)


DRAWERS = {
    "01": slime, "02": bat, "03": beetle, "04": mushroom, "05": spiky,
    "06": ghost, "07": frog, "08": robot, "09": cactus, "10": cloud,
    "26": king_slime, "27": dragon,
}
for _hid in HEROES:
    DRAWERS["hero" + _hid] = (lambda h: (lambda fr: hero(h, fr)))(_hid)

ENEMY_IDS = ["01", "02", "03", "04", "05", "06", "07", "08", "09", "10"]
BOSS_IDS = ["26", "27"]
HERO_IDS = ["01", "02", "03", "04"]
