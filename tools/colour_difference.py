#!/usr/bin/python3
"""How far apart the eight colours of the ladder look to players who see colour differently,
measured on the game's own pictures.

    /usr/bin/python3 tools/colour_difference.py [--snapshot build/tools/snapshot/snapshot]
                                                [--size 1024x768] [--zoom 0.4]
    /usr/bin/python3 tools/colour_difference.py --marks [--size 640x480] [--zoom 0]
    /usr/bin/python3 tools/colour_difference.py --self-test

The snapshot tool draws the gameplay screen with the face in front and its target picture painted
in the eight colours (--swatches 1), once without the colour marks and once with them, and says
where every mark lies and what it stands on (--places). Each colour's target tiles and cubes are
averaged over those pixels (a tile whole, a cube over the middle of its outer face, the digit
included when the marks are on), the averages are passed through the simulations of protanopia,
deuteranopia and tritanopia of Machado, Oliveira and Fernandes (2009) at severity 1, and every
pair is compared by CIEDE2000. A second table gives the distance between each digit's ink and the
colour it stands on, under the same simulations. Prints Markdown tables.

With --marks it says instead how large the digits are drawn and how much of each target tile and
cube face they cover, from the pixels that change when the marks come on.

Needs python3-numpy and python3-pil, and a built snapshot tool (SDL's offscreen video is used
unless SDL_VIDEODRIVER says otherwise).
"""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# By colour value, as the game numbers the ladder (1 black up to 8 red).
NAMES = {8: "red", 7: "orange", 6: "white", 5: "green", 4: "cyan", 3: "blue", 2: "magenta",
         1: "black"}
LADDER = [8, 7, 6, 5, 4, 3, 2, 1]

# Linear RGB to simulated linear RGB, severity 1.
SIMULATIONS = {
    "normal vision": np.eye(3),
    "protanopia": np.array([[0.152286, 1.052583, -0.204868],
                            [0.114503, 0.786281, 0.099216],
                            [-0.003882, -0.048116, 1.051998]]),
    "deuteranopia": np.array([[0.367322, 0.860646, -0.227968],
                              [0.280085, 0.672501, 0.047413],
                              [-0.011820, 0.042940, 0.968881]]),
    "tritanopia": np.array([[1.255528, -0.076749, -0.178779],
                            [-0.078411, 0.930809, 0.147602],
                            [0.004733, 0.691367, 0.303900]]),
}

# Pairs closer than this are called close below.
CLOSE = 10.0

RGB_TO_XYZ = np.array([[0.4124564, 0.3575761, 0.1804375],
                       [0.2126729, 0.7151522, 0.0721750],
                       [0.0193339, 0.1191920, 0.9503041]])
WHITE_D65 = np.array([0.95047, 1.0, 1.08883])


def to_linear(srgb):
    c = np.asarray(srgb, float) / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def lab_of_linear(rgb):
    xyz = RGB_TO_XYZ @ np.clip(rgb, 0.0, 1.0) / WHITE_D65
    f = np.where(xyz > (6 / 29) ** 3, np.cbrt(xyz), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.array([116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])])


def ciede2000(lab1, lab2):
    """CIEDE2000 with kL = kC = kH = 1."""
    l1, a1, b1 = lab1
    l2, a2, b2 = lab2
    c_mean = (np.hypot(a1, b1) + np.hypot(a2, b2)) / 2
    g = 0.5 * (1 - np.sqrt(c_mean ** 7 / (c_mean ** 7 + 25.0 ** 7)))
    a1p, a2p = a1 * (1 + g), a2 * (1 + g)
    c1p, c2p = np.hypot(a1p, b1), np.hypot(a2p, b2)
    h1p = np.degrees(np.arctan2(b1, a1p)) % 360 if c1p else 0.0
    h2p = np.degrees(np.arctan2(b2, a2p)) % 360 if c2p else 0.0
    dl = l2 - l1
    dc = c2p - c1p
    if c1p * c2p == 0:
        dh = 0.0
    else:
        dh = h2p - h1p
        if dh > 180:
            dh -= 360
        elif dh < -180:
            dh += 360
    dhh = 2 * np.sqrt(c1p * c2p) * np.sin(np.radians(dh / 2))
    lp = (l1 + l2) / 2
    cp = (c1p + c2p) / 2
    if c1p * c2p == 0:
        hp = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hp = (h1p + h2p) / 2
    elif h1p + h2p < 360:
        hp = (h1p + h2p + 360) / 2
    else:
        hp = (h1p + h2p - 360) / 2
    t = (1 - 0.17 * np.cos(np.radians(hp - 30)) + 0.24 * np.cos(np.radians(2 * hp))
         + 0.32 * np.cos(np.radians(3 * hp + 6)) - 0.20 * np.cos(np.radians(4 * hp - 63)))
    d_theta = 30 * np.exp(-(((hp - 275) / 25) ** 2))
    rc = 2 * np.sqrt(cp ** 7 / (cp ** 7 + 25.0 ** 7))
    sl = 1 + 0.015 * (lp - 50) ** 2 / np.sqrt(20 + (lp - 50) ** 2)
    sc = 1 + 0.045 * cp
    sh = 1 + 0.015 * cp * t
    rt = -np.sin(np.radians(2 * d_theta)) * rc
    return float(np.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dhh / sh) ** 2
                         + rt * (dc / sc) * (dhh / sh)))


