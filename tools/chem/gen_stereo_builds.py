#!/usr/bin/python3
"""Writes the table of stereo molecules that the SMILES builder's test
builds (build smiles) and checks on the coordinates, with what the RDKit
library (python3-rdkit) makes of each text:

  label, the SMILES text, the peer's canonical isomeric SMILES, the
  centres, the double bonds (tab separated).

A centre is "i:a,b,c:s": atom i (from 0, in the order of the text), its
first three neighbours other than hydrogen (by index) and the sign s ("+"
or "-") of the volume (a-i).((b-i)x(c-i)) in the peer's own 3D model of
the molecule. A double bond is "x,y,a,b:t" (or ":c"): the bond x=y, the
first neighbour a of x other than y and hydrogen, the first one b of y,
and whether a and b lie trans or cis. "-" stands for none. Only the
centres and bonds the peer keeps as specified are listed, and only
molecules whose 3D model gives back the text's stereo are taken.

The molecules: a table of written forms (ring closures at the centre,
marks after a branch, explicit hydrogens, the first atom a centre, lone
pairs, ring and chain double bonds), the ChEMBL molecules with stereo of
rdkit-data, and NCI molecules of rdkit-data with centres and double bonds
the peer can assign, each given one of its stereoisomers (the peer's
enumeration, taken in turn).

Usage: gen_stereo_builds.py FILE           writes the table to FILE
       gen_stereo_builds.py --check FILE   compares FILE with what it
                                           would write (exit 1 on a
                                           difference)
Exits 77 without the library or its data.
"""
import csv
import os
import sys

try:
    from rdkit import Chem
    from rdkit.Chem import AllChem
    from rdkit.Chem.EnumerateStereoisomers import EnumerateStereoisomers, StereoEnumerationOptions
except ImportError:
    print("gen_stereo_builds.py: python3-rdkit missing (scripts/setup installs it)", file=sys.stderr)
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import committed_table  # noqa: E402

CHEMBL = "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/chembl24_structs_randomtestSample_100.csv"
NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"
NCI_COUNT = 260
MOST_HEAVY = 60
ORGANIC = {1, 5, 6, 7, 8, 9, 15, 16, 17, 35, 53}

FORMS = [
    ("L-alanine", "C[C@H](N)C(=O)O"),
    ("D-alanine", "C[C@@H](N)C(=O)O"),
    ("alanine from N", "N[C@@H](C)C(=O)O"),
    ("alanine centre first", "[C@@H](C)(N)C(=O)O"),
    ("explicit hydrogen", "C[C@]([H])(N)C(=O)O"),
    ("four heavy neighbours", "F[C@](Cl)(Br)C"),
    ("four heavy, first atom", "[C@](F)(Cl)(Br)C"),
    ("mark after a branch", "CC(C)[C@H](N)C(=O)O"),
    ("ring opened at the centre", "[C@H]1(O)CCCC[C@@H]1N"),
    ("ring closed at the centre", "NC1CCCC[C@@H]1O"),
    ("two closures at the centre", "C[C@]12CCCC[C@@H]1CCCC2"),
    ("cis cyclohexanediol", "O[C@H]1CCCC[C@@H]1O"),
    ("trans cyclohexanediol", "O[C@H]1CCCC[C@H]1O"),
    ("ring centre, implicit H", "C1CC[C@H](O)C[C@@H]1N"),
    ("bridgehead", "C1C[C@H]2CC[C@@H]1C2"),
    ("sulfoxide", "C[S@](=O)c1ccccc1"),
    ("sulfoxide first", "[S@@](=O)(C)CC"),
    ("trans chain", "C/C=C/C"),
    ("cis chain", "C/C=C\\C"),
    ("mark after the bond atom", "C(/F)=C/F"),
    ("marks in branches", "C/C(=C(/F)\\Cl)/Br"),
    ("conjugated", "C/C=C/C=C\\C"),
    ("oxime", "C/C(=N/O)c1ccccc1"),
    ("trans ring of ten", "C1CCCC/C=C/CCC1"),
    ("ring double bond, marks at closures", "C/1=C/CCCCCCC1"),
    ("centre and double bond", "C[C@H](O)/C=C/C"),
]


def largest(text):
    parts = [(Chem.MolFromSmiles(p), p) for p in text.split(".")]
    parts = [(m.GetNumHeavyAtoms(), p) for m, p in parts if m is not None]
    return max(parts)[1] if parts else None


def centres_and_bonds(mol):
    """The specified centres and double bonds the peer keeps."""
    Chem.AssignStereochemistry(mol, cleanIt=True, force=True)
    centres = [a.GetIdx() for a in mol.GetAtoms()
               if a.GetChiralTag() in (Chem.ChiralType.CHI_TETRAHEDRAL_CW, Chem.ChiralType.CHI_TETRAHEDRAL_CCW)]
    bonds = [b for b in mol.GetBonds() if b.GetBondType() == Chem.BondType.DOUBLE and
             b.GetStereo() in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ,
                               Chem.BondStereo.STEREOCIS, Chem.BondStereo.STEREOTRANS)]
    return centres, bonds


