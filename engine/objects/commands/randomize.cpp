// randomizeAtoms: Gaussian displacement of selected atoms; in an
// internal-coordinate object the tree variables follow the new positions.
// The randomize command (vkRandomize): atoms, molecules or variables of the
// current object moved at random.
#include "engine/objects/commands/randomize.h"

#include "engine/objects/model/eqvars.h"  // eqAllImposeFirst
#include "engine/objects/model/rigidmove.h"  // rnmlmv
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/vkwords.h"

#include "engine/objects/build/ictree.h"       // vkge, vkcoat
#include "engine/objects/build/mkhydrogens.h"  // treeFromPositions
#include "chem/shell/cartmin.h"  // unfixSaveAll, fixRestoreAll
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/vkshell.h"
#include "engine/util/random.h"  // gasdev, dbrnnu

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

const double kRadian = 0.017453292519943;

// The size or range of a randomisation: one number adds within -size to
// size, two replace by a value from low to high.
struct Spread {
  bool range = false;
  double size = 0, low = 0, high = 0;
};

// One variable: changed when free, counted as fixed otherwise.
void perturb(double* value, uint32_t mask, uint32_t bit, double unit, const Spread& s, int* changed, int* fixed) {
  if (!(mask & bit)) return;
  if (!(mask & 1u)) {
    (*fixed)++;
    return;
  }
  *value = s.range ? dbrnnu(s.low, s.high) * unit : *value + dbrnnu(-s.size, s.size) * unit;
  (*changed)++;
}

int randomizeVariables(const Spread& s) {
  S_OB* ob = sh->cuob;
  if (ob->type != 0) return wrer("[2001] cannot randomize variables in non-VEK object");
  S_CMWD* w = gecmar(WD_VSELCONST);
  const uint32_t bit = slotBit(w ? static_cast<int>(w->code) : 0);
  int changed = 0, fixed = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    S_VK* vk = a->vk;
    if (!vk) continue;
    perturb(&vk->torsion, vk->tMask, bit, kRadian, s, &changed, &fixed);
    perturb(&vk->angle, vk->aMask, bit, kRadian, s, &changed, &fixed);
    perturb(&vk->bond, vk->bMask, bit, 1.0, s, &changed, &fixed);
  }
  eqAllImposeFirst();
  if (settingOn("l_info")) wrou(" Info> %d variables randomized\n", changed);
  if (fixed) return wrer("[2002] %d selected variables are FIXED and have not been changed", fixed);
  return 1;
}

int randomizeSelection(int slot, const Spread& s) {
  if (s.range) return wrer("[2000] non local a_select randomize not yet active");
  const uint32_t bit = slotBit(slot);
  switch (sh->slotLevel[slot]) {
    case LEVEL_MOLECULE:
      for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
        if (ml->selMask & bit) rnmlmv(ml, s.size);
      return 1;
    case LEVEL_ATOM: return randomizeAtoms(s.size, bit, nullptr);
    default: return wrer("[1999] wrong selection level");
  }
}

int randomizeCommand() {
  if (vknoob()) return 0;
  int slot = gecmsl(-1);
  Spread s;
  S_CMWD* first = gecmnu();
  S_CMWD* second = first ? gecmnu() : nullptr;
  if (second) s.range = true, s.low = first->real, s.high = second->real;
  else s.size = first ? first->real : settingReal(slot >= 0 ? "mcShake" : "mcStep", slot >= 0 ? 2.0 : 180.0);
  if (!(slot >= 0 ? randomizeSelection(slot, s) : randomizeVariables(s))) return 0;
  if (sh->cuob && sh->cuob->type == 0) vkcoat();
  if (sh->graphicsActive) compileLists(0xf7fff, 0), vkRedraw(1);
  return 1;
}

}  // namespace randomize

int vkRandomize() { return randomize::randomizeCommand(); }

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
