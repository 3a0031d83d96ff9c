// Deleting pairs from pair-distance sets. By numbers, every number is
// checked first, so a bad or repeated one removes nothing.
#include "engine/shell/vars/pairdelete.h"

#include "base/values/kivbitset.h"
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vardelete.h"  // dtParray
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

namespace pairdelete {

// Null stands for both an empty item and an index outside 0 to size-1; removeMarked skips it,
// vkDeletePairDist reports it.
VekPairDist* item(S_VAPTAY* p, int i) {
  return p->pt && i >= 0 && i < p->size ? static_cast<VekPairDist*>(p->pt[i]) : nullptr;
}

// The marked pairs of the items; true when the variable itself is to go.
bool removeMarked(S_VAPTAY* p, int index, unsigned long long options, int* count) {
  // Index -1 spans 0 to size-1. Another index spans only itself, and one out of range leaves the
  // loop empty: 7 with size 5 gives 7 to 4.
  const int from = index == -1 ? 0 : (index > 0 ? index : 0);
  const int to = index == -1 ? p->size - 1 : (index < p->size - 1 ? index : p->size - 1);
  for (int i = from; i <= to; i++) {
    VekPairDist* s = item(p, i);
    if (!s) continue;
    const int n = s->selectionSize(APB_SELECTED);
    if (settingOn("l_info")) *count += n;
    // Returns before remove, so the pairs are still in place; the caller then drops the whole
    // variable.
    if ((options & PAIRDELETE_VARIABLE) && n > 0 && n == s->pairs.size() && p->size == 1) return true;
    if (n > 0) s->remove(s->selection(APB_SELECTED));
  }
  return false;
}

}  // namespace pairdelete

int vkDeletePairDist(S_VAPTAY* p, int index, int count, const int* indices, unsigned long long options) {
  using namespace pairdelete;
  if (!p || p->itemKind != PT_LABEL3D) return 0;
  KivString noun("atom pair");
  int removed = 0;
  bool dropVariable = false;
  if (options & PAIRDELETE_MARKED) {
    dropVariable = removeMarked(p, index, options, &removed);
  } else {
    VekPairDist* s = item(p, index);
    // The item index is 0-based and shown plus one, whereas the pair numbers in indices already
    // start at 1.
    if (!s) return wrer(" pair distance group index %d out of range [%d:%d].\n", index + 1, 1, p->size);
    noun = VekPairDist::typeName(s->type);
    const int n = s->pairs.size();
    KivBitSet marked(n);
    if (count != 0) {
      if (!indices || count < 1) return 0;
      for (int k = 0; k < count; k++) {
        const int i = indices[k];
        // The bit set doubles as the record of numbers seen: with n = 3, {2, 2} sets bit 1, then
        // fails on the second 2.
        if (i < 1 || i > n || marked[i - 1]) return wrer(" bad indices (index %d out of range or repeated).\n", i);
        marked.setBit(i - 1);
      }
      if (settingOn("l_info")) removed = count;
      s->remove(marked);
    }
  }
  // Must come before dtParray, because it still reads p->name.
  if (settingOn("l_info"))
    wrou(" Info> %d %s%s removed from %s.\n", removed, noun.c_str(), removed == 1 ? "" : "s", p->name);
  // dtParray takes a position in the shell's table, so p is looked up by address.
  if (dropVariable)
    for (int v = 0; v < sh->nParrays; v++)
      if (&sh->vaptay[v] == p) {
        dtParray(v);
        break;
      }
  compileLists(0x1000, 0);
  vkRedraw(1);
  return 1;
}
