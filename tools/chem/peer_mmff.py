#!/usr/bin/python3
"""Prints the comparison peer's (python3-rdkit) MMFF94 atom types and
partial charges of the molecules of a MOL2 or SD file, hydrogens as the
file has them, one line per atom:

    RECORD <tab> ATOM <tab> SYMBOL <tab> TYPE <tab> CHARGE

RECORD and ATOM count from 1 in file order; CHARGE has four decimals. A
record the peer rejects or cannot type prints "RECORD <tab> none".
Usage: peer_mmff.py FILE [mol2|sd]   (the format defaults to the suffix)
"""
import sys

try:
    from rdkit import Chem, RDLogger
    from rdkit.Chem import AllChem
except ImportError:
    sys.stderr.write("python3-rdkit is not installed\n")
    sys.exit(2)


def mol2_records(path):
    with open(path) as f:
        text = f.read()
    parts = text.split("@<TRIPOS>MOLECULE")
    for part in parts[1:]:
        yield Chem.MolFromMol2Block("@<TRIPOS>MOLECULE" + part, removeHs=False)


def sd_records(path):
    for mol in Chem.SDMolSupplier(path, removeHs=False):
        yield mol


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    path = sys.argv[1]
    kind = sys.argv[2] if len(sys.argv) > 2 else ("mol2" if path.endswith(".mol2") else "sd")
    RDLogger.DisableLog("rdApp.*")
    records = mol2_records(path) if kind == "mol2" else sd_records(path)
    for number, mol in enumerate(records, 1):
        props = AllChem.MMFFGetMoleculeProperties(mol) if mol is not None else None
        if props is None:
            print("%d\tnone" % number)
            continue
        for atom in mol.GetAtoms():
            i = atom.GetIdx()
            print("%d\t%d\t%s\t%d\t%.4f" % (number, i + 1, atom.GetSymbol(),
                                           props.GetMMFFAtomType(i), props.GetMMFFPartialCharge(i)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
