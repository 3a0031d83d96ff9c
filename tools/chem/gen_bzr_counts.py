#!/usr/bin/python3
"""Writes the pattern counts of the chemical-column test: for every molecule
of rdkit-data's benzodiazepine receptor set (bzr.sdf, 163 records) the
number of occurrences of each pattern below as the RDKit library
(python3-rdkit) finds them, an occurrence being a match of the pattern and
occurrences counted when no two share a bond (the largest such set of
RDKit's matches; for a pattern without bonds no two share an atom).

Output, tab separated: a header line "row name PATTERN...", then one line
per record: its number (from 1), its name and the counts.

Usage: gen_bzr_counts.py OUT           writes OUT
       gen_bzr_counts.py --check OUT   compares OUT with what RDKit gives
                                       (exit 1 on a difference)
Exits 77 without RDKit or without rdkit-data's file.
"""
import os
import sys

try:
    from rdkit import Chem, RDLogger
except ImportError:
    print("gen_bzr_counts.py: python3-rdkit missing (scripts/setup installs it)", file=sys.stderr)
    sys.exit(77)

SDF = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf"
PATTERNS = ["c1ccccc1", "C=O", "[Cl,Br,F,I]", "n", "N", "CN", "c-c", "cN"]


def bonds_of(mol, query, match):
    """The target bonds a match covers."""
    out = set()
    for b in query.GetBonds():
        out.add(mol.GetBondBetweenAtoms(match[b.GetBeginAtomIdx()], match[b.GetEndAtomIdx()]).GetIdx())
    return out


def largest_disjoint(sets):
    """The size of the largest family of pairwise disjoint sets."""
    best = 0

    def grow(start, used, n):
        nonlocal best
        best = max(best, n)
        if n + len(sets) - start <= best:
            return
        for i in range(start, len(sets)):
            if not (sets[i] & used):
                grow(i + 1, used | sets[i], n + 1)

    grow(0, frozenset(), 0)
    return best


def count(mol, query):
    matches = mol.GetSubstructMatches(query, uniquify=True, maxMatches=100000)
    if query.GetNumBonds() == 0:
        sets = [frozenset(m) for m in matches]
    else:
        sets = [frozenset(bonds_of(mol, query, m)) for m in matches]
    return largest_disjoint(sets)


def table():
    RDLogger.DisableLog("rdApp.*")
    queries = [Chem.MolFromSmarts(p) for p in PATTERNS]
    lines = ["\t".join(["row", "name"] + PATTERNS)]
    for k, mol in enumerate(Chem.SDMolSupplier(SDF), 1):
        if mol is None:
            sys.exit("RDKit cannot read record %d of %s" % (k, SDF))
        lines.append("\t".join([str(k), mol.GetProp("_Name")] + [str(count(mol, q)) for q in queries]))
    return "\n".join(lines) + "\n"


def main(argv):
    check = len(argv) > 1 and argv[1] == "--check"
    args = argv[2:] if check else argv[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    if not os.path.exists(SDF):
        print(SDF + " is missing: scripts/setup installs it with rdkit-data", file=sys.stderr)
        sys.exit(77)
    text = table()
    if not check:
        with open(args[0], "w") as f:
            f.write(text)
        return 0
    with open(args[0]) as f:
        if f.read() != text:
            print(args[0] + " differs from what RDKit counts")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
