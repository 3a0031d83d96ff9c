// Taking the stored stacks of the objects of an object array into the
// shell's current stack.
#include "engine/projectfile/objarray.h"

#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"   // V_copycuob
#include "engine/objects/vekmolob.h"
#include "engine/shell/interp_pending.h"  // notSupported, compileLists, vkRedraw
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "tables/pitem.h"

int vkLoadObject(S_VAPTAY* array, unsigned long long mode) {
  if (mode & LOADOB_COPY) return notSupported();
  if (!array || !(mode & LOADOB_STACK)) return 1;
  bool info = settingOn("l_info");
  for (int i = 0; array->itemKind == PT_OBJECT && array->pt && i < array->size; i++) {
    const VekMolob* item = static_cast<const VekMolob*>(array->pt[i]);
    const S_OB* ob = item ? item->object() : nullptr;
    if (!ob) continue;
    if (!item->assignConfStackTo(sh->ak)) {
      wrer(" stack not found in parray stored object '%s'", ob->name);
      continue;
    }
    if (info) wrou(" Info> stack loaded from parray stored object '%s'\n", ob->name);
    V_copycuob(0, 1);
  }
  if (sh->graphicsActive) {
    compileLists(0xF7FFF, 0);
    vkRedraw(0);
  }
  return 1;
}

int vkReadObjectParray() { return 0; }

int vkWriteObjectParray(S_VAPTAY*, int) { return 0; }
