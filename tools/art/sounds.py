"""The nine sound effects (MP3) and the two looping music tracks (Ogg Vorbis)."""

import os
import tempfile

import numpy as np

import synth
from synth import RATE, note_freq as nf


def mono_room(sig, seconds, seed, wet):
    st = np.vstack([sig, sig])
    out = synth.reverb(st, seconds, seed, wet)
    m = out.mean(axis=0)
    return fade_tail(m)


def fade_tail(x, seconds=0.05):
    n = min(len(x), int(seconds * RATE))
    x = x.copy()
    x[len(x) - n:] *= synth.ramp(n)[::-1]
    return x


def trim(x, seconds):
    return x[: int(seconds * RATE)]


def cube_change():
    """A clear glass ping with a little upward shimmer."""
    a = synth.bell(nf("E6"), 0.7, bright=0.9, tau=0.5, seed=1)
    b = synth.bell(nf("B6"), 0.6, bright=0.6, tau=0.35, seed=2)
    s = np.zeros(int(0.75 * RATE))
    s[: len(a)] += a
    k = int(0.035 * RATE)
    s[k:k + len(b)] += 0.5 * b[: len(s) - k]
    return fade_tail(trim(mono_room(s, 0.9, 11, 0.25), 0.75))


def cube_vanish():
    """The cube shatters: a spray of tiny glass pings over a soft burst and a low whump."""
    dur = 0.9
    n = int(dur * RATE)
    g = np.random.default_rng(174)
    s = np.zeros(n)
    burst = synth.filtered_noise(n, 1740, 1800, 9000) * synth.decay_env(n, 0.003, 0.09)
    s += 0.45 * burst
    t = np.arange(n) / RATE
    whump = np.sin(2 * np.pi * (70 + 50 * np.exp(-t / 0.05)) * t) * synth.decay_env(n, 0.004,
                                                                                   0.09)
    s += 0.5 * whump
    for _ in range(38):
        at = g.uniform(0.0, 0.28) ** 1.5
        f = g.uniform(2400, 7800)
        p = synth.bell(f, 0.25, bright=0.4, tau=g.uniform(0.05, 0.16), attack=0.0015,
                       seed=int(g.integers(1 << 30)))
        i = int(at * RATE)
        s[i:i + len(p)] += p[: n - i] * g.uniform(0.08, 0.22)
    return fade_tail(trim(mono_room(s, 1.0, 12, 0.3), dur))


def cubes_land():
    """A soft stony thud with a faint clink of glass."""
    dur = 0.45
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    f = 60 + 70 * np.exp(-t / 0.03)
    thud = np.sin(2 * np.pi * np.cumsum(f) / RATE) * synth.decay_env(n, 0.003, 0.08)
    knock = synth.filtered_noise(n, 1750, 150, 1200) * synth.decay_env(n, 0.002, 0.03)
    clink = synth.bell(2200, dur, bright=0.3, tau=0.12, seed=5)[:n]
    s = 0.6 * thud + 0.5 * knock + 0.22 * clink
    return fade_tail(trim(mono_room(s, 0.5, 13, 0.15), dur))


def tower_turn():
    """Stone grinding on stone, 1.8 s; every part repeats exactly over the loop."""
    dur = 1.8
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    grind = synth.filtered_noise(n, 1770, 110, 1600, slope=-0.3)
    grit = synth.filtered_noise(n, 1771, 1500, 5000) * 0.25
    # tones whose frequencies are whole multiples of 1/dur, so they meet themselves at the seam
    base = 1.0 / dur
    rumble = np.sin(2 * np.pi * round(55 / base) * base * t) * 0.25
    rumble += np.sin(2 * np.pi * round(110 / base) * base * t + 1.0) * 0.12
    # the grinding comes in three slow surges, quietest at the seam
    surge = 0.62 - 0.38 * np.cos(2 * np.pi * 3 * t / dur)
    # the encoder's gapless header lets the decoder return exactly these samples, so the
    # seam is as smooth as any other point of the loop
    return (grind + grit + rumble) * surge


def time_tick():
    """A short wooden tick of a clock, with a faint ring."""
    dur = 0.16
    n = int(dur * RATE)
    knock = synth.filtered_noise(n, 1730, 1800, 4200) * synth.decay_env(n, 0.0015, 0.012)
    ring = synth.bell(1760, dur, bright=0.2, tau=0.05, attack=0.0015, seed=7)[:n]
    return fade_tail(0.7 * knock + 0.35 * ring, 0.02)


