#!/usr/bin/python3
"""Writes the atom-code text vekcod.txt.

gen_atomcodes.py [--out DIR]   (default DIR: data/parameters of the repository)

Every code is one row of the table CODES below: number, name, MMFF type,
chemical kind, element and the hydrogens a united atom carries. The element
symbol is written after the name ("-" for codes of no element: the unknown
code 0, pseudo and virtual atoms, the points of the simplified chain), since
the names are type names ("ca" is an alpha carbon, not calcium). The kind
gives the ECEPP/2 and ECEPP/05 van der Waals types, the hydrogen-bond type
and the hydration type (table KINDS); the weight is the element's mass from
the element repository (plus the carried hydrogens); the surface parameter is
the area of a sphere of the element's van der Waals radius + 1.4 (the water
radius). The names decide what a PDB atom becomes (the longest common
beginning, the first code on a tie): below the code that should win for a
one-letter element name ("h" 1, "o" 81, "c" 121, "n" 211) the codes of that
element carry names that begin with the capital letter followed by a digit
or a symbol, which no PDB atom name takes.

Exits with status 77 when the element repository is missing.
"""
import argparse
import math
import os
import sys
import xml.etree.ElementTree as ET

ELEMENTS_XML = "/usr/share/bodr/elements.xml"
ISOTOPES_XML = "/usr/share/bodr/isotopes.xml"
SOURCE = "bodr 10-2, /usr/share/bodr/elements.xml and isotopes.xml (Expat licence)"
WATER_RADIUS = 1.4

# kind: (ECEPP/2 van der Waals type, ECEPP/05 type, hydrogen-bond type,
# hydration type). Hydrogen-bond types: 1 none, 2 H on N, 3 H on O, 4 O=C,
# 5 O hydroxyl/ether, 6 O carboxylate/oxide, 7 N aromatic acceptor, 8 O water,
# 9 S, 10 H on S, 11 H of water, 12 N amine, 13 metal ion, 14 halide.
KINDS = {
    "none": (0, 0, 1, 0),
    "HC": (1, 1, 1, 1),      # hydrogen on carbon
    "HA": (2, 2, 1, 1),      # hydrogen on an aromatic carbon
    "HN": (3, 3, 2, 2),      # hydrogen on nitrogen
    "HO": (4, 4, 3, 3),      # hydrogen on oxygen
    "HS": (5, 5, 10, 4),     # hydrogen on sulfur
    "HW": (4, 4, 11, 3),     # hydrogen of water
    "C4": (6, 6, 1, 5),      # tetrahedral carbon
    "C3": (7, 7, 1, 6),      # carbonyl and carboxyl carbon
    "CR": (8, 8, 1, 7),      # aromatic and other trigonal carbon
    "C1": (9, 9, 1, 7),      # linear carbon
    "CU3": (22, 6, 1, 8),    # united CH3
    "CU2": (23, 6, 1, 9),    # united CH2
    "CU1": (24, 6, 1, 10),   # united CH
    "N4": (10, 10, 12, 11),  # amine nitrogen
    "NA": (11, 11, 1, 12),   # amide and other trigonal nitrogen
    "NR": (12, 12, 7, 13),   # nitrogen acceptor (aromatic, imine, nitrile)
    "NP": (13, 13, 1, 14),   # cationic nitrogen
    "OC": (14, 14, 4, 15),   # carbonyl oxygen
    "OH": (15, 15, 5, 16),   # hydroxyl and ether oxygen
    "OM": (16, 16, 6, 17),   # carboxylate, phosphate and oxide oxygen
    "OW": (17, 17, 8, 18),   # water oxygen
    "S": (18, 18, 9, 19),
    "SU": (18, 18, 9, 19),   # united side chain of cysteine
    "P": (19, 19, 1, 20),
    "F": (20, 20, 14, 21),
    "Cl": (21, 21, 14, 22),
    "Br": (25, 25, 14, 23),
    "I": (64, 64, 14, 24),
    "Si": (19, 19, 1, 20),
    "B": (8, 8, 1, 7),
    "Se": (18, 18, 9, 19),
    "F-": (53, 53, 14, 29),
    "Cl-": (54, 54, 14, 30),
    "Br-": (55, 55, 14, 31),
    "I-": (64, 64, 14, 32),
    "HBH": (0, 0, 2, 0),     # hydrogen-bond-only hydrogen
    "HBO": (0, 0, 4, 0),     # hydrogen-bond-only oxygen
    "CHEL": (65, 60, 13, 26),  # chelated metal centre
    "HUGE": (80, 80, 1, 0),  # pseudo-atom
}
# Simplified chain: the backbone point and one side-chain point per residue.
SIMPLE_VW = {"ca": 38, "a": 39, "s": 40, "c": 40, "t": 40, "d": 41, "n": 41, "e": 42, "q": 42,
             "k": 43, "r": 44, "h": 45, "f": 46, "y": 46, "w": 47, "l": 48, "i": 48, "m": 48,
             "v": 49, "p": 49, "o": 50}

