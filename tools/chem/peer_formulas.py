#!/usr/bin/python3
"""Prints the molecular formula the comparison peer (python3-rdkit) gives
each SMILES of a set, hydrogens included, one line per molecule:

    SMILES <tab> Z:count Z:count ... <tab> isotope shift

Z is the atomic number (1 for all hydrogens, implicit and explicit); the
isotope shift sums, over atoms written with a mass number, the mass number
minus the element's rounded average weight. A SMILES the peer rejects gets
"none". Usage: peer_formulas.py FILE COLUMN [header] [csv]; several sets,
each given so and parted by "+" arguments, are printed in one run with an
empty line after each set.

With "sd" or "mol2" for COLUMN, the records of an SD (or Molfile) or a
MOL2 file are read instead, one line per record in file order:

    RECORD <tab> Z:count ... <tab> isotope shift <tab> net charge

RECORD counts from 1; the hydrogens are those of the record's own atoms
and the ones the peer adds; a record the peer rejects gets "none".
"""
import csv
import re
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


def sd_records(path):
    # removeHs off: hydrogen atoms of the file stay atoms (an isotope kept).
    return Chem.SDMolSupplier(path, sanitize=True, removeHs=False)


def mol2_records(path):
    with open(path) as f:
        text = f.read()
    starts = [m.start() for m in re.finditer(r"^@<TRIPOS>MOLECULE", text, re.M)]
    for i, at in enumerate(starts):
        end = starts[i + 1] if i + 1 < len(starts) else len(text)
        yield Chem.MolFromMol2Block(text[at:end], sanitize=True, removeHs=False)


def print_records(mols):
    for n, mol in enumerate(mols, 1):
        if mol is None:
            print("%d\tnone\t0\t0" % n)
        else:
            print("%d\t%s\t%d\t%d" % ((n,) + formula(mol) + (Chem.GetFormalCharge(mol),)))


def main():
    RDLogger.DisableLog("rdApp.*")
    if sys.argv[2] in ("sd", "mol2"):
        path = sys.argv[1]
        print_records(sd_records(path) if sys.argv[2] == "sd" else mol2_records(path))
        return
    sets = [[]]
    for arg in sys.argv[1:]:
        if arg == "+":
            sets.append([])
        else:
            sets[-1].append(arg)
    for args in sets:
        print_set(args[0], int(args[1]), "header" in args[2:], "csv" in args[2:])
        if len(sets) > 1:
            print()


def print_set(path, column, header, quoted):
    for smi in smiles_of(path, column, header, quoted):
        mol = Chem.MolFromSmiles(smi)
        if mol is None:
            print("%s\tnone\t0" % smi)
        else:
            print("%s\t%s\t%d" % ((smi,) + formula(mol)))


main()
