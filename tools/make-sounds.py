#!/usr/bin/env python3
"""Makes the game's sound effects and its music loop, and ships them as Ogg Vorbis.

Every sound is synthesised here from sine waves and seeded noise, so the output is the same on
every run. The build runs it (src/platform/Desktop.cmake):

    python3 tools/make-sounds.py OUT_DIR          OUT_DIR/NAME.ogg, encoded with oggenc (vorbis-tools)
    python3 tools/make-sounds.py --wav OUT_DIR    OUT_DIR/NAME.wav, 16-bit mono PCM, to listen to or inspect

The music needs numpy (Debian's python3-numpy): 84 s of samples are too many for plain loops.
"""

import math
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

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

# ---- the music ----------------------------------------------------------------------------------
# A calm piece of 28 bars at 80 beats a minute (84 s) in F major: A (8 bars), B (8 bars, higher
# melody, an arpeggio and a brush on paper), A' (the first theme varied, with echoes) and a coda of
# long bell notes that leads back to A. Written into one buffer whose end wraps round to its start
# (note tails and the room's reverberation included), so the file loops without a seam.

MUSIC_BEAT = 0.75
MUSIC_BAR = 4 * MUSIC_BEAT

CHORDS = {  # pad voicing, bass note
    "F": ([53, 57, 60, 64], 41),
    "C/E": ([52, 55, 60, 62], 40),
    "Dm7": ([53, 57, 60, 62], 38),
    "Bb": ([53, 58, 62, 65], 46),
    "F/A": ([53, 57, 60, 65], 45),
    "Gm7": ([53, 55, 58, 62], 43),
    "Bbmaj7": ([53, 57, 58, 62], 46),
    "Csus4": ([53, 55, 60, 62], 36),
    "C": ([52, 55, 60, 64], 36),
}
A_CHORDS = ["F", "C/E", "Dm7", "Bb", "F/A", "Gm7", "Bbmaj7", ("Csus4", "C")]
B_CHORDS = ["Dm7", "Bb", "F", "C/E", "Dm7", "Bb", "Gm7", "C"]
CODA_CHORDS = ["Bb", "F/A", "Gm7", ("Csus4", "C")]

# Per bar: (beat, MIDI note, beats long).
A_MELODY = [
    [(0, 72, 1.5), (1.5, 69, 0.5), (2, 67, 1), (3, 65, 1)],
    [(0, 67, 1.5), (1.5, 69, 0.5), (2, 72, 2)],
    [(0, 74, 1), (1, 72, 1), (2, 69, 1.5), (3.5, 72, 0.5)],
    [(0, 70, 2), (2, 69, 1), (3, 67, 1)],
    [(0, 72, 1.5), (1.5, 74, 0.5), (2, 77, 1.5), (3.5, 76, 0.5)],
    [(0, 74, 1), (1, 72, 1), (2, 70, 1), (3, 69, 1)],
    [(0, 69, 1), (1, 70, 1), (2, 72, 2)],
    [(0, 67, 3)],
]
B_MELODY = [
    [(0, 77, 1), (1, 76, 0.5), (1.5, 74, 1.5), (3, 69, 1)],
    [(0, 74, 2), (2, 72, 1), (3, 70, 1)],
    [(0, 72, 1), (1, 69, 1), (2, 72, 1), (3, 77, 1)],
    [(0, 76, 3), (3, 72, 1)],
    [(0, 77, 1), (1, 79, 0.5), (1.5, 77, 1.5), (3, 74, 1)],
    [(0, 74, 1.5), (1.5, 72, 0.5), (2, 70, 2)],
    [(0, 70, 1), (1, 72, 1), (2, 74, 1), (3, 70, 1)],
    [(0, 72, 2), (2, 67, 2)],
]
A2_MELODY = A_MELODY[:4] + [
    [(0, 72, 1), (1, 77, 1), (2, 76, 1), (3, 74, 1)],
    [(0, 72, 1.5), (1.5, 70, 0.5), (2, 69, 2)],
    [(0, 70, 1), (1, 69, 1), (2, 67, 1), (3, 69, 1)],
    [(0, 65, 2), (2, 67, 2)],
]
CODA_MELODY = [[(0, 74, 4)], [(0, 72, 4)], [(0, 70, 2), (2, 69, 2)], [(0, 67, 4)]]


def _place(buf, start, signal):
    """Adds `signal` into the loop buffer from sample `start`, wrapping past the end."""
    n = len(buf)
    pos = start % n
    i = 0
    while i < len(signal):
        take = min(len(signal) - i, n - pos)
        buf[pos:pos + take] += signal[i:i + take]
        i += take
        pos = 0


