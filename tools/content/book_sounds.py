#!/usr/bin/env python3
"""Makes the picture book's sounds: a call for every animal page, a sound for every vehicle and
a few notes of every instrument, each 0.5 to 3 seconds of OGG Vorbis.

Animal calls and vehicles are synthesised here: a voice is a band-limited sawtooth (or a sine
for whistles and hoots) following a pitch contour, with vibrato, jitter, a subharmonic for
rough throats and breath noise, shaped by three formant filters that glide between vowels.
Other sounds are built from filtered noise, bubbles, clicks, thumps and bells. An animal with
its own recipe in CALLS gets it; any other animal gets the call of its first group in
GROUP_CALLS (a fish bubbles, a bird chirps, an insect buzzes), its pitch and length varied by
its id, so a page added later has a sound without new code. Instruments are played through
the General MIDI sound font by fluidsynth.

Every sound is levelled to the same loudness, its peak kept under -1 dBFS, and encoded by sox.
Only what changed is made again (the key of each output is remembered in the state file).
"""
import argparse
import concurrent.futures
import hashlib
import json
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import types
import unicodedata
import wave

sys.dont_write_bytecode = True  # the build writes nothing into the source tree
import music  # noqa: E402
from build_state import finish, load_state, save_state  # noqa: E402

RATE = 22050
MIN_SECONDS, MAX_SECONDS = 0.5, 3.0
PEAK = 10 ** (-3.0 / 20)  # -3 dBFS: the lossy encoder overshoots by up to about 1 dB
TARGET_RMS = 10 ** (-18.0 / 20)
STEP = 32  # samples between updates of a gliding filter

ANIMAL_DIR = "assets/sounds/animals"
CATEGORY_DIRS = {"vehicules": "assets/sounds/vehicules", "instruments": "assets/sounds/instruments"}
# Picture folders whose files are the vehicle and instrument pages (by normalised file name).
GALLERY_PICTURES = {"vehicules": "assets/Véhicules/Véhicules coloriers/",
                    "instruments": "assets/Musique/Musique colorier/"}


class SoundError(Exception):
    pass


def normalize_key(text):
    """The game's key form: lower case, accents folded, other characters one "_"."""
    text = unicodedata.normalize("NFKD", text.strip().lower())
    text = text.replace("æ", "ae").replace("œ", "oe")
    out = []
    for ch in text:
        if unicodedata.combining(ch):
            continue
        if ("a" <= ch <= "z") or ("0" <= ch <= "9"):
            out.append(ch)
        elif out and out[-1] != "_":
            out.append("_")
    return "".join(out).strip("_")


# ---------------------------------------------------------------- building blocks

def line(points, n, duration, log=False):
    """Per-sample values through (fraction of the duration, value) points."""
    pts = sorted(points)
    if len(pts) == 1:
        return [pts[0][1]] * n
    out = [0.0] * n
    j = 0
    for i in range(n):
        x = i / max(1, n - 1)
        while j < len(pts) - 2 and x > pts[j + 1][0]:
            j += 1
        (x0, y0), (x1, y1) = pts[j], pts[j + 1]
        u = 0.0 if x1 <= x0 else min(1.0, max(0.0, (x - x0) / (x1 - x0)))
        out[i] = y0 * (y1 / y0) ** u if log else y0 + (y1 - y0) * u
    return out


def bandpass(signal, centres, q):
    """Band-pass filter of peak gain 1 whose centre follows `centres` (one value a sample)."""
    out = [0.0] * len(signal)
    x1 = x2 = y1 = y2 = 0.0
    b0 = a1 = a2 = 0.0
    nyq = RATE * 0.45
    for i, x in enumerate(signal):
        if i % STEP == 0:
            f = min(nyq, max(20.0, centres[i]))
            w = 2 * math.pi * f / RATE
            alpha = math.sin(w) / (2 * q)
            a0 = 1 + alpha
            b0, a1, a2 = alpha / a0, -2 * math.cos(w) / a0, (1 - alpha) / a0
        y = b0 * (x - x2) - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out[i] = y
    return out


def lowpass(signal, cutoff):
    """One-pole low-pass: softens noise into rumble."""
    k = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    y, out = 0.0, [0.0] * len(signal)
    for i, x in enumerate(signal):
        y += k * (x - y)
        out[i] = y
    return out


# Formants (Hz) of the vowels the calls glide through; "m" and "n" are closed-mouth hums.
VOWELS = {"a": (800, 1250, 2600), "e": (500, 1800, 2550), "i": (320, 2300, 3000),
          "o": (500, 900, 2450), "u": (330, 780, 2300), "ae": (700, 1700, 2500),
          "m": (260, 1100, 2300), "n": (280, 1700, 2600)}
FORMANT_GAINS = {"m": (1.0, 0.15, 0.05), "n": (1.0, 0.2, 0.08)}


def voice(dur, f0, vowels=(("a",),), fscale=1.0, vib=(0.0, 0.0), jitter=0.01, rough=0.0,
          breath=None, trem=(0.0, 0.0), env=None, pure=False, rng=None, bw=1.0):
    """One voiced syllable. `f0` and `vowels` are (fraction, value) points; `vib` is (rate,
    depth in semitones); `trem` (rate, depth) beats the level; `rough` adds a subharmonic."""
    rng = rng or random.Random(1)
    if breath is None:  # no formant filter tames the noise of a whistle
        breath = 0.02 if pure else 0.1
    n = max(1, int(dur * RATE))
    freqs = line(f0, n, dur, log=True)
    phase = sub = 0.0
    drift = 0.0
    src = [0.0] * n
    for i in range(n):
        t = i / RATE
        if i % 64 == 0:
            drift = 0.9 * drift + jitter * rng.uniform(-1, 1)
        f = freqs[i] * (1 + drift) * 2 ** (vib[1] / 12 * math.sin(2 * math.pi * vib[0] * t))
        dt = f / RATE
        phase += dt
        if phase >= 1.0:
            phase -= 1.0
        sub += dt / 2
        if sub >= 1.0:
            sub -= 1.0
        if pure:
            s = math.sin(2 * math.pi * phase)
            if f < RATE * 0.22:
                s += 0.08 * math.sin(4 * math.pi * phase)
        elif f > 400:
            # A high voice as a sum of its harmonics under Nyquist: the saw's jump would fold
            # its upper harmonics back down as false tones.
            w = 2 * math.pi * phase
            s1, c1 = math.sin(w), math.cos(w)
            sk, ck, s = s1, c1, 0.0
            for k in range(1, max(1, int(RATE * 0.45 / f)) + 1):
                s -= sk / k
                sk, ck = sk * c1 + ck * s1, ck * c1 - sk * s1
            s *= 2 / math.pi
        else:
            s = 2 * phase - 1
            if phase < dt:  # polyBLEP: takes the alias off the saw's jump
                p = phase / dt
                s -= p + p - p * p - 1
            elif phase > 1 - dt:
                p = (phase - 1) / dt
                s -= p * p + p + p + 1
        if rough:
            s *= 1 + rough * math.sin(2 * math.pi * sub)
        if breath:
            s = s * (1 - breath) + breath * rng.uniform(-1.5, 1.5)
        src[i] = s
    if pure:
        out = src
    else:
        points = [(p[0], p[1]) for p in vowels] if len(vowels[0]) == 2 else [(0.0, vowels[0][0])]
        out = [0.0] * n
        for k in range(3):
            centres = line([(x, VOWELS[v][k] * fscale) for x, v in points], n, dur, log=True)
            gain_track = line([(x, FORMANT_GAINS.get(v, (1.0, 0.7, 0.35))[k]) for x, v in points],
                              n, dur)
            q = (5.0, 8.0, 10.0)[k] / bw
            band = bandpass(src, centres, q)
            for i in range(n):
                out[i] += band[i] * gain_track[i]
    level = line(env or [(0, 0), (0.08, 1), (0.8, 0.9), (1, 0)], n, dur)
    for i in range(n):
        a = level[i]
        if trem[1]:
            a *= 1 - trem[1] * 0.5 * (1 + math.sin(2 * math.pi * trem[0] * i / RATE))
        out[i] *= a
    return out


