#!/usr/bin/python3
"""An independent computation of the typical pass, to confirm the digests
that typical_pass_pin_test.cpp holds.

It shares no code with the program: every quantity is carried as an exact
rational number (fractions), sines, cosines, roots, powers and exponentials
are evaluated with 200-bit mpmath, and each stored value is rounded once,
to the nearest single-precision number (ties to even), where the program
stores a Real.  The printed fields are rendered here from the exact decimal
expansion of each value.  The program keeps a 64-bit significand in its
intermediates instead of exact values; the two agree unless an intermediate
falls within 2^-64 of a point halfway between two Reals, which none here
does (every line below matches).

It runs the built program with the typical pass's answers (and once more
with the spectrum shown, for OMEGA and GWM), and checks, field by field:
DOMEGA and the other parameters, all 513 OMEGA and filtered GWM values, the
first line, all 1024 spline lines and all 1024 profile lines of the results
file, the profile statistics, the console statistics table of heights and
slopes, and the H line.  Then it prints the SHA-256 digests of the typical
pass's console output and results file.

Usage: python3 tests/e2e/typical_pass_check.py build/bin/niwelak
It takes a few seconds and needs python3-mpmath; ctest runs it as
typical_pass_independent_check.  Exit status 0 when every field matches.
"""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
from decimal import Decimal, ROUND_HALF_EVEN, localcontext
from fractions import Fraction as Fr

import mpmath

mpmath.mp.prec = 200

ANSWERS = ["0", "1", "1", "0.1", "1", "0", "0", "1", "6", "0", "0", "0", "1"]


# --- single precision ---------------------------------------------------------

