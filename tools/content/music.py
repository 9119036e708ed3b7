#!/usr/bin/env python3
"""Renders the music tracks from the note files in music/*.tune.

A tune file holds parts and one or more tracks:
  tempo 96            beats per minute (a track may override it)
  meter 4             beats per bar
  part A              a named part; the lines after it belong to it
  melody: C5 D5:0.5 E5:0.5 F#5:2 r | ...   notes (name, octave, ":beats", default 1), r = rest
  chords: C | F C | G7 | ...                one or more chords per bar, splitting it evenly
  form A A B A        the parts in playing order
  track "Title" lead=10 alt=46 accomp=46 bass=32 style=arp transpose=0 tempo=96
Bars are separated by "|" and each bar must last `meter` beats. The form is played as many
times as needed to last between 40 and 90 seconds (`min`/`max` seconds on the track line
change the aim), every other pass with the `alt` lead for variety.

Each track becomes a Standard MIDI File written here, fluidsynth renders it with the General
MIDI sound font, and the sound that rings on after the last bar is folded back onto the start,
so the track loops without a gap or a click. Programs are General MIDI numbers from 0.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import struct
import subprocess
import sys
import tempfile
import wave
import warnings

sys.dont_write_bytecode = True  # the build writes nothing into the source tree
from build_state import finish, load_state, save_state  # noqa: E402

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    try:
        import audioop
    except ImportError:  # Python 3.13 dropped it; the slow path below does the same work
        audioop = None

TICKS = 480
RATE = 44100
TAIL_SECONDS = 3.0
NOTE_BASE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
CHORD_SHAPES = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
                "maj7": (0, 4, 7, 11), "sus2": (0, 2, 7), "sus4": (0, 5, 7), "6": (0, 4, 7, 9),
                "add9": (0, 4, 7, 14), "m9": (0, 3, 7, 14)}
STYLES = {"arp", "waltz", "block", "alberti", "drift"}


class TuneError(Exception):
    pass


def note_number(token):
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", token)
    if not m:
        raise TuneError("note invalide: " + token)
    n = NOTE_BASE[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + n


def chord_notes(name):
    m = re.fullmatch(r"([A-G])([#b]?)(.*)", name)
    if not m or m.group(3) not in CHORD_SHAPES:
        raise TuneError("accord invalide: " + name)
    root = NOTE_BASE[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    return root, CHORD_SHAPES[m.group(3)]


def parse_bars(text):
    return [b.split() for b in text.split("|") if b.strip()]


def parse_tune(path):
    tune = {"tempo": 96.0, "meter": 4, "parts": {}, "form": [], "tracks": []}
    part = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):  # "#" inside a line is a sharp
                continue
            where = f"{path}:{number}"
            if line.startswith("melody:") or line.startswith("chords:"):
                if part is None:
                    raise TuneError(where + ": ligne hors d'une partie")
                key, _, rest = line.partition(":")
                part.setdefault(key, []).extend(parse_bars(rest))
                continue
            word, _, rest = line.partition(" ")
            if word == "tempo":
                tune["tempo"] = float(rest)
            elif word == "meter":
                tune["meter"] = int(rest)
            elif word == "part":
                part = tune["parts"].setdefault(rest.strip(), {})
            elif word == "form":
                tune["form"] = rest.split()
            elif word == "track":
                fields = shlex.split(rest)
                if not fields:
                    raise TuneError(where + ": piste sans titre")
                opts = dict(f.split("=", 1) for f in fields[1:])
                tune["tracks"].append({"title": fields[0], **opts})
            else:
                raise TuneError(f"{where}: mot inconnu: {word}")
    meter = tune["meter"]
    for name in tune["form"]:
        if name not in tune["parts"]:
            raise TuneError(f"{path}: partie inconnue: {name}")
    for name, p in tune["parts"].items():
        mel, ch = p.get("melody", []), p.get("chords", [])
        if len(mel) != len(ch):
            raise TuneError(f"{path}: partie {name}: {len(mel)} mesures de melodie, "
                            f"{len(ch)} d'accords")
        for i, bar in enumerate(mel):
            beats = sum(float(t.split(":")[1]) if ":" in t else 1.0 for t in bar)
            if abs(beats - meter) > 1e-6:
                raise TuneError(f"{path}: partie {name}, mesure {i + 1}: {beats} temps "
                                f"au lieu de {meter}")
            for t in bar:
                if t.split(":")[0] != "r":
                    note_number(t.split(":")[0])
        for bar in ch:
            for c in bar:
                chord_notes(c)
    if not tune["form"] or not tune["tracks"]:
        raise TuneError(f"{path}: forme ou piste manquante")
    return tune


def var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


class Events:
    def __init__(self):
        self.items = []

    def note(self, ch, start, beats, pitch, vel):
        if not 0 <= pitch <= 127:
            return
        on = round(start * TICKS)
        off = max(on + 1, round((start + beats) * TICKS) - 6)
        self.items.append((on, 1, bytes([0x90 | ch, pitch, vel])))
        self.items.append((off, 0, bytes([0x80 | ch, pitch, 0])))

    def raw(self, tick, data, order=0):
        self.items.append((tick, order, data))

    def smf(self, end_tick):
        track = bytearray()
        last = 0
        for tick, _, data in sorted(self.items, key=lambda e: (e[0], e[1])):
            track += var_len(tick - last) + data
            last = tick
        track += var_len(max(0, end_tick - last)) + b"\xff\x2f\x00"
        return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS) + b"MTrk" +
                struct.pack(">I", len(track)) + bytes(track))


def accompany(ev, style, ch_acc, ch_bass, start, beats, chord, transpose, meter):
    root, shape = chord
    base = 48 + root + transpose
    tones = [base + s for s in shape]
    bass = 36 + root + transpose
    if style == "block" or style == "drift":
        for t in tones:
            ev.note(ch_acc, start, beats, t, 44 if style == "block" else 38)
        ev.note(ch_bass, start, beats, bass, 46)
        return
    if style == "waltz":
        ev.note(ch_bass, start, 1, bass, 54)
        t = start + 1
        while t < start + beats - 1e-6:
            for tone in tones[1:]:
                ev.note(ch_acc, t, 1, tone + 12, 40)
            t += 1
        return
    pattern = ([0, 2, 1, 2] if style == "alberti" else [0, 1, 2, 1 if len(tones) < 4 else 3])
    ev.note(ch_bass, start, beats, bass, 48)
    t, i = start, 0
    while t < start + beats - 1e-6:
        ev.note(ch_acc, t, 0.5, tones[pattern[i % len(pattern)] % len(tones)] + 12, 42)
        t += 0.5
        i += 1


def build_track(tune, track):
    tempo = float(track.get("tempo", tune["tempo"]))
    meter = tune["meter"]
    transpose = int(track.get("transpose", 0))
    style = track.get("style", "arp")
    if style not in STYLES:
        raise TuneError("style inconnu: " + style)
    lead, alt = int(track.get("lead", 10)), int(track.get("alt", track.get("lead", 10)))
    accomp, bass = int(track.get("accomp", 46)), int(track.get("bass", 32))
    low, high = float(track.get("min", 45)), float(track.get("max", 85))
    form_beats = sum(len(tune["parts"][p]["melody"]) * meter for p in tune["form"])
    pass_seconds = form_beats * 60.0 / tempo
    passes = 1
    while passes * pass_seconds < low and (passes + 1) * pass_seconds <= high:
        passes += 1
    total = passes * pass_seconds
    if not 40.0 <= total <= 90.0:
        raise TuneError(f"{track['title']}: duree {total:.1f} s hors de 40 a 90 s")

    ev = Events()
    ev.raw(0, b"\xff\x51\x03" + struct.pack(">I", round(60_000_000 / tempo))[1:])
    # Channels: 0 lead, 1 alternate lead, 2 accompaniment, 3 bass (9 stays drums, unused).
    for ch, prog in ((0, lead), (1, alt), (2, accomp), (3, bass)):
        ev.raw(0, bytes([0xC0 | ch, prog]))
        ev.raw(0, bytes([0xB0 | ch, 7, 100 if ch < 2 else 80]))
        ev.raw(0, bytes([0xB0 | ch, 91, 70]))
    beat = 0.0
    for n in range(passes):
        ch_lead = 0 if n % 2 == 0 else 1
        for name in tune["form"]:
            part = tune["parts"][name]
            for bar, chords in zip(part["melody"], part["chords"]):
                t = beat
                for tok in bar:
                    name_, _, length = tok.partition(":")
                    d = float(length) if length else 1.0
                    if name_ != "r":
                        vel = 72 if abs((t - beat) % meter) < 1e-6 else 64
                        ev.note(ch_lead, t, d, note_number(name_) + transpose, vel)
                    t += d
                share = meter / len(chords)
                for i, c in enumerate(chords):
                    accompany(ev, style, 2, 3, beat + i * share, share, chord_notes(c),
                              transpose, meter)
                beat += meter
    loop_ticks = round(beat * TICKS)
    end_ticks = loop_ticks + round(TAIL_SECONDS * tempo / 60.0 * TICKS)
    return ev.smf(end_ticks), beat * 60.0 / tempo


def fold_loop(raw_wav, out_path, seconds):
    """Keeps exactly the loop's length and mixes what rings on after it into the start."""
    with wave.open(raw_wav, "rb") as w:
        channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
        data = w.readframes(w.getnframes())
    if width != 2 or rate != RATE:
        raise TuneError(f"rendu inattendu: {width * 8} bits, {rate} Hz")
    frame = channels * width
    loop_bytes = round(seconds * RATE) * frame
    body = data[:loop_bytes].ljust(loop_bytes, b"\0")
    tail = data[loop_bytes:]
    tail = tail[:min(len(tail), loop_bytes)]
    if audioop:
        head = audioop.add(body[:len(tail)], tail, 2)
        mixed = head + body[len(tail):]
        peak = audioop.max(mixed, 2)
        gain = min(8.0, 0.8 * 32767 / peak) if peak else 1.0
        mixed = audioop.mul(mixed, 2, gain)
    else:
        import array
        a = array.array("h", body)
        b = array.array("h", tail)
        for i, v in enumerate(b):
            a[i] = max(-32768, min(32767, a[i] + v))
        peak = max(abs(v) for v in a) if a else 0
        gain = min(8.0, 0.8 * 32767 / peak) if peak else 1.0
        mixed = array.array("h", (max(-32768, min(32767, int(v * gain))) for v in a)).tobytes()
    tmp = out_path + ".part"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(mixed)
    os.replace(tmp, out_path)