def self_test():
    """Pairs from Sharma, Wu and Dalal's published test data for CIEDE2000."""
    pairs = [
        ((50.0, 2.6772, -79.7751), (50.0, 0.0, -82.7485), 2.0425),
        ((50.0, 3.1571, -77.2803), (50.0, 0.0, -82.7485), 2.8615),
        ((50.0, 0.0, 0.0), (50.0, -1.0, 2.0), 2.3669),
        ((50.0, 2.5, 0.0), (73.0, 25.0, -18.0), 27.1492),
        ((50.0, 2.5, 0.0), (61.0, -5.0, 29.0), 22.8977),
        ((60.2574, -34.0099, 36.2677), (60.4626, -34.1751, 39.4387), 1.2644),
        ((2.0776, 0.0795, -1.1350), (0.9033, -0.0636, -0.5514), 0.9082),
    ]
    failed = 0
    for lab1, lab2, expected in pairs:
        for a, b in ((lab1, lab2), (lab2, lab1)):
            got = ciede2000(a, b)
            if abs(got - expected) > 5e-5:
                print("CIEDE2000 %s %s: %.4f, expected %.4f" % (a, b, got, expected))
                failed += 1
    white = to_linear([255, 255, 255])
    for name, matrix in SIMULATIONS.items():
        if np.abs(matrix @ white - white).max() > 1e-5:
            print("%s does not keep white" % name)
            failed += 1
    print("self-test:", "failed" if failed else "passed")
    return 1 if failed else 0


def snapshot(tool, size, zoom, marks, folder):
    picture = os.path.join(folder, "marks%d.png" % marks)
    places = os.path.join(folder, "places.txt")
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    # The wand parked over the HUD panel, away from the tower and the picture.
    subprocess.run([tool, "--scene", "gameplay", "--size", size, "--level", "1",
                    "--swatches", "1", "--marks", str(marks), "--zoom", str(zoom),
                    "--cursor", "0.97,0.97", "--places", places, "--out", picture],
                   check=True, env=env)
    from PIL import Image
    pixels = np.asarray(Image.open(picture).convert("RGB")).astype(float)
    with open(places) as f:
        rows = [line.split() for line in f if line.strip()]
    return pixels, [(r[0], int(r[3]), [int(v) for v in r[4:8]], [float(v) for v in r[8:10]],
                     [float(v) for v in r[10:14]]) for r in rows]


def inside(area, width, height, shrink):
    """The pixels whose centres lie in the area, its sides moved in by that share."""
    l, t, r, b = area
    dx, dy = (r - l) * shrink, (b - t) * shrink
    ys, xs = np.mgrid[0:height, 0:width]
    return (xs + 0.5 >= l + dx) & (xs + 0.5 < r - dx) & (ys + 0.5 >= t + dy) & (ys + 0.5 < b - dy)


def drawn(tool, size, zoom):
    with tempfile.TemporaryDirectory() as folder:
        plain, places = snapshot(tool, size, zoom, 0, folder)
        marked, _ = snapshot(tool, size, zoom, 1, folder)
    return plain, marked, places


def cell_pixels(shape, cell, corner):
    """Where a mark's atlas cell lands on the screen."""
    height, width = shape[:2]
    cells = np.zeros((height, width), bool)
    x, y = int(corner[0]), int(corner[1])
    cells[max(0, y):min(height, y + cell[3] - cell[1]),
          max(0, x):min(width, x + cell[2] - cell[0])] = True
    return cells


def report_marks(tool, size, zoom):
    plain, marked, places = drawn(tool, size, zoom)
    height, width = plain.shape[:2]
    changed = np.any(plain != marked, axis=2)
    found = {}
    for kind, _colour, cell, corner, area in places:
        strokes = changed & cell_pixels(plain.shape, cell, corner)
        rows = np.where(strokes.any(1))[0]
        ground = inside(area, width, height, 0.0)
        share = (strokes & ground).sum() / max(1, ground.sum())
        entry = found.setdefault(kind, [[], []])
        entry[0].append(rows[-1] - rows[0] + 1 if len(rows) else 0)
        entry[1].append(share)
    for kind in ("tile", "cube"):
        heights, shares = found[kind]
        print("%s, zoom %s, %ss: digits %d-%d pixels high, covering %.0f-%.0f %% of each" % (
            size, zoom, kind, min(heights), max(heights), 100 * min(shares), 100 * max(shares)))


