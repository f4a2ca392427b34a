#!/usr/bin/env python3
"""Contact sheets of the built resources: one PNG per atlas page (on a checkerboard, with every frame's
rectangle outlined) and one of the stand-alone pictures, for looking at the art.

    contact_sheet.py --resources BUILD/resources --out BUILD/contact [--set 1024]
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__

import argparse
import os
import re
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw

RECT_RE = re.compile(r"\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}")


def checker(size, cell=16):
    img = Image.new("RGBA", size, (236, 236, 244, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, size[1], cell):
        for x in range((y // cell) % 2 * cell, size[0], cell * 2):
            d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(206, 206, 220, 255))
    return img


def frames_of(plist_path):
    root = ET.parse(plist_path).getroot()
    top = root.find("dict")
    items = list(top)
    frames = {}
    for i in range(0, len(items), 2):
        if items[i].text == "frames":
            sub = list(items[i + 1])
            for j in range(0, len(sub), 2):
                name = sub[j].text
                d = list(sub[j + 1])
                for k in range(0, len(d), 2):
                    if d[k].text == "frame":
                        m = RECT_RE.match(d[k + 1].text)
                        frames[name] = tuple(int(v) for v in m.groups())
    return frames


def sheet_for_atlas(png, plist, out):
    page = Image.open(png).convert("RGBA")
    bg = checker(page.size)
    bg.alpha_composite(page)
    d = ImageDraw.Draw(bg)
    for name, (x, y, w, h) in frames_of(plist).items():
        d.rectangle([x - 1, y - 1, x + w, y + h], outline=(255, 0, 140, 160))
    bg.convert("RGB").save(out)


def sheet_for_files(paths, out, cell=300):
    cols = 5
    rows = (len(paths) + cols - 1) // cols
    sheet = checker((cols * cell, rows * (cell + 20)))
    d = ImageDraw.Draw(sheet)
    for i, p in enumerate(paths):
        img = Image.open(p).convert("RGBA")
        img.thumbnail((cell - 10, cell - 10))
        x, y = (i % cols) * cell + 5, (i // cols) * (cell + 20) + 5
        sheet.alpha_composite(img, (x, y))
        d.text((x, y + cell - 8), os.path.basename(p), fill=(40, 20, 60, 255))
    sheet.convert("RGB").save(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--resources", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--set", default="1024")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    d = os.path.join(args.resources, args.set)
    standalone = []
    for f in sorted(os.listdir(d)):
        p = os.path.join(d, f)
        if f.endswith(".plist") and os.path.exists(p[:-6] + ".png"):
            sheet_for_atlas(p[:-6] + ".png", p, os.path.join(args.out, "%s_%s.png" % (args.set, f[:-6])))
        elif f.endswith((".png", ".jpg")) and not os.path.exists(p[:-4] + ".plist"):
            standalone.append(p)
    if standalone:
        sheet_for_files(standalone, os.path.join(args.out, "%s_files.png" % args.set))
    print("contact sheets in %s" % args.out)


if __name__ == "__main__":
    main()
