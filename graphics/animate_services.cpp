// Least forms for stack play (see the header); replaced when the display
// of conformation stacks lands.
#include "graphics/animate_services.h"

#include "engine/objects/objtree.h"
#include "engine/shell/interp_pending.h"  // vkRedraw
#include "engine/shell/vkshell.h"
#include "graphics/dslists.h"             // compileLists

void interpolateCartesianSimple(S_OB_* object, const double* from, const double* to, int n, double f) {
  int i = 0;
  for (S_AT* a = object->firstMol && object->firstMol->firstRes ? object->firstMol->firstRes->firstAtom : nullptr;
       a && i < n; a = a->next, i++) {
    a->x = from[3 * i] + (to[3 * i] - from[3 * i]) * f;
    a->y = from[3 * i + 1] + (to[3 * i + 1] - from[3 * i + 1]) * f;
    a->z = from[3 * i + 2] + (to[3 * i + 2] - from[3 * i + 2]) * f;
  }
}

int dsStackUpdateDisplay(int) {
  if (!sh || !sh->graphicsActive) return 1;
  compileLists(0xF7FFF, 0);
  vkRedraw(1);
  return 1;
}