# Metal ions: (name, element, charge, MMFF type). The MMFF ion types and the
# two platinum types keep their numbers; other metals carry MMFF type 0.
METALS_LOW = [  # codes 281 up
    ("Fe", "Fe", 2, 87), ("Fe3", "Fe", 3, 88), ("Li", "Li", 1, 92), ("Na", "Na", 1, 93),
    ("k", "K", 1, 94), ("Zn", "Zn", 2, 95), ("Ca", "Ca", 2, 96), ("Cu", "Cu", 2, 98),
    ("Cu1", "Cu", 1, 97), ("Mg", "Mg", 2, 99), ("Mn", "Mn", 2, 0), ("Co", "Co", 2, 0),
    ("Ni", "Ni", 2, 0), ("Cd", "Cd", 2, 0), ("Hg", "Hg", 2, 0), ("Pt", "Pt", 2, 101),
    ("v", "V", 3, 0),
]
METALS_HIGH = [  # codes 326 up
    ("Pt4", "Pt", 4, 102), ("Au", "Au", 1, 0), ("Au3", "Au", 3, 0), ("Ag", "Ag", 1, 0),
    ("Rb", "Rb", 1, 0), ("Cs", "Cs", 1, 0), ("Sr", "Sr", 2, 0), ("Ba", "Ba", 2, 0),
    ("Sc", "Sc", 3, 0), ("y", "Y", 3, 0), ("La", "La", 3, 0), ("Ce", "Ce", 3, 0),
    ("Pr", "Pr", 3, 0), ("Nd", "Nd", 3, 0), ("Pm", "Pm", 3, 0), ("Sm", "Sm", 3, 0),
    ("Eu", "Eu", 2, 0), ("Eu3", "Eu", 3, 0), ("Gd", "Gd", 3, 0), ("Tb", "Tb", 3, 0),
    ("Dy", "Dy", 3, 0), ("Er", "Er", 3, 0), ("Tm", "Tm", 3, 0), ("Yb", "Yb", 3, 0),
    ("Lu", "Lu", 3, 0), ("Ti", "Ti", 4, 0), ("Ti2", "Ti", 2, 0), ("Zr", "Zr", 4, 0),
    ("Hf", "Hf", 4, 0), ("Nb", "Nb", 5, 0), ("Ta", "Ta", 5, 0), ("Cr", "Cr", 3, 0),
    ("Mo", "Mo", 6, 0), ("w", "W", 6, 0), ("Mn3", "Mn", 3, 0), ("Tc", "Tc", 7, 0),
    ("Re", "Re", 7, 0), ("Ru3", "Ru", 3, 0), ("Os", "Os", 4, 0), ("Co3", "Co", 3, 0),
    ("Rh", "Rh", 3, 0), ("Ir", "Ir", 3, 0), ("Ir4", "Ir", 4, 0), ("Ni3", "Ni", 3, 0),
    ("Pd", "Pd", 2, 0), ("Al", "Al", 3, 0), ("Ga", "Ga", 3, 0), ("In", "In", 3, 0),
    ("Tl", "Tl", 1, 0), ("Ge", "Ge", 4, 0), ("Sn", "Sn", 2, 0), ("Pb", "Pb", 2, 0),
    ("As", "As", 3, 0), ("Sb", "Sb", 3, 0), ("Bi", "Bi", 3, 0),
]
# ECEPP/2 type of a metal: its MMFF ion's type 51-63, platinum 70, others
# the ion type of their charge class (1+ like Na or K, 2+ like Zn, Ca or Mg,
# 3+ and above like Fe3+).
ION_VW = {87: 51, 88: 52, 89: 53, 90: 54, 91: 55, 92: 56, 93: 57, 94: 58, 95: 59, 96: 60,
          97: 61, 98: 62, 99: 63}
