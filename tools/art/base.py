"""SVG building blocks of the game's one look: flat bright fills, a dark outline, a soft top highlight.

Every picture is drawn in points at scale 1.0 (the "1024" set); the build rasterises it at 0.5 for "512".
Functions return SVG fragments (strings); `doc` wraps fragments into a file.
"""

import math

INK = "#2b1b3d"      # the outline of everything
OUTLINE = 4          # outline width at scale 1.0
WHITE = "#fffaf0"

PAL = {
    "red": ("#ff5b4f", "#c9352f"),
    "orange": ("#ff9f2e", "#d66f12"),
    "yellow": ("#ffd33d", "#e0a514"),
    "lime": ("#a6e34a", "#6fae22"),
    "green": ("#4fcf6a", "#2a9a45"),
    "teal": ("#35d0c0", "#1f9c92"),
    "sky": ("#5cc6f5", "#2b8fcf"),
    "blue": ("#4a86ff", "#2a56c9"),
    "purple": ("#9d6bff", "#6b3fd0"),
    "pink": ("#ff7cc6", "#d64b98"),
    "brown": ("#b8733f", "#85491f"),
    "cocoa": ("#8a5330", "#5e3219"),
    "grey": ("#b9b4c4", "#87819a"),
    "cream": ("#fff1c9", "#e8cf8c"),
    "dark": ("#4b3a66", "#2f2345"),
}


def fill(name):
    return PAL[name][0]


def shade(name):
    return PAL[name][1]


_uid = [0]


def uid(prefix="g"):
    _uid[0] += 1
    return "%s%d" % (prefix, _uid[0])


def doc(w, h, *body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<defs>%s</defs>\n%s\n</svg>\n' % (w, h, w, h, defs, "\n".join(body)))


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append('%s="%s"' % (k.rstrip("_").replace("_", "-"), v))
    return " ".join(out)


def merge(a, b):
    out = dict(a)
    out.update(b)
    return out


def stroke_kw(stroke, sw):
    if stroke is None:
        return {}
    return {"stroke": stroke, "stroke_width": sw, "stroke_linejoin": "round", "stroke_linecap": "round"}


def rect(x, y, w, h, r=0, fill_=WHITE, stroke=INK, sw=OUTLINE, **kw):
    return "<rect %s/>" % attrs(x=f(x), y=f(y), width=f(w), height=f(h), rx=f(r), fill=fill_,
                                 **merge(stroke_kw(stroke, sw), kw))


def circle(cx, cy, r, fill_=WHITE, stroke=INK, sw=OUTLINE, **kw):
    return "<circle %s/>" % attrs(cx=f(cx), cy=f(cy), r=f(r), fill=fill_, **merge(stroke_kw(stroke, sw), kw))


def ellipse(cx, cy, rx, ry, fill_=WHITE, stroke=INK, sw=OUTLINE, **kw):
    return "<ellipse %s/>" % attrs(cx=f(cx), cy=f(cy), rx=f(rx), ry=f(ry), fill=fill_,
                                    **merge(stroke_kw(stroke, sw), kw))


def path(d, fill_=WHITE, stroke=INK, sw=OUTLINE, **kw):
    return "<path %s/>" % attrs(d=d, fill=fill_, **merge(stroke_kw(stroke, sw), kw))


def poly(points, fill_=WHITE, stroke=INK, sw=OUTLINE, **kw):
    pts = " ".join("%s,%s" % (f(x), f(y)) for x, y in points)
    return "<polygon %s/>" % attrs(points=pts, fill=fill_, **merge(stroke_kw(stroke, sw), kw))


def line(x1, y1, x2, y2, stroke=INK, sw=OUTLINE, **kw):
    return "<line %s/>" % attrs(x1=f(x1), y1=f(y1), x2=f(x2), y2=f(y2), **merge(stroke_kw(stroke, sw), kw))


def group(*items, transform=None, opacity=None):
    return "<g %s>%s</g>" % (attrs(transform=transform, opacity=opacity), "".join(items))


def f(v):
    if isinstance(v, float):
        return ("%.2f" % v).rstrip("0").rstrip(".")
    return str(v)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(cx, cy, r_out, r_in=None, n=5, fill_=None, stroke=INK, sw=OUTLINE, rot=-90):
    return poly(star_points(cx, cy, r_out, r_in or r_out * 0.48, n, rot), fill_ or fill("yellow"), stroke, sw)


def highlight(x, y, w, h, r=None, opacity=0.35):
    """The soft white gloss on the upper part of a shape."""
    return rect(x, y, w, h, r if r is not None else h / 2, WHITE, None, 0, opacity=opacity)


def radial(id_, stops):
    s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % st for st in stops)
    return '<radialGradient id="%s" cx="50%%" cy="50%%" r="50%%">%s</radialGradient>' % (id_, s)


def linear(id_, stops, x2="0", y2="1"):
    s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % st for st in stops)
    return '<linearGradient id="%s" x1="0" y1="0" x2="%s" y2="%s">%s</linearGradient>' % (id_, x2, y2, s)


FONT_LATIN = "Purisa"
FONT_VN = "FreeSans"


def text(x, y, s, size, fill_=WHITE, font=FONT_LATIN, anchor="middle", outline=None, weight="bold",
         extra=""):
    """Text with a dark outline drawn under the fill (paint-order keeps the outline outside the glyph)."""
    ow = outline if outline is not None else max(3, size * 0.16)
    # librsvg ignores dominant-baseline, so centre by hand: the baseline sits about 0.36 em below the middle.
    y = y + size * 0.36
    esc = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return ('<text x="%s" y="%s" font-family="%s" font-size="%s" font-weight="%s" text-anchor="%s" '
            'fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
            'paint-order="stroke" %s>%s</text>' % (f(x), f(y), font, f(size), weight, anchor, fill_, INK,
                                                    f(ow), extra, esc))


def rays(cx, cy, r, n, color, opacity, width_deg=None):
    width_deg = width_deg or 180.0 / n
    out = []
    for i in range(n):
        a0 = math.radians(i * 360.0 / n - width_deg / 2)
        a1 = math.radians(i * 360.0 / n + width_deg / 2)
        out.append(poly([(cx, cy), (cx + r * math.cos(a0), cy + r * math.sin(a0)),
                         (cx + r * math.cos(a1), cy + r * math.sin(a1))], color, None, 0, opacity=opacity))
    return "".join(out)
