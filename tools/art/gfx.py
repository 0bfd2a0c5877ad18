"""Drawing helpers shared by the picture generators: fonts, outlined lettering, noise, saving."""

import os

import numpy as np
from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

from layout import KEY


FONTS = {
    # carved title capitals
    "title": "opentype/urw-base35/C059-Bold.otf",
    "serif_bold": "opentype/linux-libertine/LinLibertine_RB.otf",
    "serif": "opentype/linux-libertine/LinLibertine_R.otf",
    "serif_italic": "opentype/linux-libertine/LinLibertine_RI.otf",
    "garamond": "opentype/ebgaramond/EBGaramond12-Regular.otf",
    "garamond_bold": "opentype/ebgaramond/EBGaramond12-Bold.otf",
    "digits": "truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
    "sans_bold": "truetype/dejavu/DejaVuSans-Bold.ttf",
    "sans": "truetype/dejavu/DejaVuSans.ttf",
}


def font(name, size):
    return ImageFont.truetype(os.path.join("/usr/share/fonts", FONTS[name]), size)


def rng(seed):
    return np.random.default_rng(seed)


def save_png(img, path):
    """Lossless PNG without metadata: the same picture always gives the same bytes."""
    if img.mode not in ("RGB", "RGBA"):
        img = img.convert("RGB")
    clean = Image.frombytes(img.mode, img.size, img.tobytes())
    clean.save(path, format="PNG", optimize=True)


def to_img(arr):
    return Image.fromarray(np.clip(arr, 0, 255).round().astype(np.uint8))


def vgradient(w, h, stops):
    """Vertical gradient; stops are (fraction, (r, g, b))."""
    ys = np.linspace(0.0, 1.0, h)
    out = np.zeros((h, w, 3))
    fr = [s[0] for s in stops]
    for c in range(3):
        col = np.interp(ys, fr, [s[1][c] for s in stops])
        out[:, :, c] = col[:, None]
    return out


def periodic_noise(w, h, seed, falloff=1.6, low=2.0, stretch=1.0):
    """Tileable fractal noise in 0..1, shaped in the frequency domain; stretch > 1 draws the
    features out sideways."""
    g = rng(seed)
    white = g.standard_normal((h, w))
    fy = np.fft.fftfreq(h)[:, None] * h / np.sqrt(stretch)
    fx = np.fft.fftfreq(w)[None, :] * w * np.sqrt(stretch)
    f = np.sqrt(fx * fx + fy * fy)
    amp = 1.0 / np.maximum(f, low) ** falloff
    amp[0, 0] = 0
    n = np.real(np.fft.ifft2(np.fft.fft2(white) * amp))
    n -= n.min()
    return n / n.max()


def noise1d(n, seed, octaves=5, base=4):
    g = rng(seed)
    out = np.zeros(n)
    xs = np.linspace(0, 1, n)
    amp = 1.0
    for o in range(octaves):
        k = base * 2 ** o
        pts = g.standard_normal(k + 2)
        out += amp * np.interp(xs * k, np.arange(k + 2), pts)
        amp *= 0.5
    return out


def text_mask(text, fnt, pad=8, tracking=0):
    """Coverage (L image) of a single line, cropped to its ink plus pad."""
    if tracking == 0:
        bbox = fnt.getbbox(text)
        w, h = bbox[2] - bbox[0] + 2 * pad, bbox[3] - bbox[1] + 2 * pad
        m = Image.new("L", (w, h), 0)
        ImageDraw.Draw(m).text((pad - bbox[0], pad - bbox[1]), text, font=fnt, fill=255)
        return m
    widths = []
    for ch in text:
        widths.append(int(fnt.getlength(ch)) + tracking)
    total = sum(widths) - tracking + 2 * pad
    top = min(fnt.getbbox(ch)[1] for ch in text if ch != " ")
    bot = max(fnt.getbbox(ch)[3] for ch in text if ch != " ")
    m = Image.new("L", (total, bot - top + 2 * pad), 0)
    d = ImageDraw.Draw(m)
    x = pad
    for ch, wd in zip(text, widths):
        d.text((x, pad - top), ch, font=fnt, fill=255)
        x += wd
    return m


def crop_to_ink(m, pad):
    bb = m.getbbox()
    if bb is None:
        return m
    return m.crop((bb[0] - pad, bb[1] - pad, bb[2] + pad, bb[3] + pad))


