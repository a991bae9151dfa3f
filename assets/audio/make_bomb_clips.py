#!/usr/bin/env python3
"""Writes the bombs' clips, Beep.wav and Blast.wav, next to this script.

Both are synthesised here (16-bit mono WAV, seeded noise), so running it again gives the
same bytes: a short two-tone electronic beep for the countdown, and a blast made of a low
falling thump under a burst of rumbling noise that darkens as it dies away.
"""

import math
import os
import random
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, rate, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    frames = b"".join(struct.pack("<h", int(round(s / peak * 0.89 * 32767))) for s in samples)
    with wave.open(os.path.join(HERE, name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)


def beep(rate=22050, seconds=0.13):
    out = []
    for n in range(int(rate * seconds)):
        t = n / rate
        attack = min(1.0, t / 0.004)
        release = min(1.0, (seconds - t) / 0.03)
        tone = math.sin(2 * math.pi * 1760 * t) + 0.35 * math.sin(2 * math.pi * 3520 * t)
        out.append(tone * attack * release)
    return out


def blast(rate=11025, seconds=1.3):
    rng = random.Random(1507)
    out = []
    low = 0.0
    phase = 0.0
    for n in range(int(rate * seconds)):
        t = n / rate
        # A thump falling from 95 Hz to 30 Hz.
        freq = 30 + 65 * math.exp(-t * 7)
        phase += 2 * math.pi * freq / rate
        thump = math.sin(phase) * math.exp(-t * 4.5)
        # Noise through a low-pass whose corner falls from about 3 kHz to 200 Hz.
        corner = 200 + 2800 * math.exp(-t * 6)
        k = 1 - math.exp(-2 * math.pi * corner / rate)
        low += k * (rng.uniform(-1, 1) - low)
        rumble = low * 2.2 * (math.exp(-t * 3.2) * min(1.0, t / 0.006))
        crackle = (rng.uniform(-1, 1) if rng.random() < 0.02 else 0.0) * math.exp(-t * 9)
        out.append(thump * 0.9 + rumble + crackle * 0.5)
    return out


if __name__ == "__main__":
    write("Beep.wav", 22050, beep())
    write("Blast.wav", 11025, blast())
