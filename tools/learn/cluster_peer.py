#!/usr/bin/python3
"""Expected answers of the distance-matrix clustering from the scipy peer.

Prints, as C++ initialisers, a seeded point set and for every merge rule the
ascending merge heights that scipy's linkage gives, in distance scale: for
single, complete, weighted and average the square roots of linkage on
squared Euclidean distances, for ward, centroid and median linkage on the
points themselves (which works on squared distances inside). It also prints
the flat clusters of fcluster(Z, t, 'distance') for the average rule at one
bound. The tests of learn/cluster hold what this prints.

    /usr/bin/python3 tools/learn/cluster_peer.py
"""
import numpy as np
from scipy.cluster.hierarchy import fcluster, linkage
from scipy.spatial.distance import pdist

rng = np.random.RandomState(183)
centres = np.array([[0, 0, 0], [20, 5, 0], [5, 25, 10]], dtype=float)
points = np.round(np.vstack([c + rng.randn(5, 3) * 3 for c in centres]), 2)

print("const double points[][3] = {")
for p in points:
    print("    {%s}," % ", ".join("%.2f" % v for v in p))
print("};")
sq = pdist(points, "sqeuclidean")
for ours, method, on_squared in [("Single", "single", True), ("Complete", "complete", True),
                                 ("WPGMA", "weighted", True), ("UPGMA", "average", True),
                                 ("Ward", "ward", False), ("UPGMC", "centroid", False),
                                 ("WPGMC", "median", False)]:
    Z = linkage(sq, method) if on_squared else linkage(points, method)
    h = np.sqrt(Z[:, 2]) if on_squared else Z[:, 2]
    print('{DMatrixCluster::%s, "%s", {%s}},' % (ours, method, ", ".join("%.6f" % v for v in sorted(h))))
Z = linkage(sq, "average")
Z[:, 2] = np.sqrt(Z[:, 2])
bound = 10.0
print("bound %.1f: {%s}" % (bound, ", ".join(str(c) for c in fcluster(Z, bound, "distance"))))
