// The check the table-making harnesses run after each input: every user
// table's columns hold its row count and its text cells are all set.
#ifndef VKB_FUZZ_TABLECHECK_H
#define VKB_FUZZ_TABLECHECK_H

#include <cstdlib>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace vkbfuzz {

inline void checkTables() {
  for (int i = sh->nSysTables; i < sh->nTables; i++) {
    const S_VATB* t = &sh->vatb[i];
    if (t->nRow < 0 || (t->nRow > 0 && !t->ms)) abort();
    for (int k = 0; k < t->nCol; k++) {
      if (static_cast<const S_VAAY*>(t->tb[k])->size != t->nRow) abort();
      if (t->tbty[k] != WD_SARRAYCONST) continue;
      const S_VASTAY* a = static_cast<const S_VASTAY*>(t->tb[k]);
      for (int r = 0; r < a->size; r++)
        if (!a->pt[r]) abort();
    }
  }
}

}  // namespace vkbfuzz

#endif
