#!/usr/bin/python3
# Writes the map box corpus of the map contour tests into DIR: the model
# density of 1hpv (pymol-data) on its 90 x 90 x 144 cell grid, cut to a box
# of 24 x 24 x 45 nodes from grid index 15 14 -8 around the ligand 478, as
# 1hpv_ligand_box.ccp4 (written by gemmi: P 61, setting 169, hexagonal
# cell) and the same grid as standard XPLOR text 1hpv_ligand_box.xplor
# (a, b, c triples, sections along z). The values are rounded to the six
# digits of the XPLOR text so that both files hold the same numbers.
import sys

import gemmi
import numpy as np

PDB = '/usr/share/pymol/data/tut/1hpv.pdb'
START = (15, 14, -8)
SIZE = (24, 24, 45)


def structure():
    # The file's columns beyond 78 hold stray text; coordinates and cell only.
    with open(PDB) as f:
        lines = [l.rstrip('\n')[:78] + '\n' for l in f if l.startswith(('CRYST1', 'ATOM', 'HETATM'))]
    return gemmi.read_pdb_string(''.join(lines))


def density(st):
    dc = gemmi.DensityCalculatorX()
    dc.d_min = 2.0
    dc.grid.setup_from(st, 0.7)
    # Without a blur the narrow Gaussians of low B factors can leave NaN nodes.
    dc.set_refmac_compatible_blur(st[0])
    dc.put_model_density_on_grid(st[0])
    assert (dc.grid.nu, dc.grid.nv, dc.grid.nw) == (90, 90, 144)
    # The box's values (x fastest), wrapped through the cell, rounded.
    box = np.empty(SIZE[::-1], dtype=np.float32)
    for k in range(SIZE[2]):
        for j in range(SIZE[1]):
            for i in range(SIZE[0]):
                v = dc.grid.get_value(START[0] + i, START[1] + j, START[2] + k)
                box[k, j, i] = float('%12.5E' % v)
    assert not np.isnan(box).any()
    return dc.grid, box


def write_ccp4(grid, box, path):
    # A full cell grid holding the rounded box, cut to the box by gemmi.
    g = gemmi.FloatGrid(grid.nu, grid.nv, grid.nw)
    g.set_unit_cell(grid.unit_cell)
    g.spacegroup = gemmi.find_spacegroup_by_number(169)
    for k in range(SIZE[2]):
        for j in range(SIZE[1]):
            for i in range(SIZE[0]):
                g.set_value(START[0] + i, START[1] + j, START[2] + k, float(box[k, j, i]))
    m = gemmi.Ccp4Map()
    m.grid = g
    m.update_ccp4_header(2, True)
    n = (grid.nu, grid.nv, grid.nw)
    lo = [(START[a] - 0.1) / n[a] for a in range(3)]
    hi = [(START[a] + SIZE[a] - 0.9) / n[a] for a in range(3)]
    ext = gemmi.FractionalBox()
    ext.extend(gemmi.Fractional(*lo))
    ext.extend(gemmi.Fractional(*hi))
    m.set_extent(ext)
    m.write_ccp4_map(path)


def write_xplor(grid, box, path):
    c = grid.unit_cell
    n = (grid.nu, grid.nv, grid.nw)
    out = ['', '       1 !NTITLE', ' 1hpv model density around the ligand']
    out.append(''.join('%8d%8d%8d' % (n[a], START[a], START[a] + SIZE[a] - 1) for a in range(3)))
    out.append(''.join('%12.5E' % x for x in (c.a, c.b, c.c, c.alpha, c.beta, c.gamma)))
    out.append('ZYX')
    for k in range(SIZE[2]):
        out.append('%8d' % k)
        row = box[k].ravel()
        for s in range(0, len(row), 6):
            out.append(''.join('%12.5E' % x for x in row[s:s + 6]))
    out.append('   -9999')
    out.append('%12.4E%12.4E' % (box.mean(), box.std()))
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


def main():
    folder = sys.argv[1]
    grid, box = density(structure())
    write_ccp4(grid, box, folder + '/1hpv_ligand_box.ccp4')
    write_xplor(grid, box, folder + '/1hpv_ligand_box.xplor')


main()
