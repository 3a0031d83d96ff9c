#!/usr/bin/env python3
"""Writes the MMFF94 parameter texts of the program from the published files.

    gen_mmff.py [--out DIR]

writes mmffbst.txt, mmffbbt.txt, mmfftot.txt, mmffvwt.txt and vekbci.txt
into DIR (default: data/parameters of this repository). Each data line of a
source file becomes one record line of the text, its numbers copied as they
are printed in the file; the files' comments and their column of source
marks are not carried over. A missing source file ends the run with status
77 and one line on standard error, before anything is written.
"""

import argparse
import os
import sys

PACKAGE = "libopenbabel7"
VERSION = "3.1.1+dfsg-9+b3"
SOURCE_DIR = "/usr/share/openbabel/3.1.1"
SOURCES = ["mmffbond.par", "mmffang.par", "mmffs_tor.par", "mmffs_oop.par",
           "mmffvdw.par", "mmffpbci.par", "mmffchg.par"]

# The platinum types that the typing rules give to four- and six-coordinate
# platinum have no published van der Waals row. Platinum that is neither
# falls back on the iron rule, so the substitutes are the iron ion rows:
# six-coordinate platinum (101) takes the row of FE+3 (type 88), four-
# coordinate platinum (102) that of FE+2 (type 87). N, A and G are those
# every transition-metal ion of the published set shares (6, 4, 1.4), and
# neither type is a donor or an acceptor.
PLATINUM = [(101, 88, "PT"), (102, 87, "PT")]


def fail(message):
    sys.stderr.write("gen_mmff.py: %s\n" % message)
    sys.exit(1)


def number(word, kind, where):
    try:
        kind(word)
    except ValueError:
        fail("%s: %r is not a number" % (where, word))
    return word


def data_lines(name, first_numbers):
    """The data lines of a source file as lists of its first number words
    (comment lines begin with "*", the end mark is "$")."""
    path = os.path.join(SOURCE_DIR, name)
    rows = []
    with open(path, encoding="ascii") as f:
        for k, line in enumerate(f, 1):
            words = line.split()
            if not words or line.startswith("*") or line.startswith("$"):
                continue
            if len(words) < len(first_numbers):
                fail("%s line %d: %d fields, %d wanted" % (name, k, len(words), len(first_numbers)))
            where = "%s line %d" % (name, k)
            rows.append([number(w, t, where) for w, t in zip(words, first_numbers)])
    return rows


def header(text, lines, sources, made):
    out = ["%s %s" % (PREFIX[text], t) if t else PREFIX[text] for t in lines]
    out.append(PREFIX[text])
    out.append("%s Source: Debian package %s %s," % (PREFIX[text], PACKAGE, VERSION))
    for s in sources:
        out.append("%s   %s/%s" % (PREFIX[text], SOURCE_DIR, s))
    out.append(PREFIX[text])
    for t in made:
        out.append("%s %s" % (PREFIX[text], t))
    out.append(PREFIX[text])
    return out


# Comment marks by reader: the covalent and charge readers skip "#" lines,
# the van der Waals reader takes every line but those beginning "*".
PREFIX = {"mmffbst": "#", "mmffbbt": "#", "mmfftot": "#", "mmffvwt": "*", "vekbci": "#"}

MADE = ["Written by tools/data/gen_mmff.py: one record per data line of each",
        "file, in the file's order, with the numbers as printed there; the",
        "files' comments and their source column are left out."]


def aligned(keyword, rows, widths):
    out = []
    for r in rows:
        cells = [w.rjust(n) for w, n in zip(r, widths)]
        out.append((keyword + " " if keyword else "") + " ".join(cells))
    return out


def mmffbst():
    rows = data_lines("mmffbond.par", [int, int, int, float, float])
    lines = header("mmffbst", [
        "mmffbst: MMFF94 bond stretching parameters.",
        "bstm <bond class> <MMFF type 1> <MMFF type 2> <kb, md/A> <r0, A>"],
        ["mmffbond.par"], MADE)
    return lines + aligned("bstm", rows, [1, 3, 3, 8, 7]), len(rows)


def mmffbbt():
    rows = data_lines("mmffang.par", [int, int, int, int, float, float])
    lines = header("mmffbbt", [
        "mmffbbt: MMFF94 angle bending parameters.",
        "bbtm <angle class> <type 1> <central type> <type 3> <ka, md/A/rad^2> <theta0, degrees>"],
        ["mmffang.par"], MADE)
    return lines + aligned("bbtm", rows, [1, 3, 3, 3, 7, 8]), len(rows)


