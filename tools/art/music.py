"""The two music tracks: MUSIC_MENU (180), calm night pads and bells, and MUSIC_GAME (181),
the same world with a pulse. Both are exact whole bars; the tails of the last notes wrap
round to the start, so the loop has no seam."""

import numpy as np

import synth
from synth import note_freq as nf

CHORDS = {
    "Dm": ["D3", "A3", "D4", "F4"], "Bb": ["Bb2", "F3", "Bb3", "D4"],
    "F": ["F3", "A3", "C4", "F4"], "C": ["C3", "G3", "C4", "E4"],
    "Gm": ["G3", "Bb3", "D4", "G4"], "A": ["A2", "E3", "A3", "C#4"],
    "Am": ["A2", "E3", "A3", "C4"], "G": ["G2", "D3", "G3", "B3"],
    "E": ["E3", "B3", "E4", "G#4"], "Dm2": ["D3", "A3", "D4", "F4"],
}
ROOTS = {"Dm": "D2", "Bb": "Bb1", "F": "F2", "C": "C2", "Gm": "G1", "A": "A1", "Am": "A1",
         "G": "G1", "E": "E2", "Dm2": "D2"}


def up(name, octaves):
    return name[:-1] + str(int(name[-1]) + octaves)


def menu_track():
    beat = 1.0
    bar = 4 * beat
    prog = ["Dm", "Bb", "F", "C", "Dm", "Bb", "Gm", "A",
            "Bb", "F", "C", "Dm", "Gm", "Bb", "C", "A"]
    tr = synth.Track(len(prog) * bar)
    for i, ch in enumerate(prog):
        at = i * bar
        tr.add(at, synth.pad([nf(n) for n in CHORDS[ch]], bar + 1.2, attack=1.3, release=1.4,
                             seed=100 + i, rolloff=3.5), gain=0.55)
        tr.add(at, synth.bass(nf(ROOTS[ch]), bar + 0.4, attack=0.25, release=1.0), gain=0.3)
        # gentle rising arpeggio through the middle of the loop
        if 4 <= i <= 14:
            tones = [up(n, 1) for n in CHORDS[ch][1:]] + [up(CHORDS[ch][1], 2)]
            pattern = [0, 1, 2, 3, 2, 1, 2, 3]
            for k, p in enumerate(pattern):
                tr.add(at + k * beat / 2, synth.pluck(nf(tones[p]), 1.4, tau=0.5, bright=4.0),
                       gain=0.09, pan=-0.5 if k % 2 == 0 else 0.5)
    melody = [
        (2, 0, "F5"), (2, 2, "A5"), (3, 0, "G5"), (3, 2.5, "E5"),
        (4, 0, "D5"), (4, 1.5, "F5"), (4, 3, "A5"), (5, 0, "D6"), (5, 2, "C6"),
        (6, 0, "Bb5"), (6, 1, "A5"), (6, 2, "G5"), (7, 0, "A5"), (7, 1, "E5"), (7, 2, "C#6"),
        (8, 0, "D6"), (8, 1, "F5"), (8, 2, "Bb5"), (9, 0, "A5"), (9, 2, "C6"),
        (10, 0, "G5"), (10, 1.5, "E5"), (10, 3, "C5"), (11, 0, "D5"), (11, 2, "A5"),
        (12, 0, "Bb5"), (12, 2, "D6"), (13, 0, "F6"), (13, 1.5, "D6"), (13, 3, "Bb5"),
        (14, 0, "C6"), (14, 2, "G5"), (15, 0, "E5"), (15, 2, "C#5"),
    ]
    for b, bt, name in melody:
        at = b * bar + bt * beat
        tr.add(at, synth.bell(nf(name), 3.0, bright=0.7, tau=1.6, seed=int(at * 10)),
               gain=0.22, pan=0.25)
        # a quiet echo an octave up, across the stereo field
        tr.add(at + 0.75, synth.bell(nf(up(name, 1)), 2.0, bright=0.4, tau=1.0, seed=int(at)),
               gain=0.05, pan=-0.6)
    dry = tr.finish()
    wet = synth.reverb(dry, 3.5, 180, wet=0.45, circular=True)
    # night air: a faint band of wind that rises and falls twice over the loop
    n = wet.shape[1]
    t = np.arange(n) / synth.RATE
    swell = 0.55 + 0.45 * np.sin(2 * np.pi * 2 * t / (n / synth.RATE)) ** 2
    for ch in range(2):
        wind = synth.filtered_noise(n, 1850 + ch, 300, 1400)
        wet[ch] += 0.025 * wind * swell
    return wet


