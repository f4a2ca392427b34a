"""Hit effects: the four skill blasts, the death puff, hit sparks, the boss burst, score stars and the
super-skill pieces. Frames are numbered 0..n-1; each effect grows and fades over its frames."""

import math
import random

import base
from base import INK, WHITE, circle, doc, fill, poly, shade


def ease(t):
    return 1 - (1 - t) ** 2


def thunder(i, n, s=200):
    """Skill 01: a bolt strikes the centre, a crackling yellow-violet ring spreads."""
    t = (i + 1) / n
    c = s / 2
    out = ""
    rr = s * 0.46 * ease(t)
    op = 1.0 if t < 0.6 else 1.0 - (t - 0.6) / 0.4 * 0.85
    out += circle(c, c, rr, fill("purple"), None, 0, opacity=0.35 * op)
    out += circle(c, c, rr, "none", fill("yellow"), 10 * (1.2 - t), opacity=op)
    rnd = random.Random(11 + i)
    if i < n - 1:
        pts = [(c + rnd.uniform(-10, 10), 4)]
        y = 4
        while y < c:
            y += s * 0.1
            pts.append((c + rnd.uniform(-18, 18), min(y, c)))
        d = "M" + " L".join("%.1f,%.1f" % p for p in pts)
        out += base.path(d, "none", INK, 18 * (1 - t * 0.6), opacity=op)
        out += base.path(d, "none", fill("yellow"), 10 * (1 - t * 0.6), opacity=op)
        out += base.path(d, "none", WHITE, 4 * (1 - t * 0.6), opacity=op)
    for k in range(8):
        a = math.radians(k * 45 + i * 13)
        r0, r1 = rr * 0.55, rr * 0.95
        out += base.line(c + r0 * math.cos(a), c + r0 * math.sin(a), c + r1 * math.cos(a), c + r1 * math.sin(a),
                         WHITE, 5, opacity=op)
    out += circle(c, c, s * 0.12 * (1.2 - t), WHITE, INK, 4, opacity=op)
    return doc(s, s, out)


def slash(i, n, s=200):
    """Skill 02: two crossing crescent blades sweep through and vanish in glints."""
    t = (i + 1) / n
    c = s / 2
    op = 1.0 if t < 0.7 else 1.0 - (t - 0.7) / 0.3 * 0.9
    out = ""
    sweep = min(1.0, 0.35 + t * 1.3)
    for k, rot in enumerate((-30, 60)):
        if k == 1 and t < 0.3:
            continue
        r = s * 0.42
        a0 = math.radians(180)
        a1 = math.radians(180 + 150 * sweep)
        x0, y0 = c + r * math.cos(a0), c + r * math.sin(a0)
        x1, y1 = c + r * math.cos(a1), c + r * math.sin(a1)
        large = 1 if 150 * sweep > 180 else 0
        d = "M%.1f,%.1f A%.1f,%.1f 0 %d 1 %.1f,%.1f A%.1f,%.1f 0 %d 0 %.1f,%.1f Z" % (
            x0, y0, r, r, large, x1, y1, r * 1.35, r * 1.35, large, x0, y0)
        tr = "rotate(%d %d %d)" % (rot, c, c)
        out += base.path(d, fill("sky"), INK, 5, opacity=op, transform=tr)
        core = "M%.1f,%.1f A%.1f,%.1f 0 %d 1 %.1f,%.1f" % (x0, y0, r * 0.97, r * 0.97, large, x1, y1)
        out += base.path(core, "none", WHITE, 7, opacity=op, transform=tr)
    for k in range(5):
        a = math.radians(k * 72 + 20)
        rr = s * 0.3 * ease(t)
        out += base.star(c + rr * math.cos(a), c + rr * math.sin(a), 12 * (1.1 - t), 4, 4, WHITE, INK, 3)
    return doc(s, s, out)


