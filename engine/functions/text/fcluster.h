// The built-in function Cluster: one cluster number per point from a
// table of nearest neighbours or from a distance matrix.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FCLUSTER_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FCLUSTER_H

struct S_CMWD;

// Cluster( <I_NxM> <i_M> <i_m> ): points that share at least m of their M
// neighbours join (the rows of the table are left sorted in descending
// order); Cluster( <M_NxN> <r_max> ): size-weighted average linkage over
// the lower triangle up to r (the lower triangle is then mirrored from the
// upper one). Clusters are numbered 1, 2, ... from the largest, 0 for a
// point in none; i_out receives their count. Failures print their message
// and "[1449]" with the syntax. 1, or 0 after a message.
int f_cLUSTER(S_CMWD* w);

// Comparators of the clustering's sorts (descending): two 32-bit
// integers; the leading doubles of two records; the fourth 32-bit word of
// two 16-byte records.
int cmCluster(const void* a, const void* b);
int cmLisodbix(const void* a, const void* b);
int cmLisoixdb(const void* a, const void* b);

#endif
