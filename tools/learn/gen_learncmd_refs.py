#!/usr/bin/python3
"""Writes the expected answers of the learn and predict command tests:
scikit-learn's (python3-sklearn) figures on the descriptors of rdkit-data's
first_200.props.sdf, the nine NCI descriptors as they stand (AMW ...
NUM_ROTATABLEBONDS_O) and CLOGP.

PLS: PLSRegression(2, scale=False) fitted on all 200 records; its fitted
values at rows 0, 1, 2, 99 and 199 (tests/learn/models/predictcmd_test.cpp),
the squared correlation and the root mean square error of the fit (R_out
entries 0 and 2 of tests/learn/models/learncmd_test.cpp).

Density: KernelDensity(kernel="epanechnikov") of the AMW column at the
bandwidth s * n^-0.2, s the sample standard deviation; the densities at
100, 200, 300, 400 and 500 (learncmd_test.cpp).

Usage: gen_learncmd_refs.py [OUT]   (standard output without OUT)
Exits 77 without scikit-learn or without rdkit-data's file.
"""
import os
import sys

try:
    import numpy as np
    from sklearn.cross_decomposition import PLSRegression
    from sklearn.neighbors import KernelDensity
except ImportError:
    print("gen_learncmd_refs.py: python3-sklearn missing", file=sys.stderr)
    sys.exit(77)

PATH = "/usr/share/RDKit/Data/NCI/first_200.props.sdf"
COLUMNS = ["AMW", "NUM_HACCEPTORS", "NUM_HDONORS", "NUM_HETEROATOMS", "NUM_LIPINSKIHACCEPTORS",
           "NUM_LIPINSKIHDONORS", "NUM_RINGS", "NUM_ROTATABLEBONDS", "NUM_ROTATABLEBONDS_O"]


def records():
    out, rec, key = [], {}, None
    with open(PATH) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("$$$$"):
                out.append(rec)
                rec, key = {}, None
            elif line.startswith(">"):
                key = line.split("<")[1].split(">")[0]
            elif key:
                rec[key] = line
                key = None
    return out


def main():
    if not os.path.exists(PATH):
        print("gen_learncmd_refs.py: %s missing (package rdkit-data)" % PATH, file=sys.stderr)
        sys.exit(77)
    recs = records()
    x = np.array([[float(r[c]) for c in COLUMNS] for r in recs])
    y = np.array([float(r["CLOGP"]) for r in recs])
    fitted = PLSRegression(2, scale=False).fit(x, y).predict(x).ravel()
    r2 = np.corrcoef(fitted, y)[0, 1] ** 2
    rmse = np.sqrt(np.mean((fitted - y) ** 2))
    amw = x[:, 0]
    h = np.std(amw, ddof=1) * len(amw) ** -0.2
    at = np.array([100.0, 200.0, 300.0, 400.0, 500.0])
    dens = np.exp(KernelDensity(kernel="epanechnikov", bandwidth=h).fit(amw[:, None]).score_samples(at[:, None]))
    lines = ["// PLSRegression(2, scale=False) of CLOGP: R2 %r, RMSE %r" % (r2, rmse),
             "const struct { int row; double value; } kPlsFitted[] = {" +
             ", ".join("{%d, %r}" % (i, fitted[i]) for i in (0, 1, 2, 99, 199)) + "};",
             "// KernelDensity of AMW at 100, 200, 300, 400, 500",
             "const double kAmwDensity[5] = {" + ", ".join(repr(v) for v in dens) + "};"]
    text = "\n".join(lines) + "\n"
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


main()
