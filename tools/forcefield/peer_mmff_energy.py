#!/usr/bin/python3
"""Prints the MMFF94s energy terms of the comparison peer (python3-rdkit) for
the first molecule of a MOL2 file (or a molfile, by the extension ".mol" or
".sdf") at the file's own coordinates, hydrogens as in the file, one "term value" line per term (kcal/mol) and the total:

    bond V       bond stretching
    angle V      angle bending
    stretchbend V
    oop V        out-of-plane bending
    torsion V
    vdw V        van der Waals
    ele V        electrostatics
    total V

Prints "none" when the peer cannot type the molecule.
Usage: peer_mmff_energy.py FILE.mol2|FILE.mol
"""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem

TERMS = [("bond", "SetMMFFBondTerm"), ("angle", "SetMMFFAngleTerm"), ("stretchbend", "SetMMFFStretchBendTerm"),
         ("oop", "SetMMFFOopTerm"), ("torsion", "SetMMFFTorsionTerm"), ("vdw", "SetMMFFVdWTerm"),
         ("ele", "SetMMFFEleTerm")]


def energy(mol, only):
    # A fresh property set per term: the switches stay on the properties.
    props = AllChem.MMFFGetMoleculeProperties(mol, mmffVariant="MMFF94s")
    for name, setter in TERMS:
        getattr(props, setter)(only is None or name == only)
    ff = AllChem.MMFFGetMoleculeForceField(mol, props)
    return ff.CalcEnergy()


def main(path):
    if path.endswith(".mol") or path.endswith(".sdf"):
        mol = Chem.MolFromMolFile(path, removeHs=False)
    else:
        mol = Chem.MolFromMol2File(path, removeHs=False)
    if not mol or not AllChem.MMFFGetMoleculeProperties(mol, mmffVariant="MMFF94s"):
        print("none")
        return
    for name, _ in TERMS:
        print("%s %.6f" % (name, energy(mol, name)))
    print("total %.6f" % energy(mol, None))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
