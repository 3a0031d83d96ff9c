#!/usr/bin/python3
"""Prints, for every record of an SD file, how many tetrahedral centres the
comparison peer (python3-rdkit) finds from the record's 3D coordinates,
by its current stereo perception (the cis/trans carbons of a
1,4-disubstituted cyclohexane count, as stereocentres that a SMILES
keeps; its classic CIP rules leave them out):

    record number (from 1) <tab> centres

Usage: peer_chiral_centres.py FILE
"""
import sys

try:
    from rdkit import Chem, RDLogger
except ImportError:
    sys.stderr.write("python3-rdkit is not installed\n")
    sys.exit(2)

RDLogger.DisableLog("rdApp.*")


def main():
    for k, mol in enumerate(Chem.SDMolSupplier(sys.argv[1], removeHs=False), 1):
        n = 0
        if mol is not None:
            Chem.AssignStereochemistryFrom3D(mol)
            n = len(Chem.FindMolChiralCenters(mol, includeUnassigned=True, useLegacyImplementation=False))
        print("%d\t%d" % (k, n))


if __name__ == "__main__":
    main()
