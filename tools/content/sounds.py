#!/usr/bin/env python3
"""Makes the short interface sounds: the soft click every button and card gives when pressed.

A click is a few milliseconds of rising level and then a quick fall, of two soft sine tones a
fifth apart, so it reads as a gentle "tock" rather than a beep. Written as 16-bit mono WAV.
"""
import argparse
import math
import os
import struct
import sys
import wave

RATE = 44100


def click(seconds=0.07, low=660.0, high=990.0, level=0.32):
    frames = []
    n = int(RATE * seconds)
    for i in range(n):
        t = i / RATE
        attack = min(1.0, t / 0.003)
        decay = math.exp(-t / 0.016)
        s = (0.7 * math.sin(2 * math.pi * low * t) + 0.3 * math.sin(2 * math.pi * high * t))
        frames.append(int(max(-1.0, min(1.0, s * attack * decay * level)) * 32767))
    return frames


def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".part"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="built resource folder")
    args = ap.parse_args()
    try:
        write(os.path.join(args.out, "sounds", "ui", "tap.wav"), click())
    except OSError as e:
        print("content: son impossible a ecrire: " + str(e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
