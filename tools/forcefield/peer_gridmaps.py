#!/usr/bin/env python3
"""The grid-map peer of bench/gridmaps.cpp: autogrid4 (Debian autogrid).

prepare PDB DIR: writes DIR/receptor.pdb (the protein's ATOM records of
PDB, without the ligand 478 and the waters), DIR/receptor.pdbqt (the same
atoms with nominal charges and AutoDock 4 atom types) and DIR/grid.gpf (the
C, S, H and electrostatic maps over the ligand's box widened by 2 A, at
0.375 A, centred on a multiple of the spacing); prints
"box X0 Y0 Z0 X1 Y1 Z1 STEP NX NY NZ" (the box corners of the nodes and the
node counts).

run DIR COUNT: runs autogrid4 on DIR/grid.gpf COUNT times and prints
"peer-autogrid SECONDS NODES MAPS", SECONDS the least wall time of one run.
"""
import math
import os
import subprocess
import sys
import time

SPACING = 0.375
MARGIN = 2.0
AROMATIC = {
    "PHE": {"CG", "CD1", "CD2", "CE1", "CE2", "CZ"},
    "TYR": {"CG", "CD1", "CD2", "CE1", "CE2", "CZ"},
    "TRP": {"CD2", "CE2", "CE3", "CZ2", "CZ3", "CH2", "CG", "CD1"},
    "HIS": {"CG", "CD2", "CE1"},
}
ACCEPTOR_N = {"HIS": {"ND1", "NE2"}}
# Nominal charges by element: the maps' work does not depend on their values.
CHARGE = {"C": 0.1, "N": -0.3, "O": -0.4, "S": -0.1}


def element(name):
    return name.strip()[0]


def ad_type(res, name):
    e = element(name)
    n = name.strip()
    if e == "C":
        return "A" if n in AROMATIC.get(res, ()) else "C"
    if e == "N":
        return "NA" if n in ACCEPTOR_N.get(res, ()) else "N"
    if e == "O":
        return "OA"
    if e == "S":
        return "SA"
    return e


def prepare(pdb, out):
    os.makedirs(out, exist_ok=True)
    protein, ligand = [], []
    for line in open(pdb):
        if not line.startswith(("ATOM", "HETATM")):
            continue
        res = line[17:20]
        if res == "478":
            ligand.append([float(line[30 + 8 * k:38 + 8 * k]) for k in range(3)])
        elif line.startswith("ATOM") and res != "HOH":
            protein.append(line.rstrip("\n").ljust(80))
    with open(os.path.join(out, "receptor.pdb"), "w") as f:
        for line in protein:
            f.write(line[:66] + "\n")
        f.write("END\n")
    with open(os.path.join(out, "receptor.pdbqt"), "w") as f:
        for line in protein:
            res, name = line[17:20], line[12:16]
            q = CHARGE.get(element(name), 0.0)
            f.write("%-66s    %6.3f %-2s\n" % (line[:66], q, ad_type(res, name)))
    lo = [min(p[k] for p in ligand) - MARGIN for k in range(3)]
    hi = [max(p[k] for p in ligand) + MARGIN for k in range(3)]
    # Even interval counts around a centre on the spacing's multiples, so
    # that both programs put their nodes at the same places.
    npts = [2 * math.ceil((hi[k] - lo[k]) / SPACING / 2) for k in range(3)]
    centre = [round((lo[k] + hi[k]) / 2 / SPACING) * SPACING for k in range(3)]
    first = [centre[k] - npts[k] / 2 * SPACING for k in range(3)]
    last = [centre[k] + npts[k] / 2 * SPACING for k in range(3)]
    types = sorted({ad_type(l[17:20], l[12:16]) for l in protein})
    with open(os.path.join(out, "grid.gpf"), "w") as f:
        f.write("npts %d %d %d\n" % tuple(npts))
        f.write("gridfld receptor.maps.fld\n")
        f.write("spacing %.3f\n" % SPACING)
        f.write("receptor_types %s\n" % " ".join(types))
        f.write("ligand_types C S H\n")
        f.write("receptor receptor.pdbqt\n")
        f.write("gridcenter %.3f %.3f %.3f\n" % tuple(centre))
        f.write("smooth 0.5\n")
        for t in ("C", "S", "H"):
            f.write("map receptor.%s.map\n" % t)
        f.write("elecmap receptor.e.map\n")
        f.write("dsolvmap receptor.d.map\n")
        f.write("dielectric -0.1465\n")
    print("box %.4f %.4f %.4f %.4f %.4f %.4f %.3f %d %d %d" % (*first, *last, SPACING, npts[0] + 1, npts[1] + 1,
                                                              npts[2] + 1))


def run(out, count):
    nodes = 1
    for line in open(os.path.join(out, "grid.gpf")):
        if line.startswith("npts"):
            for n in line.split()[1:4]:
                nodes *= int(n) + 1
    best = None
    for _ in range(count):
        t0 = time.perf_counter()
        r = subprocess.run(["autogrid4", "-p", "grid.gpf", "-l", "grid.glg"], cwd=out, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        t = time.perf_counter() - t0
        if r.returncode != 0:
            sys.exit("autogrid4 failed")
        best = t if best is None else min(best, t)
    print("peer-autogrid %.6f %d %d" % (best, nodes, 4))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "prepare":
        prepare(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "run":
        run(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(__doc__)