def measure(tool, size, zoom):
    plain, marked, places = drawn(tool, size, zoom)
    height, width = plain.shape[:2]
    linear = {0: to_linear(plain), 1: to_linear(marked)}
    sums = {}
    for kind, colour, cell, corner, area in places:
        region = inside(area, width, height, 0.0 if kind == "tile" else 0.15)
        ink = cell_pixels(plain.shape, cell, corner) & np.any(plain != marked, axis=2)
        for marks in (0, 1):
            entry = sums.setdefault((kind, colour, marks), [np.zeros(3), 0])
            entry[0] += linear[marks][region].sum(0)
            entry[1] += int(region.sum())
        entry = sums.setdefault((kind, colour, "ink"), [np.zeros(3), 0])
        entry[0] += linear[1][ink].sum(0)
        entry[1] += int(ink.sum())
    means = {}
    for key, (total, count) in sums.items():
        if count == 0:
            raise SystemExit("no pixels of %s %s %s were found" % (key[0], NAMES[key[1]], key[2]))
        means[key] = total / count
    for kind in ("tile", "cube"):
        for colour in LADDER:
            if (kind, colour, 0) not in means:
                raise SystemExit("no %s of %s on the screen" % (kind, NAMES[colour]))
    return means


def difference(means, matrix, a, b):
    return ciede2000(lab_of_linear(matrix @ means[a]), lab_of_linear(matrix @ means[b]))


def report(means, size, zoom):
    print("Measured at %s, the target picture at zoom %s.\n" % (size, zoom))
    pairs = [(LADDER[i], LADDER[j]) for i in range(8) for j in range(i + 1, 8)]
    columns = [("tile", 0), ("tile", 1), ("cube", 0), ("cube", 1)]
    close = []
    for name, matrix in SIMULATIONS.items():
        print("\n%s:\n" % name.capitalize())
        print("| pair | tiles | tiles, marked | cubes | cubes, marked |")
        print("|---|---|---|---|---|")
        for a, b in pairs:
            values = [difference(means, matrix, (kind, a, m), (kind, b, m))
                      for kind, m in columns]
            cells = ["**%.1f**" % v if v < CLOSE else "%.1f" % v for v in values]
            print("| %s / %s | %s |" % (NAMES[a], NAMES[b], " | ".join(cells)))
            if min(values[0], values[2]) < CLOSE:
                close.append((name, a, b, values))
    print("\nEach digit's ink against the colour it stands on:\n")
    print("| colour | " + " | ".join("tiles, %s" % n for n in SIMULATIONS) + " | "
          + " | ".join("cubes, %s" % n for n in SIMULATIONS) + " |")
    print("|---|" + "---|" * (2 * len(SIMULATIONS)))
    for colour in LADDER:
        cells = []
        for kind in ("tile", "cube"):
            for matrix in SIMULATIONS.values():
                cells.append("%.1f" % difference(means, matrix, (kind, colour, "ink"),
                                                 (kind, colour, 0)))
        print("| %s | %s |" % (NAMES[colour], " | ".join(cells)))
    print("\nPairs closer than %g without the marks (tiles or cubes):\n" % CLOSE)
    for name, a, b, values in close:
        print("- %s: %s / %s, tiles %.1f, cubes %.1f" % (name, NAMES[a], NAMES[b], values[0],
                                                          values[2]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--snapshot", default=os.path.join(ROOT, "build", "tools", "snapshot",
                                                       "snapshot"))
    ap.add_argument("--size", default="1024x768")
    ap.add_argument("--zoom", default="0.4")
    ap.add_argument("--marks", action="store_true",
                    help="the digits' heights and how much they cover, not the differences")
    ap.add_argument("--self-test", action="store_true")
    args = ap.parse_args()
    if args.self_test:
        return self_test()
    if not os.access(args.snapshot, os.X_OK):
        print("colour_difference: no snapshot tool at %s (build it first, or name it with "
              "--snapshot)" % args.snapshot, file=sys.stderr)
        return 2
    if args.marks:
        report_marks(args.snapshot, args.size, args.zoom)
    else:
        report(measure(args.snapshot, args.size, args.zoom), args.size, args.zoom)
    return 0


if __name__ == "__main__":
    sys.exit(main())
