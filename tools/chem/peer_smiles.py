#!/usr/bin/python3
"""Reads SMILES strings, one a line on standard input, with the comparison
peer (python3-rdkit) and prints one line for each:

    HEAVY CHARGE RINGS CANONICAL RESONANCE

HEAVY is the number of atoms other than hydrogen, CHARGE the sum of the
formal charges, RINGS the number of rings (bonds - atoms + fragments),
CANONICAL the peer's canonical SMILES without hydrogens and RESONANCE the
least of the canonical SMILES of its resonance forms without hydrogens and
stereo marks: the same text for every valence-bond form of a charged group
(the positive nitrogen of an imidazolium or guanidinium taken either way).
A string the peer reads but cannot sanitise (aromatic bonds outside rings,
rings it cannot kekulise) is counted unsanitised, with CANONICAL and
RESONANCE "-". Prints "none" for a string the peer cannot read at all.
With --counts only HEAVY and CHARGE are printed (the canonical and
resonance texts, the costly part, are not made).
Usage: peer_smiles.py [--counts] < FILE
"""
import sys

from rdkit import Chem, RDLogger


def resonance(mol):
    """The least canonical SMILES of the resonance forms of mol, without
    hydrogens and stereo marks."""
    bare = Chem.RemoveHs(mol)
    Chem.RemoveStereochemistry(bare)
    forms = []
    for f in Chem.ResonanceMolSupplier(bare):
        # The forms come without aromaticity perceived: read each again
        # for its canonical text.
        again = Chem.MolFromSmiles(Chem.MolToSmiles(f)) if f is not None else None
        if again is not None:
            forms.append(Chem.MolToSmiles(again))
    return min(forms) if forms else Chem.MolToSmiles(bare)


def line(text, counts=False):
    """The output line of one SMILES text (HEAVY CHARGE alone with counts)."""
    mol = Chem.MolFromSmiles(text) if text else None
    canonical = None
    if mol is None and text:
        mol = Chem.MolFromSmiles(text, sanitize=False)
        canonical = "-"
    if mol is None:
        return "none"
    heavy = sum(1 for a in mol.GetAtoms() if a.GetAtomicNum() != 1)
    charge = sum(a.GetFormalCharge() for a in mol.GetAtoms())
    if counts:
        return "%d %d" % (heavy, charge)
    fragments = len(Chem.GetMolFrags(mol))
    rings = mol.GetNumBonds() - mol.GetNumAtoms() + fragments
    key = "-"
    if canonical is None:
        canonical = Chem.MolToSmiles(Chem.RemoveHs(mol))
        key = resonance(mol)
    return "%d %d %d %s %s" % (heavy, charge, rings, canonical, key)


def main():
    RDLogger.DisableLog("rdApp.*")
    counts = "--counts" in sys.argv[1:]
    for text in sys.stdin:
        print(line(text.strip(), counts))


if __name__ == "__main__":
    main()
