"""Renders a sound recipe (assets/sounds/*.sound) to an MP3.

Two kinds of recipe:

  kind music   A small score of our own: tempo, bars, voices (wavetable + ADSR envelope), drum kit and one
               pattern line per voice. It is synthesised here into a circular buffer exactly one loop long
               (note tails that run past the end wrap round to the start), reverberated by sox over two
               copies of the loop and cut back to the second copy, so the end joins the start sample for
               sample: the loop has no click and no gap in the waveform.
  kind sfx     Layers of sox "synth" effect chains ("layer: synth 0.2 square 900-200 fade 0 0.2 0.15"),
               each rendered by sox from silence and then mixed; the result is trimmed, faded out and
               normalised.

Score syntax (music):
  tempo 120            beats per minute            bars 8        length in bars of `beats` beats
  beats 4              beats per bar
  voice NAME WAVE VOL ATTACK DECAY SUSTAIN RELEASE     WAVE: sine triangle square saw organ pluck
  drums VOL            enables the kit (kick snare hat clap) at that volume
  NAME: NOTE/BEATS ... one line per voice, repeated until the loop is full. NOTE is like C4, F#3, Bb5,
                       a chord C4+E4+G4, or r (rest). Several lines for one voice play in sequence.
  kick: x...x...       drum lines: one character per sixteenth, x hit, o soft hit, . nothing; repeated.
  reverb N             sox reverberance 0..100 (0: none)
A # at the start of a line or after a blank starts a comment. `output NAME.mp3` names the file written at the top of the resources.
"""

import array
import math
import os
import random
import re
import subprocess
import wave

RATE = 44100


class RecipeError(Exception):
    pass


def output_name(recipe_path):
    with open(recipe_path, encoding="utf-8") as f:
        for line in f:
            parts = COMMENT_RE.sub("", line).split()
            if len(parts) == 2 and parts[0] == "output":
                return parts[1]
    return os.path.splitext(os.path.basename(recipe_path))[0] + ".mp3"


# A comment starts with "#" at the start of a line or after a blank ("C#4" is a note).
COMMENT_RE = re.compile(r"(^|\s)#.*$")
NOTE_RE = re.compile(r"^([A-Ga-g])([#b]?)(-?\d)$")
SEMITONES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_freq(text):
    m = NOTE_RE.match(text)
    if not m:
        raise RecipeError("bad note %r" % text)
    n = SEMITONES[m.group(1).upper()] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    midi = 12 * (int(m.group(3)) + 1) + n
    return 440.0 * 2 ** ((midi - 69) / 12.0)


TABLE = 2048


