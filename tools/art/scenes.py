"""The painted screens: the menu backdrop MMBack (152), the gameplay backdrop WORLDBROWN (164),
the launcher banner (114) and the window icon (103)."""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import gfx
import hud

W, H = 800, 600


def add_stars(img, seed, count, y_max, w=W, bright=1.0):
    g = gfx.rng(seed)
    for _ in range(count):
        x = g.uniform(0, w)
        y = y_max * (g.uniform(0, 1) ** 1.6)
        b = g.uniform(0.25, 1.0) ** 2 * bright
        r = 0.6 + 1.2 * b
        xi, yi = int(x), int(y)
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                yy, xx = yi + dy, xi + dx
                if 0 <= yy < img.shape[0] and 0 <= xx < img.shape[1]:
                    d2 = (xx + 0.5 - x) ** 2 + (yy + 0.5 - y) ** 2
                    k = b * np.exp(-d2 / (r * r * 0.5))
                    tint = np.array([220, 226, 255]) if g.uniform() < 0.8 else np.array(
                        [255, 236, 210])
                    img[yy, xx] += (tint - img[yy, xx]) * min(1.0, k)


def moon(img, cx, cy, r, seed, glow=1.0, tint=(246, 242, 226)):
    h, w = img.shape[:2]
    ys, xs = np.mgrid[0:h, 0:w]
    d = np.sqrt((xs - cx) ** 2 + (ys - cy) ** 2)
    halo = np.exp(-np.maximum(d - r, 0) / (r * 1.1)) * 0.5 + np.exp(
        -np.maximum(d - r, 0) / (r * 4)) * 0.18
    img += (np.array([150, 160, 210]) - img * 0.3) * (halo * glow)[:, :, None] * 0.6
    n = gfx.periodic_noise(256, 256, seed, falloff=1.5)
    disc = np.clip(r - d + 0.5, 0, 1)
    x0, y0 = int(cx - r), int(cy - r)
    size = int(2 * r) + 2
    nn = np.array(Image.fromarray((n * 255).astype(np.uint8)).resize((size, size))) / 255.0
    shade = np.ones((h, w))
    shade[y0:y0 + size, x0:x0 + size] = 0.78 + 0.3 * nn
    limb = np.clip(1 - (d / r) ** 2, 0, 1) ** 0.25
    col = np.array(tint, float)[None, None, :] * (shade * (0.75 + 0.25 * limb))[:, :, None]
    img[:] = img * (1 - disc[:, :, None]) + col * disc[:, :, None]


def ridge(w, seed, base, amp, octaves=6, scale=3):
    return base - amp * gfx.noise1d(w, seed, octaves, scale)


def fill_below(img, profile, colour, top_colour=None, blur=0.0):
    h, w = img.shape[:2]
    ys = np.arange(h)[:, None]
    cov = np.clip(ys - profile[None, :] + 0.5, 0, 1)
    if blur:
        cov = np.array(Image.fromarray((cov * 255).astype(np.uint8)).filter(
            ImageFilter.GaussianBlur(blur))) / 255.0
    c = np.array(colour, float)
    if top_colour is not None:
        depth = np.clip((ys - profile[None, :]) / 90.0, 0, 1)[:, :, None]
        c = np.array(top_colour, float) * (1 - depth) + c * depth
    img[:] = img * (1 - cov[:, :, None]) + c * cov[:, :, None]


