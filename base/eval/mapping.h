// Mapping: a partial one-to-one map between two index ranges A = 0..nA-1
// and B = 0..nB-1, kept in both directions so that either side is looked
// up in one step. So far the constructor from target indexes and the
// inverse it builds; the operations on index vectors join it later.
#ifndef VKB_BASE_EVAL_MAPPING_H
#define VKB_BASE_EVAL_MAPPING_H

#include "base/values/numvector.h"

class Mapping {
public:
  // The empty mapping: neither vector.
  Mapping() {}
  // AtoB from the targets (each minus base) and BtoA of nB entries. With
  // lenient a target outside 0..nB-1 becomes -1 (no target); without it
  // the build stops there. The result is not reported.
  Mapping(const NumVector<int>& targets, int nB, bool lenient, int base);

  // Fills AtoB from the targets, then the inverse; false when a target was
  // dropped or two share one.
  bool initByIndexVector(const int* targets, int nA, int nB, bool lenient, int base);
  // BtoA of nB entries from AtoB; false when two A entries share a target
  // (with lenient the first keeps it and the rest is filled).
  bool safeSetBtoA(int nB, bool lenient);

  int sizeA() const { return AtoB.size(); }
  int sizeB() const { return BtoA.size(); }

  NumVector<int> AtoB;  // B index of each A item, -1 for none
  NumVector<int> BtoA;  // A index of each B item, -1 for none
};

#endif
