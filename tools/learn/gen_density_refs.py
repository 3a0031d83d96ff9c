#!/usr/bin/python3
"""Writes the expected answers of the density and naive Bayes tests:
scikit-learn's (python3-sklearn) KernelDensity with the Epanechnikov kernel
on the descriptors of rdkit-data's first_200.props.sdf.

Density: the AMW column as it stands (no scaling), bandwidth
s * n^-0.2 with s the sample standard deviation; the densities at 100,
150, 200, 300 and 500.

Naive Bayes: the nine descriptors z-scored (mean 0, population standard
deviation 1), class +1 when LIPINSKI_VIOLATIONS is above 0, else -1. Per
class and descriptor a one-dimensional KernelDensity with that class's
bandwidth rule (0.1 for at most two values or a vanishing width); the
decision value of each record is 2 P(+1 | x) - 1 with the class sizes as
priors and the product of the per-descriptor densities as likelihood.

Output: C++ constants for tests/learn/models/bayes_test.cpp.

Usage: gen_density_refs.py [OUT]   (standard output without OUT)
Exits 77 without scikit-learn or without rdkit-data's file.
"""
import os
import sys

try:
    import numpy as np
    from sklearn.neighbors import KernelDensity
except ImportError:
    print("gen_density_refs.py: python3-sklearn missing", file=sys.stderr)
    sys.exit(77)

SDF = "/usr/share/RDKit/Data/NCI/first_200.props.sdf"
COLUMNS = ["AMW", "NUM_HACCEPTORS", "NUM_HDONORS", "NUM_HETEROATOMS",
           "NUM_LIPINSKIHACCEPTORS", "NUM_LIPINSKIHDONORS", "NUM_RINGS",
           "NUM_ROTATABLEBONDS", "NUM_ROTATABLEBONDS_O"]
AT = [100.0, 150.0, 200.0, 300.0, 500.0]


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


def bandwidth(v):
    m = len(v)
    s = 0.1 if m <= 2 else float(np.std(v, ddof=1))
    h = s * m ** -0.2
    return 0.1 if h < 1e-100 else h


def density(train, h, at):
    kde = KernelDensity(kernel="epanechnikov", bandwidth=h, rtol=0, atol=0)
    kde.fit(np.asarray(train).reshape(-1, 1))
    return np.exp(kde.score_samples(np.asarray(at).reshape(-1, 1)))


def array(name, values):
    body = ",\n".join("  " + ", ".join("%.17g" % v for v in values[k:k + 4])
                      for k in range(0, len(values), 4))
    return "const double %s[%d] = {\n%s};\n" % (name, len(values), body)


def main():
    if not os.path.exists(SDF):
        print("gen_density_refs.py: %s missing (rdkit-data)" % SDF, file=sys.stderr)
        sys.exit(77)
    rows = list(records(SDF))
    x = np.array([[float(r[c]) for c in COLUMNS] for r in rows])
    y = np.array([1 if int(r["LIPINSKI_VIOLATIONS"].split(";")[0]) > 0 else -1 for r in rows])
    amw = x[:, 0]
    h = bandwidth(amw)
    out = ["// Written by tools/learn/gen_density_refs.py (scikit-learn %s).\n"
           % __import__("sklearn").__version__]
    out.append("const double kAmwBandwidth = %.17g;\n" % h)
    out.append(array("kAmwDensity", list(density(amw, h, AT))))

    z = (x - x.mean(axis=0)) / x.std(axis=0)
    like = {}
    for c in (1, -1):
        part = z[y == c]
        p = np.ones(len(z))
        for j in range(z.shape[1]):
            p *= density(part[:, j], bandwidth(part[:, j]), z[:, j])
        like[c] = p * len(part)
    post = like[1] / (like[1] + like[-1])
    out.append(array("kBayesDecision", list(2 * post - 1)))
    text = "".join(out)
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