def trees(img, seed, spots, colour, s=3, kind="pine"):
    """Silhouettes: spots are (x, ground y, height)."""
    h, w = img.shape[:2]
    mask = Image.new("L", (w * s, h * s), 0)
    d = ImageDraw.Draw(mask)
    g = gfx.rng(seed)
    for x, gy, th in spots:
        if kind == "pine":
            tiers = int(5 + th / 18)
            half = th * 0.22
            for i in range(tiers):
                f = i / tiers
                ty = gy - th * (1 - f)
                by = ty + th / tiers * 2.2
                hw = half * (0.25 + 0.85 * f) * g.uniform(0.85, 1.15)
                d.polygon([((x) * s, ty * s), ((x - hw) * s, by * s), ((x + hw) * s, by * s)],
                          fill=255)
            d.rectangle([(x - th * 0.025) * s, (gy - th * 0.1) * s, (x + th * 0.025) * s,
                         (gy + 4) * s], fill=255)
        else:
            for _ in range(9):
                ox, oy = g.normal(0, th * 0.22), g.normal(-th * 0.65, th * 0.15)
                rr = th * g.uniform(0.16, 0.28)
                d.ellipse([(x + ox - rr) * s, (gy + oy - rr) * s, (x + ox + rr) * s,
                           (gy + oy + rr) * s], fill=255)
            d.polygon([((x - th * 0.04) * s, gy * s), ((x - th * 0.02) * s, (gy - th * 0.5) * s),
                       ((x + th * 0.02) * s, (gy - th * 0.5) * s),
                       ((x + th * 0.05) * s, gy * s)], fill=255)
    m = np.array(mask.resize((w, h), Image.LANCZOS)) / 255.0
    img[:] = img * (1 - m[:, :, None]) + np.array(colour, float) * m[:, :, None]


def mist_band(img, y, thickness, strength, colour, seed):
    h, w = img.shape[:2]
    n = gfx.periodic_noise(1024, 256, seed, falloff=1.7)
    n = np.array(Image.fromarray((n * 255).astype(np.uint8)).resize((w, h))) / 255.0
    ys = np.arange(h)[:, None]
    band = np.exp(-((ys - y) / thickness) ** 2) * (0.5 + n) * strength
    img += (np.array(colour, float) - img) * np.clip(band, 0, 1)[:, :, None]


def title_lettering(text, size, face="title", tracking=6):
    """Big title letters with a glow: returns an RGB layer and its coverage (0..1)."""
    m = gfx.crop_to_ink(gfx.text_mask(text, gfx.font(face, size), pad=4, tracking=tracking), 24)
    rgb, op = gfx.lettering(m, (255, 255, 255), (120, 150, 240), (10, 10, 34), border=3,
                            shadow=(3, 4), rim=(255, 255, 255), bevel=0.7)
    cov = np.array(m).astype(float) / 255.0
    solid = op.astype(float)
    solid = np.array(Image.fromarray((solid * 255).astype(np.uint8)).filter(
        ImageFilter.GaussianBlur(0.7))) / 255.0
    glow = np.array(Image.fromarray((cov * 255).astype(np.uint8)).filter(
        ImageFilter.GaussianBlur(10))) / 255.0
    return rgb, np.maximum(solid, cov), glow


def paste_title(img, text, size, cx, cy, face="title", tracking=6, glow_col=(110, 140, 255),
                glow=1.6):
    rgb, alpha, gl = title_lettering(text, size, face, tracking)
    th, tw = alpha.shape
    x0, y0 = int(cx - tw / 2), int(cy - th / 2)
    region = img[y0:y0 + th, x0:x0 + tw]
    region += (np.array(glow_col, float) - region) * np.clip(gl * glow, 0, 0.85)[:, :, None]
    region[:] = region * (1 - alpha[:, :, None]) + rgb * alpha[:, :, None]
    return x0, y0, tw, th


def sparkle(img, x, y, size, strength=1.0):
    h, w = img.shape[:2]
    ys, xs = np.mgrid[0:h, 0:w]
    dx, dy = xs - x, ys - y
    core = np.exp(-(dx * dx + dy * dy) / (2 * (size * 0.18) ** 2))
    rays = (np.exp(-(dx / (size * 0.05)) ** 2) * np.exp(-np.abs(dy) / (size * 0.5)) +
            np.exp(-(dy / (size * 0.05)) ** 2) * np.exp(-np.abs(dx) / (size * 0.5)))
    k = np.clip((core + rays) * strength, 0, 1)[:, :, None]
    img += (255 - img) * k


