#!/usr/bin/python3
"""Lays out SMILES with the peer's 2D coordinate generator and reports, per
molecule, whether the drawing has two atoms closer than 0.3 bond lengths or
two bonds that cross (bonds sharing no atom).

usage: peer_depict.py FILE COLUMN [header] [close] [LIMIT]   COLUMN counts
from 0 in fields parted by commas (CSV) or white space; one line per
molecule: "bad", "good" or "none" (not read by the peer); the last line
"total N". With "close" a molecule is bad when two atoms not bonded lie
closer than half the mean bond length instead.
"""
import sys
from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem

RDLogger.DisableLog("rdApp.*")


def side(p, a, b):
    v = p[0] * (a[1] - b[1]) + p[1] * (b[0] - a[0]) - a[0] * (a[1] - b[1]) - a[1] * (b[0] - a[0])
    return (v > 0) - (v < 0)


def crossing(p1, p2, p3, p4):
    return side(p3, p1, p2) != side(p4, p1, p2) and side(p1, p3, p4) != side(p2, p3, p4)


def close_atoms(m):
    AllChem.Compute2DCoords(m)
    conf = m.GetConformer()
    pts = [(conf.GetAtomPosition(i).x, conf.GetAtomPosition(i).y) for i in range(m.GetNumAtoms())]
    bonds = [(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in m.GetBonds()]
    length = sum(((pts[a][0] - pts[b][0]) ** 2 + (pts[a][1] - pts[b][1]) ** 2) ** 0.5 for a, b in bonds)
    length = length / len(bonds) if bonds else 1.5
    half = 0.5 * length
    for i in range(len(pts)):
        for j in range(i + 1, len(pts)):
            if (pts[i][0] - pts[j][0]) ** 2 + (pts[i][1] - pts[j][1]) ** 2 < half * half:
                if m.GetBondBetweenAtoms(i, j) is None:
                    return True
    return False


def bad(m):
    AllChem.Compute2DCoords(m)
    conf = m.GetConformer()
    pts = [(conf.GetAtomPosition(i).x, conf.GetAtomPosition(i).y) for i in range(m.GetNumAtoms())]
    bonds = [(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in m.GetBonds()]
    length = sum(((pts[a][0] - pts[b][0]) ** 2 + (pts[a][1] - pts[b][1]) ** 2) ** 0.5 for a, b in bonds)
    length = length / len(bonds) if bonds else 1.5
    close = 0.3 * length
    for i in range(len(pts)):
        for j in range(i + 1, len(pts)):
            if (pts[i][0] - pts[j][0]) ** 2 + (pts[i][1] - pts[j][1]) ** 2 < close * close:
                return True
    for i in range(len(bonds)):
        for j in range(i + 1, len(bonds)):
            a, b = bonds[i]
            c, d = bonds[j]
            if len({a, b, c, d}) < 4:
                continue
            if crossing(pts[a], pts[b], pts[c], pts[d]):
                return True
    return False


def main():
    path, column = sys.argv[1], int(sys.argv[2])
    header = "header" in sys.argv[3:]
    judge = close_atoms if "close" in sys.argv[3:] else bad
    limit = int(sys.argv[-1]) if sys.argv[-1].isdigit() and len(sys.argv) > 3 else None
    total = 0
    with open(path) as f:
        lines = f.read().splitlines()
    if header:
        lines = lines[1:]
    for line in lines[:limit]:
        # A SMILES holds no comma: a line with one is a CSV record.
        fields = line.split(",") if "," in line else line.split()
        if len(fields) <= column:
            continue
        m = Chem.MolFromSmiles(fields[column])
        if m is None:
            print("none")
            continue
        b = judge(m)
        total += b
        print("bad" if b else "good")
    print("total", total)


main()
