#!/usr/bin/python3
"""Least-squares superposition by numpy SVD: reads fixed.xyz and moved.xyz
(x y z per line, same count) and prints the moved points fitted onto the
fixed ones, one "x y z" line each. With --time N it prints instead the
median wall time in seconds of N fits (centring, covariance, SVD,
rotation), the points already loaded."""
import sys
import time

import numpy as np


def fit(fixed, moved):
    cf, cm = fixed.mean(axis=0), moved.mean(axis=0)
    u, _, vt = np.linalg.svd((moved - cm).T @ (fixed - cf))
    d = np.sign(np.linalg.det(vt.T @ u.T))
    r = vt.T @ np.diag([1.0, 1.0, d]) @ u.T
    return r, cf - r @ cm


args = sys.argv[1:]
rounds = 0
if args and args[0] == "--time":
    rounds = int(args[1])
    args = args[2:]
fixed = np.loadtxt(args[0], ndmin=2)
moved = np.loadtxt(args[1], ndmin=2)
if rounds:
    times = []
    for _ in range(rounds):
        t = time.perf_counter()
        fit(fixed, moved)
        times.append(time.perf_counter() - t)
    print("%.9f" % sorted(times)[len(times) // 2])
else:
    r, t = fit(fixed, moved)
    for p in moved @ r.T + t:
        print("%.6f %.6f %.6f" % tuple(p))
