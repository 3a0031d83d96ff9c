#!/usr/bin/python3
"""Prints which SMARTS patterns a comparison peer finds in each SMILES of a
set:

    P <tab> SMARTS              one line per pattern, in order
    M <tab> SMILES <tab> BITS   one line per molecule

BITS has one character per pattern: 1 found, 0 not found, - a pattern the
peer rejects; a molecule the peer rejects gets "none" for BITS. The
patterns are those of a pattern file followed by the ones given after it.
A pattern file holds either label <tab> SMARTS lines with "//" comments
(a functional-group file) or Name: SMARTS lines with "#" comments (a
classification file); "-" stands for no file.

Usage: peer_matches.py [--peer=rdkit|openbabel] FILE COLUMN PATTERNS [SMARTS...]
(FILE is a CSV file with a header line when its name ends in ".csv", else
white-space separated columns without one; COLUMN counts from 0.) The
default peer is python3-rdkit; openbabel is python3-openbabel.
"""
import csv
import sys


def pattern_file(path):
    out = []
    if path == "-":
        return out
    with open(path) as f:
        for line in f:
            if line.startswith("//") or line.startswith("#") or not line.strip():
                continue
            fields = [x.strip() for x in line.split("\t") if x.strip()]
            if len(fields) >= 2:
                out.append(fields[1])
            elif ":" in line:
                # Name: SMARTS, the pattern being the first word after it.
                words = line.split(":", 1)[1].split()
                if words:
                    out.append(words[0])
    return out


def molecules(path, column):
    with open(path) as f:
        if path.endswith(".csv"):
            rows = [row for row in csv.reader(f) if row][1:]
        else:
            rows = [line.split() for line in f if line.strip() and not line.startswith("#")]
    return [row[column] for row in rows if len(row) > column]


class RDKitPeer:
    def __init__(self):
        from rdkit import Chem, RDLogger
        RDLogger.DisableLog("rdApp.*")
        self.chem = Chem

    def pattern(self, smarts):
        return self.chem.MolFromSmarts(smarts)

    def molecule(self, smiles):
        return self.chem.MolFromSmiles(smiles)

    def found(self, mol, query):
        return mol.HasSubstructMatch(query)


class OpenBabelPeer:
    def __init__(self):
        from openbabel import openbabel as ob
        ob.obErrorLog.SetOutputLevel(0)
        self.ob = ob
        self.conv = ob.OBConversion()
        self.conv.SetInFormat("smi")

    def pattern(self, smarts):
        p = self.ob.OBSmartsPattern()
        return p if p.Init(smarts) else None

    def molecule(self, smiles):
        mol = self.ob.OBMol()
        if not self.conv.ReadString(mol, smiles) or mol.NumAtoms() == 0:
            return None
        return mol

    def found(self, mol, query):
        return query.Match(mol, True)


def main():
    args = sys.argv[1:]
    peer_name = "rdkit"
    if args and args[0].startswith("--peer="):
        peer_name = args.pop(0)[len("--peer="):]
    if len(args) < 3 or peer_name not in ("rdkit", "openbabel"):
        sys.stderr.write(__doc__)
        return 2
    try:
        peer = RDKitPeer() if peer_name == "rdkit" else OpenBabelPeer()
    except ImportError:
        sys.stderr.write("python3-%s is not installed\n" % peer_name)
        return 2
    path, column, groups = args[0], int(args[1]), args[2]
    patterns = pattern_file(groups) + args[3:]
    queries = [peer.pattern(p) for p in patterns]
    for p in patterns:
        print("P\t" + p)
    for smiles in molecules(path, column):
        mol = peer.molecule(smiles)
        if mol is None:
            print("M\t%s\tnone" % smiles)
            continue
        bits = "".join("-" if q is None else ("1" if peer.found(mol, q) else "0")
                       for q in queries)
        print("M\t%s\t%s" % (smiles, bits))
    return 0


if __name__ == "__main__":
    sys.exit(main())
