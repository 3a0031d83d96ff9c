#!/usr/bin/python3
"""Prints the MMFF94s bonded terms the comparison peer (python3-rdkit) sets up
(the variant whose parameters the engine has built in) for the first
molecule of a MOL2 file, hydrogens as in the file, one line
per atom and per term, atoms numbered from 1 in file order:

    atom N TYPE
    bond I J BONDTYPE
    angle I J K ANGLETYPE          (J the centre)
    torsion I J K L TORSIONTYPE    (about J-K)
    oop J I K L                    (J the centre, once per centre)

TYPE is the peer's MMFF94 atom type, the other numbers its bond, angle and
torsion type indices. Terms the peer gives no parameters are left out,
among them the torsions whose barriers are all zero. Prints "none" when the peer cannot type the molecule.
Usage: peer_mmff_terms.py FILE.mol2

With --mol2 SMILES NAME it writes instead a MOL2 record of the molecule
with hydrogens, embedded with a fixed seed and relaxed by the peer's
MMFF94 (the committed fixtures were made so).
"""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem


def terms(path):
    mol = Chem.MolFromMol2File(path, removeHs=False)
    props = AllChem.MMFFGetMoleculeProperties(mol, mmffVariant="MMFF94s") if mol else None
    if not props:
        print("none")
        return
    n = mol.GetNumAtoms()
    for i in range(n):
        print("atom %d %d" % (i + 1, props.GetMMFFAtomType(i)))
    for b in mol.GetBonds():
        i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        p = props.GetMMFFBondStretchParams(mol, i, j)
        if p:
            print("bond %d %d %d" % (i + 1, j + 1, p[0]))
    for j in range(n):
        nbrs = [a.GetIdx() for a in mol.GetAtomWithIdx(j).GetNeighbors()]
        for x in range(len(nbrs)):
            for y in range(x + 1, len(nbrs)):
                i, k = nbrs[x], nbrs[y]
                p = props.GetMMFFAngleBendParams(mol, i, j, k)
                if p:
                    print("angle %d %d %d %d" % (i + 1, j + 1, k + 1, p[0]))
    for b in mol.GetBonds():
        j, k = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        for i in [a.GetIdx() for a in mol.GetAtomWithIdx(j).GetNeighbors()]:
            if i == k:
                continue
            for l in [a.GetIdx() for a in mol.GetAtomWithIdx(k).GetNeighbors()]:
                if l == j or l == i:
                    continue
                p = props.GetMMFFTorsionParams(mol, i, j, k, l)
                if p:
                    print("torsion %d %d %d %d %d" % (i + 1, j + 1, k + 1, l + 1, p[0]))
    for j in range(n):
        nbrs = [a.GetIdx() for a in mol.GetAtomWithIdx(j).GetNeighbors()]
        if len(nbrs) != 3:
            continue
        if props.GetMMFFOopBendParams(mol, nbrs[0], j, nbrs[1], nbrs[2]) is not None:
            print("oop %d %d %d %d" % (j + 1, nbrs[0] + 1, nbrs[1] + 1, nbrs[2] + 1))


def sybyl(atom):
    e = atom.GetSymbol()
    if e == "H":
        return "H"
    if atom.GetIsAromatic():
        return e + ".ar"
    hyb = atom.GetHybridization()
    if e == "C":
        return {Chem.HybridizationType.SP: "C.1", Chem.HybridizationType.SP2: "C.2"}.get(hyb, "C.3")
    if e == "N":
        if any(b.GetBondType() == Chem.BondType.SINGLE and b.GetOtherAtom(atom).GetSymbol() == "C" and
               any(x.GetBondType() == Chem.BondType.DOUBLE and x.GetOtherAtom(b.GetOtherAtom(atom)).GetSymbol() == "O"
                   for x in b.GetOtherAtom(atom).GetBonds()) for b in atom.GetBonds()):
            return "N.am"
        return {Chem.HybridizationType.SP: "N.1", Chem.HybridizationType.SP2: "N.2"}.get(hyb, "N.3")
    if e == "O":
        return "O.2" if hyb == Chem.HybridizationType.SP2 else "O.3"
    return e + (".3" if e in ("S", "P") else "")


def mol2(smiles, name):
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(mol, randomSeed=42)
    AllChem.MMFFOptimizeMolecule(mol)
    conf = mol.GetConformer()
    out = ["@<TRIPOS>MOLECULE", name,
           "%5d %5d     1     0     0" % (mol.GetNumAtoms(), mol.GetNumBonds()),
           "SMALL", "NO_CHARGES", "", "", "@<TRIPOS>ATOM"]
    counts = {}
    for a in mol.GetAtoms():
        e = a.GetSymbol()
        counts[e] = counts.get(e, 0) + 1
        p = conf.GetAtomPosition(a.GetIdx())
        out.append("%7d %-8s %9.4f %9.4f %9.4f %-6s" % (a.GetIdx() + 1, "%s%d" % (e, counts[e]), p.x, p.y, p.z,
                                                          sybyl(a)))
    out.append("@<TRIPOS>BOND")
    for k, b in enumerate(mol.GetBonds()):
        t = {Chem.BondType.DOUBLE: "2", Chem.BondType.TRIPLE: "3", Chem.BondType.AROMATIC: "ar"}.get(
            b.GetBondType(), "1")
        if t == "1" and "N.am" in (sybyl(b.GetBeginAtom()), sybyl(b.GetEndAtom())) and "C.2" in (
                sybyl(b.GetBeginAtom()), sybyl(b.GetEndAtom())):
            t = "am"
        out.append("%6d %5d %5d %s" % (k + 1, b.GetBeginAtomIdx() + 1, b.GetEndAtomIdx() + 1, t))
    print("\n".join(out))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--mol2":
        mol2(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 2:
        terms(sys.argv[1])
    else:
        sys.exit(__doc__)
