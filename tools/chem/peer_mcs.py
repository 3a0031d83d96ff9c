#!/usr/bin/python3
"""The maximum common substructure that the comparison peer (python3-rdkit)
finds for each pair of consecutive molecules of an SD file (hydrogens
removed, as its SD reader does by default).

    peer_mcs.py FILE
        the peer as its users run it (its default comparisons): one line
        per pair, "i <tab> atoms <tab> bonds <tab> SMARTS".

    peer_mcs.py --table FILE
        the table of tests/data/smiles/cdk2_mcs.tsv: per pair and per rule
        set of our common-substructure search, "i <tab> rules <tab> atoms
        <tab> bonds <tab> SMARTS" of the peer's largest connected common
        part under those rules.

    peer_mcs.py --check TABLE FILE
        compares the table with what the peer gives now; exit 1 on a
        difference.

The rule sets are those of our search's modes without collapsed ring
systems: "ring" (atoms of one element, both aromatic or neither, both in a
ring or neither, and the same ring size when each lies in exactly one
ring) and "heavy" (atoms of one element); in both a bond pairs only with a
bond of its own order, an aromatic bond only with an aromatic one. Exit 77
without the peer.
"""
import sys

try:
    from rdkit import Chem, RDLogger
    from rdkit.Chem import rdFMCS
except ImportError:
    sys.exit(77)

RULES = {"ring": 7, "heavy": 0}


class Atoms(rdFMCS.MCSAtomCompare):
    """Our atom test: the element, then by flag bits 4 aromaticity, 1 ring
    membership, 2 the one ring size."""

    def __init__(self, flags):
        super().__init__()
        self.flags = flags

    def __call__(self, p, m1, i1, m2, i2):
        a, b = m1.GetAtomWithIdx(i1), m2.GetAtomWithIdx(i2)
        if a.GetAtomicNum() != b.GetAtomicNum():
            return False
        if self.flags & 4 and a.GetIsAromatic() != b.GetIsAromatic():
            return False
        if self.flags & 1 and a.IsInRing() != b.IsInRing():
            return False
        if self.flags & 2:
            ra, rb = m1.GetRingInfo().AtomRingSizes(i1), m2.GetRingInfo().AtomRingSizes(i2)
            if len(ra) == 1 and len(rb) == 1 and ra[0] != rb[0]:
                return False
        return True


def molecules(path):
    return [m for m in Chem.SDMolSupplier(path)]


def default_mcs(a, b):
    return rdFMCS.FindMCS([a, b])


def rules_mcs(a, b, flags):
    p = rdFMCS.MCSParameters()
    p.AtomTyper = Atoms(flags)
    p.BondTyper = rdFMCS.BondCompare.CompareOrderExact
    p.Timeout = 100
    return rdFMCS.FindMCS([a, b], p)


def table_lines(mols):
    out = []
    for i in range(len(mols) - 1):
        for name, flags in RULES.items():
            r = rules_mcs(mols[i], mols[i + 1], flags)
            if r.canceled:
                sys.exit("pair %d, rules %s: the peer ran out of time" % (i, name))
            out.append("%d\t%s\t%d\t%d\t%s" % (i, name, r.numAtoms, r.numBonds, r.smartsString))
    return out


def main(argv):
    RDLogger.DisableLog("rdApp.*")
    if len(argv) == 2 and not argv[1].startswith("--"):
        mols = molecules(argv[1])
        for i in range(len(mols) - 1):
            r = default_mcs(mols[i], mols[i + 1])
            print("%d\t%d\t%d\t%s" % (i, r.numAtoms, r.numBonds, r.smartsString))
        return 0
    if len(argv) == 3 and argv[1] == "--table":
        for line in table_lines(molecules(argv[2])):
            print(line)
        return 0
    if len(argv) == 4 and argv[1] == "--check":
        with open(argv[2]) as f:
            kept = [x.rstrip("\n") for x in f if x.strip() and not x.startswith("#")]
        now = table_lines(molecules(argv[3]))
        # The sizes decide; among parts of one size the peer may pick another.
        size = lambda x: x.split("\t")[:4]
        bad = [(k, n) for k, n in zip(kept, now) if size(k) != size(n)]
        for k, n in bad:
            print("committed %s\npeer now  %s" % (k, n))
        return 1 if bad or len(kept) != len(now) else 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
