#!/usr/bin/python3
"""The triangles of COLLADA documents as pycollada (python3-collada) reads
them, counted the way the engine's COLLADA import builds a graphics object:
only triangles elements (other primitives are skipped), every corner its own
point, the node matrices applied, then the document unit and the turn
(x, y, z) -> (x, z, -y).

usage: collada_counts.py FILE...
prints per file: NAME POINTS TRIANGLES MINX MINY MINZ MAXX MAXY MAXZ
"""
import os
import sys

import collada
from collada.triangleset import BoundTriangleSet


def counts(path):
    doc = collada.Collada(path, ignore=[collada.DaeUnsupportedError, collada.DaeBrokenRefError])
    unit = 1.0
    if doc.assetInfo is not None and doc.assetInfo.unitmeter:
        unit = float(doc.assetInfo.unitmeter)
    triangles = 0
    lo = [float("inf")] * 3
    hi = [float("-inf")] * 3
    if doc.scene is not None:
        for geometry in doc.scene.objects("geometry"):
            for prim in geometry.primitives():
                if not isinstance(prim, BoundTriangleSet):
                    continue
                for corners in prim.vertex[prim.vertex_index]:
                    triangles += 1
                    for x, y, z in corners:
                        p = (unit * x, unit * z, -unit * y)
                        for k in range(3):
                            lo[k] = min(lo[k], p[k])
                            hi[k] = max(hi[k], p[k])
    if triangles == 0:
        lo = hi = [0.0] * 3
    return 3 * triangles, triangles, lo, hi


def main():
    for path in sys.argv[1:]:
        points, triangles, lo, hi = counts(path)
        box = " ".join("%.5f" % v for v in lo + hi)
        print("%s %d %d %s" % (os.path.basename(path), points, triangles, box))


if __name__ == "__main__":
    main()
