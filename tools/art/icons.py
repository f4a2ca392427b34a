"""Pictograms drawn into a square of side s centred on (cx, cy): white (or coloured) with the dark outline."""

import math

from base import INK, OUTLINE, WHITE, circle, ellipse, fill, line, path, poly, rect, shade, star


def home(cx, cy, s, c=WHITE):
    u = s / 10.0
    return (poly([(cx - 4.2 * u, cy - 0.2 * u), (cx, cy - 4.2 * u), (cx + 4.2 * u, cy - 0.2 * u)], c) +
            rect(cx - 3 * u, cy - 0.8 * u, 6 * u, 4.6 * u, 0.6 * u, c) +
            rect(cx - 1 * u, cy + 1.2 * u, 2 * u, 2.6 * u, 0.5 * u, fill("orange")))


def play(cx, cy, s, c=WHITE):
    u = s / 10.0
    return poly([(cx - 2.6 * u, cy - 3.6 * u), (cx + 3.8 * u, cy), (cx - 2.6 * u, cy + 3.6 * u)], c)


def pause(cx, cy, s, c=WHITE):
    u = s / 10.0
    return rect(cx - 3 * u, cy - 3.5 * u, 2.2 * u, 7 * u, 0.6 * u, c) + rect(cx + 0.8 * u, cy - 3.5 * u,
                                                                                2.2 * u, 7 * u, 0.6 * u, c)


def speaker(cx, cy, s, on=True, c=WHITE):
    u = s / 10.0
    body = path("M%f,%f h%f l%f,%f v%f l%f,%f h%f z" % (cx - 4 * u, cy - 1.6 * u, 2 * u, 2.8 * u, -2.6 * u,
                                                          8.4 * u, -2.8 * u, -2.6 * u, -2 * u), c)
    if on:
        waves = (path("M%f,%f q%f,%f 0,%f" % (cx + 2 * u, cy - 2 * u, 2 * u, 2 * u, 4 * u), "none", INK,
                      OUTLINE * 1.6) +
                 path("M%f,%f q%f,%f 0,%f" % (cx + 2 * u, cy - 2 * u, 2 * u, 2 * u, 4 * u), "none", c,
                      OUTLINE * 0.7) +
                 path("M%f,%f q%f,%f 0,%f" % (cx + 3.6 * u, cy - 3.6 * u, 3.6 * u, 3.6 * u, 7.2 * u), "none",
                      INK, OUTLINE * 1.6) +
                 path("M%f,%f q%f,%f 0,%f" % (cx + 3.6 * u, cy - 3.6 * u, 3.6 * u, 3.6 * u, 7.2 * u), "none",
                      c, OUTLINE * 0.7))
        return body + waves
    cross = (line(cx + 1.6 * u, cy - 2.2 * u, cx + 5.4 * u, cy + 2.2 * u, INK, OUTLINE * 2.4) +
             line(cx + 5.4 * u, cy - 2.2 * u, cx + 1.6 * u, cy + 2.2 * u, INK, OUTLINE * 2.4) +
             line(cx + 1.6 * u, cy - 2.2 * u, cx + 5.4 * u, cy + 2.2 * u, fill("red"), OUTLINE * 1.1) +
             line(cx + 5.4 * u, cy - 2.2 * u, cx + 1.6 * u, cy + 2.2 * u, fill("red"), OUTLINE * 1.1))
    return body + cross


def info(cx, cy, s, c=WHITE):
    u = s / 10.0
    return circle(cx, cy - 3 * u, 1.3 * u, c) + rect(cx - 1.2 * u, cy - 0.8 * u, 2.4 * u, 5.2 * u, 0.8 * u, c)


def book(cx, cy, s, c=WHITE):
    u = s / 10.0
    return (path("M%f,%f q%f,%f %f,0 v%f q%f,%f %f,0 z" % (cx, cy - 2.8 * u, -2 * u, -1.4 * u, -4.2 * u,
                                                          7 * u, 2.2 * u, -1.4 * u, 4.2 * u), c) +
            path("M%f,%f q%f,%f %f,0 v%f q%f,%f %f,0 z" % (cx, cy - 2.8 * u, 2 * u, -1.4 * u, 4.2 * u,
                                                          7 * u, -2.2 * u, -1.4 * u, -4.2 * u), c) +
            star(cx + 2 * u, cy + 0.6 * u, 1.6 * u, sw=OUTLINE * 0.6) +
            star(cx - 2 * u, cy + 0.6 * u, 1.4 * u, fill_=fill("pink"), sw=OUTLINE * 0.6))


