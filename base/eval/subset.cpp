// SubSet: keeping the bit set and the index list of a subset in step.
#include "base/eval/subset.h"

SubSet::SubSet(const KivBitSet& from) : bits(from) { rebuildList(); }

void SubSet::rebuildBitSet(int n) {
  if (n < 0) n = 0;
  KivBitSet fresh(n, 0);  // a set of its own: other holders keep theirs
  fresh.setAll(false);
  for (int i = 0; i < indexes.size(); ++i) {
    int k = indexes[i];
    if (k >= 0 && k < n) fresh.setBit(k);
  }
  bits = fresh;
}

void SubSet::rebuildList() {
  GVector<int> list(0);
  list.reserve(bits.weight());
  for (int i = -1; bits.nextSetBit(&i);) list.append(i);
  indexes = list;
}

bool SubSet::isCorrect() const {
  int n = bits.size();
  KivBitSet seen = bits;
  for (int i = 0; i < indexes.size(); ++i) {
    int k = indexes[i];
    if (k < 0 || k >= n || !bits[k] || !seen[k]) return false;
    seen.setBit(k, false);
  }
  return seen.findSetBit(1) == -1;
}