def cyclone(i, n, s=200):
    """Skill 03: a green whirl that spins open."""
    t = (i + 1) / n
    c = s / 2
    op = 1.0 if t < 0.65 else 1.0 - (t - 0.65) / 0.35 * 0.85
    out = circle(c, c, s * 0.45 * ease(t), fill("teal"), None, 0, opacity=0.25 * op)
    for k in range(3):
        rot = i * 50 + k * 120
        r = s * (0.18 + 0.26 * ease(t))
        d = "M%.1f,%.1f A%.1f,%.1f 0 0 1 %.1f,%.1f" % (c + r, c, r, r * 0.8, c - r * 0.2, c + r * 0.7)
        out += base.path(d, "none", INK, 16, opacity=op, transform="rotate(%d %d %d)" % (rot, c, c),
                         stroke_linecap="round")
        out += base.path(d, "none", fill("lime"), 9, opacity=op, transform="rotate(%d %d %d)" % (rot, c, c),
                         stroke_linecap="round")
    for k in range(6):
        a = math.radians(k * 60 + i * 35)
        rr = s * 0.36 * ease(t)
        out += base.ellipse(c + rr * math.cos(a), c + rr * math.sin(a), 9, 5, fill("lime"), INK, 3, opacity=op,
                            transform="rotate(%d %.1f %.1f)" % (k * 60 + i * 35, c + rr * math.cos(a),
                                                                c + rr * math.sin(a)))
    return doc(s, s, out)


def quake(i, n, s=200):
    """Skill 04: rocks burst up from the ground with a dust ring."""
    t = (i + 1) / n
    c = s / 2
    op = 1.0 if t < 0.7 else 1.0 - (t - 0.7) / 0.3 * 0.85
    out = base.ellipse(c, c, s * 0.46 * ease(t), s * 0.42 * ease(t), fill("cream"), INK, 4, opacity=0.55 * op)
    rnd = random.Random(5)
    for k in range(7):
        a = math.radians(k * 360 / 7 + 10)
        rr = s * 0.34 * ease(t)
        cx, cy = c + rr * math.cos(a), c + rr * math.sin(a)
        sz = 14 + rnd.uniform(0, 10)
        pts = [(cx + sz * math.cos(math.radians(j * 72 + k * 20 + i * 25)),
                cy + sz * 0.85 * math.sin(math.radians(j * 72 + k * 20 + i * 25))) for j in range(5)]
        out += poly(pts, fill("orange") if k % 2 else fill("brown"), INK, 4, opacity=op)
    big = 34 * (1 - 0.5 * t)
    out += poly([(c - big, c + big * 0.6), (c - big * 0.4, c - big), (c + big * 0.7, c - big * 0.5),
                 (c + big, c + big * 0.7)], fill("brown"), INK, 4, opacity=op)
    out += base.line(c - big * 0.2, c - big * 0.3, c + big * 0.2, c + big * 0.3, shade("brown"), 4, opacity=op)
    return doc(s, s, out)


def puff(i, n, s=140, color="cream"):
    """The cloud a monster leaves when it is beaten."""
    t = (i + 1) / n
    c = s / 2
    op = 1.0 if t < 0.5 else 1.0 - (t - 0.5) / 0.5 * 0.9
    out = ""
    for k in range(6):
        a = math.radians(k * 60 + 15)
        rr = s * 0.28 * ease(t)
        out += circle(c + rr * math.cos(a), c + rr * math.sin(a), s * (0.17 - 0.07 * t), WHITE, INK, 4,
                      opacity=op)
    out += circle(c, c, s * (0.22 - 0.1 * t), fill(color), INK, 4, opacity=op)
    for k in range(4):
        a = math.radians(k * 90 + 45)
        rr = s * 0.44 * ease(t)
        out += base.star(c + rr * math.cos(a), c + rr * math.sin(a), 9, 3.5, 4, fill("yellow"), INK, 2.5,
                         )
    return doc(s, s, out)