def heavy_neighbours(mol, i, other=-1):
    return sorted(n.GetIdx() for n in mol.GetAtomWithIdx(i).GetNeighbors()
                  if n.GetAtomicNum() != 1 and n.GetIdx() != other)


def sign(p, i, a, b, c):
    u = [p[a][k] - p[i][k] for k in range(3)]
    v = [p[b][k] - p[i][k] for k in range(3)]
    w = [p[c][k] - p[i][k] for k in range(3)]
    det = (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
           u[2] * (v[0] * w[1] - v[1] * w[0]))
    return "+" if det > 0 else "-"


def trans(p, x, y, a, b):
    d = [p[y][k] - p[x][k] for k in range(3)]
    dd = sum(t * t for t in d)
    u = [p[a][k] - p[x][k] for k in range(3)]
    w = [p[b][k] - p[y][k] for k in range(3)]
    fu = sum(u[k] * d[k] for k in range(3)) / dd
    fw = sum(w[k] * d[k] for k in range(3)) / dd
    return sum((u[k] - fu * d[k]) * (w[k] - fw * d[k]) for k in range(3)) < 0


def row(label, text):
    """The table line of one text, or None when the peer cannot model it."""
    mol = Chem.MolFromSmiles(text)
    if mol is None:
        return None
    canonical = Chem.MolToSmiles(mol)
    centres, bonds = centres_and_bonds(mol)
    if not centres and not bonds:
        return None
    model = Chem.AddHs(mol)
    if AllChem.EmbedMolecule(model, randomSeed=147) != 0:
        return None
    back = Chem.Mol(model)
    Chem.AssignStereochemistryFrom3D(back)
    if Chem.MolToSmiles(Chem.RemoveHs(back)) != canonical:
        return None
    p = [list(model.GetConformer().GetAtomPosition(i)) for i in range(model.GetNumAtoms())]
    cs = []
    for i in centres:
        n = heavy_neighbours(mol, i)
        if len(n) < 3:
            return None
        cs.append("%d:%s:%s" % (i, ",".join(map(str, n[:3])), sign(p, i, *n[:3])))
    bs = []
    for b in bonds:
        x, y = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        nx, ny = heavy_neighbours(mol, x, y), heavy_neighbours(mol, y, x)
        if not nx or not ny:
            return None
        bs.append("%d,%d,%d,%d:%s" % (x, y, nx[0], ny[0], "t" if trans(p, x, y, nx[0], ny[0]) else "c"))
    return "\t".join([label, text, canonical, " ".join(cs) or "-", " ".join(bs) or "-"])


def assigned(mol, turn):
    """One stereoisomer of mol with every open centre and bond set, the
    turn-th of the peer's enumeration (modulo their number)."""
    options = StereoEnumerationOptions(onlyUnassigned=True, unique=True, maxIsomers=16)
    isomers = list(EnumerateStereoisomers(mol, options=options))
    if not isomers:
        return None
    return Chem.MolToSmiles(isomers[turn % len(isomers)], canonical=False)


def organic(mol):
    return all(a.GetAtomicNum() in ORGANIC for a in mol.GetAtoms()) and mol.GetNumHeavyAtoms() <= MOST_HEAVY


def rows():
    out = []
    for label, text in FORMS:
        r = row(label, text)
        if r:
            out.append(r)
    if not os.path.exists(CHEMBL) or not os.path.exists(NCI):
        print("gen_stereo_builds.py: rdkit-data missing (scripts/setup installs it)", file=sys.stderr)
        sys.exit(77)
    with open(CHEMBL) as f:
        for turn, r in enumerate(csv.DictReader(f)):
            text = r["smiles"]
            if not any(c in text for c in "@/\\"):
                continue
            text = largest(text)
            mol = Chem.MolFromSmiles(text) if text else None
            if mol is None or not organic(mol):
                continue
            full = assigned(mol, turn)
            line = row(r["chemblid"], full) if full else None
            if line:
                out.append(line)
    taken = 0
    with open(NCI) as f:
        for turn, line in enumerate(f):
            if taken >= NCI_COUNT:
                break
            fields = line.split()
            if len(fields) < 2:
                continue
            text = largest(fields[0])
            mol = Chem.MolFromSmiles(text) if text else None
            if mol is None or not organic(mol):
                continue
            if not any(s.specified == Chem.StereoSpecified.Unspecified for s in Chem.FindPotentialStereo(mol)):
                continue
            full = assigned(mol, turn)
            r = row("NCI " + fields[1], full) if full else None
            if r:
                out.append(r)
                taken += 1
    return out


def text():
    head = "# label\tSMILES\tcanonical\tcentres i:a,b,c:sign\tdouble bonds x,y,a,b:t|c (tools/chem/gen_stereo_builds.py)"
    return "\n".join([head] + rows()) + "\n"


if __name__ == "__main__":
    sys.exit(committed_table.main(sys.argv, __doc__, text))
