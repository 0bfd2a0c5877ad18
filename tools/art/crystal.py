"""CRYSTAL (148): the cube-face atlas, and PARTICLE (157), MYST (150), FADE (151), FADEWHITE (179)."""

import numpy as np
from PIL import Image, ImageFilter

import gfx
import layout

# Bright row colours: the game multiplies them by a greyish tint and squares them in blending.
ROW_RGB = {
    "red": (255, 70, 70), "orange": (255, 170, 60), "white": (250, 250, 255),
    "green": (80, 255, 110), "cyan": (80, 245, 255), "blue": (90, 120, 255),
    "magenta": (255, 90, 255), "black": (96, 92, 120),
}

S = 4  # supersampling of the facet drawings


def facets_a(u, v):
    """Step cut: a bevel ring of four trapezoids around a square table."""
    b = 0.22
    dl, dr, dt, db = u, 1 - u, v, 1 - v
    m = np.minimum(np.minimum(dl, dr), np.minimum(dt, db))
    shade = np.full(u.shape, 1.0)
    shade[m == dt] = 1.25
    shade[m == dl] = 1.05
    shade[m == dr] = 0.62
    shade[m == db] = 0.5
    table = m > b
    shade[table] = 0.78 + 0.3 * (1 - v[table])
    lines = np.abs(m - b) < 0.012
    return shade, table, lines


def facets_b(u, v):
    """Brilliant cut: eight triangles meeting at the centre, lit from the upper left."""
    x, y = u - 0.5, v - 0.5
    ang = np.arctan2(y, x)
    sector = np.floor((ang + np.pi) / (np.pi / 4)).astype(int) % 8
    levels = np.array([1.2, 1.3, 0.95, 0.7, 0.55, 0.5, 0.72, 1.0])
    shade = levels[sector]
    frac = ((ang + np.pi) / (np.pi / 4)) % 1.0
    r = np.sqrt(x * x + y * y)
    lines = ((frac < 0.035) | (frac > 0.965)) & (r > 0.03)
    shade = shade * (0.9 + 0.25 * r)
    return shade, r < 0.12, lines


def facets_c(u, v):
    """Rose cut: a diamond table in a square, four kite facets, a crack of light."""
    x, y = u - 0.5, v - 0.5
    d = np.abs(x) + np.abs(y)
    inner = d < 0.36
    shade = np.where(inner, 0.85 + 0.45 * (0.36 - d) / 0.36 * (y < 0) + 0.15 * (x < 0), 1.0)
    corner = ~inner
    q = (x < 0).astype(int) + 2 * (y < 0).astype(int)
    cl = np.array([0.6, 0.78, 1.1, 1.3])
    shade = np.where(corner, cl[q], shade)
    lines = np.abs(d - 0.36) < 0.013
    return shade, inner, lines


def face_tile(kind, colour, seed):
    n = 32 * S
    ys, xs = np.mgrid[0:n, 0:n]
    u = (xs + 0.5) / n
    v = (ys + 0.5) / n
    shade, table, lines = {"A": facets_a, "B": facets_b, "C": facets_c}[kind](u, v)
    c = np.array(colour, float)
    # glass: colour by the facet's light, whitened where it catches the most
    base = c[None, None, :] * np.clip(shade, 0, 1.0)[:, :, None]
    lift = np.clip(shade - 0.95, 0, 1)[:, :, None] * 1.6
    img = base + (255 - base) * np.clip(lift, 0, 0.85)
    # inner depth: a soft darker glow towards the lower right
    depth = np.exp(-(((u - 0.62) / 0.35) ** 2 + ((v - 0.66) / 0.35) ** 2))
    img *= (1 - 0.18 * depth)[:, :, None]
    # facet edges catch the light
    img[lines] = img[lines] * 0.4 + 255 * 0.6
    # specular streak across the upper left
    streak = np.exp(-(((u + v) - 0.62) / 0.07) ** 2) * np.exp(-((u - v) / 0.55) ** 2)
    img += (255 - img) * (0.75 * streak)[:, :, None]
    g = gfx.rng(seed)
    # a few sparkles
    for _ in range(3):
        sx, sy = g.uniform(0.15, 0.85, 2)
        sp = np.exp(-(((u - sx) / 0.02) ** 2 + ((v - sy) / 0.02) ** 2))
        cross = np.exp(-((u - sx) / 0.006) ** 2 - ((v - sy) / 0.12) ** 2) + np.exp(
            -((v - sy) / 0.006) ** 2 - ((u - sx) / 0.12) ** 2)
        img += (255 - img) * np.clip(sp + 0.7 * cross, 0, 1)[:, :, None] * 0.9
    # rim: a bright inner line and a darker outer edge so neighbouring cubes stay apart
    edge = np.minimum(np.minimum(u, 1 - u), np.minimum(v, 1 - v))
    img[edge < 0.03] *= 0.55
    ring = (edge >= 0.03) & (edge < 0.06)
    img[ring] = img[ring] * 0.5 + 255 * 0.5
    small = gfx.to_img(img).resize((32, 32), Image.LANCZOS)
    return np.array(small).astype(float)


