#!/usr/bin/env python3
"""Builds the game's resource tree from the text sources in assets/.

    build_resources.py --assets assets --out BUILD/resources [--work BUILD/resources-work] [--jobs N]

What it does, in order:
  1. rasterises every SVG under assets/pictures/ with rsvg-convert at 1.0 (set "1024") and 0.5 (set "512");
  2. packs each atlas folder (assets/pictures/<atlas>/) into <set>/<atlas>.png + <set>/<atlas>.plist
     (sprite-atlas plist format 2, no rotation, 2 px padding filled by edge extrusion);
  3. writes the stand-alone pictures (assets/pictures/files/NAME.png.svg or NAME.jpg.svg) by name in both sets;
  4. copies assets/data/** verbatim to the top of the tree, and the armature and animation files too;
  5. renders the sound recipes of assets/sounds/ to MP3 (tools/soundsynth.py, sox, lame);
  6. copies the two fonts from the Debian font packages into fonts/.

It does not draw anything: the SVG sources are written by tools/art (python3 tools/gen_art.py).
Every step is incremental: an output newer than all of its inputs (and than the tools) is left alone.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__

import argparse
import concurrent.futures as futures
import os
import shutil
import subprocess
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atlaspack  # noqa: E402
import soundsynth  # noqa: E402

SETS = (("1024", 1.0), ("512", 0.5))
# Page limit at scale 1.0; the 0.5 set halves it.
MAX_PAGE = 2048
STANDALONE = "files"

FONTS = {
    "fonts/bradybun.ttf": ["/usr/share/fonts/truetype/tlwg/Purisa-Bold.ttf",
                           "/usr/share/fonts/truetype/tlwg/Purisa.ttf"],
    "fonts/FreeSans.ttf": ["/usr/share/fonts/truetype/freefont/FreeSans.ttf"],
    # Metric-compatible with Arial, the font the publisher library's overlay is laid out in.
    "fonts/LiberationSans.ttf": ["/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                 "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"],
}

TOOLS_DIR = os.path.dirname(os.path.abspath(__file__))


def tools_mtime():
    """Newest modification time of the build tools: a changed tool rebuilds what it makes."""
    newest = 0.0
    for name in ("build_resources.py", "atlaspack.py", "soundsynth.py"):
        newest = max(newest, os.path.getmtime(os.path.join(TOOLS_DIR, name)))
    return newest


def is_fresh(output, inputs, floor=0.0):
    """True when output exists and is newer than every input and than floor."""
    if not os.path.exists(output):
        return False
    t = os.path.getmtime(output)
    if t < floor:
        return False
    return all(os.path.getmtime(i) <= t for i in inputs)


def ensure_dir(path):
    os.makedirs(path, exist_ok=True)


def rasterise(job):
    """One SVG at one scale to a PNG (the job is a tuple so that it can cross the process pool)."""
    svg, png, scale = job
    ensure_dir(os.path.dirname(png))
    tmp = png + ".tmp"
    r = subprocess.run(["rsvg-convert", "-z", str(scale), "-f", "png", "-o", tmp, svg],
                       capture_output=True, text=True)
    if r.returncode != 0:
        return "rsvg-convert failed on %s: %s" % (svg, r.stderr.strip())
    os.replace(tmp, png)
    return None


def list_pictures(pictures_dir):
    """{folder: [(name_without_svg, svg_path)]} for every folder of assets/pictures/."""
    groups = {}
    if not os.path.isdir(pictures_dir):
        return groups
    for folder in sorted(os.listdir(pictures_dir)):
        d = os.path.join(pictures_dir, folder)
        if not os.path.isdir(d):
            continue
        items = []
        for f in sorted(os.listdir(d)):
            if f.endswith(".svg"):
                items.append((f[:-4], os.path.join(d, f)))
        groups[folder] = items
    return groups


def frame_name(stem):
    """Atlas frame name of a source file: "btn_ok.svg" -> "btn_ok.png"."""
    return stem if stem.endswith(".png") else stem + ".png"


def build_pictures(args, pool, floor):
    groups = list_pictures(os.path.join(args.assets, "pictures"))
    jobs = []
    raster = {}  # (set, folder, stem) -> png path
    for set_name, scale in SETS:
        for folder, items in groups.items():
            for stem, svg in items:
                png = os.path.join(args.work, set_name, folder, stem + ".raster.png")
                raster[(set_name, folder, stem)] = png
                if not is_fresh(png, [svg], floor):
                    jobs.append((svg, png, scale))
    errors = [e for e in pool.map(rasterise, jobs, chunksize=4) if e]
    if errors:
        for e in errors:
            print("resources: " + e, file=sys.stderr)
        sys.exit(1)
    print("resources: rasterised %d pictures (%d up to date)" % (len(jobs), len(raster) - len(jobs)))

    pack_jobs = []
    for set_name, scale in SETS:
        out_dir = os.path.join(args.out, set_name)
        ensure_dir(out_dir)
        for folder, items in groups.items():
            if folder == STANDALONE:
                for stem, _ in items:
                    src = raster[(set_name, folder, stem)]
                    dst = os.path.join(out_dir, stem)
                    if not is_fresh(dst, [src], floor):
                        write_standalone(src, dst)
                continue
            if not items:
                continue
            frames = [(frame_name(stem), raster[(set_name, folder, stem)]) for stem, _ in items]
            listing = os.path.join(args.work, set_name, folder + ".frames")
            pack_jobs.append((folder, frames, out_dir, int(MAX_PAGE * scale), floor, listing))
    errors = [e for e in pool.map(pack_one, pack_jobs) if e]
    if errors:
        for e in errors:
            print("resources: " + e, file=sys.stderr)
        sys.exit(1)


def write_standalone(src, dst):
    img = Image.open(src)
    if dst.endswith(".jpg"):
        bg = Image.new("RGB", img.size, (0, 0, 0))
        bg.paste(img.convert("RGBA"), mask=img.convert("RGBA").split()[3])
        bg.save(dst + ".tmp", "JPEG", quality=88, optimize=True)
    else:
        img.save(dst + ".tmp", "PNG", optimize=False)
    os.replace(dst + ".tmp", dst)


def pack_one(job):
    name, frames, out_dir, max_page, floor, listing = job
    png = os.path.join(out_dir, name + ".png")
    plist = os.path.join(out_dir, name + ".plist")
    inputs = [p for _, p in frames]
    # The plist lists the frames, so a removed source must also rebuild: compare the recorded list.
    wanted = "\n".join(f for f, _ in frames)
    same_list = os.path.exists(listing) and open(listing).read() == wanted
    if same_list and is_fresh(png, inputs, floor) and is_fresh(plist, inputs, floor):
        return None
    try:
        atlaspack.pack_atlas(name, frames, png, plist, max_page)
    except atlaspack.PackError as e:
        return str(e)
    with open(listing, "w") as f:
        f.write(wanted)
    return None


def copy_tree(src_root, dst_root, floor, keep=lambda path: True):
    """Copies every file below src_root to the same sub-path below dst_root. Returns the count copied."""
    copied = 0
    if not os.path.isdir(src_root):
        return 0
    for base, _, files in os.walk(src_root):
        for f in sorted(files):
            src = os.path.join(base, f)
            if not keep(src):
                continue
            rel = os.path.relpath(src, src_root)
            dst = os.path.join(dst_root, rel)
            if is_fresh(dst, [src], floor):
                continue
            ensure_dir(os.path.dirname(dst))
            shutil.copyfile(src, dst + ".tmp")
            os.replace(dst + ".tmp", dst)
            copied += 1
    return copied


def build_data(args):
    n = copy_tree(os.path.join(args.assets, "data"), args.out, 0.0)
    # Armatures and the animation list are scale-free (points), so they live at the top of the tree.
    n += copy_tree(os.path.join(args.assets, "armatures"), args.out, 0.0,
                   keep=lambda p: p.endswith(".json"))
    n += copy_tree(os.path.join(args.assets, "animations"), args.out, 0.0,
                   keep=lambda p: p.endswith(".plist"))
    print("resources: copied %d data files" % n)


def build_fonts(args):
    for dst_rel, candidates in FONTS.items():
        src = next((c for c in candidates if os.path.exists(c)), None)
        if src is None:
            print("resources: no font for %s (looked for %s); install the font packages (scripts/setup)"
                  % (dst_rel, ", ".join(candidates)), file=sys.stderr)
            sys.exit(1)
        dst = os.path.join(args.out, dst_rel)
        if is_fresh(dst, [src]):
            continue
        ensure_dir(os.path.dirname(dst))
        shutil.copyfile(src, dst)


def render_sound(job):
    recipe, mp3, work = job
    try:
        soundsynth.render_recipe(recipe, mp3, work)
    except soundsynth.RecipeError as e:
        return "%s: %s" % (recipe, e)
    return None


def build_sounds(args, pool, floor):
    sounds_dir = os.path.join(args.assets, "sounds")
    jobs = []
    if os.path.isdir(sounds_dir):
        for f in sorted(os.listdir(sounds_dir)):
            if not f.endswith(".sound"):
                continue
            recipe = os.path.join(sounds_dir, f)
            mp3 = os.path.join(args.out, soundsynth.output_name(recipe))
            if not is_fresh(mp3, [recipe], floor):
                jobs.append((recipe, mp3, os.path.join(args.work, "sounds")))
    errors = [e for e in pool.map(render_sound, jobs) if e]
    if errors:
        for e in errors:
            print("resources: sound " + e, file=sys.stderr)
        sys.exit(1)
    print("resources: rendered %d sounds" % len(jobs))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--work")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()
    args.work = args.work or args.out + "-work"
    ensure_dir(args.out)
    ensure_dir(args.work)
    floor = tools_mtime()
    for tool in ("rsvg-convert", "sox", "lame"):
        if shutil.which(tool) is None:
            print("resources: %s is missing; run scripts/setup" % tool, file=sys.stderr)
            sys.exit(1)
    with futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        build_pictures(args, pool, floor)
        build_sounds(args, pool, floor)
    build_data(args)
    build_fonts(args)
    print("resources: tree ready in %s" % args.out)


if __name__ == "__main__":
    main()
