// Least forms of the display state that centring reads: shown means a
// non-zero display word of an atom or a residue; maps and graphics objects
// are never shown yet.
#include "graphics/center_services.h"

#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/vkshell.h"

bool isEmptyScreen() {
  if (!sh) return true;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (re->dsw[0]) return false;
        for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next)
          if (at->dsw[0]) return false;
      }
  return true;
}

void ctMap(S_VAMP*) {}
void ctMapStatic(S_VAMP*) {}
void ctGrob(S_VAGROB*) {}
void ctGrobStatic(S_VAGROB*) {}
void ctGrobs(unsigned long long) {}
