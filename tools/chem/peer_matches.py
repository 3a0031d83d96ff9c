#!/usr/bin/python3
"""Prints which SMARTS patterns the comparison peer (python3-rdkit) finds
in each SMILES of a set:

    P <tab> SMARTS              one line per pattern, in order
    M <tab> SMILES <tab> BITS   one line per molecule

BITS has one character per pattern: 1 found, 0 not found, - a pattern the
peer rejects; a molecule the peer rejects gets "none" for BITS. The
patterns are those of a functional-group file (label <tab> SMARTS lines,
"//" comments) followed by the ones given after it.

Usage: peer_matches.py FILE COLUMN GROUPS [SMARTS...]
(FILE is a CSV file with a header line; COLUMN counts from 0.)
"""
import csv
import sys

try:
    from rdkit import Chem, RDLogger
except ImportError:
    sys.stderr.write("python3-rdkit is not installed\n")
    sys.exit(2)


def group_patterns(path):
    out = []
    with open(path) as f:
        for line in f:
            if line.startswith("//") or not line.strip():
                continue
            fields = line.split("\t")
            fields = [x.strip() for x in fields if x.strip()]
            if len(fields) >= 2:
                out.append(fields[1])
    return out


def main():
    if len(sys.argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    RDLogger.DisableLog("rdApp.*")
    path, column, groups = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    patterns = group_patterns(groups) + sys.argv[4:]
    queries = [Chem.MolFromSmarts(p) for p in patterns]
    for p in patterns:
        print("P\t" + p)
    with open(path) as f:
        rows = [row for row in csv.reader(f) if row][1:]
    for row in rows:
        smiles = row[column]
        mol = Chem.MolFromSmiles(smiles)
        if mol is None:
            print("M\t%s\tnone" % smiles)
            continue
        bits = "".join("-" if q is None else ("1" if mol.HasSubstructMatch(q) else "0")
                       for q in queries)
        print("M\t%s\t%s" % (smiles, bits))
    return 0


if __name__ == "__main__":
    sys.exit(main())
