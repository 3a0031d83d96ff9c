#!/usr/bin/python3
"""The peer of the Molfile reader's benchmark (bench/read_mol.cpp): reads
the SD files given PASSES times over with the RDKit library's
ForwardSDMolSupplier (sanitising, hydrogens kept) and prints
"SECONDS s RECORDS n": the CPU seconds of the passes (interpreter start and
import excluded) and the records of one pass that read.

Usage: peer_sdread.py PASSES FILE...
"""
import sys
import time

from rdkit import Chem, RDLogger


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    RDLogger.DisableLog("rdApp.*")
    passes = int(argv[1])
    records = 0
    start = time.process_time()
    for k in range(passes):
        n = 0
        for path in argv[2:]:
            with open(path, "rb") as f:
                for mol in Chem.ForwardSDMolSupplier(f, sanitize=True, removeHs=False):
                    if mol is not None:
                        n += mol.GetNumAtoms() > 0
        records = n
    seconds = time.process_time() - start
    print("SECONDS %f RECORDS %d" % (seconds, records))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