def make_mmback():
    img = gfx.vgradient(W, H, [(0.0, (4, 5, 20)), (0.45, (16, 20, 56)), (0.68, (40, 40, 92)),
                               (1.0, (14, 14, 36))])
    add_stars(img, 1520, 420, 420)
    moon(img, 628, 196, 44, 1521, glow=1.2)
    mist_band(img, 392, 40, 0.35, (110, 110, 170), 1522)
    far = ridge(W, 1523, 395, 40, 6, 3)
    fill_below(img, far, (30, 30, 70), (54, 52, 104))
    mist_band(img, 430, 30, 0.3, (90, 92, 150), 1524)
    mid = ridge(W, 1525, 452, 30, 6, 2)
    fill_below(img, mid, (16, 16, 40), (30, 30, 66))
    # the moon's path of light on a still lake between the hills
    ys, xs = np.mgrid[0:H, 0:W]
    lake = (ys > 470) & (ys < 520)
    shimmer = np.exp(-((xs - 628) / (14 + (ys - 470) * 0.6)) ** 2) * (
        0.5 + 0.5 * np.sin(ys * 1.7 + np.sin(xs * 0.05) * 2)) * 0.5
    lakecol = np.array((22, 24, 56), float)
    img[lake] = img[lake] * 0.3 + lakecol * 0.7
    img[lake] += (np.array([200, 205, 240]) - img[lake]) * np.clip(shimmer[lake], 0, 1)[:, None]
    near = ridge(W, 1526, 500, 26, 5, 2)
    near = np.where(np.abs(np.arange(W) - 400) < 250, np.maximum(near, 515 + 10 * np.cos(
        (np.arange(W) - 400) / 250 * np.pi)), near)
    fill_below(img, near, (6, 6, 16), (12, 12, 30))
    g = gfx.rng(1527)
    far_trees = [(x, far[int(x)] + 6, g.uniform(20, 34)) for x in np.arange(6, 794, 9.5)
                 if g.uniform() < 0.7]
    trees(img, 1528, far_trees, (22, 22, 56))
    mid_trees = [(x, mid[int(x)] + 6, g.uniform(30, 56)) for x in np.arange(4, 796, 13)
                 if abs(x - 400) > 150 or g.uniform() < 0.25]
    trees(img, 1529, mid_trees, (10, 10, 28))
    big_left = [(x, 600, g.uniform(200, 330)) for x in (-10, 40, 96, 142)]
    big_right = [(x, 600, g.uniform(200, 330)) for x in (666, 716, 770, 812)]
    trees(img, 1530, big_left + big_right, (3, 3, 10))
    # the title: silver lettering with a cold glow and a twinkle
    x0, y0, tw, th = paste_title(img, "LUMENSPIRE", 92, 400, 96)
    sparkle(img, x0 + tw * 0.86, y0 + th * 0.32, 34, 0.9)
    sparkle(img, x0 + tw * 0.12, y0 + th * 0.7, 22, 0.7)
    sub = gfx.crop_to_ink(gfx.text_mask("A TOWER OF LIVING CRYSTAL", gfx.font("serif", 19),
                                        tracking=4), 4)
    srgb, sop = gfx.lettering(sub, (210, 214, 250), (150, 160, 220), (8, 8, 26), border=1,
                              shadow=(1, 1), bevel=0.2)
    sh, sw = sop.shape
    sx, sy = 400 - sw // 2, y0 + th - 6
    region = img[sy:sy + sh, sx:sx + sw]
    region[sop] = srgb[sop]
    return gfx.to_img(img)


