"""HELP (171): the instructions screen shown with H during play."""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import atlas
import crystal
import gfx
import scenes

W, H = 800, 600
STEP = 21  # rows of the colour ladder
INK = (226, 228, 246)
HEAD = (255, 214, 120)
DIM = (168, 174, 214)


class Writer:
    def __init__(self, img, x, y, width, size=15, head_size=18, lead=17):
        self.img, self.d = img, ImageDraw.Draw(img)
        self.x, self.y, self.width = x, y, width
        self.body = gfx.font("serif", size)
        self.bold = gfx.font("serif_bold", size)
        self.head = gfx.font("serif_bold", head_size)
        self.head_size, self.lead = head_size, lead

    def text(self, xy, s, fnt, fill):
        x, y = xy
        self.d.text((x + 1, y + 1), s, font=fnt, fill=(0, 0, 0))
        self.d.text((x, y), s, font=fnt, fill=fill)

    def heading(self, s):
        self.y += 6
        self.text((self.x, self.y), s, self.head, HEAD)
        self.y += self.head_size + 2
        self.d.line([(self.x, self.y + 1), (self.x + self.width, self.y + 1)],
                    fill=(120, 100, 70), width=1)
        self.y += 6

    def para(self, s, indent=0, fill=INK, lead=None):
        """Word-wrapped text; *word* prints in bold."""
        words = s.split()
        line, lx = [], 0.0
        space = self.body.getlength(" ")
        maxw = self.width - indent
        lines = []
        for w in words:
            bold = "*" in w
            ww = w.replace("*", "")
            fnt = self.bold if bold else self.body
            lw = fnt.getlength(ww)
            if line and lx + space + lw > maxw:
                lines.append(line)
                line, lx = [], 0.0
            line.append((ww, fnt, bold))
            lx += (space if len(line) > 1 else 0) + lw
        if line:
            lines.append(line)
        lead = lead or self.lead
        for ln in lines:
            x = self.x + indent
            for ww, fnt, bold in ln:
                self.text((x, self.y), ww, fnt, (255, 255, 255) if bold else fill)
                x += fnt.getlength(ww) + space
            self.y += lead
        self.y += 3

    def key_line(self, key, what, keyw=122):
        self.text((self.x, self.y), key, self.bold, HEAD)
        save_x, save_w = self.x, self.width
        self.x, self.width = self.x + keyw, self.width - keyw
        self.para(what)
        self.y -= 3
        self.x, self.width = save_x, save_w


def background():
    img = gfx.vgradient(W, H, [(0.0, (12, 12, 34)), (0.5, (20, 20, 50)), (1.0, (10, 10, 26))])
    n = gfx.periodic_noise(1024, 1024, 1710, falloff=1.4)[:H, :W]
    img *= (0.85 + 0.3 * n)[:, :, None]
    ys, xs = np.mgrid[0:H, 0:W]
    edge = np.minimum(np.minimum(xs, ys), np.minimum(W - 1 - xs, H - 1 - ys))
    for d0, col in [(8, (150, 120, 70)), (10, (70, 56, 36)), (13, (150, 120, 70))]:
        img[edge == d0] = col
    img[edge < 8] *= 0.5
    return img


def gem_swatch(colour, size=22):
    return atlas.gem_tile(size, size, atlas.GEM_COLOURS[colour])


def paste_arr(img_arr, a, x, y):
    h, w = a.shape[:2]
    img_arr[y:y + h, x:x + w] = a


