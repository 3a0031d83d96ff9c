#!/usr/bin/python3
# numpy transcriptions of map smoothing and the map Laplacian, written for
# the CCP4 map FILE into DIR as raw float64 grids (section, row, column
# order): smooth.bin, the point counted six times and its six neighbours
# once, over 12, a missing neighbour taken as the point; laplacian.bin, the
# sum of the second differences over the squared grid steps, the neighbour
# beyond a face the line through the point and its inner neighbour. The
# reader of CCP4 files sets the skew matrix to the orthogonalisation matrix
# of one grid step, the steps being the sums of its columns.
import struct
import sys

import numpy as np


def main():
    path, folder = sys.argv[1], sys.argv[2]
    data = open(path, 'rb').read()
    nc, nr, ns = struct.unpack_from('<3i', data, 0)
    mx, my, mz = struct.unpack_from('<3i', data, 28)
    a, b, c, alpha, beta, gamma = struct.unpack_from('<6f', data, 40)
    nsymbt = struct.unpack_from('<i', data, 92)[0]
    g = np.frombuffer(data, dtype='<f4', offset=1024 + nsymbt, count=nc * nr * ns)
    g = g.reshape(ns, nr, nc).astype(np.float64)
    p = np.pad(g, 1, mode='edge')
    smooth = (6 * g + p[1:-1, 1:-1, :-2] + p[1:-1, 1:-1, 2:] + p[1:-1, :-2, 1:-1] + p[1:-1, 2:, 1:-1] +
              p[:-2, 1:-1, 1:-1] + p[2:, 1:-1, 1:-1]) / 12.0
    smooth.astype(np.float64).tofile(folder + '/smooth.bin')

    def second(axis, step):
        widths = [(1, 1) if i == axis else (0, 0) for i in range(3)]
        q = np.pad(g, widths, mode='reflect', reflect_type='odd')
        lo = tuple(slice(0, g.shape[i]) if i == axis else slice(None) for i in range(3))
        hi = tuple(slice(2, g.shape[i] + 2) if i == axis else slice(None) for i in range(3))
        return (q[lo] + q[hi] - 2 * g) / (step * step)

    ca, cb, cg = (np.cos(np.radians(t)) for t in (alpha, beta, gamma))
    sg = np.sin(np.radians(gamma))
    volume = a * b * c * np.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    orth = np.array([[a, b * cg, c * cb], [0, b * sg, c * (ca - cb * cg) / sg], [0, 0, volume / (a * b * sg)]])
    u, v, w = (orth / np.array([mx, my, mz])).sum(axis=0)
    lap = second(2, u) + second(1, v) + second(0, w)
    lap.tofile(folder + '/laplacian.bin')


main()