def f32(x):
    """The single-precision number nearest to x (a Fraction), ties to even."""
    x = Fr(x)
    if x == 0:
        return Fr(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    # exponent e with 2^23 <= a / 2^e < 2^24, not below the subnormal step
    e = a.numerator.bit_length() - a.denominator.bit_length() - 24
    while a / Fr(2) ** e >= 2 ** 24:
        e += 1
    while a / Fr(2) ** e < 2 ** 23:
        e -= 1
    e = max(e, -149)
    m = a / Fr(2) ** e
    q, r = divmod(m.numerator, m.denominator)
    twice = 2 * r
    if twice > m.denominator or (twice == m.denominator and q % 2 == 1):
        q += 1
    value = Fr(q) * Fr(2) ** e
    if value >= Fr(2) ** 128 - Fr(2) ** 103:
        raise OverflowError(x)
    return sign * value


def bits(b):
    return Fr(struct.unpack("<f", struct.pack("<I", b))[0])


def literal(text):
    """A typed or built-in decimal constant as a Real."""
    return f32(Fr(text))


def mp(x):
    x = Fr(x)
    return mpmath.mpf(x.numerator) / x.denominator


def exact(v):
    # _mpf_ is (sign, mantissa, exponent, bits); man_exp drops the sign.
    sign, man, exp, _ = mpmath.mpf(v)._mpf_
    value = Fr(man) * Fr(2) ** exp if exp >= 0 else Fr(man, 2 ** -exp)
    return -value if sign else value


def sin(x):
    return exact(mpmath.sin(mp(x)))


def cos(x):
    return exact(mpmath.cos(mp(x)))


def sqrt(x):
    return exact(mpmath.sqrt(mp(x)))


def exp(x):
    return exact(mpmath.exp(mp(x)))


def power(x, y):
    return exact(mpmath.power(mp(x), mp(y)))


# --- field rendering -----------------------------------------------------------

def digits_of(x):
    """(negative, digit string of 18 significant digits, e) with |x| = 0.d1d2... * 10^e."""
    if x == 0:
        return False, "0" * 18, 0
    negative = x < 0
    a = abs(x)
    with localcontext() as ctx:
        ctx.prec = 400
        d = Decimal(a.numerator) / Decimal(a.denominator)
        ctx.prec = 18
        ctx.rounding = ROUND_HALF_EVEN
        d = +d
    sign, ds, exponent = d.as_tuple()
    ds = "".join(map(str, ds)).ljust(18, "0")[:18]
    e = len(d.as_tuple().digits) + exponent
    return negative, ds, e


def round_to(ds, e, k):
    """Rounds the 18 digits to k significant digits: (digits, e)."""
    if k > 9:
        ds9, e9 = round_to(ds, e, 9)
        return ds9 + "0" * (k - 9), e9
    if k <= 0 and k < 0:
        return "", e
    keep, nxt, rest = ds[:k], ds[k], ds[k + 1:]
    up = nxt > "5" or (nxt == "5" and rest.strip("0") != "")
    if up:
        n = int(keep or "0") + 1
        s = str(n)
        if len(s) > k:  # carry out of d1
            return ("1" + "0" * k)[:max(k, 1)] if k > 0 else "1", e + 1
        return s.zfill(k), e
    return keep, e


def field_E(x, w, d):
    negative, ds, e = digits_of(x)
    if x == 0:
        digs, e = "0" * d, 0
    else:
        digs, e = round_to(ds, e, d)
    expo = ("E+" if e >= 0 else "E-") + "%02d" % abs(e)
    body = "." + digs + expo
    shown_nonzero = digs.strip("0") != ""
    sign_room = 2 if negative else 1
    if len(body) > w:
        return "*" * w
    if w - len(body) >= sign_room:
        body = "0" + body
    if negative and shown_nonzero:
        if len(body) >= w:
            return "*" * w
        body = "-" + body
    return body.rjust(w)


def field_F(x, w, d):
    negative, ds, e = digits_of(x)
    if x == 0:
        e = 0
        k = d
        digs = "0" * d
    else:
        k = e + d
        if k < 0:
            digs, e = "", e
        else:
            if k >= w:
                return "*" * w
            digs, e = round_to(ds, e, k)
            # a carry out of d1 adds a digit before the point
            digs = digs.ljust(e + d, "0")
    if x == 0 or k < 0:
        text = "." + "0" * d
        zero_shown = True
        e_le0 = True
    else:
        zero_shown = digs.strip("0") == ""
        e_le0 = e <= 0
        if e > 0:
            text = digs[:e] + "." + digs[e:]
        else:
            text = "." + "0" * (-e) + digs
            text = text[: 1 + d]
    if len(text) > w:
        return "*" * w
    if e_le0:
        room = 2 if negative else 1
        if w - len(text) >= room:
            text = "0" + text
    if negative and not zero_shown:
        if len(text) >= w:
            return "*" * w
        text = "-" + text
    return text.rjust(w)


# --- the pass ------------------------------------------------------------------

PI = bits(0x40490FDB)
PI2 = bits(0x40C90FDB)
FFT_PI = bits(0x40490FDA)
SEED = bits(0x3DFCD6EA)
MINUSPI = bits(0xC0490FDB)

ND, NX = 513, 1024
DEX = literal("0.1")
DEY = literal("0.7")
WL, WU = literal("0.1"), literal("100")
SLA = literal("0.1")
WE, GWM0 = literal("2.18"), literal("6.0E-6")
WKO = literal("0.2")

DOMEGA = f32(PI / ((ND - 1) * DEX))
ALX = f32((NX - 1) * DEX)
ALY = f32(1 * DEY)
DF2 = min(f32(PI2 / DOMEGA), WU)
OMODD = f32(PI2 / WU)
OMODG = f32(PI2 / WL)

OMEGA = [f32((i - 1) * DOMEGA) for i in range(1, ND + 1)]
GWM = []
for om in OMEGA:
    if om <= OMODD or om >= OMODG:
        GWM.append(Fr(0))
    else:
        GWM.append(f32(GWM0 * power(1 / om, WE)))
for i, om in enumerate(OMEGA):
    F = Fr(1)
    if om > literal("1.0E-9"):
        x = om * SLA
        F = f32(sin(x) / f32(x))
    GWM[i] = f32(GWM[i] * f32(F * F))


class Phases:
    def __init__(self):
        self.U = SEED

    def next(self):
        P = self.U * 3125
        self.U = f32(P) - (P.numerator // P.denominator)
        return f32(self.U * PI2 + MINUSPI)


def fft(cx):
    n = len(cx)
    m = n.bit_length() - 1
    le1 = n
    for _ in range(m):
        le = le1
        le1 = le // 2
        arg = f32(FFT_PI / le1)
        for j in range(1, le1 + 1):
            theta = (j - 1) * arg
            wre = f32(cos(f32(theta)))
            wim = f32(sin(theta))
            for i in range(j, n + 1, le):
                ip = i + le1
                (are, aim), (bre, bim) = cx[i - 1], cx[ip - 1]
                tre, tim = are - bre, aim - bim
                cx[i - 1] = (f32(are + bre), f32(aim + bim))
                cx[ip - 1] = (f32(tre * wre - tim * wim), f32(tim * wre + tre * wim))
    j = 1
    for i in range(1, n):
        if i < j:
            cx[i - 1], cx[j - 1] = cx[j - 1], cx[i - 1]
        k = n // 2
        while k < j:
            j -= k
            k //= 2
        j += k


def fill_and_transform(phases, amp):
    cx = [(Fr(0), Fr(0))] * NX
    a = Fr(0)
    for k in range(2, ND + 1):
        phi = phases.next()
        a = amp(k)
        re, im = f32(a * cos(phi)), f32(a * sin(phi))
        cx[k - 1] = (re, im)
        cx[NX + 2 - k - 1] = (re, -im)
    cx[ND - 1] = (a, Fr(0))
    fft(cx)
    return [c[0] for c in cx]


h = PI / ((ND - 1) * DOMEGA)
H = f32(h)
SCALE = f32(PI / (NX * h))
gwm = lambda k: GWM[k - 1]

phases = Phases()
TRACE1 = fill_and_transform(phases, lambda k: f32(sqrt(f32(gwm(k) * SCALE))))

YDIST = f32(1 * DEY)
COHEXP = f32(-(WKO * YDIST) / 1)


class Coherence:
    def __init__(self):
        self.OM = Fr(0)

    def exponent(self):
        om = self.OM + DOMEGA
        e = f32(om * COHEXP)
        self.OM = f32(om)
        return e


phases = Phases()
coh = Coherence()
TRACE2 = fill_and_transform(phases, lambda k: f32(sqrt(f32(gwm(k) * SCALE)) * f32(exp(coh.exponent()))))


def pass3(k):
    g = exp(coh.exponent())
    return f32(sqrt(f32(gwm(k) * SCALE * (1 - g * g))))


coh = Coherence()
PART3 = fill_and_transform(phases, pass3)
TRACE2 = [f32(a + b) for a, b in zip(TRACE2, PART3)]


def statistics(values):
    s1 = s2 = Fr(0)
    lo = hi = values[0]
    for v in values:
        s1 = f32(s1 + v)
        s2 = f32(s2 + v * v)
        lo = min(lo, v)
        hi = max(hi, v)
    c = len(values)
    mean = f32(s1 / c)
    q = f32(s2 / c)
    var = f32(q - mean * mean)
    return [mean, f32(sqrt(q)), f32(sqrt(var)) if var > 0 else Fr(0), lo, hi]


X = TRACE1 + [TRACE1[0]]
STATX = statistics(X[:NX])


def splint(n, hh, y):
    y = [None] + y  # one-based
    D = (y[2] - y[n]) / (2 * hh)
    R = [None] * (n + 2)
    R[1] = f32((6 / hh) * ((y[2] - y[1]) / hh - D))
    for i in range(2, n + 1):
        R[i] = f32(3 * (y[i - 1] - 2 * y[i] + y[i + 1]) / (hh * hh))
    R[n + 1] = f32((6 / hh) * ((y[n] - y[1]) / hh + D))
    E = [None] * (n + 2)
    G = [None] * (n + 2)
    M = [None] * (n + 2)
    E[1] = Fr(-1, 2)
    G[1] = f32(R[1] / 2)
    for i in range(2, n + 1):
        P = 2 + Fr(1, 2) * E[i - 1]
        E[i] = f32(Fr(-1, 2) / P)
        G[i] = f32((R[i] - Fr(1, 2) * G[i - 1]) / P)
    M[n + 1] = f32((R[n + 1] - G[n]) / (2 + E[n]))
    for i in range(n, 0, -1):
        M[i] = f32(G[i] + E[i] * M[i + 1])
    table = []
    for i in range(1, n + 1):
        table.append((f32((M[i + 1] - M[i]) / (6 * hh)), f32(M[i] / 2),
                      f32((y[i + 1] - y[i]) / hh - hh * (2 * M[i] + M[i + 1]) / 6), y[i]))
    return table


WPRDX = splint(NX, H, X)

Z = [TRACE1, TRACE2]
SLOPE_X = [[f32((t[(i + 1) % NX] - t[(i - 1) % NX]) / (2 * H)) for i in range(NX)] for t in Z]
across = [f32((TRACE2[i] - TRACE1[i]) / DEY) for i in range(NX)]
SLOPE_Y = [across, across]
STAT = [statistics(layer[0] + layer[1]) for layer in (Z, SLOPE_X, SLOPE_Y)]


# --- what the definition states outright, as a check of this computation ---

def self_check():
    for value, w, d, text in ((Fr(1, 10), 15, 7, "      0.1000000"), (-literal("0.1"), 15, 7, "     -0.1000000"),
                              (literal("0.5"), 2, 1, ".5"), (literal("-0.5"), 3, 1, "-.5"),
                              (literal("2.5"), 3, 0, " 2."), (literal("0.125"), 5, 2, " 0.12"),
                              (literal("99.99999"), 8, 3, " 100.000"), (literal("1234.5678"), 20, 11, "    1234.56775000000"),
                              (literal("-0.004"), 4, 2, " .00"), (literal("6.0E-7"), 15, 10, "   0.0000006000")):
        assert field_F(f32(value), w, d) == text, (value, w, d, field_F(f32(value), w, d))
    for value, w, d, text in ((Fr(1), 19, 12, " 0.100000000000E+01"), (literal("0.123456789"), 19, 12, " 0.123456791000E+00"),
                              (literal("0.999999"), 11, 4, " 0.1000E+01"), (literal("-1.234E-5"), 11, 4, "-0.1234E-04"),
                              (Fr(0), 15, 7, "  0.0000000E+00"), (Fr(-1), 9, 4, "*********"), (Fr(1), 9, 4, ".1000E+01")):
        assert field_E(f32(value), w, d) == text, (value, w, d, field_E(f32(value), w, d))
    p = Phases()
    first = p.next()
    assert p.U == Fr(0.802459716796875) and field_E(first, 19, 12) == " 0.190041053000E+01"
    assert H == DEX and SCALE == DOMEGA / 2
    ff = lambda i: f32(sin(OMEGA[i - 1] * SLA) / f32(OMEGA[i - 1] * SLA)) ** 2
    assert abs(ff(3) - Fr(99995, 100000)) < Fr(1, 10 ** 5) and abs(ff(257) - Fr(405285, 10 ** 6)) < Fr(1, 10 ** 6)


self_check()


# --- the program ---------------------------------------------------------------

def run(program, answers):
    with tempfile.TemporaryDirectory() as d:
        env = dict(os.environ, NIWELAK_MSG="/nonexistent/niwelak.msg")
        p = subprocess.run([os.path.abspath(program)], input="".join(a + "\r\n" for a in answers).encode(),
                           capture_output=True, cwd=d, env=env, check=False)
        with open(os.path.join(d, "NIWZBIOR.WYN"), "rb") as f:
            results = f.read()
    assert p.returncode == 0, (p.returncode, p.stderr)
    return p.stdout, results


failures = 0


def expect(what, shown, computed):
    global failures
    if shown != computed:
        failures += 1
        print("MISMATCH %s: shown %r, computed %r" % (what, shown, computed))


def main(program):
    out, results = run(program, ANSWERS)
    lines = results.decode("ascii").split("\r\n")
    console = out.decode("ascii").split("\r\n")

    expect("first line", lines[0], " " + field_F(Fr(0), 20, 11) + "  " + "%6d" % NX + "  " + field_F(H, 20, 11))
    for k in range(NX):
        expect("spline line %d" % (k + 1), lines[1 + k], " " + "".join(field_E(v, 19, 12) for v in WPRDX[k]))
    at = next(i for i, l in enumerate(lines) if l.startswith(' "X1 = "'))
    expect("X1 line", lines[at], ' "X1 = "' + field_E(Fr(0), 15, 7) + ' "(M)"')
    expect("SLA line", lines[at + 1], ' " POLOWA DLUGOSCI SLADU  SLA =  "' + field_E(SLA, 15, 7) + ' "(M) "')
    expect("H line", lines[at + 2], ' " KROK PRZYROSTU ODCIETEJ H= "' + field_F(H, 15, 7) + ' " (M)"')
    st = next(i for i, l in enumerate(lines) if l.startswith('     "WARTOSC SREDNIA"'))
    expect("profile mean", lines[st], '     "WARTOSC SREDNIA"' + " " * 11 + field_E(STATX[0], 15, 7))
    expect("profile deviation", lines[st + 1], '    "ODCHYLENIE STANDARDOWE"    ' + field_E(STATX[2], 15, 7))
    expect("profile minimum", lines[st + 2], '    "WARTOSC MINIMALNA"' + " " * 8 + field_E(STATX[3], 15, 7))
    expect("profile maximum", lines[st + 3], '    "WARTOSC MAKSYMALNA"' + " " * 9 + field_E(STATX[4], 15, 7))
    first = lines.index('"  ( odcieta XOD [M], obok wysokosc nierownosci X(I) [M] )"') + 2
    for i in range(NX):
        xod = f32(0 + i * H)
        expect("profile line %d" % (i + 1), lines[first + i], " " + field_E(xod, 15, 7) + field_E(X[i], 15, 7))
    for label, value in (("DOMEGA", " Krok zmian czestosci kolowej drogi   DOMEGA =" + field_F(DOMEGA, 15, 7) + " [rad/m]"),
                         ("DF2", " Najdluzsza fala w widmie  DF2 =" + field_F(DF2, 15, 7) + " [m]"),
                         ("OMODD", " OMODD =" + field_F(OMODD, 15, 7) + " [rad/m]"),
                         ("OMODG", " OMODG =" + field_F(OMODG, 15, 7) + " [rad/m]"),
                         ("ALX", "    ALX =" + field_F(ALX, 13, 5) + " [m]")):
        expect(label, value in lines, True)
    expect("DOMEGA on the console", any(l.endswith("DOMEGA =" + field_F(DOMEGA, 13, 5) + " [rad/m]") for l in console), True)
    expect("DOMEGA = 0.0613592", field_F(DOMEGA, 15, 7), "      0.0613592")
    for row, (label, values) in enumerate(zip(("Wys. nierownosci  [m] ", "1-sza poch.wzgl.x [-] ",
                                               "1-sza poch.wzgl.y [-] "), STAT)):
        expect("statistics row %d" % (row + 1), label + "".join(field_E(v, 11, 4) for v in values) in console, True)
    expect("H on the console", " H=" + field_E(H, 15, 7) + " [m]" in console, True)

    # The same pass with the spectrum shown: OMEGA and the filtered GWM.
    shown = list(ANSWERS)
    shown[10] = "1"
    out2, _ = run(program, shown)
    text = out2.decode("ascii")
    # On the console a record's first character is its carriage control.
    on_screen = lambda records: "".join("\r\n" + r[1:] for r in records)
    om_lines = ["".join(field_F(v, 15, 7) for v in OMEGA[i:i + 5]) for i in range(0, ND, 5)]
    gwm_lines = ["".join(field_E(v, 15, 7) for v in GWM[i:i + 5]) for i in range(0, ND, 5)]
    expect("OMEGA list", on_screen(om_lines) in text, True)
    expect("GWM list", on_screen(gwm_lines) in text, True)

    print("checked: %d spline lines, %d profile lines, %d OMEGA and %d GWM values, statistics; %d mismatches"
          % (NX, NX, ND, ND, failures))
    print("GWM(3) = %s, GWM(257) = %s, TRACE1(1..3) = %s" % (
        field_E(GWM[2], 15, 7), field_E(GWM[256], 15, 7), [field_E(v, 15, 7) for v in TRACE1[:3]]))
    print("console output: %d bytes, sha256 %s" % (len(out), hashlib.sha256(out).hexdigest()))
    print("results file:   %d bytes, sha256 %s" % (len(results), hashlib.sha256(results).hexdigest()))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
