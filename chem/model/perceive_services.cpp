// Least forms of what perception needs of later families: the query-list
// positions (init_linum, replaced by the query combinations of the
// fingerprint family).
#include "chem/model/chemdata.h"

void ChemicalData::init_linum() {
  int n = nAtoms();
  for (int i = 0; i < n; ++i) atom(i).alsIndex = 0;
  if (!atomLists) return;
  // Lists in order: the first list of an atom wins.
  for (int l = atomLists->count - 1; l >= 0; --l) {
    S_ALS& list = (*atomLists)[l];
    list.linum = 0;
    if (list.atom >= 1 && list.atom <= n) atom(list.atom - 1).alsIndex = uint16_t(l + 1);
  }
}
