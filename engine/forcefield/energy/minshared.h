// What the two minimisers (minimize.cpp, conjgrad.cpp) share: the
// evaluation hook's call on the free variables' current values, the
// variable weights, the function-value history test and the list rebuild.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_MINSHARED_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_MINSHARED_H

// Whether setMinEvaluator installed a replacement evaluation.
bool minHooked();
// Evaluates the free variables' current values (x = value / weight)
// through the hook; f out, the gradient into the variables' places. The
// hook's code (1, 0 interrupted, 2 lists failed).
int minHookEvaluate(double* f);
// The weight of free variable k: its scale when weighting is on, else 1.
double minWeight(int k);
// The history ring test: consecutive slots differ by at most tol and
// slots 0 and 3 by less than tol (never true for a negative tol).
bool minFlatHistory(const double hist[4], double tol);
// Rebuilds the interaction lists for the two energy slots; 1 with the
// hook installed (small functions have no lists), else mksfli's result.
int minRebuildLists();

#endif
