"""Where every picture sits in the keyed atlas OPTIONS (170) and the other atlases.

Rectangles are (left, top, right, bottom) in atlas pixels, right and bottom exclusive, exactly as
the game reads them. The generators draw into these and the contact sheet outlines them, so this
table is the one place to change a position.
"""

KEY = (39, 39, 39)  # colour-keyed atlases: this exact grey is transparent

# The word images, cursors and panel parts of OPTIONS.
OPTIONS = {
    # main menu
    "NEW GAME": (3, 2, 227, 37),
    "CONTINUE": (3, 40, 227, 75),
    "EXIT": (3, 78, 220, 113),
    "arrow": (231, 2, 247, 21),
    # overlays of the gameplay screen
    "GAME OVER": (3, 115, 245, 154),
    "WORLD MAP": (3, 156, 245, 188),
    "PAUSE": (3, 190, 235, 285),
    "HELP HINT": (245, 314, 491, 340),
    "TOWER READY": (220, 340, 512, 380),
    "TIME BONUS": (290, 382, 410, 402),
    "SPIRIT BONUS": (285, 403, 415, 424),
    "LIFE LOST": (270, 430, 512, 512),
    # the target panel's stone frame: 8 x 10 tile places at (15 + 17k, 22 + 18r)
    "frame": (0, 295, 166, 512),
}

# HUD digits: all share x 264..282; each glyph stays inside its own rows.
DIGIT_X = (264, 282)
DIGIT_ROWS = [(50, 74), (74, 98), (98, 122), (122, 145), (145, 170),
              (170, 194), (194, 218), (218, 242), (242, 265), (265, 290)]
for _d, (_t, _b) in enumerate(DIGIT_ROWS):
    OPTIONS["digit %d" % _d] = (DIGIT_X[0], _t, DIGIT_X[1], _b)

# The aiming cursor: a crystal wand charging from frame 0 to frame 5.
AIM_X = (293, 314)
AIM_ROWS = [(49, 91), (92, 135), (135, 178), (178, 221), (221, 264), (264, 307)]
for _f, (_t, _b) in enumerate(AIM_ROWS):
    OPTIONS["aim %d" % _f] = (AIM_X[0], _t, AIM_X[1], _b)

# Colour tiles of the target panels, 16 x 15, by crystal colour value (1 black .. 8 red).
COLOUR_TILE_X = (171, 187)
COLOUR_TILE_TOPS = {1: 430, 2: 412, 3: 393, 4: 375, 5: 357, 6: 339, 7: 321, 8: 303}
COLOUR_NAMES = {1: "black", 2: "magenta", 3: "blue", 4: "cyan", 5: "green", 6: "white",
                7: "orange", 8: "red"}
for _c, _t in COLOUR_TILE_TOPS.items():
    OPTIONS["tile %s" % COLOUR_NAMES[_c]] = (COLOUR_TILE_X[0], _t, COLOUR_TILE_X[1], _t + 15)

# Tile places inside the stone frame, relative to the frame's top-left corner.
FRAME_TILE_ORIGIN = (15, 22)
FRAME_TILE_STEP = (17, 18)
FRAME_TILE_SIZE = (16, 15)
FRAME_SHOWN = (165, 215)  # the part of a panel the game shows

# Rectangles that touch on purpose: the digit rows and aim frames follow one another directly.
TOUCHING_OK = True

# RESULTS (190): the keyed atlas of the results screen and of the best score on the title screen.
RESULTS = {
    "ALL TOWERS COMPLETE": (0, 0, 400, 40),
    "BEST SCORES": (0, 42, 224, 78),
    # the labels of the game's own line and the heads of the table's columns
    "SCORE": (0, 80, 100, 100),
    "TOWERS": (104, 80, 214, 100),
    "LEVEL": (218, 80, 308, 100),
    "DATE": (312, 80, 392, 100),
    "BEST SCORE": (0, 102, 140, 122),
    "CLICK OR PRESS ENTER": (0, 124, 270, 146),
    "NO SCORES YET": (274, 124, 444, 146),
    # the dash of a date, in a digit's cell, and the star that marks the game's own row
    "dash": (420, 0, 438, 24),
    "star": (440, 0, 460, 26),
    # the heading of a game left from the pause screen
    "YOU LEFT THE GAME": (0, 150, 360, 190),
}
RESULTS_SIZE = (512, 256)

