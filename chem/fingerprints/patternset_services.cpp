// The squared distances of patterns and the generic dissimilarity rows of
// vector sets (one diss call per column); sets with a faster way (cached
// bit counts) override the rows.
#include "chem/fingerprints/patternset_services.h"

#include "base/values/kivbitset.h"
#include "base/values/numvector.h"

double patternSqrDist(const KivBitSet& a, const KivBitSet& b) { return KivBitSet::sqrDist(a, b); }

double patternSqrDist(const NumVector<float>& a, const NumVector<float>& b) {
  int n = a.size() < b.size() ? a.size() : b.size();
  double s = 0.0;
  for (int k = 0; k < n; ++k) {
    double d = static_cast<double>(a[k]) - static_cast<double>(b[k]);
    s += d * d;
  }
  return s;
}

void VectorSet::fillDissRow(int i, double* row, int first, int n) {
  for (int k = first; k < first + n; ++k) row[k] = diss(i, k);
}

void VectorSet::fillDissRow(int i, float* row, int first, int n) {
  for (int k = first; k < first + n; ++k) row[k] = static_cast<float>(diss(i, k));
}
