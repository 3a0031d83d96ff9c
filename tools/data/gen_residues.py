#!/usr/bin/python3
"""Writes the residue library vekres.txt.

gen_residues.py [--out DIR]   (default DIR: data/parameters of the repository)

Each entry is a molecule with 3-D coordinates, atom codes, charges and
formal charges, turned into the library's internal-coordinate form:

- Geometry: amino acids, their protonation variants and termini, water and
  the nucleotides from the templates of python3-pdb2pqr (AA.xml, NA.xml,
  PATCHES.xml); modified residues, sugars, nad and small hetero groups from
  SMILES embedded by python3-rdkit (ETKDG with a fixed seed, then MMFF94
  relaxation), used as a tool; single atoms and the simplified chain from
  fixed values.
- Charges: AMBER.DAT of python3-pdb2pqr for the residues it covers;
  otherwise the MMFF94 partial charges of python3-rdkit, shifted evenly so
  that the entry carries its formal net charge; ions their formal charge.
- The tree: a depth-first walk from the first atom, hydrogens of an atom
  before its heavy neighbours, the backbone carbon of an amino acid last;
  bonds the walk does not take become "exbo" lines. Bond lengths, angles and
  torsions are measured on the coordinates; the atoms before the first one
  (the previous residue's exit atom and its two ancestors) are placed with
  standard values (trans peptide, the residue's own psi; A-form phosphate
  ester torsions). Phase angles are measured against the torsion master,
  the first child of the same parent that carries an own torsion.
- Types of the internal variables: tools/data/classic_types.py.
- Reference areas: the solvent-accessible area (Shrake-Rupley, 960 points,
  BODR van der Waals radii, probe 1.4) of the isolated entry; for amino
  acids mapped linearly so that alanine gets 124 and glycine 89. The
  side-chain entropy coefficient is 1000 RT ln 3 (298 K) per free side-chain
  torsion divided by that area.

Exits with status 77 when a source is missing.
"""
import argparse
import math
import os
import re
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

PDB2PQR = "/usr/lib/python3/dist-packages/pdb2pqr/dat"
SOURCES = [os.path.join(PDB2PQR, f) for f in ("AA.xml", "NA.xml", "PATCHES.xml", "AMBER.DAT")]


def need_sources():
    for f in SOURCES + ["/usr/share/bodr/elements.xml", "/usr/share/openbabel/3.1.1/mmffdef.par"]:
        if not os.path.exists(f):
            print("gen_residues: %s not found" % f, file=sys.stderr)
            sys.exit(77)
    try:
        import rdkit  # noqa: F401
    except ImportError:
        print("gen_residues: python3-rdkit not installed", file=sys.stderr)
        sys.exit(77)


need_sources()
import numpy as np  # noqa: E402
from rdkit import Chem, RDLogger  # noqa: E402
from rdkit.Chem import AllChem  # noqa: E402

import classic_types as ct  # noqa: E402
import gen_atomcodes as gac  # noqa: E402

RDLogger.DisableLog("rdApp.*")
EQ = ct.load_equivalences()
ELEMENTS = gac.load_elements()
CODE = {c[0]: c for c in gac.CODES}
MMFF_OF = {c[0]: c[2] for c in gac.CODES}
NAME_OF = {c[0]: c[1] for c in gac.CODES}
ELEM_OF = {c[0]: c[4] for c in gac.CODES}
LOWEST = {}
for _c in sorted(MMFF_OF):
    LOWEST.setdefault(MMFF_OF[_c], _c)

# ---------------------------------------------------------------- geometry


def v(x):
    return np.array(x, dtype=float)


def dist(a, b):
    return float(np.linalg.norm(a - b))


def angle(a, b, c):
    u, w = a - b, c - b
    x = np.dot(u, w) / (np.linalg.norm(u) * np.linalg.norm(w))
    return math.degrees(math.acos(max(-1.0, min(1.0, x))))


def dihedral(a, b, c, d):
    b0, b1, b2 = a - b, c - b, d - c
    b1n = b1 / np.linalg.norm(b1)
    x = b0 - np.dot(b0, b1n) * b1n
    y = b2 - np.dot(b2, b1n) * b1n
    return math.degrees(math.atan2(np.dot(np.cross(b1n, x), y), np.dot(x, y)))


def place(a, b, c, bond, ang, tor):
    """Position d with |cd| = bond, angle bcd = ang, dihedral abcd = tor."""
    ang, tor = math.radians(ang), math.radians(tor)
    bc = c - b
    bc /= np.linalg.norm(bc)
    n = np.cross(b - a, bc)
    n /= np.linalg.norm(n)
    m = np.cross(n, bc)
    d2 = np.array([-bond * math.cos(ang), bond * math.sin(ang) * math.cos(tor), bond * math.sin(ang) * math.sin(tor)])
    return c + d2[0] * bc + d2[1] * m + d2[2] * n


def remainder360(x):
    return x - 360.0 * round(x / 360.0)


# ---------------------------------------------------------------- molecules


class Atom:
    def __init__(self, name, elem, xyz, charge=0.0, code=0, fq=0):
        self.name, self.elem, self.xyz = name, elem, v(xyz)
        self.charge, self.code, self.fq = charge, code, fq  # fq: formal charge in twelfths


class Mol:
    def __init__(self):
        self.atoms = []
        self.order = {}  # frozenset(i, j) -> bond code

    def add(self, atom):
        self.atoms.append(atom)
        return len(self.atoms) - 1

    def bond(self, i, j, order=1):
        self.order[frozenset((i, j))] = order

    def index(self, name):
        for i, a in enumerate(self.atoms):
            if a.name == name:
                return i
        raise KeyError(name)

    def nbrs(self, i):
        return sorted(j for k in self.order for j in k if i in k and j != i)

    def remove(self, name):
        i = self.index(name)
        del self.atoms[i]
        new = {}
        for k, o in self.order.items():
            if i in k:
                continue
            new[frozenset(j - (j > i) for j in k)] = o
        self.order = new


def pdb_name(n):
    """Engine form of a template atom name: lower case, "h" of the backbone "hn"."""
    n = n.lower()
    return {"h": "hn"}.get(n, n)


def load_templates():
    def parse(path, tag):
        out = {}
        for res in ET.parse(path).getroot().findall(tag):
            name = res.find("name").text
            atoms = []
            for a in res.findall("atom"):
                atoms.append((a.find("name").text, [float(a.find(k).text) for k in "xyz"],
                              [b.text for b in a.findall("bond")]))
            out[name] = atoms
        return out

    aa = parse(os.path.join(PDB2PQR, "AA.xml"), "residue")
    na = parse(os.path.join(PDB2PQR, "NA.xml"), "residue")
    patches = {}
    for p in ET.parse(os.path.join(PDB2PQR, "PATCHES.xml")).getroot().findall("patch"):
        name = p.find("name").text
        add = []
        for grp in p.findall("add"):
            for a in grp.findall("atom"):
                add.append((a.find("name").text, [float(a.find(k).text) for k in "xyz"],
                            [b.text for b in a.findall("bond")]))
        patches[name] = (add, [r.text for r in p.findall("remove")])
    return aa, na, patches


def load_charges():
    q = {}
    with open(os.path.join(PDB2PQR, "AMBER.DAT")) as f:
        for line in f:
            w = line.split()
            if len(w) >= 3 and not line.startswith("#"):
                q[(w[0], w[1])] = float(w[2])
    return q


AA, NA, PATCHES = load_templates()
AMBER = load_charges()


def template(res, patch=None):
    """Template atoms of res (with a patch applied) as name -> (xyz, bonds)."""
    src = AA.get(res) or NA[res]
    atoms = {n: (v(x), list(b)) for n, x, b in src}
    order = [n for n, _, _ in src]
    if patch:
        add, remove = PATCHES[patch]
        for n in remove:
            atoms.pop(n)
            order.remove(n)
        for n, x, b in add:
            if n not in atoms:
                order.append(n)
            atoms[n] = (v(x), list(b))
    for n in list(atoms):
        atoms[n] = (atoms[n][0], [b for b in atoms[n][1] if b in atoms])
    for n, (x, bs) in atoms.items():  # bonds named on one side only
        for b in bs:
            if n not in atoms[b][1]:
                atoms[b][1].append(n)
    return atoms, order


def element_of_name(n):
    n = n.upper()
    if n.startswith("SE"):
        return "Se"
    return {"H": "H", "C": "C", "N": "N", "O": "O", "S": "S", "P": "P"}[n[0]]


# ---------------------------------------------------------------- codes


def refined_code(mol, i, mmff):
    """The atom code of an atom of MMFF type mmff by the refinement rules."""
    a = mol.atoms[i]
    nb = mol.nbrs(i)
    nh = sum(1 for j in nb if mol.atoms[j].elem == "H")
    nbt = [mol.atoms[j].mmff for j in nb]
    code = LOWEST.get(mmff, 0)
    if mmff == 7 and nb:
        c = nb[0]
        cn = [j for j in mol.nbrs(c) if j != i]
        ct_ = [mol.atoms[j].mmff for j in cn]
        code = 80
        if 10 in ct_:
            code = 81
        if any(mol.atoms[j].elem == "H" for j in cn):
            code = 83
        if 6 in ct_:
            code = 82
    elif mmff == 1:
        code = {0: 110, 1: 113, 2: 112}.get(nh, 111)
    elif mmff == 6:
        if nh == 0:
            code = 59 if 37 in nbt else 65
            if any(mol.atoms[j].mmff == 3 for j in nb):
                code = 61
        else:
            code = 62 if 37 in nbt else 60
    elif mmff == 8:
        code = {0: 216, 1: 214}.get(nh, 213)
    elif mmff == 10:
        if nh == 1:
            code = 211 if 1 in nbt else 191
        elif nh == 2:
            code = 212
        else:
            code = 192 if 1 in nbt else 191
    elif mmff == 15:
        if 1 in nbt and nh >= 1:
            code = 252
        elif nbt.count(1) == 2:
            code = 253
    elif mmff == 32:
        if any(len(mol.nbrs(j)) == 4 for j in nb):
            code = 72
        elif a.fq == 0:
            code = 73
    elif mmff == 37 and nh:
        code = 125
    elif mmff == 40:
        code = {0: 193, 1: 194}.get(nh, 224)
    elif mmff == 43:
        code = {0: 195, 1: 196}.get(nh, 226)
    elif mmff == 3:
        code = 121
        onb = [j for j in nb if mol.atoms[j].elem == "O"]
        if any(mol.atoms[j].mmff == 6 for j in onb):
            code = 123
        elif not any(mol.atoms[j].mmff == 10 for j in nb):
            code = 122
    return code


