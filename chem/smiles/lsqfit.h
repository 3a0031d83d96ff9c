// Least-squares fit of two lists of corresponding points (chem/smiles/lsqfit.cpp):
// the proper rotation and translation that carry the moving points onto
// the reference points, and the deviation that remains.
#ifndef VKB_CHEM_SMILES_LSQFIT_H
#define VKB_CHEM_SMILES_LSQFIT_H

// Each point is a pointer to three consecutive floats x, y, z (an atom
// record starts with its coordinates); element i of one list corresponds
// to element i of the other, n >= 1 on both sides. transformation gets a
// 4 x 4 matrix row by row: rotation R in elements 0-2, 4-6, 8-10,
// translation t in 3, 7, 11, the row 0 0 0 1; a moving point p goes to
// R p + t. deviation gets, for three or more points, the mean squared
// distance after the fit; for two, the difference of the two pairs'
// spacings; for one point or a pure translation, 0. False when the fit
// fails (no convergence, or a negative remainder beyond rounding); the
// outputs are then not to be used.
bool kiv_superimpose(float** reference, float** moving, int n, double* transformation,
                     double* deviation);

#endif
