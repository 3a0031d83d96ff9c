#!/usr/bin/python3
# numpy transcriptions of map smoothing and the map Laplacian, written for
# the CCP4 map FILE into DIR as raw float64 grids (section, row, column
# order): smooth.bin, the point counted six times and its six neighbours
# once, over 12, a missing neighbour taken as the point; laplacian.bin, the
# sum of the second differences over the squared grid steps, the neighbour
# beyond a face the line through the point and its inner neighbour, the
# grid steps the cell edges over their intervals.
import struct
import sys

import numpy as np


def main():
    path, folder = sys.argv[1], sys.argv[2]
    data = open(path, 'rb').read()
    nc, nr, ns = struct.unpack_from('<3i', data, 0)
    mx, my, mz = struct.unpack_from('<3i', data, 28)
    a, b, c = struct.unpack_from('<3f', data, 40)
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

    u, v, w = a / mx, b / my, c / mz
    lap = second(2, u) + second(1, v) + second(0, w)
    lap.tofile(folder + '/laplacian.bin')


main()
