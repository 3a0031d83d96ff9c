#!/usr/bin/python3
"""Reference of the make merit tests, in double precision with numpy, scipy
and gemmi (epsilon and centric reflections from gemmi's operators):

  meritref.py gen <csv> <group> <seed> <dmin> [<testfraction>]
      writes a structure-factor table h,k,l,test,fo,fc,rz of a 30 x 40 x 50 A
      orthorhombic cell: model amplitudes from Wilson statistics, observed
      ones from the model with a resolution-dependent error (real for the
      centric reflections of the group)
  meritref.py ref <csv> <zones> <group>
      prints m d ep of every row of the table
  meritref.py bessel <x> ...
      prints I1/I0, I0 (times exp(-|x|) from 3.75 on) and ln I0 of each x
  meritref.py quality <centric> <X> ...
      prints m and ep of each X
  meritref.py batch <file>
      runs each line of the file as the arguments of one of the above, the
      answers of each after a line "@@"
"""
import math
import sys

import numpy as np
from scipy import optimize, special

import gemmi

CELL = (30.0, 40.0, 50.0)


def symmetry(group):
    return gemmi.find_spacegroup_by_number(group).operations()


def generate(path, group, seed, dmin, fraction):
    rng = np.random.default_rng(seed)
    ops = symmetry(group)
    rows = []
    for h in range(0, int(CELL[0] / dmin) + 1):
        for k in range(0, int(CELL[1] / dmin) + 1):
            for l in range(0, int(CELL[2] / dmin) + 1):
                s2 = (h / CELL[0]) ** 2 + (k / CELL[1]) ** 2 + (l / CELL[2]) ** 2
                if s2 == 0 or s2 > 1 / dmin ** 2:
                    continue
                if ops.is_systematically_absent([h, k, l]):
                    continue
                eps = ops.epsilon_factor([h, k, l])
                centric = ops.is_reflection_centric([h, k, l])
                sigma = eps * 1000.0 * math.exp(-10.0 * s2)
                d = 0.95 * math.exp(-12.0 * s2)
                if centric:
                    fc = rng.normal() * math.sqrt(sigma)
                    fo = d * fc + rng.normal() * math.sqrt((1 - d * d) * sigma)
                else:
                    fc = complex(rng.normal(), rng.normal()) * math.sqrt(sigma / 2)
                    fo = d * fc + complex(rng.normal(), rng.normal()) * math.sqrt((1 - d * d) * sigma / 2)
                test = 1 if rng.random() < fraction else 0
                rows.append((h, k, l, test, abs(fo), abs(fc), 1 / math.sqrt(s2)))
    with open(path, "w") as f:
        f.write("h,k,l,test,fo,fc,rz\n")
        for r in rows:
            f.write("%d,%d,%d,%d,%.6f,%.6f,%.6f\n" % r)


def read(path):
    data = np.genfromtxt(path, delimiter=",", names=True)
    return data


# The integral of phi exp(kappa (cos phi - 1)) over [0, pi] by Gauss-Legendre.
NODES, WEIGHTS = special.roots_legendre(400)
PHI = (NODES + 1) * math.pi / 2
WPHI = WEIGHTS * math.pi / 2


def quality(centric, X):
    X = np.asarray(X, dtype=float)
    m = np.where(centric, np.tanh(X), 0.0)
    ep = np.where(centric, 180 / (1 + np.exp(np.minimum(2 * X, 700))), 0.0)
    kappa = 2 * X
    ratio = special.i1e(kappa) / special.i0e(kappa)
    integral = (WPHI * PHI * np.exp(np.outer(kappa, np.cos(PHI) - 1))).sum(axis=1) if kappa.ndim else \
        (WPHI * PHI * np.exp(kappa * (np.cos(PHI) - 1))).sum()
    acentric_ep = 180 / math.pi ** 2 * integral / special.i0e(kappa)
    return np.where(centric, m, ratio), np.where(centric, ep, acentric_ep)


