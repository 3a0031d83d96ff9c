"""Type numbers of the residue library's internal variables.

The "atre" lines of vekres.txt name rows of the classic tables: the
bond-stretching type (vekbst), the bond-angle type (vekbbt) and the torsion
type (vektot). This module is the one place that chooses them, as a function
of the atom codes (through their MMFF94 types and names), the bond order and
the tree; the texts of those tables must define every row listed here.

- Bonds: the rows of the bond-stretching text data/parameters/vekbst.txt
  (element letters, the first characters of the two atom names, and bond
  order: 1 single, 2 double, 3 triple, 4 aromatic, 0 virtual), chosen as the
  engine's bond-type choice does: the first row of the two letters, replaced
  by a later row of the same order whose length is nearer to the measured
  one; without a row of that order the last generic ("xx") row of the
  order. A bond to a virtual atom, or an attachment that is no chemical
  bond, takes the virtual row 40. While the text holds no rows, BOND_ROWS
  below stands in for it.
- Angles: 2 when the parent's MMFF class (eq1, the second equivalence
  column of the published type list) is conjugating (2, 3, 6, 9, 10), else
  1; 60 for an aromatic parent between an aromatic atom and an aryl-ether
  oxygen (code 59). The first atom of a residue hanging on virtual atoms
  takes 25.
- Torsions: the chain of rules of the entry writer over the MMFF94 types of
  the four atoms and the central bond's order (torsion_rule below), giving
  the types 0, 3, 4, 7, 8, 9, 11, 13, 16, 17, 24, 39, 43, 45, 49, 51, 52, 53,
  54 and 59; phase angles 91 (hydrogens), 92 (sulfonamide nitrogen), 93
  (amine nitrogen) or 0. The first atom of a residue hanging on virtual
  atoms takes 25.
"""

import os
import sys

MMFFDEF = "/usr/share/openbabel/3.1.1/mmffdef.par"

# (row, letters, order, ideal length)
BOND_ROWS = [
    (1, "cc", 1, 1.526), (2, "cc", 2, 1.337), (3, "cc", 3, 1.204), (4, "cc", 4, 1.395),
    (5, "cn", 1, 1.470), (6, "cn", 2, 1.280), (7, "cn", 3, 1.158), (8, "cn", 4, 1.340),
    (9, "co", 1, 1.430), (10, "co", 2, 1.229), (11, "co", 4, 1.360), (12, "cs", 1, 1.810),
    (13, "cs", 2, 1.670), (14, "ss", 1, 2.040), (15, "nn", 1, 1.450), (16, "nn", 2, 1.250),
    (17, "nn", 4, 1.350), (18, "no", 1, 1.400), (19, "no", 2, 1.220), (20, "op", 1, 1.610),
    (21, "op", 2, 1.485), (22, "os", 1, 1.580), (23, "os", 2, 1.450), (24, "cp", 1, 1.800),
    (25, "Cc", 1, 1.770), (26, "Bc", 1, 1.940), (27, "ci", 1, 2.140), (28, "cf", 1, 1.350),
    (29, "cn", 1, 1.335), (30, "hn", 1, 1.010), (31, "ho", 1, 0.960), (32, "hs", 1, 1.336),
    (33, "hp", 1, 1.420), (34, "Sc", 1, 1.950), (35, "ch", 1, 1.090), (36, "ns", 1, 1.650),
    (37, "dc", 1, 1.090), (38, "do", 1, 0.960), (39, "xx", 1, 1.500), (40, "vv", 0, 1.000),
    (41, "XX", 1, 3.800), (42, "co", 1, 1.330), (43, "bc", 1, 1.560), (44, "bo", 1, 1.360),
    (66, "xx", 2, 1.300), (67, "xx", 3, 1.200), (68, "xx", 4, 1.390), (75, "xx", 5, 1.450),
    (76, "xx", 6, 1.350),
]
VIRTUAL_BOND = 40
FIRST_ON_VIRTUAL = (25, 25)  # torsion and angle type of an atom hanging on virtual atoms
CONJUGATING = {2, 3, 6, 9, 10}
PHASE_H, PHASE_NSO2, PHASE_AMINE = 91, 92, 93


