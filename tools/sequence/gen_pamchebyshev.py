#!/usr/bin/env python3
"""Writes the Chebyshev set of the Dayhoff substitution model.

    gen_pamchebyshev.py [--out FILE] [--check]

writes FILE (default: engine/sequence/align/pamchebyshev_data.cpp of this
repository): K matrices C_k of 20 x 20 coefficients, amino acids in the
order ARNDCQEGHILKMFPSTWYV, such that for 0 <= t <= 1000 PAM

    P(t)[i][j] = C_0[i][j] / 2 + sum_k C_k[i][j] T_k(x),  x = (2t - 1000) / 1000,

is the probability that amino acid i becomes j after t PAM units.

No Debian package ships the PAM 1 mutation probability matrix itself, so
it is derived from the published Dayhoff 250 PAM log-odds matrix (MDM78,
Dayhoff, Schwartz and Orcutt 1978, as shipped by python3-biopython):

1. The odds R[i][j] = 10^S[i][j] are symmetric; the frequencies f solve
   R f = 1, so that M250[i][j] = f[j] R[i][j] has rows summing to 1 and f
   (normalised) is its stationary distribution.
2. The rate matrix Q = log(M250) / 250 comes from the eigen decomposition
   of the symmetric form sqrt(f_i f_j) R[i][j]; negative off-diagonal
   rates (rounding of the published scores) are set to 0 in both
   directions and the diagonal set to minus the row sum.
3. Q is scaled so that one PAM changes exactly 1 % of the residues,
   1 - sum_i f_i exp(Q)[i][i] = 0.01: exp(Q) is the PAM 1 matrix, and
   P(t) = exp(Q t) = PAM1^t.
4. P(t) is sampled at 128 Chebyshev nodes of [0, 1000]; the coefficients
   are kept up to the first term whose entries all stay below 1e-14 (the
   rest is rounding noise of the eigenvectors, about 1e-15).

With --check the run also prints how well the model reproduces the
engine's table of PAM distances for observed differences. A missing source
file ends the run with status 77 before anything is written.
"""

import argparse
import math
import os
import sys

PACKAGE = "python3-biopython"
SOURCE = "/usr/lib/python3/dist-packages/Bio/Align/substitution_matrices/data/MDM78"
ORDER = "ARNDCQEGHILKMFPSTWYV"
NODES = 128
TINY = 1e-14


def read_scores():
    rows = []
    with open(SOURCE, encoding="ascii") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            rows.append(line.split())
    cols = rows[0]
    table = {}
    for r in rows[1:]:
        for c, v in zip(cols, r[1:]):
            table[(r[0], c)] = float(v)
    return [[table[(a, b)] for b in ORDER] for a in ORDER]


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for k in range(n):
        p = max(range(k, n), key=lambda i: abs(m[i][k]))
        m[k], m[p] = m[p], m[k]
        for i in range(k + 1, n):
            q = m[i][k] / m[k][k]
            for j in range(k, n + 1):
                m[i][j] -= q * m[k][j]
    x = [0.0] * n
    for i in reversed(range(n)):
        x[i] = (m[i][n] - sum(m[i][j] * x[j] for j in range(i + 1, n))) / m[i][i]
    return x


def jacobi(a):
    """Eigenvalues and eigenvector columns of a symmetric matrix."""
    n = len(a)
    a = [row[:] for row in a]
    v = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    for _ in range(100):
        off = sum(a[i][j] ** 2 for i in range(n) for j in range(n) if i != j)
        if off < 1e-30:
            break
        for p in range(n):
            for q in range(p + 1, n):
                if abs(a[p][q]) < 1e-300:
                    continue
                theta = (a[q][q] - a[p][p]) / (2 * a[p][q])
                t = (1 if theta >= 0 else -1) / (abs(theta) + math.sqrt(theta * theta + 1))
                c = 1 / math.sqrt(t * t + 1)
                s = t * c
                for k in range(n):
                    akp, akq = a[k][p], a[k][q]
                    a[k][p], a[k][q] = c * akp - s * akq, s * akp + c * akq
                for k in range(n):
                    apk, aqk = a[p][k], a[q][k]
                    a[p][k], a[q][k] = c * apk - s * aqk, s * apk + c * aqk
                for k in range(n):
                    vkp, vkq = v[k][p], v[k][q]
                    v[k][p], v[k][q] = c * vkp - s * vkq, s * vkp + c * vkq
    return [a[i][i] for i in range(n)], v


class Model:
    """P(t) = exp(Q t) of a reversible rate matrix Q with frequencies f."""

    def __init__(self, q, f):
        n = len(f)
        self.f = f
        sym = [[math.sqrt(f[i] / f[j]) * q[i][j] for j in range(n)] for i in range(n)]
        sym = [[(sym[i][j] + sym[j][i]) / 2 for j in range(n)] for i in range(n)]
        self.mu, self.w = jacobi(sym)

    def p(self, t):
        n = len(self.f)
        e = [math.exp(m * t) for m in self.mu]
        out = []
        for i in range(n):
            wi = self.w[i]
            row = []
            for j in range(n):
                wj = self.w[j]
                s = sum(wi[k] * wj[k] * e[k] for k in range(n))
                row.append(s * math.sqrt(self.f[j] / self.f[i]))
            out.append(row)
        return out

    def change(self, t):
        p = self.p(t)
        return 1 - sum(self.f[i] * p[i][i] for i in range(len(self.f)))


