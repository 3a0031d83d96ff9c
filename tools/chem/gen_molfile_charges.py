#!/usr/bin/python3
"""Writes the per-record figures of the Molfile reader's real-data tests: for
every record of the SD files below the atom count and the net formal charge
as the RDKit library (python3-rdkit) reads them (hydrogens kept, no
sanitising, so that a record is taken as written; "M  CHG" lines supersede
the atom block's charge columns).

Output, tab separated: a header line "file record atoms charge", then one
line per record: the file's base name, the record's number (from 1), its
atom count and its net charge.

Usage: gen_molfile_charges.py OUT           writes OUT
       gen_molfile_charges.py --check OUT   compares OUT with what RDKit gives
                                            (exit 1 on a difference)
Exits 77 without RDKit or without a file of rdkit-data or pymol-data.
"""
import os
import sys

try:
    from rdkit import Chem, RDLogger
except ImportError:
    print("gen_molfile_charges.py: python3-rdkit missing", file=sys.stderr)
    sys.exit(77)

FILES = [
    ("/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", "rdkit-data"),
    ("/usr/share/RDKit/Data/NCI/first_200.props.sdf", "rdkit-data"),
    ("/usr/share/pymol/test/dat/ligs3d.sdf", "pymol-data"),
]


def rows():
    RDLogger.DisableLog("rdApp.*")
    out = ["file\trecord\tatoms\tcharge"]
    for path, package in FILES:
        if not os.path.exists(path):
            print("gen_molfile_charges.py: %s missing (package %s)" % (path, package), file=sys.stderr)
            sys.exit(77)
        with open(path, "rb") as f:
            for k, mol in enumerate(Chem.ForwardSDMolSupplier(f, sanitize=False, removeHs=False), 1):
                if mol is None:
                    out.append("%s\t%d\t-1\t0" % (os.path.basename(path), k))
                    continue
                out.append("%s\t%d\t%d\t%d" % (os.path.basename(path), k, mol.GetNumAtoms(), Chem.GetFormalCharge(mol)))
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2]) as f:
            if f.read() != rows():
                print("gen_molfile_charges.py: %s differs from RDKit's figures" % argv[2], file=sys.stderr)
                return 1
        return 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], "w") as f:
        f.write(rows())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