def noise(dur, centre, q=1.0, env=None, rng=None, low=0.0):
    """Band of noise whose centre follows (fraction, Hz) points; `low` mixes in rumble."""
    rng = rng or random.Random(2)
    n = max(1, int(dur * RATE))
    white = [rng.uniform(-1, 1) for _ in range(n)]
    out = bandpass(white, line(centre, n, dur, log=True), q)
    if low:
        rumble = lowpass(white, 150)
        out = [a + low * 4 * b for a, b in zip(out, rumble)]
    level = line(env or [(0, 0), (0.1, 1), (0.6, 0.7), (1, 0)], n, dur)
    return [s * a for s, a in zip(out, level)]


def blip(f0, rise, tau, amp=1.0):
    """One bubble: a sine whose pitch rises as it dies away."""
    n = int(min(0.25, tau * 6) * RATE)
    out, phase = [0.0] * n, 0.0
    for i in range(n):
        t = i / RATE
        phase += f0 * (1 + rise * t) / RATE
        out[i] = amp * math.sin(2 * math.pi * phase) * math.exp(-t / tau) * min(1.0, t / 0.002)
    return out


def click(centre, amp=1.0, rng=None, tau=0.002):
    rng = rng or random.Random(3)
    n = int(tau * 8 * RATE)
    burst = [rng.uniform(-1, 1) * math.exp(-(i / RATE) / tau) for i in range(n)]
    return [amp * 3 * s for s in bandpass(burst, [centre] * n, 2.0)]


def thump(f0=80.0, tau=0.08, amp=1.0):
    n = int(tau * 5 * RATE)
    out, phase = [0.0] * n, 0.0
    for i in range(n):
        t = i / RATE
        phase += f0 * (1 + 1.5 * math.exp(-t / 0.02)) / RATE
        out[i] = amp * math.sin(2 * math.pi * phase) * math.exp(-t / tau)
    return out


def bell(f0, tau=0.5, amp=1.0):
    n = int(tau * 4 * RATE)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        e = math.exp(-t / tau) * min(1.0, t / 0.003)
        out[i] = amp * e * (math.sin(2 * math.pi * f0 * t) +
                            0.4 * math.sin(2 * math.pi * f0 * 2.76 * t) * math.exp(-t / 0.15))
    return out


def series(count, gap, *args, **kw):
    """`count` like syllables `gap` seconds apart (the arguments are those of voice)."""
    m = Mix()
    for k in range(count):
        m.add(k * gap, voice(*args, **kw))
    return m


class Mix:
    def __init__(self):
        self.samples = []

    def add(self, at, part, gain=1.0):
        start = int(at * RATE)
        end = start + len(part)
        if end > len(self.samples):
            self.samples.extend([0.0] * (end - len(self.samples)))
        for i, s in enumerate(part):
            self.samples[start + i] += s * gain
        return self


# ---------------------------------------------------------------- the calls

def moo(r, p=1.0, size=1.0):
    return Mix().add(0, voice(1.7, [(0, 95 * p), (0.25, 128 * p), (0.7, 118 * p), (1, 82 * p)],
                              [(0, "m"), (0.22, "u"), (0.6, "o"), (1, "u")], fscale=0.72 * size,
                              vib=(5, 0.2), rough=0.15, breath=0.12, rng=r,
                              env=[(0, 0), (0.12, 0.6), (0.3, 1), (0.8, 0.9), (1, 0)]))


def bleat(r, p=1.0, quaver=7.5, count=2):
    m = Mix()
    at = 0.0
    for k in range(count):
        d = 0.75 if k == 0 else 0.6
        m.add(at, voice(d, [(0, 330 * p), (0.15, 385 * p), (1, 335 * p)],
                        [(0, "m"), (0.15, "ae"), (1, "e")], fscale=1.05, vib=(quaver, 0.7),
                        trem=(quaver, 0.55), breath=0.2, rough=0.1, rng=r))
        at += d + 0.22
    return m


def meow(r, p=1.0):
    return Mix().add(0, voice(0.95, [(0, 450 * p), (0.35, 760 * p), (0.7, 640 * p),
                                     (1, 420 * p)],
                              [(0, "i"), (0.3, "e"), (0.55, "a"), (1, "u")], fscale=1.3,
                              breath=0.1, vib=(6, 0.3), rng=r,
                              env=[(0, 0), (0.12, 1), (0.75, 0.85), (1, 0)]))


def bark(r, p=1.0, count=2, gap=0.42, dur=0.2):
    return series(count, gap, dur, [(0, 480 * p), (0.3, 620 * p), (1, 340 * p)],
                  [(0, "a"), (1, "o")], rough=0.45, breath=0.45, rng=r,
                  env=[(0, 0), (0.08, 1), (0.45, 0.7), (1, 0)])


def crow(r, p=1.0):
    m = Mix()
    kw = dict(fscale=1.35, rough=0.25, breath=0.25, rng=r)
    m.add(0.00, voice(0.13, [(0, 520 * p), (1, 660 * p)], [(0, "o"), (1, "a")], **kw))
    m.add(0.16, voice(0.13, [(0, 620 * p), (1, 600 * p)], [(0, "a")], **kw))
    m.add(0.32, voice(0.32, [(0, 700 * p), (1, 820 * p)], [(0, "u"), (0.5, "o"), (1, "u")], **kw))
    m.add(0.68, voice(0.95, [(0, 820 * p), (0.4, 780 * p), (1, 540 * p)],
                      [(0, "u"), (0.5, "o"), (1, "u")], vib=(6, 0.5),
                      env=[(0, 0), (0.1, 1), (0.7, 0.8), (1, 0)], **kw))
    return m


