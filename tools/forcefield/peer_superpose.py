#!/usr/bin/python3
"""Least-squares superposition by numpy SVD: reads fixed.xyz and moved.xyz
(x y z per line, same count) and prints the moved points fitted onto the
fixed ones, one "x y z" line each."""
import sys

import numpy as np

fixed = np.loadtxt(sys.argv[1], ndmin=2)
moved = np.loadtxt(sys.argv[2], ndmin=2)
cf, cm = fixed.mean(axis=0), moved.mean(axis=0)
u, _, vt = np.linalg.svd((moved - cm).T @ (fixed - cf))
d = np.sign(np.linalg.det(vt.T @ u.T))
r = vt.T @ np.diag([1.0, 1.0, d]) @ u.T
for p in (moved - cm) @ r.T + cf:
    print("%.6f %.6f %.6f" % tuple(p))
