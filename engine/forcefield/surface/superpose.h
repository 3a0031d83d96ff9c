// Weighted least-squares superposition of point lists (the 6 x 6
// eigen formulation), the deviations after a fit, the inverse of a rigid
// motion and the fit of aligned position chains.
//
// A result matrix is 16 doubles, row-major: rotation R in rows 0-2,
// columns 0-2, translation in elements 3, 7, 11; it carries a point q of
// the second list to R q + t. Element 15 is set to 1 with every matrix
// written, so the matrix can be used as a homogeneous transform.
#ifndef VKB_ENGINE_FORCEFIELD_SURFACE_SUPERPOSE_H
#define VKB_ENGINE_FORCEFIELD_SURFACE_SUPERPOSE_H

#include "engine/objects/commands/vetrace.h"

// Fits second onto first (n pointers to x, y, z each; weights null: all
// 1). *deviation gets the weighted mean square deviation (not its root).
// 1, or 0 after [3675]-[3678] or a failed or interrupted eigen solver.
int superd(double** first, double** second, const double* weights, int n, double* rm, double* deviation);
// The same with a single-precision second list.
int superf(double** first, float** second, const double* weights, int n, double* rm, double* deviation);
// Squared distances of first[i] to the second list moved by rm (the second
// list's points rounded to float first). Pairs strictly under cutoff (a
// squared distance; <= 0: TOOLS.superimposeMaxDeviation squared) are
// counted; with both rmsd and count given they receive their RMSD and count.
int calc_super_sqdev(double* sqdev, double** first, double** second, int n, const double* rm, double* rmsd,
                     double cutoff, int* count);
// Replaces the rigid motion in rows 0-2 of rm by its inverse.
void invert_rm_34(double* rm);

// Chains of aligned positions are trace entries (engine/objects/commands/vetrace.h):
// an entry whose step L is above 1 starts a run of L entries that forms one
// position, represented by its first and last entries.
// Fits chain q onto chain p (positions 0..n; the end positions weigh one
// half); rm null asks for the deviation only. 1, or 0 after [1131]-[1133]
// or a failed eigen solver.
int superVe(const S_VE* p, const S_VE* q, int n, double* rm, double* deviation);
// The mean square difference of the distances within the two chains, no
// fit; a run below position n falls back to the fit without matrix.
int superVeDistances(const S_VE* p, const S_VE* q, int n, double* deviation);

#endif
