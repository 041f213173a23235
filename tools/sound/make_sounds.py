#!/usr/bin/env python3
"""Synthesizes every sound of the game and its music loop: no recorded samples, only oscillators,
noise, filters, envelopes and a small room reverb, in plain Python.

Run from the repository root: python3 tools/sound/make_sounds.py
Writes assets/sounds/<Name>.wav (16-bit PCM mono, 22050 Hz). The output is committed, so the
build never needs Python. Runs the same every time (the noise is seeded per sound).
"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sounds")
TAU = 2 * math.pi


# --- building blocks ---------------------------------------------------------------------------

def n_of(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * n_of(seconds)


def mix_into(dst, src, at=0.0, gain=1.0):
    """Adds src into dst from `at` seconds, growing dst when src runs past its end."""
    start = n_of(at)
    if start + len(src) > len(dst):
        dst.extend([0.0] * (start + len(src) - len(dst)))
    for i, s in enumerate(src):
        dst[start + i] += s * gain
    return dst


def noise(seconds, rng):
    return [rng.uniform(-1, 1) for _ in range(n_of(seconds))]


def taper(sig, seconds=0.012):
    """Brings the last few milliseconds down to zero: a decay cut off mid-way clicks."""
    n = len(sig)
    k = min(n, n_of(seconds))
    for i in range(k):
        sig[n - 1 - i] *= i / k
    return sig


def env_exp(seconds, decay, attack=0.002):
    """A fast linear attack, then exp(-t / decay), tapered to zero at the end."""
    out = []
    a = max(1, n_of(attack))
    for i in range(n_of(seconds)):
        t = i / RATE
        out.append((i / a if i < a else 1.0) * math.exp(-max(0.0, t - attack) / decay))
    return taper(out)


def env_adsr(seconds, attack, hold, release):
    out = []
    for i in range(n_of(seconds)):
        t = i / RATE
        if t < attack:
            v = t / attack
        elif t < attack + hold:
            v = 1.0
        else:
            v = max(0.0, 1.0 - (t - attack - hold) / release)
        out.append(v * v)
    return out


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def gain(a, g):
    return [x * g for x in a]


def sweep_sine(seconds, f0, f1, curve=1.0, phase=0.0):
    """A sine whose pitch glides from f0 to f1 (exponentially), `curve` > 1 falls faster."""
    out = []
    n = n_of(seconds)
    p = phase
    for i in range(n):
        u = (i / max(1, n - 1)) ** (1.0 / curve)
        f = f0 * (f1 / f0) ** u
        p += TAU * f / RATE
        out.append(math.sin(p))
    return out


def partials(seconds, freqs, decays, amps, rng=None, spread=0.0):
    """A struck object: inharmonic sine partials, each with its own decay (a bell, a clank)."""
    out = [0.0] * n_of(seconds)
    for f, d, a in zip(freqs, decays, amps):
        ph = rng.uniform(0, TAU) if rng else 0.0
        w = TAU * f / RATE
        k = math.exp(-1.0 / (d * RATE))
        e = a
        for i in range(len(out)):
            out[i] += math.sin(ph + w * i) * e
            e *= k
    return taper(out)


class Biquad:
    """RBJ cookbook filters; `set` may be called again while running (for sweeps)."""

    def __init__(self, kind, freq, q=0.707):
        self.kind = kind
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0
        self.set(freq, q)

    def set(self, freq, q=None):
        if q is not None:
            self.q = q
        freq = min(max(freq, 20.0), RATE * 0.45)
        w = TAU * freq / RATE
        cw, sw = math.cos(w), math.sin(w)
        alpha = sw / (2 * self.q)
        if self.kind == "low":
            b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
        elif self.kind == "high":
            b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
        else:  # band, 0 dB peak
            b0, b1, b2 = alpha, 0.0, -alpha
        a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
        self.b = (b0 / a0, b1 / a0, b2 / a0)
        self.a = (a1 / a0, a2 / a0)

    def run(self, x):
        b0, b1, b2 = self.b
        a1, a2 = self.a
        y = b0 * x + b1 * self.x1 + b2 * self.x2 - a1 * self.y1 - a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def filt(sig, kind, freq, q=0.707, to=None, curve=1.0):
    """Filters `sig`; with `to` the cutoff glides from freq to `to` over the signal."""
    f = Biquad(kind, freq, q)
    out = []
    n = len(sig)
    for i, x in enumerate(sig):
        if to is not None and i % 16 == 0:
            u = (i / max(1, n - 1)) ** (1.0 / curve)
            f.set(freq * (to / freq) ** u)
        out.append(f.run(x))
    return out


def filt_path(sig, kind, points, q=0.707):
    """Filters with the cutoff following (seconds, Hz) points, exponentially between them."""
    f = Biquad(kind, points[0][1], q)
    out = []
    for i, x in enumerate(sig):
        if i % 16 == 0:
            t = i / RATE
            hz = points[-1][1]
            for (t0, f0), (t1, f1) in zip(points, points[1:]):
                if t0 <= t < t1:
                    hz = f0 * (f1 / f0) ** ((t - t0) / (t1 - t0))
                    break
            f.set(hz)
        out.append(f.run(x))
    return out


def drive(sig, amount):
    """Soft saturation: thickens thumps and booms the way an overloaded mic does."""
    k = math.tanh(amount)
    return [math.tanh(amount * x) / k for x in sig]


def reverb(sig, room=0.5, damp=0.4, wet=0.25, tail=0.6):
    """A small Schroeder room: four damped combs in parallel, two all-passes in series."""
    sig = sig + [0.0] * n_of(tail)
    combs = [int(d * RATE) for d in (0.0297, 0.0371, 0.0411, 0.0437)]
    fb = 0.7 + 0.28 * room
    wet_sig = [0.0] * len(sig)
    for d in combs:
        buf = [0.0] * d
        lp = 0.0
        j = 0
        for i, x in enumerate(sig):
            y = buf[j]
            lp = y * (1 - damp) + lp * damp
            buf[j] = x + lp * fb
            wet_sig[i] += y * 0.25
            j = (j + 1) % d
    for d, g in ((int(0.005 * RATE), 0.7), (int(0.0017 * RATE), 0.7)):
        buf = [0.0] * d
        j = 0
        for i, x in enumerate(wet_sig):
            b = buf[j]
            y = -x * g + b
            buf[j] = x + b * g
            wet_sig[i] = y
            j = (j + 1) % d
    return [x * (1 - wet * 0.5) + w * wet for x, w in zip(sig, wet_sig)]


def fade(sig, fade_in=0.0, fade_out=0.01):
    n = len(sig)
    a, b = n_of(fade_in), n_of(fade_out)
    out = list(sig)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(b, n)):
        out[n - 1 - i] *= i / b
    return out


def normalise(sig, peak=0.89):
    m = max(1e-9, max(abs(x) for x in sig))
    return [x * peak / m for x in sig]


def trim(sig, floor=0.0015):
    """Drops the silent end so a clip is no longer than it sounds."""
    end = len(sig)
    while end > 1 and abs(sig[end - 1]) < floor:
        end -= 1
    return fade(sig[:min(len(sig), end + n_of(0.01))], 0.0, 0.008)


def wavetable_note(seconds, freq, harmonics, detune_cents=(0.0,), vibrato=(0.0, 0.0)):
    """A band-limited tone from a harmonic recipe [(number, amplitude)], several detuned copies
    summed (a chorus), optional vibrato (Hz, cents)."""
    size = 2048
    table = [0.0] * size
    for h, a in harmonics:
        if freq * h * 2 ** (max(detune_cents) / 1200) < RATE * 0.45:
            for i in range(size):
                table[i] += a * math.sin(TAU * h * i / size)
    out = [0.0] * n_of(seconds)
    for c in detune_cents:
        f = freq * 2 ** (c / 1200)
        ph = (c * 0.013) % 1.0
        vr, vc = vibrato
        for i in range(len(out)):
            fm = f * (2 ** (vc * math.sin(TAU * vr * i / RATE) / 1200) if vc else 1.0)
            ph += fm / RATE
            ph -= int(ph)
            out[i] += table[int(ph * size) & (size - 1)]
    return gain(out, 1.0 / len(detune_cents))


def note_hz(name):
    """'A4', 'C#5', 'Eb3' -> Hz."""
    letters = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = letters[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis += 1
        rest = rest[1:]
    elif rest[0] == "b":
        semis -= 1
        rest = rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


SAW = [(h, 1.0 / h) for h in range(1, 40)]
SOFT = [(1, 1.0), (2, 0.35), (3, 0.18), (4, 0.08), (5, 0.05)]
BELL = [(1, 1.0), (2, 0.5), (3, 0.22), (4, 0.12), (6, 0.05)]


# --- the sounds --------------------------------------------------------------------------------

def hook_shot(rng):
    # A spring-loaded launcher: a pneumatic burst falling in pitch, a body thump and a latch click.
    burst = mul(noise(0.25, rng), env_exp(0.25, 0.05, 0.001))
    burst = filt(burst, "band", 4200, 1.2, to=900, curve=1.5)
    thump = mul(sweep_sine(0.16, 170, 55, 2.0), env_exp(0.16, 0.04))
    click = partials(0.06, [1870, 2950, 4300], [0.012, 0.009, 0.006], [0.5, 0.35, 0.25], rng)
    out = mix_into(gain(burst, 1.2), thump, 0.0, 0.9)
    mix_into(out, click, 0.0, 0.6)
    return reverb(drive(out, 1.6), room=0.3, wet=0.12, tail=0.2)


def hook_catch(rng):
    # The claw biting: a metallic clank of inharmonic partials over a short thud.
    ring = partials(0.5, [612, 1390, 1705, 2460, 3890], [0.16, 0.09, 0.11, 0.05, 0.03],
                    [0.5, 0.35, 0.4, 0.25, 0.15], rng)
    hit = filt(mul(noise(0.05, rng), env_exp(0.05, 0.008, 0.0005)), "high", 1800)
    thud = mul(sweep_sine(0.12, 140, 70), env_exp(0.12, 0.03))
    out = mix_into(ring, hit, 0.0, 0.9)
    mix_into(out, thud, 0.0, 0.7)
    # A second, softer bite a beat later: the claw's other jaw.
    mix_into(out, gain(partials(0.25, [702, 1602, 2790], [0.08, 0.05, 0.03], [0.4, 0.3, 0.2], rng), 0.45), 0.045)
    return reverb(out, room=0.35, wet=0.15, tail=0.3)


def rope_out(rng):
    # Line whirring off the spool: band-passed noise with the ratchet of the spool in it,
    # slowing down and falling as the hook gets far.
    secs = 0.6
    src = noise(secs, rng)
    out = []
    ph = 0.0
    for i, x in enumerate(src):
        t = i / RATE
        rate = 55 - 30 * t / secs
        ph += rate / RATE
        tick = 0.55 + 0.45 * (1 - (ph % 1.0)) ** 3
        out.append(x * tick)
    out = filt(out, "band", 3200, 2.5, to=1100)
    body = filt(noise(secs, rng), "low", 700)
    out = mix_into(out, body, 0.0, 0.25)
    return fade(mul(out, env_adsr(secs, 0.03, 0.25, 0.32)), 0.0, 0.03)


def blow(rng):
    # A punch: the low thump of a body, the slap of the knuckles, a little grit.
    thump = mul(sweep_sine(0.25, 120, 48, 2.5), env_exp(0.25, 0.06, 0.001))
    body = mul(sweep_sine(0.12, 320, 160), env_exp(0.12, 0.025))
    slap = filt(mul(noise(0.06, rng), env_exp(0.06, 0.01, 0.0005)), "band", 1400, 0.9)
    out = mix_into(thump, body, 0.0, 0.5)
    mix_into(out, slap, 0.0, 1.1)
    return reverb(drive(out, 2.2), room=0.25, wet=0.1, tail=0.15)


def body_land(rng):
    # A body hitting the ground: a heavy low thud, dull and short, with cloth and grit after it.
    thud = mul(sweep_sine(0.35, 85, 38, 2.0), env_exp(0.35, 0.08, 0.002))
    dull = filt(mul(noise(0.2, rng), env_exp(0.2, 0.035, 0.001)), "low", 500)
    cloth = filt(mul(noise(0.18, rng), env_exp(0.18, 0.05, 0.01)), "band", 2500, 0.8)
    out = mix_into(thud, dull, 0.0, 1.4)
    mix_into(out, cloth, 0.02, 0.12)
    return reverb(drive(out, 1.8), room=0.3, wet=0.12, tail=0.2)


def whoosh(rng, secs, lo, hi, q=1.6, spin=0.0):
    src = noise(secs, rng)
    path = [(0.0, lo), (secs * 0.45, hi), (secs, lo * 0.8)]
    out = filt_path(src, "band", path, q)
    e = []
    for i in range(len(out)):
        u = i / len(out)
        bell = math.sin(math.pi * u) ** 1.6
        if spin:
            bell *= 0.45 + 0.55 * abs(math.sin(math.pi * spin * i / RATE))
        e.append(bell)
    return mul(out, e)


def throw(rng):
    # The arm swinging and the body leaving it: a broad whoosh rising and falling.
    out = whoosh(rng, 0.42, 350, 1700, 1.3)
    mix_into(out, whoosh(rng, 0.3, 900, 3000, 2.0), 0.05, 0.35)
    return fade(out, 0.0, 0.02)


def gunshot(rng, secs, boom_hz, tail, size):
    crack = mul(noise(0.05, rng), env_exp(0.05, 0.006, 0.0003))
    crack = filt(crack, "high", 900)
    blast = filt(mul(noise(secs, rng), env_exp(secs, 0.05 * size, 0.001)), "low", 5000, 0.7, to=300, curve=2.5)
    boom = mul(sweep_sine(0.3 * size, boom_hz, 40, 2.5), env_exp(0.3 * size, 0.07 * size))
    out = mix_into(gain(blast, 1.2), crack, 0.0, 1.0)
    mix_into(out, boom, 0.0, 1.1)
    return reverb(drive(out, 2.8), room=0.75, damp=0.5, wet=0.3, tail=tail)


def gun(rng):
    return gunshot(rng, 0.35, 170, 0.5, 1.0)


def shotgun(rng):
    out = gunshot(rng, 0.6, 120, 0.7, 1.6)
    # The pump racking the next shell: two clacks.
    for at, f in ((0.55, 1.0), (0.68, 1.25)):
        clack = partials(0.05, [1150 * f, 2300 * f, 3400 * f], [0.01, 0.008, 0.006], [0.5, 0.4, 0.2], rng)
        clack = mix_into(clack, filt(mul(noise(0.03, rng), env_exp(0.03, 0.004)), "band", 2500, 1.0), 0.0, 0.6)
        mix_into(out, clack, at, 0.35)
    return out


def knife(rng):
    # A small blade spinning away: a fast thin whoosh and the ring of the steel.
    out = whoosh(rng, 0.3, 1200, 5200, 2.4, spin=22)
    shing = partials(0.35, [3150, 4720, 6230], [0.09, 0.06, 0.04], [0.3, 0.22, 0.15], rng)
    return fade(mix_into(gain(out, 0.9), shing, 0.0, 0.5), 0.0, 0.02)


def axe(rng):
    # A heavy blade tumbling end over end: a lower whoosh pulsing with each turn, a dull thunk first.
    out = whoosh(rng, 0.55, 250, 1400, 1.4, spin=9)
    thunk = mul(sweep_sine(0.1, 210, 110), env_exp(0.1, 0.025))
    mix_into(out, thunk, 0.0, 0.4)
    ring = partials(0.3, [1240, 1975, 2890], [0.07, 0.05, 0.03], [0.2, 0.15, 0.1], rng)
    return fade(mix_into(out, ring, 0.0, 0.3), 0.0, 0.02)


def explosion(rng):
    # The blast closing down from a roar to a rumble, a sub-bass punch, and debris crackling.
    secs = 1.7
    roar = filt_path(mul(noise(secs, rng), env_exp(secs, 0.4, 0.004)), "low",
                     [(0.0, 5500), (0.08, 2200), (0.5, 500), (secs, 160)], 0.8)
    sub = mul(sweep_sine(0.9, 75, 28, 2.0), env_exp(0.9, 0.22, 0.003))
    out = mix_into(gain(roar, 1.5), sub, 0.0, 1.4)
    crackle = [0.0] * n_of(secs)
    for _ in range(70):
        at = rng.uniform(0.03, 1.2) ** 1.5
        i0 = n_of(at)
        amp = rng.uniform(0.2, 1.0) * math.exp(-at * 2.2)
        for k in range(n_of(0.004)):
            if i0 + k < len(crackle):
                crackle[i0 + k] += rng.uniform(-1, 1) * amp * (1 - k / n_of(0.004))
    mix_into(out, filt(crackle, "band", 2200, 0.8), 0.0, 0.7)
    return reverb(drive(out, 2.5), room=0.85, damp=0.55, wet=0.35, tail=0.9)


def prop_break(rng):
    # A crate or bin giving way: a few sharp wooden cracks, then splinters and bits settling.
    out = silence(0.7)
    t = 0.0
    for k in range(5):
        crack = filt(mul(noise(0.04, rng), env_exp(0.04, 0.007, 0.0003)), "band", rng.uniform(700, 1600), 3.0)
        crack = mix_into(crack, partials(0.06, [rng.uniform(300, 520)], [0.02], [0.8], rng), 0.0, 0.5)
        mix_into(out, crack, t, 1.0 - 0.14 * k)
        t += rng.uniform(0.015, 0.05)
    for _ in range(26):
        at = rng.uniform(0.06, 0.55)
        bit = filt(mul(noise(0.02, rng), env_exp(0.02, 0.003, 0.0003)), "band", rng.uniform(1800, 4500), 4.0)
        mix_into(out, bit, at, rng.uniform(0.1, 0.35) * (1 - at))
    thud = mul(sweep_sine(0.18, 110, 60), env_exp(0.18, 0.045))
    mix_into(out, thud, 0.0, 0.6)
    return reverb(out, room=0.4, wet=0.15, tail=0.25)


def slow_motion(rng):
    # Time sinking: a deep tone dropping away under a swelling, darkening air.
    secs = 1.4
    tone = mul(sweep_sine(secs, 260, 70, 0.7), env_adsr(secs, 0.05, 0.35, 1.0))
    tone2 = mul(sweep_sine(secs, 390, 105, 0.7, 1.0), env_adsr(secs, 0.05, 0.3, 1.0))
    # The air swells in over the first half second, then darkens and dies away with the tone.
    air = filt(noise(secs, rng), "band", 3000, 2.2, to=220)
    swell = [min(1.0, (i / n_of(0.5)) ** 2) * max(0.0, 1 - i / n_of(secs)) ** 1.5 for i in range(n_of(secs))]
    air = mul(air, swell)
    out = mix_into(gain(tone, 0.7), tone2, 0.0, 0.25)
    mix_into(out, air, 0.0, 1.3)
    return reverb(drive(out, 1.2), room=0.8, wet=0.35, tail=0.6)


def bell_note(secs, name, decay, amp=1.0):
    return gain(mul(wavetable_note(secs, note_hz(name), BELL, (-4, 4)), env_exp(secs, decay, 0.004)), amp)


def win(rng):
    # A bright rising arpeggio landing on a full chord.
    out = silence(1.6)
    for k, (name, at) in enumerate((("C5", 0.0), ("E5", 0.09), ("G5", 0.18), ("C6", 0.27))):
        mix_into(out, bell_note(0.5, name, 0.18), at, 0.5)
    for name in ("C5", "E5", "G5", "C6"):
        mix_into(out, bell_note(1.2, name, 0.45), 0.4, 0.32)
    mix_into(out, gain(mul(wavetable_note(1.2, note_hz("C3"), SOFT), env_exp(1.2, 0.4, 0.01)), 0.5), 0.4)
    sparkle = filt(mul(noise(0.6, rng), env_exp(0.6, 0.15, 0.02)), "high", 6000)
    mix_into(out, sparkle, 0.4, 0.12)
    return reverb(out, room=0.7, wet=0.3, tail=0.5)


def defeat(rng):
    # A falling, muted phrase in minor: the level is lost.
    out = silence(1.8)
    for name, at, secs in (("G4", 0.0, 0.34), ("Eb4", 0.3, 0.34), ("C4", 0.6, 0.34), ("B3", 0.9, 0.9)):
        tone = wavetable_note(secs, note_hz(name), SOFT + [(6, 0.03)], (-6, 6), vibrato=(5.0, 18.0))
        tone = filt(mul(tone, env_adsr(secs, 0.02, secs * 0.5, secs * 0.48)), "low", 1600)
        mix_into(out, tone, at, 0.6)
    bass = mul(wavetable_note(1.4, note_hz("C2"), SOFT), env_adsr(1.4, 0.05, 0.6, 0.75))
    mix_into(out, bass, 0.6, 0.45)
    return reverb(out, room=0.65, wet=0.28, tail=0.5)


def ui_tap(rng):
    # A soft, rounded pop: the interface answering a finger.
    pop = mul(sweep_sine(0.07, 1350, 700, 1.6), env_exp(0.07, 0.014, 0.001))
    click = filt(mul(noise(0.01, rng), env_exp(0.01, 0.0015, 0.0002)), "band", 3500, 1.0)
    return fade(mix_into(pop, click, 0.0, 0.3), 0.0, 0.01)


def music(rng):
    """A quiet loop of four bars at 96 beats a minute in A minor (Am, F, C, G): soft detuned pads,
    a round bass, a gentle plucked line and light ticks. Rendered twice and the second pass kept,
    so the reverb and release of the last bar fall into the first and the loop has no seam."""
    bpm = 96
    beat = 60 / bpm
    bar = 4 * beat
    loop = 4 * bar
    chords = [("A3", "C4", "E4"), ("F3", "A3", "C4"), ("C4", "E4", "G4"), ("G3", "B3", "D4")]
    roots = ["A2", "F2", "C3", "G2"]
    arps = [["A4", "E5", "C5", "E5"], ["F4", "C5", "A4", "C5"], ["G4", "E5", "C5", "E5"], ["G4", "D5", "B4", "D5"]]
    total = 2 * loop
    out = [0.0] * n_of(total + 1.0)
    for rep in range(2):
        for k in range(4):
            t0 = rep * loop + k * bar
            for name in chords[k]:
                pad = wavetable_note(bar + 0.6, note_hz(name), SAW[:14], (-9, 0, 8))
                pad = filt(mul(pad, env_adsr(bar + 0.6, 0.6, bar - 0.8, 0.8)), "low", 900, 0.8)
                mix_into(out, pad, t0, 0.16)
            for b in range(2):
                bass = wavetable_note(2 * beat, note_hz(roots[k]), SOFT)
                bass = mul(bass, env_adsr(2 * beat, 0.02, beat * 1.2, beat * 0.7))
                mix_into(out, bass, t0 + 2 * b * beat, 0.32)
            for s in range(8):
                name = arps[k][s % 4]
                pl = mul(wavetable_note(0.5, note_hz(name), BELL), env_exp(0.5, 0.12, 0.003))
                mix_into(out, filt(pl, "low", 2600), t0 + s * beat / 2 + beat / 4, 0.11)
            for s in range(8):
                tick = filt(mul(noise(0.03, rng), env_exp(0.03, 0.006, 0.0005)), "high", 6500)
                mix_into(out, tick, t0 + s * beat / 2, 0.05 if s % 2 else 0.08)
    wet = reverb(out, room=0.75, damp=0.5, wet=0.35, tail=0.0)
    start = n_of(loop)
    return wet[start:start + n_of(loop)]


SOUNDS = {
    "HookShot": hook_shot,
    "HookCatch": hook_catch,
    "RopeOut": rope_out,
    "Blow": blow,
    "BodyLand": body_land,
    "Throw": throw,
    "Gun": gun,
    "Shotgun": shotgun,
    "Knife": knife,
    "Axe": axe,
    "Explosion": explosion,
    "PropBreak": prop_break,
    "SlowMotion": slow_motion,
    "Win": win,
    "Defeat": defeat,
    "UiTap": ui_tap,
}


def write_wav(path, sig):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(x * 32767))))) for x in sig))


def main():
    os.makedirs(OUT, exist_ok=True)
    for seed, (name, make) in enumerate(SOUNDS.items()):
        # A blocker against the offset the saturated booms leave, and a 1.5 ms onset so no clip
        # starts on a step (a click the ear hears as a fault, not as the hit).
        sig = filt(make(random.Random(1000 + seed)), "high", 25)
        sig = trim(fade(normalise(sig), 0.0015, 0.0))
        write_wav(os.path.join(OUT, name + ".wav"), sig)
        print(f"{name}: {len(sig) / RATE:.2f} s")
    loop = normalise(music(random.Random(7)), 0.6)
    write_wav(os.path.join(OUT, "Music.wav"), loop)
    print(f"Music: {len(loop) / RATE:.2f} s loop")


if __name__ == "__main__":
    main()