def mmfftot():
    tor = data_lines("mmffs_tor.par", [int, int, int, int, int, float, float, float])
    oop = data_lines("mmffs_oop.par", [int, int, int, int, float])
    lines = header("mmfftot", [
        "mmfftot: MMFF94s torsion parameters, then MMFF94s out-of-plane bending.",
        "totm <torsion class> <type 1> <type 2> <type 3> <type 4> <V1> <V2> <V3> (kcal/mol)",
        "oopm <type 1> <central type> <type 3> <type 4> <koop, md/A/rad^2>"],
        ["mmffs_tor.par", "mmffs_oop.par"], MADE)
    lines += aligned("totm", tor, [1, 3, 3, 3, 3, 7, 7, 7])
    lines.append("#")
    lines += aligned("oopm", oop, [3, 3, 3, 3, 7])
    return lines, (len(tor), len(oop))


def mmffvwt():
    rows = []
    rules = None
    path = os.path.join(SOURCE_DIR, "mmffvdw.par")
    with open(path, encoding="ascii") as f:
        names = None
        for k, line in enumerate(f, 1):
            words = line.split()
            if line.startswith("*"):
                # The values of the combination rules: the comment line
                # below the one naming them.
                if names and rules is None:
                    rules = [number(w, float, "mmffvdw.par line %d" % k) for w in words[1:6]]
                names = words[1:6] == ["power", "B", "Beta", "DARAD", "DAEPS"]
                continue
            if not words or line.startswith("$"):
                continue
            where = "mmffvdw.par line %d" % k
            if len(words) < 7 or words[5] not in ("A", "D", "-"):
                fail("%s: not a type line" % where)
            rows.append([number(words[0], int, where)] +
                        [number(w, float, where) for w in words[1:5]] + words[5:7])
    if not rules or len(rules) != 5:
        fail("mmffvdw.par: no values of the combination rules")
    by_type = {int(r[0]): r for r in rows}
    for t, like, symbol in PLATINUM:
        if t in by_type or like not in by_type:
            fail("mmffvdw.par: platinum type %d cannot be derived" % t)
        rows.append([str(t)] + by_type[like][1:6] + [symbol])
    lines = header("mmffvwt", [
        "mmffvwt: MMFF94 van der Waals parameters.",
        "The first other line: power, B, Beta, DARAD, DAEPS of the combination rules.",
        "Then: <type> <alpha> <N> <A> <G> <donor D, acceptor A or -> <symbol>"],
        ["mmffvdw.par"],
        ["Written by tools/data/gen_mmff.py: one record per data line of the",
         "file, in the file's order, with the numbers as printed there; the",
         "file's comments and its source column are left out. The file gives",
         "the values of the combination rules in a comment; here they are the",
         "first line that is not a comment.",
         "Types 101 and 102 (platinum, six- and four-coordinate) are not",
         "published: they take the rows of FE+3 and FE+2 (types 88 and 87), the",
         "ions whose typing rule platinum falls back on; N 6, A 4 and G 1.4 are",
         "shared by all transition-metal ions of the set, and neither platinum",
         "type is a donor or an acceptor."])
    lines.append(" ".join(rules))
    lines += aligned("", rows, [3, 6, 6, 6, 6, 1, 0])
    return lines, len(rows)


def vekbci():
    pbci = data_lines("mmffpbci.par", [int, int, float, float])
    bci = data_lines("mmffchg.par", [int, int, int, float])
    lines = header("vekbci", [
        "vekbci: MMFF94 partial bond charge increments and formal-charge",
        "adjustment factors, then the bond charge increments.",
        "pbci <ignored 0> <MMFF type> <partial bond charge increment> <adjustment factor>",
        "<bond class> <type i> <type j> <bond charge increment>"],
        ["mmffpbci.par", "mmffchg.par"], MADE)
    lines += aligned("pbci", pbci, [1, 3, 7, 7])
    lines.append("#")
    lines += aligned("", bci, [1, 3, 3, 8])
    return lines, (len(pbci), len(bci))


def main():
    parser = argparse.ArgumentParser(description="Writes the MMFF94 parameter texts.")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "data", "parameters"),
                        help="folder of the texts (default: data/parameters)")
    args = parser.parse_args()
    for s in SOURCES:
        path = os.path.join(SOURCE_DIR, s)
        if not os.path.isfile(path):
            sys.stderr.write("gen_mmff.py: source %s missing (Debian package %s)\n" % (path, PACKAGE))
            sys.exit(77)
    texts = {}
    for name, make in [("mmffbst", mmffbst), ("mmffbbt", mmffbbt), ("mmfftot", mmfftot),
                       ("mmffvwt", mmffvwt), ("vekbci", vekbci)]:
        texts[name], _ = make()
    os.makedirs(args.out, exist_ok=True)
    for name, lines in texts.items():
        with open(os.path.join(args.out, name + ".txt"), "w", encoding="ascii", newline="\n") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
