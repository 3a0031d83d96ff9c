#!/usr/bin/python3
"""Writes the expected answers of the latent-vector regression tests:
scikit-learn's (python3-sklearn) PLS and PCA on the nine NCI descriptors of
rdkit-data's first_200.props.sdf, unscaled.

Data: per record AMW, NUM_HACCEPTORS, NUM_HDONORS, NUM_HETEROATOMS,
NUM_LIPINSKIHACCEPTORS, NUM_LIPINSKIHDONORS, NUM_RINGS, NUM_ROTATABLEBONDS,
NUM_ROTATABLEBONDS_O as read; response CLOGP.

Peers:
- PLSRegression(n_components=2, scale=False): coefficients, intercept,
  fitted values, R^2 and RMSE of the fit.
- PCA(n_components=2) of the nine columns, then least squares of CLOGP on
  the two component scores: the coefficients mapped back to the columns.
- PCA(n_components=3, svd_solver='full') of the eight count columns (all
  but AMW): explained-variance ratios, and numpy's U (the unit score
  vectors) of the centred matrix, each column signed so that its largest
  entry in magnitude is positive.

Output: C++ constants for tests/learn/models/regression_test.cpp.
Usage: gen_pls_refs.py [OUT]   (standard output without OUT)
Exits 77 without scikit-learn or without rdkit-data's file.
"""
import os
import sys
import warnings

warnings.simplefilter("ignore", FutureWarning)

try:
    import numpy as np
    from sklearn.cross_decomposition import PLSRegression
    from sklearn.decomposition import PCA
except ImportError:
    print("gen_pls_refs.py: python3-sklearn missing", file=sys.stderr)
    sys.exit(77)

SDF = "/usr/share/RDKit/Data/NCI/first_200.props.sdf"
COLUMNS = ["AMW", "NUM_HACCEPTORS", "NUM_HDONORS", "NUM_HETEROATOMS",
           "NUM_LIPINSKIHACCEPTORS", "NUM_LIPINSKIHDONORS", "NUM_RINGS",
           "NUM_ROTATABLEBONDS", "NUM_ROTATABLEBONDS_O"]


def records(path):
    rec = {}
    name = None
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("$$$$"):
                yield rec
                rec = {}
                name = None
            elif line.startswith(">"):
                a = line.find("<")
                b = line.find(">", a)
                name = line[a + 1:b]
            elif name is not None:
                rec[name] = line
                name = None


def array(name, values, per_line=4):
    out = ["const double %s[%d] = {" % (name, len(values))]
    for i in range(0, len(values), per_line):
        out.append("  " + ", ".join("%.17g" % v for v in values[i:i + per_line]) + ",")
    out.append("};")
    return "\n".join(out)


def main():
    if not os.path.exists(SDF):
        print("gen_pls_refs.py: rdkit-data's %s missing" % SDF, file=sys.stderr)
        return 77
    recs = list(records(SDF))
    x = np.array([[float(r[c]) for c in COLUMNS] for r in recs])
    y = np.array([float(r["CLOGP"]) for r in recs])

    pls = PLSRegression(n_components=2, scale=False).fit(x, y)
    fit = pls.predict(x).ravel()
    coef = np.asarray(pls.coef_).ravel()
    bias = float(np.mean(y) - np.dot(coef, x.mean(axis=0)))
    r2 = 1 - np.sum((y - fit) ** 2) / np.sum((y - y.mean()) ** 2)
    rmse = float(np.sqrt(np.mean((y - fit) ** 2)))

    pca = PCA(n_components=2).fit(x)
    s = pca.transform(x)
    a = np.column_stack([s, np.ones(len(y))])
    sol, *_ = np.linalg.lstsq(a, y, rcond=None)
    pcr = pca.components_.T.dot(sol[:2])
    pcr_bias = float(np.mean(y) - np.dot(pcr, x.mean(axis=0)))

    counts = x[:, 1:]
    pc3 = PCA(n_components=3, svd_solver="full").fit(counts)
    c = counts - counts.mean(axis=0)
    u = np.linalg.svd(c, full_matrices=False)[0][:, :3]
    for k in range(3):
        if u[np.argmax(np.abs(u[:, k])), k] < 0:
            u[:, k] = -u[:, k]

    out = ["// Written by tools/learn/gen_pls_refs.py (scikit-learn %s)." % __import__("sklearn").__version__]
    out.append(array("kPlsWeights", coef))
    out.append("const double kPlsBias = %.17g;" % bias)
    out.append("const double kPlsR2 = %.17g;" % r2)
    out.append("const double kPlsRmse = %.17g;" % rmse)
    out.append(array("kPlsFitted", fit))
    out.append(array("kPcrWeights", pcr))
    out.append("const double kPcrBias = %.17g;" % pcr_bias)
    out.append(array("kPcaRatios", pc3.explained_variance_ratio_))
    out.append(array("kPcaScores", u.T.ravel()))
    text = "\n".join(out) + "\n"
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
