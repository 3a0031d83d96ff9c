// The least form of clusterVectors, the hierarchical clustering of float
// rows that the tree compression of conformation stacks uses, until the
// clustering subsystem is built.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_CLUSTERING_SERVICES_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_CLUSTERING_SERVICES_H

// Mode flag of clusterVectors: cut into round(threshold) clusters instead
// of at a distance bound.
enum { CLUSTER_NUMBER = 1 };

// Clusters count rows of dimension floats (row k at rows + k * dimension)
// by single linkage over squared Euclidean distances, cut into
// round(threshold) clusters (CLUSTER_NUMBER) or where the distance reaches
// threshold; sets keep[k] for the lowest-energy member of every cluster
// (the first on a tie), clears the others. false, with no flag set, when
// it cannot cluster (no rows, no dimension, fewer than one cluster asked).
bool clusterVectors(const float* rows, int dimension, int count, int mode, const float* energies, unsigned char* keep,
                    double threshold);

#endif