ECEPP05_IONS = {53, 54, 55, 56, 57, 58, 59, 60, 63}


def metal_kind(element, charge, mmff):
    if mmff in ION_VW:
        vw = ION_VW[mmff]
    elif mmff in (101, 102):
        vw = 70
    elif charge == 1:
        vw = 58 if element in ("Rb", "Cs", "Tl", "Ag", "Au") else 57
    elif charge == 2:
        vw = {"Mn": 59, "Co": 59, "Ni": 59, "Cd": 59, "Hg": 59, "Pd": 59, "Sn": 60,
              "Pb": 60, "Eu": 60, "Ti": 59}.get(element, 60)
    else:
        vw = 52
    if vw in ECEPP05_IONS:
        vw5 = vw
    else:
        vw5 = 57 if charge == 1 else 60
    hd = {1: 25, 2: 26, 3: 27}.get(charge, 28)
    return (vw, vw5, 13, hd)


# (code, name, MMFF type, kind, element, carried hydrogens, description)
CODES = [
    (0, "?", 0, "none", None, 0, "unknown element"),
    (1, "h", 5, "HC", "H", 0, "hydrogen on carbon"),
    (2, "ho", 21, "HO", "H", 0, "hydrogen on an alcohol oxygen"),
    (3, "hp", 36, "HN", "H", 0, "hydrogen of an ammonium group"),
    (4, "hw", 31, "HW", "H", 0, "hydrogen of water"),
    (5, "hm", 23, "HN", "H", 0, "hydrogen on an amine nitrogen"),
    (6, "hc", 5, "HA", "H", 0, "hydrogen on the carbon between two ring nitrogens"),
    (7, "hr", 5, "HA", "H", 0, "hydrogen on an aromatic carbon"),
    (8, "hos", 33, "HO", "H", 0, "hydrogen on an oxygen bonded to sulfur"),
    (9, "ho+", 50, "HO", "H", 0, "hydrogen on an oxonium oxygen"),
    (10, "ho=", 52, "HO", "H", 0, "hydrogen on a protonated carbonyl oxygen"),
    (11, "hn", 28, "HN", "H", 0, "amide hydrogen"),
    (12, "hoc", 24, "HO", "H", 0, "hydrogen of a carboxylic or phosphoric acid"),
    (13, "hs", 71, "HS", "H", 0, "hydrogen on sulfur"),
    (14, "hni", 27, "HN", "H", 0, "hydrogen on an imine nitrogen"),
    (15, "hph", 29, "HO", "H", 0, "hydrogen of a phenol or enol"),
    (16, "hn3", 36, "HN", "H", 0, "hydrogen of the ammonium group of lysine"),
    (17, "hng", 36, "HN", "H", 0, "hydrogen of a guanidinium group"),
    (18, "hnr", 28, "HN", "H", 0, "hydrogen on an aromatic ring nitrogen"),
    (19, "hn2", 28, "HN", "H", 0, "hydrogen of a primary amide"),
    (20, "hsu", 5, "HC", "H", 0, "hydrogen on a sugar carbon"),
    (21, "ho2", 21, "HO", "H", 0, "hydrogen of a sugar hydroxyl"),
    (22, "hnb", 28, "HN", "H", 0, "amino hydrogen of a nucleobase"),
    (23, "hog", 21, "HO", "H", 0, "side-chain hydroxyl hydrogen"),
    (24, "hnt", 36, "HN", "H", 0, "hydrogen of a terminal ammonium group"),
    (48, "dw", 31, "HW", "D", 0, "deuterium of heavy water"),
    (49, "d", 5, "HC", "D", 0, "deuterium"),
    # oxygens
    (50, "O3", 6, "OH", "O", 0, "oxygen, two single bonds"),
    (51, "O3+", 49, "OH", "O", 0, "oxonium oxygen"),
    (52, "O2+", 51, "OC", "O", 0, "protonated carbonyl oxygen"),
    (53, "O5", 59, "OH", "O", 0, "oxygen of a furan ring"),
    (54, "O1-", 35, "OM", "O", 0, "oxide and alkoxide oxygen"),
    (59, "O3ar", 6, "OH", "O", 0, "ether oxygen on an aromatic ring"),
    (60, "O3h", 6, "OH", "O", 0, "alcohol oxygen"),
    (61, "O3e", 6, "OH", "O", 0, "single-bonded oxygen of an ester or acid"),
    (62, "O3ph", 6, "OH", "O", 0, "phenol oxygen"),
    (63, "O3g", 6, "OH", "O", 0, "hydroxyl oxygen of serine and threonine"),
    (64, "O3s", 6, "OH", "O", 0, "ring and hydroxyl oxygen of a sugar"),
    (65, "O3et", 6, "OH", "O", 0, "ether oxygen"),
    (66, "O3p", 6, "OH", "O", 0, "ester oxygen of a phosphate"),
    (71, "O2m", 32, "OM", "O", 0, "carboxylate oxygen"),
    (72, "O2t", 32, "OM", "O", 0, "terminal oxygen on a tetracoordinate phosphorus or sulfur"),
    (73, "O2n", 32, "OC", "O", 0, "terminal oxygen of a neutral group (nitro, N-oxide)"),
    (80, "O2", 7, "OC", "O", 0, "carbonyl oxygen"),
    (81, "o", 7, "OC", "O", 0, "peptide oxygen"),
    (82, "oac", 7, "OC", "O", 0, "carbonyl oxygen of an ester or acid"),
    (83, "oal", 7, "OC", "O", 0, "carbonyl oxygen of an aldehyde"),
    (84, "ow", 70, "OW", "O", 0, "water oxygen"),
    (85, "oh", 6, "OH", "O", 0, "hydroxyl oxygen"),
    (86, "og", 6, "OH", "O", 0, "side-chain hydroxyl oxygen"),
    (87, "oxt", 32, "OM", "O", 0, "terminal carboxylate oxygen"),
    (88, "op", 32, "OM", "O", 0, "terminal phosphate oxygen"),
    (89, "oam", 7, "OC", "O", 0, "amide oxygen"),
    (90, "ob", 7, "OC", "O", 0, "carbonyl oxygen of a nucleobase"),
    (91, "or", 6, "OH", "O", 0, "ring oxygen of a sugar"),
    # carbons
    (100, "C3", 1, "C4", "C", 0, "tetrahedral carbon"),
    (101, "C2", 2, "CR", "C", 0, "vinylic carbon"),
    (102, "C3r4", 20, "C4", "C", 0, "carbon of a four-membered ring"),
    (103, "C1", 4, "C1", "C", 0, "linear carbon"),
    (104, "C3r3", 22, "C4", "C", 0, "carbon of a three-membered ring"),
    (105, "C2r4", 30, "CR", "C", 0, "olefinic carbon of a four-membered ring"),
    (106, "C2ar", 37, "CR", "C", 0, "aromatic carbon"),
    (107, "C2gd", 57, "CR", "C", 0, "guanidinium and amidinium carbon"),
    (108, "C1n", 60, "C1", "C", 0, "isonitrile carbon"),
    (109, "C2a5", 63, "CR", "C", 0, "alpha carbon of a five-membered heteroaromatic ring"),
    (110, "C3q", 1, "C4", "C", 0, "tetrahedral carbon without hydrogen"),
    (111, "C3m", 1, "C4", "C", 0, "methyl carbon"),
    (112, "C3e", 1, "C4", "C", 0, "methylene carbon"),
    (113, "C3h", 1, "C4", "C", 0, "methine carbon"),
    (114, "C2b5", 64, "CR", "C", 0, "beta carbon of a five-membered heteroaromatic ring"),
    (115, "C25", 78, "CR", "C", 0, "carbon of a five-membered aromatic ring"),
    (116, "C2im", 80, "CR", "C", 0, "carbon between the nitrogens of an imidazolium ring"),
    (121, "c", 3, "C3", "C", 0, "peptide carbon"),
    (122, "ck", 3, "C3", "C", 0, "ketone carbon"),
    (123, "cx", 3, "C3", "C", 0, "carbon of an ester or acid"),
    (124, "ca", 1, "C4", "C", 0, "alpha carbon"),
    (125, "ch", 37, "CR", "C", 0, "aromatic carbon with hydrogen"),
    (126, "cb", 1, "C4", "C", 0, "beta carbon"),
    (127, "cco", 41, "C3", "C", 0, "carboxylate carbon"),
    (128, "cg", 1, "C4", "C", 0, "gamma carbon"),
    (129, "cd", 1, "C4", "C", 0, "delta carbon"),
    (130, "ce", 1, "C4", "C", 0, "epsilon carbon"),
    (131, "cz", 37, "CR", "C", 0, "aromatic zeta carbon"),
    (132, "cam", 3, "C3", "C", 0, "amide carbon"),
    (133, "cs", 1, "C4", "C", 0, "sugar carbon"),
    (134, "cn", 37, "CR", "C", 0, "aromatic carbon of a nucleobase"),
    (135, "cgd", 57, "CR", "C", 0, "guanidinium carbon of arginine"),
    (136, "cm", 1, "C4", "C", 0, "methyl carbon"),
    (137, "cv", 2, "CR", "C", 0, "vinylic carbon"),
    (138, "cy", 4, "C1", "C", 0, "linear carbon"),
    (139, "cf", 3, "C3", "C", 0, "formyl carbon"),
    (150, "c3u", 1, "CU3", "C", 3, "united methyl group"),
    (160, "c2u", 1, "CU2", "C", 2, "united methylene group"),
    (170, "c1u", 1, "CU1", "C", 1, "united methine group"),
    # nitrogens
    (190, "N3", 8, "N4", "N", 0, "amine nitrogen"),
    (191, "N2", 10, "NA", "N", 0, "amide nitrogen"),
    (192, "N2pr", 10, "NA", "N", 0, "amide nitrogen without hydrogen (proline)"),
    (193, "N2c0", 40, "NA", "N", 0, "enamine or aniline nitrogen without hydrogen"),
    (194, "N2c1", 40, "NA", "N", 0, "enamine or aniline nitrogen with one hydrogen"),
    (195, "N2s0", 43, "NA", "N", 0, "sulfonamide nitrogen without hydrogen"),
    (196, "N2s1", 43, "NA", "N", 0, "sulfonamide nitrogen with one hydrogen"),
    (197, "N2=", 9, "NR", "N", 0, "imine nitrogen"),
    (198, "N1", 42, "NR", "N", 0, "nitrile nitrogen"),
    (199, "N2=o", 46, "NR", "N", 0, "nitroso nitrogen"),
    (200, "N2no", 45, "NA", "N", 0, "nitro nitrogen"),
    (201, "N1az", 47, "NR", "N", 0, "terminal azide nitrogen"),
    (202, "N2so", 48, "NA", "N", 0, "divalent nitrogen bonded to sulfur"),
    (203, "N1=", 53, "NR", "N", 0, "central nitrogen of an azide or diazo group"),
    (204, "N2+", 54, "NP", "N", 0, "iminium nitrogen"),
    (205, "N2+a", 55, "NP", "N", 0, "amidinium nitrogen"),
    (206, "N2+p", 58, "NP", "N", 0, "pyridinium nitrogen"),
    (207, "N1%", 61, "NR", "N", 0, "isonitrile nitrogen"),
    (208, "N2-", 62, "NA", "N", 0, "anionic divalent nitrogen"),
    (209, "N2ox", 67, "NA", "N", 0, "sp2 N-oxide nitrogen"),
    (210, "N3ox", 68, "NP", "N", 0, "sp3 N-oxide nitrogen"),
    (211, "n", 10, "NA", "N", 0, "peptide nitrogen"),
    (212, "n2h", 10, "NA", "N", 0, "nitrogen of a primary amide"),
    (213, "n3a", 8, "N4", "N", 0, "amine nitrogen with two or three hydrogens"),
    (214, "n3b", 8, "N4", "N", 0, "amine nitrogen with one hydrogen"),
    (215, "npl", 39, "NA", "N", 0, "aromatic nitrogen with hydrogen (pyrrole type)"),
    (216, "n3c", 8, "N4", "N", 0, "amine nitrogen without hydrogen"),
    (217, "n5a", 65, "NR", "N", 0, "alpha nitrogen of a five-membered heteroaromatic ring"),
    (218, "n5b", 66, "NR", "N", 0, "beta nitrogen of a five-membered heteroaromatic ring"),
    (219, "npox", 69, "NA", "N", 0, "pyridine N-oxide nitrogen"),
    (220, "n5m", 76, "NR", "N", 0, "nitrogen of a five-membered anionic ring"),
    (221, "n5", 79, "NR", "N", 0, "nitrogen of a five-membered aromatic ring"),
    (222, "npd", 38, "NR", "N", 0, "aromatic nitrogen without hydrogen (pyridine type)"),
    (223, "nim", 81, "NP", "N", 0, "nitrogen of an imidazolium ring"),
    (224, "n2c2", 40, "NA", "N", 0, "enamine or aniline nitrogen with two hydrogens"),
    (225, "n5ax", 82, "NR", "N", 0, "N-oxide nitrogen of a five-membered ring"),
    (226, "n2s2", 43, "NA", "N", 0, "sulfonamide nitrogen with two hydrogens"),
    (227, "nb", 40, "NA", "N", 0, "amino nitrogen of a nucleobase"),
    (228, "nn", 38, "NR", "N", 0, "ring nitrogen of a nucleobase"),
    (229, "nnh", 10, "NA", "N", 0, "ring nitrogen with hydrogen of a nucleobase"),
    (230, "nt", 34, "NP", "N", 0, "terminal ammonium nitrogen"),
    (231, "nz", 34, "NP", "N", 0, "ammonium nitrogen"),
    (232, "nh", 56, "NP", "N", 0, "guanidinium nitrogen"),
    (233, "nr", 39, "NA", "N", 0, "ring nitrogen with hydrogen of tryptophan"),
    # sulfur, phosphorus, halogens and other elements
    (250, "s", 15, "S", "S", 0, "thiol and sulfide sulfur"),
    (251, "ss", 15, "S", "S", 0, "sulfur of cystine"),
    (252, "sg", 15, "S", "S", 0, "sulfur of cysteine"),
    (253, "sd", 15, "S", "S", 0, "sulfur of methionine"),
    (254, "sdb", 16, "S", "S", 0, "thione sulfur"),
    (255, "so", 17, "S", "S", 0, "sulfoxide sulfur"),
    (256, "so2", 18, "S", "S", 0, "sulfone and sulfate sulfur"),
    (257, "sth", 44, "S", "S", 0, "sulfur of a thiophene ring"),
    (258, "sm", 72, "S", "S", 0, "thiolate sulfur"),
    (259, "so2m", 73, "S", "S", 0, "sulfinate sulfur"),
    (260, "sox", 74, "S", "S", 0, "sulfinyl sulfur"),
    (261, "p", 25, "P", "P", 0, "phosphate phosphorus"),
    (262, "p3", 26, "P", "P", 0, "trivalent phosphorus"),
    (263, "pc", 75, "P", "P", 0, "phosphorus doubly bonded to carbon"),
    (264, "f", 11, "F", "F", 0, "fluorine"),
    (265, "Cl", 12, "Cl", "Cl", 0, "chlorine"),
    (266, "Br", 13, "Br", "Br", 0, "bromine"),
    (267, "i", 14, "I", "I", 0, "iodine"),
    (268, "sgu", 15, "SU", "S", 1, "cysteine sulfur with its hydrogen united"),
    (269, "Cl4", 77, "Cl", "Cl", 0, "perchlorate chlorine"),
    (270, "Si", 19, "Si", "Si", 0, "silicon"),
    (271, "b", 0, "B", "B", 0, "boron"),
    (272, "Se", 0, "Se", "Se", 0, "selenium"),
    (273, "f-", 89, "F-", "F", 0, "fluoride ion"),
    (274, "Cl-", 90, "Cl-", "Cl", 0, "chloride ion"),
    (275, "Br-", 91, "Br-", "Br", 0, "bromide ion"),
    (276, "i-", 0, "I-", "I", 0, "iodide ion"),
    (278, "sx", 15, "S", "S", 0, "sulfur of a thioester"),
    (279, "Hx", 0, "HBH", "H", 0, "hydrogen of the backbone hydrogen-bond pair"),
    (280, "Ox", 0, "HBO", "O", 0, "oxygen of the backbone hydrogen-bond pair"),
]
CODES += [(281 + k, n, t, ("metal", e, q), e, 0, "%s ion, charge %+d" % (e, q))
          for k, (n, e, q, t) in enumerate(METALS_LOW)]
