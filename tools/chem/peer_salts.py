#!/usr/bin/python3
"""Prints what the comparison peer's salt remover (python3-rdkit, with
rdkit-data's Salts.txt) leaves of each multi-fragment SMILES of a file:

    SMILES <tab> heavy atoms left <tab> fragments left <tab> all|some

"all" marks a molecule whose every fragment is a salt: there the peer
keeps what was left before the removal that would have emptied it.
SMILES of one fragment and SMILES the peer rejects are left out.
Usage: peer_salts.py FILE [SALTS]
"""
import sys

try:
    from rdkit import Chem, RDLogger
    from rdkit.Chem.SaltRemover import SaltRemover
except ImportError:
    sys.stderr.write("python3-rdkit is not installed\n")
    sys.exit(2)

RDLogger.DisableLog("rdApp.*")


def main():
    salts = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/RDKit/Data/Salts.txt"
    remover = SaltRemover(defnFilename=salts)
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.split()
            if not fields or "." not in fields[0]:
                continue
            m = Chem.MolFromSmiles(fields[0])
            if m is None or len(Chem.GetMolFrags(m)) < 2:
                continue
            left = remover.StripMol(m, dontRemoveEverything=True)
            gone = remover.StripMol(m, dontRemoveEverything=False)
            every = "all" if gone.GetNumAtoms() == 0 else "some"
            print("%s\t%d\t%d\t%s" % (fields[0], left.GetNumHeavyAtoms(), len(Chem.GetMolFrags(left)), every))


if __name__ == "__main__":
    main()
