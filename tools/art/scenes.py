"""Large pictures: backgrounds, the home, the title pieces, stickers and tutorial pages."""

import math
import random

import base
import creatures
import texts
from base import INK, WHITE, circle, doc, ellipse, fill, path, rect, shade

W, H = 1024, 800


def sky(top, bottom, w=W, h=H):
    g = base.uid("sky")
    return (base.rect(0, 0, w, h, 0, "url(#%s)" % g, None, 0),
            base.linear(g, [("0", top, "1"), ("1", bottom, "1")]))


def cloud_shape(x, y, s, op=1.0):
    return ("<g opacity='%.2f'>" % op + circle(x, y, 30 * s, WHITE, INK, 4) + circle(x + 36 * s, y - 14 * s, 38 * s,
                                                                                     WHITE, INK, 4) +
            circle(x + 78 * s, y, 30 * s, WHITE, INK, 4) + rect(x, y - 4 * s, 78 * s, 34 * s, 14 * s, WHITE, None, 0) +
            "</g>")


def hills(y, color, amp, seed, w=W, h=H):
    rnd = random.Random(seed)
    d = "M0,%d " % h
    d += "L0,%d " % y
    x = 0
    while x < w:
        nx = x + rnd.randint(160, 260)
        d += "Q%d,%d %d,%d " % ((x + nx) / 2, y - amp * rnd.uniform(0.6, 1.2), nx, y)
        x = nx
    d += "L%d,%d Z" % (w, h)
    return path(d, color)


def trees(y, n, seed, color="green", w=W):
    rnd = random.Random(seed)
    out = ""
    for i in range(n):
        x = rnd.uniform(20, w - 20)
        s = rnd.uniform(0.7, 1.2)
        out += rect(x - 5 * s, y - 10 * s, 10 * s, 24 * s, 3, fill("brown"))
        out += circle(x, y - 30 * s, 26 * s, fill(color))
        out += base.ellipse(x - 8 * s, y - 40 * s, 9 * s, 6 * s, WHITE, None, 0, opacity=0.3)
    return out


def battlefield():
    bg, defs = sky("#6fd3ff", "#c9f1ff")
    out = bg + base.circle(820, 140, 70, "#fff6b0", INK, 4) + base.circle(820, 140, 52, "#ffe066", None, 0)
    out += cloud_shape(120, 150, 1.0) + cloud_shape(460, 90, 0.8) + cloud_shape(640, 210, 0.6, 0.9)
    out += mountains(400)
    out += hills(430, "#9fe07a", 90, 3) + trees(430, 7, 4, "lime")
    out += hills(520, "#74c95a", 70, 8)
    # The meadow the monsters cross, with a sandy trail from the right edge to the home.
    out += rect(-10, 560, W + 20, 260, 0, "#5dbb4c")
    out += path("M1034,640 C800,600 620,700 420,660 C260,630 140,680 -10,650 L-10,720 C160,750 300,700 440,730 "
                "C640,770 820,680 1034,720 Z", "#f3d58a")
    out += fence(566)
    rnd = random.Random(9)
    for _ in range(40):
        x, y = rnd.uniform(0, W), rnd.uniform(575, 790)
        out += path("M%.0f,%.0f l-5,-12 M%.0f,%.0f l0,-14 M%.0f,%.0f l5,-12" % (x, y, x + 4, y, x + 8, y), "none",
                    "#3f8f35", 3)
    for _ in range(14):
        x, y = rnd.uniform(40, W - 40), rnd.uniform(590, 780)
        out += base.star(x, y, 7, 3, 5, rnd.choice([fill("yellow"), WHITE, fill("pink")]), INK, 2)
    return doc(W, H, out, defs=defs)


def mountains(y):
    out = ""
    for x, hgt, col in ((80, 170, "#9bb7f0"), (330, 230, "#8aa6e8"), (600, 190, "#9bb7f0"), (860, 250, "#8aa6e8")):
        out += base.poly([(x - 200, y + 30), (x, y - hgt), (x + 200, y + 30)], col, INK, 4)
        out += base.poly([(x - 46, y - hgt + 52), (x, y - hgt), (x + 46, y - hgt + 52), (x + 18, y - hgt + 40),
                          (x, y - hgt + 56), (x - 20, y - hgt + 40)], WHITE, None, 0)
    return out


