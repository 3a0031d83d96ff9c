#!/usr/bin/python3
"""Writes the forms of the MMFF94 validation suite that the suite test reads,
from the suite's SD file (MMFF94_dative.sdf, kept beside them):

  suite.mol2   every record as a MOL2 record, as the Open Babel library
               (python3-openbabel) writes it: aromatic bonds "ar", amide
               bonds "am", the SD record's atoms in their order;
  suite.smi    one line per record: NAME, the SMILES the RDKit library
               (python3-rdkit) writes without its hydrogens (those it
               keeps, such as the hydrogens of H2, stay), and for each atom
               of that SMILES in its order the number (from 1) of the SD
               atom it is;
  peer.tsv     one line per record: NAME, RDKit's MMFF94 partial charges of
               the SD atoms in their order (comma separated, 4 decimals),
               and its MMFF94s out-of-plane and torsion energies at the
               record's coordinates (the variant whose torsion and
               out-of-plane parameters the engine has built in).

RDKit reproduces the suite's own reference (MMFF94_reference.tsv) for every
term of every record; --check also verifies that before comparing.

Usage: gen_mmff_suite.py DIR           writes DIR/suite.mol2, suite.smi, peer.tsv
       gen_mmff_suite.py --check DIR   writes them to a temporary folder and
                                       compares (exit 1 on a difference)
Exits 77 without the two libraries.
"""
import os
import sys
import tempfile

try:
    from openbabel import openbabel, pybel
    from rdkit import Chem, RDLogger
    from rdkit.Chem import AllChem
except ImportError:
    print("gen_mmff_suite.py: python3-openbabel and python3-rdkit missing (scripts/setup installs it)", file=sys.stderr)
    sys.exit(77)

TERMS = ["Bond", "Angle", "StretchBend", "Oop", "Torsion", "VdW", "Ele"]


def term(mol, props, name):
    for t in TERMS:
        getattr(props, "SetMMFF%sTerm" % t)(t == name)
    ff = AllChem.MMFFGetMoleculeForceField(mol, props, nonBondedThresh=1000.0, ignoreInterfragInteractions=False)
    return ff.CalcEnergy()


def reference(sdir):
    ref = {}
    with open(os.path.join(sdir, "MMFF94_reference.tsv")) as f:
        for line in f:
            if line.startswith("#") or line.startswith("name\t"):
                continue
            w = line.rstrip("\n").split("\t")
            ref[w[0]] = [float(x) if x else 0.0 for x in w[1:9]]
    return ref


def write(sdir, out):
    openbabel.obErrorLog.SetOutputLevel(0)
    RDLogger.DisableLog("rdApp.*")
    sdf = os.path.join(sdir, "MMFF94_dative.sdf")
    with open(os.path.join(out, "suite.mol2"), "w") as f:
        for mol in pybel.readfile("sdf", sdf):
            f.write(mol.write("mol2"))
    ref = reference(sdir)
    misses = []
    with open(os.path.join(out, "suite.smi"), "w") as smi, open(os.path.join(out, "peer.tsv"), "w") as peer:
        for mol in Chem.SDMolSupplier(sdf, removeHs=False):
            name = mol.GetProp("_Name")
            for a in mol.GetAtoms():
                a.SetIntProp("sd", a.GetIdx() + 1)
            bare = Chem.RemoveHs(mol)
            text = Chem.MolToSmiles(bare)
            order = [int(x) for x in bare.GetProp("_smilesAtomOutputOrder").strip("[],").split(",") if x]
            smi.write("%s\t%s\t%s\n" % (name, text, ",".join(str(bare.GetAtomWithIdx(i).GetIntProp("sd")) for i in order)))
            p94 = AllChem.MMFFGetMoleculeProperties(mol, mmffVariant="MMFF94")
            q = [p94.GetMMFFPartialCharge(i) for i in range(mol.GetNumAtoms())]
            got = [term(mol, p94, t) for t in TERMS]
            want = ref[name][1:8]
            if any(abs(a - b) > max(0.01, 0.001 * abs(b)) for a, b in zip(got, want)):
                misses.append(name)
            p94s = AllChem.MMFFGetMoleculeProperties(mol, mmffVariant="MMFF94s")
            peer.write("%s\t%s\t%.5f\t%.5f\n" % (name, ",".join("%.4f" % x for x in q), term(mol, p94s, "Oop"),
                                               term(mol, p94s, "Torsion")))
    return misses


def main(argv):
    check = len(argv) > 1 and argv[1] == "--check"
    args = argv[2:] if check else argv[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    sdir = args[0]
    if not check:
        misses = write(sdir, sdir)
        if misses:
            print("RDKit differs from the suite's reference on " + " ".join(misses))
        return 1 if misses else 0
    with tempfile.TemporaryDirectory() as tmp:
        misses = write(sdir, tmp)
        bad = 1 if misses else 0
        if misses:
            print("RDKit differs from the suite's reference on " + " ".join(misses))
        for f in ("suite.mol2", "suite.smi", "peer.tsv"):
            with open(os.path.join(tmp, f)) as a, open(os.path.join(sdir, f)) as b:
                if a.read() != b.read():
                    print(f + " differs from what the libraries write")
                    bad = 1
    return bad


if __name__ == "__main__":
    sys.exit(main(sys.argv))