def icon_glyph(kind, size, s=4):
    """Panel icons as RGB + alpha at size x size."""
    n = size * s
    im = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    k = n / 32.0
    outline = (12, 8, 18, 255)

    def P(pts):
        return [(x * k, y * k) for x, y in pts]

    if kind == "heart":
        d.ellipse(P([(3, 5), (17, 19)]), fill=outline)
        d.ellipse(P([(15, 5), (29, 19)]), fill=outline)
        d.polygon(P([(3.6, 14), (16, 29), (28.4, 14)]), fill=outline)
        d.ellipse(P([(5, 7), (16.5, 18)]), fill=(220, 30, 50, 255))
        d.ellipse(P([(15.5, 7), (27, 18)]), fill=(220, 30, 50, 255))
        d.polygon(P([(5.6, 14), (16, 26.5), (26.4, 14)]), fill=(200, 22, 44, 255))
        d.ellipse(P([(8, 9), (12.5, 13)]), fill=(255, 190, 190, 255))
    elif kind == "spirit":
        for i in range(60):
            t = i / 59.0
            a = t * 4.2 * np.pi
            r = 2 + 11 * t
            x, y = 16 + r * np.cos(a), 16 + r * np.sin(a)
            w = 1.6 + 2.2 * t
            d.ellipse(P([(x - w - 1.2, y - w - 1.2), (x + w + 1.2, y + w + 1.2)]), fill=outline)
        for i in range(60):
            t = i / 59.0
            a = t * 4.2 * np.pi
            r = 2 + 11 * t
            x, y = 16 + r * np.cos(a), 16 + r * np.sin(a)
            w = 1.6 + 2.2 * t
            c = (int(120 + 130 * t), int(200 + 50 * t), 255, 255)
            d.ellipse(P([(x - w, y - w), (x + w, y + w)]), fill=c)
    elif kind == "hourglass":
        d.rectangle(P([(6, 2), (26, 6)]), fill=outline)
        d.rectangle(P([(6, 26), (26, 30)]), fill=outline)
        d.polygon(P([(7, 5), (25, 5), (18, 16), (25, 27), (7, 27), (14, 16)]), fill=outline)
        d.polygon(P([(9, 6.5), (23, 6.5), (16.8, 16), (23, 25.5), (9, 25.5), (15.2, 16)]),
                  fill=(200, 220, 240, 255))
        d.polygon(P([(11, 10), (21, 10), (16, 16)]), fill=(240, 190, 80, 255))
        d.polygon(P([(16, 18), (22, 25.5), (10, 25.5)]), fill=(240, 190, 80, 255))
        d.rectangle(P([(7, 3), (25, 5)]), fill=(190, 130, 60, 255))
        d.rectangle(P([(7, 27), (25, 29)]), fill=(190, 130, 60, 255))
    elif kind == "gems":
        for (cx, cy, r, c) in [(10, 20, 7.5, (60, 110, 255)), (22, 20, 7.5, (60, 220, 110)),
                               (16, 10, 7.5, (240, 60, 70))]:
            pts = [(cx, cy - r), (cx + r, cy - r * 0.2), (cx + r * 0.6, cy + r),
                   (cx - r * 0.6, cy + r), (cx - r, cy - r * 0.2)]
            big = [(cx + (x - cx) * 1.25, cy + (y - cy) * 1.25) for x, y in pts]
            d.polygon(P(big), fill=outline)
        for (cx, cy, r, c) in [(10, 20, 7.5, (60, 110, 255)), (22, 20, 7.5, (60, 220, 110)),
                               (16, 10, 7.5, (240, 60, 70))]:
            pts = [(cx, cy - r), (cx + r, cy - r * 0.2), (cx + r * 0.6, cy + r),
                   (cx - r * 0.6, cy + r), (cx - r, cy - r * 0.2)]
            d.polygon(P(pts), fill=c + (255,))
            light = tuple(min(255, v + 110) for v in c) + (255,)
            d.polygon(P([(cx, cy - r), (cx - r, cy - r * 0.2), (cx, cy)]), fill=light)
    elif kind == "globe":
        d.ellipse(P([(2, 2), (30, 30)]), fill=outline)
        d.ellipse(P([(4, 4), (28, 28)]), fill=(40, 110, 200, 255))
        for (x0, y0, x1, y1) in [(8, 8, 17, 15), (16, 15, 25, 24), (9, 18, 14, 25)]:
            d.ellipse(P([(x0, y0), (x1, y1)]), fill=(70, 170, 80, 255))
        d.arc(P([(4, 4), (28, 28)]), 0, 360, fill=(150, 200, 255, 255), width=int(k))
        d.line(P([(16, 4), (16, 28)]), fill=(150, 200, 255, 160), width=int(k))
        d.arc(P([(10, 4), (22, 28)]), 0, 360, fill=(150, 200, 255, 160), width=int(k))
        d.line(P([(4, 16), (28, 16)]), fill=(150, 200, 255, 160), width=int(k))
        d.ellipse(P([(8, 7), (13, 11)]), fill=(220, 240, 255, 200))
    im = im.resize((size, size), Image.LANCZOS)
    a = np.array(im).astype(float)
    return a[:, :, :3], a[:, :, 3] / 255.0


