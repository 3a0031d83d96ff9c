// randomizeAtoms: Gaussian displacement of selected atoms; in an
// internal-coordinate object the tree variables follow the new positions.
#include "engine/objects/randomize_services.h"

#include "engine/objects/fixsave_services.h"  // unfixSaveAll, fixRestoreAll
#include "engine/objects/ictree.h"       // vkge, vkcoat
#include "engine/objects/mkhydrogens.h"  // treeFromPositions
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"  // obFirstAtom
#include "engine/shell/vkshell.h"
#include "engine/util/random.h"  // gasdev

namespace randomize {

void displace(S_OB* ob, double size, uint32_t mask) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!(a->selMask & mask)) continue;
    a->x += size * gasdev();
    a->y += size * gasdev();
    a->z += size * gasdev();
  }
}

// Every variable free, the old state kept one bit up in each mask, so the
// measured values of fixed variables are taken over as well.
void randomizeTree(S_OB* ob, double size, uint32_t mask) {
  sh->cuob = ob;
  unfixSaveAll(ob);
  if (vkge()) vkcoat();
  displace(ob, size, mask);
  treeFromPositions(ob);
  vkcoat();
  fixRestoreAll(ob);
  vkge();
}

}  // namespace randomize

int randomizeAtoms(double size, uint32_t mask, S_OB* object) {
  for (S_OB* ob = object ? object : sh->firstObject; ob; ob = ob->next) {
    if (ob->selMask & mask) {
      if (ob->type == 0)
        randomize::randomizeTree(ob, size, mask);
      else
        randomize::displace(ob, size, mask);
    }
    if (object) break;
  }
  return 1;
}