def cluck(r, p=1.0):
    m = Mix()
    kw = dict(fscale=1.2, rough=0.3, breath=0.3, rng=r)
    for k in range(3):
        m.add(k * 0.2, voice(0.08, [(0, 520 * p), (1, 470 * p)], [(0, "o")], **kw))
    m.add(0.65, voice(0.4, [(0, 600 * p), (0.4, 820 * p), (1, 700 * p)], [(0, "o"), (1, "e")],
                      **kw))
    return m


def peep(r, p=1.0, count=4):
    return series(count, 0.23, 0.14, [(0, 3200 * p), (0.4, 3600 * p), (1, 2600 * p)],
                  pure=True, rng=r, env=[(0, 0), (0.15, 1), (0.7, 0.8), (1, 0)])


def quack(r, p=1.0, count=3):
    return series(count, 0.3, 0.22, [(0, 330 * p), (0.3, 310 * p), (1, 240 * p)],
                  [(0, "ae"), (1, "a")], fscale=1.15, rough=0.55, breath=0.3, rng=r, bw=1.6,
                  env=[(0, 0), (0.05, 1), (0.5, 0.8), (1, 0)])


def honk(r, p=1.0, count=2, gap=0.45):
    return series(count, gap, 0.3, [(0, 420 * p), (0.2, 480 * p), (1, 400 * p)],
                  [(0, "ae"), (1, "a")], rough=0.45, breath=0.3, rng=r, bw=1.4)


def gobble(r, p=1.0):
    return Mix().add(0, voice(1.0, [(0, 520 * p), (1, 400 * p)], [(0, "o"), (1, "u")],
                              vib=(17, 3.0), trem=(17, 0.8), rough=0.3, breath=0.2, rng=r))


def hoot(r, p=1.0):
    m = Mix()
    env = [(0, 0), (0.2, 1), (0.7, 0.8), (1, 0)]
    f0 = [(0, 390 * p), (0.2, 420 * p), (1, 365 * p)]
    m.add(0.0, voice(0.45, f0, pure=True, breath=0.05, rng=r, env=env))
    m.add(0.75, voice(0.2, f0, pure=True, breath=0.05, rng=r, env=env))
    m.add(1.0, voice(0.55, f0, pure=True, breath=0.05, rng=r, env=env))
    return m


def croak(r, p=1.0):
    m = Mix()
    for at in (0.0, 0.6):
        m.add(at, voice(0.24, [(0, 62 * p), (1, 50 * p)], [(0, "ae"), (1, "u")], rough=0.3,
                        breath=0.1, rng=r, bw=0.8))
        m.add(at + 0.3, voice(0.2, [(0, 58 * p), (1, 46 * p)], [(0, "i"), (1, "a")],
                              rough=0.3, breath=0.1, rng=r, bw=0.8))
    return m


def buzz(r, p=1.0, dur=1.6):
    return Mix().add(0, voice(dur, [(0, 230 * p), (0.3, 255 * p), (0.6, 220 * p),
                                    (1, 240 * p)], [(0, "e"), (0.5, "ae"), (1, "e")],
                              fscale=1.3, vib=(3, 1.0), trem=(11, 0.2), breath=0.15, rng=r,
                              env=[(0, 0), (0.2, 0.8), (0.5, 1), (0.8, 0.6), (1, 0)]))


def roar(r, p=1.0, dur=2.2):
    return Mix().add(0, voice(dur, [(0, 110 * p), (0.25, 190 * p), (0.5, 170 * p),
                                    (1, 80 * p)],
                              [(0, "o"), (0.25, "a"), (0.7, "a"), (1, "o")], fscale=0.75,
                              rough=0.8, breath=0.45, trem=(28, 0.45), jitter=0.03, rng=r,
                              env=[(0, 0), (0.15, 0.8), (0.3, 1), (0.7, 0.8), (1, 0)]))


def growl(r, p=1.0, dur=1.4):
    return Mix().add(0, voice(dur, [(0, 85 * p), (0.4, 105 * p), (1, 80 * p)],
                              [(0, "o"), (0.5, "u"), (1, "o")], fscale=0.65, rough=0.9,
                              breath=0.5, trem=(30, 0.5), jitter=0.04, rng=r,
                              env=[(0, 0), (0.2, 1), (0.8, 0.9), (1, 0)]))


def rasp(r, p=1.0, count=5):
    """A leopard's sawing cough, breath in and out."""
    m = Mix()
    for k in range(count):
        f = (130 if k % 2 == 0 else 105) * p
        m.add(k * 0.38, voice(0.26, [(0, f), (1, f * 0.85)], [(0, "a"), (1, "o")], fscale=0.8,
                              rough=0.8, breath=0.6, trem=(30, 0.4), rng=r))
    return m


def trumpet(r, p=1.0):
    return Mix().add(0, voice(1.3, [(0, 380 * p), (0.1, 520 * p), (0.6, 560 * p),
                                    (1, 430 * p)], [(0, "a"), (1, "ae")], fscale=1.3,
                              vib=(9, 0.6), rough=0.35, breath=0.3, rng=r, bw=1.3,
                              env=[(0, 0), (0.06, 1), (0.8, 0.9), (1, 0)]))


def howl(r, p=1.0):
    return Mix().add(0, voice(2.6, [(0, 330 * p), (0.25, 560 * p), (0.6, 600 * p),
                                    (0.85, 560 * p), (1, 380 * p)],
                              [(0, "u"), (0.3, "o"), (0.8, "o"), (1, "u")], vib=(5, 0.25),
                              breath=0.08, rng=r,
                              env=[(0, 0), (0.12, 0.9), (0.85, 0.8), (1, 0)]))


def neigh(r, p=1.0, snort=True):
    m = Mix().add(0, voice(1.5, [(0, 700 * p), (0.1, 1100 * p), (0.3, 1000 * p),
                                 (0.7, 700 * p), (1, 480 * p)],
                           [(0, "i"), (0.3, "e"), (1, "a")], fscale=1.1, vib=(11, 2.0),
                           trem=(11, 0.5), breath=0.3, rough=0.2, rng=r))
    if snort:
        m.add(1.55, noise(0.28, [(0, 900), (1, 500)], q=0.8, rng=r, low=0.5))
    return m


def bray(r, p=1.0, count=2):
    """Hee-haw: a breathy high breath in, a rough low breath out."""
    m = Mix()
    at = 0.0
    for _ in range(count):
        m.add(at, voice(0.35, [(0, 880 * p), (1, 1000 * p)], [(0, "i")], breath=0.55,
                        rng=r))
        m.add(at + 0.38, voice(0.45, [(0, 260 * p), (1, 200 * p)], [(0, "a"), (1, "o")],
                               rough=0.7, breath=0.3, rng=r))
        at += 0.9
    return m


