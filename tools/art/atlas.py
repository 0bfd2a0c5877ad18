"""OPTIONS (170), the keyed atlas of words, digits, cursors and target-panel parts, and
INGAMEOPTIONS (154), the blank keyed canvas the game paints its target panels into."""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import gfx
import layout
from layout import KEY, OPTIONS

# Sprites are drawn with a vertical scale about three quarters of the horizontal one, so the
# atlas holds everything a third taller than it is to look.
STRETCH = 4.0 / 3.0

SILVER = ((252, 250, 255), (138, 160, 232))
PALE = ((236, 236, 250), (160, 170, 214))
CRIMSON = ((255, 214, 190), (196, 22, 44))
EMERALD = ((236, 255, 226), (38, 176, 110))
GOLD = ((255, 246, 200), (226, 146, 30))
OUTLINE = (12, 9, 28)

GEM_COLOURS = {
    "red": (236, 44, 52), "orange": (252, 146, 28), "white": (236, 238, 248),
    "green": (46, 206, 82), "cyan": (40, 214, 232), "blue": (54, 92, 246),
    "magenta": (222, 58, 226), "black": (70, 66, 86),
}


def stretched_line(text, face, box_w, box_h, start, tracking=0, border=2, stretch=STRETCH,
                   extra=2):
    """Coverage mask of one line that, stretched by `stretch`, fits box_w x box_h."""
    size, m = gfx.fit_text(text, face, box_w, int(box_h / stretch), start, tracking, border,
                           extra)
    w, h = m.size
    return m.resize((w, min(box_h, int(round(h * stretch)))), Image.LANCZOS)


def word_block(lines, w, h, small=False):
    """Lettering of one or more centred lines filling a w x h rectangle.

    lines: (text, face, share of the height, colours, tracking).
    """
    rgb = np.zeros((h, w, 3))
    rgb[:] = KEY
    opaque = np.zeros((h, w), bool)
    y = 0
    shares = sum(l[2] for l in lines)
    for text, face, share, (top, bottom), tracking in lines:
        lh = int(round(h * share / shares))
        if small:
            # too few rows for the full stretch and a thick outline: keep the letters legible
            m = stretched_line(text, face, w - 1, lh, 40, tracking, 1, 1.12, 1)
            lrgb, lop = gfx.lettering(m, top, bottom, OUTLINE, border=1, shadow=(1, 1))
        else:
            m = stretched_line(text, face, w - 1, lh, 80, tracking)
            lrgb, lop = gfx.lettering(m, top, bottom, OUTLINE, border=2, shadow=(1, 2))
        mh, mw = lop.shape
        x0 = (w - mw) // 2
        y0 = y + (lh - mh) // 2
        gfx.place(rgb, opaque, lrgb, lop, max(0, x0), max(0, y0))
        y += lh
    return rgb, opaque


WORDS = {
    "NEW GAME": [("NEW GAME", "serif_bold", 1, SILVER, 3)],
    "CONTINUE": [("CONTINUE", "serif_bold", 1, SILVER, 3)],
    "EXIT": [("EXIT", "serif_bold", 1, SILVER, 3)],
    "GAME OVER": [("GAME OVER", "serif_bold", 1, CRIMSON, 3)],
    "WORLD MAP": [("WORLD MAP", "serif_bold", 1, GOLD, 3)],
    "PAUSE": [("PAUSE", "serif_bold", 60, SILVER, 6),
              ("PRESS -ESC- TO QUIT", "serif_bold", 35, PALE, 1)],
    "HELP HINT": [("PRESS 'H' FOR HELP", "serif_bold", 1, GOLD, 2)],
    "TOWER READY": [("TOWER READY", "serif_bold", 1, EMERALD, 3)],
    "TIME BONUS": [("TIME BONUS", "serif_bold", 1, GOLD, 1)],
    "SPIRIT BONUS": [("SPIRIT BONUS", "serif_bold", 1, GOLD, 1)],
    "LIFE LOST": [("LIFE LOST", "serif_bold", 55, CRIMSON, 3),
                  ("TRY AGAIN", "serif_bold", 40, SILVER, 3)],
}

# EXIT and the short words keep their natural width: the menu's hit box covers only the middle.
NARROW = {"EXIT": 120}
SMALL = {"TIME BONUS", "SPIRIT BONUS"}


def draw_word_table(canvas, opaque, rects, words, small):
    """Each named word block of `words` into its rectangle of `rects`; those in `small` small."""
    for name, lines in words.items():
        l, t, r, b = rects[name]
        rgb, op = word_block(lines, r - l, b - t, small=name in small)
        canvas[t:b, l:r][op] = rgb[op]
        opaque[t:b, l:r] |= op


