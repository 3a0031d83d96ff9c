// The plain sort of a real array that goes with the Unique function.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FUNIQUE_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FUNIQUE_H

// Sorts x[0..n-1] in place, descending when options hold the reverse
// option bit (KF_reverse), ascending otherwise.
void sortVector(int n, double* x, unsigned long long options);

#endif