def fence(y):
    out = ""
    out += base.rect(-10, y - 38, W + 20, 12, 5, "#e0a86a", INK, 3)
    out += base.rect(-10, y - 16, W + 20, 12, 5, "#e0a86a", INK, 3)
    for x in range(30, W, 96):
        out += base.path("M%d,%d v-56 l12,-12 l12,12 v56 z" % (x, y + 6), "#f2c080", INK, 3)
    for x in (150, 520, 900):
        out += circle(x, y + 8, 30, fill("green")) + circle(x + 34, y + 14, 24, fill("green"))
        out += base.circle(x - 8, y - 4, 6, WHITE, None, 0, opacity=0.35)
    return out


def menu_bg(kind):
    """Backdrops of the menu screens: their own colour, soft stripes, a light from above and a scatter of
    stars and dots, quiet enough for the boards and buttons on top."""
    colors = {
        "01a": ("#ffcf6b", "#ff8f5a"), "01b": ("#fff0a0", "#ffb36b"), "02": ("#7fd8ff", "#4a86ff"),
        "03": ("#5b4aa8", "#261a4f"), "04": ("#7ee0b0", "#2fa88a"), "c1": ("#ffd0ec", "#ff8fc6"),
        "c2": ("#c8f08a", "#6fc24a"),
    }[kind]
    bg, defs = sky(colors[0], colors[1])
    light = base.uid("light")
    defs += base.radial(light, [("0", WHITE, "0.55"), ("1", WHITE, "0")])
    out = bg
    if kind in ("01a", "01b"):
        out += base.rays(W / 2, H * 0.45, 900, 18, WHITE, 0.22 if kind == "01b" else 0.10)
        out += base.ellipse(W / 2, H * 0.42, 520, 380, "url(#%s)" % light, None, 0,
                            opacity=0.9 if kind == "01b" else 0.5)
        if kind == "01a":
            out += hills(650, "#ffb347", 60, 2) + hills(720, "#f0913a", 40, 6)
        return doc(W, H, out, defs=defs)
    stripes = "".join(base.poly([(x, 0), (x + 90, 0), (x + 90 - 500, H), (x - 500, H)], WHITE, None, 0)
                      for x in range(0, W + 600, 220))
    out += "<g opacity='0.08'>%s</g>" % stripes
    out += base.ellipse(W / 2, -60, 700, 420, "url(#%s)" % light, None, 0)
    rnd = random.Random(sum(ord(c) for c in kind))
    deco = ""
    for y in range(30, H + 60, 110):
        for x in range(30, W + 60, 120):
            ox = 60 if (y // 110) % 2 else 0
            cx, cy = x + ox + rnd.uniform(-18, 18), y + rnd.uniform(-18, 18)
            r = rnd.choice((0, 1, 1, 2))
            if r == 0:
                deco += base.star(cx, cy, 20, 9, 5, WHITE, None, 0, rot=rnd.uniform(-90, -60))
            elif r == 1:
                deco += base.circle(cx, cy, 8, WHITE, None, 0)
            else:
                deco += base.circle(cx, cy, 14, "none", WHITE, 5)
    out += "<g opacity='0.2'>%s</g>" % deco
    if kind == "03":
        out += "".join(base.circle(random.Random(i).uniform(0, W), random.Random(i + 99).uniform(0, H), 2.5,
                                   "#fff8c0", None, 0) for i in range(70))
    out += path("M0,%d Q%d,%d %d,%d T%d,%d L%d,%d L0,%d Z" % (H - 70, W / 4, H - 110, W / 2, H - 70, W, H - 70,
                                                              W, H, H), colors[1], None, 0, opacity=0.6)
    return doc(W, H, out, defs=defs)


def home():
    """The house the hero guards; it stands at the left edge with its door towards the battlefield."""
    w, h = 440, 640
    out = ""
    out += base.ellipse(220, 612, 200, 22, INK, None, 0, opacity=0.25)
    out += rect(60, 250, 320, 360, 24, "#ffe9c2")
    for yy in range(290, 600, 48):
        out += base.line(70, yy, 370, yy, "#e8c98f", 3)
    out += base.poly([(20, 280), (220, 60), (420, 280)], fill("red"), INK, 5)
    out += base.poly([(60, 270), (220, 100), (380, 270)], shade("red"), None, 0, opacity=0.35)
    out += rect(286, 110, 46, 110, 6, fill("brown"))
    out += rect(278, 98, 62, 22, 6, shade("brown"))
    out += circle(220, 200, 34, fill("sky"))
    out += base.line(186, 200, 254, 200, INK, 4) + base.line(220, 166, 220, 234, INK, 4)
    out += rect(250, 430, 100, 180, 46, fill("brown"))
    out += circle(330, 520, 8, fill("yellow"))
    out += rect(92, 330, 110, 96, 14, fill("sky"))
    out += base.line(147, 330, 147, 426, INK, 4) + base.line(92, 378, 202, 378, INK, 4)
    out += rect(84, 420, 126, 22, 8, fill("pink"))
    for x in (100, 130, 160, 190):
        out += circle(x, 414, 11, fill("red") if x % 60 else fill("yellow"), INK, 3)
    out += base.highlight(100, 258, 240, 18)
    out += base.star(220, 40, 22, 10, 5, fill("yellow"), INK, 4)
    return doc(w, h, out)


def portrait(hid, w=280, h=330):
    """The big hero picture of the menus (img_char_NN)."""
    g = base.uid("halo")
    outfit = creatures.HEROES[hid][0]
    out = base.ellipse(w / 2, h * 0.93, w * 0.36, 16, INK, None, 0, opacity=0.25)
    out += base.circle(w / 2, h * 0.45, w * 0.46, "url(#%s)" % g, None, 0)
    out += creatures.place(creatures.draw("hero" + hid, 0, h * 0.95), w / 2, h * 0.5, h * 0.95)
    return doc(w, h, out, defs=base.radial(g, [("0", fill(outfit), "0.55"), ("1", fill(outfit), "0")]))


def sticker(kind, locked, s=140):
    """A die-cut sticker of one of the cast; the locked look is a dark silhouette with a question mark."""
    bgc = {"hero": "sky", "boss": "purple", "misc": "orange"}.get(kind[0], "yellow")
    out = rect(6, 6, s - 12, s - 12, 28, WHITE, INK, 4)
    out += rect(16, 16, s - 32, s - 32, 20, fill(bgc) if not locked else "#7d7896", None, 0)
    if not locked:
        out += base.rays(s / 2, s / 2, s * 0.6, 12, WHITE, 0.2)
    inner = kind[1]
    size = s * 0.72
    if locked:
        out += '<g opacity="0.55">' + creatures.place(inner(size), s / 2, s / 2 + 4, size, silhouette="sil") + \
            "</g>"
        out += base.text(s / 2, s / 2 + 2, "?", 64, WHITE, base.FONT_LATIN, outline=6)
    else:
        out += creatures.place(inner(size), s / 2, s / 2 + 4, size)
        out += base.highlight(22, 20, s - 44, 16, 8, 0.3)
    defs = ('<filter id="sil"><feColorMatrix type="matrix" values="0 0 0 0 0.17 0 0 0 0 0.1 0 0 0 0 0.24 '
            '0 0 0 1 0"/></filter>')
    return doc(s, s, out, defs=defs)


def tutorial_page(n, lang, w=900, h=620):
    out = rect(8, 8, w - 16, h - 16, 40, shade("sky"))
    out += rect(8, 0, w - 16, h - 24, 40, "#fff7e0")
    out += rect(30, 24, w - 60, 300, 28, fill("sky"), INK, 4)
    # A small battlefield scene for the illustration.
    out += rect(30, 250, w - 60, 74, 0, "#5dbb4c", None, 0) + rect(30, 24, w - 60, 300, 28, "none", INK, 4)
    font = texts.font_for(lang)
    if n == 1:
        out += creatures.place(creatures.draw("01", 1, 120), 600, 240, 120)
        out += creatures.place(creatures.draw("02", 0, 100), 720, 130, 100)
        out += base.circle(600, 220, 90, "none", fill("yellow"), 10, opacity=0.9)
        hand = (base.path("M0,0 q-6,-40 6,-44 q10,-2 12,14 l2,-10 q12,-6 16,8 l2,-6 q12,-4 14,10 l2,-2 q12,0 12,14 "
                          "l-2,34 q-4,20 -24,22 l-20,0 q-16,-2 -22,-18 l-16,-30 q-4,-12 8,-12 z", "#ffd9b0", INK, 4))
        out += '<g transform="translate(610 250) scale(1.3)">%s</g>' % hand
        out += creatures.place(creatures.draw("hero02", 0, 150), 160, 220, 150)
        title, lines = texts.word("tut1_title", lang), texts.WORDS["tut1_lines"][lang]
    else:
        out += '<g transform="translate(60 14) scale(0.42)">%s</g>' % home_fragment()
        out += creatures.place(creatures.draw("03", 2, 110), 420, 250, 110)
        out += creatures.place(creatures.draw("05", 0, 100), 560, 250, 100)
        out += creatures.place(creatures.draw("07", 1, 100), 700, 240, 100)
        out += base.circle(780, 110, 56, fill("yellow"), INK, 4) + base.star(780, 110, 36, 16, 5, WHITE, INK, 4)
        out += base.path("M380,120 q-60,-40 -150,10", "none", fill("red"), 10, stroke_dasharray="18 12")
        out += base.poly([(230, 130), (250, 104), (262, 136)], fill("red"), None, 0)
        title, lines = texts.word("tut2_title", lang), texts.WORDS["tut2_lines"][lang]
    out += texts.label(w / 2, 368, title, lang, w - 120, 56, fill("yellow"))
    longest = max(texts.width(s, font, 38) for s in lines)
    size = 38 * min(1.0, (w - 120) / longest)
    for k, s in enumerate(lines):
        out += base.text(w / 2, 432 + k * 50, s, size, fill("dark"), font, outline=0)
    out += base.circle(w - 60, h - 58, 26, fill("sky"), INK, 4)
    out += base.text(w - 60, h - 58, "%d" % n, 30, WHITE, base.FONT_LATIN, outline=5)
    defs = ('<filter id="sil"><feColorMatrix type="matrix" values="0 0 0 0 0.17 0 0 0 0 0.1 0 0 0 0 0.24 '
            '0 0 0 1 0"/></filter>')
    return doc(w, h, out, defs=defs)


def home_fragment():
    svg = home()
    return svg[svg.index("</defs>") + 7: svg.rindex("</svg>")]


def title_logo(w=720, h=300):
    """The game's name as a chunky logo ("Zilvo Attack" is the name in every language)."""
    out = ""
    out += base.path("M40,170 Q360,60 680,170 L660,250 Q360,170 60,250 Z", fill("red"), INK, 6)
    out += base.path("M60,180 Q360,80 660,180", "none", WHITE, 4, opacity=0.35)
    out += '<g transform="rotate(-4 360 110)">' + base.text(360, 100, "ZILVO", 124, fill("yellow"),
                                                            base.FONT_LATIN, outline=14) + "</g>"
    out += base.text(360, 208, "ATTACK!", 72, WHITE, base.FONT_LATIN, outline=11)
    out += base.star(70, 70, 30, 13, 5, fill("yellow"), INK, 5) + base.star(650, 60, 24, 10, 5, fill("pink"), INK, 5)
    return doc(w, h, out)


def menu_sky():
    bg, defs = sky("#4fc3ff", "#ffe7a8")
    out = bg + base.rays(W / 2, 330, 900, 20, WHITE, 0.12)
    out += cloud_shape(60, 160, 0.9) + cloud_shape(760, 120, 1.1) + cloud_shape(380, 60, 0.6, 0.8)
    out += hills(560, "#9fe07a", 80, 12) + trees(560, 6, 13, "lime")
    out += hills(640, "#74c95a", 60, 14)
    out += rect(-10, 700, W + 20, 110, 0, "#5dbb4c")
    return doc(W, H, out, defs=defs)
