#!/usr/bin/python3
"""Prints, for the SMILES of a file (first column), what the comparison
peer (python3-rdkit) says about repeats: one line per molecule,

    position <tab> dup|first|refused

with 1-based positions; "dup" marks a molecule whose canonical SMILES
without stereo (whole molecule) an earlier one already had, "refused" one
the peer cannot read.
Usage: peer_duplicates.py FILE
"""
import sys

try:
    from rdkit import Chem, RDLogger
except ImportError:
    sys.stderr.write("python3-rdkit is not installed\n")
    sys.exit(2)

RDLogger.DisableLog("rdApp.*")


def main():
    seen = set()
    position = 0
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            position += 1
            mol = Chem.MolFromSmiles(fields[0])
            if mol is None:
                print("%d\trefused" % position)
                continue
            key = Chem.MolToSmiles(mol, isomericSmiles=False)
            print("%d\t%s" % (position, "dup" if key in seen else "first"))
            seen.add(key)


if __name__ == "__main__":
    main()
