#!/usr/bin/python3
"""peer_fab.py SEQUENCE [OUT.pdb]: the comparison peer's peptide builder.

Builds the one-letter SEQUENCE as one extended chain with PyMOL's cmd.fab
(python3 module of Debian's pymol), hydrogens included, and writes it as
PDB to OUT.pdb when given. Prints the number of atoms built. Used as a
child process by bench/build_sequence.cpp.
"""
import sys

from pymol import cmd


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    cmd.fab(sys.argv[1], "pep", ss=0)
    if len(sys.argv) > 2:
        cmd.save(sys.argv[2], "pep")
    print(cmd.count_atoms("pep"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