def oink(r, p=1.0, count=3):
    return series(count, 0.3, 0.18, [(0, 190 * p), (1, 120 * p)], [(0, "o"), (1, "n")],
                  fscale=0.9, rough=0.7, breath=0.45, trem=(35, 0.5), rng=r)


def grunt(r, p=1.0, count=2):
    return series(count, 0.42, 0.28, [(0, 150 * p), (1, 105 * p)], [(0, "o"), (1, "u")],
                  fscale=0.8, rough=0.7, breath=0.5, trem=(30, 0.4), rng=r)


def sniff(r, p=1.0, count=5, thumps=1):
    m = Mix()
    for k in range(count):
        m.add(k * 0.12, noise(0.06, [(0, 3000 * p)], q=1.5, rng=r), 0.8)
    for k in range(thumps):
        m.add(count * 0.12 + 0.15 + k * 0.2, thump(120, 0.06))
    return m


def snuffle(r, p=1.0):
    m = Mix()
    for k in range(8):
        m.add(k * 0.1, noise(0.07, [(0, 900 * p)], q=1.2, rng=r, low=0.3), 0.8)
    m.add(0.9, voice(0.12, [(0, 1800 * p), (1, 2200 * p)], [(0, "i")], rng=r), 0.5)
    return m


def dig(r, p=1.0):
    m = Mix()
    for k in range(6):
        m.add(k * 0.11, noise(0.08, [(0, r.uniform(1400, 2600))], q=1.0, rng=r), 0.7)
    m.add(0.75, voice(0.12, [(0, 2000 * p), (1, 2400 * p)], pure=True, rng=r), 0.6)
    return m


def chatter(r, p=1.0, count=8):
    m = Mix()
    for k in range(count):
        m.add(k * 0.09, voice(0.05, [(0, 3000 * p), (1, 2100 * p)], [(0, "i")], fscale=2.0,
                              rough=0.3, breath=0.2, rng=r))
    m.add(count * 0.09 + 0.1, voice(0.1, [(0, 1200 * p), (1, 900 * p)], [(0, "a")],
                                    fscale=1.6, rough=0.5, breath=0.4, rng=r))
    return m


def chirp(r, p=1.0, count=3):
    """A small bird's song: quick whistled notes falling and rising."""
    m = Mix()
    at = 0.0
    for k in range(count):
        hi = r.uniform(3000, 4200) * p
        m.add(at, voice(0.12, [(0, hi), (0.5, hi * 1.25), (1, hi * 0.8)], pure=True, rng=r))
        at += 0.16
    m.add(at + 0.05, voice(0.35, [(0, 2600 * p), (1, 4200 * p)], pure=True, vib=(25, 1.5),
                           rng=r))
    return m


def squawk(r, p=1.0, count=2):
    return series(count, 0.55, 0.4, [(0, 1100 * p), (0.3, 1400 * p), (1, 900 * p)],
                  [(0, "a"), (1, "ae")], fscale=1.6, rough=0.8, breath=0.55, rng=r)


def hum(r, p=1.0):
    # A giraffe hums at about 92 Hz; the open vowels carry it to a tablet's small speaker.
    return Mix().add(0, voice(1.5, [(0, 92 * p), (1, 90 * p)],
                              [(0, "m"), (0.3, "o"), (0.7, "u"), (1, "m")], fscale=1.1,
                              breath=0.1, rough=0.2, vib=(4, 0.15), rng=r,
                              env=[(0, 0), (0.25, 1), (0.75, 1), (1, 0)]))


def yelp(r, p=1.0, count=3):
    """A zebra's barking bray."""
    m = Mix()
    for k in range(count):
        m.add(k * 0.45, voice(0.14, [(0, 700 * p), (1, 760 * p)], [(0, "i")], breath=0.5,
                              rng=r))
        m.add(k * 0.45 + 0.16, voice(0.22, [(0, 430 * p), (1, 330 * p)], [(0, "a")],
                                     rough=0.5, breath=0.35, rng=r))
    return m


def wheeze(r, p=1.0):
    """A hippo's honking grunts, quicker towards the end."""
    m = Mix()
    at, gap = 0.0, 0.42
    for _ in range(5):
        m.add(at, voice(0.24, [(0, 150 * p), (1, 118 * p)], [(0, "a"), (1, "o")],
                        fscale=0.65, rough=0.6, breath=0.4, rng=r))
        at += gap
        gap *= 0.8
    return m


def snort(r, p=1.0):
    m = Mix()
    m.add(0, noise(0.32, [(0, 600 * p), (1, 400 * p)], q=0.7, rng=r, low=0.6))
    m.add(0.5, noise(0.4, [(0, 550 * p), (1, 350 * p)], q=0.7, rng=r, low=0.6))
    m.add(1.0, grunt(r, p * 0.7, count=1).samples, 0.7)
    return m


def chest(r, p=1.0):
    m = Mix()
    m.add(0.0, voice(0.25, [(0, 250 * p), (1, 300 * p)], [(0, "o")], breath=0.2, rng=r))
    m.add(0.35, voice(0.3, [(0, 300 * p), (1, 360 * p)], [(0, "u")], breath=0.2, rng=r))
    for k in range(8):  # the chest beats: hollow slaps, not a drum's boom
        m.add(0.8 + k * 0.11, thump(170 if k % 2 else 200, 0.05))
        m.add(0.8 + k * 0.11, click(900, 0.5, r))
    return m


def monkey(r, p=1.0):
    m = Mix()
    at = 0.0
    for k in range(6):
        f = (400 + 110 * k) * p
        m.add(at, voice(0.15, [(0, f), (1, f * 1.15)], [(0, "u"), (1, "a")], fscale=1.2,
                        breath=0.2, rng=r))
        at += 0.2 - 0.015 * k
    return m


def bellow(r, p=1.0, dur=1.2):
    m = Mix().add(0, voice(dur, [(0, 62 * p), (1, 50 * p)], [(0, "o"), (1, "u")],
                           fscale=0.6, rough=0.9, breath=0.4, trem=(18, 0.4), rng=r))
    return m


def hiss_bellow(r, p=1.0):
    m = bellow(r, p, 1.2)
    m.add(1.3, noise(0.6, [(0, 3200)], q=0.8, rng=r), 0.6)
    return m


def gurgle(r, p=1.0):
    return Mix().add(0, voice(1.5, [(0, 95 * p), (0.5, 110 * p), (1, 80 * p)],
                              [(0, "o"), (1, "u")], fscale=0.7, rough=0.9, breath=0.5,
                              trem=(9, 0.7), jitter=0.05, rng=r))


def hop(r, p=1.0):
    m = Mix()
    for k in range(3):
        m.add(k * 0.25, noise(0.08, [(0, 1500 * p)], q=1.2, rng=r), 0.7)
    for k in range(3):
        m.add(0.85 + k * 0.28, thump(130, 0.06), 0.5)
    return m


