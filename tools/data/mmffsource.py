"""The MMFF94 parameter files and the BODR element table, read as plain
numbers: no comment, source mark or notice of the distributed files is kept.
"""

import math
import os
import xml.etree.ElementTree as ET

MMFF_DIR = "/usr/share/openbabel/3.1.1"
MMFF_PACKAGE = "libopenbabel7 3.1.1+dfsg-9+b3"
BODR_FILE = "/usr/share/bodr/elements.xml"
BODR_PACKAGE = "bodr 10-2"

# Energy units of the MMFF94 functional forms: md/A to kcal/mol/A^2.
MMFF_UNIT = 143.9325


class Missing(Exception):
    """A source file that is not installed."""


def _rows(name):
    path = os.path.join(MMFF_DIR, name)
    if not os.path.exists(path):
        raise Missing(path)
    with open(path, errors="replace") as f:
        for line in f:
            if not line.strip() or line[0] in "*$#":
                continue
            yield line.split()


class Mmff:
    def __init__(self):
        self.vdw = {}
        for w in _rows("mmffvdw.par"):
            self.vdw[int(w[0])] = (float(w[1]), float(w[2]), float(w[3]), float(w[4]), w[5])
        self.bonds = {}
        for w in _rows("mmffbond.par"):
            c, a, b = int(w[0]), int(w[1]), int(w[2])
            self.bonds[(c, min(a, b), max(a, b))] = (float(w[3]), float(w[4]))
        self.angles = {}
        for w in _rows("mmffang.par"):
            c, a, b, d = int(w[0]), int(w[1]), int(w[2]), int(w[3])
            self.angles[(c, min(a, d), b, max(a, d))] = (float(w[4]), float(w[5]))
        self.torsions_s = self._torsions("mmffs_tor.par")
        self.torsions = self._torsions("mmfftor.par")
        self.oop = {}
        for w in _rows("mmffs_oop.par"):
            a, b, c, d = int(w[0]), int(w[1]), int(w[2]), int(w[3])
            self.oop[(b, tuple(sorted((a, c, d))))] = float(w[4])

    @staticmethod
    def _torsions(name):
        out = {}
        for w in _rows(name):
            key = tuple(int(x) for x in w[:5])
            out.setdefault(key, tuple(float(x) for x in w[5:8]))
        return out

    # Like-pair van der Waals values of the MMFF94 combination rules.
    def rstar(self, t):
        alpha, n, a, g, da = self.vdw[t]
        return a * alpha ** 0.25

    def eps(self, t):
        alpha, n, a, g, da = self.vdw[t]
        r = self.rstar(t)
        return 181.16 * g * g * alpha * alpha / (2 * math.sqrt(alpha / n)) / r ** 6

    def bond(self, c, a, b):
        return self.bonds[(c, min(a, b), max(a, b))]

    def angle(self, c, a, b, d):
        key = (c, min(a, d), b, max(a, d))
        if key in self.angles:
            return self.angles[key]
        return self.angles[(0, 0, b, 0)]

    def torsion(self, key, s=True):
        """V1, V2, V3 of the torsion (c, t1, t2, t3, t4), looked up in both
        directions, then with wildcard ends, then with class 0."""
        table = self.torsions_s if s else self.torsions
        c, a, b, d, e = key
        for cls in (c, 0):
            for k in ((cls, a, b, d, e), (cls, e, d, b, a), (cls, 0, b, d, 0), (cls, 0, d, b, 0)):
                if k in table:
                    return table[k]
        raise KeyError(key)


class Elements:
    def __init__(self):
        if not os.path.exists(BODR_FILE):
            raise Missing(BODR_FILE)
        self.by_symbol = {}
        for atom in ET.parse(BODR_FILE).getroot().iter():
            if not atom.tag.endswith("atom"):
                continue
            rec = {}
            for child in atom:
                ref = child.get("dictRef", "")
                if ref == "bo:symbol":
                    rec["symbol"] = child.get("value")
                elif ref in ("bo:atomicNumber", "bo:mass", "bo:radiusCovalent", "bo:radiusVDW"):
                    rec[ref[3:]] = float(child.text)
            if "symbol" in rec:
                self.by_symbol[rec["symbol"]] = rec

    def z(self, s):
        return int(self.by_symbol[s]["atomicNumber"])

    def vdw(self, s):
        return self.by_symbol[s]["radiusVDW"]

    def covalent(self, s):
        return self.by_symbol[s]["radiusCovalent"]