def render_track(tune, track, out_dir, fluidsynth, soundfont):
    smf, seconds = build_track(tune, track)
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        mid = os.path.join(tmp, "t.mid")
        raw = os.path.join(tmp, "t.wav")
        with open(mid, "wb") as f:
            f.write(smf)
        res = subprocess.run([fluidsynth, "-ni", "-q", "-g", "1.0", "-F", raw, "-r", str(RATE),
                              "-O", "s16", soundfont, mid], stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
        if res.returncode != 0 or not os.path.exists(raw):
            raise TuneError(f"fluidsynth a echoue pour {track['title']}: "
                            f"{res.stderr.decode(errors='replace').strip()}")
        fold_loop(raw, os.path.join(out_dir, track["title"] + ".wav"), seconds)
    return track["title"], seconds


def render_note(pitch, path, fluidsynth, soundfont, lame):
    """One piano note of about two seconds, encoded as MP3 for the music toy."""
    ev = Events()
    ev.raw(0, b"\xff\x51\x03" + struct.pack(">I", 500_000)[1:])
    ev.raw(0, bytes([0xC0, 0]))
    ev.note(0, 0, 3.0, pitch, 96)
    with tempfile.TemporaryDirectory() as tmp:
        mid = os.path.join(tmp, "n.mid")
        raw = os.path.join(tmp, "n.wav")
        with open(mid, "wb") as f:
            f.write(ev.smf(round(4 * TICKS)))
        subprocess.run([fluidsynth, "-ni", "-q", "-g", "0.8", "-F", raw, "-r", str(RATE),
                        "-O", "s16", soundfont, mid], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run([lame, "--quiet", "-b", "128", raw, path + ".part"], check=True)
        os.replace(path + ".part", path)


PIANO_NOTES = {"C6": 84, "D6": 86, "E6": 88, "F6": 89, "G6": 91, "A6": 93, "B6": 95}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tunes", required=True, help="folder of the .tune files")
    ap.add_argument("--out", required=True, help="folder of the tracks (SoundTracks)")
    ap.add_argument("--state", required=True)
    ap.add_argument("--stamp")
    ap.add_argument("--soundfont", default="/usr/share/sounds/sf2/TimGM6mb.sf2")
    ap.add_argument("--fluidsynth", default="fluidsynth")
    ap.add_argument("--lame", default="lame")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 4)
    args = ap.parse_args()

    with open(os.path.abspath(__file__), "rb") as f:
        script = f.read()
    state = load_state(args.state)
    jobs, keys, failures = [], {}, []
    titles = set()
    for name in sorted(os.listdir(args.tunes)):
        if not name.endswith(".tune"):
            continue
        path = os.path.join(args.tunes, name)
        try:
            tune = parse_tune(path)
        except (TuneError, ValueError) as e:
            failures.append(str(e))
            continue
        with open(path, "rb") as f:
            digest = hashlib.sha1(script + f.read())
        for track in tune["tracks"]:
            if track["title"] in titles:
                failures.append("piste en double: " + track["title"])
                continue
            titles.add(track["title"])
            key = digest.copy()
            key.update(json.dumps(track, sort_keys=True).encode())
            keys[track["title"]] = key.hexdigest()
            out = os.path.join(args.out, track["title"] + ".wav")
            if state.get(track["title"]) != keys[track["title"]] or not os.path.exists(out):
                jobs.append((tune, track))
    notes_dir = os.path.join(args.out, "Piano Notes")
    note_jobs = []
    for note, pitch in PIANO_NOTES.items():
        path = os.path.join(notes_dir, note + ".mp3")
        key = hashlib.sha1(script + note.encode()).hexdigest()
        keys["Piano Notes/" + note] = key
        if state.get("Piano Notes/" + note) != key or not os.path.exists(path):
            note_jobs.append((note, pitch, path))
    os.makedirs(notes_dir, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futs = {pool.submit(render_track, tune, track, args.out, args.fluidsynth,
                            args.soundfont): track["title"] for tune, track in jobs}
        for note, pitch, path in note_jobs:
            futs[pool.submit(render_note, pitch, path, args.fluidsynth, args.soundfont,
                             args.lame)] = "Piano Notes/" + note
        for fut in concurrent.futures.as_completed(futs):
            title = futs[fut]
            try:
                fut.result()
                state[title] = keys[title]
            except (TuneError, OSError, subprocess.CalledProcessError, wave.Error) as e:
                failures.append(f"{title}: {e}")
                state.pop(title, None)
    state = {k: v for k, v in state.items() if k in keys}
    save_state(args.state, state)
    made = len(jobs) + len(note_jobs)
    return finish("music", failures, f"{made} piste(s) rendue(s), {len(keys) - made} a jour",
                  args.stamp, len(keys))


if __name__ == "__main__":
    sys.exit(main())
