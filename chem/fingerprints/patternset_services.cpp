// The generic dissimilarity rows of vector sets: one diss call per column.
// Sets with a faster way (cached bit counts) override them.
#include "chem/fingerprints/patternset_services.h"

void VectorSet::fillDissRow(int i, double* row, int first, int n) {
  for (int k = first; k < first + n; ++k) row[k] = diss(i, k);
}

void VectorSet::fillDissRow(int i, float* row, int first, int n) {
  for (int k = first; k < first + n; ++k) row[k] = static_cast<float>(diss(i, k));
}
