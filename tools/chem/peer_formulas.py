#!/usr/bin/python3
"""Prints the molecular formula the comparison peer (python3-rdkit) gives
each SMILES of a set, hydrogens included, one line per molecule:

    SMILES <tab> Z:count Z:count ... <tab> isotope shift

Z is the atomic number (1 for all hydrogens, implicit and explicit); the
isotope shift sums, over atoms written with a mass number, the mass number
minus the element's rounded average weight. A SMILES the peer rejects gets
"none". Usage: peer_formulas.py FILE COLUMN [header] [csv]
"""
import csv
import sys

try:
    from rdkit import Chem, RDLogger
except ImportError:
    sys.stderr.write("python3-rdkit is not installed\n")
    sys.exit(2)


def smiles_of(path, column, header, quoted):
    with open(path) as f:
        if quoted:
            rows = [row for row in csv.reader(f) if row]
        else:
            rows = [line.split() for line in f]
    if header:
        rows = rows[1:]
    return [row[column] for row in rows if len(row) > column]


def formula(mol):
    table = Chem.GetPeriodicTable()
    counts = {}
    shift = 0
    for atom in mol.GetAtoms():
        z = atom.GetAtomicNum()
        counts[z] = counts.get(z, 0) + 1
        if atom.GetTotalNumHs():
            counts[1] = counts.get(1, 0) + atom.GetTotalNumHs()
        if atom.GetIsotope():
            shift += atom.GetIsotope() - round(table.GetAtomicWeight(z))
    return " ".join("%d:%d" % (z, n) for z, n in sorted(counts.items())), shift


def main():
    path, column = sys.argv[1], int(sys.argv[2])
    header, quoted = "header" in sys.argv[3:], "csv" in sys.argv[3:]
    RDLogger.DisableLog("rdApp.*")
    for smi in smiles_of(path, column, header, quoted):
        mol = Chem.MolFromSmiles(smi)
        if mol is None:
            print("%s\tnone\t0" % smi)
        else:
            print("%s\t%s\t%d" % ((smi,) + formula(mol)))


main()