CODES += [
    (298, "Me", 0, "CHEL", None, 0, "chelated metal centre"),
    (299, "x", 0, "HUGE", None, 0, "pseudo-atom"),
    (300, "v", 0, "none", None, 0, "dummy atom"),
    (301, "v", 0, "none", None, 0, "virtual atom"),
    (302, "v", 0, "none", None, 0, "first virtual atom of a molecule"),
    (303, "v", 0, "none", None, 0, "second virtual atom of a molecule"),
    (304, "v", 0, "none", None, 0, "hinge atom"),
    (305, "Du", 0, "none", None, 0, "dummy point"),
    (306, "Lp", 0, "none", None, 0, "lone pair"),
    (310, "vb", 0, "none", None, 0, "hydrogen-bond acceptor pseudo-atom"),
    (315, "Qa", 0, "none", None, 0, "pharmacophore point: acceptor"),
    (316, "Qd", 0, "none", None, 0, "pharmacophore point: donor"),
    (317, "Qm", 0, "none", None, 0, "pharmacophore point: aromatic centre"),
    (318, "Qh", 0, "none", None, 0, "pharmacophore point: hydrophobic"),
    (319, "Qp", 0, "none", None, 0, "pharmacophore point: positive"),
    (320, "Qn", 0, "none", None, 0, "pharmacophore point: negative"),
    (321, "Qx", 0, "none", None, 0, "pharmacophore point: excluded volume"),
    (322, "Qv", 0, "none", None, 0, "pharmacophore point: direction"),
]
# 333 is the chlorine copy, so the upper metals skip it.
HIGH_CODES = [c for c in range(326, 400) if c != 333]
CODES += [(HIGH_CODES[k], n, t, ("metal", e, q), e, 0, "%s ion, charge %+d" % (e, q))
          for k, (n, e, q, t) in enumerate(METALS_HIGH)]
