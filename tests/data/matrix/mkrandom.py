#!/usr/bin/python3
"""Writes random.txt: random square matrices with their determinants and
inverses as numpy computes them in double precision, the reference of the
matrix kit's tests. Entries have four decimals so that the test reads the
same matrix; only matrices with a condition number below 50 are kept, so
that single precision can be held to a tight tolerance.

Run: /usr/bin/python3 tests/data/matrix/mkrandom.py > tests/data/matrix/random.txt
"""
import numpy as np

rng = np.random.default_rng(20261217)
print("# n, n rows of the matrix, its determinant, n rows of its inverse")
for n in (2, 3, 4, 5, 6, 8, 10, 12):
    made = 0
    while made < 2:
        a = np.round(rng.uniform(-2, 2, (n, n)), 4)
        if np.linalg.cond(a) >= 50:
            continue
        made += 1
        print(n)
        for row in a:
            print(" ".join("%.4f" % v for v in row))
        print("%.10g" % np.linalg.det(a))
        for row in np.linalg.inv(a):
            print(" ".join("%.10g" % v for v in row))