def snore(r, p=1.0):
    """A koala's bellow: a snoring breath in, a deep belch out."""
    m = Mix()
    for at in (0.0, 1.0):
        m.add(at, noise(0.4, [(0, 500), (1, 900)], q=0.8, rng=r, low=0.4), 0.7)
        m.add(at + 0.45, voice(0.45, [(0, 60 * p), (1, 48 * p)], [(0, "o")], fscale=0.6,
                               rough=0.9, breath=0.4, trem=(25, 0.5), rng=r))
    return m


def sparkle(r, p=1.0, tau=0.35):
    m = Mix()
    for k, f in enumerate((1047, 1319, 1568, 2093)):
        m.add(k * 0.14, bell(f * p, tau), 0.6)
    return m


def unicorn(r, p=1.0):
    m = neigh(r, p * 1.15, snort=False)
    m.add(1.2, sparkle(r, tau=0.22).samples, 0.7)
    return m


def seal_bark(r, p=1.0):
    return series(3, 0.32, 0.2, [(0, 360 * p), (1, 270 * p)], [(0, "a"), (1, "o")],
                  rough=0.6, breath=0.35, rng=r)


def whale(r, p=1.0):
    return Mix().add(0, voice(2.6, [(0, 200 * p), (0.4, 420 * p), (0.7, 380 * p),
                                    (1, 160 * p)], [(0, "u"), (0.5, "o"), (1, "u")],
                              fscale=0.6, breath=0.05, vib=(3, 0.3), rng=r,
                              env=[(0, 0), (0.2, 1), (0.8, 0.8), (1, 0)]))


def whistle(r, p=1.0, clicks=20):
    m = Mix()
    m.add(0, voice(0.55, [(0, 4000 * p), (0.6, 7500 * p), (1, 6000 * p)], pure=True, rng=r))
    for k in range(clicks):
        m.add(0.65 + k * 0.025, click(3500, 0.6, r))
    m.add(0.65 + clicks * 0.025 + 0.1,
          voice(0.45, [(0, 5500 * p), (1, 8000 * p)], pure=True, rng=r))
    return m


def pulsed_call(r, p=1.0):
    m = Mix()
    m.add(0, voice(0.8, [(0, 900 * p), (0.6, 1500 * p), (1, 1100 * p)], [(0, "i")],
                   fscale=2.0, rough=0.6, trem=(60, 0.6), breath=0.1, rng=r))
    m.add(0.95, voice(0.5, [(0, 2500 * p), (1, 3500 * p)], pure=True, rng=r), 0.7)
    return m


def canary(r, p=1.0):
    m = Mix()
    for k in range(6):
        f = r.uniform(1500, 4000) * p
        m.add(k * 0.2, voice(0.14, [(0, f), (1, f * r.uniform(0.7, 1.4))], pure=True, rng=r))
    return m


def bubbles(r, p=1.0, count=9, dur=1.4, low=350.0, high=1300.0):
    m = Mix()
    for _ in range(count):
        m.add(r.uniform(0, dur - 0.2), blip(r.uniform(low, high) * p, r.uniform(2, 6),
                                             r.uniform(0.012, 0.035)), r.uniform(0.4, 1.0))
    m.add(0, noise(dur, [(0, 700)], q=0.5, rng=r, env=[(0, 0), (0.2, 1), (1, 0)]), 0.04)
    return m


def swoosh(r, p=1.0):
    m = Mix().add(0, noise(1.2, [(0, 300 * p), (0.5, 900 * p), (1, 250 * p)], q=0.9, rng=r,
                           env=[(0, 0), (0.5, 1), (1, 0)]))
    m.add(0.9, bubbles(r, p, count=4, dur=0.6).samples, 0.5)
    return m


def squirt(r, p=1.0):
    m = Mix().add(0, noise(0.45, [(0, 1500 * p), (1, 600 * p)], q=0.7, rng=r,
                           env=[(0, 0), (0.05, 1), (1, 0)]))
    m.add(0.4, bubbles(r, p, count=7, dur=0.9).samples, 0.8)
    return m


def snaps(r, p=1.0, count=6, crackle=False):
    m = Mix()
    for k in range(count):
        at = r.uniform(0, 1.2) if crackle else k * 0.17
        m.add(at, click(r.uniform(2500, 4000) * p, 1.0, r, tau=0.0015 if crackle else 0.003))
    m.add(0.3, bubbles(r, p, count=3, dur=0.8).samples, 0.4)
    return m


def clap_shell(r, p=1.0):
    m = bubbles(r, p, count=5, dur=0.8)
    m.add(0.9, thump(140 * p, 0.04))
    m.add(0.9, click(1800, 0.8, r))
    return m


def zap(r, p=1.0):
    m = Mix().add(0, voice(0.7, [(0, 100 * p), (1, 120 * p)], [(0, "i")], fscale=2.0,
                           rough=0.5, breath=0.3, rng=r, env=[(0, 0), (0.02, 1), (1, 0)]))
    for _ in range(12):
        m.add(r.uniform(0, 0.7), click(r.uniform(3000, 6000), 0.8, r, tau=0.001))
    m.add(0.8, bubbles(r, p, count=5, dur=0.7).samples, 0.6)
    return m


def deep(r, p=1.0):
    m = Mix().add(0, voice(1.8, [(0, 45 * p), (0.5, 55 * p), (1, 40 * p)], [(0, "o"), (1, "u")],
                           fscale=0.5, rough=0.9, breath=0.5, trem=(12, 0.4), rng=r))
    m.add(0.5, bubbles(r, p, count=8, dur=1.6, low=150, high=450).samples, 1.2)
    return m


def flutter(r, p=1.0, dur=1.2):
    return Mix().add(0, noise(dur, [(0, 1300 * p)], q=0.7, rng=r,
                              env=[(x / 24, (0.2 + 0.8 * (k % 2)) * math.sin(math.pi * x / 24))
                                   for k, x in enumerate(range(25))]))


def squelch(r, p=1.0):
    m = Mix()
    for k in range(3):
        m.add(k * 0.35, blip(r.uniform(300, 480) * p, 3, 0.05))
    m.add(0, noise(1.2, [(0, 500)], q=0.6, rng=r, env=[(0, 0), (0.3, 1), (1, 0)]), 0.15)
    return m


def slap_whine(r, p=1.0):
    m = Mix().add(0, thump(110, 0.06))
    m.add(0, noise(0.5, [(0, 1500), (1, 700)], q=0.6, rng=r, env=[(0, 0), (0.02, 1), (1, 0)]))
    m.add(0.7, voice(0.35, [(0, 900 * p), (1, 1100 * p)], [(0, "n")], fscale=1.5, rng=r), 0.8)
    return m


