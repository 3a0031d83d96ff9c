#!/usr/bin/python3
"""Times the comparison peer's (python3-rdkit) MMFF94s force field on one
molecule, hydrogens as in the file, stretch-bend and electrostatics off,
non-bonded pairs within 7.5 A; a MOL2 file, or a molfile by the extension
".mol" or ".sdf".

    minimize FILE REPEATS   minimises from the file's coordinates to
                            convergence, REPEATS times from the same start;
                            prints "peer-minimize SECONDS ITERATIONS
                            E_START E_END" with the median time of one run
    energy FILE COUNT       COUNT energy evaluations; prints
                            "peer-energy SECONDS_EACH ENERGY ATOMS", then
                            "peer-terms BOND ANGLE OOP TORSION VDW IMPLICIT"
                            with the energy of each term alone and the
                            number of atoms given implicit hydrogens

Prints "none" when the peer cannot read or type the molecule.
"""
import statistics
import sys
import time

from rdkit import Chem
from rdkit.Chem import AllChem


def read(path):
    if path.endswith(".mol") or path.endswith(".sdf"):
        return Chem.MolFromMolFile(path, removeHs=False, sanitize=True)
    return Chem.MolFromMol2File(path, removeHs=False)


TERMS = ("Bond", "Angle", "Oop", "Torsion", "VdW")


def force_field(mol, only=None):
    props = AllChem.MMFFGetMoleculeProperties(mol, mmffVariant="MMFF94s")
    if not props:
        return None
    props.SetMMFFStretchBendTerm(False)
    props.SetMMFFEleTerm(False)
    for term in TERMS if only else ():
        getattr(props, "SetMMFF%sTerm" % term)(term == only)
    return AllChem.MMFFGetMoleculeForceField(mol, props, nonBondedThresh=7.5, ignoreInterfragInteractions=False)


def minimize(mol, repeats):
    start = mol.GetConformer().GetPositions()
    times, iterations, e0, e1 = [], 0, 0.0, 0.0
    for _ in range(repeats):
        conf = mol.GetConformer()
        for i, p in enumerate(start):
            conf.SetAtomPosition(i, p.tolist())
        ff = force_field(mol)
        ff.Initialize()
        e0 = ff.CalcEnergy()
        t = time.perf_counter()
        # Minimize returns 0 on convergence; the loop counts its rounds.
        iterations = 0
        while True:
            iterations += 1
            if ff.Minimize(maxIts=200) == 0 or iterations > 500:
                break
        times.append(time.perf_counter() - t)
        e1 = ff.CalcEnergy()
    print("peer-minimize %.9f %d %.6f %.6f" % (statistics.median(times), iterations * 200, e0, e1))


def energy(mol, count):
    ff = force_field(mol)
    ff.Initialize()
    e = ff.CalcEnergy()
    t = time.perf_counter()
    for _ in range(count):
        e = ff.CalcEnergy()
    print("peer-energy %.9f %.6f %d" % ((time.perf_counter() - t) / count, e, mol.GetNumAtoms()))
    terms = [force_field(mol, term).CalcEnergy() for term in TERMS]
    implicit = sum(1 for atom in mol.GetAtoms() if atom.GetNumImplicitHs() > 0)
    print("peer-terms %s %d" % (" ".join("%.6f" % e for e in terms), implicit))


def main(argv):
    if len(argv) != 4 or argv[1] not in ("minimize", "energy"):
        sys.exit(__doc__)
    mol = read(argv[2])
    if not mol or not AllChem.MMFFGetMoleculeProperties(mol, mmffVariant="MMFF94s"):
        print("none")
        return
    if argv[1] == "minimize":
        minimize(mol, int(argv[3]))
    else:
        energy(mol, int(argv[3]))


if __name__ == "__main__":
    main(sys.argv)
