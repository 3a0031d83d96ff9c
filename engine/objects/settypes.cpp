// The MMFF94 forms of set type and set charge: automatic typing of whole
// objects (with aromatic bonds and cation charges first on request, and
// charges after), and MMFF94 charges of a selection.
#include "engine/objects/settypes.h"

#include "engine/forcefield/mmfftypes.h"
#include "engine/io/aromatic.h"
#include "engine/objects/dsbits.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"

namespace settypes {

// The slot of the next atom selection word, 0 when there is none.
int selectionSlot() {
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  return sel ? static_cast<int>(sel->code) & 31 : 0;
}

// A number or an array left on the command: the forms not built here.
bool valuesLeft() {
  return gecmar(WD_INTCONST) || gecmar(WD_INTEGER) || gecmar(WD_IARRAY) || gecmar(WD_REALCONST) ||
         gecmar(WD_REAL);
}

}  // namespace settypes

int vkSetType() {
  if (!gecmop(cm_mmff)) return notSupported();
  const int slot = settypes::selectionSlot();
  const bool full = gecmop(cm_full);
  const bool charge = gecmop(cm_charge);
  if (settypes::valuesLeft()) return notSupported();
  const uint32_t m = slotBit(slot);
  int heavy = 0, hydrogens = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & m) || (slot == 0 && ob != sh->cuob)) continue;
    if (full) aroma_plus(ob, nullptr, 0x400000040ULL);
    heavy += setMMFFtypes(ob, &hydrogens, slot);
  }
  if (charge) setChargeMMFF(slot);
  if (settingOn("l_info"))
    wrou(" Info> MMFF types for %d atoms (incl. %d hydrogens) %s set\n", heavy + hydrogens, hydrogens,
         charge ? "and charges" : "");
  if (sh->graphicsActive) {
    const int style = settingChoice("atomLabelStyle", 0);
    if (style == 3 || style == 4) compileLists(DS_LABEL, 0);
    compileLists(1, 0);
    vkRedraw(0);
  }
  return 1;
}

int vkSetCharge() {
  if (!gecmop(cm_mmff)) return notSupported();
  setChargeMMFF(settypes::selectionSlot());
  return 1;
}