def build_model():
    s = read_scores()
    n = len(ORDER)
    r = [[10 ** s[i][j] for j in range(n)] for i in range(n)]
    f = solve(r, [1.0] * n)
    if min(f) <= 0:
        sys.exit("gen_pamchebyshev.py: the frequencies of the matrix are not all positive")
    total = sum(f)
    # sqrt(f_i f_j) R_ij is M250 in symmetric form; its logarithm / 250 is
    # the symmetric form of the rate matrix.
    lam, v = jacobi([[math.sqrt(f[i] * f[j]) * r[i][j] for j in range(n)] for i in range(n)])
    if min(lam) <= 0:
        sys.exit("gen_pamchebyshev.py: M250 has an eigenvalue <= 0")
    mu = [math.log(x) / 250 for x in lam]
    q = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(n):
            b = sum(v[i][k] * v[j][k] * mu[k] for k in range(n))
            q[i][j] = b * math.sqrt(f[j] / f[i])
    for i in range(n):
        for j in range(n):
            if i != j and (q[i][j] < 0 or q[j][i] < 0):
                q[i][j] = 0.0
    for i in range(n):
        q[i][i] = -sum(q[i][j] for j in range(n) if j != i)
    freq = [x / total for x in f]
    model = Model(q, freq)
    # One PAM: 1 % of the residues changed.
    lo, hi = 0.5, 2.0
    for _ in range(200):
        mid = (lo + hi) / 2
        if model.change(mid) < 0.01:
            lo = mid
        else:
            hi = mid
    scale = (lo + hi) / 2
    q = [[x * scale for x in row] for row in q]
    return Model(q, freq), scale


def chebyshev(model):
    n = len(ORDER)
    samples = []
    for m in range(NODES):
        theta = math.pi * (m + 0.5) / NODES
        samples.append((theta, model.p(500 * (1 + math.cos(theta)))))
    coeffs = []
    for k in range(NODES):
        c = [[0.0] * n for _ in range(n)]
        for theta, p in samples:
            w = math.cos(k * theta)
            for i in range(n):
                for j in range(n):
                    c[i][j] += p[i][j] * w
        c = [[x * 2 / NODES for x in row] for row in c]
        coeffs.append(c)
    k = 1
    while k < NODES and max(abs(x) for row in coeffs[k] for x in row) >= TINY:
        k += 1
    return coeffs[:k]


TPAM = [0, 0.999851, 2.0107, 3.03279, 4.06635, 5.11162, 6.16897, 7.23853, 8.32064, 9.41559,
        10.5237, 11.6452, 12.7805, 13.9298, 15.0936, 16.2722, 17.4659, 18.6752, 19.9004, 21.142,
        22.4003, 23.6759, 24.969, 26.2805, 27.6106, 28.9598, 30.3288, 31.7181, 33.1282, 34.5599,
        36.0136, 37.4902, 38.9903, 40.5147, 42.064, 43.6392, 45.2411, 46.8704, 48.5283, 50.2157,
        51.9335, 53.6828, 55.4651, 57.2811, 59.1323, 61.0201, 62.9457, 64.9108, 66.917, 68.9658,
        71.0591, 73.1988, 75.3869, 77.6256, 79.9172, 82.2641, 84.669, 87.1346, 89.664, 92.2606,
        94.9276, 97.6691, 100.489, 103.392, 106.382, 109.465, 112.647, 115.934, 119.333, 122.851,
        126.496, 130.278, 134.207, 138.295, 142.553, 146.996, 151.64, 156.504, 161.608, 166.976,
        172.635, 178.617, 184.959, 191.705, 198.908, 206.628, 214.944, 223.948, 233.759, 244.526,
        256.443, 269.768, 284.856, 302.211, 322.579, 347.139, 377.907, 418.742, 478.585, 587.352]


def write(path, coeffs, scale):
    lines = [
        "// The Chebyshev set of the Dayhoff substitution model over 0 to 1000 PAM,",
        "// written by tools/sequence/gen_pamchebyshev.py from %s" % SOURCE,
        "// (package %s; the derivation is described in the generator)." % PACKAGE,
        "// Do not edit: rerun the generator.",
        '#include "engine/sequence/align/pamchebyshev.h"',
        "",
        "const int kPamChebyshevTerms = %d;" % len(coeffs),
        "// Rate scale applied to log(M250) / 250 so that one PAM changes 1 %%: %.9f." % scale,
        "const double kPamChebyshev[][20][20] = {",
    ]
    for c in coeffs:
        lines.append("    {")
        for row in c:
            lines.append("        {" + ", ".join("%.15g" % x for x in row) + "},")
        lines.append("    },")
    lines.append("};")
    text = "\n".join(lines) + "\n"
    with open(path, "w", encoding="ascii") as f:
        f.write(text)


def main():
    top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(top, "engine", "sequence", "pamchebyshev_data.cpp"))
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    if not os.path.exists(SOURCE):
        sys.stderr.write("gen_pamchebyshev.py: %s missing (package %s)\n" % (SOURCE, PACKAGE))
        sys.exit(77)
    model, scale = build_model()
    coeffs = chebyshev(model)
    write(args.out, coeffs, scale)
    if args.check:
        worst = 0
        for p in range(1, 100):
            d = model.change(TPAM[p]) * 100 - p
            worst = max(worst, abs(d))
            if p % 10 == 0 or p in (1, 5, 95, 99):
                print("tPAM[%d] = %g PAM: model difference %.3f %%" % (p, TPAM[p], p + d))
        print("largest departure from the table: %.3f %%; %d terms" % (worst, len(coeffs)))
        print("frequencies:", " ".join("%s %.4f" % (a, x) for a, x in zip(ORDER, model.f)))


if __name__ == "__main__":
    main()
