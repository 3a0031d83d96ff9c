// The common part of the chemicals of an array as a result table (find
// sstructure), and the distinct chemicals of an array by their canonical
// SMILES with the number of copies of each.
#ifndef VKB_CHEM_COMMANDS_COMMONCHEM_H
#define VKB_CHEM_COMMANDS_COMMONCHEM_H

#include "base/values/gvector.h"

class Chemical;
template <class T> class ChemContainer;

template <> class ChemContainer<Chemical> {
public:
  // One chemical per distinct canonical SMILES (with stereo) in ascending
  // text order, null items forming the first group; counts (may be null)
  // gets the copies of each in the same order.
  static GVector<Chemical> unique(const Chemical* items, int count, GVector<int>* counts);
};

// find sstructure <chem> [heavy|fast|ring] [name=s]: the common parts in
// the table T_common (column mol). 1, or 0 after an error.
int vkFindMCS();

#endif
