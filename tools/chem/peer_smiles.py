#!/usr/bin/python3
"""Reads SMILES strings, one a line on standard input, with the comparison
peer (python3-rdkit) and prints one line for each:

    HEAVY CHARGE RINGS CANONICAL

HEAVY is the number of atoms other than hydrogen, CHARGE the sum of the
formal charges, RINGS the number of rings (bonds - atoms + fragments) and
CANONICAL the peer's canonical SMILES without hydrogens. A string the peer
reads but cannot sanitise (aromatic bonds outside rings, rings it cannot
kekulise) is counted unsanitised, with CANONICAL "-". Prints "none" for a
string the peer cannot read at all.
Usage: peer_smiles.py < FILE
"""
import sys

from rdkit import Chem, RDLogger


def main():
    RDLogger.DisableLog("rdApp.*")
    for line in sys.stdin:
        text = line.strip()
        mol = Chem.MolFromSmiles(text) if text else None
        canonical = None
        if mol is None and text:
            mol = Chem.MolFromSmiles(text, sanitize=False)
            canonical = "-"
        if mol is None:
            print("none")
            continue
        heavy = sum(1 for a in mol.GetAtoms() if a.GetAtomicNum() != 1)
        charge = sum(a.GetFormalCharge() for a in mol.GetAtoms())
        fragments = len(Chem.GetMolFrags(mol))
        rings = mol.GetNumBonds() - mol.GetNumAtoms() + fragments
        if canonical is None:
            canonical = Chem.MolToSmiles(Chem.RemoveHs(mol))
        print(heavy, charge, rings, canonical)


if __name__ == "__main__":
    main()
