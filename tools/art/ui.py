"""Buttons, bars, boards and badges: the interface pieces, all in one shape language (rounded, a darker
lip under the face, a gloss on top). A pressed look sits lower with no lip and a darker face; a disabled look
is grey."""

import base
from base import INK, OUTLINE, WHITE, circle, doc, ellipse, fill, rect, shade

LIP = 8


def face_colors(color, state):
    if state == "disabled":
        return fill("grey"), shade("grey")
    if state == "pressed":
        return shade(color), shade(color)
    return fill(color), shade(color)


def pill(w, h, color, state="normal", r=None, content=lambda cx, cy: ""):
    """A rounded button face w x h (the lip included in h)."""
    r = r if r is not None else (h - LIP) / 2
    top = LIP if state == "pressed" else 0
    face, lip = face_colors(color, state)
    o = OUTLINE / 2 + 1
    body = ""
    if state != "pressed":
        body += rect(o, LIP + o, w - 2 * o, h - LIP - 2 * o, r, lip)
    body += rect(o, top + o, w - 2 * o, h - LIP - 2 * o, r, face)
    body += base.highlight(o + r * 0.5, top + o + 5, w - 2 * o - r, (h - LIP) * 0.28)
    cy = top + (h - LIP) / 2
    return doc(w, h, body + content(w / 2, cy))


def round_button(d, color, state="normal", content=lambda cx, cy, r: ""):
    h = d + LIP
    top = LIP if state == "pressed" else 0
    face, lip = face_colors(color, state)
    r = d / 2 - OUTLINE / 2 - 1
    body = ""
    if state != "pressed":
        body += circle(d / 2, LIP + d / 2, r, lip)
    body += circle(d / 2, top + d / 2, r, face)
    body += ellipse(d / 2, top + d * 0.3, r * 0.62, r * 0.3, WHITE, None, 0, opacity=0.35)
    return doc(d, h, body + content(d / 2, top + d / 2, r))


def bar(w, h, color, trough=False):
    """A bar of rounded ends: the trough (dark, inset) or the fill."""
    o = OUTLINE / 2 + 1
    r = (h - 2 * o) / 2
    if trough:
        return doc(w, h, rect(o, o, w - 2 * o, h - 2 * o, r, "#3a2d55") +
                   rect(o + 4, o + h * 0.55, w - 2 * o - 8, h * 0.18, h * 0.09, "#000000", None, 0, opacity=0.25))
    return doc(w, h, rect(o, o, w - 2 * o, h - 2 * o, r, fill(color)) +
               rect(o + 2, o + (h - 2 * o) * 0.62, w - 2 * o - 4, (h - 2 * o) * 0.38 - 2, r * 0.6, shade(color),
                    None, 0) +
               base.highlight(o + r * 0.6, o + 4, w - 2 * o - r * 1.2, (h - 2 * o) * 0.25))


def solid(w, h, r):
    """A fully opaque shape, used as a clipping stencil."""
    return doc(w, h, rect(0, 0, w, h, r, "#ffffff", None, 0))


def board(w, h, color="cream", tab=None):
    """A panel with a thick coloured rim and a soft inside."""
    o = OUTLINE / 2 + 1
    body = rect(o, o + 6, w - 2 * o, h - 2 * o - 6, 22, shade(color))
    body += rect(o, o, w - 2 * o, h - 2 * o - 6, 22, fill(color))
    body += rect(o + 10, o + 10, w - 2 * o - 20, h - 2 * o - 26, 14, WHITE, None, 0, opacity=0.35)
    if tab:
        body += rect(w * 0.08, o, w * 0.34, 14, 7, fill(tab), None, 0)
    return doc(w, h, body)


def plaque(w, h, color, text_fragment):
    """A title plaque: a ribbon with folded ends behind a rounded board."""
    o = OUTLINE / 2 + 1
    body = base.poly([(o, h * 0.3), (w * 0.12, h * 0.3), (w * 0.12, h * 0.95), (o + 6, h * 0.95),
                      (w * 0.05, h * 0.62)], shade(color))
    body += base.poly([(w - o, h * 0.3), (w * 0.88, h * 0.3), (w * 0.88, h * 0.95), (w - o - 6, h * 0.95),
                       (w * 0.95, h * 0.62)], shade(color))
    body += rect(w * 0.08, o + 4, w * 0.84, h - 2 * o - 12, (h - 12) / 2.4, shade(color))
    body += rect(w * 0.08, o, w * 0.84, h - 2 * o - 12, (h - 12) / 2.4, fill(color))
    body += base.highlight(w * 0.12, o + 5, w * 0.76, h * 0.2)
    return doc(w, h, body + text_fragment)


def ring(d, color, dash, width, dots=0):
    """A decorative turning ring (the hero stage circles)."""
    r = d / 2 - width
    body = circle(d / 2, d / 2, r, "none", fill(color), width, opacity=0.85,
                  stroke_dasharray=dash)
    body += circle(d / 2, d / 2, r - width * 1.6, "none", WHITE, 2, opacity=0.5)
    import math
    for i in range(dots):
        a = math.radians(i * 360.0 / dots)
        body += base.star(d / 2 + (r + 1) * math.cos(a), d / 2 + (r + 1) * math.sin(a), width * 1.3,
                          width * 0.55, 4, WHITE, None, 0, rot=math.degrees(a))
    return doc(d, d, body)