def sparks(i, n, s=120):
    """A short hit flash."""
    t = (i + 1) / n
    c = s / 2
    out = base.star(c, c, s * 0.42 * (0.6 + 0.4 * t), s * 0.16, 8, WHITE, INK, 4)
    out += base.star(c, c, s * 0.26 * (0.6 + 0.4 * t), s * 0.1, 8, fill("yellow"), None, 0)
    return doc(s, s, "<g opacity='%.2f'>%s</g>" % (1.0 - 0.6 * t, out))


def boss_burst(i, n, s=300):
    t = (i + 1) / n
    c = s / 2
    op = 1.0 if t < 0.6 else 1.0 - (t - 0.6) / 0.4 * 0.9
    out = base.rays(c, c, s * 0.5 * ease(t), 14, fill("yellow"), 0.7 * op)
    out += circle(c, c, s * 0.34 * ease(t), fill("orange"), INK, 5, opacity=op)
    out += circle(c, c, s * 0.22 * ease(t), fill("yellow"), None, 0, opacity=op)
    out += circle(c, c, s * 0.1 * ease(t), WHITE, None, 0, opacity=op)
    return doc(s, s, out)


def score_star(i, n, s=90):
    t = (i + 1) / n
    c = s / 2
    y = c + 12 - 24 * t
    return doc(s, s, "<g opacity='%.2f'>%s</g>" % (1.0 - 0.7 * t ** 2, base.star(c, y, 30, 14, 5, fill("yellow"),
                                                                                INK, 4)))


def super_glow(s=256):
    g = base.uid("glow")
    return doc(s, s, base.circle(s / 2, s / 2, s / 2, "url(#%s)" % g, None, 0),
               defs=base.radial(g, [("0", "#ffffff", "1"), ("0.35", "#fff2a8", "0.9"), ("1", "#ffcf3d", "0")]))


def super_ring(s=300):
    return doc(s, s, circle(s / 2, s / 2, s / 2 - 14, "none", INK, 22) +
               circle(s / 2, s / 2, s / 2 - 14, "none", fill("yellow"), 14) +
               circle(s / 2, s / 2, s / 2 - 14, "none", WHITE, 4))


def super_bolt(w=110, h=360):
    pts = [(60, 4), (14, 170), (52, 170), (24, 356), (100, 140), (60, 140), (86, 4)]
    return doc(w, h, poly(pts, fill("yellow"), INK, 5) +
               poly([(66, 24), (36, 160), (60, 160)], WHITE, None, 0, opacity=0.7))


def super_spark(s=90):
    return doc(s, s, base.star(s / 2, s / 2, s / 2 - 4, s * 0.14, 4, WHITE, INK, 4) +
               base.star(s / 2, s / 2, s * 0.22, s * 0.08, 4, fill("yellow"), None, 0))


def cooling(s=120):
    """The stopwatch shown where a tap lands while the skill cools down."""
    c = s / 2
    r = s / 2 - 8
    out = circle(c, c, r, fill("dark"), INK, 5, opacity=0.85)
    out += circle(c, c, r - 9, "none", fill("sky"), 7)
    # A quarter of the ring still to run, in white.
    a0, a1 = math.radians(-90), math.radians(0)
    rr = r - 9
    out += base.path("M %s %s A %s %s 0 0 1 %s %s" % (base.f(c + rr * math.cos(a0)), base.f(c + rr * math.sin(a0)),
                                                      base.f(rr), base.f(rr), base.f(c + rr * math.cos(a1)),
                                                      base.f(c + rr * math.sin(a1))),
                     "none", WHITE, 7)
    out += base.rect(c - 9, 1, 18, 12, 4, fill("sky"), INK, 4)
    out += base.line(c, c, c, c - r * 0.5, WHITE, 7)
    out += base.line(c, c, c + r * 0.35, c + r * 0.1, WHITE, 7)
    out += circle(c, c, 6, fill("yellow"), INK, 3)
    return doc(s, s, out)
