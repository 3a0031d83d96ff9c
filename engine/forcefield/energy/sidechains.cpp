// Residue-by-residue systematic search of side-chain torsions
// (placeSideChains) and the residue helpers it shares with the residue
// form of the ssearch command: the residue's variables in a slot and the
// two energy slots of one residue.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/mcstate.h"
#include "engine/forcefield/energy/ssgrid.h"
#include "engine/objects/build/objnames.h"  // rest
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot, takeVarSlot

namespace sidechains {

bool sideChainTorsion(const S_VK* k) { return k->tName[0] == 'x' && k->tName[1] == 'i'; }

// The residue's variable flags of s (with xiOnly its "xi" torsions only).
void residueFlags(const S_VK* k, uint32_t bit, bool xiOnly, bool marked[3]) {
  marked[0] = (k->tMask & bit) && (!xiOnly || sideChainTorsion(k));
  marked[1] = !xiOnly && (k->aMask & bit);
  marked[2] = !xiOnly && (k->bMask & bit);
}

// Atom slot s holds exactly the atoms set in marks (by position in the
// object's chain), at atom level.
void fillSlot(int s, const std::vector<char>& marks) {
  zcslat(s);
  const uint32_t bit = slotBit(s);
  size_t i = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next, i++)
    if (marks[i]) a->selMask |= bit;
  sh->slotLevel[s & 31] = LEVEL_ATOM;
  a_ascend(s);
}

}  // namespace sidechains

bool ssResidueHasVariable(const S_RE* residue, int slot, bool xiOnly) {
  const uint32_t bit = slotBit(slot);
  for (S_AT* a = residueAtoms(residue); a && a->re == residue; a = a->next) {
    if (!a->vk) continue;
    bool marked[3];
    sidechains::residueFlags(a->vk, bit, xiOnly, marked);
    if (marked[0] || marked[1] || marked[2]) return true;
  }
  return false;
}

int ssMarkResidue(const S_RE* residue, int d, int s, bool xiOnly) {
  zcslva(d);
  const uint32_t bit = slotBit(s), to = slotBit(d);
  int n = 0;
  for (S_AT* a = residueAtoms(residue); a && a->re == residue; a = a->next) {
    S_VK* k = a->vk;
    if (!k) continue;
    bool marked[3];
    sidechains::residueFlags(k, bit, xiOnly, marked);
    uint32_t* flags[3] = {&k->tMask, &k->aMask, &k->bMask};
    for (int j = 0; j < 3; j++)
      if (marked[j]) *flags[j] |= to, n++;
  }
  return n;
}

int ssResidueSlots(const S_RE* residue, int* slots) {
  for (int j = 0; j < 2; j++)
    if (slots[j] < 0 && (slots[j] = takeAtomSlot()) < 0) return 0;
  S_AT* first = obFirstAtom(sh->cuob);
  const void* body = first && first->vk ? first->vk->varEntry : nullptr;
  std::vector<char> own, withBody;
  for (S_AT* a = first; a; a = a->next) {
    const bool inResidue = a->re == residue;
    own.push_back(inResidue);
    withBody.push_back(inResidue || (body && a->vk && a->vk->varEntry == body));
  }
  sidechains::fillSlot(slots[0], own);
  sidechains::fillSlot(slots[1], withBody);
  sh->slat1 = slots[0];
  sh->slat2 = slots[1];
  return 1;
}

int placeSideChains() {
  vx_mc = 0;
  const int fastSlot = takeVarSlot();
  if (fastSlot < 0) return 0;
  const int work = takeVarSlot();
  if (work < 0) return 0;
  const int caller = numcsl, callerCount = nmcva;
  V_copycuob(work, caller);
  numcsl = work;
  S_AK temporary{};
  S_AK* own = sh->ak;
  sh->ak = &temporary;

  std::vector<S_RE*> residues;
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->rety && re->rety->classIndex == 0 && ssResidueHasVariable(re, caller, true)) residues.push_back(re);
  dtmcva();
  const bool info = settingOn("l_info");
  if (info) wrou(" Info> sequentially ssearching variables in %d residues\n", static_cast<int>(residues.size()));

  int ok = 1, energySlots[2] = {-1, -1};
  for (size_t k = 0; k < residues.size() && !sh->userInterrupt && ok; k++) {
    S_RE* re = residues[k];
    ssMarkResidue(re, work, caller, true);
    if (!ssResidueSlots(re, energySlots)) {
      ok = 0;
      break;
    }
    if (info) wrou(" Info> residue %s\n", rest(re));
    if (!mkmcva(work) || !ssearch(fastSlot, slotBit(work) | 1u, nullptr, k > 0 ? SS_FAST | SS_SHORT : SS_FAST)) ok = 0;
    ssRedraw();
    if (ok && !ssLoadBest()) ok = 0;
    dtmcva();
  }

  // The temporary stack's conformations are discarded; the working slot
  // goes back with the command's other temporary slots.
  std::free(temporary.data);
  sh->ak = own;
  numcsl = caller;
  nmcva = callerCount;
  return mkmcva(caller) && ok;
}