def make_table(kind):
    harmonics = {
        "sine": [(1, 1.0)],
        "triangle": [(n, (1.0 / (n * n)) * (-1) ** ((n - 1) // 2)) for n in range(1, 12, 2)],
        "square": [(n, 1.0 / n) for n in range(1, 14, 2)],
        "saw": [(n, 1.0 / n) for n in range(1, 11)],
        "organ": [(1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15), (6, 0.08)],
        "pluck": [(1, 1.0), (2, 0.6), (3, 0.35), (4, 0.2), (5, 0.12), (6, 0.06)],
    }.get(kind)
    if harmonics is None:
        raise RecipeError("unknown wave %r" % kind)
    t = [sum(a * math.sin(2 * math.pi * h * i / TABLE) for h, a in harmonics) for i in range(TABLE)]
    peak = max(abs(v) for v in t) or 1.0
    return [v / peak for v in t]


class Voice:
    def __init__(self, wave_kind, vol, a, d, s, r):
        self.table = make_table(wave_kind)
        self.pluck = wave_kind == "pluck"
        self.vol, self.a, self.d, self.s, self.r = vol, a, d, s, r


def render_note(buf, start, length_s, freq, v):
    """Adds one note into the circular buffer buf (wrapping at its end)."""
    n_total = len(buf)
    gate = length_s * 0.92
    dur = gate + v.r
    n = int(dur * RATE)
    step = freq * TABLE / RATE
    phase = 0.0
    table = v.table
    a, d, s, r, vol = max(v.a, 0.002), max(v.d, 0.001), v.s, max(v.r, 0.005), v.vol
    for i in range(n):
        t = i / RATE
        if t < a:
            env = t / a
        elif t < a + d:
            env = 1.0 - (1.0 - s) * (t - a) / d
        elif t < gate:
            env = s
        else:
            env = s * max(0.0, 1.0 - (t - gate) / r)
        if v.pluck:
            env *= math.exp(-3.0 * t)
        idx = (start + i) % n_total
        buf[idx] += vol * env * table[int(phase) & (TABLE - 1)]
        phase += step


def drum_samples(kind, rnd):
    out = []
    if kind == "kick":
        n = int(0.28 * RATE)
        ph = 0.0
        for i in range(n):
            t = i / RATE
            f = 45 + 110 * math.exp(-t * 28)
            ph += 2 * math.pi * f / RATE
            out.append(math.sin(ph) * math.exp(-t * 11) + (rnd.uniform(-1, 1) * 0.3 if i < 60 else 0))
    elif kind in ("snare", "clap"):
        n = int(0.2 * RATE)
        ph = 0.0
        prev = 0.0
        for i in range(n):
            t = i / RATE
            noise = rnd.uniform(-1, 1)
            hp = noise - prev * 0.6
            prev = noise
            ph += 2 * math.pi * 190 / RATE
            tone = math.sin(ph) * math.exp(-t * 30) * (0.6 if kind == "snare" else 0.0)
            decay = math.exp(-t * (18 if kind == "snare" else 26))
            if kind == "clap" and t < 0.03:
                decay *= 0.6 + 0.4 * math.sin(t * 2 * math.pi * 100) ** 2
            out.append(0.7 * hp * decay + tone)
    elif kind == "hat":
        n = int(0.06 * RATE)
        prev = 0.0
        for i in range(n):
            t = i / RATE
            noise = rnd.uniform(-1, 1)
            out.append((noise - prev) * 0.5 * math.exp(-t * 70))
            prev = noise
    else:
        raise RecipeError("unknown drum %r" % kind)
    return out


def parse(recipe_path):
    recipe = {"tempo": 120.0, "bars": 8, "beats": 4, "reverb": 0, "kind": "music", "length": 1.0,
            "voices": {}, "lines": [], "drums": None, "layers": [], "drum_lines": []}
    with open(recipe_path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            line = COMMENT_RE.sub("", raw).strip()
            if not line:
                continue
            try:
                if ":" in line.split()[0]:
                    head, body = line.split(":", 1)
                    head = head.strip()
                    if head == "layer":
                        recipe["layers"].append(body.split())
                    elif head in ("kick", "snare", "hat", "clap"):
                        recipe["drum_lines"].append((head, body.replace(" ", "")))
                    else:
                        recipe["lines"].append((head, body.split()))
                    continue
                w = line.split()
                key = w[0]
                if key in ("tempo", "length"):
                    recipe[key] = float(w[1])
                elif key in ("bars", "beats", "reverb"):
                    recipe[key] = int(w[1])
                elif key in ("kind", "output"):
                    recipe[key] = w[1]
                elif key == "voice":
                    recipe["voices"][w[1]] = Voice(w[2], *[float(x) for x in w[3:8]])
                elif key == "drums":
                    recipe["drums"] = float(w[1])
                else:
                    raise RecipeError("unknown directive %r" % key)
            except (IndexError, ValueError, TypeError) as e:
                raise RecipeError("line %d: %s" % (lineno, e))
    return recipe


def synth_music(recipe):
    beat_s = 60.0 / recipe["tempo"]
    loop_beats = recipe["bars"] * recipe["beats"]
    total = int(round(loop_beats * beat_s * RATE))
    buf = array.array("f", [0.0]) * total
    # Lines of one voice play one after the other, then repeat until the loop is full.
    by_voice = {}
    for name, notes in recipe["lines"]:
        by_voice.setdefault(name, []).extend(notes)
    for name, notes in by_voice.items():
        v = recipe["voices"].get(name)
        if v is None:
            raise RecipeError("pattern for unknown voice %r" % name)
        pos = 0.0
        guard = 0
        while pos < loop_beats - 1e-6:
            for tok in notes:
                if pos >= loop_beats - 1e-6:
                    break
                if "/" not in tok:
                    raise RecipeError("note %r has no length (NOTE/BEATS)" % tok)
                pitch, length = tok.split("/")
                length = float(length)
                if pitch != "r":
                    for p in pitch.split("+"):
                        render_note(buf, int(pos * beat_s * RATE), length * beat_s, note_freq(p), v)
                pos += length
            guard += 1
            if guard > 10000:
                raise RecipeError("voice %r has no length" % name)
    if recipe["drums"] is not None:
        rnd = random.Random(7)
        kit = {k: drum_samples(k, rnd) for k in ("kick", "snare", "hat", "clap")}
        step_n = beat_s / 4.0 * RATE
        steps = int(round(loop_beats * 4))
        for kind, pattern in recipe["drum_lines"]:
            if not pattern:
                continue
            for sidx in range(steps):
                c = pattern[sidx % len(pattern)]
                if c not in "xo":
                    continue
                gain = recipe["drums"] * (1.0 if c == "x" else 0.45)
                start = int(sidx * step_n)
                for i, sm in enumerate(kit[kind]):
                    buf[(start + i) % total] += gain * sm
    return buf


def write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.89 / peak
    data = array.array("h", (int(max(-32767, min(32767, s * scale * 32767))) for s in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise RecipeError("%s failed: %s" % (cmd[0], r.stderr.strip()[:400]))


def encode(wav, mp3):
    os.makedirs(os.path.dirname(mp3) or ".", exist_ok=True)
    run(["lame", "--quiet", "-b", "128", "-q", "2", wav, mp3 + ".tmp"])
    os.replace(mp3 + ".tmp", mp3)


def render_recipe(recipe_path, mp3_path, work_dir):
    recipe = parse(recipe_path)
    os.makedirs(work_dir, exist_ok=True)
    stem = os.path.join(work_dir, os.path.splitext(os.path.basename(recipe_path))[0])
    if recipe["kind"] == "music":
        buf = synth_music(recipe)
        n = len(buf)
        twice = buf + buf
        write_wav(stem + ".2x.wav", twice)
        effects = []
        if recipe["reverb"] > 0:
            effects += ["reverb", str(recipe["reverb"])]
        # Cut out the second copy: its start carries the reverb tail of the first, as a loop will.
        run(["sox", stem + ".2x.wav", stem + ".wav"] + effects +
            ["trim", "%ds" % n, "%ds" % n, "gain", "-n", "-1"])
        encode(stem + ".wav", mp3_path)
    elif recipe["kind"] == "sfx":
        if not recipe["layers"]:
            raise RecipeError("an sfx recipe needs at least one layer")
        parts = []
        for i, layer in enumerate(recipe["layers"]):
            part = "%s.layer%d.wav" % (stem, i)
            run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", part] + layer)
            parts.append(part)
        mixed = stem + ".mix.wav"
        if len(parts) == 1:
            run(["sox", parts[0], mixed])
        else:
            run(["sox", "-m"] + parts + [mixed])
        length = recipe["length"]
        effects = ["trim", "0", str(length), "fade", "t", "0.003", str(length), str(min(0.05, length / 4))]
        if recipe["reverb"] > 0:
            effects = ["pad", "0", "0.3", "reverb", str(recipe["reverb"])] + effects
        run(["sox", mixed, stem + ".wav"] + effects + ["gain", "-n", "-1"])
        encode(stem + ".wav", mp3_path)
    else:
        raise RecipeError("unknown kind %r" % recipe["kind"])
