#!/usr/bin/env python3
"""The extended Rosenbrock function minimised by scipy, the peer of
bench/convert.cpp's minimiser runs.

peer_rosenbrock.py METHOD N [ROUNDS]

METHOD is BFGS or CG (scipy.optimize.minimize), N the number of variables
(even). The function is the sum over the pairs (x[2i], x[2i+1]) of
100 (x[2i+1] - x[2i]^2)^2 + (1 - x[2i])^2 with its analytic gradient, from
(-1.2, 1) in every pair, with gtol 1e-5 on the largest gradient component.
Prints "peer-rosenbrock SECONDS NIT NFEV F": the median time of ROUNDS
(default 3) runs, the iterations and function evaluations of the last run,
and the value it reached.
"""
import sys
import time

import numpy as np
from scipy.optimize import minimize


def value_and_gradient(x):
    a = x[0::2]
    b = x[1::2]
    r = b - a * a
    s = 1.0 - a
    f = float(np.dot(r, r) * 100.0 + np.dot(s, s))
    g = np.empty_like(x)
    g[0::2] = -400.0 * a * r - 2.0 * s
    g[1::2] = 200.0 * r
    return f, g


def main():
    method, n = sys.argv[1], int(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    start = np.tile([-1.2, 1.0], n // 2)
    times = []
    result = None
    for _ in range(rounds):
        t = time.perf_counter()
        result = minimize(value_and_gradient, start.copy(), jac=True, method=method,
                          options={"gtol": 1e-5, "maxiter": 200000})
        times.append(time.perf_counter() - t)
    times.sort()
    print("peer-rosenbrock %.9f %d %d %.9g" % (times[len(times) // 2], result.nit, result.nfev, result.fun))


if __name__ == "__main__":
    main()
