#!/usr/bin/python3
"""Prints, for the SMILES of a file (first column), what the comparison
peer (python3-rdkit) says about repeats: one line per molecule,

    position <tab> dup|first|refused

with 1-based positions; "dup" marks a molecule whose canonical SMILES
without stereo (whole molecule) an earlier one already had, "refused" one
the peer cannot read.
Usage: peer_duplicates.py FILE
       peer_duplicates.py --time PASSES FILE: the molecules read first, then
       the processor seconds of one pass of canonical SMILES into a
       dictionary (the least of PASSES) and the duplicates it found.
"""
import sys
import time

try:
    from rdkit import Chem, RDLogger
except ImportError:
    sys.stderr.write("python3-rdkit is not installed\n")
    sys.exit(2)

RDLogger.DisableLog("rdApp.*")


def timed(passes, path):
    with open(path) as f:
        mols = [Chem.MolFromSmiles(line.split()[0]) for line in f if line.split()]
    best, dups = None, 0
    for _ in range(passes):
        start = time.process_time()
        seen = {}
        found = []
        for i, mol in enumerate(mols):
            key = Chem.MolToSmiles(mol, isomericSmiles=False) if mol is not None else ""
            if key in seen:
                found.append(i + 1)
            else:
                seen[key] = i
        spent = time.process_time() - start
        best = spent if best is None else min(best, spent)
        dups = len(found)
    print("%.6f\t%d" % (best, dups))


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--time":
        timed(int(sys.argv[2]), sys.argv[3])
        return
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
