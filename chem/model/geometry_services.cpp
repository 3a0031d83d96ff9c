// Least forms of what the depiction geometry and the sketch texts need of
// later families, until those are built: the branch walk of the selections
// (replaced by the selections family) and the wedge exchange (replaced by
// the wedge-bond family).
#include "chem/model/chemdata.h"

// Replaced by the selections family. Walks with an explicit stack, so a
// long chain does not deepen the call stack; the atoms marked are the same
// as those of a recursive walk.
int ChemicalData::selectFromAtom(S_KIV_AT* a, unsigned allowMask, unsigned markMask) {
  if (allowMask == markMask || !a) return 0;
  GVector<S_KIV_AT*> stack;
  a->flags |= markMask;
  stack.append(a);
  int marked = 1;
  while (!stack.isEmpty()) {
    S_KIV_AT* at = stack.removeLast();
    if (!at->nbr) continue;
    for (int k = 0; k < at->nNbr && at->nbr[k]; ++k) {
      S_KIV_AT* n = at->nbr[k];
      if (n->flags & markMask) continue;
      if (allowMask && !(n->flags & allowMask) && n->apoMark == 0) continue;
      n->flags |= markMask;
      ++marked;
      stack.append(n);
    }
  }
  return marked;
}

// Replaced by the wedge-bond family.
void ChemicalData::invertStereoBonds() {
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& b = bond(k);
    if (b.stereo == BS_WEDGE) b.stereo = BS_HASH;
    else if (b.stereo == BS_HASH) b.stereo = BS_WEDGE;
  }
}