def place_digit_ink(canvas, opaque, rect, full):
    """Coverage `full` of a rectangle's size coloured as the HUD digits are, into the rectangle;
    its top and bottom rows stay clear, so that glyphs drawn one above the other never touch."""
    l, t, r, b = rect
    rgb, op = gfx.lettering(full, (255, 250, 226), (240, 178, 64), OUTLINE, border=1,
                            shadow=(1, 1), bevel=0.4)
    op[0, :] = False
    op[-1, :] = False
    canvas[t:b, l:r][op] = rgb[op]
    opaque[t:b, l:r] |= op


def keyed_atlas(size, rects, drawers):
    """A keyed atlas of the size: each drawer paints into it, and nothing outside the named
    rectangles the game reads stays."""
    width, height = size
    canvas = np.zeros((height, width, 3))
    canvas[:] = KEY
    opaque = np.zeros((height, width), bool)
    for draw in drawers:
        draw(canvas, opaque)
    inside = np.zeros((height, width), bool)
    for (l, t, r, b) in rects.values():
        inside[t:b, l:r] = True
    opaque &= inside
    return gfx.to_img(gfx.unkey(canvas, opaque))


def draw_words(canvas, opaque):
    for name, lines in WORDS.items():
        l, t, r, b = OPTIONS[name]
        w, h = r - l, b - t
        ww = NARROW.get(name, w)
        rgb, op = word_block(lines, ww, h, small=name in SMALL)
        x0 = l + (w - ww) // 2
        canvas[t:b, x0:x0 + ww][op] = rgb[op]
        opaque[t:b, x0:x0 + ww] |= op