def trophy(cx, cy, s, c=None):
    u = s / 10.0
    c = c or fill("yellow")
    return (path("M%f,%f a%f,%f 0 0 0 0,%f M%f,%f a%f,%f 0 0 1 0,%f" % (
        cx - 2.8 * u, cy - 3 * u, 2 * u, 1.8 * u, 3.4 * u, cx + 2.8 * u, cy - 3 * u, 2 * u, 1.8 * u, 3.4 * u),
        "none", INK, OUTLINE * 1.2) +
        path("M%f,%f h%f v%f a%f,%f 0 0 1 %f,0 z" % (cx - 3 * u, cy - 4 * u, 6 * u, 2 * u, 3 * u, 3.6 * u,
                                                      -6 * u), c) +
        rect(cx - 0.8 * u, cy + 1 * u, 1.6 * u, 1.8 * u, 0, c) +
        rect(cx - 2.6 * u, cy + 2.6 * u, 5.2 * u, 1.6 * u, 0.5 * u, shade("yellow")) +
        star(cx, cy - 1.6 * u, 1.3 * u, fill_=WHITE, sw=OUTLINE * 0.5))


def cart(cx, cy, s, c=WHITE):
    u = s / 10.0
    return (path("M%f,%f h%f l%f,%f h%f l%f,%f z" % (cx - 3.6 * u, cy - 2.6 * u, 7.8 * u, -1 * u, 4.2 * u,
                                                     -5.6 * u, -1.2 * u, -4.2 * u), c) +
            line(cx - 3.6 * u, cy - 2.6 * u, cx - 4.8 * u, cy - 4 * u, INK, OUTLINE * 1.2) +
            circle(cx - 1.8 * u, cy + 3 * u, 1 * u, fill("orange")) +
            circle(cx + 2.2 * u, cy + 3 * u, 1 * u, fill("orange")))


def gear(cx, cy, s, c=WHITE):
    u = s / 10.0
    pts = []
    for i in range(32):
        a = math.radians(i * 360 / 32.0)
        r = 4.3 * u if (i // 2) % 2 == 0 else 3.2 * u
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts, c) + circle(cx, cy, 1.4 * u, fill("sky"))


def arrow(cx, cy, s, left=False, c=WHITE):
    u = s / 10.0
    k = -1 if left else 1
    pts = [(-3.6, -1.6), (0.2, -1.6), (0.2, -4.2), (4.2, 0), (0.2, 4.2), (0.2, 1.6), (-3.6, 1.6)]
    return poly([(cx + k * x * u, cy + y * u) for x, y in pts], c)


def chevron(cx, cy, s, left=False, c=WHITE):
    u = s / 10.0
    k = -1 if left else 1
    pts = [(-2, -4.4), (3.2, 0), (-2, 4.4), (-3.6, 2.8), (-0.4, 0), (-3.6, -2.8)]
    return poly([(cx + k * x * u, cy + y * u) for x, y in pts], c)


def check(cx, cy, s, c=WHITE):
    u = s / 10.0
    pts = [(-4.2, 0.2), (-2.2, -1.8), (-0.9, -0.4), (2.8, -4.2), (4.6, -2.2), (-0.9, 3.6)]
    return poly([(cx + x * u, cy + y * u) for x, y in pts], c)


def cross(cx, cy, s, c=WHITE):
    u = s / 10.0
    w, L = 1.3, 4.4
    plus = [(-w, -L), (w, -L), (w, -w), (L, -w), (L, w), (w, w), (w, L), (-w, L), (-w, w), (-L, w),
            (-L, -w), (-w, -w)]
    k = math.sqrt(0.5)
    return poly([(cx + (x - y) * k * u, cy + (x + y) * k * u) for x, y in plus], c)


