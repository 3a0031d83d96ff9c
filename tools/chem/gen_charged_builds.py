#!/usr/bin/python3
"""Writes the table of charged molecules that the SMILES writer's test builds
(build smiles, build string) and reads back, with what the RDKit library
(python3-rdkit) makes of the reference molecule of each:

  label, the build word ("smiles" or "string"), its text, then HEAVY CHARGE
  RINGS RESONANCE as tools/chem/peer_smiles.py prints them for the
  reference molecule (tab separated).

The reference of a SMILES row is its text. The reference of a sequence row
is RDKit's peptide of the sequence (MolFromSequence) in the charge states
of the residue library's entries: N terminus NH3+, C terminus and the side
chains of Asp and Glu COO-, Lys NH3+, Arg a guanidinium with its double
bond to a terminal nitrogen, His neutral with its hydrogen on ND1 (the
library's "his" is the delta-protonated histidine); Cys and Tyr neutral.

Usage: gen_charged_builds.py FILE           writes the table to FILE
       gen_charged_builds.py --check FILE   compares FILE with what it
                                            would write (exit 1 on a
                                            difference)
Exits 77 without the library.
"""
import os
import sys

try:
    from rdkit import Chem
except ImportError:
    print("gen_charged_builds.py: python3-rdkit missing (scripts/setup installs it)", file=sys.stderr)
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import committed_table  # noqa: E402
import peer_smiles  # noqa: E402

# Groups whose charge the builder shares over their atoms, and charged
# atoms it keeps whole.
GROUPS = [
    ("acetate", "CC(=O)[O-]"),
    ("malonate", "OC(=O)CC(=O)[O-]"),
    ("benzoate", "[O-]C(=O)c1ccccc1"),
    ("beta-alaninate", "NCCC(=O)[O-]"),
    ("acetamidinium", "CC(N)=[NH2+]"),
    ("benzamidinium", "NC(=[NH2+])c1ccccc1"),
    ("guanidinium", "NC(N)=[NH2+]"),
    ("methylguanidinium", "CNC(N)=[NH2+]"),
    ("methanesulfonate", "CS(=O)(=O)[O-]"),
    ("methyl sulfate", "COS(=O)(=O)[O-]"),
    ("methyl phosphate", "COP(=O)([O-])[O-]"),
    ("dimethyl phosphate", "COP(=O)([O-])OC"),
    ("dimethylphosphinate", "CP(=O)([O-])C"),
    ("methylimidazolium", "Cc1c[nH+]c[nH]1"),
    ("methyltetrazolate", "Cc1nn[n-]n1"),
    ("phenyltetrazolate", "[n-]1nnc(n1)-c1ccccc1"),
    ("methyl-1,2,4-triazolate", "Cc1nc[n-]n1"),
    ("1,2,3-triazolate", "c1cn[n-]n1"),
    ("methylpyrazolate", "Cc1cc[n-]n1"),
    ("methylimidazolate", "Cc1ncc[n-]1"),
    ("benzotriazolate", "c1ccc2[n-]nnc2c1"),
    ("benzimidazolate", "c1ccc2[n-]cnc2c1"),
    ("indazolate", "c1ccc2[n-]ncc2c1"),
    ("nitromethane", "C[N+](=O)[O-]"),
    ("methylpyridinium", "C[n+]1ccccc1"),
    ("pyridine N-oxide", "[O-][n+]1ccccc1"),
    ("methylammonium", "C[NH3+]"),
]

ONE = "ACDEFGHIKLMNPQRSTVWY"
SEQUENCES = [(c, c) for c in ONE] + [("20-mer", ONE)]


def charged(mol):
    """The peptide in the library's charge states (see the module text)."""
    rw = Chem.RWMol(mol)
    residues = sorted({a.GetPDBResidueInfo().GetResidueNumber() for a in rw.GetAtoms()})
    first, last = residues[0], residues[-1]
    for a in rw.GetAtoms():
        info = a.GetPDBResidueInfo()
        name, res, num = info.GetName().strip(), info.GetResidueName(), info.GetResidueNumber()
        h = a.GetTotalNumHs()
        q = 0
        if name == "N" and num == first:
            q = 1
        elif name == "OXT" or (res == "ASP" and name == "OD2") or (res == "GLU" and name == "OE2"):
            q = -1
        elif res == "LYS" and name == "NZ":
            q = 1
        elif res == "ARG" and name == "NH1":
            q = 1
        elif res == "HIS" and name == "ND1":
            h, q = 1, 0
            a.SetNoImplicit(True)
            a.SetNumExplicitHs(1)
        elif res == "HIS" and name == "NE2":
            a.SetNoImplicit(True)
            a.SetNumExplicitHs(0)
        if q:
            a.SetFormalCharge(q)
            a.SetNoImplicit(True)
            a.SetNumExplicitHs(h + q)
    m = rw.GetMol()
    Chem.SanitizeMol(m)
    return m


def rows():
    out = []
    for label, text in GROUPS:
        out.append((label, "smiles", text, peer_smiles.line(text)))
    for label, seq in SEQUENCES:
        ref = Chem.MolToSmiles(charged(Chem.MolFromSequence(seq)))
        out.append((label, "string", seq, peer_smiles.line(ref)))
    return out


def text():
    lines = ["# label\tbuild\ttext\tHEAVY CHARGE RINGS RESONANCE of the reference (tools/chem/gen_charged_builds.py)"]
    for label, build, t, peer in rows():
        heavy, charge, rings, _, resonance = peer.split(" ")
        lines.append("\t".join([label, build, t, heavy, charge, rings, resonance]))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(committed_table.main(sys.argv, __doc__, text))