def load_equivalences():
    """eq1 and eq2 of every MMFF94 type, from the published type list."""
    if not os.path.exists(MMFFDEF):
        print("classic_types: %s not found (package libopenbabel7)" % MMFFDEF, file=sys.stderr)
        sys.exit(77)
    eq = {0: (0, 0)}
    with open(MMFFDEF) as f:
        for line in f:
            w = line.split()
            if line.startswith("*") or line.startswith("$") or len(w) < 6 or not w[1].isdigit():
                continue
            t = int(w[1])
            eq.setdefault(t, (int(w[3]), int(w[4])))
    for t in range(83, 121):
        eq.setdefault(t, (t, t))
    return eq


VEKBST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "parameters", "vekbst.txt")


def load_bond_rows():
    """(row, letters, order, length) of the bond-stretching text."""
    rows = []
    if os.path.exists(VEKBST):
        with open(VEKBST) as f:
            for line in f:
                w = line.split()
                if line.startswith("bst ") and len(w) >= 6:
                    rows.append((int(w[1]), "".join(sorted(w[5][:2])), int(w[4]), float(w[3])))
    return sorted(rows) or BOND_ROWS


TABLE = load_bond_rows()


def bond_row(letters, order, length):
    """The row for two element letters, an order and a measured length."""
    key = "".join(sorted(letters))
    best, e = 0, None
    for row, lt, bord, blen in TABLE:
        if lt != key:
            continue
        if e is None:
            best, e = row, (blen if bord == order else 999.0)
        elif bord == order and abs(length - blen) < abs(length - e):
            best, e = row, blen
    if best == 0 or [r for r in TABLE if r[0] == best][0][2] != order:
        generic = [r[0] for r in TABLE if r[1] == "xx" and r[2] == order]
        if generic:
            best = generic[-1]
    return best


def angle_type(eq, a, b, c):
    """Angle type of atom a hanging on b, whose parent is c (dicts with mmff, code)."""
    t = 2 if eq[b["mmff"]][0] in CONJUGATING else 1
    if b["mmff"] == 37 and (a["mmff"] == 37 or c["mmff"] == 37) and (a["code"] == 59 or c["code"] == 59):
        t = 60
    return t


def phase_type(b, a, master):
    if b["mmff"] == 43:
        return PHASE_NSO2
    if a["name"].startswith("h") or master["name"].startswith("h"):
        return PHASE_H
    if b["code"] in (214, 216):
        return PHASE_AMINE
    return 0


def _phenyl_walk(atoms, start_prev, start, eq):
    s = 0
    prev, cur = start_prev, start
    first_prev = start_prev
    while True:
        nb = atoms[cur]["nbrs"]
        if prev not in nb:
            return False
        others = [x for x in nb if x != prev]
        aromatic = [x for x in others if atoms[x]["mmff"] == 37]
        ok_sub = any(atoms[x]["mmff"] == 5 for x in others) or (
            s == 2 and any(atoms[x]["mmff"] in (11, 12, 13, 14, 41, 45) for x in others))
        if not aromatic or not ok_sub:
            return False
        nxt = aromatic[-1]
        s += 1
        if nxt == first_prev or s > 4:
            return s == 5 and nxt == first_prev
        prev, cur = cur, nxt


def _phenyl(atoms, a, b, c, d, eq):
    applies = (atoms[b]["mmff"] == 37 and atoms[a]["mmff"] == 37) or (
        atoms[c]["mmff"] == 37 and atoms[d]["mmff"] == 37)
    if not applies:
        return None
    if atoms[b]["mmff"] == 37:
        if _phenyl_walk(atoms, b, a, eq):
            return True
        if atoms[c]["mmff"] == 37:
            return _phenyl_walk(atoms, c, d, eq)
        return False
    return _phenyl_walk(atoms, c, d, eq)


