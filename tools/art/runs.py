"""RUNS (203), the keyed atlas of the runs of generated towers: the title screen's line that starts
an endless run or the tower of the day, the label of a tower's code, the results' headings of the
runs in the lettering of OPTIONS, and the letters of tower codes drawn as the HUD digits are, so
that a code reads as one line of the game's own numbers."""

from PIL import Image

import atlas
import gfx
import layout
from layout import RUNS

WORDS = {
    "E: ENDLESS TOWERS": [("E: ENDLESS TOWERS", "serif_bold", 1, atlas.SILVER, 2)],
    "T: TOWER OF THE DAY": [("T: TOWER OF THE DAY", "serif_bold", 1, atlas.SILVER, 2)],
    "TOWER CODE": [("TOWER CODE", "serif_bold", 1, atlas.GOLD, 1)],
    "ENDLESS TOWERS": [("ENDLESS TOWERS", "serif_bold", 1, atlas.EMERALD, 3)],
    "TOWER OF THE DAY": [("TOWER OF THE DAY", "serif_bold", 1, atlas.GOLD, 3)],
    "TOWER COMPLETE": [("TOWER COMPLETE", "serif_bold", 1, atlas.EMERALD, 3)],
}
SMALL = {"E: ENDLESS TOWERS", "T: TOWER OF THE DAY", "TOWER CODE"}

# As the HUD digits: 19 rows of ink from the cell's third row, one clear column at each side for
# the outline; a wide letter is narrowed to the width a digit may take.
INK_TOP = 2
INK_HEIGHT = 19
INK_WIDEST = layout.CODE_CELL[0] - 4


def draw_words(canvas, opaque):
    atlas.draw_word_table(canvas, opaque, RUNS, WORDS, SMALL)


def draw_letters(canvas, opaque):
    face = gfx.font("digits", 19)
    for letter in layout.CODE_LETTERS:
        l, t, r, b = RUNS["letter %s" % letter]
        w, h = r - l, b - t
        m = gfx.crop_to_ink(gfx.text_mask(letter, face, pad=4), 1)
        mw, mh = m.size
        m = m.resize((min(mw, INK_WIDEST), INK_HEIGHT), Image.LANCZOS)
        full = Image.new("L", (w, h), 0)
        full.paste(m, ((w - m.size[0]) // 2, INK_TOP))
        atlas.place_digit_ink(canvas, opaque, (l, t, r, b), full)


def make_runs():
    return atlas.keyed_atlas(layout.RUNS_SIZE, RUNS, [draw_words, draw_letters])


def build(out):
    gfx.save_png(make_runs(), out("203_runs.png"))