def dilate(mask_img, r):
    """Binary disc dilation of an L image (r whole pixels)."""
    a = np.array(mask_img) > 0
    h, w = a.shape
    out = np.zeros_like(a)
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            if dx * dx + dy * dy > r * r + r:
                continue
            sh = np.zeros_like(a)
            ys0, ys1 = max(0, dy), h + min(0, dy)
            xs0, xs1 = max(0, dx), w + min(0, dx)
            sh[ys0:ys1, xs0:xs1] = a[ys0 - dy:ys1 - dy, xs0 - dx:xs1 - dx]
            out |= sh
    return out


def lettering(mask_img, top, bottom, outline=(10, 8, 22), border=2, shadow=(2, 2),
              rim=(255, 255, 255), bevel=0.55):
    """Colour a coverage mask as keyed lettering.

    Returns (rgb array, opaque bool array). The fill runs from `top` to `bottom` colour, with a
    light upper bevel; its anti-aliased edge blends into a solid dark outline and a drop shadow,
    so the one-bit key cut never touches a half-transparent edge.
    """
    cov = np.array(mask_img).astype(float) / 255.0
    h, w = cov.shape
    solid = dilate(mask_img.point(lambda v: 255 if v > 24 else 0), border)
    if shadow:
        sh = np.zeros_like(solid)
        dx, dy = shadow
        sh[dy:, dx:] = solid[:h - dy, :w - dx]
        opaque = solid | sh
    else:
        opaque = solid
    ink = np.argwhere(cov > 0.5)
    y0, y1 = (ink[:, 0].min(), ink[:, 0].max()) if len(ink) else (0, h - 1)
    t = np.clip((np.arange(h) - y0) / max(1, y1 - y0), 0, 1)[:, None, None]
    fill = np.array(top, float) * (1 - t) + np.array(bottom, float) * t
    fill = np.broadcast_to(fill, (h, w, 3)).copy()
    # bevel: light where the coverage rises towards the top-left, shade where it falls
    blur = np.array(mask_img.filter(ImageFilter.GaussianBlur(1.2))).astype(float) / 255.0
    gy = np.zeros_like(blur)
    gx = np.zeros_like(blur)
    gy[1:-1] = blur[2:] - blur[:-2]
    gx[:, 1:-1] = blur[:, 2:] - blur[:, :-2]
    light = np.clip(gy + gx, -1, 1)[:, :, None] * bevel
    rimc = np.array(rim, float)
    fill = np.where(light > 0, fill + (rimc - fill) * np.clip(light, 0, 1),
                    fill * (1 + np.clip(light, -1, 0) * 0.8))
    base = np.zeros((h, w, 3))
    base[:] = outline
    shadowc = np.array(outline, float) * 0.5
    base[opaque & ~solid] = shadowc
    rgb = base * (1 - cov[:, :, None]) + fill * cov[:, :, None]
    return rgb, opaque


def fit_text(text, face, box_w, box_h, start, tracking=0, border=2, extra=2):
    """The largest size of `face` whose lettering (with outline and shadow) fits the box."""
    size = start
    while size > 6:
        m = crop_to_ink(text_mask(text, font(face, size), tracking=tracking), border + extra)
        if m.size[0] <= box_w and m.size[1] <= box_h:
            return size, m
        size -= 1
    raise ValueError("cannot fit %r" % text)


def place(canvas, opaque_canvas, rgb, opaque, x, y):
    """Paste a keyed element (rgb + opaque mask) into numpy canvases at (x, y)."""
    h, w = opaque.shape
    region = canvas[y:y + h, x:x + w]
    oc = opaque_canvas[y:y + h, x:x + w]
    region[opaque] = rgb[opaque]
    oc |= opaque


def unkey(arr, opaque, key=KEY, margin=12):
    """Keep picture pixels clearly apart from the key grey (and never equal to it)."""
    k = np.array(key, float)
    d = np.abs(arr - k).max(axis=2)
    near = opaque & (d <= margin)
    arr[near] = arr[near] * 0.5
    arr[~opaque] = k
    return arr


def supersample(draw_fn, w, h, s=4, mode="L", bg=0):
    img = Image.new(mode, (w * s, h * s), bg)
    draw_fn(ImageDraw.Draw(img), s)
    return img.resize((w, h), Image.LANCZOS)
