"""Small additive synthesiser for the effects and the music: everything is numpy arrays of
float samples at 44.1 kHz, rendered deterministically from fixed seeds."""

import subprocess
import wave

import numpy as np

RATE = 44100


def t_axis(dur):
    return np.arange(int(round(dur * RATE))) / RATE


def note_freq(name):
    """'A4' style names (sharps with #, flats with b) to Hz."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semis + 12 * (octave - 4)) / 12.0)


def ramp(n, kind="cos"):
    x = np.linspace(0, 1, n, endpoint=False) if n > 0 else np.zeros(0)
    return 0.5 - 0.5 * np.cos(np.pi * x)


def envelope(n, attack, release, hold=None):
    """Raised-cosine attack, flat hold, raised-cosine release (seconds); no hard edges."""
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    e = np.ones(n)
    a = min(a, n)
    e[:a] = ramp(a)
    r = min(r, n - a)
    if r > 0:
        e[n - r:] *= ramp(r)[::-1]
    return e


def decay_env(n, attack, tau, tail=0.02):
    """Raised-cosine attack into an exponential decay, faded to zero at the end."""
    t = np.arange(n) / RATE
    e = np.exp(-np.maximum(t - attack, 0) / tau)
    a = max(1, int(attack * RATE))
    e[:a] *= ramp(min(a, n))
    f = min(n, int(tail * RATE))
    if f > 0:
        e[n - f:] *= ramp(f)[::-1]
    return e


def bell(f, dur, bright=1.0, tau=0.6, attack=0.004, seed=0):
    """Glassy bell: inharmonic partials, the higher ones dying sooner."""
    t = t_axis(dur)
    n = len(t)
    out = np.zeros(n)
    ratios = [1.0, 2.0, 2.76, 4.07, 5.43, 6.8]
    amps = [1.0, 0.45, 0.38 * bright, 0.22 * bright, 0.14 * bright, 0.08 * bright]
    g = np.random.default_rng(seed)
    for r, a in zip(ratios, amps):
        fr = f * r
        if fr > 16000:
            continue
        ph = g.uniform(0, 2 * np.pi)
        out += a * np.sin(2 * np.pi * fr * t + ph) * decay_env(n, attack, tau / (0.6 + r * 0.5))
    return out


def fm_bell(f, dur, index=2.5, ratio=3.5, tau=0.8, attack=0.005):
    t = t_axis(dur)
    n = len(t)
    idx = index * np.exp(-t / (tau * 0.4))
    s = np.sin(2 * np.pi * f * t + idx * np.sin(2 * np.pi * f * ratio * t))
    return s * decay_env(n, attack, tau)


def soft_saw(f, t, harmonics=14, rolloff=5.0, phase=0.0):
    out = np.zeros(len(t))
    for k in range(1, harmonics + 1):
        if f * k > 12000:
            break
        out += np.sin(2 * np.pi * f * k * t + phase * k) / k * np.exp(-k / rolloff)
    return out


def pad(freqs, dur, attack=1.2, release=1.6, seed=0, rolloff=4.0, detune=0.004):
    t = t_axis(dur)
    g = np.random.default_rng(seed)
    out = np.zeros(len(t))
    for f in freqs:
        for d in (-detune, 0.0, detune):
            out += soft_saw(f * (1 + d), t, 12, rolloff, g.uniform(0, 2 * np.pi))
    # a slow swell keeps the pad breathing
    out *= 1 + 0.12 * np.sin(2 * np.pi * 0.23 * t + g.uniform(0, 6))
    return out * envelope(len(t), attack, release) / (3 * len(freqs))


def pluck(f, dur, tau=0.35, bright=6.0, attack=0.003):
    t = t_axis(dur)
    n = len(t)
    out = np.zeros(n)
    for k in range(1, 16):
        if f * k > 14000:
            break
        out += np.sin(2 * np.pi * f * k * t) / k * np.exp(-t * (1.0 / tau + k * bright * 0.3))
    return out * decay_env(n, attack, 10.0)


def bass(f, dur, attack=0.01, release=0.08):
    t = t_axis(dur)
    s = np.sin(2 * np.pi * f * t) + 0.35 * np.sin(4 * np.pi * f * t) + 0.12 * np.sin(
        6 * np.pi * f * t)
    return s * envelope(len(t), attack, release) * np.exp(-t * 0.8)


def kick(dur=0.35):
    t = t_axis(dur)
    f = 45 + 75 * np.exp(-t / 0.04)
    ph = 2 * np.pi * np.cumsum(f) / RATE
    return np.sin(ph) * decay_env(len(t), 0.002, 0.12)


def filtered_noise(n, seed, lo, hi, slope=0.0):
    """Band-limited noise shaped in the frequency domain (periodic over its length)."""
    g = np.random.default_rng(seed)
    x = g.standard_normal(n)
    X = np.fft.rfft(x)
    fr = np.fft.rfftfreq(n, 1.0 / RATE)
    shape = 1.0 / (1 + (lo / np.maximum(fr, 1)) ** 4) / (1 + (fr / hi) ** 4)
    if slope:
        shape *= (np.maximum(fr, 20) / 1000.0) ** slope
    y = np.fft.irfft(X * shape, n)
    return y / (np.abs(y).max() + 1e-9)


def hat(seed, dur=0.08):
    n = int(dur * RATE)
    return filtered_noise(n, seed, 6000, 14000) * decay_env(n, 0.001, 0.018)


def snare(seed, dur=0.25):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    body = np.sin(2 * np.pi * 190 * t) * decay_env(n, 0.001, 0.04)
    return 0.6 * filtered_noise(n, seed, 900, 6000) * decay_env(n, 0.001, 0.07) + 0.4 * body


def lowpass(x, cutoff):
    X = np.fft.rfft(x)
    fr = np.fft.rfftfreq(len(x), 1.0 / RATE)
    return np.fft.irfft(X / (1 + (fr / cutoff) ** 2), len(x))


def impulse_response(seconds, seed, damp=5000.0):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    out = []
    for ch in range(2):
        g = np.random.default_rng(seed + ch)
        ir = g.standard_normal(n) * np.exp(-t / (seconds / 6.9))
        ir = lowpass(ir, damp)
        ir[: int(0.012 * RATE)] *= ramp(int(0.012 * RATE))
        out.append(ir / np.sqrt(np.sum(ir ** 2)))
    return np.array(out)


def reverb(stereo, seconds, seed, wet=0.3, circular=False):
    """Convolution with a decaying-noise room. circular wraps the tail to the start (loops)."""
    ir = impulse_response(seconds, seed)
    n = stereo.shape[1]
    out = np.zeros_like(stereo) if circular else np.zeros((2, n + ir.shape[1]))
    for ch in range(2):
        if circular:
            size = n
            X = np.fft.rfft(stereo[ch], size)
            irp = np.zeros(size)
            irp[: ir.shape[1]] = ir[ch]
            y = np.fft.irfft(X * np.fft.rfft(irp), size)
            out[ch] = stereo[ch] * (1 - wet) + y * wet
        else:
            size = 1 << int(np.ceil(np.log2(n + ir.shape[1])))
            y = np.fft.irfft(np.fft.rfft(stereo[ch], size) * np.fft.rfft(ir[ch], size), size)
            out[ch, :n] += stereo[ch] * (1 - wet)
            out[ch] += y[: out.shape[1]] * wet
    return out


class Track:
    """A stereo buffer that notes are mixed into; the part past the end can wrap around."""

    def __init__(self, seconds, wrap=True):
        self.n = int(round(seconds * RATE))
        self.wrap = wrap
        self.buf = np.zeros((2, self.n + 8 * RATE))

    def add(self, at, sig, gain=1.0, pan=0.0):
        i = int(round(at * RATE))
        left = np.cos((pan + 1) * np.pi / 4) * gain
        right = np.sin((pan + 1) * np.pi / 4) * gain
        end = min(self.buf.shape[1], i + len(sig))
        self.buf[0, i:end] += sig[: end - i] * left
        self.buf[1, i:end] += sig[: end - i] * right

    def finish(self):
        out = self.buf[:, : self.n].copy()
        if self.wrap:
            tail = self.buf[:, self.n:]
            k = 0
            while k < tail.shape[1]:
                m = min(self.n, tail.shape[1] - k)
                out[:, :m] += tail[:, k:k + m]
                k += m
        return out


def normalise(x, peak=0.89):
    return x * (peak / (np.abs(x).max() + 1e-9))


def write_wav(path, samples):
    """16-bit PCM; samples is mono (n,) or stereo (2, n) floats in -1..1."""
    data = np.asarray(samples)
    channels = 1 if data.ndim == 1 else data.shape[0]
    inter = data if data.ndim == 1 else data.T.reshape(-1)
    pcm = np.clip(np.round(inter * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def encode_mp3(wav, mp3, bitrate=112):
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", str(bitrate), "--resample", "44.1",
                    "-q", "2", wav, mp3], check=True)


def encode_ogg(wav, ogg, quality=2, serial=1):
    subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", str(serial), "-o", ogg, wav],
                   check=True)
