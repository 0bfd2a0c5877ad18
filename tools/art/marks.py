"""MARKS (192), the keyed atlas of the colour marks: the digits 1 (black) to 8 (red) that tell a
cube's or a target tile's step on the colour ladder without its colour. Light lettering in a dark
outline, as the HUD digits are, so that it reads over every gem colour; each size is drawn from
the font at that size rather than scaled, since the smallest are only a few pixels high."""

import numpy as np
from PIL import Image, ImageDraw

import atlas
import gfx
import layout
from layout import KEY, MARKS, MARK_SIZES

FILL_TOP = (255, 253, 244)
FILL_BOTTOM = (222, 214, 196)


def face_for_ink(height):
    """The size of the digits' face whose 8 is that many pixels high."""
    for size in range(5, 40):
        face = gfx.font("digits", size)
        bb = face.getbbox("8")
        if bb[3] - bb[1] >= height:
            return face
    raise ValueError("no face for ink height %d" % height)


def digit_cell(digit, face, w, h):
    """One digit in its cell: centred across, the same top for every digit, one clear row and
    column around the outline and the shadow."""
    full = Image.new("L", (w, h), 0)
    top = face.getbbox("8")[1]
    bb = face.getbbox(str(digit))
    ink_w = bb[2] - bb[0]
    x = 1 + (w - 3 - ink_w) // 2 - bb[0]
    ImageDraw.Draw(full).text((x, 1 - top), str(digit), font=face, fill=255)
    rgb, op = gfx.lettering(full, FILL_TOP, FILL_BOTTOM, atlas.OUTLINE, border=1, shadow=(1, 1),
                            bevel=0.25)
    return rgb, op


def make_marks():
    width, height = layout.MARKS_SIZE
    canvas = np.zeros((height, width, 3))
    canvas[:] = KEY
    opaque = np.zeros((height, width), bool)
    for name, ink, w, h, _top in MARK_SIZES:
        face = face_for_ink(ink)
        for d in range(1, 9):
            l, t, r, b = MARKS["%s %d" % (name, d)]
            rgb, op = digit_cell(d, face, r - l, b - t)
            canvas[t:b, l:r][op] = rgb[op]
            opaque[t:b, l:r] |= op
    return gfx.to_img(gfx.unkey(canvas, opaque))


def build(out):
    gfx.save_png(make_marks(), out("192_marks.png"))
