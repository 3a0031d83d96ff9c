// Ring systems for naming: rings that share atoms are merged pair by pair,
// always the earliest overlapping pair first, and the merged system's kind
// follows the kinds of the two parts and the number of shared atoms.
#include "chem/depict/namerings.h"

#include "chem/model/chemdata.h"

namespace {

// The kind of a system made of a system of kind a and one of kind b that
// share h atoms.
int mergedKind(int a, int b, int h) {
  if (a == 1) {
    if (b == 1) return h == 1 ? 2 : 3;
    return b == 3 ? 4 : 5;
  }
  if (a == 3 && b == 1) return 4;
  return 5;
}

// The number of atoms two systems share, from the words of their sets.
int sharedAtoms(const KivBitSet& a, const KivBitSet& b) {
  int n = a.nWords() < b.nWords() ? a.nWords() : b.nWords();
  const uint32_t* wa = a.data();
  const uint32_t* wb = b.data();
  int h = 0;
  for (int w = 0; w < n; ++w) h += __builtin_popcount(wa[w] & wb[w]);
  return h;
}

// The earliest pair (i, k), i < k, whose atom sets overlap, given that no
// pair before row `from` overlaps except perhaps pairs ending at `changed`
// (the system that just grew; -1 none). False when no pair overlaps.
bool firstOverlap(const S_RING_SYSTEM_INFO& info, int from, int changed, int& i, int& k,
                  int& shared) {
  int n = info.atoms.size();
  for (i = 0; i < changed; ++i) {
    k = changed;
    shared = sharedAtoms(info.atoms[i], info.atoms[k]);
    if (shared >= 1) return true;
  }
  for (i = from; i < n; ++i)
    for (k = i + 1; k < n; ++k) {
      shared = sharedAtoms(info.atoms[i], info.atoms[k]);
      if (shared >= 1) return true;
    }
  return false;
}

}  // namespace

void get_ring_system_info(ChemicalData* chem, S_RING_SYSTEM_INFO& info, int maxAtoms) {
  if (!chem || chem->rings.size() == 0) return;
  for (int r = 0; r < chem->rings.size(); ++r) {
    KivBitSet mask = chem->ringMask(r);
    if (maxAtoms != -1 && mask.weight() > maxAtoms) continue;
    info.atoms.append(mask);
    info.kinds.append(1);
    NumVector<int> one;
    one.append(r);
    info.rings.append(one);
  }
  // The earliest overlapping pair merges first, as if the scan restarted
  // from the top after every merge; only the pairs a merge can change are
  // looked at again. Every merge removes one system, so the loop ends after
  // at most as many rounds as there were rings.
  int i, k, shared, from = 0, changed = -1;
  while (firstOverlap(info, from, changed, i, k, shared)) {
    info.atoms.setAt(i, info.atoms[i] | info.atoms[k]);
    info.kinds.setAt(i, mergedKind(info.kinds[i], info.kinds[k], shared));
    info.atoms.remove(k, 1);
    info.kinds.remove(k, 1);
    info.rings.remove(k, 1);
    from = changed = i;
  }
}
