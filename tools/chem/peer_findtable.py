#!/usr/bin/python3
"""The peer of the find table benchmark (bench/find_table.cpp): the RDKit
library's searches over the molecules of a SMILES file (its first column),
parsed and sanitised once before any clock starts, as the benchmark reads
its table once. Each search is timed on the process CPU clock and printed:

    ROW k SECONDS s HITS n        one line per search, in order
    IDX k i i i ...               the 0-based molecule numbers of its hits
    SECONDS s                     the sum of the searches
    MOLS n                        the molecules that parsed, of LINES m
    REJECTED i i ...              the 0-based lines that did not parse
    TOTAL s                       the process's CPU seconds at the end
                                  (interpreter start, import and parsing
                                  included)

Modes:
  sstructure GROUPS   HasSubstructMatch for each SMARTS of a functional
                      group file (label <tab> SMARTS lines, "//" comments)
  similarity SMILES T RDKFingerprint(maxPath=6, fpSize=1536) of every
                      molecule and of the query, BulkTanimotoSimilarity,
                      hits at similarity >= 1 - T (T a distance)
  exact SMILES        canonical SMILES without stereo of every molecule
                      against the query's

Usage: peer_findtable.py SMIFILE MODE ARGS...
"""
import sys
import time

from rdkit import Chem, DataStructs, RDLogger


def group_patterns(path):
    out = []
    with open(path) as f:
        for line in f:
            if line.startswith("//") or not line.strip():
                continue
            fields = [x.strip() for x in line.split("\t") if x.strip()]
            if len(fields) >= 2:
                out.append(fields[1])
    return out


def report(k, seconds, hits):
    print("ROW %d SECONDS %f HITS %d" % (k, seconds, len(hits)))
    print("IDX %d %s" % (k, " ".join(str(i) for i in hits)))


def sstructure(mols, groups):
    total = 0.0
    for k, smarts in enumerate(group_patterns(groups)):
        start = time.process_time()
        q = Chem.MolFromSmarts(smarts)
        hits = [i for i, m in mols if q is not None and m.HasSubstructMatch(q)]
        seconds = time.process_time() - start
        total += seconds
        report(k, seconds, hits)
    return total


def similarity(mols, smiles, threshold):
    start = time.process_time()
    fps = [Chem.RDKFingerprint(m, maxPath=6, fpSize=1536) for i, m in mols]
    query = Chem.RDKFingerprint(Chem.MolFromSmiles(smiles), maxPath=6, fpSize=1536)
    sims = DataStructs.BulkTanimotoSimilarity(query, fps)
    hits = [mols[j][0] for j, s in enumerate(sims) if 1.0 - s <= threshold]
    seconds = time.process_time() - start
    report(0, seconds, hits)
    return seconds


def exact(mols, smiles):
    start = time.process_time()
    key = Chem.MolToSmiles(Chem.MolFromSmiles(smiles), isomericSmiles=False)
    hits = [i for i, m in mols if Chem.MolToSmiles(m, isomericSmiles=False) == key]
    seconds = time.process_time() - start
    report(0, seconds, hits)
    return seconds


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    RDLogger.DisableLog("rdApp.*")
    lines = 0
    mols = []
    with open(argv[1]) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            m = Chem.MolFromSmiles(words[0])
            if m is not None:
                mols.append((lines, m))
            lines += 1
    mode = argv[2]
    if mode == "sstructure":
        seconds = sstructure(mols, argv[3])
    elif mode == "similarity" and len(argv) >= 5:
        seconds = similarity(mols, argv[3], float(argv[4]))
    elif mode == "exact":
        seconds = exact(mols, argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    print("SECONDS %f" % seconds)
    print("MOLS %d LINES %d" % (len(mols), lines))
    parsed = set(i for i, m in mols)
    print("REJECTED %s" % " ".join(str(i) for i in range(lines) if i not in parsed))
    print("TOTAL %f" % time.process_time())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
