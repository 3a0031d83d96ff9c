#!/usr/bin/env python3
# Writes data/template_3D.sdf, the 3D fragments set cartesian places atoms
# on when a command names no templates of its own: common rings in their
# usual shapes from idealised geometry (bond lengths and angles of
# textbook values), heavy atoms only, one SD record each, in the order the
# command tries them (larger rings first, so that a benzene ring is not
# taken for pieces of smaller templates).
#
#   tools/data/template_3d.py > data/template_3D.sdf
#   tools/data/template_3d.py --check    # exit 1 when the committed file differs
import math
import os
import sys


def ring(n, radius, heights):
    return [(radius * math.cos(2 * math.pi * k / n), radius * math.sin(2 * math.pi * k / n), heights[k % len(heights)])
            for k in range(n)]


def radius_for(n, bond, rise):
    # Neighbours lie 2*pi/n apart on the circle and differ by rise in z.
    chord2 = bond * bond - rise * rise
    return math.sqrt(chord2 / (2 - 2 * math.cos(2 * math.pi / n)))


def benzene():
    atoms = [("C", p) for p in ring(6, radius_for(6, 1.39, 0.0), [0.0])]
    bonds = [(k, (k + 1) % 6, 2 if k % 2 == 0 else 1) for k in range(6)]
    return "benzene", atoms, bonds


def pyridine():
    name, atoms, bonds = benzene()
    atoms[0] = ("N", atoms[0][1])
    return "pyridine", atoms, bonds


def cyclohexane():
    # The chair: atoms alternately 0.25 A above and below the mean plane.
    h = 0.25
    atoms = [("C", p) for p in ring(6, radius_for(6, 1.53, 2 * h), [h, -h])]
    return "cyclohexane chair", atoms, [(k, (k + 1) % 6, 1) for k in range(6)]


def cyclopentane():
    # The envelope: one atom 0.6 A out of the plane of the other four.
    r = radius_for(5, 1.54, 0.0)
    flat = ring(5, r, [0.0])
    atoms = [("C", (x, y, 0.6 if k == 0 else 0.0)) for k, (x, y, _) in enumerate(flat)]
    # The raised atom keeps its bond lengths: it moves towards the centre
    # (found by bisection on its distance from the axis).
    x1, y1, _ = flat[1]
    lo, hi = 0.0, r
    for _ in range(60):
        mid = (lo + hi) / 2
        d = math.dist((mid, 0.0, 0.6), (x1, y1, 0.0))
        lo, hi = (mid, hi) if d < 1.54 else (lo, mid)
    atoms[0] = ("C", (round(lo, 6), 0.0, 0.6))
    return "cyclopentane envelope", atoms, [(k, (k + 1) % 5, 1) for k in range(5)]


def cyclopropane():
    atoms = [("C", p) for p in ring(3, radius_for(3, 1.51, 0.0), [0.0])]
    return "cyclopropane", atoms, [(k, (k + 1) % 3, 1) for k in range(3)]


def record(name, atoms, bonds):
    lines = [name, "  template3d      3D", ""]
    lines.append("%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(atoms), len(bonds)))
    for element, (x, y, z) in atoms:
        lines.append("%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0" % (x, y, z, element))
    for a, b, order in bonds:
        lines.append("%3d%3d%3d  0" % (a + 1, b + 1, order))
    lines.append("M  END")
    lines.append("$$$$")
    return "\n".join(lines) + "\n"


def text():
    return "".join(record(*f()) for f in (benzene, pyridine, cyclohexane, cyclopentane, cyclopropane))


def main():
    out = text()
    if "--check" in sys.argv[1:]:
        path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "template_3D.sdf")
        with open(path) as f:
            if f.read() != out:
                print("differs: data/template_3D.sdf (from tools/data/template_3d.py)")
                return 1
        print("data/template_3D.sdf matches its generator")
        return 0
    sys.stdout.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