# RUNS (203): the keyed atlas of the runs of generated towers: the title screen's line of the two
# runs, the label of a tower's code on the pause and results screens, the results' headings of the
# runs, and the letters of tower codes, each in a cell of a HUD digit's size (the codes' digits are
# OPTIONS'). A code has the letters but I, L and O.
CODE_LETTERS = "ABCDEFGHJKMNPQRSTUVWXYZ"
CODE_CELL = (18, 24)
CODE_LETTERS_TOP = 224
RUNS = {
    "E: ENDLESS TOWERS": (0, 0, 250, 26),
    "T: TOWER OF THE DAY": (254, 0, 504, 26),
    "TOWER CODE": (0, 28, 140, 48),
    "ENDLESS TOWERS": (0, 50, 330, 90),
    "TOWER OF THE DAY": (0, 92, 370, 132),
    "TOWER COMPLETE": (0, 134, 350, 174),
}
for _i, _letter in enumerate(CODE_LETTERS):
    RUNS["letter %s" % _letter] = (CODE_CELL[0] * _i, CODE_LETTERS_TOP,
                                   CODE_CELL[0] * (_i + 1), CODE_LETTERS_TOP + CODE_CELL[1])
RUNS_SIZE = (512, 256)

# SOUND (200): the keyed sign in a corner that tells the sound was switched off or on with M.
SOUND = {
    "SOUND OFF": (0, 0, 200, 30),
    "SOUND ON": (0, 32, 200, 62),
}
SOUND_SIZE = (256, 64)

# HELPCAPTION (202): the keyed caption drawn over the first page of the help screen, naming the
# key of the second page (HELPCONTROLS, 201, a whole picture like HELP).
HELP_CAPTION = {
    "TAB: MORE CONTROLS": (0, 0, 320, 46),
}
HELP_CAPTION_SIZE = (512, 64)

# MARKS (192): the keyed atlas of the colour marks, a digit per step of the colour ladder (1 black
# up to 8 red) in six sizes, so that the game can draw each unscaled, pixel for pixel, at the size
# that suits a target tile or a cube's face. Per size: the digits' height (a cell is exactly as
# high as its digits), a cell's width and the top of its row; digit d's cell starts at
# x = (d - 1) * (width + 1).
MARK_SIZES = [
    (7, 6, 0),
    (8, 6, 8),
    (10, 7, 17),
    (12, 9, 28),
    (15, 10, 41),
    (18, 12, 57),
]
MARKS = {}
for _height, _w, _top in MARK_SIZES:
    for _d in range(1, 9):
        _l = (_d - 1) * (_w + 1)
        MARKS["%d px %d" % (_height, _d)] = (_l, _top, _l + _w, _top + _height)
MARKS_SIZE = (128, 128)

# CRYSTAL (148): eight 32-pixel rows, red on top; tiles A, B, C at x 0-31, 32-63, 64-95.
CRYSTAL_ROW_COLOURS = ["red", "orange", "white", "green", "cyan", "blue", "magenta", "black"]
CRYSTAL = {}
for _r, _name in enumerate(CRYSTAL_ROW_COLOURS):
    for _i, _tile in enumerate("ABC"):
        CRYSTAL["%s %s" % (_name, _tile)] = (32 * _i, 32 * _r, 32 * _i + 32, 32 * _r + 32)
    CRYSTAL["%s band" % _name] = (96, 32 * _r, 256, 32 * _r + 32)

# PARTICLE (157): four 128 x 128 quarters.
PARTICLE = {
    "spark star": (0, 0, 128, 128),
    "shard": (128, 0, 256, 128),
    "mote glow": (0, 128, 128, 256),
    "orbit star": (128, 128, 256, 256),
}

# INGAMEOPTIONS (154): where the game paints the four target panels at run time.
INGAMEOPTIONS = {
    "panel 1": (0, 0, 165, 215),
    "panel 2": (0, 256, 165, 471),
    "panel 3": (256, 0, 421, 215),
    "panel 4": (256, 256, 421, 471),
}


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_atlas(rects, width, height):
    """Raise if two named rectangles of an atlas share a pixel or leave it."""
    names = sorted(rects)
    for n in names:
        l, t, r, b = rects[n]
        if not (0 <= l < r <= width and 0 <= t < b <= height):
            raise ValueError("%s lies outside the atlas" % n)
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            if overlaps(rects[a], rects[b]):
                raise ValueError("%s overlaps %s" % (a, b))


def check_layout():
    """Raise if a named rectangle of OPTIONS, RESULTS, RUNS, SOUND, HELPCAPTION or MARKS shares a
    pixel or leaves its atlas."""
    check_atlas(OPTIONS, 512, 512)
    check_atlas(RESULTS, *RESULTS_SIZE)
    check_atlas(RUNS, *RUNS_SIZE)
    check_atlas(SOUND, *SOUND_SIZE)
    check_atlas(HELP_CAPTION, *HELP_CAPTION_SIZE)
    check_atlas(MARKS, *MARKS_SIZE)
    fl, ft, fr, fb = OPTIONS["frame"]
    ox, oy = FRAME_TILE_ORIGIN
    sx, sy = FRAME_TILE_STEP
    tw, th = FRAME_TILE_SIZE
    if ox + 7 * sx + tw > FRAME_SHOWN[0] or oy + 9 * sy + th > FRAME_SHOWN[1]:
        raise ValueError("tile places leave the shown frame")


check_layout()
