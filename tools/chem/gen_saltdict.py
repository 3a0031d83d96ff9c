#!/usr/bin/python3
# Writes data/SALTDICT.sdf, the engine's salt dictionary, from rdkit-data's
# Salts.txt (BSD-3, Novartis; its notice is kept in data/README). An atom
# list such as [Cl,Br,I] becomes one record per element, since a record
# holds one structure; the names of the file's lines go to the record's
# name line (none: the engine names the salt by its formula). Entries keep
# no charge: the salt matcher ignores charges.
#
#   tools/chem/gen_saltdict.py [/usr/share/RDKit/Data/Salts.txt] > data/SALTDICT.sdf
import itertools
import re
import sys

from rdkit import Chem
from rdkit import RDLogger

RDLogger.DisableLog("rdApp.*")

LIST = re.compile(r"\[([A-Z][a-z]?(?:,[A-Z][a-z]?)+)\]")


def expansions(smarts):
    """Every choice of element for each atom list of the text."""
    lists = [m.group(1).split(",") for m in LIST.finditer(smarts)]
    parts = LIST.split(smarts)
    for choice in itertools.product(*lists):
        text = parts[0]
        for k, element in enumerate(choice):
            text += "[" + element + "]" + parts[2 * k + 2]
        yield text


def molblock(smiles, name):
    m = Chem.MolFromSmiles(smiles)
    kekule = m is not None
    if m is None:
        # Drawn without charges, some acids are over-valent as written.
        m = Chem.MolFromSmiles(smiles, sanitize=False)
        m.UpdatePropertyCache(strict=False)
    m.SetProp("_Name", name)
    lines = Chem.MolToMolBlock(m, kekulize=kekule).split("\n")
    lines[1] = "  SALTDICT"
    # No valence fields: a salt is matched by its heavy-atom graph, and a
    # stored valence would make the entry a query on it.
    counts = lines[3]
    atoms = int(counts[0:3])
    for k in range(4, 4 + atoms):
        line = lines[k]
        lines[k] = line[:48] + "  0" + line[51:]
    return "\n".join(lines)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/RDKit/Data/Salts.txt"
    out = sys.stdout
    with open(path) as f:
        for line in f:
            if line.startswith("//") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            smarts = fields[0].strip()
            name = " ".join(x.strip() for x in fields[1:] if x.strip())
            for smiles in expansions(smarts):
                out.write(molblock(smiles, name))
                out.write("$$$$\n")


if __name__ == "__main__":
    main()
