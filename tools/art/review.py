"""Review pictures, made on demand and never committed: the contact sheet of the atlases with
every named rectangle outlined, and the HUD preview of the gameplay backdrop as the game draws
it at each resolution."""

import os

import numpy as np
from PIL import Image, ImageDraw

import gfx
import hud
import layout
from layout import KEY

PALETTE = [(255, 80, 80), (80, 255, 120), (90, 160, 255), (255, 220, 60), (255, 90, 255),
           (60, 240, 240), (255, 150, 40)]


def keyed_view(img):
    """Key pixels shown as a checkerboard, so transparency is visible."""
    a = np.array(img.convert("RGB")).astype(int)
    key = np.all(a == KEY, axis=2)
    ys, xs = np.mgrid[0:a.shape[0], 0:a.shape[1]]
    chk = ((xs // 4 + ys // 4) % 2)[:, :, None] * np.array([40, 0, 40]) + np.array([70, 0, 70])
    a[key] = chk[key]
    return Image.fromarray(a.astype(np.uint8))


def outline(img, rects, scale, label_font):
    d = ImageDraw.Draw(img)
    for i, (name, (l, t, r, b)) in enumerate(sorted(rects.items(), key=lambda kv: kv[1])):
        c = PALETTE[i % len(PALETTE)]
        d.rectangle([l * scale, t * scale, r * scale - 1, b * scale - 1], outline=c)
        d.text((l * scale + 2, t * scale + 1), name, font=label_font, fill=c)


def compose_panels(options):
    """Paint the four target panels as the game does, for a sample pattern of all colours."""
    opt = np.array(options.convert("RGB"))
    canvas = np.zeros((512, 512, 3), np.uint8)
    canvas[:] = KEY
    fl, ft, fr, fb = layout.OPTIONS["frame"]
    for p, (ox, oy) in enumerate([(0, 0), (0, 256), (256, 0), (256, 256)]):
        canvas[oy:oy + (fb - ft), ox:ox + (fr - fl)] = opt[ft:fb, fl:fr]
        for k in range(8):
            for r in range(10):
                t = (k + r + p) % 9  # 0 leaves the socket empty
                if t == 0:
                    continue
                top = layout.COLOUR_TILE_TOPS[t]
                tile = opt[top:top + 15, layout.COLOUR_TILE_X[0]:layout.COLOUR_TILE_X[1]]
                x, y = ox + 15 + 17 * k, oy + 22 + 18 * r
                canvas[y:y + 15, x:x + 16] = tile
    return Image.fromarray(canvas)


def contact_sheet(pictures, path):
    f = gfx.font("sans", 11)
    fb = gfx.font("sans_bold", 16)
    opt = Image.open(os.path.join(pictures, "170_options.png"))
    cry = Image.open(os.path.join(pictures, "148_crystal.png"))
    par = Image.open(os.path.join(pictures, "157_particle.png"))
    res = Image.open(os.path.join(pictures, "190_results.png"))
    rw, rh = layout.RESULTS_SIZE
    sheet = Image.new("RGB", (1024 + 20 + 512 + 20 + 512, 1024 + 60 + 2 * rh + 40), (16, 16, 16))
    d = ImageDraw.Draw(sheet)
    o2 = keyed_view(opt).resize((1024, 1024), Image.NEAREST)
    rects = {k: v for k, v in layout.OPTIONS.items()}
    outline(o2, rects, 2, f)
    tiles = {"tile %d" % c: (layout.COLOUR_TILE_X[0], t, layout.COLOUR_TILE_X[1], t + 15)
             for c, t in layout.COLOUR_TILE_TOPS.items()}
    outline(o2, tiles, 2, f)
    # the frame's tile places
    dd = ImageDraw.Draw(o2)
    fl, ft = layout.OPTIONS["frame"][:2]
    for k in range(8):
        for r in range(10):
            x, y = fl + 15 + 17 * k, ft + 22 + 18 * r
            dd.rectangle([x * 2, y * 2, (x + 16) * 2 - 1, (y + 15) * 2 - 1], outline=(255, 0, 0))
    sheet.paste(o2, (0, 40))
    d.text((4, 10), "OPTIONS 170 (x2, key shown as purple checks)", font=fb, fill=(255, 255, 255))
    x1 = 1044
    c2 = cry.resize((512, 512), Image.NEAREST)
    outline(c2, layout.CRYSTAL, 2, f)
    sheet.paste(c2, (x1, 40))
    d.text((x1, 10), "CRYSTAL 148 (x2)", font=fb, fill=(255, 255, 255))
    p2 = par.copy()
    outline(p2, layout.PARTICLE, 1, f)
    sheet.paste(p2, (x1, 600))
    d.text((x1, 574), "PARTICLE 157", font=fb, fill=(255, 255, 255))
    x2 = x1 + 532
    panels = keyed_view(compose_panels(opt))
    outline(panels, layout.INGAMEOPTIONS, 1, f)
    sheet.paste(panels, (x2, 40))
    d.text((x2, 10), "INGAMEOPTIONS 154 with sample panels", font=fb, fill=(255, 255, 255))
    r2 = keyed_view(res).resize((2 * rw, 2 * rh), Image.NEAREST)
    outline(r2, layout.RESULTS, 2, f)
    sheet.paste(r2, (0, 1124))
    d.text((4, 1094), "RESULTS 190 (x2)", font=fb, fill=(255, 255, 255))
    mw, mh = layout.MARKS_SIZE
    m4 = keyed_view(Image.open(os.path.join(pictures, "192_marks.png"))).resize((4 * mw, 4 * mh),
                                                                                Image.NEAREST)
    dm = ImageDraw.Draw(m4)
    for i, (l, t, r, b) in enumerate(sorted(layout.MARKS.values())):
        dm.rectangle([l * 4, t * 4, r * 4 - 1, b * 4 - 1], outline=PALETTE[i % len(PALETTE)])
    sheet.paste(m4, (2 * rw + 20, 1124))
    d.text((2 * rw + 20, 1094), "MARKS 192 (x4)", font=fb, fill=(255, 255, 255))
    sheet.save(path)
    print("contact sheet:", path)


def keyed_rgba(img):
    a = np.array(img.convert("RGB"))
    alpha = np.where(np.all(a == KEY, axis=2), 0, 255).astype(np.uint8)
    rgb = np.where(alpha[:, :, None] > 0, a, 0).astype(np.uint8)  # key becomes transparent black
    return Image.fromarray(np.dstack([rgb, alpha]), "RGBA")


def draw_sprite(screen, sprite, x, y, scale):
    w = max(1, int(round(sprite.size[0] * scale[0])))
    h = max(1, int(round(sprite.size[1] * scale[1])))
    s = sprite.resize((w, h), Image.BILINEAR)
    screen.alpha_composite(s, (int(round(x)), int(round(y))))


def render_gameplay(pictures, profile, values):
    w, h, scale = profile
    screen = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    back = Image.open(os.path.join(pictures, "164_worldbrown.png")).convert("RGBA")
    back = back.resize((1024, 1024), Image.BILINEAR)
    draw_sprite(screen, back, 0, 0, scale)
    opt = keyed_rgba(Image.open(os.path.join(pictures, "170_options.png")))
    for row, value in values.items():
        text = str(value)
        fr = hud.ROWS[row][1].get(len(text))
        if not fr:
            continue
        for k, ch in enumerate(text):
            t, b = layout.DIGIT_ROWS[int(ch)]
            glyph = opt.crop((layout.DIGIT_X[0], t, layout.DIGIT_X[1], b))
            draw_sprite(screen, glyph, w * fr[k], h * hud.ROWS[row][0], scale)
    panel = keyed_rgba(compose_panels(Image.open(os.path.join(pictures, "170_options.png"))))
    draw_sprite(screen, panel.crop((0, 0, 165, 215)), 0, 0,
                (scale[0] + 0.4, scale[1] + 0.4 + 0.12))
    d = ImageDraw.Draw(screen)
    # the tower's picking bands
    d.rectangle([0.285 * w, 0.36 * h, 0.71 * w, h - 1], outline=(0, 255, 255, 255))
    return screen


def hud_preview(pictures, path):
    samples = [
        {"lives": 3, "spirit": 12, "time": 900, "score": 12345, "towers": 20, "level": 7},
        {"lives": 1, "spirit": 5, "time": 5, "score": 0, "towers": 3, "level": 14},
        {"lives": 2, "spirit": 100, "time": 1000, "score": 7, "towers": 12, "level": 30},
    ]
    crops = []
    fulls = []
    for prof in hud.PROFILES:
        w, h, _ = prof
        row = []
        for values in samples:
            screen = render_gameplay(pictures, prof, values)
            box = (int(0.79 * w), int(0.68 * h), w, h)
            c = screen.crop(box)
            c = c.resize((c.size[0] * 3, c.size[1] * 3), Image.NEAREST)
            row.append(c)
        crops.append(row)
        fulls.append(render_gameplay(pictures, prof, samples[0]))
    cw = max(sum(c.size[0] for c in r) + 10 * len(r) for r in crops)
    ch = sum(max(c.size[1] for c in r) + 10 for r in crops)
    fw = sum(f.size[0] // 2 + 10 for f in fulls)
    out = Image.new("RGBA", (max(cw, fw), ch + 400), (30, 30, 30, 255))
    y = 0
    for r in crops:
        x = 0
        for c in r:
            out.paste(c, (x, y))
            x += c.size[0] + 10
        y += max(c.size[1] for c in r) + 10
    x = 0
    for fimg in fulls:
        small = fimg.resize((fimg.size[0] // 2, fimg.size[1] // 2), Image.BILINEAR)
        out.paste(small, (x, y))
        x += small.size[0] + 10
    out.convert("RGB").save(path)
    print("hud preview:", path)


BONUS_ROWS = {
    "time": (0.548, {1: [0.627], 2: [0.623, 0.634], 3: [0.619, 0.63, 0.641],
                     4: [0.611, 0.622, 0.633, 0.644]}),
    "spirit": (0.598, {1: [0.627], 2: [0.623, 0.634], 3: [0.619, 0.63, 0.641],
                       4: [0.611, 0.622, 0.633, 0.644],
                       5: [0.606, 0.617, 0.628, 0.639, 0.65]}),
}


def print_number(screen, opt, text, row_y, table, profile):
    w, h, scale = profile
    fr = table.get(len(text))
    if not fr:
        return
    for k, ch in enumerate(text):
        t, b = layout.DIGIT_ROWS[int(ch)]
        glyph = opt.crop((layout.DIGIT_X[0], t, layout.DIGIT_X[1], b))
        draw_sprite(screen, glyph, w * fr[k], h * row_y, scale)


def screens_preview(pictures, path, profile=hud.PROFILES[1]):
    """The menu with its hit boxes, and the overlays over black, as the game places them."""
    w, h, scale = profile
    opt = keyed_rgba(Image.open(os.path.join(pictures, "170_options.png")))

    def sprite(name):
        return opt.crop(layout.OPTIONS[name])

    menu = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    back = Image.open(os.path.join(pictures, "152_mmback.png")).convert("RGBA")
    draw_sprite(menu, back.resize((1024, 1024), Image.BILINEAR), 0, 0, scale)
    for name, y in [("NEW GAME", 0.46), ("CONTINUE", 0.54), ("EXIT", 0.62)]:
        s = sprite(name)
        if name == "CONTINUE":
            a = np.array(s)
            a[:, :, 3] = a[:, :, 3] // 2
            s = Image.fromarray(a, "RGBA")
        draw_sprite(menu, s, 0.3898 * w, y * h, scale)
    draw_sprite(menu, sprite("arrow"), 0.5 * w, 0.5 * h, scale)
    d = ImageDraw.Draw(menu)
    for (x0, x1, y0, y1) in [(0.39, 0.61, 0.46, 0.49), (0.45, 0.5455, 0.62, 0.65)]:
        d.rectangle([x0 * w, y0 * h, x1 * w, y1 * h], outline=(0, 255, 0, 255))
    over = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    draw_sprite(over, sprite("TOWER READY"), 0.38 * w, 0.46 * h, scale)
    draw_sprite(over, sprite("TIME BONUS"), 0.38 * w, 0.55 * h, scale)
    draw_sprite(over, sprite("SPIRIT BONUS"), 0.38 * w, 0.6 * h, scale)
    print_number(over, opt, "745", *BONUS_ROWS["time"], profile)
    print_number(over, opt, "12340", *BONUS_ROWS["spirit"], profile)
    draw_sprite(over, sprite("HELP HINT"), 0.7 * w, 0.05 * h, scale)
    draw_sprite(over, sprite("aim 5"), 0.2 * w, 0.2 * h, scale)
    draw_sprite(over, sprite("aim 0"), 0.15 * w, 0.2 * h, scale)
    over2 = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    draw_sprite(over2, sprite("PAUSE"), 0.3898 * w, 0.16 * h, scale)
    draw_sprite(over2, sprite("LIFE LOST"), 0.3898 * w, 0.46 * h, scale)
    draw_sprite(over2, sprite("GAME OVER"), 0.3898 * w, 0.76 * h, scale)
    out = Image.new("RGB", (w * 3 + 20, h), (30, 30, 30))
    out.paste(menu.convert("RGB"), (0, 0))
    out.paste(over.convert("RGB"), (w + 10, 0))
    out.paste(over2.convert("RGB"), (2 * w + 20, 0))
    out.save(path)
    print("screens preview:", path)
