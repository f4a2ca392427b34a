#!/usr/bin/env python3
"""Writes the game's picture sources (SVG), the animation list and the armature files into assets/.

    python3 tools/gen_art.py [--assets assets]

Every picture of the game is drawn here, by the modules in tools/art/, and written as an SVG source into
assets/pictures/<atlas>/<frame>.svg (one folder per atlas; "files" holds stand-alone pictures, named with
their extension: "takt_V2.png.svg" is written as "takt_V2.png"). Language atlases lang_en ... lang_vn hold
the same frame names drawn with each language's words. Sources that the generator no longer makes are removed,
so the folders always match this manifest. The outputs are committed; the resource build only rasterises.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "art"))

import base  # noqa: E402
import creatures  # noqa: E402
import effects  # noqa: E402
import icons  # noqa: E402
import scenes  # noqa: E402
import texts  # noqa: E402
import ui  # noqa: E402
from base import INK, WHITE, doc, fill, shade  # noqa: E402

ENEMY_FRAMES = 4
SKILL_FRAMES = 6
SKILLS = {"01": effects.thunder, "02": effects.slash, "03": effects.cyclone, "04": effects.quake}
SKILL_COLORS = {"01": "purple", "02": "sky", "03": "teal", "04": "orange"}
SKILL_ICONS = {"01": lambda cx, cy, s: icons.bolt(cx, cy, s),
               "02": lambda cx, cy, s: base.path("M%f,%f q%f,%f %f,%f q%f,%f %f,%f z" % (
                   cx - 0.4 * s, cy + 0.4 * s, 0.1 * s, -0.7 * s, 0.8 * s, -0.8 * s, -0.45 * s, 0.25 * s,
                   -0.8 * s, 0.8 * s), WHITE),
               "03": lambda cx, cy, s: base.path("M%f,%f a%f,%f 0 1 1 %f,%f" % (
                   cx - 0.3 * s, cy, 0.3 * s, 0.3 * s, 0.5 * s, 0.2 * s), "none", INK, 9) +
               base.path("M%f,%f a%f,%f 0 1 1 %f,%f" % (cx - 0.3 * s, cy, 0.3 * s, 0.3 * s, 0.5 * s, 0.2 * s),
                         "none", WHITE, 4),
               "04": lambda cx, cy, s: base.poly([(cx - 0.35 * s, cy + 0.3 * s), (cx - 0.1 * s, cy - 0.35 * s),
                                                  (cx + 0.3 * s, cy - 0.2 * s), (cx + 0.38 * s, cy + 0.3 * s)],
                                                 fill("orange"))}


class Out:
    """Collects the sources to write: {relative path: text}."""

    def __init__(self):
        self.files = {}

    def add(self, folder, name, svg):
        key = "pictures/%s/%s.svg" % (folder, name)
        assert key not in self.files, key
        self.files[key] = svg


def enemy_svg(kind, frame, size, fit=1.0):
    """One creature frame on a canvas of size + padding; fit < 1 leaves room for parts outside the unit box."""
    pad = 8
    drawn = size * fit
    return doc(size + 2 * pad, size + 2 * pad,
               creatures.place(creatures.draw(kind, frame, drawn), size / 2 + pad, size / 2 + pad, drawn))


def gen_battle_atlases(out):
    for e in creatures.ENEMY_IDS:
        for k in range(ENEMY_FRAMES):
            out.add("enemy", "enemy_%s_%d" % (e, k), enemy_svg(e, k, 100))
    for b in creatures.BOSS_IDS:
        for k in range(ENEMY_FRAMES):
            out.add("enemy2", "enemy_%s_%d" % (b, k), enemy_svg(b, k, 300, 0.72))
    for sid, fn in SKILLS.items():
        for k in range(SKILL_FRAMES):
            out.add("skill", "skill_hit_%s_%d" % (sid, k), fn(k, SKILL_FRAMES))
    for h in creatures.HERO_IDS:
        for k in range(ENEMY_FRAMES):
            out.add("skill", "hero_%s_%d" % (h, k), enemy_svg("hero" + h, k, 140))
    for k in range(6):
        out.add("enemy_def1", "enemy_def1_%d" % k, effects.puff(k, 6))
    for k in range(4):
        out.add("enemy_def2", "enemy_def2_%d" % k, effects.sparks(k, 4))
    for k in range(6):
        out.add("enemy_def3", "enemy_def3_%d" % k, effects.boss_burst(k, 6))
    for k in range(5):
        out.add("enemy_def4", "enemy_def4_%d" % k, effects.score_star(k, 5))


def icon_button(d, color, draw, state):
    return ui.round_button(d, color, state, lambda cx, cy, r: draw(cx, cy, r * 1.15))


def gen_ingame(out):
    A = "ingame"
    # Battle panel.
    out.add(A, "title_bar", doc(1024, 88, base.rect(-10, -10, 1044, 92, 0, "#3a2d62", INK, 4) +
                                base.rect(-10, 62, 1044, 10, 0, "#2b2150", None, 0) +
                                base.rect(-10, 8, 1044, 8, 0, WHITE, None, 0, opacity=0.15) +
                                "".join(base.circle(40 + 80 * i, 40, 3, WHITE, None, 0, opacity=0.25)
                                        for i in range(13))))
    out.add(A, "btn_battle_pause", icon_button(88, "orange", icons.pause, "normal"))
    out.add(A, "battle_fx_cooling", effects.cooling())
    for st in range(1, 5):
        color = ["purple", "yellow", "teal", "orange"][st - 1]
        out.add(A, "super_button%02d" % st, ui.round_button(
            150, color, "normal", lambda cx, cy, r: base.rays(cx, cy, r * 0.9, 12, WHITE, 0.35) +
            base.star(cx, cy, r * 0.62, r * 0.28, 5, fill("yellow"), INK, 5) +
            base.text(cx, cy + 4, "S", r * 0.5, WHITE, base.FONT_LATIN, outline=6)))
    out.add(A, "battle_bar_hp06", ui.bar(330, 46, "red", trough=True))
    out.add(A, "battle_bar_hp05", ui.bar(330, 46, "red"))
    out.add(A, "battle_bar_hp08", ui.bar(360, 38, "purple", trough=True))
    out.add(A, "battle_bar_hp07", ui.bar(360, 38, "pink"))
    out.add(A, "battle_bar_bg05", doc(230, 96, base.rect(4, 8, 222, 84, 30, "#2b2150", INK, 4) +
                                      base.rect(4, 4, 222, 80, 30, "#3a2d62", INK, 4) +
                                      base.highlight(24, 10, 182, 18)))
    out.add(A, "battle_bar_font01", digits_sheet())
    out.add(A, "item_01_icon", icon_button(84, "red", lambda cx, cy, s: icons.heart(cx, cy, s, WHITE) +
                                           base.rect(cx - 4, cy - 14, 8, 22, 2, fill("red"), None, 0) +
                                           base.rect(cx - 11, cy - 7, 22, 8, 2, fill("red"), None, 0), "normal"))
    out.add(A, "item_02_icon", icon_button(84, "purple", lambda cx, cy, s: icons.bolt(cx, cy, s), "normal"))
    out.add(A, "battle_exbg01", band(1024, 170, "#3a2d62", 0.88))
    out.add(A, "battle_bar_bg01", band(1024, 360, "#2b2150", 0.82))
    out.add(A, "battle_win_tvl02", glow(360, "yellow"))
    out.add(A, "battle_fail_01", glow(360, "sky"))
    # Arrows and round buttons.
    out.add(A, "btn_next", ui.pill(150, 96, "green", "normal", content=lambda cx, cy: icons.arrow(cx, cy, 60)))
    out.add(A, "btn_back", ui.pill(150, 96, "green", "normal",
                                   content=lambda cx, cy: icons.arrow(cx, cy, 60, left=True)))
    out.add(A, "btn_next2", icon_button(90, "sky", lambda cx, cy, s: icons.chevron(cx, cy, s), "normal"))
    out.add(A, "btn_back2", icon_button(90, "sky", lambda cx, cy, s: icons.chevron(cx, cy, s, True), "normal"))
    out.add(A, "btn_backmenu", icon_button(76, "red", lambda cx, cy, s: icons.arrow(cx, cy, s, True), "normal"))
    out.add(A, "btn_ok", icon_button(110, "green", icons.check, "normal"))
    out.add(A, "btn_cancel", icon_button(110, "red", icons.cross, "normal"))
    for name, color, draw in (("home", "orange", icons.home), ("resume", "green", icons.play)):
        out.add(A, "btn_%s" % name, icon_button(150, color, draw, "normal"))
        out.add(A, "btn_%s_a" % name, icon_button(150, color, draw, "pressed"))
    out.add(A, "btn_sound", icon_button(150, "sky", lambda cx, cy, s: icons.speaker(cx, cy, s, True), "normal"))
    out.add(A, "btn_sound_a", icon_button(150, "grey", lambda cx, cy, s: icons.speaker(cx, cy, s, False),
                                          "normal"))
    for name, press, color, draw in (("info", "infoa", "sky", icons.info),
                                     ("collection", "collection_a", "pink", icons.book),
                                     ("leaderboard", "leaderboarda", "yellow", lambda cx, cy, s: icons.trophy(
                                         cx, cy, s, WHITE)),
                                     ("shop", "shopa", "green", icons.cart), ("set", "seta", "purple", icons.gear)):
        out.add(A, "btn_" + name, icon_button(110, color, draw, "normal"))
        out.add(A, "btn_" + press, icon_button(110, color, draw, "pressed"))
    out.add(A, "btn_setting_soundon", ui.pill(220, 110, "green", "normal",
                                              content=lambda cx, cy: icons.speaker(cx, cy, 70, True)))
    out.add(A, "btn_setting_soundoff", ui.pill(220, 110, "grey", "normal",
                                               content=lambda cx, cy: icons.speaker(cx, cy, 70, False)))
    # Language buttons carry each language's own name, the same in every language.
    for code, name in (("en", "English"), ("my", "Melayu"), ("th", "ภาษาไทย"), ("id", "Indonesia")):
        for suffix, color in (("a", "sky"), ("b", "orange")):
            out.add(A, "language_%s%s" % (code, suffix), ui.pill(
                210, 100, color, "normal",
                content=lambda cx, cy, n=name, sel=(suffix == "b"): texts.label(cx, cy - 2, n, "en", 170, 40) +
                (base.star(22, 20, 16, 7, 5, fill("yellow"), INK, 3) if sel else "")))
    # Stamina, cocoa and items.
    # The top bar's icons are small: the prepare scene sizes its texts from them, and the stamina countdown
    # has to fit between the stamina points and the cocoa.
    out.add(A, "menu_stamina01", doc(42, 42, icons.bolt(21, 21, 39)))
    out.add(A, "menu_cocoa01", doc(42, 42, icons.cocoa(21, 21, 39)))
    out.add(A, "item_cocoa", doc(44, 44, icons.cocoa(22, 22, 40)))
    out.add(A, "shop_item_cocoa", doc(66, 66, icons.cocoa(33, 33, 60)))
    for iid, color, draw in (("01", "red", lambda cx, cy, s: icons.heart(cx, cy, s)),
                             ("02", "purple", lambda cx, cy, s: icons.bolt(cx, cy, s))):
        out.add(A, "item_%s" % iid, item_tile(color, draw))
        out.add(A, "item_%sa" % iid, doc(136, 136, base.rect(4, 4, 128, 128, 30, "none", INK, 12) +
                                         base.rect(4, 4, 128, 128, 30, "none", fill("yellow"), 7) +
                                         base.circle(112, 24, 20, fill("green"), INK, 4) +
                                         icons.check(112, 24, 26)))
    # Prepare scene: boards, rings and badge icons.
    out.add(A, "menu_board01b", ui.board(300, 96, "purple", tab="yellow"))
    out.add(A, "menu_board01c", ui.board(290, 110, "teal", tab="yellow"))
    out.add(A, "menu_board01d", ui.board(300, 96, "orange", tab="yellow"))
    out.add(A, "menu_board01e", ui.board(260, 116, "sky", tab="yellow"))
    out.add(A, "menu_circle01a", ui.ring(460, "yellow", "26 14", 10, 6))
    out.add(A, "menu_circle01b", ui.ring(380, "pink", "8 10", 8, 0))
    out.add(A, "menu_circle01c", ui.ring(300, "sky", "40 18", 8, 4))
    out.add(A, "menu_level", doc(64, 64, base.star(32, 33, 29, 14, 5, fill("yellow"), INK, 4) +
                                 base.text(32, 36, "Lv", 18, INK, base.FONT_LATIN, outline=0)))
    out.add(A, "menu_bestrecord", doc(64, 64, icons.trophy(32, 32, 58)))
    out.add(A, "menu_exp", doc(64, 64, base.circle(32, 32, 28, fill("green"), INK, 4) +
                               base.text(32, 34, "XP", 22, WHITE, base.FONT_LATIN, outline=4)))
    out.add(A, "exp_bar01d", ui.bar(360, 44, "green", trough=True))
    out.add(A, "exp_bar01b", ui.bar(360, 44, "lime"))
    out.add(A, "exp_bar01da", ui.solid(360, 44, 22))
    out.add(A, "exp_bar01f", ui.bar(210, 28, "green", trough=True))
    out.add(A, "exp_bar01c", ui.bar(210, 28, "lime"))
    out.add(A, "exp_bar01fa", ui.solid(210, 28, 14))
    out.add(A, "charinfo_base", doc(1000, 300, base.rect(4, 30, 992, 266, 40, shade("dark"), INK, 4) +
                                    base.rect(4, 20, 992, 262, 40, "#5a4a80", INK, 4) +
                                    base.rect(24, 38, 952, 226, 28, WHITE, None, 0, opacity=0.08) +
                                    base.ellipse(250, 232, 170, 30, "#000000", None, 0, opacity=0.25)))
    for sid in SKILLS:
        out.add(A, "atk_skill_%s" % sid, icon_button(60, SKILL_COLORS[sid], lambda cx, cy, s, k=sid:
                                                     SKILL_ICONS[k](cx, cy, s * 0.9), "normal"))
        out.add(A, "atk_skill_%s_small" % sid, icon_button(44, SKILL_COLORS[sid], lambda cx, cy, s, k=sid:
                                                           SKILL_ICONS[k](cx, cy, s * 0.9), "normal"))
    for h in creatures.HERO_IDS:
        out.add(A, "img_char_%s" % h, scenes.portrait(h))
        out.add(A, "avatar_%s_big2" % h, avatar(h, 160))
    out.add(A, "avatar_01_small", avatar("01", 80))
    out.add(A, "rank", doc(96, 104, base.poly([(22, 60), (10, 100), (34, 88), (48, 100), (48, 60)], fill("red")) +
                           base.poly([(74, 60), (86, 100), (62, 88), (48, 100), (48, 60)], fill("red")) +
                           base.circle(48, 44, 40, fill("yellow")) + base.circle(48, 44, 30, "none",
                                                                                   shade("yellow"), 4)))
    out.add(A, "text_bar", doc(520, 81, base.rect(3, 3, 514, 75, 22, WHITE, INK, 4) +
                               base.rect(12, 10, 496, 14, 7, "#e9e4f5", None, 0)))
    # The super skill's armature pieces live in this atlas too.
    out.add(A, "super04_glow", effects.super_glow())
    out.add(A, "super04_ring", effects.super_ring())
    out.add(A, "super04_bolt", effects.super_bolt())
    out.add(A, "super04_spark", effects.super_spark())


def gen_stickers(out, A):
    """The eighteen stickers. They are drawn without words, but live in each language atlas: the in-game page
    is full, and the language atlas is loaded beside it on every screen (so the names resolve the same)."""
    set_a = [("enemy", (lambda e: lambda size: creatures.draw(e, 0, size))(e)) for e in creatures.ENEMY_IDS[:9]]
    set_b = [("enemy", lambda size: creatures.draw("10", 0, size))]
    set_b += [("boss", (lambda b: lambda size: creatures.draw(b, 0, size))(b)) for b in creatures.BOSS_IDS]
    set_b += [("hero", (lambda h: lambda size: creatures.draw("hero" + h, 0, size))(h)) for h in creatures.HERO_IDS]
    set_b += [("misc", lambda size: '<g transform="translate(-34 -50) scale(0.155)">%s</g>' % scenes.home_fragment()),
              ("misc", lambda size: icons.cocoa(-14, 6, 70) + icons.cocoa(16, -6, 80) +
               base.star(26, -34, 12, 5, 5, fill("yellow"), INK, 3))]
    for letter, stickers in (("a", set_a), ("b", set_b)):
        for i, kind in enumerate(stickers, 1):
            out.add(A, "collection_%s_%02d" % (letter, i), scenes.sticker(kind, False))
            out.add(A, "collection_%s_%02da" % (letter, i), scenes.sticker(kind, True))


def digits_sheet():
    """The score glyphs 0-9, 50 x 75 points each, for the character-map label."""
    body = ""
    for i in range(10):
        body += base.text(25 + 50 * i, 40, str(i), 62, fill("yellow"), base.FONT_LATIN, outline=8)
    return doc(500, 75, body)


def band(w, h, color, op):
    g = base.uid("band")
    return doc(w, h, base.rect(-10, 6, w + 20, h - 12, 0, "url(#%s)" % g, None, 0) +
               base.rect(-10, 4, w + 20, 6, 0, fill("yellow"), INK, 3) +
               base.rect(-10, h - 10, w + 20, 6, 0, fill("yellow"), INK, 3),
               defs=base.linear(g, [("0", color, str(op)), ("0.5", color, str(min(1.0, op + 0.1))),
                                    ("1", color, str(op))]))


def glow(s, color):
    g = base.uid("glow")
    return doc(s, s, base.rays(s / 2, s / 2, s / 2, 16, fill(color), 0.55) +
               base.circle(s / 2, s / 2, s / 2, "url(#%s)" % g, None, 0),
               defs=base.radial(g, [("0", WHITE, "0.95"), ("0.45", fill(color), "0.6"), ("1", fill(color), "0")]))


def item_tile(color, draw):
    body = base.rect(6, 10, 124, 120, 28, shade(color), INK, 4)
    body += base.rect(6, 4, 124, 118, 28, fill(color), INK, 4)
    body += base.highlight(18, 10, 100, 24)
    body += draw(68, 64, 70)
    return doc(136, 136, body)


def avatar(hid, s):
    outfit = creatures.HEROES[hid][0]
    body = base.circle(s / 2, s / 2, s / 2 - 4, fill(outfit), INK, 4)
    inner = creatures.draw("hero" + hid, 0, s * 1.5)
    clip = base.uid("av")
    body += '<clipPath id="%s"><circle cx="%s" cy="%s" r="%s"/></clipPath>' % (clip, s / 2, s / 2, s / 2 - 6)
    body += '<g clip-path="url(#%s)">%s</g>' % (clip, creatures.place(inner, s / 2, s * 0.82, s * 1.5))
    body += base.circle(s / 2, s / 2, s / 2 - 4, "none", INK, 4)
    return doc(s, s, body)


def gen_lang(out):
    for lang in texts.LANGS:
        A = "lang_" + lang
        gen_stickers(out, A)
        W = lambda key: texts.word(key, lang)  # noqa: E731

        def words_pill(w, h, color, key, state="normal", size=46):
            return ui.pill(w, h, color, state, content=lambda cx, cy: texts.label(cx, cy - 2, W(key), lang,
                                                                                  w - 40, size))
        out.add(A, "btn_gogame01a", words_pill(280, 130, "orange", "ready", size=56))
        out.add(A, "btn_gogame01a2", words_pill(280, 130, "orange", "ready", "pressed", 56))
        out.add(A, "btn_gogame01b", words_pill(280, 130, "green", "start", size=56))
        out.add(A, "btn_gogame01b2", words_pill(280, 130, "green", "start", "pressed", 56))
        out.add(A, "btn_select", words_pill(250, 96, "sky", "select"))
        out.add(A, "btn_select_a", words_pill(250, 96, "green", "selected", "pressed"))
        out.add(A, "btn_unlock", ui.pill(250, 96, "orange", "normal", content=lambda cx, cy: icons.lock(
            cx - 88, cy, 40) + texts.label(cx + 20, cy - 2, W("unlock"), lang, 160, 44)))
        for name, key, color in (("infochar_title", "heroes", "purple"), ("shop_title", "shop", "green"),
                                 ("collection_title", "collection", "pink"), ("setting_title", "settings", "sky"),
                                 ("Help_title", "help", "teal"), ("leaderboard_friend02a", "leaderboard", "orange")):
            out.add(A, name, ui.plaque(400, 96, color, texts.label(200, 40, W(key), lang, 300, 50)))
        out.add(A, "battle_bar_font02", doc(130, 48, texts.label(65, 24, W("boss"), lang, 120, 38, fill("pink"))))
        out.add(A, "battle_win_gameend", ui.plaque(680, 100, "red",
                                                   texts.label(340, 42, W("gameend"), lang, 520, 50, fill("yellow"))))
        out.add(A, "battle_win_levelup", doc(240, 90, base.star(120, 45, 44, 30, 12, fill("orange"), INK, 4) +
                                             base.rect(10, 24, 220, 44, 22, fill("red"), INK, 4) +
                                             texts.label(120, 44, W("levelup"), lang, 200, 34, fill("yellow"))))
        out.add(A, "battle_win_share", ui.pill(210, 92, "blue", "normal", content=lambda cx, cy: texts.label(
            cx, cy - 2, W("share"), lang, 170, 42)))
        out.add(A, "item_title_roll", doc(600, 64, base.rect(2, 6, 596, 52, 26, fill("yellow"), INK, 4) +
                                          texts.label(300, 31, W("items"), lang, 540, 36, WHITE)))
        out.add(A, "unlock_stickerA", ui.plaque(540, 110, "pink", texts.label(270, 46, W("new_sticker"), lang,
                                                                              400, 56, fill("yellow"))))
        out.add(A, "unlock_stickerB", ui.plaque(540, 110, "sky", texts.label(270, 46, W("new_sticker"), lang,
                                                                             400, 56, fill("yellow"))))
        shop = (("01", "yellow", "free_cocoa", "watch", lambda cx, cy: icons.film(cx, cy, 96)),
                ("02", "green", "buy_200", "buy_sub", lambda cx, cy: icons.cocoa(cx - 24, cy + 6, 80) +
                 icons.cocoa(cx + 22, cy - 4, 90)),
                ("03", "pink", "redeem", "redeem_sub", lambda cx, cy: icons.gift(cx, cy, 100)))
        for sid, color, key, sub, draw in shop:
            for suffix, state in (("", "normal"), ("a", "pressed")):
                out.add(A, "shop_itembg%s%s" % (sid, suffix), shop_card(color, state, W(key), W(sub), lang, draw))
        # Tutorial pages are stand-alone pictures named per language.
        out.add("files", "tutorial_1_%s.png" % lang, scenes.tutorial_page(1, lang))
        out.add("files", "tutorial_2_%s.png" % lang, scenes.tutorial_page(2, lang))


def shop_card(color, state, title, sub, lang, draw):
    w, h = 260, 320
    top = 8 if state == "pressed" else 0
    face = fill(color) if state == "normal" else shade(color)
    body = ""
    if state == "normal":
        body += base.rect(4, 12, w - 8, h - 16, 32, shade(color))
    body += base.rect(4, 4 + top, w - 8, h - 16, 32, face)
    body += base.rect(20, 20 + top, w - 40, 160, 24, WHITE, None, 0, opacity=0.6)
    body += draw(w / 2, 100 + top)
    body += texts.label(w / 2, 222 + top, title, lang, w - 40, 36)
    body += texts.label(w / 2, 268 + top, sub, lang, w - 50, 25, fill("cream"))
    return doc(w, h, body)


def gen_files(out):
    out.add("files", "background_20.jpg", scenes.battlefield())
    out.add("files", "takt_V2.png", scenes.home())
    for kind, name in (("01a", "menu_bg01a"), ("01b", "menu_bg01b"), ("02", "menu_bg02"), ("03", "menu_bg03"),
                       ("04", "menu_bg04"), ("c1", "collection_bg01"), ("c2", "collection_bg02")):
        out.add("files", name + ".jpg", scenes.menu_bg(kind))
    out.add("files", "battle_bar_font01.png", digits_sheet())
    out.add("files", "daily_board.png", message_board(True))
    out.add("files", "name_board.png", message_board(False))
    for state, name in (("normal", "btn_retry.png"), ("pressed", "btn_retry_a.png")):
        out.add("files", name, icon_button(110, "orange", retry_arrow, state))


def retry_arrow(cx, cy, s):
    """A round arrow, the sign of trying again."""
    r = s * 0.42
    return (base.path("M%f,%f A%f,%f 0 1 1 %f,%f" % (cx + r, cy, r, r, cx, cy - r), "none", WHITE, s * 0.16,
                      stroke_linecap="round") +
            base.path("M%f,%f l%f,%f l%f,%f z" % (cx - s * 0.12, cy - r - s * 0.22, s * 0.3, s * 0.22,
                                                  -s * 0.3, s * 0.22), WHITE, None, 0))


def message_board(beans):
    """A framed board for a message the player answers (the daily reward's, with cocoa beans in its corners;
    the leaderboard's name prompt): a plate like the hero screen's, with a gold frame and a ribbon on top;
    the text sits on its left part, the buttons on its right."""
    w, h = 760, 320
    bean = lambda cx, cy, a: ('<g transform="rotate(%d %d %d)">' % (a, cx, cy) +
                              base.ellipse(cx, cy, 22, 30, "#8a5a35", INK, 3) +
                              base.path("M%d,%d q8,30 0,52" % (cx, cy - 26), None, "#5a3520", 3) + "</g>")
    return doc(w, h,
               base.rect(6, 34, w - 12, h - 40, 44, shade("dark"), INK, 4),
               base.rect(6, 22, w - 12, h - 40, 44, "#5a4a80", INK, 4),
               base.rect(20, 36, w - 40, h - 68, 32, "none", "#ffd33d", 5),
               base.rect(34, 50, w - 68, h - 96, 24, WHITE, None, 0, opacity=0.08),
               base.rect(w / 2 - 170, 4, 340, 40, 20, "#ffd33d", INK, 4),
               base.rect(w / 2 - 150, 12, 300, 10, 5, WHITE, None, 0, opacity=0.5),
               *([bean(56, 70, -30), bean(w - 56, 70, 30), bean(56, h - 62, 30), bean(w - 56, h - 62, -30)]
                 if beans else []))


def gen_menu_atlas(out):
    A = "ani_menu"
    out.add(A, "menu_sky", scenes.menu_sky())
    out.add(A, "menu_title", scenes.title_logo())
    out.add(A, "menu_hero", scenes.portrait("02"))
    out.add(A, "menu_monster_a", enemy_svg("01", 0, 150))
    out.add(A, "menu_monster_b", enemy_svg("02", 0, 130))
    out.add(A, "menu_monster_c", enemy_svg("05", 0, 120))
    out.add(A, "menu_star", doc(70, 70, base.star(35, 35, 31, 14, 5, fill("yellow"), INK, 4)))
    out.add(A, "menu_glow", effects.super_glow(200))


def key(frame, **kw):
    k = {"frame": frame}
    k.update(kw)
    return k


def menu_armature():
    """The title: the sky settles, monsters pop up, the hero jumps in and the logo drops and bounces (2.5 s).
    The hero stands at the left and the monsters at the right, leaving the middle of the ground clear for
    the touch prompt."""
    bones = [
        {"name": "sky", "parent": "", "z": 0, "x": 0, "y": 0, "displays": ["menu_sky.png"]},
        {"name": "monster_a", "parent": "", "z": 2, "x": 405, "y": -220, "displays": ["menu_monster_a.png"]},
        {"name": "monster_b", "parent": "", "z": 2, "x": 380, "y": 20, "displays": ["menu_monster_b.png"]},
        {"name": "monster_c", "parent": "", "z": 2, "x": 290, "y": -300, "displays": ["menu_monster_c.png"]},
        {"name": "hero", "parent": "", "z": 3, "x": -350, "y": -190, "displays": ["menu_hero.png"]},
        {"name": "glow", "parent": "", "z": 4, "x": 0, "y": 190, "displays": ["menu_glow.png"]},
        {"name": "title", "parent": "", "z": 5, "x": 0, "y": 190, "displays": ["menu_title.png"]},
        {"name": "star_l", "parent": "title", "z": 6, "x": -300, "y": 90, "displays": ["menu_star.png"]},
        {"name": "star_r", "parent": "title", "z": 6, "x": 310, "y": -60, "displays": ["menu_star.png"]},
    ]
    tracks = {
        "sky": [key(0, opacity=0, scaleX=1.15, scaleY=1.15), key(15, opacity=255, scaleX=1.0, scaleY=1.0)],
        "monster_a": [key(0, x=500, opacity=0), key(15, x=500, opacity=0), key(30, x=0, opacity=255),
                      key(36, y=12, scaleX=1.08, scaleY=0.92), key(42, y=0)],
        "monster_b": [key(0, y=300, opacity=0), key(20, y=300, opacity=0), key(34, y=-20, opacity=255),
                      key(44, y=0)],
        "monster_c": [key(0, x=500, opacity=0), key(24, x=500, opacity=0), key(38, x=0, opacity=255,
                                                                             rotation=-360), key(46, rotation=0)],
        "hero": [key(0, x=-500, y=0, opacity=0), key(22, x=-500, opacity=0), key(34, x=-40, y=120, opacity=255),
                 key(42, x=0, y=0, scaleX=1.1, scaleY=0.9), key(48, scaleX=1.0, scaleY=1.0)],
        "title": [key(0, y=500, scaleX=0.3, scaleY=0.3, opacity=0), key(40, y=500, scaleX=0.3, scaleY=0.3, opacity=0),
                  key(54, y=-20, scaleX=1.12, scaleY=1.12, opacity=255), key(62, y=8, scaleX=0.96, scaleY=0.96),
                  key(75, y=0, scaleX=1.0, scaleY=1.0)],
        "glow": [key(0, opacity=0, scaleX=0.2, scaleY=0.2), key(52, opacity=0, scaleX=0.2, scaleY=0.2),
                 key(60, opacity=255, scaleX=4.0, scaleY=2.4), key(75, opacity=0, scaleX=5.0, scaleY=3.0)],
        "star_l": [key(0, opacity=0, scaleX=0, scaleY=0), key(60, opacity=0, scaleX=0, scaleY=0),
                   key(68, opacity=255, scaleX=1.4, scaleY=1.4, rotation=90), key(75, scaleX=1, scaleY=1,
                                                                                  rotation=144)],
        "star_r": [key(0, opacity=0, scaleX=0, scaleY=0), key(64, opacity=0, scaleX=0, scaleY=0),
                   key(72, opacity=255, scaleX=1.3, scaleY=1.3, rotation=-90), key(75, scaleX=1, scaleY=1,
                                                                                   rotation=-144)],
    }
    return {"version": 1, "frameRate": 30, "armatures": [{"name": "menu", "bones": bones, "movements": [
        {"name": "intro", "duration": 75, "loop": False, "tracks": tracks}]}]}


def super_armature():
    """The super skill: a flash, a shockwave, three bolts and sparks over the field (1.5 s)."""
    bones = [
        {"name": "glow", "parent": "", "z": 0, "x": 0, "y": 0, "displays": ["super04_glow.png"]},
        {"name": "ring", "parent": "", "z": 1, "x": 0, "y": 0, "displays": ["super04_ring.png"]},
        {"name": "bolt_l", "parent": "", "z": 2, "x": -300, "y": 40, "displays": ["super04_bolt.png"]},
        {"name": "bolt_c", "parent": "", "z": 2, "x": 0, "y": 80, "displays": ["super04_bolt.png"]},
        {"name": "bolt_r", "parent": "", "z": 2, "x": 300, "y": 20, "displays": ["super04_bolt.png"]},
        {"name": "spark_a", "parent": "", "z": 3, "x": -160, "y": -120, "displays": ["super04_spark.png"]},
        {"name": "spark_b", "parent": "", "z": 3, "x": 200, "y": 140, "displays": ["super04_spark.png"]},
    ]

    def bolt(start):
        return [key(0, opacity=0, display=-1), key(start, opacity=255, y=300, scaleY=0.2, display=0),
                key(start + 4, y=0, scaleY=1.0), key(start + 14, opacity=255), key(start + 20, opacity=0)]
    tracks = {
        "glow": [key(0, opacity=0, scaleX=0.5, scaleY=0.5), key(6, opacity=255, scaleX=6, scaleY=5),
                 key(30, opacity=200, scaleX=6, scaleY=5), key(45, opacity=0, scaleX=7, scaleY=6)],
        "ring": [key(0, opacity=255, scaleX=0.1, scaleY=0.1), key(20, opacity=200, scaleX=4, scaleY=4),
                 key(32, opacity=0, scaleX=5, scaleY=5)],
        "bolt_l": bolt(4), "bolt_c": bolt(8), "bolt_r": bolt(12),
        "spark_a": [key(0, opacity=0, scaleX=0, scaleY=0), key(10, opacity=255, scaleX=1.5, scaleY=1.5, rotation=0),
                    key(40, opacity=0, scaleX=0.5, scaleY=0.5, rotation=180)],
        "spark_b": [key(0, opacity=0, scaleX=0, scaleY=0), key(16, opacity=255, scaleX=1.3, scaleY=1.3, rotation=0),
                    key(44, opacity=0, scaleX=0.4, scaleY=0.4, rotation=-180)],
    }
    return {"version": 1, "frameRate": 30, "armatures": [{"name": "atk_super04", "bones": bones, "movements": [
        {"name": "release", "duration": 45, "loop": False, "tracks": tracks}]}]}


# Enemies walk for as long as they live: their animations repeat (a loop count far beyond any battle);
# shots and effects play once and are removed.
WALK_LOOPS = 100000


def animations():
    anims = []
    for e in creatures.ENEMY_IDS + creatures.BOSS_IDS:
        anims.append(("enemy_%s" % e, ["enemy_%s_%d.png" % (e, k) for k in range(ENEMY_FRAMES)], 0.12, WALK_LOOPS))
    for sid in SKILLS:
        anims.append(("skill_hit_%s" % sid, ["skill_hit_%s_%d.png" % (sid, k) for k in range(SKILL_FRAMES)], 0.05, 1))
    for h in creatures.HERO_IDS:
        anims.append(("hero_%s" % h, ["hero_%s_%d.png" % (h, k) for k in range(ENEMY_FRAMES)], 0.15, WALK_LOOPS))
    anims.append(("enemy_def1", ["enemy_def1_%d.png" % k for k in range(6)], 0.06, 1))
    anims.append(("enemy_def2", ["enemy_def2_%d.png" % k for k in range(4)], 0.04, 1))
    anims.append(("enemy_def3", ["enemy_def3_%d.png" % k for k in range(6)], 0.08, 1))
    anims.append(("enemy_def4", ["enemy_def4_%d.png" % k for k in range(5)], 0.08, 1))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>', '  <key>animations</key>', '  <dict>']
    for name, frames, delay, loops in anims:
        lines += ['    <key>%s</key>' % name, '    <dict>', '      <key>frames</key>', '      <array>']
        for fr in frames:
            lines += ['        <dict><key>spriteframe</key><string>%s</string>'
                      '<key>delayUnits</key><integer>1</integer></dict>' % fr]
        lines += ['      </array>', '      <key>delayPerUnit</key><real>%g</real>' % delay,
                  '      <key>loops</key><integer>%d</integer>' % loops,
                  '      <key>restoreOriginalFrame</key><false/>', '    </dict>']
    lines += ['  </dict>', '  <key>properties</key>', '  <dict>', '    <key>format</key><integer>2</integer>',
              '    <key>spritesheets</key>', '    <array>']
    for sheet in ("skill.plist", "enemy.plist", "enemy2.plist", "enemy_def1.plist", "enemy_def2.plist",
                  "enemy_def3.plist", "enemy_def4.plist"):
        lines.append('      <string>%s</string>' % sheet)
    lines += ['    </array>', '  </dict>', '</dict>', '</plist>', '']
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.join(HERE, "..", "assets"))
    args = ap.parse_args()
    out = Out()
    gen_battle_atlases(out)
    gen_ingame(out)
    gen_lang(out)
    gen_files(out)
    gen_menu_atlas(out)
    out.files["armatures/menu.json"] = json.dumps(menu_armature(), indent=1) + "\n"
    out.files["armatures/atk_super04.json"] = json.dumps(super_armature(), indent=1) + "\n"
    out.files["animations/animation.plist"] = animations()
    written = 0
    for rel, textv in sorted(out.files.items()):
        p = os.path.join(args.assets, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        old = open(p, encoding="utf-8").read() if os.path.exists(p) else None
        if old != textv:
            with open(p, "w", encoding="utf-8") as fh:
                fh.write(textv)
            written += 1
    # Remove sources this manifest no longer makes.
    removed = 0
    for sub in ("pictures", "armatures", "animations"):
        root = os.path.join(args.assets, sub)
        for d, _, files in os.walk(root):
            for fn in files:
                rel = os.path.relpath(os.path.join(d, fn), args.assets)
                if rel not in out.files:
                    os.remove(os.path.join(d, fn))
                    removed += 1
    print("gen_art: %d sources, %d written, %d removed" % (len(out.files), written, removed))


if __name__ == "__main__":
    main()