PANEL = (650, 418, 770, 582)  # the HUD panel in backdrop pixels
BOX_X = (min(b[0] for b in hud.BOXES.values()), max(b[2] for b in hud.BOXES.values()))


def hud_panel(img):
    l, t, r, b = PANEL
    w, h = r - l, b - t
    n = gfx.periodic_noise(256, 256, 1640, falloff=1.3)[:h, :w]
    ys, xs = np.mgrid[0:h, 0:w]
    stone = np.array((92, 62, 58), float)[None, None, :] * (0.7 + 0.5 * n[:, :, None])
    edge = np.minimum(np.minimum(xs, ys), np.minimum(w - 1 - xs, h - 1 - ys))
    lit = (xs + ys) < (w + h) / 2
    bev = edge < 5
    stone[bev & lit] = stone[bev & lit] * 1.35 + 10
    stone[bev & ~lit] *= 0.55
    stone[edge == 0] = (14, 8, 10)
    # rounded corners: blend the slab over the sky with a soft mask
    corner = np.ones((h, w))
    for cx, cy in [(6, 6), (w - 7, 6), (6, h - 7), (w - 7, h - 7)]:
        inq = ((xs < 6) if cx == 6 else (xs > w - 7)) & ((ys < 6) if cy == 6 else (ys > h - 7))
        dd = np.sqrt((xs - cx) ** 2 + (ys - cy) ** 2)
        corner = np.where(inq, np.clip(6.5 - dd, 0, 1), corner)
    # drop shadow onto the backdrop
    shadow = np.zeros((H, W))
    shadow[t + 4:b + 4, l + 4:r + 4] = 0.5
    shadow = np.array(Image.fromarray((shadow * 255).astype(np.uint8)).filter(
        ImageFilter.GaussianBlur(4))) / 255.0
    img *= (1 - shadow[:, :, None])
    region = img[t:b, l:r]
    region[:] = region * (1 - corner[:, :, None]) + stone * corner[:, :, None]
    # the boxes: dark sunken glass with a lit lower edge
    for name, (bl, bt, br, bb) in hud.BOXES.items():
        bl, br = BOX_X
        box = img[bt:bb, bl:br]
        bys, bxs = np.mgrid[0:bb - bt, 0:br - bl]
        inner = np.array((14, 10, 22), float) + 10 * (bys / (bb - bt))[:, :, None]
        box[:] = inner
        box[0, :] = (4, 2, 6)
        box[:, 0] = (4, 2, 6)
        box[-1, :] = (150, 112, 96)
        box[:, -1] = (150, 112, 96)
        if name == "towers":
            sx = hud.SLASH_X
            for yy in range(1, bb - bt - 1):
                f = yy / float(bb - bt - 1)
                x = sx + (0.5 - f) * 8 - bl
                for xx in range(int(x) - 1, int(x) + 3):
                    cov = np.clip(1.2 - abs(xx + 0.5 - x) / 1.0, 0, 1)
                    box[yy, xx] = box[yy, xx] * (1 - cov) + np.array([210, 170, 120]) * cov
    # the icons beside their boxes
    icons = ["heart", "spirit", "hourglass", "gems", "globe"]
    for kind, name in zip(icons, ["lives", "spirit", "time", "score", "towers"]):
        bl, bt, br, bb = hud.BOXES[name]
        size = 26 if kind != "globe" else 30
        rgb, a = icon_glyph(kind, size)
        cx = (l + BOX_X[0]) // 2 + 1
        cy = (bt + bb) // 2
        x0, y0 = cx - size // 2, cy - size // 2
        region = img[y0:y0 + size, x0:x0 + size]
        region[:] = region * (1 - a[:, :, None]) + rgb * a[:, :, None]


