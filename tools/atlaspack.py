"""Packs pictures into one atlas page and writes its sprite-atlas plist (format 2).

Does: MaxRects packing (best short side fit) on pages of power-of-two width and a height in steps of 64, no rotation, a 2 px border around each
frame filled by extruding the frame's edge pixels (so that filtering at the frame's edge never samples a
neighbour). Does not: trim transparent margins (offsets are always {0,0}), rotate, or split into pages: an
atlas that does not fit one page of the given limit is an error, because the game loads exactly one page per
atlas name.
"""

import os
from xml.sax.saxutils import escape

from PIL import Image

PAD = 2


class PackError(Exception):
    pass


class MaxRects:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.free = [(0, 0, w, h)]

    def insert(self, w, h):
        best = None
        for fx, fy, fw, fh in self.free:
            if w <= fw and h <= fh:
                short = min(fw - w, fh - h)
                long_ = max(fw - w, fh - h)
                key = (short, long_, fy, fx)
                if best is None or key < best[0]:
                    best = (key, (fx, fy, w, h))
        if best is None:
            return None
        rect = best[1]
        self._split(rect)
        return rect

    def _split(self, used):
        ux, uy, uw, uh = used
        out = []
        for fr in self.free:
            fx, fy, fw, fh = fr
            if ux >= fx + fw or ux + uw <= fx or uy >= fy + fh or uy + uh <= fy:
                out.append(fr)
                continue
            if ux > fx:
                out.append((fx, fy, ux - fx, fh))
            if ux + uw < fx + fw:
                out.append((ux + uw, fy, fx + fw - ux - uw, fh))
            if uy > fy:
                out.append((fx, fy, fw, uy - fy))
            if uy + uh < fy + fh:
                out.append((fx, uy + uh, fw, fy + fh - uy - uh))
        # Drop free rectangles contained in another one.
        pruned = []
        for i, a in enumerate(out):
            contained = False
            for j, b in enumerate(out):
                if i != j and a[0] >= b[0] and a[1] >= b[1] and a[0] + a[2] <= b[0] + b[2] \
                        and a[1] + a[3] <= b[1] + b[3] and (a != b or i > j):
                    contained = True
                    break
            if not contained:
                pruned.append(a)
        self.free = pruned


def page_sizes(max_page):
    """Candidate pages, smallest first: power-of-two widths, heights in steps of 64 (the renderer takes any
    size; a free height keeps a nearly full atlas from doubling its page)."""
    sizes = []
    w = 64
    while w <= max_page:
        for h in range(64, max_page + 1, 64):
            if h <= w * 2:
                sizes.append((w, h))
        w *= 2
    sizes.sort(key=lambda wh: (wh[0] * wh[1], abs(wh[0] - wh[1])))
    return sizes


def layout(sizes_by_name, max_page):
    """{name: (w, h)} -> ((W, H), {name: (x, y)}) of the inner (unpadded) frame positions."""
    order = sorted(sizes_by_name, key=lambda n: (-max(sizes_by_name[n]), -min(sizes_by_name[n]), n))
    area = sum((w + 2 * PAD) * (h + 2 * PAD) for w, h in sizes_by_name.values())
    for W, H in page_sizes(max_page):
        if W * H < area:
            continue
        mr = MaxRects(W, H)
        placed = {}
        for n in order:
            w, h = sizes_by_name[n]
            r = mr.insert(w + 2 * PAD, h + 2 * PAD)
            if r is None:
                break
            placed[n] = (r[0] + PAD, r[1] + PAD)
        if len(placed) == len(order):
            return (W, H), placed
    raise PackError("atlas does not fit a %dx%d page (%d frames, %.1f%% of the page by area)"
                    % (max_page, max_page, len(order), 100.0 * area / (max_page * max_page)))


def extrude(page, img, x, y):
    """Pastes img at (x, y) and repeats its outermost rows and columns PAD times outwards."""
    w, h = img.size
    page.paste(img, (x, y))
    for i in range(1, PAD + 1):
        page.paste(img.crop((0, 0, w, 1)), (x, y - i))
        page.paste(img.crop((0, h - 1, w, h)), (x, y + h - 1 + i))
    for i in range(1, PAD + 1):
        col = page.crop((x, y - PAD, x + 1, y + h + PAD))
        page.paste(col, (x - i, y - PAD))
        col = page.crop((x + w - 1, y - PAD, x + w, y + h + PAD))
        page.paste(col, (x + w - 1 + i, y - PAD))


def plist_text(name, page_size, frames):
    """frames: [(frame_name, x, y, w, h)] in order."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '  <key>frames</key>', '  <dict>']
    for fname, x, y, w, h in frames:
        out += ['    <key>%s</key>' % escape(fname), '    <dict>',
                '      <key>frame</key><string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '      <key>offset</key><string>{0,0}</string>',
                '      <key>rotated</key><false/>',
                '      <key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>' % (w, h),
                '      <key>sourceSize</key><string>{%d,%d}</string>' % (w, h),
                '    </dict>']
    out += ['  </dict>', '  <key>metadata</key>', '  <dict>',
            '    <key>format</key><integer>2</integer>',
            '    <key>textureFileName</key><string>%s.png</string>' % escape(name),
            '    <key>realTextureFileName</key><string>%s.png</string>' % escape(name),
            '    <key>size</key><string>{%d,%d}</string>' % page_size,
            '  </dict>', '</dict>', '</plist>', '']
    return "\n".join(out)


def pack_atlas(name, frames, png_path, plist_path, max_page):
    """frames: [(frame_name, raster_png_path)]. Writes png_path and plist_path atomically."""
    images = {}
    for fname, path in frames:
        img = Image.open(path).convert("RGBA")
        img.load()
        images[fname] = img
    (W, H), placed = layout({n: im.size for n, im in images.items()}, max_page)
    page = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    records = []
    for fname, _ in frames:
        x, y = placed[fname]
        extrude(page, images[fname], x, y)
        w, h = images[fname].size
        records.append((fname, x, y, w, h))
    page.save(png_path + ".tmp", "PNG")
    os.replace(png_path + ".tmp", png_path)
    with open(plist_path + ".tmp", "w", encoding="utf-8") as f:
        f.write(plist_text(name, (W, H), records))
    os.replace(plist_path + ".tmp", plist_path)
