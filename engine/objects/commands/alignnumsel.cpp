// Marking by alignment range: the residues of the molecules linked to an
// alignment whose columns lie in a range of its sequences and columns get
// a display bit and their show line.
#include <cstdint>

#include "engine/io/write/showlines.h"
#include "engine/objects/commands/alignnum.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace alignnumsel {

// The current display plane's word; 1 without window state.
int plane() {
  int p = sh->ext ? sh->ext->gfPlane : 1;
  return p >= 1 && p < 8 ? p : 1;
}

void setBit(S_RE* re, bool on, int p) {
  for (int w : {0, p}) re->dsw[w] = on ? re->dsw[w] | ALISEL_DISPLAY_BIT : re->dsw[w] & ~ALISEL_DISPLAY_BIT;
}

int rowOf(const S_VAAL* al, const S_VASE* se) {
  for (int k = 0; se && al->se && k < al->nseq; k++)
    if (al->se[k] == se) return k;
  return -1;
}

// The first column at or after from where row holds residue k; -1 when
// none does.
int columnOf(const S_VAAL* al, int row, int k, int from) {
  const int* map = al->al ? al->al[row] : nullptr;
  for (int l = from; map && l < al->length; l++)
    if (map[l] == k) return l;
  return -1;
}

}  // namespace alignnumsel

int setAliSel(S_VAAL* A, int firstSeq, int lastSeq, int firstCol, int lastCol) {
  int p = alignnumsel::plane();
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      for (S_RE* re = ml->firstRes; re; re = re->next) alignnumsel::setBit(re, false, p);
      if (!A || ml->ali != A) continue;
      int s = alignnumsel::rowOf(A, ml->seq);
      if (s < 0) return wrer("[1065]  absurd in setAliSel");
      if (s < firstSeq || s > lastSeq) continue;
      // Molecules keep no offset into their sequence: the first residue
      // stands at its position 0.
      int k = 0, cursor = 0;
      for (S_RE* re = ml->firstRes; re; re = re->next, k++) {
        int l = alignnumsel::columnOf(A, s, k, cursor);
        if (l < 0) return wrer("[1066]  absurd in setAliSel");
        if (l >= firstCol && l <= lastCol) {
          shResidue(re);
          alignnumsel::setBit(re, true, p);
        }
        cursor = l;
      }
    }
  return 0;
}
