// Iterative down-weighted superposition: repeated weighted fits with
// Gaussian weights that fade out atoms far from their partners.
#ifndef VKB_ENGINE_FORCEFIELD_SURFACE_SUPERDMIN_H
#define VKB_ENGINE_FORCEFIELD_SURFACE_SUPERDMIN_H

// The lists, weights, matrix and deviation as for superd; flags mute (no
// progress lines) and output (deviations into R_2out). Writes r_2out,
// i_2out and r_3out. 1, or 0 after a failed fit (scratch released back to
// first).
int superd_min(double** first, double** second, const double* weights, int n, double* rm, double* deviation,
               unsigned long long flags);

#endif
