"""SOUND (200), the keyed atlas of the sign that shows for a moment in a corner when M switches the
sound off or on: the two words in the lettering of OPTIONS' smaller words."""

import numpy as np

import atlas
import gfx
import layout
from layout import KEY, SOUND

WORDS = {
    "SOUND OFF": [("SOUND OFF", "serif_bold", 1, atlas.PALE, 2)],
    "SOUND ON": [("SOUND ON", "serif_bold", 1, atlas.GOLD, 2)],
}


def make_sound_sign():
    width, height = layout.SOUND_SIZE
    canvas = np.zeros((height, width, 3))
    canvas[:] = KEY
    opaque = np.zeros((height, width), bool)
    for name, lines in WORDS.items():
        l, t, r, b = SOUND[name]
        rgb, op = atlas.word_block(lines, r - l, b - t, small=True)
        canvas[t:b, l:r][op] = rgb[op]
        opaque[t:b, l:r] |= op
    return gfx.to_img(gfx.unkey(canvas, opaque))


def build(out):
    gfx.save_png(make_sound_sign(), out("200_sound.png"))
