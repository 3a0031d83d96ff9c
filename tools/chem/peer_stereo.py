#!/usr/bin/python3
"""Prints, for the first COUNT molecules of a SMILES file with one to three
open (unassigned) tetrahedral centres, how many stereoisomers the
comparison peer (python3-rdkit) enumerates with its default options:

    SMILES <tab> open centres <tab> open double bonds <tab> isomers

Open double bonds are counted apart: the peer enumerates them too.
Usage: peer_stereo.py FILE [COUNT]
"""
import sys

try:
    from rdkit import Chem, RDLogger
    from rdkit.Chem.EnumerateStereoisomers import EnumerateStereoisomers
except ImportError:
    sys.stderr.write("python3-rdkit is not installed\n")
    sys.exit(2)

RDLogger.DisableLog("rdApp.*")


def main():
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    found = 0
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.split()
            if not fields or found >= count:
                continue
            m = Chem.MolFromSmiles(fields[0])
            if m is None:
                continue
            centres = bonds = 0
            for info in Chem.FindPotentialStereo(m):
                if info.specified != Chem.StereoSpecified.Unspecified:
                    continue
                if info.type == Chem.StereoType.Atom_Tetrahedral:
                    centres += 1
                elif info.type == Chem.StereoType.Bond_Double:
                    bonds += 1
            if not 1 <= centres <= 3:
                continue
            found += 1
            isomers = len(list(EnumerateStereoisomers(m)))
            print("%s\t%d\t%d\t%d" % (fields[0], centres, bonds, isomers))


main()
