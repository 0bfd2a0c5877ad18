"""Where the game prints the HUD digits, seen in the 800 x 600 backdrop's own pixels.

The backdrop is stretched to a 1024 x 1024 texture and drawn with spriteScale, so one backdrop
pixel covers 1024 / 800 * sx by 1024 / 600 * sy screen pixels; the digits are placed at fractions
of the screen and scaled by spriteScale. Boxes drawn from this table frame the digits at every
resolution.
"""

import layout

PROFILES = [  # width, height, spriteScale
    (640, 480, (0.625, 0.472)),
    (800, 600, (0.781, 0.588)),
    (1024, 768, (0.998, 0.753)),
]

# value: (row y, {length: x fractions})
ROWS = {
    "lives": (0.724, {1: [0.897], 2: [0.893, 0.904]}),
    "spirit": (0.77, {1: [0.897], 2: [0.893, 0.904], 3: [0.889, 0.9, 0.911]}),
    "time": (0.815, {1: [0.897], 2: [0.893, 0.904], 3: [0.889, 0.9, 0.911],
                     4: [0.881, 0.892, 0.903, 0.914]}),
    "score": (0.861, {1: [0.897], 2: [0.893, 0.904], 3: [0.889, 0.9, 0.911],
                      4: [0.881, 0.892, 0.903, 0.914],
                      5: [0.876, 0.887, 0.898, 0.909, 0.92]}),
    "towers": (0.926, {1: [0.881], 2: [0.875, 0.886]}),
    "level": (0.926, {1: [0.916], 2: [0.91, 0.921]}),
}

CELL_W = layout.DIGIT_X[1] - layout.DIGIT_X[0]
CELL_H = 24
# the ink of a glyph inside its 18 x 24 cell (the atlas draws digits at x 4..14, y 2..21)
INK = (3, 1, 15, 22)


def to_backdrop(w, h, scale, sx, sy):
    """Screen pixel (sx, sy) in backdrop pixels."""
    return sx / (1024.0 / 800.0 * scale[0]), sy / (1024.0 / 600.0 * scale[1])


def glyph_boxes(row, length, profile):
    """Backdrop-pixel boxes (l, t, r, b) of the ink of every printed glyph."""
    w, h, scale = profile
    y, table = ROWS[row]
    out = []
    for fx in table.get(length, []):
        px, py = w * fx, h * y
        l, t = to_backdrop(w, h, scale, px + INK[0] * scale[0], py + INK[1] * scale[1])
        r, b = to_backdrop(w, h, scale, px + INK[2] * scale[0], py + INK[3] * scale[1])
        out.append((l, t, r, b))
    return out


def ink_extent(row):
    boxes = [b for p in PROFILES for n in ROWS[row][1] for b in glyph_boxes(row, n, p)]
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


def box_for(rows, margin=(4, 3)):
    ext = [ink_extent(r) for r in rows]
    return (int(min(e[0] for e in ext)) - margin[0], int(min(e[1] for e in ext)) - margin[1],
            int(max(e[2] for e in ext) + 1) + margin[0], int(max(e[3] for e in ext) + 1) + margin[1])


# The five boxes of the panel; the last is shared by towers left and the level, split by a slash.
BOXES = {
    "lives": box_for(["lives"]),
    "spirit": box_for(["spirit"]),
    "time": box_for(["time"]),
    "score": box_for(["score"]),
    "towers": box_for(["towers", "level"]),
}
# the slash sits between the last glyph of towers left and the first of the level number
SLASH_X = (ink_extent("towers")[2] + ink_extent("level")[0]) / 2.0

if __name__ == "__main__":
    for k, v in BOXES.items():
        print(k, v, [tuple(round(x, 1) for x in ink_extent(r)) for r in (
            [k] if k != "towers" else ["towers", "level"])])
    print("slash", SLASH_X)