def make_worldbrown():
    img = gfx.vgradient(W, H, [(0.0, (26, 16, 48)), (0.3, (70, 34, 72)), (0.52, (150, 64, 70)),
                               (0.64, (222, 120, 78)), (0.72, (200, 96, 64)), (1.0, (60, 20, 20))])
    add_stars(img, 1640, 160, 200, bright=0.8)
    moon(img, 596, 118, 30, 1641, glow=0.6, tint=(255, 236, 214))
    xs = np.arange(W, dtype=float)
    g = gfx.rng(1650)
    peaks = np.full(W, 400.0)
    for c in np.linspace(-40, 840, 11) + g.uniform(-30, 30, 11):
        top, slope = g.uniform(318, 362), g.uniform(0.55, 0.9)
        peaks = np.minimum(peaks, top + slope * np.abs(xs - c))
    peaks += 5 * gfx.noise1d(W, 1652, 6, 16)
    fill_below(img, peaks, (196, 100, 88), (214, 122, 96))
    mist_band(img, 388, 20, 0.35, (236, 150, 104), 1651)
    far = ridge(W, 1642, 400, 38, 6, 3)
    fill_below(img, far, (156, 66, 60), (182, 86, 70))
    mist_band(img, 410, 26, 0.3, (230, 130, 90), 1643)
    mid = ridge(W, 1644, 440, 40, 6, 2)
    fill_below(img, mid, (112, 36, 36), (140, 50, 44))
    near = ridge(W, 1645, 500, 46, 5, 2)
    fill_below(img, near, (62, 18, 22), (86, 26, 28))
    g = gfx.rng(1646)
    far_trees = [(x, far[int(x)] + 5, g.uniform(14, 24)) for x in np.arange(5, 795, 8)
                 if g.uniform() < 0.55]
    trees(img, 1647, far_trees, (108, 40, 44))
    mid_trees = [(x, mid[int(x)] + 5, g.uniform(24, 40)) for x in np.arange(5, 795, 17)
                 if g.uniform() < 0.6]
    trees(img, 1648, mid_trees, (60, 18, 26), kind="round")
    front = [(x, near[int(min(799, max(0, x)))] + 8, g.uniform(60, 110))
             for x in (18, 70, 120, 600, 760)]
    trees(img, 1649, front, (30, 8, 14), kind="round")
    hud_panel(img)
    return gfx.to_img(img)


def make_banner():
    w, h = 360, 60
    img = gfx.vgradient(w, h, [(0.0, (6, 8, 26)), (0.7, (26, 28, 70)), (1.0, (12, 12, 30))])
    add_stars(img, 1140, 60, 40, w=w, bright=0.8)
    moon(img, 318, 18, 9, 1141, glow=0.8)
    prof = 48 - 8 * gfx.noise1d(w, 1142, 5, 3)
    fill_below(img, prof, (8, 8, 22), (18, 18, 44))
    g = gfx.rng(1143)
    trees(img, 1144, [(x, 62, g.uniform(14, 30)) for x in np.arange(2, 360, 7)], (4, 4, 12))
    m = gfx.crop_to_ink(gfx.text_mask("LUMENSPIRE", gfx.font("title", 34), tracking=4), 6)
    rgb, op = gfx.lettering(m, (255, 255, 255), (130, 160, 245), (8, 8, 28), border=2,
                            shadow=(2, 2), bevel=0.6)
    cov = np.array(m).astype(float) / 255.0
    glow = np.array(m.filter(ImageFilter.GaussianBlur(5))).astype(float) / 255.0
    th, tw = op.shape
    x0, y0 = (w - tw) // 2, (h - th) // 2 - 1
    region = img[y0:y0 + th, x0:x0 + tw]
    region += (np.array([110, 140, 255]) - region) * np.clip(glow * 1.5, 0, 0.8)[:, :, None]
    alpha = np.maximum(op.astype(float), cov)[:, :, None]
    region[:] = region * (1 - alpha) + rgb * alpha
    return gfx.to_img(img)


