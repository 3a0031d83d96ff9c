#!/usr/bin/python3
"""Writes two other SMILES of each of the first molecules of rdkit-data's
cdk2.smi, as the peer (python3-rdkit) writes them: a randomised atom order
in aromatic form, and another one in Kekule form. The first forms of all
molecules come first, then the second forms, so that the two forms of one
molecule stand apart. Line: SMILES, blank, name_1 or name_2.

usage: gen_smiles_pairs.py OUT [N]
"""
import sys

from rdkit import Chem

SOURCE = "/usr/share/RDKit/Contrib/Fastcluster/cdk2.smi"


def main():
    out, n = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 12
    pairs = []
    with open(SOURCE) as f:
        for line in f:
            if len(pairs) == n:
                break
            name, smiles = line.split()[:2]
            mol = Chem.MolFromSmiles(smiles)
            aromatic = Chem.MolToRandomSmilesVect(mol, 1, randomSeed=11)[0]
            Chem.Kekulize(mol, clearAromaticFlags=True)
            kekule = Chem.MolToRandomSmilesVect(mol, 1, randomSeed=29, kekuleSmiles=True)[0]
            pairs.append((name, aromatic, kekule))
    with open(out, "w") as f:
        for name, aromatic, _ in pairs:
            f.write("%s %s_1\n" % (aromatic, name))
        for name, _, kekule in pairs:
            f.write("%s %s_2\n" % (kekule, name))


if __name__ == "__main__":
    main()
