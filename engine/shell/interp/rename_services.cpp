// Least forms of the services the rename, move and select commands call in
// subsystems not built yet (display and clustering). Each is replaced when
// its owner lands.
#include "engine/shell/interp/rename_services.h"

#include <cstring>
#include <vector>

#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

// ---- clustering

bool alignment_reorder(S_VAAL* a, int count, const int* order, void*, int) {
  if (!a || count != a->nseq || count < 0 || !a->se) return false;
  std::vector<int> seen(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; i++) {
    if (order[i] < 0 || order[i] >= count || seen[static_cast<size_t>(order[i])]++) return false;
  }
  std::vector<S_VASE*> se(a->se, a->se + count);
  for (int i = 0; i < count; i++) a->se[i] = se[static_cast<size_t>(order[i])];
  // The residue rows are one block behind their row pointers (freed through
  // the first): the cells move, the pointers stay.
  for (int i = 0; a->al && i < count; i++)
    if (!a->al[i]) return false;
  if (a->al && a->length > 0) {
    const size_t n = static_cast<size_t>(a->length);
    std::vector<int> cells(static_cast<size_t>(count) * n);
    for (int i = 0; i < count; i++) std::memcpy(&cells[i * n], a->al[order[i]], n * sizeof(int));
    for (int i = 0; i < count; i++) std::memcpy(a->al[i], &cells[i * n], n * sizeof(int));
  }
  // The pair matrices: rows and columns move alike.
  for (float** m : {a->m1, a->m2}) {
    if (!m) continue;
    std::vector<float> cells(static_cast<size_t>(count) * count);
    for (int i = 0; i < count; i++)
      for (int j = 0; j < count; j++) cells[static_cast<size_t>(i) * count + j] = m[order[i]][order[j]];
    for (int i = 0; i < count; i++)
      for (int j = 0; j < count; j++) m[i][j] = cells[static_cast<size_t>(i) * count + j];
  }
  a->flags |= VA_MODIFIED;
  return true;
}

// ---- rendering core

// The display marks graphics objects for editing and builds the box around
// them (graphics/render/grobedit.cpp); without it nothing is edited.
__attribute__((weak)) int selectGrob(S_VAGROB*, int) { return 1; }
