#!/usr/bin/env python3
"""Writes the game's sound effects and music loop as 16-bit mono WAV files.

Every sound is synthesised here from sine waves and seeded noise, so the output is the same on
every run: python3 tools/make-sounds.py [OUT_DIR] (default assets/Sounds). The files are
committed; run this again only after changing a sound.
"""

import math
import os
import struct
import sys
import wave

RATE = 22050


class Noise:
    """A small linear congruential generator: the same 'random' paper rustle on every machine."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def envelope(t, length, attack, release):
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def tone(freq, length, volume=0.5, attack=0.005, decay=None, partials=((1, 1.0),)):
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        amp = envelope(t, length, attack, min(0.05, length / 4))
        if decay:
            amp *= math.exp(-t / decay)
        s = sum(w * math.sin(2 * math.pi * freq * k * t) for k, w in partials)
        out.append(volume * amp * s)
    return out


def rustle(length, seed, sweep_from, sweep_to, volume=0.4):
    """Paper turning over: noise through a one-pole low-pass whose cut-off sweeps, plus a soft
    body tone following the sweep."""
    noise = Noise(seed)
    out = []
    low = 0.0
    phase = 0.0
    n = int(length * RATE)
    for i in range(n):
        t = i / RATE
        k = i / n
        cutoff = sweep_from + (sweep_to - sweep_from) * k
        alpha = 1 - math.exp(-2 * math.pi * cutoff / RATE)
        low += alpha * (noise.next() - low)
        phase += 2 * math.pi * (cutoff / 8) / RATE
        amp = math.sin(math.pi * k) ** 1.5
        out.append(volume * amp * (0.8 * low * 3 + 0.2 * math.sin(phase)))
    return out


def mix(*tracks):
    length = max(start + len(t) for start, t in tracks)
    out = [0.0] * length
    for start, t in tracks:
        for i, s in enumerate(t):
            out[start + i] += s
    return out


def at(seconds):
    return int(seconds * RATE)


def note(n):
    """Frequency of the MIDI note n."""
    return 440.0 * 2 ** ((n - 69) / 12)


BELL = ((1, 1.0), (2, 0.35), (3, 0.15), (4.2, 0.08))


def button():
    return tone(1400, 0.06, volume=0.45, attack=0.002, decay=0.015, partials=((1, 1.0), (2, 0.3)))


def fold():
    return rustle(0.28, seed=7, sweep_from=2500, sweep_to=700)


def unfold():
    return rustle(0.2, seed=11, sweep_from=800, sweep_to=2800, volume=0.35)


def win():
    notes = [72, 76, 79, 84]
    return mix(*[(at(0.11 * i), tone(note(n), 0.55, volume=0.22, decay=0.25, partials=BELL)) for i, n in enumerate(notes)])


def unlock_theme():
    return mix((0, tone(note(79), 0.5, volume=0.25, decay=0.3, partials=BELL)),
               (at(0.16), tone(note(86), 0.6, volume=0.25, decay=0.35, partials=BELL)))


def fail():
    """A wrong order: two soft notes stepping down with a dull paper thump under them."""
    thump = rustle(0.16, seed=23, sweep_from=600, sweep_to=200, volume=0.5)
    return mix((0, thump),
               (0, tone(note(64), 0.22, volume=0.2, decay=0.12, partials=((1, 1.0), (2, 0.25)))),
               (at(0.14), tone(note(59), 0.4, volume=0.2, decay=0.2, partials=((1, 1.0), (2, 0.25)))))


def music():
    """Eight seconds that loop: a soft pad on two chords and a slow pentatonic melody."""
    beat = 0.5
    length = 16 * beat
    tracks = []
    for bar, chord in enumerate([(57, 60, 64), (53, 57, 60), (55, 59, 62), (52, 55, 59)]):
        for n in chord:
            tracks.append((at(bar * 4 * beat), tone(note(n), 4 * beat, volume=0.06, attack=0.4, partials=((1, 1.0), (2, 0.2)))))
    melody = [69, 72, 74, 76, 74, 72, 69, 67, 69, 72, 76, 79, 76, 74, 72, 69]
    for i, n in enumerate(melody):
        tracks.append((at(i * beat), tone(note(n), beat * 0.95, volume=0.12, decay=0.3, partials=BELL)))
    out = mix(*tracks)[: at(length)]
    # The last notes' tails wrap round to the start, so the loop has no seam.
    tail = mix(*tracks)[at(length):]
    for i, s in enumerate(tail):
        out[i % len(out)] += s
    return out


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s * scale)) * 32767))) for s in samples)
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(frames)


SOUNDS = {
    "Button": button,
    "Fold": fold,
    "UnFold": unfold,
    "Win": win,
    "UnlockTheme": unlock_theme,
    "Fail": fail,
    "Music": music,
}


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "Sounds")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in SOUNDS.items():
        path = os.path.join(out_dir, name + ".wav")
        write(path, make())
        print(path)


if __name__ == "__main__":
    main()
