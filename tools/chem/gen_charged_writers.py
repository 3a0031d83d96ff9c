#!/usr/bin/python3
"""Writes the table of charged molecules whose SMILES the writers' test
writes (objects built from each text, chemicals read from it) and reads
back, with what the RDKit library (python3-rdkit) makes of each text:

  label, the SMILES text, then HEAVY CHARGE RESONANCE as
  tools/chem/peer_smiles.py prints them (tab separated).

The molecules: the charged groups of tools/chem/gen_charged_builds.py and
the ZINC molecules of rdkit-data (SA_Score/data/zim.100.txt) written with
a formal charge.

Usage: gen_charged_writers.py FILE           writes the table to FILE
       gen_charged_writers.py --check FILE   compares FILE with what it
                                             would write (exit 1 on a
                                             difference)
Exits 77 without the library or its data.
"""
import os
import sys

try:
    import rdkit  # noqa: F401 (only whether it is installed)
except ImportError:
    print("gen_charged_writers.py: python3-rdkit missing (scripts/setup installs it)", file=sys.stderr)
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import committed_table  # noqa: E402
import gen_charged_builds  # noqa: E402
import peer_smiles  # noqa: E402

ZINC = "/usr/share/RDKit/Contrib/SA_Score/data/zim.100.txt"


def rows():
    out = list(gen_charged_builds.GROUPS)
    if not os.path.exists(ZINC):
        print("gen_charged_writers.py: rdkit-data missing (scripts/setup installs it)", file=sys.stderr)
        sys.exit(77)
    with open(ZINC) as f:
        next(f)
        for line in f:
            fields = line.split()
            if len(fields) >= 2 and ("+" in fields[0] or "-]" in fields[0]):
                out.append((fields[1], fields[0]))
    lines = []
    for label, text in out:
        heavy, charge, _, _, resonance = peer_smiles.line(text).split(" ")
        lines.append("\t".join([label, text, heavy, charge, resonance]))
    return lines


def text():
    head = "# label\tSMILES\tHEAVY CHARGE RESONANCE of the text (tools/chem/gen_charged_writers.py)"
    return "\n".join([head] + rows()) + "\n"


if __name__ == "__main__":
    sys.exit(committed_table.main(sys.argv, __doc__, text))
