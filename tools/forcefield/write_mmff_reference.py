#!/usr/bin/python3
"""Writes the table of MMFF94s reference energies of the comparison peer
(python3-rdkit) that the minimize tests read, one ligand per line:

    NAME VDW TORSION ANGLE EL MINIMUM

VDW, TORSION and ANGLE are the peer's terms at the file's coordinates; EL is
sum s*332*qi*qj*(1/(r+0.05) - 1/rc) over the pairs three or more bonds apart
within rc = 50 A with the peer's MMFF charges (s = 0.75 for 1-4 pairs), the
Coulomb form of our energy with dielectric constant 1; MINIMUM is bond +
angle + torsion + vdW + EL at the peer's own minimum of those five terms
(stretch-bend and out-of-plane off) from the file's coordinates.

Usage: write_mmff_reference.py OUT FILE.mol2...       writes OUT
       write_mmff_reference.py --check OUT FILE.mol2... recomputes and
                                   compares with OUT (exit 1 on a difference)
Exits 77 without the peer.
"""
import os
import sys

try:
    from rdkit import Chem
    from rdkit.Chem import AllChem
except ImportError:
    print("write_mmff_reference.py: python3-rdkit missing (scripts/setup installs it)", file=sys.stderr)
    sys.exit(77)

CUTOFF = 50.0
COULOMB = 332.0


def props_of(mol, on):
    props = AllChem.MMFFGetMoleculeProperties(mol, mmffVariant="MMFF94s")
    props.SetMMFFBondTerm("bond" in on)
    props.SetMMFFAngleTerm("angle" in on)
    props.SetMMFFStretchBendTerm("stretchbend" in on)
    props.SetMMFFOopTerm("oop" in on)
    props.SetMMFFTorsionTerm("torsion" in on)
    props.SetMMFFVdWTerm("vdw" in on)
    props.SetMMFFEleTerm("ele" in on)
    return props


def term(mol, name):
    return AllChem.MMFFGetMoleculeForceField(mol, props_of(mol, (name,))).CalcEnergy()


def shifted_coulomb(mol):
    props = props_of(mol, ())
    q = [props.GetMMFFPartialCharge(i) for i in range(mol.GetNumAtoms())]
    hops = Chem.GetDistanceMatrix(mol)
    conf = mol.GetConformer()
    e = 0.0
    for i in range(mol.GetNumAtoms()):
        for j in range(i + 1, mol.GetNumAtoms()):
            if hops[i][j] < 3:
                continue
            r = (conf.GetAtomPosition(i) - conf.GetAtomPosition(j)).Length()
            if r >= CUTOFF:
                continue
            s = 0.75 if hops[i][j] == 3 else 1.0
            e += s * COULOMB * q[i] * q[j] * (1.0 / (r + 0.05) - 1.0 / CUTOFF)
    return e


def minimum(mol):
    mol = Chem.Mol(mol)
    ff = AllChem.MMFFGetMoleculeForceField(mol, props_of(mol, ("bond", "angle", "torsion", "vdw", "ele")))
    ff.Initialize()
    while ff.Minimize(maxIts=10000) != 0:
        pass
    # The force field moved its own copy of the positions; put them back.
    pos = ff.Positions()
    conf = mol.GetConformer()
    for i in range(mol.GetNumAtoms()):
        conf.SetAtomPosition(i, (pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]))
    return sum(term(mol, t) for t in ("bond", "angle", "torsion", "vdw")) + shifted_coulomb(mol)


def row(path):
    mol = Chem.MolFromMol2File(path, removeHs=False)
    if not mol or not AllChem.MMFFGetMoleculeProperties(mol, mmffVariant="MMFF94s"):
        sys.exit("the peer cannot type " + path)
    name = os.path.splitext(os.path.basename(path))[0]
    values = [term(mol, "vdw"), term(mol, "torsion"), term(mol, "angle"), shifted_coulomb(mol), minimum(mol)]
    return name, values


def main(argv):
    check = len(argv) > 1 and argv[1] == "--check"
    args = argv[2:] if check else argv[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    out, files = args[0], args[1:]
    rows = [row(f) for f in files]
    if not check:
        with open(out, "w") as f:
            f.write("# name vdw torsion angle el minimum (kcal/mol), by write_mmff_reference.py\n")
            for name, v in rows:
                f.write(name + " " + " ".join("%.6f" % x for x in v) + "\n")
        return 0
    committed = {}
    with open(out) as f:
        for line in f:
            if not line.startswith("#"):
                w = line.split()
                committed[w[0]] = [float(x) for x in w[1:]]
    bad = 0
    for name, v in rows:
        old = committed.get(name)
        if old is None or any(abs(a - b) > 1e-4 + 1e-6 * abs(b) for a, b in zip(v, old)):
            print("%s: peer gives %s, table has %s" % (name, v, old))
            bad = 1
    return bad


if __name__ == "__main__":
    sys.exit(main(sys.argv))
