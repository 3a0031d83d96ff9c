#!/usr/bin/python3
# The model density of a few atoms on a whole-cell grid computed with numpy,
# for the make map tests: the two-Gaussian profile of each element row, its
# cut-off radius (two Newton steps with single-precision logarithms), the
# interpolated exponent table with the parabola before each cut-off, and all
# symmetry images by brute force over whole-cell translations.
# Arguments: a b c alpha beta gamma (degrees) nx ny nz cutoff ops atoms
#   ops: operators as 12 comma-separated numbers each, joined by '/'
#   atoms: row,x,y,z,B,occ per atom (Cartesian), joined by '/'
# Prints min, max, mean and rms of the grid values (single precision).
# "batch FILE" takes each line of FILE as the arguments of one map and
# prints each answer after a line "@@".
import math
import sys

import numpy as np

ROWS = [  # b1, b2, a1, a2, Z
    (34.13, 8.9, 0.49, 0.51, 1), (20.04, 3.12, 3.29, 4.7, 8), (29.91, 2.87, 3.01, 2.97, 6),
    (25.04, 3.41, 3.05, 3.94, 7), (33.04, 1.82, 5.64, 10.31, 16), (9.04, 0.57, 11.66, 12.31, 24),
    (11.28, 1.74, 6.59, 20.41, 27), (11.71, 1.82, 5.78, 22.22, 28), (21.71, 1.41, 12.14, 41.84, 54)]

f32 = lambda v: float(np.float32(v))


def limit(row, cutoff):
    b1, b2, a1, a2, z = ROWS[row]
    l = 1.128 * a1 / (cutoff * z)
    if l < 2.7:
        l = 4.0
    o = f32(math.log(l))
    u = (0.5 * f32(math.log(o)) + o - 0.5) * o / (o - 0.5)
    return (0.5 * f32(math.log(u)) + o - 0.5) * u / (u - 0.5)


def table():
    i = np.arange(8192, dtype=np.float64)
    e0, e1 = np.exp(-i / 1024), np.exp(-(i + 1) / 1024)
    vex = e0 - e1
    return i * vex + e0, vex


def terms(r2, k, rho2, tex, vex):
    t = 1024 * k * r2
    T = min(1024 * k * rho2, 10240.0)
    out = np.zeros_like(r2)
    inside = r2 < rho2
    lin = inside & (t < T - 2048)
    j = np.floor(t[lin]).astype(int)
    out[lin] = tex[j] - t[lin] * vex[j]
    par = inside & ~lin
    out[par] = math.exp(-(T - 2048) / 1024) * (t[par] - T) ** 2 / 4194304.0
    return out


def main(argv):
    a, b, c, al, be, ga = (float(v) for v in argv[1:7])
    n = [int(v) for v in argv[7:10]]
    cutoff = float(argv[10])
    ops = [np.array([float(v) for v in o.split(',')]).reshape(3, 4) for o in argv[11].split('/')]
    atoms = [[float(v) for v in t.split(',')] for t in argv[12].split('/')]
    al, be, ga = (math.radians(v) for v in (al, be, ga))
    ca, cb, cg, sg = math.cos(al), math.cos(be), math.cos(ga), math.sin(ga)
    v = math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    orth = np.array([[a, b * cg, c * cb], [0, b * sg, c * (ca - cb * cg) / sg], [0, 0, c * v / sg]])
    frac = np.linalg.inv(orth)
    tex, vex = table()
    g = np.stack(np.meshgrid(np.arange(n[0]) / n[0], np.arange(n[1]) / n[1], np.arange(n[2]) / n[2],
                             indexing='ij'), axis=-1)
    rho = np.zeros(n)
    for row, x, y, z, B, occ in atoms:
        row = int(row)
        b1, b2, a1, a2, _ = ROWS[row]
        d = limit(row, cutoff)
        R = math.sqrt((B + b1) * d) / (2 * math.pi)
        q = occ if occ > 0 else 1.0
        k = [4 * math.pi ** 2 / (bi + B) for bi in (b1, b2)]
        A = [q * ai * (4 * math.pi / (bi + B)) ** 1.5 for ai, bi in ((a1, b1), (a2, b2))]
        rho1 = min(R * R + 1 / k[0], 10 / k[0])
        rho2 = min(rho1, 10 / k[1])
        fx = frac @ np.array([x, y, z])
        for op in ops:
            s = op[:, :3] @ fx + op[:, 3]
            for tx in range(-3, 4):
                for ty in range(-3, 4):
                    for tz in range(-3, 4):
                        dd = (g - (s + np.array([tx, ty, tz]))) @ orth.T
                        r2 = (dd ** 2).sum(axis=-1)
                        rho += A[0] * terms(r2, k[0], rho1, tex, vex) + A[1] * terms(r2, k[1], rho2, tex, vex)
    vals = rho.astype(np.float32).astype(np.float64)
    mean = vals.mean()
    rms = math.sqrt(max((vals ** 2).mean() - mean * mean, 0))
    print('%.9g %.9g %.9g %.9g' % (vals.min(), vals.max(), mean, rms))


if sys.argv[1] == 'batch':
    with open(sys.argv[2]) as f:
        lines = [line.split() for line in f if line.strip()]
    for args in lines:
        print('@@')
        main([sys.argv[0]] + args)
else:
    main(sys.argv)
