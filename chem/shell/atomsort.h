// The sort command's atom form: the atoms of one residue reordered in the
// atom chain by a per-atom key (a named tag, else the atom's real value),
// stably, through the system's quicksort.
#ifndef VKB_CHEM_SHELL_ATOMSORT_H
#define VKB_CHEM_SHELL_ATOMSORT_H

#include "base/values/kivvariant.h"

struct S_AT_;

// One element of the sort.
struct AtomSortStruct {
  S_AT_* atom = nullptr;
  KivVariant key;  // the sort key; null when the atom has no such tag
  int index = 0;   // the atom's 0-based place in the residue before sorting
};

// Key ascending in KivVariant's three-way order, null keys before all
// others, ties by index: with distinct indices, the stable ascending order
// of the keys.
bool operator<(const AtomSortStruct& a, const AtomSortStruct& b);

// Sorts elements[first..last] in place (kivSort's quicksort).
void kivSort(AtomSortStruct* elements, int first, int last);

// sort atom rs1_ [field=<s_name>]: reads the current command. The atoms of
// the first residue of the residue-level selection are relinked in key
// order; " Info> %d atoms were sorted\n" under l_info. 1, or 0 after the
// syntax text or "Cannot sort atoms in VEK object\n".
int vkSortAtom();

#endif
