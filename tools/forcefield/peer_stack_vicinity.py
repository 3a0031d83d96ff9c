#!/usr/bin/env python3
"""The vicinity test of a stack compression in numpy/scipy, the peer of
bench/stack_compress.cpp.

peer_stack_vicinity.py FILE N K VICINITY [ROUNDS]

FILE holds N energies and then N rows of K torsions (radians), doubles in
the machine's order. The conformations are sorted by energy; every one is
compared with all lower ones through pdist (root-mean-square torsion
difference in degrees) and merged into the nearest (the lowest index on a
tie) when that lies below VICINITY, its hits added to that one's. Prints
"peer-compress SECONDS KEPT", the median of ROUNDS (default 3) timed runs
of the sort, pdist and the walk.
"""
import sys
import time

import numpy as np
from scipy.spatial.distance import pdist, squareform


def compress(energies, rows, vicinity):
    n, k = rows.shape
    order = np.argsort(energies, kind="quicksort")
    sorted_rows = rows[order]
    d = squareform(pdist(sorted_rows, "euclidean"))
    d *= 57.29577951308232 / np.sqrt(k)
    hits = np.ones(n, dtype=np.int64)
    kept = n
    for i in range(n - 1, 0, -1):
        below = d[i, :i]
        j = int(np.argmin(below))
        if below[j] < vicinity:
            hits[j] += hits[i]
            kept -= 1
    return kept, hits


def main():
    path, n, k, vicinity = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    data = np.fromfile(path, dtype=np.float64)
    energies = data[:n]
    rows = data[n:].reshape(n, k)
    times = []
    kept = -1
    for _ in range(rounds):
        t = time.perf_counter()
        kept, _ = compress(energies, rows, vicinity)
        times.append(time.perf_counter() - t)
    times.sort()
    print("peer-compress %.6f %d" % (times[len(times) // 2], kept), flush=True)


if __name__ == "__main__":
    main()