def estimate(path, zones, group):
    t = read(path)
    n = len(t)
    hkl = np.stack([t["h"], t["k"], t["l"]], axis=1).astype(int)
    ops = symmetry(group)
    eps = np.array([ops.epsilon_factor(list(map(int, x))) for x in hkl], dtype=float)
    centric = np.array([ops.is_reflection_centric(list(map(int, x))) for x in hkl], dtype=bool)
    fo, fc, rz, test = t["fo"], t["fc"], t["rz"], t["test"].astype(int)
    m = np.zeros(n)
    d = np.zeros(n)
    ep = np.full(n, 90.0)
    valid = rz > 0
    s2 = np.where(valid, 1 / np.where(valid, rz, 1) ** 2, 0)
    zones = min(zones, 100)
    lo, hi = s2[valid].min(), s2[valid].max()
    width = (hi - lo) / (zones - 0.00001)
    if width <= 0:
        zones = 1
        zone = np.zeros(n, dtype=int)
    else:
        zone = np.clip(np.floor((s2 - lo) / width).astype(int), 0, zones - 1)
    zone[~valid] = -1
    x = fo * fc / eps
    w = np.where(centric, 1.0, 2.0)
    for z in range(zones):
        inz = zone == z
        use = inz & (test == 1)
        if not use.any():
            continue
        nw = w[use].sum()
        p, q, xu, wu, cu = fc[use] ** 2 / eps[use], fo[use] ** 2 / eps[use], x[use], w[use], centric[use]
        a, b = (wu * p).sum() / nw, (wu * q).sum() / nw
        c, dd = (wu * xu).sum() / nw, (wu * xu ** 2).sum() / nw
        p2, q2 = (wu * p ** 2).sum() / nw, (wu * q ** 2).sum() / nw
        if a * b * c * dd == 0:
            continue
        s = math.sqrt(abs((p2 - a * a) * (q2 - b * b)))
        omega = (dd - a * b) / s if s != 0 else dd - a * b
        Q = a * b - c * c
        if omega <= 0:
            continue
        if Q <= 0:
            m[inz], d[inz], ep[inz] = 1, math.sqrt(b / a), 0
            continue

        def g(tt):
            sc = np.where(cu, xu * np.tanh(tt * xu),
                          2 * xu * special.i1e(2 * tt * xu) / special.i0e(2 * tt * xu)).sum()
            return math.sqrt(1 + 4 * a * b * tt * tt) - 1 - 2 * tt / nw * sc

        t0 = c / Q
        topt = t0
        if g(t0) > 0:
            hi_t, lo_t = t0, t0 / 2
            halvings = 1
            while g(lo_t) > 0 and halvings < 10:
                hi_t, lo_t = lo_t, lo_t / 2
                halvings += 1
            if g(lo_t) > 0:
                topt = 0
            else:
                topt = optimize.brentq(g, lo_t, hi_t, xtol=1e-14, rtol=1e-14)
        if topt == 0:
            continue
        if topt >= 1e10:
            m[inz], d[inz], ep[inz] = 1, math.sqrt(b / a), 0
            continue
        R = math.sqrt(1 + 4 * a * b * topt ** 2)
        d[inz] = math.sqrt((R - 1) * b / ((R + 1) * a))
        m[inz], ep[inz] = quality(centric[inz], topt * x[inz])
    for i in range(n):
        print("%.10g %.10g %.10g" % (m[i], d[i], ep[i]))


def run(argv):
    mode = argv[1]
    if mode == "gen":
        fraction = float(argv[6]) if len(argv) > 6 else 0.3
        generate(argv[2], int(argv[3]), int(argv[4]), float(argv[5]), fraction)
    elif mode == "ref":
        estimate(argv[2], int(argv[3]), int(argv[4]))
    elif mode == "bessel":
        for v in map(float, argv[2:]):
            a = abs(v)
            i0 = special.i0e(a) if a >= 3.75 else special.i0(a)
            print("%.12g %.12g %.12g" % (math.copysign(special.i1e(a) / special.i0e(a), v), i0,
                                         math.log(special.i0e(a)) + a))
    elif mode == "quality":
        centric = argv[2] == "1"
        for v in map(float, argv[3:]):
            m, ep = quality(np.array(centric), np.array(v))
            print("%.12g %.12g" % (m, ep))
    elif mode == "batch":
        # One start of the interpreter (and of scipy and gemmi) for many cases.
        with open(argv[2]) as f:
            lines = [line.split() for line in f if line.strip()]
        for args in lines:
            print("@@")
            run([argv[0]] + args)


if __name__ == "__main__":
    run(sys.argv)