def assign_mmff(mol, rdmol):
    props = AllChem.MMFFGetMoleculeProperties(rdmol)
    for i, a in enumerate(mol.atoms):
        a.mmff = props.GetMMFFAtomType(i)
    return props


# ---------------------------------------------------------------- entries

RT_LN3 = 0.0019872 * 298.15 * math.log(3.0)
VIRTUAL_EXT = [{"name": "v", "code": 303, "virtual": True}, {"name": "v", "code": 302, "virtual": True},
               {"name": "v", "code": 301, "virtual": True}]


class Entry:
    """One library entry: a molecule, its tree and the atoms before it.

    ext: the previous residue's exit atom and its two ancestors (name, code,
    xyz, virtual); parent0: the parent field of the first atom (0 or -1);
    tnames: torsion names by atom name ("f..." a phase angle); values:
    torsion values by atom name; free: flags of the torsions by atom name;
    free_all: atoms whose torsion, angle and bond are all free;
    phase_ref: atom name -> position of a master outside the entry;
    attach_order: order of the bond to the previous residue (None: no
    chemical bond)."""

    def __init__(self, name, letter, cls, desc, mol, order, tree, ext, exit_name=None):
        self.name, self.letter, self.cls, self.desc = name, letter, cls, desc
        self.mol, self.order, self.tree, self.ext = mol, order, tree, ext
        self.exit_name = exit_name
        self.parent0 = 0
        self.tnames, self.values, self.free, self.free_all = {}, {}, {}, set()
        self.phase_ref, self.shift = {}, {}
        self.attach_order = None
        self.area = self.coef = 0.0
        self.lines = []


def dfs(mol, start, first=(), last=(), skip=()):
    """Tree order from start: hydrogens of an atom before its heavy
    neighbours, names in `first` before and names in `last` after the
    others; returns the order and each atom's parent."""
    order, parent = [start], {start: None}

    def visit(i):
        nb = [j for j in mol.nbrs(i) if j not in parent and mol.atoms[j].name not in skip]
        nb.sort(key=lambda j: (mol.atoms[j].name in last, mol.atoms[j].elem != "H",
                               mol.atoms[j].name not in first, j))
        for j in nb:
            if j in parent:
                continue
            parent[j] = i
            order.append(j)
            visit(j)

    visit(start)
    return order, parent


def in_ring(mol, i, j):
    seen, todo = {i}, [i]
    while todo:
        k = todo.pop()
        for m in mol.nbrs(k):
            if k == i and m == j:
                continue
            if m == j:
                return True
            if m not in seen:
                seen.add(m)
                todo.append(m)
    return False