def draw_digits(canvas, opaque):
    l, r = layout.DIGIT_X
    w = r - l
    face = gfx.font("digits", 19)
    for d, (t, b) in enumerate(layout.DIGIT_ROWS):
        m = gfx.crop_to_ink(gfx.text_mask(str(d), face, pad=4), 1)
        mw, mh = m.size
        m = m.resize((mw, 19), Image.LANCZOS)
        full = Image.new("L", (w, b - t), 0)
        # same top for every digit so that a number's glyphs line up; one clear row above
        full.paste(m, ((w - mw) // 2, 2))
        place_digit_ink(canvas, opaque, (l, t, r, b), full)


def polygon_mask(w, h, pts, s=4):
    def fn(d, k):
        d.polygon([(x * k, y * k) for x, y in pts], fill=255)
    return gfx.supersample(fn, w, h, s)


def draw_arrow(canvas, opaque):
    l, t, r, b = OPTIONS["arrow"]
    w, h = r - l, b - t
    pts = [(1.2, 1.0), (12.5, 11.2), (7.8, 11.6), (10.6, 17.2), (8.4, 18.2), (5.6, 12.6),
           (1.2, 16.0)]
    m = polygon_mask(w, h, pts)
    rgb, op = gfx.lettering(m, (255, 255, 255), (150, 176, 236), OUTLINE, border=1,
                            shadow=None, bevel=0.3)
    canvas[t:b, l:r][op] = rgb[op]
    opaque[t:b, l:r] |= op


def star_points(cx, cy, r_out, r_in, n=4, phase=0.0):
    pts = []
    for i in range(2 * n):
        a = phase + np.pi * i / n
        rr = r_out if i % 2 == 0 else r_in
        pts.append((cx + rr * np.sin(a), cy - rr * np.cos(a) * STRETCH))
    return pts


def draw_aim(canvas, opaque):
    """The crystal wand: shaft to the lower right, gem at the top-left hot spot, charging up."""
    l, r = layout.AIM_X
    w = r - l
    for f, (t, b) in enumerate(layout.AIM_ROWS):
        h = b - t
        k = f / 5.0
        rgb = np.zeros((h, w, 3))
        rgb[:] = KEY
        op = np.zeros((h, w), bool)
        # shaft: dark wood with a gold band
        shaft = polygon_mask(w, h, [(7.0, 12.0), (9.6, 10.6), (19.6, 39.0), (17.2, 40.6)])
        srgb, sop = gfx.lettering(shaft, (176, 120, 70), (92, 52, 30), OUTLINE, border=1,
                                  shadow=None, bevel=0.5)
        gfx.place(rgb, op, srgb, sop, 0, 0)
        band = polygon_mask(w, h, [(8.0, 14.5), (11.0, 13.2), (12.2, 16.6), (9.2, 17.8)])
        brgb, bop = gfx.lettering(band, (255, 236, 160), (208, 150, 40), OUTLINE, border=0,
                                  shadow=None, bevel=0.3)
        sel = np.array(band) > 90
        rgb[sel] = brgb[sel]
        # the charge: a halo and rays behind the gem that grow frame by frame
        if f >= 3:
            rr = 4.5 + 1.0 * (f - 3)
            halo = gfx.supersample(lambda d, s, rr=rr: d.ellipse(
                [(6.5 - rr) * s, (7.5 - rr * STRETCH * 0.8) * s, (6.5 + rr) * s,
                 (7.5 + rr * STRETCH * 0.8) * s], fill=255), w, h)
            hrgb, hop = gfx.lettering(halo, (190, 236, 255), (90, 160, 250), OUTLINE, border=1,
                                      shadow=None, bevel=0.5)
            ys, xs = np.mgrid[0:h, 0:w]
            dist = np.sqrt(((xs - 6.5) / rr) ** 2 + ((ys - 7.5) / (rr * STRETCH * 0.8)) ** 2)
            hrgb = hrgb + (255 - hrgb) * np.clip(1 - dist, 0, 1)[:, :, None] ** 1.5
            keep = hop & ~op
            rgb[keep] = hrgb[keep]
            op |= hop
        if f > 0:
            long_r = 5.5 + 1.1 * f
            pts = star_points(6.5, 7.5, long_r, 2.1, 4, 0.0)
            rays = polygon_mask(w, h, pts)
            if f >= 2:
                diag = polygon_mask(w, h, star_points(6.5, 7.5, long_r * 0.6, 1.0, 4,
                                                      np.pi / 4))
                rays = Image.fromarray(np.maximum(np.array(rays), np.array(diag)))
            rrgb, rop = gfx.lettering(rays, (255, 255, 255), (190, 230, 255), OUTLINE,
                                      border=1, shadow=None, bevel=0.2)
            rgb[rop] = rrgb[rop]
            op |= rop
        # the gem itself: dull violet when idle, white-cyan when charged
        gem = polygon_mask(w, h, [(6.5, 1.0), (10.0, 7.5), (6.5, 14.0), (3.0, 7.5)])
        top = np.array((150, 120, 210)) * (1 - k) + np.array((255, 255, 255)) * k
        bot = np.array((70, 40, 140)) * (1 - k) + np.array((90, 210, 255)) * k
        grgb, gop = gfx.lettering(gem, tuple(top), tuple(bot), OUTLINE, border=1, shadow=None,
                                  bevel=0.6)
        rgb[gop] = grgb[gop]
        op |= gop
        # sparkles around the tip in the last frames
        for i, (sx, sy) in enumerate([(16.5, 4.0), (2.8, 21.5), (17.0, 17.0)]):
            if f >= 3 + i:
                sp = polygon_mask(w, h, star_points(sx, sy, 3.2, 0.9))
                prgb, pop = gfx.lettering(sp, (255, 255, 255), (200, 236, 255), OUTLINE,
                                          border=1, shadow=None, bevel=0.0)
                rgb[pop] = prgb[pop]
                op |= pop
        op[-1, :] = False
        canvas[t:b, l:r][op] = rgb[op]
        opaque[t:b, l:r] |= op


def gem_tile(w, h, colour, s=4):
    """A small bevelled gem square: light upper-left facets, dark lower-right, a sparkle."""
    W, H = w * s, h * s
    ys, xs = np.mgrid[0:H, 0:W]
    u = (xs + 0.5) / W
    v = (ys + 0.5) / H
    bev = 0.2
    c = np.array(colour, float)
    inner = (u > bev) & (u < 1 - bev) & (v > bev) & (v < 1 - bev)
    d_top = v
    d_bot = 1 - v
    d_left = u
    d_right = 1 - u
    m = np.minimum(np.minimum(d_top, d_bot), np.minimum(d_left, d_right))
    shade = np.ones((H, W))
    shade[m == d_top] = 1.45
    shade[m == d_left] = 1.2
    shade[m == d_right] = 0.72
    shade[m == d_bot] = 0.55
    shade[inner] = 1.0 + 0.35 * (1 - (u[inner] + v[inner]))
    out = c[None, None, :] * shade[:, :, None]
    lift = np.clip(shade - 1.0, 0, 1)[:, :, None] * 0.5
    out = out + (255 - out) * lift
    # sparkle on the table
    g = np.exp(-(((u - 0.36) / 0.09) ** 2 + ((v - 0.36) / 0.09) ** 2))
    out = out + (255 - out) * g[:, :, None] * 0.8
    img = gfx.to_img(out).resize((w, h), Image.LANCZOS)
    a = np.array(img).astype(float)
    a[0, :] = a[-1, :] = a[:, 0] = a[:, -1] = np.array(OUTLINE) + c * 0.12
    return a


def draw_tiles(canvas, opaque):
    l, r = layout.COLOUR_TILE_X
    for value, top in layout.COLOUR_TILE_TOPS.items():
        name = layout.COLOUR_NAMES[value]
        canvas[top:top + 15, l:r] = gem_tile(r - l, 15, GEM_COLOURS[name])
        opaque[top:top + 15, l:r] = True


def draw_frame(canvas, opaque):
    """The carved stone slab that holds a target picture: 8 x 10 sockets under a title."""
    l, t, r, b = OPTIONS["frame"]
    w, h = r - l, b - t
    n = gfx.periodic_noise(256, 256, 1701, falloff=1.3)[:h, :w]
    n2 = gfx.periodic_noise(256, 256, 1702, falloff=2.2)[:h, :w]
    stone = np.array((78, 80, 104), float)[None, None, :] * (0.75 + 0.45 * n[:, :, None])
    stone *= (0.85 + 0.3 * n2[:, :, None])
    ys, xs = np.mgrid[0:h, 0:w]
    sw, shh = layout.FRAME_SHOWN
    # bevel of the slab's outer edge, lit from the upper left
    edge = np.minimum(np.minimum(xs, ys), np.minimum(sw - 1 - xs, shh - 1 - ys))
    bevel = edge < 5
    lit_side = (edge == xs) | (edge == ys)  # the upper and left bevels face the light
    light = np.where(bevel, np.where(lit_side, 1.35, 0.62), 1.0)
    stone *= light[:, :, None]
    # recessed field of sockets
    ox, oy = layout.FRAME_TILE_ORIGIN
    stx, sty = layout.FRAME_TILE_STEP
    tw, th = layout.FRAME_TILE_SIZE
    fx0, fy0, fx1, fy1 = ox - 3, oy - 3, ox + 7 * stx + tw + 2, oy + 9 * sty + th + 2
    field = (xs >= fx0) & (xs <= fx1) & (ys >= fy0) & (ys <= fy1)
    stone[field] *= 0.42
    stone[(ys == fy0) & field | (xs == fx0) & field] *= 0.55
    stone[(ys == fy1) & field | (xs == fx1) & field] = stone[(ys == fy1) & field | (
        xs == fx1) & field] * 1.6 + 30
    for k in range(8):
        for rr in range(10):
            x0, y0 = ox + stx * k, oy + sty * rr
            cell = stone[y0:y0 + th, x0:x0 + tw]
            # The grain stays below the key's margin in green: a texel that came within it
            # would be darkened by unkey into a speck on the socket's floor.
            cell[:] = np.array((18, 16, 30)) + n[y0:y0 + th, x0:x0 + tw, None] * 10
            cell[0, :] = (8, 7, 16)
            cell[:, 0] = (8, 7, 16)
            cell[-1, 1:] = (44, 46, 66)
            cell[1:, -1] = (44, 46, 66)
    # title
    m = gfx.text_mask("TARGET", gfx.font("serif_bold", 15), pad=2, tracking=3)
    m = gfx.crop_to_ink(m, 2)
    mrgb, mop = gfx.lettering(m, (255, 240, 190), (214, 160, 70), OUTLINE, border=1,
                              shadow=(1, 1), bevel=0.4)
    mh, mw = mop.shape
    x0 = (sw - mw) // 2
    y0 = max(2, (oy - 3 - mh) // 2 + 1)
    region = stone[y0:y0 + mh, x0:x0 + mw]
    region[mop] = mrgb[mop]
    # small violet gems in the corners
    for cx, cy in [(7, 7), (sw - 8, 7), (7, shh - 8), (sw - 8, shh - 8)]:
        g = gem_tile(7, 7, (170, 96, 236))
        stone[cy - 3:cy + 4, cx - 3:cx + 4] = g
    op = np.ones((h, w), bool)
    # rounded corners cut with the key
    for cx, cy in [(0, 0), (sw - 1, 0), (0, shh - 1), (sw - 1, shh - 1)]:
        d2 = (xs - cx) ** 2 + (ys - cy) ** 2
        op &= ~(d2 < 4)
    op[:, sw:] = False
    op[shh:, :] = False
    stone[op & (edge == 0)] = np.array(OUTLINE) + 10
    canvas[t:b, l:r][op] = stone[op]
    opaque[t:b, l:r] |= op


def make_options():
    canvas = np.zeros((512, 512, 3))
    canvas[:] = KEY
    opaque = np.zeros((512, 512), bool)
    draw_words(canvas, opaque)
    draw_digits(canvas, opaque)
    draw_arrow(canvas, opaque)
    draw_aim(canvas, opaque)
    draw_tiles(canvas, opaque)
    draw_frame(canvas, opaque)
    # nothing may spill outside the rectangles the game reads
    inside = np.zeros((512, 512), bool)
    for (l, t, r, b) in OPTIONS.values():
        inside[t:b, l:r] = True
    opaque &= inside
    canvas = gfx.unkey(canvas, opaque)
    return gfx.to_img(canvas)


def make_ingame_options():
    return Image.new("RGB", (512, 512), KEY)


def build(out):
    gfx.save_png(make_options(), out("170_options.png"))
    gfx.save_png(make_ingame_options(), out("154_ingameoptions.png"))