CODES += [(333, "Cl", 12, "Cl", "Cl", 0, "chlorine (default for unrecognised atoms)")]
SIMPLE = [("Xca", "ca", "backbone point"), ("Xa", "a", "alanine"), ("Xr", "r", "arginine"),
          ("Xn", "n", "asparagine"), ("Xd", "d", "aspartate"), ("Xc", "c", "cysteine"),
          ("Xq", "q", "glutamine"), ("Xg", "e", "glutamate"), ("Xh", "h", "histidine"),
          ("Xi", "i", "isoleucine"), ("Xl", "l", "leucine"), ("Xk", "k", "lysine"),
          ("Xm", "m", "methionine"), ("Xf", "f", "phenylalanine"), ("Xp", "p", "proline"),
          ("Xs", "s", "serine"), ("Xt", "t", "threonine"), ("Xw", "w", "tryptophan"),
          ("Xy", "y", "tyrosine"), ("Xv", "v", "valine"), ("Xo", "o", "backbone oxygen point")]
CODES += [(400 + k, n, 0, ("simple", c), None, 0, "simplified chain: " + d)
          for k, (n, c, d) in enumerate(SIMPLE)]


def load_elements():
    if not os.path.exists(ELEMENTS_XML) or not os.path.exists(ISOTOPES_XML):
        print("gen_atomcodes: %s not found (package bodr)" % ELEMENTS_XML, file=sys.stderr)
        sys.exit(77)
    ns = "{http://www.xml-cml.org/schema}"
    table = {}
    for atom in ET.parse(ELEMENTS_XML).getroot().iter(ns + "atom"):
        sym = atom.get("id")
        mass = radius = None
        for s in atom.iter(ns + "scalar"):
            if s.get("dictRef") == "bo:mass":
                mass = float(s.text)
            elif s.get("dictRef") == "bo:radiusVDW":
                radius = float(s.text)
        table[sym] = (mass, radius)
    for iso in ET.parse(ISOTOPES_XML).getroot().iter(ns + "isotope"):
        if iso.get("id") == "H2":
            for s in iso.iter(ns + "scalar"):
                if s.get("dictRef") == "bo:exactMass":
                    table["D"] = (float(s.text), table["H"][1])
    return table


