#!/usr/bin/python3
"""Counts, with the comparison peer (python3-rdkit), for each of the 100
ChEMBL molecules of rdkit-data's filter examples, how many patterns of
rdkit-data's FunctionalGroups.txt (label <tab> SMARTS lines, "//"
comments) occur in it (HasSubstructMatch, no hydrogens added). Patterns
the peer cannot read are left out (their labels go to standard error). One
line per molecule, rows counted from 1:

    ROW <tab> count

With --check the counts must equal those the tests hold
(tests/chem/fingerprints/chemfilter_test.cpp); exit 1 otherwise.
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

ALERTS = "/usr/share/RDKit/Data/FunctionalGroups.txt"
SAMPLE = ("/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/"
          "chembl24_structs_randomtestSample_100.csv")
TEST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "chem",
                    "fingerprints", "chemfilter_test.cpp")


def counts():
    patterns = []
    for line in open(ALERTS):
        # The SMARTS is the first non-empty cell after the label.
        cells = [c.strip() for c in line.rstrip("\n").split("\t")[1:] if c.strip()]
        if line.startswith("//") or not cells:
            continue
        p = Chem.MolFromSmarts(cells[0])
        if p is None:
            sys.stderr.write("unreadable: %s\n" % cells[0])
            continue
        patterns.append(p)
    out = []
    for r in csv.DictReader(open(SAMPLE)):
        m = Chem.MolFromSmiles(r["smiles"])
        out.append(sum(1 for p in patterns if m.HasSubstructMatch(p)))
    return out


def expected():
    text = open(TEST).read()
    m = re.search(r"kPeerAlertCounts\[\] = \{([0-9, \n]*)\}", text)
    return [int(x) for x in m.group(1).replace("\n", " ").split(",") if x.strip()] if m else None


def main():
    RDLogger.DisableLog("rdApp.*")
    if not (os.path.exists(ALERTS) and os.path.exists(SAMPLE)):
        sys.stderr.write("rdkit-data files missing: install the Debian package rdkit-data\n")
        return 2
    found = counts()
    for i, c in enumerate(found):
        print("%d\t%d" % (i + 1, c))
    if "--check" in sys.argv[1:] and expected() != found:
        sys.stderr.write("the counts differ from the tests' table\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