def make_icon(n=64):
    """A cut gem under a crescent moon on a night-blue tile, n pixels square. It is drawn on a
    64-unit grid at s pixels a unit, at least four times the size it ends at."""
    s = max(8, -(-4 * n // 64))
    big = Image.new("RGBA", (64 * s, 64 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle([1 * s, 1 * s, 63 * s, 63 * s], radius=13 * s, fill=(10, 12, 40, 255),
                        outline=(110, 120, 210, 255), width=2 * s)
    # crescent moon: a disc with a bite taken out of it
    d.ellipse([38 * s, 7 * s, 54 * s, 23 * s], fill=(246, 242, 226, 255))
    d.ellipse([42 * s, 5 * s, 58 * s, 21 * s], fill=(10, 12, 40, 255))
    for x, y in [(14, 11), (24, 7), (30, 16), (10, 22)]:
        d.ellipse([(x - 0.8) * s, (y - 0.8) * s, (x + 0.8) * s, (y + 0.8) * s],
                  fill=(220, 226, 255, 255))

    def P(pts):
        return [(x * s, y * s) for x, y in pts]

    # gem: crown facets above the girdle, pavilion below, lit from the upper left
    top = [(20, 28), (44, 28), (52, 36), (12, 36)]
    d.polygon(P([(20, 27), (44, 27), (53, 36.5), (32, 58), (11, 36.5)]), fill=(6, 4, 20, 255))
    d.polygon(P(top), fill=(150, 236, 255, 255))
    d.polygon(P([(24, 28), (40, 28), (36, 33), (28, 33)]), fill=(236, 252, 255, 255))
    d.polygon(P([(20, 28), (24, 28), (28, 33), (12, 36)]), fill=(110, 210, 250, 255))
    d.polygon(P([(40, 28), (44, 28), (52, 36), (36, 33)]), fill=(70, 150, 230, 255))
    d.polygon(P([(28, 33), (36, 33), (52, 36), (12, 36)]), fill=(120, 200, 250, 255))
    d.polygon(P([(12, 36), (26, 36), (32, 56)]), fill=(90, 120, 240, 255))
    d.polygon(P([(26, 36), (38, 36), (32, 56)]), fill=(150, 110, 250, 255))
    d.polygon(P([(38, 36), (52, 36), (32, 56)]), fill=(90, 50, 190, 255))
    d.line(P([(12, 36), (52, 36)]), fill=(230, 245, 255, 255), width=s)
    # sparkle on the crown
    cx, cy = 24, 30
    d.polygon(P([(cx, cy - 5), (cx + 1, cy - 1), (cx + 5, cy), (cx + 1, cy + 1), (cx, cy + 5),
                 (cx - 1, cy + 1), (cx - 5, cy), (cx - 1, cy - 1)]), fill=(255, 255, 255, 255))
    return big.resize((n, n), Image.LANCZOS)


# The sizes of the desktop icon that the install puts into the icon theme; 64 is picture 103.
DESKTOP_ICON_SIZES = (16, 32, 48, 128, 256)


def build_desktop_icons(out):
    for n in DESKTOP_ICON_SIZES:
        gfx.save_png(make_icon(n), out("lumenspire-%d.png" % n))


def build(out):
    gfx.save_png(make_mmback(), out("152_mmback.png"))
    gfx.save_png(make_worldbrown(), out("164_worldbrown.png"))
    gfx.save_png(make_banner(), out("114_banner.png"))
    gfx.save_png(make_icon(), out("103_icon.png"))