def make_help():
    arr = background()
    # title
    scenes.paste_title(arr, "HOW TO PLAY", 46, 400, 44, glow=1.0)
    ladder = crystal.layout.CRYSTAL_ROW_COLOURS
    img = gfx.to_img(arr)
    wl = Writer(img, 34, 82, 350)
    wl.heading("THE GOAL")
    wl.para("Turn the tower and click its cubes until every slot shows the colour of the "
            "target picture in the top-left corner. The picture shows the side that faces "
            "you; a dark socket in it means the slot must end up empty. All four sides must "
            "match.")
    wl.heading("THE COLOUR LADDER")
    ladder_y = wl.y + 2
    wl.y += 8 * STEP + 4
    wl.heading("THE CLICK")
    wl.para("Rest the cursor on a cube of the front side until the wand glows, then press "
            "the *left* *button*. The cube drops *two* steps down the ladder and each of its "
            "four neighbours (above, below, left and right, also around the corners of the "
            "tower) drops *one* step. Hold the button to click again whenever the wand "
            "has recharged.")
    wr = Writer(img, 416, 82, 350)
    wr.heading("SHATTERED CUBES")
    wr.para("A cube pushed below black shatters, and the cubes above it slide down into the "
            "gap. Colours never climb back up, except by undo.")
    wr.heading("KEYS")
    wr.key_line("LEFT, RIGHT", "turn the tower a quarter")
    wr.key_line("Right button", "undo the last click, up to three deep: the spirit point "
                "comes back, but it costs ten ticks of time")
    wr.key_line("P", "pause; *ESC* in the pause returns to the menu")
    wr.key_line("H", "this screen; press again to play on")
    wr.key_line("ESC", "give up the tower (it costs a life)")
    wr.key_line("MINUS, EQUALS", "shrink or enlarge the target picture")
    wr.heading("SPIRIT, TIME AND LIVES")
    rows = [("spirit", "Spirit: every click costs one point."),
            ("hourglass", "Time: runs down one tick about every third of a second."),
            ("heart", "Lives: you have three. Running out of spirit or time before the tower "
                      "is complete costs one; with none left the game is over."),
            ("gems", "Score: clicks earn points, and a finished tower adds its time left "
                     "plus ten for every point of spirit left."),
            ("globe", "Towers left and the level number. Complete twenty towers to win.")]
    icon_pos = []
    for kind, s in rows:
        icon_pos.append((kind, wr.y))
        save = wr.x, wr.width
        wr.x, wr.width = wr.x + 30, wr.width - 30
        wr.para(s, lead=17)
        wr.x, wr.width = save
    arr = np.array(img).astype(float)
    # icons
    for kind, y in icon_pos:
        rgb, a = scenes.icon_glyph(kind, 22)
        region = arr[y - 1:y + 21, 416:438]
        region[:] = region * (1 - a[:, :, None]) + rgb * a[:, :, None]
    # ladder swatches and names
    nf = gfx.font("serif_bold", 15)
    for i, name in enumerate(ladder):
        y = ladder_y + i * STEP
        paste_arr(arr, gem_swatch(name, 19), 50, y)
    img = gfx.to_img(arr)
    d = ImageDraw.Draw(img)
    for i, name in enumerate(ladder):
        y = ladder_y + i * STEP
        d.text((79, y + 3), name.upper(), font=nf, fill=(0, 0, 0))
        d.text((78, y + 2), name.upper(), font=nf, fill=INK)
    # arrow down the ladder
    ax = 164
    d.line([(ax, ladder_y + 4), (ax, ladder_y + 8 * STEP - 10)], fill=HEAD, width=2)
    d.polygon([(ax - 5, ladder_y + 8 * STEP - 14), (ax + 5, ladder_y + 8 * STEP - 14),
               (ax, ladder_y + 8 * STEP - 4)], fill=HEAD)
    # example: before and after a click on a green cube
    arr = np.array(img).astype(float)
    ex, ey = 286, ladder_y + 44
    cell = 23
    before = {(0, -1): "green", (-1, 0): "green", (0, 0): "green", (1, 0): "green",
              (0, 1): "green"}
    after = {(0, -1): "cyan", (-1, 0): "cyan", (0, 0): "blue", (1, 0): "cyan",
             (0, 1): "cyan"}
    for ox, cfg in [(ex - 62, before), (ex + 30, after)]:
        for (cx, cy), col in cfg.items():
            paste_arr(arr, gem_swatch(col, 22), ox + cx * cell, ey + cy * cell)
    img = gfx.to_img(arr)
    d = ImageDraw.Draw(img)
    d.polygon([(ex - 8, ey + 4), (ex + 6, ey + 11), (ex - 8, ey + 18)], fill=HEAD)
    capf = gfx.font("serif_italic", 15)
    for i, s in enumerate(["a click on the green centre", "leaves it blue and its green",
                           "neighbours cyan"]):
        d.text((ex - 96, ey + 54 + i * 16), s, font=capf, fill=DIM)
    # footer
    ff = gfx.font("serif_bold", 16)
    s = "Press H to return to the tower"
    fw = ff.getlength(s)
    d.text(((W - fw) / 2 + 1, 566), s, font=ff, fill=(0, 0, 0))
    d.text(((W - fw) / 2, 565), s, font=ff, fill=HEAD)
    return img


def build(out):
    gfx.save_png(make_help(), out("171_help.png"))
