// Saving and restoring the fixed state of all variables of an object by a
// one-bit shift of the three variable masks.
#include "engine/objects/commands/fixsave_services.h"

#include <initializer_list>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom

namespace fixsave {

void shift(S_OB* ob, bool up) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (S_VK* v = a->vk)
      for (uint32_t* m : {&v->tMask, &v->aMask, &v->bMask}) *m = up ? (*m << 1) | 1u : *m >> 1;
}

}  // namespace fixsave

void unfixSaveAll(S_OB* ob) { fixsave::shift(ob, true); }
void fixRestoreAll(S_OB* ob) { fixsave::shift(ob, false); }
