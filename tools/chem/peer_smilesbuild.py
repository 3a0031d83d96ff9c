#!/usr/bin/python3
"""Prints, for each SMILES of a set, what the comparison peer
(python3-rdkit) reads in it, one tab-separated line per molecule:

    SMILES <tab> Z:count ... <tab> RINGS <tab> CANONICAL <tab> TYPES

Z:count is the formula with hydrogens added (atomic numbers, 1 for all
hydrogens); RINGS the peer's aromatic rings, each as the comma-separated
indices of its atoms in the order they are written (from 0), rings
separated by blanks, "-" for none; CANONICAL the peer's canonical SMILES
without stereo marks; TYPES the MMFF94 atom types of the atoms other
than hydrogen with hydrogens added, comma-separated in written order ("-"
when the peer has no MMFF94 set-up for the molecule). A SMILES the peer
rejects gets "none" after it.
Columns are white-space separated. Usage: peer_smilesbuild.py FILE COLUMN [header]
"""
import sys

try:
    from rdkit import Chem, RDLogger
    from rdkit.Chem import AllChem
except ImportError:
    sys.stderr.write("python3-rdkit is not installed\n")
    sys.exit(2)


def formula(mol):
    counts = {}
    for atom in mol.GetAtoms():
        z = atom.GetAtomicNum()
        counts[z] = counts.get(z, 0) + 1
        if atom.GetTotalNumHs():
            counts[1] = counts.get(1, 0) + atom.GetTotalNumHs()
    return " ".join("%d:%d" % (z, n) for z, n in sorted(counts.items()))


def aromatic_rings(mol):
    rings = []
    for ring in mol.GetRingInfo().AtomRings():
        if all(mol.GetAtomWithIdx(i).GetIsAromatic() for i in ring):
            rings.append(",".join(str(i) for i in ring))
    return " ".join(rings) if rings else "-"


def mmff_types(mol):
    with_h = Chem.AddHs(mol)
    props = AllChem.MMFFGetMoleculeProperties(with_h)
    if props is None:
        return "-"
    # AddHs appends the hydrogens, so the written atoms keep their indices.
    return ",".join(str(props.GetMMFFAtomType(a.GetIdx())) for a in mol.GetAtoms() if a.GetAtomicNum() != 1)


def main():
    if len(sys.argv) < 3:
        sys.stderr.write("usage: peer_smilesbuild.py FILE COLUMN [header]\n")
        sys.exit(1)
    RDLogger.DisableLog("rdApp.*")
    column = int(sys.argv[2])
    with open(sys.argv[1]) as f:
        rows = [line.split() for line in f]
    if len(sys.argv) > 3 and sys.argv[3] == "header":
        rows = rows[1:]
    for row in rows:
        if len(row) <= column:
            continue
        text = row[column]
        mol = Chem.MolFromSmiles(text)
        if mol is None:
            print("%s\tnone" % text)
            continue
        canonical = Chem.MolToSmiles(mol, isomericSmiles=False)
        print("%s\t%s\t%s\t%s\t%s" % (text, formula(mol), aromatic_rings(mol), canonical, mmff_types(mol)))


if __name__ == "__main__":
    main()
