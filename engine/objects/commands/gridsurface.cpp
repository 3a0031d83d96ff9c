// The hydrophobic-surface grid map "m_gs": the accessible dots of the
// hydrophobic source atoms, hidden by all source atoms, stamped into the
// map as Gaussian wells by the dot surface's grid mode.
#include <cstring>

#include "engine/forcefield/surface/dotsurface_services.h"  // mkdtsf
#include "engine/objects/commands/gridframe.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // cm_grid
#include "engine/shell/vars/vkvars.h"

namespace gridsurface {

// Hydrophobic atoms: the carbon and sulfur codes 1, 3, 4, 5 and 40, or
// MMFF types 1 (alkyl carbon) and 15 (thioether sulfur).
bool hydrophobic(const S_AT* a) {
  const int code = atomCode(a);
  const int mmff = a->code ? a->code->mmffType : 0;
  return code == 1 || code == 3 || code == 4 || code == 5 || code == 40 || mmff == 1 || mmff == 15;
}

}  // namespace gridsurface

namespace gridkinds {

int hydrophobic(gridframe::Call& c) {
  std::memset(c.g.v, 0, static_cast<size_t>(c.g.nodes) * sizeof(float));
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections");
  const int slot = sh->tmpAtomSlot--;
  sh->slotLevel[slot] = LEVEL_ATOM;
  const unsigned bit = slotBit(slot), source = slotBit(c.slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if ((a->selMask & source) && gridsurface::hydrophobic(a)) a->selMask |= bit;
      else a->selMask &= ~bit;
    }
  a_ascend(slot);
  sh->currentMap = c.map;
  return mkdtsf(slot, c.slot, cm_grid, 0, nullptr);
}

}  // namespace gridkinds
