"""RESULTS (190), the keyed atlas of the results screen that follows every game and of the best
score on the title screen: its words in the lettering of OPTIONS (among them the headings of a
game with all its towers complete and of one left from the pause screen), the dash of a date drawn
as the HUD digits are, and the star that marks the game's own row. The digits themselves are
OPTIONS'."""

from PIL import Image

import atlas
import gfx
import layout
from layout import RESULTS

WORDS = {
    "ALL TOWERS COMPLETE": [("ALL TOWERS COMPLETE", "serif_bold", 1, atlas.EMERALD, 3)],
    "BEST SCORES": [("BEST SCORES", "serif_bold", 1, atlas.SILVER, 3)],
    "SCORE": [("SCORE", "serif_bold", 1, atlas.GOLD, 1)],
    "TOWERS": [("TOWERS", "serif_bold", 1, atlas.GOLD, 1)],
    "LEVEL": [("LEVEL", "serif_bold", 1, atlas.GOLD, 1)],
    "DATE": [("DATE", "serif_bold", 1, atlas.GOLD, 1)],
    "BEST SCORE": [("BEST SCORE", "serif_bold", 1, atlas.GOLD, 1)],
    "CLICK OR PRESS ENTER": [("CLICK OR PRESS ENTER", "serif_bold", 1, atlas.PALE, 1)],
    "NO SCORES YET": [("NO SCORES YET", "serif_bold", 1, atlas.PALE, 1)],
    "YOU LEFT THE GAME": [("YOU LEFT THE GAME", "serif_bold", 1, atlas.SILVER, 3)],
}
LARGE = {"ALL TOWERS COMPLETE", "BEST SCORES", "YOU LEFT THE GAME"}

# The HUD digits' ink is 19 rows high from the second row of its cell.
DIGIT_INK_TOP = 2
DIGIT_INK_HEIGHT = 19


def draw_words(canvas, opaque):
    atlas.draw_word_table(canvas, opaque, RESULTS, WORDS, set(WORDS) - LARGE)


def draw_dash(canvas, opaque):
    """A dash of the digits' face, stretched as they are and at the height of their middle."""
    l, t, r, b = RESULTS["dash"]
    w, h = r - l, b - t
    face = gfx.font("digits", 19)
    digit = gfx.crop_to_ink(gfx.text_mask("0", face, pad=4), 1)
    dash = gfx.crop_to_ink(gfx.text_mask("-", face, pad=4), 1)
    stretch = DIGIT_INK_HEIGHT / digit.size[1]
    dw, dh = dash.size
    dash = dash.resize((dw, max(1, int(round(dh * stretch)))), Image.LANCZOS)
    full = Image.new("L", (w, h), 0)
    full.paste(dash, ((w - dw) // 2, DIGIT_INK_TOP + (DIGIT_INK_HEIGHT - dash.size[1]) // 2))
    atlas.place_digit_ink(canvas, opaque, (l, t, r, b), full)


def draw_star(canvas, opaque):
    l, t, r, b = RESULTS["star"]
    w, h = r - l, b - t
    cx, cy = (w - 1) / 2.0, (h - 2) / 2.0
    points = atlas.star_points(cx, cy, w / 2.0 - 2, 2.4, 4, 0.0)
    mask = atlas.polygon_mask(w, h, points)
    rgb, op = gfx.lettering(mask, (255, 250, 214), (236, 150, 36), atlas.OUTLINE, border=1,
                            shadow=(1, 1), bevel=0.5)
    op[-1, :] = False
    canvas[t:b, l:r][op] = rgb[op]
    opaque[t:b, l:r] |= op


def make_results():
    return atlas.keyed_atlas(layout.RESULTS_SIZE, RESULTS, [draw_words, draw_dash, draw_star])


def build(out):
    gfx.save_png(make_results(), out("190_results.png"))