def game_track():
    beat = 0.5
    bar = 4 * beat
    a = ["Am", "F", "C", "G", "Am", "F", "G", "E"]
    b = ["F", "G", "Am", "Am", "Dm2", "F", "G", "E"]
    prog = a + a + b + a
    tr = synth.Track(len(prog) * bar)
    drums = synth.Track(len(prog) * bar)
    k_sig = synth.kick()
    for i, ch in enumerate(prog):
        at = i * bar
        tones = CHORDS[ch]
        tr.add(at, synth.pad([nf(n) for n in tones], bar + 0.6, attack=0.4, release=0.6,
                             seed=300 + i, rolloff=3.0), gain=0.32)
        root = nf(ROOTS[ch])
        for k in range(8):
            f = root * (2 if k % 2 else 1)
            tr.add(at + k * beat / 2, synth.pluck(f, 0.3, tau=0.18, bright=2.5), gain=0.5)
        arp = [up(n, 1) for n in tones] + [up(tones[1], 2)]
        pattern = [0, 2, 1, 3, 2, 4, 3, 1, 0, 2, 1, 3, 2, 4, 3, 2]
        for k, p in enumerate(pattern):
            pan = 0.6 * np.sin(2 * np.pi * (i * 16 + k) / 64.0)
            tr.add(at + k * beat / 4, synth.pluck(nf(arp[p]), 0.5, tau=0.16, bright=5.0),
                   gain=0.12, pan=pan)
        for k in range(4):
            if k in (0, 2):
                drums.add(at + k * beat, k_sig, gain=0.55)
            if k in (1, 3) and i >= 8:
                drums.add(at + k * beat, synth.snare(400 + i * 4 + k), gain=0.16, pan=0.1)
        if i % 8 == 7:
            # a snare run closes every eight bars
            for k in range(4):
                drums.add(at + 3 * beat + k * beat / 4, synth.snare(460 + i * 4 + k),
                          gain=0.08 + 0.04 * k, pan=0.1)
        elif i % 2 == 1:
            drums.add(at + 3.5 * beat, k_sig, gain=0.35)
        for k in range(8):
            drums.add(at + k * beat / 2, synth.hat(500 + i * 8 + k),
                      gain=0.07 if k % 2 else 0.035, pan=0.3)
    lead = {8: [(0, "A5"), (1, "C6"), (2, "E6"), (3, "D6")], 9: [(0, "C6"), (2, "A5")],
            10: [(0, "G5"), (1, "C6"), (2, "E6"), (3, "G6")], 11: [(0, "D6"), (2, "B5")],
            12: [(0, "A5"), (1, "C6"), (2, "E6"), (3, "A6")], 13: [(0, "F6"), (2, "C6")],
            14: [(0, "D6"), (1, "B5"), (2, "G5"), (3, "D6")],
            15: [(0, "B5"), (1.5, "G#5"), (3, "E6")],
            24: [(0, "E6"), (1, "D6"), (2, "C6"), (3, "A5")], 25: [(0, "C6"), (2, "E6")],
            26: [(0, "G6"), (1, "E6"), (2, "C6"), (3, "E6")], 27: [(0, "D6"), (2, "G5")],
            28: [(0, "A5"), (1, "E6"), (2, "A6"), (3, "G6")], 29: [(0, "F6"), (2, "A5")],
            30: [(0, "B5"), (1, "D6"), (2, "G6"), (3, "F6")],
            31: [(0, "E6"), (2, "B5"), (3, "G#5")]}
    for bi, notes in lead.items():
        for bt, name in notes:
            at = bi * bar + bt * beat
            tr.add(at, synth.fm_bell(nf(name), 1.6, index=2.0, ratio=3.0, tau=0.7), gain=0.14,
                   pan=-0.2)
    wet = synth.reverb(tr.finish(), 2.2, 181, wet=0.3, circular=True)
    dry_drums = synth.reverb(drums.finish(), 0.8, 182, wet=0.12, circular=True)
    return wet + dry_drums


TRACKS = [("180_music_menu.ogg", menu_track, 1800), ("181_music_game.ogg", game_track, 1810)]