def squeak_splash(r, p=1.0):
    m = Mix()
    for k in range(3):
        m.add(k * 0.22, voice(0.12, [(0, 2000 * p), (1, 2500 * p)], [(0, "i")], fscale=1.8,
                              breath=0.1, rng=r))
    m.add(0.8, noise(0.4, [(0, 1500), (1, 700)], q=0.6, rng=r, env=[(0, 0), (0.02, 1), (1, 0)]),
          0.6)
    return m


def swim_bubbles(r, p=1.0):
    m = bubbles(r, p, count=6, dur=1.2, low=250, high=700)
    m.add(0, noise(0.6, [(0, 400), (1, 800)], q=0.8, rng=r), 0.4)
    return m


def soft_bubbles(r, p=1.0):
    return bubbles(r, p, count=6, dur=1.3, low=800, high=1800)


CALL_KINDS = {name: fn for name, fn in globals().items()
              if isinstance(fn, types.FunctionType) and fn.__code__.co_varnames[:1] == ("r",)}

# The animals whose call we know: kind and its settings.
CALLS = {
    "vache": ("moo", {}), "cochon": ("oink", {}), "mouton": ("bleat", {}),
    "chevre": ("bleat", {"p": 1.25, "quaver": 9}), "cheval": ("neigh", {}),
    "ane": ("bray", {}), "poule": ("cluck", {}), "coq": ("crow", {}), "poussin": ("peep", {}),
    "canard": ("quack", {}), "dinde": ("gobble", {}), "oie": ("honk", {}),
    "lapin": ("sniff", {}), "chien": ("bark", {}), "chat": ("meow", {}), "taupe": ("dig", {}),
    "abeille": ("buzz", {}), "renard": ("bark", {"p": 1.7, "count": 3, "gap": 0.28}),
    "ours": ("growl", {}), "cerf": ("bellow", {"p": 1.9, "dur": 1.4}),
    "herisson": ("snuffle", {}), "ecureuil": ("chatter", {}), "hibou": ("hoot", {}),
    "loup": ("howl", {}), "blaireau": ("grunt", {"p": 1.2}), "castor": ("slap_whine", {}),
    "loutre": ("squeak_splash", {}), "papillon": ("flutter", {}),
    "coccinelle": ("buzz", {"p": 1.7, "dur": 0.9}), "escargot": ("squelch", {}),
    "grenouille": ("croak", {}), "lion": ("roar", {}), "elephant": ("trumpet", {}),
    "girafe": ("hum", {}), "zebre": ("yelp", {}), "hippopotame": ("wheeze", {}),
    "rhinoceros": ("snort", {}), "leopard": ("rasp", {}), "gorille": ("chest", {}),
    "singe": ("monkey", {}), "flamant_rose": ("honk", {"p": 0.85, "count": 3, "gap": 0.32}),
    "perroquet": ("squawk", {}), "crocodile": ("hiss_bellow", {}), "chameau": ("gurgle", {}),
    "kangourou": ("hop", {}), "tigre": ("roar", {"p": 0.9, "dur": 1.8}),
    "licorne": ("unicorn", {}), "koala": ("snore", {}), "panda": ("bleat", {"p": 0.8,
                                                                            "count": 1}),
    "ours_polaire": ("growl", {"p": 0.9, "dur": 1.6}), "pingouin": ("bray", {"p": 1.3}),
    "phoque": ("seal_bark", {}), "requin": ("swoosh", {}), "baleine": ("whale", {}),
    "dauphin": ("whistle", {}), "orque": ("pulsed_call", {}),
    "narval": ("whistle", {"p": 0.5, "clicks": 30}), "beluga": ("canary", {}),
    "tortue": ("swim_bubbles", {}), "meduse": ("soft_bubbles", {}), "calamar": ("squirt", {}),
    "poulpe": ("squirt", {"p": 0.8}), "crabe": ("snaps", {}), "homard": ("snaps", {"p": 0.8}),
    "crevette": ("snaps", {"count": 25, "crackle": True}), "huitre": ("clap_shell", {}),
    "hippocampe": ("snaps", {"p": 1.3, "count": 4}), "raie": ("swoosh", {"p": 1.2}),
    "raie_manta": ("swoosh", {"p": 0.8}), "anguille_electrique": ("zap", {}),
    "kraken": ("deep", {}), "poisson_globe": ("bubbles", {"low": 200, "high": 600}),
    "piranha": ("snaps", {"p": 1.1, "count": 5}),
}
# Any other animal: the call of its first group found here, in the record's group order.
GROUP_CALLS = {"aquatic": "bubbles", "bird": "chirp", "insect": "buzz", "farm": "bleat",
               "forest": "grunt", "savanna": "growl", "polar": "growl", "fantasy": "sparkle"}
DEFAULT_CALL = "grunt"


def call_for(animal):
    """(kind, settings) of an animal record: its own recipe, else its group's call at a pitch
    drawn from its id (0.85 to 1.2 times), so two new fish do not sound alike."""
    animal_id = str(animal.get("id", "")).strip()
    if animal_id in CALLS:
        return CALLS[animal_id]
    groups = animal.get("groups")
    if not isinstance(groups, list):
        groups = []
    groups = [str(g).strip().lower() for g in groups] + [str(animal.get("group", "")).lower()]
    kind = next((GROUP_CALLS[g] for g in groups if g in GROUP_CALLS), DEFAULT_CALL)
    digest = int(hashlib.sha1(animal_id.encode()).hexdigest()[:8], 16)
    return kind, {"p": round(0.85 + 0.35 * (digest % 1000) / 999, 3)}


# ---------------------------------------------------------------- vehicles

def two_tone(r, low, high, count=4, each=0.3):
    m = Mix()
    for k in range(count):
        f = high if k % 2 == 0 else low
        m.add(k * each, voice(each, [(0, f)], [(0, "ae")], fscale=1.5, breath=0.02, rng=r,
                              jitter=0.0, env=[(0, 0), (0.05, 1), (0.9, 1), (1, 0)]))
    return m


def siren(r):
    return Mix().add(0, voice(2.4, [(0, 600), (0.25, 1100), (0.5, 600), (0.75, 1100),
                                    (1, 650)], [(0, "ae")], fscale=1.5, breath=0.02, jitter=0,
                              rng=r, env=[(0, 0), (0.05, 1), (0.95, 1), (1, 0)]))


def engine_run(r, start, end, dur, brightness=1.0):
    """An engine's firing pulses: a low rough voice whose rate follows the revs."""
    return voice(dur, [(0, start), (0.4, end), (1, end * 0.9)], [(0, "o"), (1, "a")],
                 fscale=0.6 * brightness, rough=0.6, breath=0.4, trem=(start / 2, 0.3),
                 jitter=0.02, rng=r, env=[(0, 0), (0.1, 1), (0.85, 0.9), (1, 0)])