def kind_types(kind):
    if isinstance(kind, tuple) and kind[0] == "metal":
        return None
    if isinstance(kind, tuple) and kind[0] == "simple":
        return (SIMPLE_VW[kind[1]], 0, 1, 0)
    return KINDS[kind]


def rows(elements):
    out = []
    for code, name, mmff, kind, element, nh, desc in CODES:
        if isinstance(kind, tuple) and kind[0] == "metal":
            vw, vw5, hb, hd = metal_kind(kind[1], kind[2], mmff)
        else:
            vw, vw5, hb, hd = kind_types(kind)
        if element is None:
            weight = surface = 0.0
        else:
            mass, radius = elements[element]
            weight = mass + nh * elements["H"][0]
            surface = 4.0 * math.pi * (radius + WATER_RADIUS) ** 2
        out.append((code, mmff, vw, vw5, hb, hd, weight, surface, name, element or "-", desc))
    return out


HEADER = """\
# vekcod: atom codes
#
# Generated by tools/data/gen_atomcodes.py; do not edit by hand.
# Weights: the element's mass from %s
#   (deuterium: the exact mass of H-2; united atoms add the mass of their hydrogens).
# Surface: 4 pi (R + %.1f)^2 with R the element's van der Waals radius from the same file.
# MMFF types follow the published MMFF94 atom types (libopenbabel7 3.1.1+dfsg-9+b3,
#   /usr/share/openbabel/3.1.1/mmffdef.par and mmffprop.par); 101 and 102 are the platinum types.
# The van der Waals, ECEPP/05, hydrogen-bond and hydration type numbers are this
#   library's own classes (see tools/data/gen_atomcodes.py).
# Element: the code's element symbol, "-" for none (unknown, pseudo and virtual atoms).
#
"""


def text(elements):
    lines = [HEADER % (SOURCE, WATER_RADIUS)]
    lines.append("#   cod mmff   vw  vw5   hb   hd   weight surface name   elem description\n")
    for r in rows(elements):
        lines.append("cod %4d %4d %4d %4d %4d %4d %8.4f %7.2f %-6s %-4s %s\n" % r)
    lines.append("end\n")
    return "".join(lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Writes vekcod.txt.")
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "data", "parameters"))
    args = parser.parse_args()
    body = text(load_elements())
    codes = [c[0] for c in CODES]
    assert len(codes) == len(set(codes)) == 280, (len(codes), len(set(codes)))
    assert max(codes) == 420
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "vekcod.txt"), "w", newline="\n") as f:
        f.write(body)


if __name__ == "__main__":
    main()