def make_crystal():
    a = np.zeros((256, 256, 3))
    for r, name in enumerate(layout.CRYSTAL_ROW_COLOURS):
        col = ROW_RGB[name]
        for i, kind in enumerate("ABC"):
            a[32 * r:32 * r + 32, 32 * i:32 * i + 32] = face_tile(kind, col, 480 + 7 * r + i)
        band = np.array(col, float) * 0.92
        a[32 * r:32 * r + 32, 96:] = band
    return gfx.to_img(a)


def radial(n, cx, cy, sigma):
    ys, xs = np.mgrid[0:n, 0:n]
    return np.exp(-(((xs - cx) ** 2 + (ys - cy) ** 2) / (2 * sigma * sigma)))


def star(n, arms, core, spike_len, spike_w, rot=0.0):
    ys, xs = np.mgrid[0:n, 0:n]
    c = (n - 1) / 2
    x, y = xs - c, ys - c
    r = np.sqrt(x * x + y * y) + 1e-6
    ang = np.arctan2(y, x) - rot
    out = np.exp(-(r / core) ** 2)
    out += 0.35 * np.exp(-(r / (core * 3.0)) ** 2)
    spikes = np.abs(np.cos(ang * arms / 2.0)) ** (1.0 / spike_w)
    out += spikes * np.exp(-r / spike_len) * 0.9
    fade = np.clip((c - r) / (c * 0.25), 0, 1)  # reaches black before the cell edge
    return np.clip(out * fade, 0, 1)


def make_particle():
    n = 128
    a = np.zeros((256, 256, 3))
    # white star burst: six arms, tinted at run time
    s = star(n, 6, 9, 22, 0.06)
    a[0:128, 0:128] = s[:, :, None] * 255
    # grey crystal shard: a sliver of faceted glass
    ys, xs = np.mgrid[0:n, 0:n]
    x, y = (xs - 63.5) / 63.5, (ys - 63.5) / 63.5
    xr, yr = 0.8 * x + 0.6 * y, -0.6 * x + 0.8 * y
    shard = (np.abs(xr) / 0.72 + np.abs(yr) / 0.22) < 1
    facet = np.where(yr < 0, 0.95, 0.55) * (1 - 0.4 * np.abs(xr))
    sh = np.where(shard, facet, 0.0)
    edge = shard & ((np.abs(xr) / 0.72 + np.abs(yr) / 0.22) > 0.86)
    sh = np.where(edge, 1.0, sh)
    ridge = shard & (np.abs(yr) < 0.015)
    sh = np.where(ridge, 1.0, sh)
    img = gfx.to_img(np.repeat(sh[:, :, None] * 200, 3, axis=2)).filter(
        ImageFilter.GaussianBlur(0.8))
    a[0:128, 128:256] = np.array(img) * np.array([0.92, 0.95, 1.0])
    # soft cross-shaped glow for the menu motes
    r = np.sqrt(x * x + y * y)
    glow = np.exp(-(r / 0.28) ** 2) * 0.9 + np.exp(-(r / 0.6) ** 2) * 0.25
    cross = (np.exp(-(x / 0.05) ** 2) * np.exp(-(y / 0.7) ** 2) +
             np.exp(-(y / 0.05) ** 2) * np.exp(-(x / 0.7) ** 2)) * 0.55
    g = np.clip((glow + cross) * np.clip((1 - r) / 0.25, 0, 1), 0, 1)
    a[128:256, 0:128] = g[:, :, None] * np.array([235, 240, 255])
    # violet-white star circling the tower
    v = star(n, 4, 11, 30, 0.05, rot=np.pi / 4) * 0.6 + star(n, 4, 8, 18, 0.08) * 0.6
    v = np.clip(v, 0, 1)
    col = np.array([200, 150, 255])
    a[128:256, 128:256] = v[:, :, None] * col + (v ** 3)[:, :, None] * (255 - col)
    return gfx.to_img(a)


# Each mist layer is added onto the scene and ends at its left and right edges; the picture fades
# to black towards both, so that no layer shows where it stops.
MYST_EDGE_FADE = 96


def edge_fade(width, fade):
    """1 in the middle, falling along half a cosine to 0 at both ends over fade columns."""
    x = np.arange(width) + 0.5
    d = np.clip(np.minimum(x, width - x) / fade, 0, 1)
    return 0.5 - 0.5 * np.cos(np.pi * d)


def make_myst():
    n = gfx.periodic_noise(512, 512, 150, falloff=1.8, low=2.5, stretch=2.0)
    n2 = gfx.periodic_noise(512, 512, 151, falloff=1.1, low=6.0, stretch=2.0)
    wisps = np.clip((n - 0.38) / 0.5, 0, 1) ** 1.5
    wisps *= 0.6 + 0.4 * n2
    grey = wisps * 200
    faded = grey * edge_fade(512, MYST_EDGE_FADE)[None, :]
    # The fade takes light from the edges; the whole picture keeps the brightness it had.
    grey = faded * (grey.mean() / faded.mean())
    return gfx.to_img(np.stack([grey * 0.97, grey * 0.97, grey], axis=2))


def build(out):
    gfx.save_png(make_crystal(), out("148_crystal.png"))
    gfx.save_png(make_particle(), out("157_particle.png"))
    gfx.save_png(make_myst(), out("150_myst.png"))
    gfx.save_png(Image.new("RGB", (16, 16), (0, 0, 0)), out("151_fade.png"))
    gfx.save_png(Image.new("RGB", (16, 16), (255, 255, 255)), out("179_fadewhite.png"))
