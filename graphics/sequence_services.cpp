// Least form of the tether window: the columns of the residue links of
// the cursor's molecule and its partner, without the window's ruler,
// secondary structure, score or scrolling.
#include "graphics/sequence_services.h"

#include "engine/objects/objtree.h"
#include "engine/objects/restype.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/vkshell.h"

namespace {

char letter(const S_RE* r) { return r->rety && r->rety->code ? r->rety->code : 'X'; }

}  // namespace

std::string stTzAlignment(int) {
  S_RE* cursor = sh && sh->ext ? sh->ext->cursorResidue : nullptr;
  if (!cursor) return {};
  S_ML* ml = cursor->ml;
  S_ML* partner = nullptr;
  for (S_RE* r = ml->firstRes; r && !partner; r = r->next)
    if (r->linkedRes) partner = r->linkedRes->ml;
  if (!partner) return {};
  std::string top, bottom;
  S_RE* t = partner->firstRes;
  for (S_RE* r = ml->firstRes; r; r = r->next) {
    S_RE* p = r->linkedRes && r->linkedRes->ml == partner ? r->linkedRes : nullptr;
    // Template residues before this residue's partner face gaps.
    if (p) {
      S_RE* q = t;
      while (q && q != p) q = q->next;
      if (q)
        for (; t != p; t = t->next) top += '-', bottom += letter(t);
    }
    top += letter(r);
    if (p && p == t) {
      bottom += letter(t);
      t = t->next;
    } else {
      bottom += '-';
    }
  }
  for (; t; t = t->next) top += '-', bottom += letter(t);
  return top + "\n" + bottom + "\n";
}
