// The tree arguments of built-in functions: index checks and the table
// that keeps a tree parray.
#include "engine/functions/text/ftreeargs.h"

#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // vkfntb
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

VekIndexTree* treeArgAt(const S_VAPTAY* trees, int index, bool* ok) {
  const int n = trees && trees->pt ? trees->size : 0;
  if (ok) *ok = false;
  if (index < 1 || index > n) {
    wrer(" tree index %d out of range 1..%d\n", index, n);
    return nullptr;
  }
  if (ok) *ok = true;
  return static_cast<VekIndexTree*>(trees->pt[index - 1]);
}

S_VATB* treeArgTable(const S_VAPTAY* trees) {
  if (!trees) return nullptr;
  // By name: a member reaches functions as a copy of its record. Trees
  // are kept among the table's headers.
  const int t = vkfntb(trees->name);
  if (t < 0 || t >= sh->nTables) return nullptr;
  S_VATB* table = &sh->vatb[t];
  for (int i = 0; table->tb && i < table->nCol + table->nHeader; i++)
    if (table->tb[i] && std::strcmp(static_cast<const S_VAANY*>(table->tb[i])->name, trees->name) == 0) return table;
  return nullptr;
}