def torsion_rule(atoms, eq, a, b, c, d, order, mark):
    """Type, flag and first letter of the own torsion of a about b-c.

    atoms: index -> dict(name, mmff, code, nbrs, virtual); a, b, c, d are
    indices; order is the bond code of b-c; mark is "+", "." or "R".
    """
    A, B, C, D = atoms[a], atoms[b], atoms[c], atoms[d]
    f, letter = mark, "t"

    def done(t):
        nonlocal f
        if D["virtual"] and not B["virtual"] and f == "+":
            f = "V"
        return t, f, letter

    if B["virtual"] or C["virtual"] or not B["nbrs"]:
        return done(0)
    e1 = lambda x: eq[atoms[x]["mmff"]][0]
    e2 = lambda x: eq[atoms[x]["mmff"]][1]
    t = lambda x: atoms[x]["mmff"]
    if order == 2:
        if t(a) == 27 or t(d) == 27:
            f = "+"
            return done(16)
        if f == "R":
            letter = "r"
        else:
            f = "D"
        return done(49)
    if order == 3:
        if f == "R":
            letter = "r"
        else:
            f = "T"
        return done(54)
    if order not in (0, 1, 10):
        return done(0)
    if f == "R":
        letter = "r"
    others_b = [x for x in B["nbrs"] if x != c]
    nf = sum(1 for x in others_b if atoms[x]["name"].startswith("f"))
    nh = sum(1 for x in others_b if atoms[x]["name"].startswith("h"))
    xs = [x for x in others_b if not atoms[x]["name"].startswith("h")]
    X = xs[0] if xs else None
    ys = [y for y in C["nbrs"] if y != b and not atoms[y]["name"].startswith("h")] if X is not None else []
    Y = ys[0] if ys else None
    if nf == 3 or nh == 3:
        return done(9 if B["name"].startswith("c") else 8 if B["name"].startswith("n") else 0)
    if X is not None and Y is None and len(C["nbrs"]) == 4:
        return done(9 if C["name"].startswith("c") else 8 if C["name"].startswith("n") else 0)
    if (t(a) == 29 and e1(c) == 2 and t(b) == 6) or (t(d) == 29 and e1(b) == 2 and t(c) == 6):
        return done(16)
    if (e1(c) == 2 and t(b) == 43) or (e1(b) == 2 and t(c) == 43) or (t(b) == 3 and t(c) == 3):
        return done(52)
    if (t(b) == 43 and t(c) == 18) or (t(c) == 43 and t(b) == 18):
        return done(59)
    if (t(a) == 21 and e1(c) == 1 and t(b) == 6) or (t(d) == 21 and e1(b) == 1 and t(c) == 6):
        return done(7)
    if t(b) in (61, 4):
        f = "L"
        return done(53)

    def qualifies(x, other):
        return e1(x) in CONJUGATING or (e1(x) == 15 and e1(other) != 15)

    if qualifies(b, c) and qualifies(c, b):
        if X is None:
            n = len(B["nbrs"])
            if n in (3, 2):
                return done(11 if n == 3 else 13)
        elif Y is None:
            n = len(C["nbrs"])
            if n in (3, 2):
                return done(11 if n == 3 else 13)
        if (e1(c) == 3 and e1(b) == 10) or (e1(c) == 10 and e1(b) == 3):
            carbonyl, nitrogen = (c, b) if e1(c) == 3 else (b, c)
            has_c = any(atoms[x]["name"].startswith("c") for x in atoms[carbonyl]["nbrs"])
            has_h = any(atoms[x]["name"].startswith("h") for x in atoms[nitrogen]["nbrs"])
            if has_c and has_h:
                pa, pd = A["name"][:1], D["name"][:1]
                if (pa, pd) in (("h", "o"), ("o", "h")) or (pa not in "ho" and pd not in "ho"):
                    return done(3)
                return done(45)
            return done(24)
        if t(b) in (41, 45) or t(c) in (41, 45):
            return done(51)
        if _phenyl(atoms, a, b, c, d, eq):
            return done(51)
        return done(43)
    if (t(b) == 41 and e2(c) == 1) or (t(c) == 41 and e2(b) == 1):
        return done(39)
    ph = _phenyl(atoms, a, b, c, d, eq)
    if ph is not None:
        return done(17 if ph else 0)
    if e1(b) == 1 and e1(c) == 1:
        return done(4)
    return done(0)
