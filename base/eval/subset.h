// SubSet: a subset of the items 0..n-1 of a collection, held at once as a
// bit set (membership, set algebra) and as a list of the chosen indexes
// (iteration). The list is ascending after rebuildList; callers that fill
// it themselves may keep any order, which rebuildBitSet leaves as it is.
#ifndef VKB_BASE_EVAL_SUBSET_H
#define VKB_BASE_EVAL_SUBSET_H

#include "base/values/gvector.h"
#include "base/values/kivbitset.h"

class SubSet {
public:
  SubSet() {}
  // Takes the bits and lists them.
  explicit SubSet(const KivBitSet& from);

  // bits of n, set for every entry of indexes; entries outside 0..n-1 set
  // nothing (isCorrect then tells).
  void rebuildBitSet(int n);
  // indexes of the set bits, ascending; empty without bits.
  void rebuildList();
  // Whether indexes holds every set bit exactly once and nothing else.
  bool isCorrect() const;

  KivBitSet bits;
  GVector<int> indexes;
};

#endif
