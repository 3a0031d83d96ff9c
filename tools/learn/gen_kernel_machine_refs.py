#!/usr/bin/python3
"""Writes the expected answers of the kernel-machine tests: scikit-learn's
(python3-sklearn) two-class and regression machines on the nine NCI
descriptors of rdkit-data's first_200.props.sdf.

Data: per record AMW, NUM_HACCEPTORS, NUM_HDONORS, NUM_HETEROATOMS,
NUM_LIPINSKIHACCEPTORS, NUM_LIPINSKIHDONORS, NUM_RINGS, NUM_ROTATABLEBONDS,
NUM_ROTATABLEBONDS_O, each column z-scored (mean 0, population standard
deviation 1). Class +1 when LIPINSKI_VIOLATIONS (the number before ";") is
above 0, else -1. Response: CLOGP.

Machines: SVC(C=1, gamma=ln(10)/9, tol=1e-3) and SVR(C=1, epsilon=0.4,
gamma=ln(10)/9, tol=1e-3), radial kernel, no shrinking.

Output: C++ constant arrays (the decision values and the regression
predictions of the 200 records, the support-vector count) for
tests/learn/models/svmpeer_test.cpp.

Usage: gen_kernel_machine_refs.py [OUT]   (standard output without OUT)
Exits 77 without scikit-learn or without rdkit-data's file.
"""
import math
import os
import sys

try:
    import numpy as np
    from sklearn.svm import SVC, SVR
except ImportError:
    print("gen_kernel_machine_refs.py: python3-sklearn missing", file=sys.stderr)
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
                rec[name] = line.strip()
                name = None


def data():
    rows = list(records(SDF))
    x = np.array([[float(r[c]) for c in COLUMNS] for r in rows])
    x = (x - x.mean(axis=0)) / x.std(axis=0)
    y = np.array([1 if int(r["LIPINSKI_VIOLATIONS"].split(";")[0]) > 0 else -1 for r in rows])
    z = np.array([float(r["CLOGP"]) for r in rows])
    return x, y, z


def array(name, values):
    body = ",\n".join("  " + ", ".join("%.6f" % v for v in values[k:k + 6])
                      for k in range(0, len(values), 6))
    return "const double %s[%d] = {\n%s};\n" % (name, len(values), body)


def main():
    if not os.path.exists(SDF):
        print("gen_kernel_machine_refs.py: %s missing (rdkit-data)" % SDF, file=sys.stderr)
        sys.exit(77)
    x, y, z = data()
    gamma = math.log(10.0) / 9
    c = SVC(C=1, gamma=gamma, tol=1e-3, shrinking=False).fit(x, y)
    r = SVR(C=1, epsilon=0.4, gamma=gamma, tol=1e-3, shrinking=False).fit(x, z)
    out = ["// Written by tools/learn/gen_kernel_machine_refs.py (scikit-learn %s).\n"
           % __import__("sklearn").__version__]
    out.append("const int kPeerSupportVectors = %d;\n" % len(c.support_))
    out.append("const int kPeerRegressionSupportVectors = %d;\n" % len(r.support_))
    out.append(array("kPeerDecision", list(c.decision_function(x))))
    out.append(array("kPeerRegression", list(r.predict(x))))
    text = "".join(out)
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
