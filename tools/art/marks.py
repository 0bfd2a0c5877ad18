"""MARKS (192), the keyed atlas of the colour marks: the digits 1 (black) to 8 (red) that tell a
cube's or a target tile's step on the colour ladder without its colour.

A digit only ever stands on its own colour (the 6 on white cubes and tiles, the 3 on blue), so
each digit has one flat ink chosen against that colour: dark on the light gems, light on the dark
ones. With no outline a digit covers nothing but its strokes, and the colour around and between
them stays in sight even on the smallest tiles. The two smallest sizes are drawn pixel by pixel;
the larger ones come from the font, drawn eight times as large and cut at half cover, since a
keyed atlas has no pixels in between."""

import numpy as np
from PIL import Image, ImageDraw

import gfx
import layout
from layout import KEY, MARKS, MARK_SIZES

DARK = (16, 12, 34)
LIGHT = (255, 252, 238)
# By colour value: light digits on black, blue and red, dark on the rest. Red and magenta sit in
# the middle of the lightness range, where either ink stands out about as well; magenta takes the
# dark one so that it and blue, the pair protanopia brings closest, differ in their digits' ink as
# well as their shapes.
INKS = {1: LIGHT, 2: DARK, 3: LIGHT, 4: DARK, 5: DARK, 6: DARK, 7: DARK, 8: LIGHT}

# Seven and eight pixels high: upright strokes two pixels wide, as the font's bold ones are.
PIXEL_DIGITS = {
    7: {
        1: ["..##..", ".###..", "..##..", "..##..", "..##..", "..##..", ".####."],
        2: [".####.", "##..##", "....##", "...##.", "..##..", ".##...", "######"],
        3: [".####.", "##..##", "....##", "..###.", "....##", "##..##", ".####."],
        4: ["...##.", "..###.", ".####.", "##.##.", "######", "...##.", "...##."],
        5: ["######", "##....", "#####.", "....##", "....##", "##..##", ".####."],
        6: [".####.", "##....", "#####.", "##..##", "##..##", "##..##", ".####."],
        7: ["######", "....##", "...##.", "..##..", "..##..", ".##...", ".##..."],
        8: [".####.", "##..##", "##..##", ".####.", "##..##", "##..##", ".####."],
    },
    8: {
        1: ["..##..", ".###..", "..##..", "..##..", "..##..", "..##..", "..##..", ".####."],
        2: [".####.", "##..##", "....##", "...##.", "..##..", ".##...", "##....", "######"],
        3: [".####.", "##..##", "....##", "..###.", "....##", "....##", "##..##", ".####."],
        4: ["...##.", "..###.", ".####.", "##.##.", "##.##.", "######", "...##.", "...##."],
        5: ["######", "##....", "##....", "#####.", "....##", "....##", "##..##", ".####."],
        6: [".####.", "##....", "##....", "#####.", "##..##", "##..##", "##..##", ".####."],
        7: ["######", "....##", "...##.", "...##.", "..##..", "..##..", ".##...", ".##..."],
        8: [".####.", "##..##", "##..##", ".####.", "##..##", "##..##", "##..##", ".####."],
    },
}

OVERSAMPLE = 8


def font_digit(digit, height):
    """The digit's strokes, exactly `height` pixels high (the height of the font's 8), cropped to
    its own width."""
    big = height * OVERSAMPLE
    for size in range(big, 2 * big):
        face = gfx.font("digits", size)
        top, bottom = face.getbbox("8")[1::2]
        if bottom - top >= big:
            break
    else:
        raise ValueError("no face for digits %d pixels high" % height)
    left, _, right, _ = face.getbbox(str(digit))
    width = (right - left + OVERSAMPLE - 1) // OVERSAMPLE + 1
    img = Image.new("L", (width * OVERSAMPLE, big), 0)
    offset = (width * OVERSAMPLE - (right - left)) // 2 - left
    ImageDraw.Draw(img).text((offset, -top), str(digit), font=face, fill=255)
    cover = np.array(img, float).reshape(height, OVERSAMPLE, width, OVERSAMPLE).mean((1, 3))
    strokes = cover >= 127.5
    columns = np.where(strokes.any(0))[0]
    return strokes[:, columns[0]:columns[-1] + 1]


def digit_strokes(digit, height):
    if height in PIXEL_DIGITS:
        return np.array([[c == "#" for c in row] for row in PIXEL_DIGITS[height][digit]])
    return font_digit(digit, height)


def make_marks():
    width, height = layout.MARKS_SIZE
    canvas = np.zeros((height, width, 3))
    canvas[:] = KEY
    opaque = np.zeros((height, width), bool)
    for digits_high, _w, _top in MARK_SIZES:
        for d in range(1, 9):
            l, t, r, b = MARKS["%d px %d" % (digits_high, d)]
            strokes = digit_strokes(d, digits_high)
            h, w = strokes.shape
            if h != b - t or w > r - l or not strokes[0].any() or not strokes[-1].any():
                raise ValueError("digit %d does not fill the %d px cell" % (d, digits_high))
            x = l + (r - l - w) // 2
            canvas[t:b, x:x + w][strokes] = INKS[d]
            opaque[t:b, x:x + w] |= strokes
    return gfx.to_img(gfx.unkey(canvas, opaque))


def build(out):
    gfx.save_png(make_marks(), out("192_marks.png"))
