// Mapping: building both directions of an index map from target numbers.
#include "base/eval/mapping.h"

Mapping::Mapping(const NumVector<int>& targets, int nB, bool lenient, int base) {
  AtoB = NumVector<int>(targets.size(), -1);
  BtoA = NumVector<int>(nB < 0 ? 0 : nB, -1);
  initByIndexVector(targets.data(), targets.size(), nB, lenient, base);
}

bool Mapping::initByIndexVector(const int* targets, int nA, int nB, bool lenient, int base) {
  if (nA < 0 || (nA == 0 && !lenient) || nB < 0) return false;
  if (AtoB.size() != nA) AtoB = NumVector<int>(nA, -1);
  bool result = true;
  int* a = AtoB.refData();
  for (int i = 0; i < nA; ++i) {
    long long c = static_cast<long long>(targets[i]) - base;
    if (c < 0 || c >= nB) {
      if (!lenient) return false;  // the entries before i stay stored
      c = -1;
      result = false;
    }
    a[i] = static_cast<int>(c);
  }
  if (!safeSetBtoA(nB, lenient)) return false;
  return result;
}

bool Mapping::safeSetBtoA(int nB, bool lenient) {
  if (nB < 0) return false;
  BtoA = NumVector<int>(nB, -1);
  int* b = BtoA.refData();
  bool result = true;
  for (int i = 0; i < AtoB.size(); ++i) {
    int t = AtoB[i];
    if (t < 0 || t >= nB) continue;
    if (b[t] == -1) {
      b[t] = i;
    } else {
      result = false;
      if (!lenient) return false;
    }
  }
  return result;
}
