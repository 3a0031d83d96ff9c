#!/usr/bin/python3
"""Lists, with the comparison peer (python3-rdkit), the molecules of the
100 ChEMBL SMILES of rdkit-data's filter examples that hold an aliphatic
N and an aliphatic O whose topological distance (the peer's distance
matrix) lies in a range: the 2D pharmacophores N~~(3-5)O and N~~(1-2)O.
One line per range, rows counted from 1:

    LO-HI <tab> count <tab> rows

With --check the rows must equal those the tests hold
(tests/chem/fingerprints/pharm2d_test.cpp); exit 1 otherwise.
"""
import csv
import os
import re
import sys

try:
    from rdkit import Chem, RDLogger
except ImportError:
    sys.stderr.write("python3-rdkit is not installed\n")
    sys.exit(2)

SAMPLE = ("/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/"
          "chembl24_structs_randomtestSample_100.csv")
RANGES = [(3, 5), (1, 2)]
TEST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "chem",
                    "fingerprints", "pharm2d_test.cpp")


def hits(m, lo, hi):
    d = Chem.GetDistanceMatrix(m)
    n = [a.GetIdx() for a in m.GetAtoms() if a.GetSymbol() == "N" and not a.GetIsAromatic()]
    o = [a.GetIdx() for a in m.GetAtoms() if a.GetSymbol() == "O" and not a.GetIsAromatic()]
    return any(lo <= d[i][j] <= hi for i in n for j in o)


def expected_rows(lo, hi):
    """The row list of the tests' table for the range, as a string."""
    text = open(TEST).read()
    m = re.search(r'\{%d, %d, \{([0-9, ]*)\}\}' % (lo, hi), text)
    return m.group(1).replace(" ", "") if m else None


def main():
    RDLogger.DisableLog("rdApp.*")
    try:
        rows = [r["smiles"] for r in csv.DictReader(open(SAMPLE))]
    except OSError:
        sys.stderr.write(SAMPLE + " missing: install the Debian package rdkit-data\n")
        return 2
    ok = True
    for lo, hi in RANGES:
        found = [str(i + 1) for i, s in enumerate(rows) if hits(Chem.MolFromSmiles(s), lo, hi)]
        print("%d-%d\t%d\t%s" % (lo, hi, len(found), ", ".join(found)))
        if "--check" in sys.argv[1:] and expected_rows(lo, hi) != ",".join(found):
            sys.stderr.write("rows of %d-%d differ from the tests' table\n" % (lo, hi))
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
