#!/usr/bin/env python3
"""Writes the residue comparison matrix text of the program.

    gen_compmatrix.py [--out DIR]

writes vekcmp.txt into DIR (default: data/parameters of this repository)
from the published Gonnet 1992 matrix: the upper triangle in the order of
the ruler below, with a row and column X (-0.2 with itself, -0.1 with every
other letter) added, the score statistics, and the gap statistics of the
matrix. A missing source file ends the run with status 77 and one line on
standard error, before anything is written.
"""

import argparse
import os
import sys

PACKAGE = "python3-biopython"
VERSION = "1.80+dfsg-4+b1"
SOURCE = "/usr/lib/python3/dist-packages/Bio/Align/substitution_matrices/data/GONNET1992"
SOURCE_NAME = "Bio/Align/substitution_matrices/data/GONNET1992"

RULER = "X C S T P A G N D E Q H R K M I L V F Y W".split()
X_SELF, X_OTHER = -0.2, -0.1

# Lambda, K and H of the matrix's score statistics.
LAMBDA_K_H = "1.025 0.0865 0.190"

# Gap statistics per gap opening and extension: c9 + c10 L is the expected
# score of two unrelated sequences whose shorter one has L residues, c11 +
# c12 L its standard deviation; these are the calibration of the engine's
# statistics table for this matrix. c1 to c8 are carried with a record but
# used by nothing, and are not calibrated here (0).
GAPS = [
    (1.6, 0.1, 2.088, 0.11, 1.872, 0.0085),
    (1.6, 0.15, 2.239, 0.096, 1.809, 0.0076),
    (2.0, 0.1, 2.31, 0.08, 1.722, 0.0072),
    (2.0, 0.15, 2.524, 0.067, 1.671, 0.0065),
    (2.4, 0.1, 2.577, 0.057, 1.606, 0.0062),
    (2.4, 0.15, 2.819, 0.046, 1.57, 0.0056),
    (2.8, 0.1, 2.849, 0.039, 1.526, 0.0053),
    (2.8, 0.15, 3.083, 0.031, 1.507, 0.0046),
]


def fail(message):
    sys.stderr.write("gen_compmatrix.py: %s\n" % message)
    sys.exit(1)


def read_matrix():
    """The published matrix as a map of letter pairs to the score words."""
    rows = []
    with open(SOURCE, encoding="ascii") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            rows.append(line.split())
    columns = rows[0]
    scores = {}
    for words in rows[1:]:
        if len(words) != len(columns) + 1:
            fail("row %s: %d scores, %d wanted" % (words[0], len(words) - 1, len(columns)))
        for c, w in zip(columns, words[1:]):
            try:
                scores[words[0], c] = float(w)
            except ValueError:
                fail("row %s: %r is not a number" % (words[0], w))
    for a in RULER[1:]:
        for b in RULER[1:]:
            if (a, b) not in scores:
                fail("no score for %s %s" % (a, b))
            if scores[a, b] != scores[b, a]:
                fail("scores of %s %s and %s %s differ" % (a, b, b, a))
    for a in RULER:
        scores["X", a] = scores[a, "X"] = X_OTHER
    scores["X", "X"] = X_SELF
    return scores


def text(scores):
    diagonal = sorted((scores[a, a], a) for a in RULER[1:])
    out = [
        "# vekcmp: the residue comparison matrix gonnet with its gap and score",
        "# statistics. Each matrix starts at its ruler line; its upper triangle",
        "# follows, one row per line, the row's letter after its scores.",
        "#",
        "# Source: Debian package %s %s," % (PACKAGE, VERSION),
        "#   %s" % SOURCE_NAME,
        "#",
        "# Written by tools/data/gen_compmatrix.py: the published scores in the",
        "# ruler's order, with the row and column X added (%.1f with itself, %.1f" % (X_SELF, X_OTHER),
        "# with every other letter). The gap records give gap opening, gap",
        "# extension, c1 to c8 (not calibrated: 0), then c9 c10 (expected score of",
        "# unrelated sequences, c9 + c10 L) and c11 c12 (its deviation, c11 + c12 L).",
        "#",
        "#LAMBDA_K_H %s" % LAMBDA_K_H,
    ]
    for o, e, c9, c10, c11, c12 in GAPS:
        out.append("#MATGAP gonnet %.2f %.2f  %.2f %.4f %.2f %.4f  %.2f %.4f %.2f %.4f  %.3f %.4f %.3f %.4f"
                   % (o, e, 0, 0, 0, 0, 0, 0, 0, 0, c9, c10, c11, c12))
    out += [
        "# letters: %s (%d)" % (" ".join(RULER), len(RULER)),
        "# diagonal: %.1f (%s) to %.1f (%s)" % (diagonal[0][0], diagonal[0][1], diagonal[-1][0], diagonal[-1][1]),
        "# B and Z are not given: the reader makes them from D, N and E, Q",
    ]
    out.append("".join("%5s" % a for a in RULER) + "  ..")
    for i, a in enumerate(RULER):
        row = " " * (5 * i) + "".join("%5.1f" % scores[a, b] for b in RULER[i:])
        out.append(row + "  " + a)
    return out


def main():
    parser = argparse.ArgumentParser(description="Writes the residue comparison matrix text.")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "data", "parameters"),
                        help="folder of the texts (default: data/parameters)")
    args = parser.parse_args()
    if not os.path.isfile(SOURCE):
        sys.stderr.write("gen_compmatrix.py: source %s missing (Debian package %s)\n" % (SOURCE, PACKAGE))
        sys.exit(77)
    lines = text(read_matrix())
    for line in lines:
        if line.startswith("#") and ".." in line:
            fail("a comment holds a ruler mark: %s" % line)
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "vekcmp.txt"), "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
