#!/usr/bin/python3
"""Prints the electrostatic grid energy of charged atoms on one potential
map, computed here from the file alone, as the check of the engine's ge
term:

    ge <energy>

Each atom within 1.5 steps of the box reads the map by the quadratic
B-spline over its 27 nearest nodes (weights (t - 1/2)^2 / 2, 3/4 - t^2,
(t + 1/2)^2 / 2 per axis, t the offset from the nearest node in steps);
nodes beyond the box read 0. The energy is the sum of q / DIEL times the
value read.

FILE holds a first line "NC NR NS H OX OY OZ DIEL" (node counts, step,
position of the first node, dielectric constant), NC*NR*NS values (columns
fastest, then rows, then sections), then one "x y z q" line per atom.
Usage: peer_gridsum.py FILE
"""
import math
import sys


def weights(u):
    n = math.floor(u + 0.5)
    t = u - n
    return n, ((t - 0.5) ** 2 / 2, 0.75 - t * t, (t + 0.5) ** 2 / 2)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1]) as f:
        words = f.read().split()
    nc, nr, ns = (int(w) for w in words[:3])
    h, ox, oy, oz, diel = (float(w) for w in words[3:8])
    count = nc * nr * ns
    values = [float(w) for w in words[8:8 + count]]
    rest = [float(w) for w in words[8 + count:]]
    sizes, origin = (nc, nr, ns), (ox, oy, oz)
    total = 0.0
    for k in range(0, len(rest), 4):
        x, q = rest[k:k + 3], rest[k + 3]
        if any(not (origin[a] - 1.5 * h < x[a] < origin[a] + (sizes[a] - 1) * h + 1.5 * h) for a in range(3)):
            continue
        axes = [weights((x[a] - origin[a]) / h) for a in range(3)]
        value = 0.0
        for c in range(3):
            for b in range(3):
                for a in range(3):
                    i, j, l = axes[0][0] - 1 + a, axes[1][0] - 1 + b, axes[2][0] - 1 + c
                    if 0 <= i < nc and 0 <= j < nr and 0 <= l < ns:
                        value += axes[0][1][a] * axes[1][1][b] * axes[2][1][c] * values[i + nc * (j + nr * l)]
        total += q / diel * value
    print("ge %.12g" % total)
    return 0


if __name__ == "__main__":
    sys.exit(main())