def _times(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def _release(t, held, release):
    """1 while the note is held, then an exponential release."""
    return np.where(t < held, 1.0, np.exp(-np.maximum(t - held, 0.0) / release))


def _attack(t, attack):
    return np.minimum(1.0, t / attack)


def _bell(freq, held, volume):
    t = _times(held + 2.5)
    out = np.zeros(len(t))
    for ratio, weight, decay in ((1, 1.0, 1.6), (2, 0.28, 0.6), (3, 0.1, 0.35), (4.2, 0.05, 0.2)):
        out += weight * np.exp(-t / decay) * np.sin(2 * np.pi * freq * ratio * t)
    return volume * out * _attack(t, 0.004) * _release(t, held, 0.35)


def _pluck(freq, volume):
    t = _times(1.2)
    s = np.sin(2 * np.pi * freq * t) + 0.2 * np.sin(4 * np.pi * freq * t) * np.exp(-t / 0.08)
    return volume * s * np.exp(-t / 0.3) * _attack(t, 0.003)


def _pad(freqs, held, volume):
    t = _times(held + 1.5)
    out = np.zeros(len(t))
    for f in freqs:
        for cents in (-5, 0, 5):
            g = f * 2 ** (cents / 1200)
            for k, w in ((1, 1.0), (2, 0.25), (3, 0.07)):
                out += w * np.sin(2 * np.pi * g * k * t + cents)
    swell = 0.9 + 0.1 * np.sin(2 * np.pi * 0.25 * t)
    rise = np.sin(0.5 * np.pi * np.minimum(1.0, t / 0.9)) ** 2
    return volume * out * swell * rise * _release(t, held, 0.6)


def _bass(freq, held, volume):
    t = _times(held + 1.0)
    s = np.sin(2 * np.pi * freq * t) + 0.25 * np.sin(4 * np.pi * freq * t)
    return volume * s * np.exp(-t / 2.0) * _attack(t, 0.02) * _release(t, held, 0.25)


def _brush(seed, volume):
    """A brush across paper: a short burst of noise, its lows taken off and its top softened."""
    noise = Noise(seed)
    n = int(0.16 * RATE)
    raw = np.array([noise.next() for _ in range(n)])
    bright = np.diff(raw, prepend=0.0)
    soft = np.convolve(bright, np.ones(3) / 3, mode="same")
    t = np.arange(n) / RATE
    return volume * soft * _attack(t, 0.012) * np.exp(-t / 0.045)


def _room(length):
    """The impulse response of a small soft room: decaying darkened noise, a second long."""
    noise = Noise(3)
    n = int(1.4 * RATE)
    raw = np.array([noise.next() for _ in range(n)])
    dark = np.convolve(raw, np.ones(6) / 6, mode="same")
    t = np.arange(n) / RATE
    ir = dark * np.exp(-t / 0.32) * _attack(t, 0.015)
    ir /= np.sqrt(np.sum(ir * ir))
    padded = np.zeros(length)
    padded[:n] = ir
    return padded


def music():
    bars = len(A_CHORDS) + len(B_CHORDS) + len(A_CHORDS) + len(CODA_CHORDS)
    length = at(bars * MUSIC_BAR)
    pad, bass, melody, arp, brush = (np.zeros(length) for _ in range(5))
    sway = Noise(29)  # small, repeatable differences of touch between notes

    def beat_at(bar, beat):
        return at((bar + beat / 4) * MUSIC_BAR)

    def chords(first_bar, names, bass_pattern):
        for i, name in enumerate(names):
            parts = name if isinstance(name, tuple) else (name,)
            span = 4 / len(parts)
            for j, part in enumerate(parts):
                voicing, root = CHORDS[part]
                start = beat_at(first_bar + i, j * span)
                _place(pad, start, _pad([note(n) for n in voicing], span * MUSIC_BEAT, 0.018))
                for beat, octave, beats in bass_pattern:
                    if beat < span:
                        _place(bass, beat_at(first_bar + i, j * span + beat),
                               _bass(note(root + octave), min(beats, span - beat) * MUSIC_BEAT, 0.16))

    def tune(first_bar, bars_of_notes, volume, echo=False):
        for i, notes in enumerate(bars_of_notes):
            for beat, n, beats in notes:
                touch = volume * (0.85 + 0.15 * sway.next())
                start = beat_at(first_bar + i, beat)
                _place(melody, start, _bell(note(n), beats * MUSIC_BEAT, touch))
                if echo:
                    _place(melody, start + at(0.75 * MUSIC_BEAT), _bell(note(n + 12), 0.3, touch * 0.22))

    def arpeggio(first_bar, names, step, pattern, volume):
        for i, name in enumerate(names):
            parts = name if isinstance(name, tuple) else (name,)
            steps = int(round(4 / step))
            for k in range(steps):
                part = parts[min(len(parts) - 1, k * len(parts) // steps)]
                voicing = CHORDS[part][0]
                n = voicing[pattern[k % len(pattern)] % len(voicing)] + 12 * (pattern[k % len(pattern)] // len(voicing))
                _place(arp, beat_at(first_bar + i, k * step), _pluck(note(n + 12), volume * (0.8 + 0.2 * sway.next())))

    def brushes(first_bar, count, volume):
        for i in range(count):
            for beat in (1, 3):
                _place(brush, beat_at(first_bar + i, beat), _brush(100 + 2 * i + beat, volume))
            _place(brush, beat_at(first_bar + i, 3.5), _brush(300 + i, volume * 0.45))

    a, b, a2, coda = 0, 8, 16, 24
    chords(a, A_CHORDS, [(0, 0, 4)])
    tune(a, A_MELODY, 0.16)

    chords(b, B_CHORDS, [(0, 0, 2), (2, 7, 2)])
    tune(b, B_MELODY, 0.15)
    arpeggio(b, B_CHORDS, 0.5, [0, 1, 2, 3, 4, 3, 2, 1], 0.05)
    brushes(b, 8, 0.05)

    chords(a2, A_CHORDS, [(0, 0, 2), (2, 7, 2)])
    tune(a2, A2_MELODY, 0.15, echo=True)
    arpeggio(a2, A_CHORDS, 1.0, [0, 2, 1, 3], 0.045)
    brushes(a2, 6, 0.035)

    chords(coda, CODA_CHORDS, [(0, 0, 4)])
    tune(coda, CODA_MELODY, 0.12)

    # A page turns into each section.
    turn = np.array(rustle(1.1, seed=17, sweep_from=600, sweep_to=2200, volume=0.05))
    for first in (a, b, a2, coda):
        _place(brush, beat_at(first, 0) - len(turn) // 2, turn)

    dry = pad + bass + melody + arp + brush
    # Circular convolution: the reverberation of the last bars rings on into the first.
    wet = np.fft.irfft(np.fft.rfft(dry) * np.fft.rfft(_room(length)), n=length)
    return dry + 0.28 * wet


def write(path, samples):
    data = np.asarray(samples, dtype=np.float64)
    peak = max(1e-9, float(np.max(np.abs(data))))
    scale = min(1.0, 0.9 / peak)
    pcm = np.round(np.clip(data * scale, -1.0, 1.0) * 32767).astype("<i2")
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(pcm.tobytes())


SOUNDS = {
    "Button": button,
    "Fold": fold,
    "UnFold": unfold,
    "Win": win,
    "UnlockTheme": unlock_theme,
    "Fail": fail,
    "Music": music,
}


# oggenc's quality, -1 to 10 (about 45 to 500 kbit/s at 44.1 kHz stereo; far less for our mono at
# 22.05 kHz). The effects are short, so they keep a high one; the music is most of the bytes the
# browser downloads for sound, and at 0 its bells and pad stay clean (about 17 kbit/s, 180 KB).
QUALITY = {"Music": 0}
EFFECT_QUALITY = 4


def encode(wav_path, ogg_path, quality):
    # A fixed stream serial number, so the same samples give the same file.
    subprocess.run(["oggenc", "--quiet", "--serial", "1", "--quality", str(quality), "--output", ogg_path, wav_path],
                   check=True)


def main():
    args = sys.argv[1:]
    as_wav = "--wav" in args
    args = [a for a in args if a != "--wav"]
    if len(args) != 1:
        sys.stderr.write("usage: make-sounds.py [--wav] OUT_DIR\n")
        return 2
    out_dir = args[0]
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, make in SOUNDS.items():
            if as_wav:
                path = os.path.join(out_dir, name + ".wav")
                write(path, make())
            else:
                wav = os.path.join(scratch, name + ".wav")
                write(wav, make())
                path = os.path.join(out_dir, name + ".ogg")
                encode(wav, path, QUALITY.get(name, EFFECT_QUALITY))
            print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
