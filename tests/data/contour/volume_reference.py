# The exact volume above a level of the piecewise-linear interpolant of a
# map over five tetrahedra per grid cube (split by the parity of the
# cube's highest corner), in grid cubes: the reference of the map volume
# tests. Arguments: raw float32 values, sections, rows, columns, level.
import sys
import numpy as np
v = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
ns, nr, nc = map(int, sys.argv[2:5]); level = float(sys.argv[5])
v = v.reshape(ns, nr, nc)
odd = [((1,1,1),(1,0,1),(1,1,0),(0,1,1),1), ((1,0,0),(0,0,0),(1,1,0),(1,0,1),1), ((0,1,0),(0,0,0),(0,1,1),(1,1,0),1),
       ((0,0,1),(0,0,0),(1,0,1),(0,1,1),1), ((1,1,0),(1,0,1),(0,0,0),(0,1,1),2)]
even = [((1,1,1),(1,0,1),(1,0,0),(0,0,1),1), ((1,1,1),(1,1,0),(0,1,0),(1,0,0),1), ((1,1,1),(0,1,1),(0,0,1),(0,1,0),1),
        ((0,0,0),(1,0,0),(0,0,1),(0,1,0),1), ((1,1,1),(1,0,0),(0,1,0),(0,0,1),2)]
I, J, K = np.meshgrid(np.arange(1, ns), np.arange(1, nr), np.arange(1, nc), indexing="ij")
par = (I + J + K) % 2
def above(f):  # share of a tetrahedron where the linear interpolant exceeds level
    f = np.stack(f, axis=-1)
    # Tetrahedra on one side are 0 or 1 outright; in the crossing ones equal
    # values (flat regions, rounded files) are parted by a relative 1e-11 so
    # the divided differences stay finite.
    lo, hi = f.min(axis=-1), f.max(axis=-1)
    share = (lo >= level).astype(np.float64)
    cut = (lo < level) & (hi > level)
    f = f[cut] + (hi - lo)[cut, None] * 1e-11 * np.arange(4)
    cdf = np.zeros(f.shape[:-1])
    for a in range(4):
        d = np.ones(f.shape[:-1])
        for b in range(4):
            if b != a: d *= f[..., b] - f[..., a]
        cdf += np.maximum(level - f[..., a], 0) ** 3 / d
    share[cut] = 1 - cdf
    return share
total = 0.0
for table, p in ((odd, 1), (even, 0)):
    m = par == p
    for *vs, w in table:
        f = [v[I[m] - 1 + a, J[m] - 1 + b, K[m] - 1 + c] for a, b, c in vs]
        total += w * above(f).sum()
print("%.10f" % (total / 6))