def qfm2st(n):
    if n == 0:
        return ""
    s = "+" if n > 0 else "-"
    m = abs(n)
    if m % 12 == 0 and m // 12 != 10:
        return s + str(m // 12)
    for div, den in ((6, 2), (4, 3), (3, 4), (2, 6)):
        if m % div == 0 and m // div < 10:
            return s + str(m // div) + "/" + str(den)
    return ("p" if n > 0 else "m") + str(m)


def atre(k, name, code, par, q, grp, tn, tf, tv, tt, an, af, av, at, bn, bf, bv, bt, qfm):
    line = "atre %4d %-4s %3d %4d %7.3f %3d %-4s %c %8.3f %2d %-4s %c %7.3f %2d %-4s %c%6.3f %2d" % (
        k, name, code, par, q, grp, tn, tf, tv, tt, an, af, av, at, bn, bf, min(bv, 99.99), bt)
    return (line + (" %-4s" % qfm if qfm else "")).rstrip()


def heavy(mol, i):
    return mol.atoms[i].elem != "H"


def write_entry(e):
    mol, order, tree, ext = e.mol, e.order, e.tree, e.ext
    num = {a: k + 1 for k, a in enumerate(order)}
    # records: entry atoms by index, the three atoms before by -1, -2, -3
    recs = {}
    for i, a in enumerate(mol.atoms):
        recs[i] = {"name": a.name, "mmff": a.mmff, "code": a.code, "virtual": 300 <= a.code <= 325,
                   "nbrs": mol.nbrs(i), "xyz": a.xyz}
    for k, x in enumerate(ext):
        recs[-1 - k] = {"name": x["name"], "mmff": MMFF_OF[x["code"]], "code": x["code"],
                        "virtual": x.get("virtual", False), "xyz": x["xyz"], "nbrs": []}
    up = dict(tree)
    for a in order:
        if up[a] is None:
            up[a] = -1
    up[-1], up[-2] = -2, -3
    for a in order:
        if up[a] == -1:
            recs[-1]["nbrs"].append(a)
    recs[-1]["nbrs"] += [-2]
    recs[-2]["nbrs"] = [-1, -3] + ([] if recs[-2]["virtual"] else [-3, -3])
    recs[-3]["nbrs"] = [-2] + ([] if recs[-3]["virtual"] else [-2, -2, -2])

    def tor(a):
        p = up[a]
        g = up[p]
        gg = up[g] if g in up else g - 1
        return dihedral(recs[gg]["xyz"], recs[g]["xyz"], recs[p]["xyz"], recs[a]["xyz"])

    children = {}
    for a in order:
        children.setdefault(up[a], []).append(a)
    master = {}
    for p, ch in children.items():
        named = [c for c in ch if mol.atoms[c].name in e.tnames]
        own_named = [c for c in named if not e.tnames[mol.atoms[c].name].startswith("f")]
        phase_named = {c for c in named if e.tnames[mol.atoms[c].name].startswith("f")}
        rest = [c for c in ch if c not in phase_named]
        if own_named:
            master[p] = own_named[0]
        elif rest:
            hv = [c for c in rest if heavy(mol, c)]
            master[p] = hv[0] if hv else rest[0]
        else:
            master[p] = None
    lines = []
    grp, gid, members = {}, 0, set()
    for a in order:  # a heavy atom with its hydrogens and terminal oxygens forms a group
        at, p = mol.atoms[a], up[a]
        joins = p in members and (at.elem == "H" or (at.elem == "O" and len(mol.nbrs(a)) == 1))
        if not joins:
            gid, members = (2 if gid == 1 else 1), set()
        members.add(a)
        grp[a] = gid
    xi_free = 0
    for a in order:
        at = mol.atoms[a]
        p = up[a]
        g = up[p]
        gg = up[g] if g in up else g - 1
        A, B, C, D = recs[a], recs[p], recs[g], recs[gg]
        stem = at.name[:3]
        bond = dist(A["xyz"], B["xyz"])
        ang = angle(A["xyz"], B["xyz"], C["xyz"])
        on_virtual = B["virtual"] or (p == -1 and ext[0].get("virtual"))
        # bond type
        if p == -1 and e.attach_order is None:
            btype = ct.VIRTUAL_BOND
        elif A["virtual"] or B["virtual"]:
            btype = ct.VIRTUAL_BOND
        elif at.code >= 400:
            btype = ct.bond_row("XX", 1, bond)
        else:
            bo = e.attach_order if p == -1 else mol.order[frozenset((a, p))]
            letters = (A["name"][0] + B["name"][0]).replace("d", "h")
            btype = ct.bond_row(letters, bo, bond) if bo else ct.VIRTUAL_BOND
        atype = ct.FIRST_ON_VIRTUAL[1] if on_virtual else ct.angle_type(EQ, A, B, C)
        tname = e.tnames.get(at.name)
        m = master.get(p)
        phase = (tname or "").startswith("f") or (tname is None and m is not None and m != a)
        if phase:
            tname = tname or "f" + stem
            ref = e.phase_ref.get(at.name)
            if ref is not None:
                mtor = dihedral(recs[gg]["xyz"], recs[g]["xyz"], recs[p]["xyz"], ref)
                mrec = {"name": "n", "mmff": 10, "code": 211}
            else:
                mtor = tor(m)
                mrec = recs[m]
            tval = remainder360(tor(a) - mtor)
            tflag, ttype = ".", ct.phase_type(B, A, mrec)
        else:
            if p >= 0 and g >= 0:
                bc = mol.order[frozenset((p, g))]
                mark = "." if in_ring(mol, p, g) or bc != 1 else "+"
                if bc == 1 and EQ[B["mmff"]][0] in ct.CONJUGATING and EQ[C["mmff"]][0] in ct.CONJUGATING \
                        and tname != "omg":
                    mark = "."
            else:
                bc, mark = (e.attach_order or 1), "+"
            ttype, tflag, letter = ct.torsion_rule(recs, EQ, a, p, g, gg, bc, mark)
            if on_virtual:
                ttype = ct.FIRST_ON_VIRTUAL[0]
            tname = tname or letter + stem
            tval = tor(a)
        if not phase and at.name in e.shift:
            tval = remainder360(tval + e.shift[at.name])
        tval = e.values.get(at.name, tval)
        tflag = e.free.get(at.name, tflag)
        if tname.startswith("xi") and tflag == "+":
            xi_free += 1
        af = bf = "+" if at.name in e.free_all else "."
        if at.name in e.free_all:
            tflag = "+"
        lines.append(atre(num[a], at.name, at.code, num[p] if p >= 0 else e.parent0, at.charge, grp[a],
                          tname, tflag, tval, ttype, "a" + stem, af, ang, atype, "b" + stem, bf, bond, btype,
                          qfm2st(at.fq)))
    if e.exit_name:
        lines.append("lwat %4d" % num[mol.index(e.exit_name)])
    extra = []
    for k, o in mol.order.items():
        i, j = sorted(k, key=lambda x: num[x])
        if tree[j] == i:
            continue
        letters = (mol.atoms[i].name[0] + mol.atoms[j].name[0]).replace("d", "h")
        t = ct.bond_row(letters, o, dist(mol.atoms[i].xyz, mol.atoms[j].xyz)) if o else ct.VIRTUAL_BOND
        extra.append((num[i], num[j], t))
    for i, j, t in sorted(extra):
        lines.append("exbo %4d %4d %4d" % (i, j, t))
    e.xi_free = xi_free
    e.lines = lines
    return lines


# ---------------------------------------------------------------- areas

def sphere_points(n=960):
    k = np.arange(n) + 0.5
    phi = np.arccos(1 - 2 * k / n)
    theta = math.pi * (1 + 5 ** 0.5) * k
    return np.stack([np.cos(theta) * np.sin(phi), np.sin(theta) * np.sin(phi), np.cos(phi)], axis=1)


POINTS = sphere_points()


def radius(elem):
    if elem in ELEMENTS and ELEMENTS[elem][1]:
        return ELEMENTS[elem][1]
    return 1.7


def sasa(mol):
    xyz = np.array([a.xyz for a in mol.atoms])
    r = np.array([radius(a.elem) + 1.4 if a.elem else 0.0 for a in mol.atoms])
    total = 0.0
    for i in range(len(mol.atoms)):
        if r[i] == 0:
            continue
        pts = xyz[i] + r[i] * POINTS
        free = np.ones(len(pts), dtype=bool)
        for j in range(len(mol.atoms)):
            if j == i or r[j] == 0 or np.linalg.norm(xyz[j] - xyz[i]) > r[i] + r[j]:
                continue
            free &= np.sum((pts - xyz[j]) ** 2, axis=1) >= r[j] ** 2
        total += 4 * math.pi * r[i] ** 2 * free.sum() / len(pts)
    return total


# ---------------------------------------------------------------- amino acids

AROMATIC = {"PHE": "cg cd1 cd2 ce1 ce2 cz", "TYR": "cg cd1 cd2 ce1 ce2 cz",
            "TRP": "cg cd1 cd2 ne1 ce2 ce3 cz2 cz3 ch2", "HIS": "cg nd1 cd2 ce1 ne2"}
AROMATIC = {k: set(x.split()) for k, x in AROMATIC.items()}
DOUBLE = {"ASN": ("cg", "od1"), "GLN": ("cd", "oe1"), "ASP": ("cg", "od1"), "GLU": ("cd", "oe1")}
GUANIDINE = {("cz", "ne"), ("cz", "nh1"), ("cz", "nh2")}
BACKBONE = {"n", "hn", "ca", "ha", "ha2", "ha3", "c", "o"}


def hcount(mol, i):
    return sum(1 for j in mol.nbrs(i) if mol.atoms[j].elem == "H")


def aa_code(mol, i, base, var):
    """Atom code of atom i of amino acid `base` (template name) in variant `var`."""
    a = mol.atoms[i]
    n = a.name
    arom = AROMATIC.get(base, set())
    nb = mol.nbrs(i)
    if a.elem == "H":
        p = mol.atoms[nb[0]]
        if p.name == "n":
            return 11
        if p.elem == "C":
            if base == "HIS" and p.name == "ce1":
                return 6
            return 7 if p.name in arom else 1
        if p.elem == "N":
            if base == "LYS":
                return 5 if var == "LYN" else 16
            if base == "ARG":
                return 17
            if p.name in arom:
                return 18
            return 19
        if p.elem == "O":
            return {"SER": 23, "THR": 23, "TYR": 15}.get(base, 12)
        return 13
    if a.elem == "C":
        if n == "c":
            return 121
        if n in arom:
            return 125 if hcount(mol, i) else 106
        if base in ("ASN", "GLN") and n in ("cg", "cd") and any(mol.atoms[j].elem == "O" for j in nb):
            return 132
        if base in ("ASP", "GLU") and any(mol.atoms[j].elem == "O" for j in nb):
            return 123 if var in ("ASH", "GLH") else 127
        if base == "ARG" and n == "cz":
            return 107
        return {0: 110, 1: 113, 2: 112}.get(hcount(mol, i), 111)
    if a.elem == "N":
        if n == "n":
            return 192 if base == "PRO" else 211
        if base in ("ASN", "GLN"):
            return 212
        if base == "LYS":
            return 213 if var == "LYN" else 231
        if base == "ARG":
            return 232
        if base == "TRP":
            return 233
        if base == "HIS":
            if var == "HIP":
                return 223
            return 215 if hcount(mol, i) else 222
    if a.elem == "O":
        if n == "o" or (base in ("ASN", "GLN")):
            return 81
        if base in ("ASP", "GLU"):
            if var in ("ASH", "GLH"):
                return 61 if hcount(mol, i) else 82
            return 71
        if base in ("SER", "THR"):
            return 63
        if base == "TYR":
            return 54 if var == "TYM" else 62
    if a.elem == "S":
        if base == "MET":
            return 253
        return 258 if var == "CYM" else 252
    raise ValueError("no code for %s %s" % (base, n))


AA_FQ = {("LYS", "nz"): 12, ("ARG", "ne"): 4, ("ARG", "nh1"): 4, ("ARG", "nh2"): 4,
         ("ASP", "od1"): -6, ("ASP", "od2"): -6, ("GLU", "oe1"): -6, ("GLU", "oe2"): -6,
         ("HIP", "nd1"): 6, ("HIP", "ne2"): 6, ("CYM", "sg"): -12, ("TYM", "oh"): -12}


def amber_name(base, name, var=None):
    if var == "LYN" and name == "hz1":
        return "HZ3"
    return "H" if name == "hn" else name.upper()


# Trans peptide bond: C-N length, CA-C-N and C-N-CA angles (CA-CA 3.80 A).
PEPTIDE_CN, PEPTIDE_CACN, PEPTIDE_CNCA = 1.33, 116.2, 121.7


def peptide_refs(atoms):
    """The previous residue's C, CA and N in the template frame, and the
    next residue's N: the template's phi and psi with a trans peptide bond
    of standard length and angles on both sides."""
    add = {n: v(x) for n, x, _ in PATCHES["PEPTIDE"][0]}
    N, CA, C = atoms["N"][0], atoms["CA"][0], atoms["C"][0]
    phi = dihedral(add["C-1"], N, CA, C)
    psi = dihedral(N, CA, C, add["N+1"])
    cprev = place(C, CA, N, PEPTIDE_CN, PEPTIDE_CNCA, phi)
    nnext = place(N, CA, C, PEPTIDE_CN, PEPTIDE_CACN, psi)
    caprev = place(CA, N, cprev, 1.522, PEPTIDE_CACN, 180.0)
    nprev = place(N, cprev, caprev, 1.458, angle(N, CA, C), psi)
    ext = [{"name": "c", "code": 121, "xyz": cprev}, {"name": "ca", "code": 113, "xyz": caprev},
           {"name": "n", "code": 211, "xyz": nprev}]
    return ext, nnext


def amino_mol(base, patch=None, drop=(), amber=None, var=None):
    """Molecule of a template amino acid with codes, charges and bond orders."""
    atoms, order = template(base, patch)
    for n in drop:
        atoms.pop(n)
        order.remove(n)
        for k in atoms:
            atoms[k] = (atoms[k][0], [b for b in atoms[k][1] if b != n])
    mol = Mol()
    idx = {}
    for n in order:
        idx[n] = mol.add(Atom(pdb_name(n), element_of_name(n), atoms[n][0]))
    for n in order:
        for b in atoms[n][1]:
            if idx[b] > idx[n]:
                mol.bond(idx[n], idx[b], 1)
    var = var or base
    arom = AROMATIC.get(base, set())
    for k in list(mol.order):
        i, j = sorted(k)
        ni, nj = mol.atoms[i].name, mol.atoms[j].name
        if ni in arom and nj in arom:
            mol.order[k] = 4
        elif {ni, nj} == {"c", "o"} or (base in DOUBLE and {ni, nj} == set(DOUBLE[base]) and var not in ("ASH", "GLH")):
            mol.order[k] = 2
        elif base == "ARG" and ((ni, nj) in GUANIDINE or (nj, ni) in GUANIDINE):
            mol.order[k] = 4
    if var in ("ASH", "GLH"):  # the carbonyl is the oxygen without hydrogen
        for k in list(mol.order):
            i, j = sorted(k)
            ai, aj = mol.atoms[i], mol.atoms[j]
            if {ai.elem, aj.elem} == {"C", "O"} and ai.name in ("cg", "cd", "od1", "od2", "oe1", "oe2") \
                    and aj.name in ("cg", "cd", "od1", "od2", "oe1", "oe2"):
                o = i if ai.elem == "O" else j
                if hcount(mol, o) == 0:
                    mol.order[k] = 2
    amber = amber or var
    for i, a in enumerate(mol.atoms):
        a.code = aa_code(mol, i, base, var)
        a.mmff = MMFF_OF[a.code]
        key = (amber, amber_name(base, a.name, var))
        if key not in AMBER:
            raise KeyError(key)
        a.charge = AMBER[key]
        a.fq = AA_FQ.get((var, a.name), AA_FQ.get((base, a.name), 0)) if var not in ("ASH", "GLH", "LYN") else 0
    return mol, atoms


def name_side_chain(mol, order, tree, tnames, proline=False):
    """xi names of the own side-chain torsions: the master child of an atom
    at depth k from the alpha carbon carries xi<k> when it is a heavy atom
    or the hydrogen of a hydroxyl or thiol."""
    depth = {}
    ca = mol.index("ca")
    for a in order:
        p = tree[a]
        if a == ca:
            depth[a] = 0
        elif p in depth and mol.atoms[a].name not in BACKBONE:
            depth[a] = depth[p] + 1
    children = {}
    for a in order:
        children.setdefault(tree[a], []).append(a)
    for p, ch in children.items():
        if p not in depth or depth[p] < 1:
            continue
        rest = [c for c in ch if not tnames.get(mol.atoms[c].name, "t").startswith("f")]
        hv = [c for c in rest if heavy(mol, c)]
        m = hv[0] if hv else (rest[0] if rest else None)
        if m is None:
            continue
        pe = mol.atoms[p].elem
        if tree[p] is not None and in_ring(mol, p, tree[p]) and not proline:
            continue
        if heavy(mol, m) or pe in ("O", "S") or proline:
            tnames.setdefault(mol.atoms[m].name, "xi%d" % depth[p])


def amino_entry(name, letter, desc, base, patch=None, drop=(), amber=None, var=None, cls="Amino"):
    mol, atoms = amino_mol(base, patch, drop, amber, var)
    order, tree = dfs(mol, mol.index("n"), last=("c",))
    ext, nnext = peptide_refs(atoms)
    e = Entry(name, letter, cls, desc, mol, order, tree, ext, exit_name="c")
    e.attach_order = 1
    e.tnames = {"n": "psi", "ca": "omg", "c": "phip" if base == "PRO" else "phi", "o": "fo"}
    e.phase_ref = {"o": nnext}
    name_side_chain(mol, order, tree, e.tnames, base == "PRO")
    return e


def virtual_ext(mol, order, bond=1.0, ang=90.0, tor=180.0):
    """Reference atoms for an entry that hangs on virtual atoms: its first
    atom gets the bond, angle and torsion given (1, 90, 180)."""
    pts = [mol.atoms[i].xyz for i in order[:3]]
    while len(pts) < 3:
        pts.append(pts[-1] + v([0.31, 0.93, 0.17]) * len(pts))
    a1, a2, a3 = pts
    if len(order) < 3:
        a3 = a2 + v([0.0, 0.6, 0.8])
    if len(order) < 2:
        a2 = a1 + v([0.8, 0.6, 0.0])
    e0 = place(a3, a2, a1, bond, 90.0, 180.0)
    nb = mol.nbrs(order[0])
    if len(nb) >= 2:  # where the missing substituent of the first atom would be
        u = sum((mol.atoms[j].xyz - a1) / dist(mol.atoms[j].xyz, a1) for j in nb)
        if np.linalg.norm(u) > 1e-3:
            e0 = a1 - bond * u / np.linalg.norm(u)
    e1 = place(a2, a1, e0, 1.0, ang, 180.0)
    e2 = place(a1, e0, e1, 1.0, 90.0, tor)
    return [dict(VIRTUAL_EXT[0], xyz=e0), dict(VIRTUAL_EXT[1], xyz=e1), dict(VIRTUAL_EXT[2], xyz=e2)]


def shift_charges(mol, net):
    """Shift partial charges evenly so that they sum to net."""
    d = (net - sum(a.charge for a in mol.atoms)) / len(mol.atoms)
    for a in mol.atoms:
        a.charge += d


def h_names(mol, parent_name, count, sugar):
    base = parent_name[1:]
    if parent_name == "n":
        return ["hn"] if count == 1 else ["h%d" % k for k in range(1, count + 1)]
    stem = ("hc" if sugar and parent_name[0] == "c" else "h") + base
    if count == 1:
        return [stem]
    return [stem + str(k) for k in range(1, count + 1)]


MMFF_H_CODE = {5: 1, 21: 2, 23: 5, 24: 12, 27: 14, 28: 11, 29: 15, 31: 4, 33: 8, 36: 3, 50: 9, 52: 10, 71: 13}


def rdkit_mol(smiles, names, kind="free", seed=20221209):
    """A molecule from SMILES whose heavy atoms carry map numbers: maps 1-89
    name residue atoms (names[map]); 91, 92 and 93 mark cap atoms (the
    previous residue's carbonyl C, its alpha C and the next residue's N; for
    a sugar 91 the glycosidic O and 92 its carbon). Returns the molecule
    of the residue atoms and the cap positions."""
    rd = Chem.AddHs(Chem.MolFromSmiles(smiles))
    params = AllChem.ETKDGv3()
    params.randomSeed = seed
    if AllChem.EmbedMolecule(rd, params) != 0:
        raise RuntimeError("embedding failed: " + smiles)
    props = AllChem.MMFFGetMoleculeProperties(rd)
    AllChem.MMFFOptimizeMolecule(rd, maxIters=5000)
    conf = rd.GetConformer()
    keep, caps = {}, {}
    if names is None:
        names, count = {}, {}
        for at in rd.GetAtoms():
            if at.GetSymbol() != "H" and at.GetAtomMapNum() == 0:
                el = at.GetSymbol()
                count[el] = count.get(el, 0) + 1
                at.SetAtomMapNum(len(names) + 1)
                names[len(names) + 1] = (el.lower() if len(el) == 1 else el) + str(count[el])
    for at in rd.GetAtoms():
        m = at.GetAtomMapNum()
        if 0 < m < 90:
            keep[at.GetIdx()] = names[m]
        elif m >= 90:
            caps[m] = v(conf.GetAtomPosition(at.GetIdx()))
    mol = Mol()
    idx = {}
    rank = {n: m for m, n in names.items()}
    for i in sorted(keep, key=lambda i: rank[keep[i]]):
        at = rd.GetAtomWithIdx(i)
        a = Atom(keep[i], at.GetSymbol(), conf.GetAtomPosition(i), props.GetMMFFPartialCharge(i), 0,
                 12 * at.GetFormalCharge())
        a.mmff = props.GetMMFFAtomType(i)
        idx[i] = mol.add(a)
        hs = [n.GetIdx() for n in at.GetNeighbors() if n.GetSymbol() == "H"]
        taken = {a.name for a in mol.atoms} | set(names.values())
        hnames = h_names(mol, keep[i], len(hs), kind == "sugar")
        if any(n in taken for n in hnames):
            hnames = ["h" + keep[i][:3]] if len(hs) == 1 else ["h%s%d" % (keep[i][:2], k + 1) for k in range(len(hs))]
        for hn, h in zip(hnames, hs):
            ha = Atom(hn, "H", conf.GetAtomPosition(h), props.GetMMFFPartialCharge(h))
            ha.mmff = props.GetMMFFAtomType(h)
            idx[h] = mol.add(ha)
    for b in rd.GetBonds():
        i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        if i in idx and j in idx:
            o = 4 if b.GetIsAromatic() else {1.0: 1, 2.0: 2, 3.0: 3, 1.5: 4}[b.GetBondTypeAsDouble()]
            mol.bond(idx[i], idx[j], o)
    names_seen = [a.name for a in mol.atoms]
    assert len(set(names_seen)) == len(names_seen), names_seen
    for i, a in enumerate(mol.atoms):
        if a.elem == "H":
            p = mol.atoms[mol.nbrs(i)[0]]
            a.code = 7 if p.mmff == 37 else MMFF_H_CODE.get(a.mmff, 1)
        else:
            a.code = refined_code(mol, i, a.mmff)
    shift_charges(mol, sum(a.fq for a in mol.atoms) / 12.0)
    return mol, caps


def capped_amino(name, letter, desc, side, names, cls="Amino", proline=False, fq=None):
    """An amino acid built from its side chain SMILES fragment (the alpha
    carbon's substituent, written after "[C@@H:2](" ), between an acetyl and
    an N-methyl amide cap."""
    nmap = {1: "n", 2: "ca", 3: "c", 4: "o"}
    nmap.update(names)
    if proline:
        smi = "[CH3:92][C:91](=O)[N:1]1[C@@H:2]([C:3](=[O:4])[NH:93]C)" + side
    else:
        smi = "[CH3:92][C:91](=O)[NH:1][C@@H:2](" + side + ")[C:3](=[O:4])[NH:93]C"
    mol, caps = rdkit_mol(smi, nmap, "amino")
    backbone = {"n": 192 if proline else 211, "ca": 113, "c": 121, "o": 81, "hn": 11, "ha": 1}
    for a in mol.atoms:
        if a.name in backbone:
            a.code = backbone[a.name]
        if fq and a.name in fq:
            a.fq = fq[a.name]
    for a in mol.atoms:
        a.mmff = MMFF_OF[a.code]
    N, CA, C = (mol.atoms[mol.index(x)].xyz for x in ("n", "ca", "c"))
    cprev, caprev, nnext = caps[91], caps[92], caps[93]
    nprev = place(N, cprev, caprev, 1.458, angle(N, CA, C), dihedral(N, CA, C, nnext))
    ext = [{"name": "c", "code": 121, "xyz": cprev}, {"name": "ca", "code": 113, "xyz": caprev},
           {"name": "n", "code": 211, "xyz": nprev}]
    order, tree = dfs(mol, mol.index("n"), last=("c",))
    e = Entry(name, letter, cls, desc, mol, order, tree, ext, exit_name="c")
    e.attach_order = 1
    e.tnames = {"n": "psi", "ca": "omg", "c": "phip" if proline else "phi", "o": "fo"}
    e.phase_ref = {"o": nnext}
    name_side_chain(mol, order, tree, e.tnames, proline)
    return e


def free_entry(name, letter, cls, desc, smiles, names, first, exit_name=None, kind="free"):
    mol, caps = rdkit_mol(smiles, names, kind)
    order, tree = dfs(mol, mol.index(first))
    e = Entry(name, letter, cls, desc, mol, order, tree, virtual_ext(mol, order), exit_name)
    return e


# ---------------------------------------------------------------- nucleotides

NA_AROMATIC = set("n9 c8 n7 c5 c6 n1 c2 n3 c4".split())


def na_code(mol, i, base):
    a = mol.atoms[i]
    n = a.name
    nb = mol.nbrs(i)
    if a.elem == "H":
        p = mol.atoms[nb[0]]
        if p.elem == "O":
            return 2
        if p.elem == "N":
            return 22 if hcount(mol, nb[0]) == 2 else 18
        if "'" in p.name:
            return 20
        return 1 if p.name == "c7" else 7
    if a.elem == "P":
        return 261
    if a.elem == "O":
        if n in ("o1p", "o2p"):
            return 72
        if n in ("o5'", "o3'"):
            return 66
        if n == "o4'":
            return 64
        if n == "o2'":
            return 60
        return 90
    if a.elem == "C":
        if "'" in n:
            return {1: 113, 2: 112}.get(hcount(mol, i), 110)
        if n == "c7":
            return 111
        if any(mol.atoms[j].elem == "O" for j in nb):
            return 132
        return 125 if hcount(mol, i) else 106
    if a.elem == "N":
        if n in ("n9",) or (n == "n1" and base in ("C", "T", "U")):
            return 215 if n == "n9" else 229
        if hcount(mol, i) == 2:
            return 227
        if hcount(mol, i) == 1:
            return 229
        return 228
    raise ValueError(n)


def na_amber_name(mol, i, res):
    n = mol.atoms[i].name.upper()
    if n in ("H5'", "H5''", "H2'", "H2''"):
        p = mol.atoms[mol.nbrs(i)[0]].name
        if n == "H2''" and p == "o2'":
            return "HO'2"
        return {"H5'": "H5'1", "H5''": "H5'2", "H2'": "H2'1", "H2''": "H2'2"}[n]
    return n


def nucleotide(name, letter, desc, res, syn=False):
    """A nucleotide of the chain: p, its oxygens, the sugar, the base; exit o3'."""
    base = res[1]
    src = {"DA": ("RA", "DA"), "DC": ("RC", "DC"), "DG": ("RG", "DG")}.get(res, (res, None))
    atoms, order_n = template(*src)
    mol = Mol()
    idx = {}
    for n in order_n:
        idx[n] = mol.add(Atom(n.lower(), element_of_name(n), atoms[n][0]))
    for n in order_n:
        for b in atoms[n][1]:
            if idx[b] > idx[n]:
                mol.bond(idx[n], idx[b], 1)
    for k in list(mol.order):
        i, j = sorted(k)
        ni, nj = mol.atoms[i].name, mol.atoms[j].name
        if ni in NA_AROMATIC and nj in NA_AROMATIC:
            mol.order[k] = 4
        if {mol.atoms[i].elem, mol.atoms[j].elem} == {"C", "O"} and "'" not in ni + nj:
            mol.order[k] = 2
        if {ni, nj} in ({"p", "o1p"},):
            mol.order[k] = 2
    amber = res if res[0] == "D" else res
    for i, a in enumerate(mol.atoms):
        a.code = na_code(mol, i, base)
        a.mmff = MMFF_OF[a.code]
        a.charge = AMBER[(amber, na_amber_name(mol, i, amber))]
        a.fq = -6 if a.name in ("o1p", "o2p") else 0
    order, tree = dfs(mol, mol.index("p"), first=["c3'"], last=["o3'"])
    P, O5, C5 = (mol.atoms[mol.index(x)].xyz for x in ("p", "o5'", "c5'"))
    # the previous residue's O3' completes the phosphate's tetrahedron; its
    # C3' and C4' follow with the A-form zeta -75 and epsilon -153
    u = sum((mol.atoms[mol.index(x)].xyz - P) / dist(mol.atoms[mol.index(x)].xyz, P) for x in ("o1p", "o2p", "o5'"))
    o3 = P - 1.607 * u / np.linalg.norm(u)
    c3 = place(O5, P, o3, 1.433, 119.0, -75.0)
    c4 = place(P, o3, c3, 1.524, 111.0, -153.0)
    ext = [{"name": "o3'", "code": 66, "xyz": o3}, {"name": "c3'", "code": 113, "xyz": c3},
           {"name": "c4'", "code": 113, "xyz": c4}]
    e = Entry(name, letter, "Nucl", desc, mol, order, tree, ext, exit_name="o3'")
    e.attach_order = 1
    glyco = "n9" if base in ("A", "G") else "n1"
    e.tnames = {"p": "eps", "o5'": "zet", "c5'": "alp", "c4'": "bet", "c3'": "gam", "o3'": "del"}
    first_base = "c8" if base in ("A", "G") else "c6"
    e.tnames[first_base] = "chi"
    if syn:
        e.shift[first_base] = 180.0
    return e


# ---------------------------------------------------------------- other entries

def single_atom(name, letter, cls, desc, atom_name, code, charge, fq, bond=2.5, exit_name=None):
    mol = Mol()
    a = Atom(atom_name, ELEM_OF.get(code) or "", [0.0, 0.0, 0.0], charge, code, fq)
    a.mmff = MMFF_OF[code]
    mol.add(a)
    e = Entry(name, letter, cls, desc, mol, [0], {0: None}, virtual_ext(mol, [0], bond, 109.47, 180.0), exit_name)
    e.free_all = {atom_name}
    return e


def metal(name, code, desc):
    c = CODE[code]
    q = c[3][2]
    return single_atom(name, "m", "Metal", desc, c[1], code, float(q), 12 * q)


def template_group(name, letter, cls, desc, atoms, first, exit_name=None, ext=None, attach=None):
    """A small group from listed atoms: (name, element, xyz, code, charge, fq, bonded-to, order)."""
    mol = Mol()
    for n, el, xyz, code, q, fq, to, o in atoms:
        i = mol.add(Atom(n, el, xyz, q, code, fq))
        mol.atoms[i].mmff = MMFF_OF[code]
        if to is not None:
            mol.bond(mol.index(to), i, o)
    order, tree = dfs(mol, mol.index(first), first=("o",))
    e = Entry(name, letter, cls, desc, mol, order, tree, ext or virtual_ext(mol, order), exit_name)
    e.attach_order = attach
    return e


def simple_chain(name, letter, desc, side_code=None, side_dist=0.0):
    ca = v([0.0, 0.0, 0.0])
    e0 = v([-3.8, 0.0, 0.0])
    e1 = place(v([0.0, 1.0, 1.0]), ca, e0, 3.8, 120.0, 180.0)
    e2 = place(ca, e0, e1, 3.8, 120.0, 180.0)
    atoms = [("ca", "", ca, 400, 0.0, 0, None, 1)]
    if side_code:
        atoms.append(("sc", "", place(e1, e0, ca, side_dist, 110.0, -120.0), side_code, 0.0, 0, "ca", 1))
    ext = [{"name": "ca", "code": 400, "xyz": e0}, {"name": "ca", "code": 400, "xyz": e1},
           {"name": "ca", "code": 400, "xyz": e2}]
    e = template_group(name, letter, "Amino", desc, atoms, "ca", "ca", ext, 1)
    e.tnames = {"ca": "psi"}
    return e


def united(name, letter, desc, base, **kw):
    """An amino acid with the hydrogens on carbon united with their carbon."""
    e = amino_entry(name, letter, desc, base, **kw)
    mol = e.mol
    removed = {}
    for i, a in enumerate(mol.atoms):
        if a.elem == "H" and mol.atoms[mol.nbrs(i)[0]].elem == "C":
            c = mol.nbrs(i)[0]
            mol.atoms[c].charge += a.charge
            removed[c] = removed.get(c, 0) + 1
    for c, k in removed.items():
        mol.atoms[c].code = {3: 150, 2: 160}.get(k, 170)
        mol.atoms[c].mmff = MMFF_OF[mol.atoms[c].code]
    names = [a.name for i, a in enumerate(mol.atoms) if a.elem == "H" and mol.atoms[mol.nbrs(i)[0]].elem == "C"]
    for n in names:
        mol.remove(n)
    order, tree = dfs(mol, mol.index("n"), last=("c",))
    e.mol, e.order, e.tree = mol, order, tree
    e.tnames = {k: x for k, x in e.tnames.items() if k in [a.name for a in mol.atoms]}
    e.tnames = {"n": "psi", "ca": "omg", "c": "phip" if base == "PRO" else "phi", "o": "fo"}
    name_side_chain(mol, order, tree, e.tnames, base == "PRO")
    return e


def rotamer(e, hname):
    e.shift[hname] = 180.0
    return e


def sugar(name, desc, smiles, extra=None):
    names = {1: "c1", 2: "c2", 3: "c3", 4: "c4", 5: "c5", 6: "c6", 12: "o2", 13: "o3", 14: "o4",
             15: "o5", 16: "o6", 17: "n2", 18: "c7", 19: "o7", 20: "c8"}
    mol, caps = rdkit_mol(smiles, names, "sugar")
    mol.remove("h4")
    shift_charges(mol, 0.0)
    order, tree = dfs(mol, mol.index("c1"), first=("o5",), last=("o4",))
    C1 = mol.atoms[mol.index("c1")].xyz
    o1, cm = caps[91], caps[92]
    ext = [{"name": "o4", "code": 65, "xyz": o1}, {"name": "c4", "code": 113, "xyz": cm},
           {"name": "c3", "code": 113, "xyz": place(C1, o1, cm, 1.52, 110.0, 180.0)}]
    e = Entry(name, "s", "Sugar", desc, mol, order, tree, ext, exit_name="o4")
    e.attach_order = 1
    e.tnames = {"c1": "psi", "o5": "phi"}
    return e


def cap_ext(caps):
    return [{"name": "ca", "code": 113, "xyz": caps[91]}, {"name": "n", "code": 211, "xyz": caps[92]},
            {"name": "c", "code": 121, "xyz": caps[93]}]


CTER_HOST = "[CH3:93][NH:92][CH2:91]"


def cter(name, desc, tail, names, codes=None, fq=None):
    mol, caps = rdkit_mol(CTER_HOST + tail, names)
    for a in mol.atoms:
        if codes and a.name in codes:
            a.code = codes[a.name]
        if fq and a.name in fq:
            a.fq = fq[a.name]
        a.mmff = MMFF_OF[a.code]
    order, tree = dfs(mol, mol.index("c"), first=("o",))
    e = Entry(name, "c", "Cter", desc, mol, order, tree, cap_ext(caps))
    e.attach_order = 1
    e.tnames = {"c": "phi", "o": "psi"}
    return e


def radical(name, desc, head, names, first, exit_name=None, host="[CH2:91][CH2:92][CH3:93]"):
    mol, caps = rdkit_mol(head + host, names)
    order, tree = dfs(mol, mol.index(first))
    ext = [{"name": "c", "code": 112, "xyz": caps[91]}, {"name": "c", "code": 112, "xyz": caps[92]},
           {"name": "c", "code": 111, "xyz": caps[93]}]
    e = Entry(name, "r", "Radical", desc, mol, order, tree, ext, exit_name)
    e.attach_order = 1
    return e


def nter(name, desc, smiles, names, first, codes=None, fq=None):
    mol, caps = rdkit_mol(smiles, names)
    for a in mol.atoms:
        if codes and a.name in codes:
            a.code = codes[a.name]
        if fq and a.name in fq:
            a.fq = fq[a.name]
        a.mmff = MMFF_OF[a.code]
    order, tree = dfs(mol, mol.index(first), first=("o",))
    return Entry(name, "n", "Nter", desc, mol, order, tree, virtual_ext(mol, order), "n")


def hetero(name, desc, smiles, first, names=None, codes=None, exit_name=None, letter="x"):
    e = free_entry(name, letter, "Hetatm", desc, smiles, names, first, exit_name)
    for a in e.mol.atoms:
        if codes and a.name in codes:
            a.code = codes[a.name]
        a.mmff = MMFF_OF[a.code]
    return e


def shape(name, desc, points, edges):
    """Graphics pseudo-atoms: points joined by virtual bonds."""
    atoms = []
    for k, p in enumerate(points):
        to = None
        for a, b in edges:
            if b == k and a < k:
                to = "x%d" % (a + 1)
                break
        atoms.append(("x%d" % (k + 1), "", v(p), 299, 0.0, 0, to, 0))
    e = template_group(name, "x", "Hetatm", desc, atoms, "x1")
    for a, b in edges:
        ia, ib = e.mol.index("x%d" % (a + 1)), e.mol.index("x%d" % (b + 1))
        e.mol.bond(ia, ib, 0)
    e.order, e.tree = dfs(e.mol, 0)
    return e


def variant(base_entry_args, **kw):
    return amino_entry(*base_entry_args, **kw)


def his_minus(name, desc):
    """Histidinate: HID without the ring hydrogen, whose charge less one
    elementary charge goes to its nitrogen."""
    e = amino_entry(name, "H", desc, "HIS", patch="HID", amber="HID", var="HID")
    mol = e.mol
    h = mol.index("hd1")
    mol.atoms[mol.index("nd1")].charge += mol.atoms[h].charge - 1.0
    mol.atoms[mol.index("nd1")].code = 222
    mol.atoms[mol.index("nd1")].mmff = MMFF_OF[222]
    mol.atoms[mol.index("nd1")].fq = -12
    mol.remove("hd1")
    e.order, e.tree = dfs(mol, mol.index("n"), last=("c",))
    e.tnames = {"n": "psi", "ca": "omg", "c": "phi", "o": "fo"}
    name_side_chain(mol, e.order, e.tree, e.tnames)
    return e


def tyrosinate(name, desc):
    e = amino_entry(name, "Y", desc, "TYR", amber="TYR", var="TYM")
    mol = e.mol
    h = mol.index("hh")
    mol.atoms[mol.index("oh")].charge += mol.atoms[h].charge - 1.0
    mol.remove("hh")
    e.order, e.tree = dfs(mol, mol.index("n"), last=("c",))
    e.tnames = {"n": "psi", "ca": "omg", "c": "phi", "o": "fo"}
    name_side_chain(mol, e.order, e.tree, e.tnames)
    return e


def selenomethionine(name, desc):
    e = amino_entry(name, "M", desc, "MET")
    a = e.mol.atoms[e.mol.index("sd")]
    a.name, a.elem, a.code = "se", "Se", 272
    a.mmff = MMFF_OF[272]
    e.tnames = {"n": "psi", "ca": "omg", "c": "phi", "o": "fo"}
    name_side_chain(e.mol, e.order, e.tree, e.tnames)
    return e


def proline_pucker(name, desc):
    """Proline with the other ring pucker: the gamma carbon and its
    hydrogens mirrored through the plane of n, cb and cd."""
    e = amino_entry(name, "P", desc, "PRO")
    mol = e.mol
    p0, p1, p2 = (mol.atoms[mol.index(x)].xyz for x in ("n", "cb", "cd"))
    nrm = np.cross(p1 - p0, p2 - p0)
    nrm /= np.linalg.norm(nrm)
    for x in ("cg", "hg2", "hg3"):
        a = mol.atoms[mol.index(x)]
        a.xyz = a.xyz - 2 * np.dot(a.xyz - p0, nrm) * nrm
    return e


def cis_proline(name, desc):
    e = amino_entry(name, "P", desc, "PRO")
    e.values["ca"] = 0.0
    return e


M = lambda n, d: (lambda: metal(n, CODE_BY_NAME[d], METAL_DESC.get(n, d)))
CODE_BY_NAME = {}
for _c in gac.CODES:
    if isinstance(_c[3], tuple) and _c[3][0] == "metal":
        CODE_BY_NAME.setdefault(_c[1], _c[0])
METAL_DESC = {}


def metal_entry(name, codename):
    code = CODE_BY_NAME[codename]
    c = CODE[code]
    return lambda: metal(name, code, "%s ion" % c[3][1] + (" %+d" % c[3][2]))


SIDE = {
    "cme": ("C", "S-(2-hydroxyethylthio)cysteine", "[CH2:5][S:6][S:7][CH2:8][CH2:9][OH:10]",
            {5: "cb", 6: "sg", 7: "sd", 8: "ce", 9: "cz", 10: "oh"}),
    "csd": ("C", "3-sulfinoalanine", "[CH2:5][S:6](=[O:7])[OH:8]", {5: "cb", 6: "sg", 7: "od1", 8: "od2"}),
    "cso": ("C", "S-hydroxycysteine", "[CH2:5][S:6][OH:7]", {5: "cb", 6: "sg", 7: "od"}),
    "kcx": ("K", "lysine N-zeta carboxylic acid", "[CH2:5][CH2:6][CH2:7][CH2:8][NH:9][C:10](=[O:11])[OH:12]",
            {5: "cb", 6: "cg", 7: "cd", 8: "ce", 9: "nz", 10: "cx", 11: "ox1", 12: "ox2"}),
    "cir": ("R", "citrulline", "[CH2:5][CH2:6][CH2:7][NH:8][C:9](=[O:10])[NH2:11]",
            {5: "cb", 6: "cg", 7: "cd", 8: "ne", 9: "cz", 10: "oe", 11: "nh2"}),
    "ptr": ("Y", "O-phosphotyrosine", "[CH2:5][c:6]1[cH:7][cH:8][c:9]([cH:10][cH:11]1)[O:12][P:13](=[O:14])([O-:15])[O-:16]",
            {5: "cb", 6: "cg", 7: "cd1", 8: "ce1", 9: "cz", 10: "ce2", 11: "cd2", 12: "oh", 13: "p", 14: "o1p",
             15: "o2p", 16: "o3p"}),
    "tys": ("Y", "O-sulfotyrosine", "[CH2:5][c:6]1[cH:7][cH:8][c:9]([cH:10][cH:11]1)[O:12][S:13](=[O:14])(=[O:15])[O-:16]",
            {5: "cb", 6: "cg", 7: "cd1", 8: "ce1", 9: "cz", 10: "ce2", 11: "cd2", 12: "oh", 13: "s", 14: "o1",
             15: "o2", 16: "o3"}),
    "llp": ("K", "lysine linked to pyridoxal 5'-phosphate",
            "[CH2:5][CH2:6][CH2:7][CH2:8]/[N:9]=[CH:10]/[c:11]1[c:12]([OH:13])[c:14]([CH3:15])[n:16][cH:17][c:18]1[CH2:19][O:20][P:21](=[O:22])([O-:23])[O-:24]",
            {5: "cb", 6: "cg", 7: "cd", 8: "ce", 9: "nz", 10: "c4'", 11: "c4", 12: "c3", 13: "o3", 14: "c2",
             15: "c2'", 16: "n1", 17: "c6", 18: "c5", 19: "c5'", 20: "op4", 21: "p", 22: "op1", 23: "op2",
             24: "op3"}),
    "sep": ("S", "O-phosphoserine", "[CH2:5][O:6][P:7](=[O:8])([O-:9])[O-:10]",
            {5: "cb", 6: "og", 7: "p", 8: "o1p", 9: "o2p", 10: "o3p"}),
    "tpo": ("T", "O-phosphothreonine", "[C@@H:5]([CH3:6])[O:7][P:8](=[O:9])([O-:10])[O-:11]",
            {5: "cb", 6: "cg2", 7: "og1", 8: "p", 9: "o1p", 10: "o2p", 11: "o3p"}),
}


def side_entry(name):
    letter, desc, side, names = SIDE[name]
    return capped_amino(name, letter, desc, side, names)


def full_amino(name, letter, desc, smiles, names, tnames=None):
    nmap = {1: "n", 2: "ca", 3: "c", 4: "o"}
    nmap.update(names)
    mol, caps = rdkit_mol(smiles, nmap, "amino")
    for a in mol.atoms:
        a.code = {"n": 211, "c": 121, "o": 81, "hn": 11}.get(a.name, a.code)
        a.mmff = MMFF_OF[a.code]
    N, C = mol.atoms[mol.index("n")].xyz, mol.atoms[mol.index("c")].xyz
    cprev, caprev, nnext = caps[91], caps[92], caps[93]
    nprev = place(N, cprev, caprev, 1.458, 111.0, 180.0)
    ext = [{"name": "c", "code": 121, "xyz": cprev}, {"name": "ca", "code": 113, "xyz": caprev},
           {"name": "n", "code": 211, "xyz": nprev}]
    order, tree = dfs(mol, mol.index("n"), last=("c",))
    e = Entry(name, letter, "Amino", desc, mol, order, tree, ext, exit_name="c")
    e.attach_order = 1
    e.tnames = tnames or {"n": "psi", "ca": "omg", "c": "phi", "o": "fo"}
    e.phase_ref = {"o": nnext}
    return e


SUGARS = {
    "bgal": ("beta-D-galactose", "[CH2:6]([C@@H:5]1[C@@H:4]([C@@H:3]([C@H:2]([C@@H:1]([O:15]1)[O:91][CH3:92])[OH:12])[OH:13])[OH:14])[OH:16]"),
    "bglc": ("beta-D-glucose", "[CH2:6]([C@@H:5]1[C@H:4]([C@@H:3]([C@H:2]([C@@H:1]([O:15]1)[O:91][CH3:92])[OH:12])[OH:13])[OH:14])[OH:16]"),
    "bnag": ("N-acetyl-beta-D-glucosamine", "[CH2:6]([C@@H:5]1[C@H:4]([C@@H:3]([C@H:2]([C@@H:1]([O:15]1)[O:91][CH3:92])[NH:17][C:18](=[O:19])[CH3:20])[OH:13])[OH:14])[OH:16]"),
    "bman": ("beta-D-mannose", "[CH2:6]([C@@H:5]1[C@H:4]([C@@H:3]([C@@H:2]([C@@H:1]([O:15]1)[O:91][CH3:92])[OH:12])[OH:13])[OH:14])[OH:16]"),
    "aman": ("alpha-D-mannose", "[CH2:6]([C@@H:5]1[C@H:4]([C@@H:3]([C@@H:2]([C@H:1]([O:15]1)[O:91][CH3:92])[OH:12])[OH:13])[OH:14])[OH:16]"),
    "afuc": ("alpha-L-fucose", "[CH3:6][C@H:5]1[C@H:4]([C@H:3]([C@@H:2]([C@@H:1]([O:15]1)[O:91][CH3:92])[OH:12])[OH:13])[OH:14]"),
}

NAD = ("NC(=O)c1ccc[n+](c1)[C@@H]1O[C@H](COP([O-])(=O)OP([O-])(=O)OC[C@H]2O[C@H]([C@H](O)[C@@H]2O)"
       "n2cnc3c(N)ncnc23)[C@@H](O)[C@H]1O")

UNITED = [("alax", "A", "ALA"), ("argx", "R", "ARG"), ("asnx", "N", "ASN"), ("aspx", "D", "ASP"),
          ("cysx", "C", "CYS"), ("glnx", "Q", "GLN"), ("glux", "E", "GLU"), ("glyx", "G", "GLY"),
          ("hisx", "H", "HIS"), ("ilex", "I", "ILE"), ("leux", "L", "LEU"), ("lysx", "K", "LYS"),
          ("metx", "M", "MET"), ("phex", "F", "PHE"), ("prox", "P", "PRO"), ("serx", "S", "SER"),
          ("thrx", "T", "THR"), ("trpx", "W", "TRP"), ("tyrx", "Y", "TYR"), ("valx", "V", "VAL")]
FULL = {"ALA": "alanine", "ARG": "arginine", "ASN": "asparagine", "ASP": "aspartate", "CYS": "cysteine",
        "GLN": "glutamine", "GLU": "glutamate", "GLY": "glycine", "HIS": "histidine", "ILE": "isoleucine",
        "LEU": "leucine", "LYS": "lysine", "MET": "methionine", "PHE": "phenylalanine", "PRO": "proline",
        "SER": "serine", "THR": "threonine", "TRP": "tryptophan", "TYR": "tyrosine", "VAL": "valine"}


def cube_points(centre):
    pts = [(x, y, z) for x in (0.0, 1.0) for y in (0.0, 1.0) for z in (0.0, 1.0)]
    edges = [(i, j) for i in range(8) for j in range(i + 1, 8)
             if sum(abs(a - b) for a, b in zip(pts[i], pts[j])) == 1.0]
    if centre:
        pts = [(0.5, 0.5, 0.5)] + pts
        edges = [(0, k + 1) for k in range(8)] + [(i + 1, j + 1) for i, j in edges]
    return pts, edges


def catalogue():
    E = []
    A = lambda *a, **k: E.append(lambda: amino_entry(*a, **k))
    add = lambda f: E.append(f)
    add(lambda: nter("acet", "acetyl group", "[CH3:1][C:2](=[O:3])[NH:4][CH3:91]",
                     {1: "ch3", 2: "c", 3: "o", 4: "n"}, "ch3", codes={"n": 211, "hn": 11}))
    add(lambda: nter("nfo", "formyl group", "[CH:2](=[O:3])[NH:4][CH3:91]", {2: "c", 3: "o", 4: "n"}, "h",
                     codes={"n": 211, "hn": 11}))
    add(lambda: cter("o", "aldehyde terminus", "[CH:1]=[O:2]", {1: "c", 2: "o"}))
    add(lambda: radical("c", "methylene group", "[CH2:1]", {1: "c"}, "c", "c"))
    add(lambda: nter("xnf", "formyl group on a secondary amine", "[CH:2](=[O:3])[N:4]([CH3:91])[CH3:92]",
                     {2: "c", 3: "o", 4: "n"}, "h", codes={"n": 192}))
    for name, codename in [("fe", "Fe"), ("fe2", "Fe3"), ("li", "Li"), ("na", "Na"), ("k", "k"), ("zn", "Zn"),
                           ("ca", "Ca"), ("cu1", "Cu1"), ("cu", "Cu"), ("mg", "Mg"), ("mn", "Mn"), ("co", "Co"),
                           ("cd", "Cd"), ("hg", "Hg"), ("au", "Au"), ("ag", "Ag"), ("rb", "Rb"), ("cs", "Cs"),
                           ("sr", "Sr"), ("ba", "Ba"), ("sc", "Sc"), ("yt", "y"), ("yt3", "y"), ("la", "La"),
                           ("ce", "Ce"), ("pr", "Pr"), ("nd", "Nd"), ("pm", "Pm"), ("sm", "Sm"), ("eu", "Eu"),
                           ("eu3", "Eu3"), ("gd", "Gd"), ("tb", "Tb"), ("dy", "Dy"), ("er", "Er"), ("tm", "Tm"),
                           ("yb", "Yb"), ("lu", "Lu"), ("tit2", "Ti2"), ("ti", "Ti"), ("zr", "Zr"), ("hf", "Hf"),
                           ("v", "v"), ("nb", "Nb"), ("ta", "Ta"), ("cr", "Cr"), ("mo", "Mo"), ("w", "w"),
                           ("mn3", "Mn3"), ("tc", "Tc"), ("re", "Re"), ("rut3", "Ru3"), ("os", "Os"),
                           ("cob3", "Co3"), ("rh", "Rh"), ("ir", "Ir"), ("ir4", "Ir4"), ("ni", "Ni"),
                           ("nic3", "Ni3"), ("pd", "Pd"), ("pt", "Pt"), ("pt4", "Pt4"), ("au3", "Au3"),
                           ("al", "Al"), ("ga", "Ga"), ("in", "In"), ("tl", "Tl"), ("ge", "Ge"), ("sn", "Sn"),
                           ("pb", "Pb"), ("as_", "As"), ("sb", "Sb"), ("bi", "Bi")]:
        add(metal_entry(name, codename))
    add(lambda: single_atom("me6c", "m", "Metal", "metal centre with six ligands", "Me", 298, 2.0, 24))
    add(lambda: single_atom("me4c", "m", "Metal", "metal centre with four ligands", "Me", 298, 2.0, 24))
    add(lambda: hetero("amm", "ammonium ion", "[NH4+:1]", "n", {1: "n"}))
    add(lambda: shape("two", "two pseudo-atoms", [(0, 0, 0), (1, 0, 0)], [(0, 1)]))
    add(lambda: radical("ncc", "cyanomethyl group", "[CH2:3]([C:2]#[N:1])", {1: "n", 2: "c1", 3: "c2"}, "c2"))
    # X of a sequence stands in the chain: the next residue hangs on its atom,
    # not beside it on the previous residue's exit atom.
    add(lambda: single_atom("unk", "x", "Hetatm", "unknown atom", "x", 0, 0.0, 0, 1.0, "x"))
    add(lambda: shape("cube", "cube of pseudo-atoms", *cube_points(False)))
    add(lambda: shape("ccub", "centred cube of pseudo-atoms", *cube_points(True)))
    add(lambda: shape("squa", "square of pseudo-atoms", [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)],
                      [(0, 1), (1, 2), (2, 3), (0, 3)]))
    add(lambda: shape("arro", "arrow of pseudo-atoms", [(0, 0, 0), (2, 0, 0), (1.6, 0.3, 0), (1.6, -0.3, 0)],
                      [(0, 1), (1, 2), (1, 3)]))
    add(lambda: single_atom("vtre", "x", "Hetatm", "virtual tree break", "vt", 301, 0.0, 0, 1.0))
    add(lambda: single_atom("nvtr", "x", "Hetatm", "virtual tree break before an N terminus", "vn", 301, 0.0, 0, 1.0))
    add(lambda: single_atom("cvtr", "x", "Hetatm", "virtual tree break after a C terminus", "vc", 301, 0.0, 0, 1.0))
    A("ala", "A", "alanine", "ALA")
    add(lambda: full_amino("alab", "A", "2-aminoisobutyric acid",
                           "[CH3:92][C:91](=O)[NH:1][C:2]([CH3:5])([CH3:6])[C:3](=[O:4])[NH:93]C",
                           {5: "cb1", 6: "cb2"}))
    add(lambda: full_amino("bala", "A", "beta-alanine", "[CH3:92][C:91](=O)[NH:1][CH2:5][CH2:2][C:3](=[O:4])[NH:93]C",
                           {5: "cb"}, {"n": "psi", "cb": "omg", "ca": "phi", "o": "fo"}))
    add(lambda: radical("ch3", "methyl group", "[CH3:1]", {1: "c"}, "c"))
    A("arg", "R", "arginine", "ARG")
    A("asn", "N", "asparagine", "ASN")
    A("asp", "D", "aspartate", "ASP")
    A("ash", "D", "aspartic acid", "ASP", patch="ASH", drop=("HD1",), var="ASH")
    add(lambda: cter("coo-", "carboxylate terminus", "[C:1](=[O:2])[O-:3]", {1: "c", 2: "o", 3: "oxt"},
                     codes={"c": 127, "o": 71, "oxt": 71}, fq={"o": -6, "oxt": -6}))
    add(lambda: cter("cooh", "carboxylic acid terminus", "[C:1](=[O:2])[OH:3]", {1: "c", 2: "o", 3: "oxt"}))
    add(lambda: cter("conh", "amide terminus", "[C:1](=[O:2])[NH2:3]", {1: "c", 2: "o", 3: "n"}))
    add(lambda: cter("cmet", "N-methylamide terminus", "[C:1](=[O:2])[NH:3][CH3:4]", {1: "c", 2: "o", 3: "n", 4: "ch3"}))
    add(lambda: nter("nh2", "amino terminus", "[NH2:1][CH3:91]", {1: "n"}, "n"))
    A("cys", "C", "cysteine", "CYS")
    A("cym", "C", "cysteinate", "CYS", patch="CYM", var="CYM")
    A("gln", "Q", "glutamine", "GLN")
    A("glu", "E", "glutamate", "GLU")
    A("glh", "E", "glutamic acid", "GLU", patch="GLH", drop=("HE1",), var="GLH")
    add(lambda: hetero("pca", "pyroglutamic acid",
                       "[NH:1]1[C@@H:2]([C:3](=[O:4])[NH:93]C)[CH2:5][CH2:6][C:7]1=[O:8]", "n",
                       {1: "n", 2: "ca", 3: "c", 4: "o", 5: "cb", 6: "cg", 7: "cd", 8: "oe"}, exit_name="c"))
    A("gly", "G", "glycine", "GLY")
    A("his", "H", "histidine (delta-protonated)", "HIS", patch="HID", amber="HID", var="HID")
    A("ile", "I", "isoleucine", "ILE")
    A("leu", "L", "leucine", "LEU")
    A("lys", "K", "lysine", "LYS")
    A("lyn", "K", "neutral lysine", "LYS", patch="LYN", var="LYN")
    A("met", "M", "methionine", "MET")
    add(lambda: selenomethionine("mse", "selenomethionine"))
    add(lambda: nter("nter", "ammonium terminus", "[NH3+:1][CH3:91]", {1: "n"}, "n",
                     codes={"h1": 24, "h2": 24, "h3": 24}))
    add(lambda: nter("nh3+", "charged amino terminus", "[NH3+:1][CH3:91]", {1: "n"}, "n",
                     codes={"h1": 5, "h2": 3, "h3": 3}))
    A("phe", "F", "phenylalanine", "PHE")
    A("pro", "P", "proline", "PRO")
    add(lambda: proline_pucker("prou", "proline, other ring pucker"))
    add(lambda: cis_proline("prof", "proline after a cis peptide bond"))
    A("ser", "S", "serine", "SER")
    A("thr", "T", "threonine", "THR")
    A("trp", "W", "tryptophan", "TRP")
    A("tyr", "Y", "tyrosine", "TYR")
    add(lambda: tyrosinate("tym", "tyrosinate"))
    A("val", "V", "valine", "VAL")
    add(lambda: template_water("hoh", "water", "h", 4, 84))
    add(lambda: template_water("dod", "heavy water", "d", 48, 84))
    add(lambda: hydrogen_atom())
    add(lambda: radical("oh", "hydroxyl group", "[OH:1]", {1: "o"}, "o"))
    add(lambda: free_entry("ho", "r", "Radical", "hydroxyl group, hydrogen first", "[OH:1]C", {1: "o"}, "h", "o"))
    add(lambda: his_minus("hisz", "histidinate"))
    A("hip", "H", "histidine (doubly protonated)", "HIS", patch="HIP", amber="HIP", var="HIP")
    A("hie", "H", "histidine (epsilon-protonated)", "HIS", patch="HIE", amber="HIE", var="HIE")
    add(lambda: rotamer(amino_entry("s_oh", "S", "serine, hydroxyl hydrogen turned", "SER"), "hg"))
    add(lambda: rotamer(amino_entry("t_oh", "T", "threonine, hydroxyl hydrogen turned", "THR"), "hg1"))
    add(lambda: rotamer(amino_entry("y_oh", "Y", "tyrosine, hydroxyl hydrogen turned", "TYR"), "hh"))
    for name, letter, res, syn in [("ra", "A", "RA", False), ("ra_", "A", "RA", True), ("rg", "G", "RG", False),
                                   ("rg_", "G", "RG", True), ("ru", "U", "RU", False), ("ru_", "U", "RU", True),
                                   ("rc", "C", "RC", False), ("rc_", "C", "RC", True), ("da", "A", "DA", False),
                                   ("dt", "T", "DT", False), ("dg", "G", "DG", False), ("dc", "C", "DC", False),
                                   ("da_", "A", "DA", True), ("dt_", "T", "DT", True), ("dg_", "G", "DG", True),
                                   ("dc_", "C", "DC", True)]:
        kind = "ribo" if res[0] == "R" else "deoxyribo"
        desc = "%snucleotide %s%s" % (kind, letter, ", syn base" if syn else "")
        E.append(lambda name=name, letter=letter, res=res, syn=syn, desc=desc: nucleotide(name, letter, desc, res, syn))
    for name, letter, base in UNITED:
        var = {"HIS": "HID"}.get(base)
        amber = {"HIS": "HID"}.get(base)
        patch = {"HIS": "HID"}.get(base)
        E.append(lambda name=name, letter=letter, base=base, var=var, amber=amber, patch=patch:
                 united(name, letter, FULL[base] + ", united atoms", base, patch=patch, amber=amber, var=var))
    add(lambda: simple_chain("alas", "A", "alanine, simplified chain", 401, 1.53))
    add(lambda: simple_chain("glys", "G", "glycine, simplified chain"))
    add(lambda: simple_chain("pros", "P", "proline, simplified chain", 414, 1.87))
    add(lambda: hetero("hpo4", "hydrogen phosphate", "[O-:2][P:1](=[O:3])([O-:4])[OH:5]", "p",
                       {1: "p", 2: "o1", 3: "o2", 4: "o3", 5: "o4"}))
    add(lambda: hetero("po4", "phosphate", "[O-:2][P:1](=[O:3])([O-:4])[O-:5]", "p",
                       {1: "p", 2: "o1", 3: "o2", 4: "o3", 5: "o4"}))
    add(lambda: hetero("so4", "sulfate", "[O-:2][S:1](=[O:3])(=[O:4])[O-:5]", "s",
                       {1: "s", 2: "o1", 3: "o2", 4: "o3", 5: "o4"}))
    add(lambda: hetero("nad", "nicotinamide adenine dinucleotide", NAD, "n1"))
    for name in ("bgal", "bglc", "bnag", "bman", "aman", "afuc"):
        E.append(lambda name=name: sugar(name, SUGARS[name][0], SUGARS[name][1]))
    for name in ("cme", "csd", "cso", "kcx", "cir"):
        E.append(lambda name=name: side_entry(name))
    add(lambda: capped_amino("hyp", "P", "4-hydroxyproline", "[CH2:5][C@@H:6]([OH:8])[CH2:7]1",
                             {5: "cb", 6: "cg", 7: "cd", 8: "od"}, proline=True))
    for name in ("ptr", "tys", "llp", "sep", "tpo"):
        E.append(lambda name=name: side_entry(name))
    return E


def hydrogen_atom():
    h = v([0.0, 0.0, 0.0])
    c1 = v([1.09, 0.0, 0.0])
    c2 = place(v([0.0, 1.0, 0.0]), h, c1, 1.526, 109.47, 180.0)
    c3 = place(h, c1, c2, 1.526, 109.47, 180.0)
    ext = [{"name": "c", "code": 112, "xyz": c1}, {"name": "c", "code": 112, "xyz": c2},
           {"name": "c", "code": 111, "xyz": c3}]
    return template_group("hydr", "r", "Radical", "hydrogen atom", [("h", "H", h, 1, 0.0, 0, None, 1)], "h",
                          ext=ext, attach=1)


def template_water(name, desc, h, hcode, ocode):
    atoms, order = template("WAT")
    rows = [("o", "O", atoms["O"][0], ocode, AMBER[("WAT", "OW")], 0, None, 1)]
    for k, n in enumerate(("H1", "H2")):
        rows.append(("%s%d" % (h, k + 1), "H", atoms[n][0], hcode, AMBER[("WAT", "HW")], 0, "o", 1))
    e = template_group(name, "w", "Water", desc, rows, "o")
    e.ext = virtual_ext(e.mol, e.order, 2.8, 109.47, 180.0)
    e.free_all = {"o"}
    return e


HEADER = """\
# vekres: residue library
#
# Generated by tools/data/gen_residues.py; do not edit by hand.
# Sources:
#   python3-pdb2pqr 3.5.2+dfsg-3, /usr/lib/python3/dist-packages/pdb2pqr/dat/AA.xml, NA.xml,
#     PATCHES.xml (geometry, hydrogens, protonation variants, termini) and AMBER.DAT (charges)
#   python3-rdkit 202209.3-1 (3-D geometry of modified residues, sugars and hetero groups:
#     ETKDG embedding with a fixed seed and MMFF94 relaxation; MMFF94 partial charges)
#   bodr 10-2, /usr/share/bodr/elements.xml (van der Waals radii for the reference areas)
# Internal coordinates are measured on the 3-D geometry; the atoms before an entry's first
# atom are placed with standard values (trans peptide bond, the residue's own psi; A-form
# phosphate ester torsions). Type numbers: tools/data/classic_types.py.
# Reference area: accessible area of the isolated entry (probe 1.4), for amino acids mapped
# linearly to alanine 124 and glycine 89. Coefficient: 1000 RT ln 3 per free side-chain
# torsion divided by the area.
#
"""

CAPTIONS = """\
rem        _________atom_________   _dihedral_angles   __bond_angles__   _bond_lengths
rem       /                      \\ /                \\ /               \\ /             \\
rem    at na    cd lwat   qu    gu na  fe   vuva   ey na  fe  vuva   ey na  fe  vuva ey qfm
"""


def build():
    entries = [f() for f in catalogue()]
    for e in entries:
        write_entry(e)
        e.raw_area = sasa(e.mol)
    raw = {e.name: e.raw_area for e in entries}
    slope = (124.0 - 89.0) / (raw["ala"] - raw["gly"])
    for e in entries:
        if e.cls == "Amino":
            e.area = 89.0 + slope * (e.raw_area - raw["gly"])
            e.coef = 1000.0 * RT_LN3 * e.xi_free / e.area if e.area > 0 else 0.0
        else:
            e.area = e.raw_area
    return entries


def text(entries):
    out = [HEADER]
    for e in entries:
        out.append("nare %-4s %s %-7s %6.1f %6.1f %s\n" % (e.name, e.letter, e.cls, e.area, e.coef, e.desc))
        out.append(CAPTIONS)
        out.extend(l + "\n" for l in e.lines)
    out.append("end\n")
    return "".join(out)


def main():
    parser = argparse.ArgumentParser(description="Writes vekres.txt.")
    parser.add_argument("--out", default=os.path.join(HERE, "..", "..", "data", "parameters"))
    args = parser.parse_args()
    entries = build()
    assert len(entries) == 201
    body = text(entries)
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "vekres.txt"), "w", newline="\n") as f:
        f.write(body)


if __name__ == "__main__":
    main()