def horn(r, f, dur, at=0.0, m=None):
    m = m or Mix()
    m.add(at, voice(dur, [(0, f)], [(0, "a")], fscale=1.2, breath=0.03, jitter=0.002, rng=r,
                    env=[(0, 0), (0.05, 1), (0.9, 1), (1, 0)]), 0.8)
    m.add(at, voice(dur, [(0, f * 1.26)], [(0, "a")], fscale=1.2, breath=0.03, jitter=0.002,
                    rng=r, env=[(0, 0), (0.05, 1), (0.9, 1), (1, 0)]), 0.6)
    return m


def vehicle_sound(vid, r):
    if vid == "ambulance":
        return siren(r)
    if vid == "camion_pompiers":
        return two_tone(r, 435, 580, count=6, each=0.4)  # the fire engine's two notes
    if vid == "avion":
        m = Mix().add(0, noise(2.6, [(0, 400), (0.5, 1500), (1, 300)], q=0.5, rng=r, low=0.6,
                               env=[(0, 0), (0.5, 1), (1, 0)]))
        m.add(0, voice(2.6, [(0, 2600), (0.5, 2400), (1, 1700)], pure=True, rng=r,
                       env=[(0, 0), (0.5, 1), (1, 0)]), 0.25)
        return m
    if vid == "bateau":
        m = Mix().add(0, voice(1.6, [(0, 110)], [(0, "o")], fscale=0.8, breath=0.05,
                               rough=0.1, rng=r, env=[(0, 0), (0.08, 1), (0.85, 1), (1, 0)]))
        m.add(1.7, noise(0.9, [(0, 500), (0.5, 900), (1, 400)], q=0.5, rng=r,
                         env=[(0, 0), (0.5, 1), (1, 0)]), 0.3)
        return m
    if vid == "camion":
        m = Mix().add(0, engine_run(r, 28, 40, 1.5, 0.8))
        return horn(r, 220, 0.6, at=1.6, m=m)
    if vid == "fusee":
        return Mix().add(0, noise(2.6, [(0, 250), (1, 1200)], q=0.4, rng=r, low=1.0,
                                  env=[(0, 0), (0.15, 0.6), (0.7, 1), (1, 0)]))
    if vid == "sous_marin":
        m = Mix()
        for at in (0.0, 1.2):
            m.add(at, bell(1050, 0.3))
            m.add(at + 0.35, bell(1050, 0.2), 0.3)
        m.add(0.5, bubbles(r, 1.0, count=6, dur=1.0, low=250, high=700).samples, 0.6)
        return m
    if vid == "taxi":
        m = horn(r, 400, 0.18)
        return horn(r, 400, 0.35, at=0.3, m=m)
    if vid == "voilier":
        m = Mix().add(0, noise(2.4, [(0, 400), (0.5, 700), (1, 350)], q=0.6, rng=r,
                               env=[(0, 0), (0.4, 1), (0.7, 0.6), (1, 0)]))
        m.add(0.8, noise(0.5, [(0, 250)], q=0.6, rng=r, low=0.5), 0.5)
        return m
    # voiture, and any vehicle added later: an engine starting, then a short horn.
    m = Mix().add(0, engine_run(r, 24, 70, 1.6))
    return horn(r, 420, 0.3, at=1.75, m=m)


# ---------------------------------------------------------------- instruments

# General MIDI program (or a drum note on channel 10) and the notes to play as
# (start beat, MIDI note, beats); 0.25 s a beat.
INSTRUMENTS = {
    "accordeon": (21, [(0, 60, 1), (1, 64, 1), (2, 67, 1), (3, 72, 2.5)]),
    "flute": (73, [(0, 79, 1), (1, 81, 1), (2, 83, 1), (3, 86, 2.5)]),
    "guitare": (24, [(0, 48, 6), (0.25, 55, 6), (0.5, 60, 6), (0.75, 64, 6), (3, 67, 3)]),
    "maracas": ("drum", [(k * 0.5, 70, 0.25) for k in range(8)]),
    "piano": (0, [(0, 60, 1), (1, 64, 1), (2, 67, 1), (3, 72, 3)]),
    "saxophone": (65, [(0, 62, 1), (1, 65, 1), (2, 69, 1), (3, 72, 2.5)]),
    "tambourin": ("drum", [(k * 0.5, 54, 0.25) for k in range(7)] + [(4, 54, 1)]),
    "trompette": (56, [(0, 67, 0.75), (0.75, 72, 0.75), (1.5, 76, 0.75), (2.25, 79, 3)]),
    "violon": (40, [(0, 76, 1), (1, 74, 1), (2, 72, 1), (3, 79, 2.5)]),
    "xylophone": (13, [(0, 72, 1), (1, 76, 1), (2, 79, 1), (3, 84, 2)]),
}
DEFAULT_INSTRUMENT = (0, INSTRUMENTS["piano"][1])
BEAT_SECONDS = 0.25
INSTRUMENT_SECONDS = 2.2


def midi_file(program, notes):
    """A one-track Standard MIDI File at 240 beats a minute."""
    ev = music.Events()
    ev.raw(0, b"\xff\x51\x03" + struct.pack(">I", 250_000)[1:])
    ch = 9 if program == "drum" else 0
    if ch == 0:
        ev.raw(0, bytes([0xC0, program]))
    ev.raw(0, bytes([0xB0 | ch, 91, 40]))
    for start, note, beats in notes:
        ev.note(ch, start, beats, note, 100)
    return ev.smf(round(max(s + b for s, _, b in notes) * music.TICKS))


