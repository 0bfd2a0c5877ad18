"""HELPCONTROLS (201), the second page of the help screen: every control the first page does not
name (the keyboard aim, the wheel, the pad, C with what the colour marks are for, M and
Alt+Enter), and HELPCAPTION (202), the keyed caption drawn over the first page that names the key
of the second.

Both are drawn as the first page is, at the screen's sprite scale: an 800 x 600 picture shows at
0.8 of its size at 640 x 480, so the text is a size larger than the first page's and every line
is checked to keep its capitals at least 10 pixels high there."""

import numpy as np
from PIL import ImageDraw

import atlas
import gfx
import help_screen
import layout
import marks
import scenes
from help_screen import HEAD, W, Writer
from layout import HELP_CAPTION, KEY

BODY = 19
HEADING = 21
LEAD = 21
KEYS = 118  # the width of the keys' column
# An 800 x 600 page is stretched over 1024 x 1024 and drawn at 0.625 x 0.472 at 640 x 480.
SMALLEST_SHOWN = (1024 / 800 * 0.625, 1024 / 600 * 0.472)
LEAST_CAPITALS = 10  # pixels at 640 x 480

CAPTION_WORDS = [("TAB: MORE CONTROLS", "serif_bold", 1, atlas.GOLD, 2)]
FOOTER = "Press TAB for the first page, H to return to the tower"
FOOTER_SIZE = 19


def check_legible():
    """Raise if the page's smallest lettering would show capitals under the least height."""
    for name, size in [("serif", BODY), ("serif_bold", BODY), ("serif_bold", FOOTER_SIZE)]:
        top, bottom = gfx.font(name, size).getbbox("H")[1::2]
        if (bottom - top) * SMALLEST_SHOWN[1] < LEAST_CAPITALS:
            raise ValueError("%s %d is too small at 640 x 480" % (name, size))


def marked_swatch(colour, size, digit_height):
    """A gem swatch with its colour mark, drawn as the game draws the digit on a tile."""
    value = [c for c, n in layout.COLOUR_NAMES.items() if n == colour][0]
    tile = help_screen.gem_swatch(colour, size)
    strokes = marks.digit_strokes(value, digit_height)
    h, w = strokes.shape
    y0, x0 = (size - h) // 2, (size - w) // 2
    tile[y0:y0 + h, x0:x0 + w][strokes] = marks.INKS[value]
    return tile


def draw_ladder(arr, x, y):
    """The ladder from red down to black, each colour with its mark."""
    for i, name in enumerate(layout.CRYSTAL_ROW_COLOURS):
        help_screen.paste_arr(arr, marked_swatch(name, 30, 18), x + i * 44, y)


def draw_click(arr, x, y):
    """A click on a 5 among 5s: the cube takes 2, each neighbour 1."""
    cell = 27
    before = {(0, -1): "green", (-1, 0): "green", (0, 0): "green", (1, 0): "green",
              (0, 1): "green"}
    after = {(0, -1): "cyan", (-1, 0): "cyan", (0, 0): "blue", (1, 0): "cyan", (0, 1): "cyan"}
    for ox, cfg in [(x, before), (x + 118, after)]:
        for (cx, cy), colour in cfg.items():
            help_screen.paste_arr(arr, marked_swatch(colour, 26, 15), ox + cx * cell,
                                  y + cy * cell)


def make_page():
    check_legible()
    arr = help_screen.background()
    scenes.paste_title(arr, "MORE CONTROLS", 46, 400, 44, glow=1.0)
    img = gfx.to_img(arr)
    wl = Writer(img, 34, 80, 354, BODY, HEADING, LEAD)
    wl.heading("KEYBOARD ALONE")
    wl.key_line("W, A, S, D", "move the aim one cube up, left, down or right", KEYS)
    wl.key_line("SPACE", "click the cube aimed at once the wand glows; hold it to click again",
                KEYS)
    wl.key_line("BACKSPACE", "undo the last click", KEYS)
    wl.heading("MOUSE WHEEL")
    wl.key_line("WHEEL", "turn the tower a quarter for each notch", KEYS)
    wl.heading("GAMEPAD")
    for key, what in [("STICK", "aim, as the mouse does"),
                      ("D-PAD", "move the aim a cube at a time"),
                      ("A, B", "the left and right buttons: click and undo"),
                      ("SHOULDERS", "turn the tower"),
                      ("START", "pause, as P does"),
                      ("BACK", "this screen, as H does"),
                      ("BOTH HELD", "START with BACK: ESC")]:
        wl.key_line(key, what, KEYS)
    wr = Writer(img, 416, 80, 354, BODY, HEADING, LEAD)
    wr.heading("COLOUR MARKS")
    wr.key_line("C", "colour marks on or off", KEYS)
    wr.para("Every cube of the front side and every tile of the target picture then shows its "
            "step on the colour ladder, from *8* for red down to *1* for black:")
    ladder_y = wr.y + 2
    wr.y += 30 + 10
    wr.para("a click takes *two* from the cube clicked and *one* from each neighbour.")
    click_y = wr.y + 30
    wr.y += 3 * 27 + 12
    wr.heading("SOUND AND SCREEN")
    wr.key_line("M", "sound off or on", KEYS)
    wr.key_line("ALT+ENTER", "a window or the full screen", KEYS)
    wr.para("All three are remembered for the next start.")
    if max(wl.y, wr.y) > 552:
        raise ValueError("the page's text runs into its footer")
    arr = np.array(img).astype(float)
    draw_ladder(arr, 418, ladder_y)
    click_x = 416 + 27 + 40
    draw_click(arr, click_x, click_y)
    img = gfx.to_img(arr)
    d = ImageDraw.Draw(img)
    arrow_x = click_x + 59
    d.polygon([(arrow_x - 7, click_y + 4), (arrow_x + 7, click_y + 13),
               (arrow_x - 7, click_y + 22)], fill=HEAD)
    footer = gfx.font("serif_bold", FOOTER_SIZE)
    fw = footer.getlength(FOOTER)
    d.text(((W - fw) / 2 + 1, 564), FOOTER, font=footer, fill=(0, 0, 0))
    d.text(((W - fw) / 2, 563), FOOTER, font=footer, fill=HEAD)
    return img


def make_caption():
    width, height = layout.HELP_CAPTION_SIZE
    canvas = np.zeros((height, width, 3))
    canvas[:] = KEY
    opaque = np.zeros((height, width), bool)
    l, t, r, b = HELP_CAPTION["TAB: MORE CONTROLS"]
    rgb, op = atlas.word_block(CAPTION_WORDS, r - l, b - t)
    canvas[t:b, l:r][op] = rgb[op]
    opaque[t:b, l:r] |= op
    return gfx.to_img(gfx.unkey(canvas, opaque))


def build(out):
    gfx.save_png(make_page(), out("201_helpcontrols.png"))
    gfx.save_png(make_caption(), out("202_helpcaption.png"))
