#!/usr/bin/python3
"""Prints how many hydrogens the comparison peer (python3-pdbfixer) adds to
a PDB entry at pH 7, by the element of the atom each is bonded to:

    C:count N:count O:count ... <tab> total

Missing residues and heavy atoms are not built, so that only hydrogens
are added. Usage: peer_hydrogens.py FILE [PH]
"""
import collections
import sys

try:
    from pdbfixer import PDBFixer
except ImportError:
    sys.stderr.write("python3-pdbfixer is not installed\n")
    sys.exit(2)


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    ph = float(sys.argv[2]) if len(sys.argv) > 2 else 7.0
    fixer = PDBFixer(filename=sys.argv[1])
    fixer.missingResidues = {}
    fixer.findMissingAtoms()
    fixer.missingAtoms = {}
    fixer.missingTerminals = {}
    fixer.addMissingHydrogens(ph)
    counts = collections.Counter()
    for a, b in fixer.topology.bonds():
        for h, parent in ((a, b), (b, a)):
            if h.element is not None and h.element.symbol == "H" and parent.element is not None:
                counts[parent.element.symbol] += 1
    print(" ".join("%s:%d" % (k, counts[k]) for k in sorted(counts)) + "\t%d" % sum(counts.values()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
