// The tree arguments of built-in functions: index checks and the table
// that keeps a tree parray.
#include "engine/functions/text/ftreeargs.h"

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // vkfntbel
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
  int column = -1;
  const int t = vkfntbel(trees->name, &column);
  if (t < 0 || t >= sh->nTables || column < 0 || column >= sh->vatb[t].nCol) return nullptr;
  return &sh->vatb[t];
}
