# The P1 structure factors F = (V/N) sum rho exp(+2 pi i h.x) of a raw map
# grid with numpy: arguments are the float32 file of the stored values,
# the counts NC NR NS, the axis codes MAPC MAPR MAPS, the cell volume and
# maxh maxk maxl; prints re im of each factor in packed order (k, h, l).
import sys

import numpy as np

path = sys.argv[1]
nc, nr, ns, mapc, mapr, maps = (int(v) for v in sys.argv[2:8])
vol = float(sys.argv[8])
mh, mk, ml = (int(v) for v in sys.argv[9:12])
raw = np.fromfile(path, dtype=np.float32).astype(np.float64).reshape(ns, nr, nc)
# Stored axes (section, row, column) to cell axes (z, y, x).
order = [3 - maps, 3 - mapr, 3 - mapc]  # index in (z, y, x) of each stored axis
rho = np.transpose(raw, np.argsort(order))
nz, ny, nx = rho.shape
f = np.conj(np.fft.fftn(rho)) * vol / rho.size  # f[l, k, h]
out = []
for k in range(-mk, mk + 1):
    for h in range(-mh, mh + 1):
        for l in range(ml + 1):
            v = f[l % nz, k % ny, h % nx]
            out.append("%.9e %.9e" % (v.real, v.imag))
print("\n".join(out))
