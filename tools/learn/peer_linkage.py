#!/usr/bin/python3
"""The peer of bench/maketree.cpp: average linkage of the rows of a CSV file.

Reads the real columns of the file (one header line), then times
scipy's linkage(pdist(X, 'sqeuclidean'), 'average') alone and prints the
seconds it took and the square root of the last merge height.

    /usr/bin/python3 tools/learn/peer_linkage.py FILE.csv
"""
import sys
import time

import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.spatial.distance import pdist

X = np.loadtxt(sys.argv[1], delimiter=",", skiprows=1)
t = time.perf_counter()
Z = linkage(pdist(X, "sqeuclidean"), "average")
print("%.6f %.6f" % (time.perf_counter() - t, np.sqrt(Z[-1, 2])))