def instrument_samples(iid, fluidsynth, soundfont):
    program, notes = INSTRUMENTS.get(iid, DEFAULT_INSTRUMENT)
    with tempfile.TemporaryDirectory() as tmp:
        mid, raw = os.path.join(tmp, "i.mid"), os.path.join(tmp, "i.wav")
        with open(mid, "wb") as f:
            f.write(midi_file(program, notes))
        res = subprocess.run([fluidsynth, "-ni", "-q", "-g", "0.8", "-F", raw, "-r", str(RATE),
                              "-O", "s16", soundfont, mid], stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
        if res.returncode != 0 or not os.path.exists(raw):
            raise SoundError(f"fluidsynth a echoue pour {iid}: "
                             f"{res.stderr.decode(errors='replace').strip()}")
        with wave.open(raw, "rb") as w:
            channels, data = w.getnchannels(), w.readframes(w.getnframes())
    values = struct.unpack("<%dh" % (len(data) // 2), data)
    mono = [sum(values[i:i + channels]) / (channels * 32768.0)
            for i in range(0, len(values), channels)]
    n = int(INSTRUMENT_SECONDS * RATE)
    mono = (mono + [0.0] * n)[:n]
    fade = int(0.3 * RATE)
    for i in range(fade):
        mono[n - fade + i] *= 1 - i / fade
    return mono


# ---------------------------------------------------------------- finishing and writing

def finish_samples(samples, name):
    """Takes off the DC, cuts trailing silence, fades the ends and levels the sound."""
    if not samples:
        raise SoundError(f"{name}: son vide")
    mean, y, prev, out = 0.0, 0.0, 0.0, [0.0] * len(samples)
    k = math.exp(-2 * math.pi * 30 / RATE)
    for i, x in enumerate(samples):  # high-pass at 30 Hz
        y = k * (y + x - prev)
        prev = x
        out[i] = y
    peak = max(abs(s) for s in out)
    if peak <= 0:
        raise SoundError(f"{name}: son muet")
    end = len(out)
    while end > 0 and abs(out[end - 1]) < peak * 0.003:
        end -= 1
    out = out[:end + int(0.04 * RATE)]
    ramp = int(0.004 * RATE)
    for i in range(min(ramp, len(out))):
        out[i] *= i / ramp
        out[-1 - i] *= i / ramp
    rms = math.sqrt(sum(s * s for s in out) / len(out))
    gain = min(PEAK / peak, TARGET_RMS / rms if rms > 0 else PEAK / peak)
    seconds = len(out) / RATE
    if not MIN_SECONDS <= seconds <= MAX_SECONDS:
        raise SoundError(f"{name}: {seconds:.2f} s hors de {MIN_SECONDS} a {MAX_SECONDS} s")
    return [s * gain for s in out]


def write_ogg(samples, path, sox):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "s.wav")
        with wave.open(raw, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(struct.pack("<%dh" % len(samples),
                                      *(int(max(-1.0, min(1.0, s)) * 32767) for s in samples)))
        part = path + ".part"
        res = subprocess.run([sox, "-q", raw, "-t", "ogg", "-C", "3", part],
                             stderr=subprocess.PIPE)
        if res.returncode != 0:
            raise SoundError(f"sox a echoue pour {path}: "
                             f"{res.stderr.decode(errors='replace').strip()}")
        os.replace(part, path)


def render(job, sox, fluidsynth, soundfont):
    """Makes one output; `job` is (category, id, recipe, path)."""
    category, sid, recipe, path = job
    rng = random.Random(sid)
    if category == "animaux":
        kind, settings = recipe
        samples = CALL_KINDS[kind](rng, **settings).samples
    elif category == "vehicules":
        samples = vehicle_sound(sid, rng).samples
    else:
        samples = instrument_samples(sid, fluidsynth, soundfont)
    write_ogg(finish_samples(samples, sid), path, sox)
    return path


def page_ids(source):
    """The animal page ids of the page source, in order (the first word of each block)."""
    ids, in_block = [], False
    with open(source, encoding="utf-8") as f:
        for raw in f:
            text = raw.strip()
            if text.startswith("#"):
                continue
            if not text:
                in_block = False
            elif not in_block:
                ids.append(text.split()[0])
                in_block = True
    return ids


def gallery_ids(manifest):
    """Vehicle and instrument ids: the normalised names of their coloured pictures."""
    out = {key: [] for key in GALLERY_PICTURES}
    with open(manifest, encoding="utf-8") as f:
        for raw in f:
            fields = raw.split(None, 4)
            if len(fields) < 5 or raw.lstrip().startswith("#"):
                continue
            path = fields[4].strip()
            for key, folder in GALLERY_PICTURES.items():
                if path.startswith(folder):
                    sid = normalize_key(os.path.splitext(os.path.basename(path))[0])
                    if sid and sid not in out[key]:
                        out[key].append(sid)
    return out


def plan(pages_source, animals_path, manifest):
    """Every sound to make: [(category, id, recipe, relative path)]."""
    with open(animals_path, encoding="utf-8") as f:
        records = {str(a.get("id", "")).strip(): a for a in json.load(f).get("animals", [])}
    jobs = []
    for pid in page_ids(pages_source):
        recipe = call_for(records.get(pid, {"id": pid}))
        if recipe[0] not in CALL_KINDS:
            raise SoundError(f"{pid}: cri inconnu: {recipe[0]}")
        jobs.append(("animaux", pid, recipe, f"{ANIMAL_DIR}/{pid}.ogg"))
    for key, ids in gallery_ids(manifest).items():
        for sid in ids:
            recipe = INSTRUMENTS.get(sid, DEFAULT_INSTRUMENT) if key == "instruments" else sid
            jobs.append((key, sid, recipe, f"{CATEGORY_DIRS[key]}/{sid}.ogg"))
    return jobs


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--pages", required=True, help="the animal page source (discover/animaux.txt)")
    ap.add_argument("--animals", required=True, help="the animal data file")
    ap.add_argument("--manifest", required=True, help="the picture manifest")
    ap.add_argument("--out", required=True, help="built resource folder")
    ap.add_argument("--state", required=True)
    ap.add_argument("--stamp")
    ap.add_argument("--sox", default="sox")
    ap.add_argument("--fluidsynth", default="fluidsynth")
    ap.add_argument("--soundfont", default="/usr/share/sounds/sf2/TimGM6mb.sf2")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 4)
    args = ap.parse_args()

    script = b""
    for source in (os.path.abspath(__file__), music.__file__):  # the MIDI writer is music's
        with open(source, "rb") as f:
            script += f.read()
    try:
        jobs = plan(args.pages, args.animals, args.manifest)
    except (SoundError, OSError, ValueError) as e:
        return finish("book_sounds", [str(e)], "", None, 0)
    state = load_state(args.state)
    keys, todo, failures = {}, [], []
    for job in jobs:
        key = hashlib.sha1(script + json.dumps(job, sort_keys=True).encode()).hexdigest()
        keys[job[3]] = key
        if state.get(job[3]) != key or not os.path.exists(os.path.join(args.out, job[3])):
            todo.append(job)
    # Sounds of pages that are gone leave with them.
    for folder in [ANIMAL_DIR] + list(CATEGORY_DIRS.values()):
        full = os.path.join(args.out, folder)
        if os.path.isdir(full):
            for name in os.listdir(full):
                if name.endswith(".ogg") and f"{folder}/{name}" not in keys:
                    os.remove(os.path.join(full, name))
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futs = {pool.submit(render, (c, i, r, os.path.join(args.out, p)), args.sox,
                            args.fluidsynth, args.soundfont): p for c, i, r, p in todo}
        for fut in concurrent.futures.as_completed(futs):
            rel = futs[fut]
            try:
                fut.result()
                state[rel] = keys[rel]
            except (SoundError, OSError, wave.Error) as e:
                failures.append(f"{rel}: {e}")
                state.pop(rel, None)
    save_state(args.state, {k: v for k, v in state.items() if k in keys})
    return finish("book_sounds", failures, f"{len(todo)} son(s) fait(s), "
                  f"{len(keys) - len(todo)} a jour", args.stamp, len(keys))


if __name__ == "__main__":
    sys.exit(main())
