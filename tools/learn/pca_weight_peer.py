#!/usr/bin/python3
"""Writes the expected answers of the make pca and make weight tests
(tests/learn/cluster/makepca_test.cpp) for its fixed 8 x 4 table.

PCA: scikit-learn's (python3-sklearn) PCA(3, svd_solver='full'): the
cumulative explained_variance_ratio_, and numpy's unit left singular
vector U[:, 0] of the centred data (the first component's scores, up to
sign).

Weights: the triangular density over squared Euclidean distances,
w_i = sum_k max(0, 1 - d_ik / h) / (n h), with h = 100, vectorised in numpy.

Usage: pca_weight_peer.py      Exits 77 without scikit-learn.
"""
import sys

try:
    import numpy as np
    from sklearn.decomposition import PCA
except ImportError:
    print("pca_weight_peer.py: python3-sklearn missing", file=sys.stderr)
    sys.exit(77)

# The rows of the test's table (columns a, b, c, d).
X = np.array([
    [0.284, 1.818, -0.466, 0.966],
    [2.977, 5.695, -0.131, -3.236],
    [5.699, 11.556, -0.021, -5.542],
    [2.188, 5.504, -0.015, -1.062],
    [1.764, 2.554, -0.183, -2.738],
    [-1.314, -3.961, -0.754, -0.018],
    [0.731, 0.412, 1.207, 2.113],
    [-2.442, -1.175, 0.338, 3.871],
])


def main():
    pca = PCA(3, svd_solver="full").fit(X)
    cum = np.cumsum(pca.explained_variance_ratio_)
    u, s, vt = np.linalg.svd(X - X.mean(axis=0), full_matrices=False)
    pc1 = u[:, 0]
    if pc1[0] < 0:
        pc1 = -pc1
    d = ((X[:, None, :] - X[None, :, :]) ** 2).sum(axis=2)
    h = 100.0
    w = np.maximum(0.0, 1.0 - d / h).sum(axis=1) / (len(X) * h)
    print("// PCA(3, svd_solver='full') of scikit-learn %s: cumulative explained_variance_ratio_" %
          __import__("sklearn").__version__)
    print("const double kCumulative[3] = {%s};" % ", ".join("%.9f" % v for v in cum))
    print("// numpy U[:, 0] of the centred rows, sign with a positive first entry")
    print("const double kPC1[8] = {%s};" % ", ".join("%.9f" % v for v in pc1))
    print("// triangular density over squared distances, h = 100")
    print("const double kWeights[8] = {%s};" % ", ".join("%.12g" % v for v in w))


if __name__ == "__main__":
    main()