def bolt(cx, cy, s, c=None):
    u = s / 10.0
    c = c or fill("yellow")
    pts = [(0.8, -4.6), (-3, 0.6), (-0.4, 0.6), (-1.2, 4.6), (3, -1), (0.4, -1), (1.6, -4.6)]
    return poly([(cx + x * u, cy + y * u) for x, y in pts], c)


def heart(cx, cy, s, c=None):
    u = s / 10.0
    c = c or fill("red")
    return path("M%f,%f c%f,%f %f,%f %f,%f c%f,%f %f,%f %f,%f c%f,%f %f,%f %f,%f z" % (
        cx, cy + 4 * u, -1 * u, -1 * u, -4.6 * u, -3.2 * u, -4.4 * u, -5.6 * u,
        0.2 * u, -2.6 * u, 3.4 * u, -3.4 * u, 4.4 * u, -1.2 * u,
        1 * u, -2.2 * u, 4.2 * u, -1.4 * u, 4.4 * u, 1.2 * u), c) + \
        ellipse(cx - 2.2 * u, cy - 1.4 * u, 1 * u, 0.7 * u, WHITE, None, 0, opacity=0.6)


def cocoa(cx, cy, s):
    """The currency: a chunky cocoa bean with its seam."""
    u = s / 10.0
    return (ellipse(cx, cy, 3.4 * u, 4.4 * u, fill("cocoa"), transform="rotate(25 %f %f)" % (cx, cy)) +
            path("M%f,%f q%f,%f %f,%f" % (cx - 1.2 * u, cy - 3.4 * u, 2.4 * u, 3 * u, 1.2 * u, 7 * u), "none",
                 "#e8b27a", OUTLINE * 0.7, transform="rotate(25 %f %f)" % (cx, cy)) +
            ellipse(cx - 1.4 * u, cy - 2 * u, 0.9 * u, 1.4 * u, WHITE, None, 0, opacity=0.45,
                    transform="rotate(25 %f %f)" % (cx, cy)))


def lock(cx, cy, s, c=None):
    u = s / 10.0
    c = c or fill("yellow")
    return (path("M%f,%f v%f a%f,%f 0 0 1 %f,0 v%f" % (cx - 2.4 * u, cy - 0.4 * u, -1.6 * u, 2.4 * u, 2.4 * u,
                                                       4.8 * u, 1.6 * u), "none", INK, OUTLINE * 2.2) +
            path("M%f,%f v%f a%f,%f 0 0 1 %f,0 v%f" % (cx - 2.4 * u, cy - 0.4 * u, -1.6 * u, 2.4 * u, 2.4 * u,
                                                       4.8 * u, 1.6 * u), "none", fill("grey"), OUTLINE * 0.9) +
            rect(cx - 3.6 * u, cy - 0.6 * u, 7.2 * u, 5.4 * u, 1 * u, c) +
            circle(cx, cy + 1.8 * u, 0.8 * u, INK, None, 0))


def film(cx, cy, s):
    u = s / 10.0
    return (rect(cx - 4 * u, cy - 3 * u, 6 * u, 6 * u, 1 * u, WHITE) +
            poly([(cx + 2 * u, cy - 0.8 * u), (cx + 4.6 * u, cy - 2.6 * u), (cx + 4.6 * u, cy + 2.6 * u),
                  (cx + 2 * u, cy + 0.8 * u)], WHITE) + play(cx - 1 * u, cy, 3.6 * u, fill("red")))


def gift(cx, cy, s):
    u = s / 10.0
    return (rect(cx - 3.8 * u, cy - 1.4 * u, 7.6 * u, 5.4 * u, 0.6 * u, fill("pink")) +
            rect(cx - 4.4 * u, cy - 3 * u, 8.8 * u, 2 * u, 0.6 * u, fill("pink")) +
            rect(cx - 0.8 * u, cy - 3 * u, 1.6 * u, 7 * u, 0, fill("yellow")) +
            ellipse(cx - 1.8 * u, cy - 4 * u, 1.8 * u, 1 * u, fill("yellow")) +
            ellipse(cx + 1.8 * u, cy - 4 * u, 1.8 * u, 1 * u, fill("yellow")))