def bonus():
    """A rising run of bells: the tower pays out."""
    dur = 1.3
    s = np.zeros(int(dur * RATE))
    for i, name in enumerate(["C6", "E6", "G6", "C7", "E7"]):
        b = synth.bell(nf(name), dur - 0.07 * i, bright=0.8, tau=0.6, seed=20 + i)
        k = int(0.07 * i * RATE)
        s[k:k + len(b)] += b[: len(s) - k] * (0.8 if i < 4 else 0.5)
    return fade_tail(trim(mono_room(s, 1.4, 14, 0.3), dur), 0.15)


def undo():
    """Time winding back: a reversed bell swelling into a soft settle."""
    dur = 0.7
    n = int(dur * RATE)
    b = synth.bell(nf("A5"), 0.5, bright=0.7, tau=0.35, seed=30)
    rev = b[::-1] * synth.envelope(len(b), 0.03, 0.015)
    s = np.zeros(n)
    s[: len(rev)] += rev
    air = synth.filtered_noise(n, 1780, 1200, 6000)
    t = np.arange(n) / RATE
    swell = np.exp(-((t - 0.42) / 0.13) ** 2)
    s += 0.15 * air * swell
    tail = synth.bell(nf("E5"), 0.3, bright=0.3, tau=0.15, seed=31)
    k = len(rev) - 200
    s[k:k + len(tail)] += 0.4 * tail[: n - k]
    s[:64] *= synth.ramp(64)
    return fade_tail(trim(mono_room(s, 0.8, 15, 0.25), dur))


def life_lost():
    """A falling minor phrase on soft bells over a dim pad."""
    dur = 2.2
    s = np.zeros(int(dur * RATE))
    for i, name in enumerate(["G5", "Eb5", "C5", "B4"]):
        b = synth.bell(nf(name), 1.4, bright=0.5, tau=0.7, seed=40 + i)
        k = int(0.28 * i * RATE)
        s[k:k + len(b)] += b[: len(s) - k] * (0.7 if i < 3 else 0.85)
    p = synth.pad([nf("C4"), nf("Eb4"), nf("G4")], dur, attack=0.3, release=1.0, seed=41)
    s += 0.5 * p
    return fade_tail(trim(mono_room(s, 1.6, 16, 0.35), dur), 0.3)


def game_over():
    """A slow low knell: the tower falls silent."""
    dur = 3.6
    n = int(dur * RATE)
    s = np.zeros(n)
    for i, (name, at) in enumerate([("C4", 0.0), ("Ab3", 0.8), ("F3", 1.6), ("C3", 2.4)]):
        b = synth.bell(nf(name), 1.8, bright=0.6, tau=1.1, seed=50 + i)
        k = int(at * RATE)
        s[k:k + len(b)] += b[: n - k] * 0.7
    p1 = synth.pad([nf("C3"), nf("G3"), nf("Eb4")], 1.8, attack=0.5, release=1.0, seed=51)
    p2 = synth.pad([nf("F2"), nf("C3"), nf("Ab3")], 2.0, attack=0.6, release=1.4, seed=52)
    s[: len(p1)] += 0.5 * p1
    k = int(1.6 * RATE)
    s[k:k + len(p2)] += 0.5 * p2[: n - k]
    return fade_tail(trim(mono_room(s, 2.2, 17, 0.4), dur), 0.5)


# name, maker, peak level: frequent and repeating sounds sit lower than the rare events
EFFECTS = [
    ("172_bonus.mp3", bonus, 0.75),
    ("173_time_tick.mp3", time_tick, 0.5),
    ("174_cube_vanish.mp3", cube_vanish, 0.85),
    ("175_cubes_land.mp3", cubes_land, 0.7),
    ("176_cube_change.mp3", cube_change, 0.7),
    ("177_tower_turn.mp3", tower_turn, 0.5),
    ("178_undo.mp3", undo, 0.65),
    ("182_game_over.mp3", game_over, 0.85),
    ("183_life_lost.mp3", life_lost, 0.8),
]


def build(out, music=True):
    import music as music_mod
    with tempfile.TemporaryDirectory() as tmp:
        for name, fn, peak in EFFECTS:
            wav = os.path.join(tmp, name + ".wav")
            synth.write_wav(wav, synth.normalise(fn(), peak))
            synth.encode_mp3(wav, out(name))
        if music:
            for name, fn, serial in music_mod.TRACKS:
                wav = os.path.join(tmp, name + ".wav")
                synth.write_wav(wav, synth.normalise(fn(), 0.85))
                synth.encode_ogg(wav, out(name), quality=2, serial=serial)
