#!/usr/bin/env python3
# Writes data/depict_template.sdf, the ring-system templates of the 2D
# depiction: cages and bridged systems that look wrong when drawn ring by
# ring. Each is built from idealised 3D positions and projected along a
# tilted axis so that no two atoms fall on each other, and scaled to a mean bond
# length of 1.4, the depiction's.
#
#   tools/chem/gen_depict_template.py > data/depict_template.sdf
import math

def adamantane():
    s = 0.89
    heads = [(1, 1, 1), (1, -1, -1), (-1, 1, -1), (-1, -1, 1)]
    bridges = [(2, 0, 0), (-2, 0, 0), (0, 2, 0), (0, -2, 0), (0, 0, 2), (0, 0, -2)]
    atoms = [tuple(s * v for v in p) for p in heads + bridges]
    bonds = []
    for i, h in enumerate(heads):
        for j, b in enumerate(bridges):
            if sum(x * y for x, y in zip(h, b)) > 0:
                bonds.append((i, 4 + j))
    return "adamantane", atoms, bonds

def cubane():
    atoms = [(x, y, z) for x in (-0.78, 0.78) for y in (-0.78, 0.78) for z in (-0.78, 0.78)]
    bonds = [(i, j) for i in range(8) for j in range(i + 1, 8)
             if sum(abs(a - b) > 0.1 for a, b in zip(atoms[i], atoms[j])) == 1]
    return "cubane", atoms, bonds

def bicyclo(n, name):
    # Two bridgeheads on the z axis joined by three bridges of n atoms.
    h = 0.78 * (n + 1)
    atoms = [(0, 0, h), (0, 0, -h)]
    bonds = []
    for k in range(3):
        a = 2 * math.pi * k / 3
        prev = 0
        for m in range(n):
            z = h - 2 * h * (m + 1) / (n + 1)
            atoms.append((1.25 * math.cos(a), 1.25 * math.sin(a), z))
            bonds.append((prev, len(atoms) - 1))
            prev = len(atoms) - 1
        bonds.append((prev, 1))
    return name, atoms, bonds

def norbornane():
    # Bicyclo[2.2.1]: two bridges of two atoms and one of one.
    atoms = [(0, 0, 1.13), (0, 0, -1.13), (1.2, -0.5, 0.77), (1.2, -0.5, -0.77),
             (-1.2, -0.5, 0.77), (-1.2, -0.5, -0.77), (0, 0.9, 0)]
    bonds = [(0, 2), (2, 3), (3, 1), (0, 4), (4, 5), (5, 1), (0, 6), (6, 1)]
    return "norbornane", atoms, bonds

def project(atoms, tilt, turn):
    ct, st, cu, su = math.cos(tilt), math.sin(tilt), math.cos(turn), math.sin(turn)
    out = []
    for x, y, z in atoms:
        x, y = x * cu - y * su, x * su + y * cu
        y, z = y * ct - z * st, y * st + z * ct
        out.append((x, y))
    return out

def record(name, atoms, bonds, tilt, turn):
    xy = project(atoms, tilt, turn)
    mean = sum(math.dist(xy[a], xy[b]) for a, b in bonds) / len(bonds)
    xy = [(x * 1.4 / mean, y * 1.4 / mean) for x, y in xy]
    closest = min(math.dist(a, b) for i, a in enumerate(xy) for b in xy[i + 1:])
    assert closest > 0.3, (name, closest)
    lines = [name, "  depict  2D", "", "%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(xy), len(bonds))]
    for x, y in xy:
        lines.append("%10.4f%10.4f%10.4f C   0  0  0  0  0  0  0  0  0  0  0  0" % (x, y, 0.0))
    for a, b in bonds:
        lines.append("%3d%3d  1  0" % (a + 1, b + 1))
    lines += ["M  END", "$$$$"]
    return "\n".join(lines)

views = [(norbornane(), 1.3, 0.25), (bicyclo(2, "bicyclo[2.2.2]octane"), 1.2, 0.3),
         (adamantane(), 0.5, 0.35), (cubane(), 0.45, 0.3)]
print("\n".join(record(n, a, b, t, u) for (n, a, b), t, u in views))
