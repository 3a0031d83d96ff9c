// The variable selections of the searches (ppslfx2): the variables a
// Monte Carlo or systematic search samples and those it minimises after
// each step, exchanged into the free set the way ppslfx does for a
// minimisation, with the variables a search never samples filtered out.
#include <cstring>
#include <initializer_list>

#include "engine/forcefield/energy/forcefield_services.h"  // S_TOTY
#include "engine/objects/build/ictree.h"                  // vkge
#include "engine/objects/commands/minimizecmd.h"
#include "engine/objects/model/fixvars.h"                 // fix6Virtuals
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob, vknoVEK
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_all
#include "engine/shell/vars/exprwords.h"  // takeVarSlot

namespace sampleslots {

enum { WORK = 30, NEVER_SAMPLED = 1u << 2, BPMC_MARK = 1u << 30 };

int selectionSlot() {
  S_CMWD* w = gecmar(WD_VSELCONST);
  return w ? static_cast<int>(w->code) : -1;
}

// A temporary variable slot holding a copy of slot s; -1 when none is left.
int copyToTemp(int s) {
  int t = takeVarSlot();
  if (t >= 0) V_copycuob(t, s);
  return t;
}

bool dummy(const S_AT* a) { return !a || isVirtual(a); }

// Variables of kind-2 zones (fixed alternative conformations) that lie in
// the sample slot get the biased-probability mark.
void markFixedZones(int sample) {
  const uint32_t bit = slotBit(sample);
  for (S_RS* r = sh->cuob->rs; r && r->on; r++) {
    if (r->kind != 2) continue;
    for (S_ON* o = r->on; o->atom; o++) {
      S_VK* v = o->atom->vk;
      if (!v) continue;
      uint32_t* m = o->kind == 0 ? &v->tMask : o->kind == 1 ? &v->aMask : &v->bMask;
      if (*m & bit) *m |= BPMC_MARK;
    }
  }
}

bool neverSampledTorsion(const S_VK* v) {
  if (!std::strcmp(v->tName, "omg") || v->tNum == 11 || v->tNum == 48) return true;
  return sh->toty && v->tNum < sh->ntoty && sh->toty[v->tNum].reference == 'M';
}

// Removes from the sample slot what a search never samples; the count of
// variables left.
int filter(int sample, bool all) {
  const uint32_t bit = slotBit(sample);
  int n = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    S_VK* v = a->vk;
    if (!v) continue;
    if (!all && !dummy(a)) {
      if (neverSampledTorsion(v)) v->tMask &= ~bit;
      S_AT* p = v->parent;
      S_AT* g = p && p->vk ? p->vk->parent : nullptr;
      if (!dummy(p) && !dummy(g)) v->aMask &= ~bit;
    }
    for (uint32_t* m : {&v->tMask, &v->aMask, &v->bMask}) {
      if (*m & NEVER_SAMPLED) *m &= ~bit;
      n += (*m & bit) != 0;
    }
  }
  return n;
}

// Whether some variable is free and in slot 1 (the comparison slot).
bool freeInSlot1() {
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (S_VK* v = a->vk)
      for (uint32_t m : {v->tMask, v->aMask, v->bMask})
        if ((m & 3u) == 3u) return true;
  return false;
}

}  // namespace sampleslots

int ppslfx2(int* saved, int* sample, int* count) {
  using namespace sampleslots;
  *saved = 0, *sample = -1, *count = 0;
  const bool all = gecmop(cm_all);
  if (vknoob()) return 0;
  const int first = selectionSlot();
  if (first >= 0) {
    if (S_OB* ob = fsobvasl(first)) {
      if (!sh->svob) sh->svob = sh->cuob;
      sh->cuob = ob;
    }
  }
  if (vknoVEK(sh->cuob)) return 0;
  if (first < 0) {
    if ((*sample = copyToTemp(0)) < 0) return 0;
  } else {
    if ((*sample = copyToTemp(first)) < 0) return 0;
    V_copycuob(WORK, *sample);
    int minimise = selectionSlot();
    if (minimise >= 0) {
      if (minimise == *sample && (minimise = copyToTemp(minimise)) < 0) return 0;
      V_and_cuob(WORK, minimise);
    } else {
      V_and_cuob(WORK, 0);
      if ((minimise = copyToTemp(WORK)) < 0) return 0;
    }
    if (settingOn("l_bpmc")) markFixedZones(*sample);
    V_copycuob(*sample, WORK);
    V_copycuob(WORK, minimise);
    V_copycuob(minimise, 0);
    *saved = minimise;
    V_copycuob(0, WORK);
    if (!fix6Virtuals(sh->cuob) || !vkge()) return 0;
  }
  fill_nslat12(0);
  *count = filter(*sample, all);
  if (!freeInSlot1()) V_copycuob(1, *sample);
  if (*count == 0) {
    if (*saved) V_copycuob(0, *saved);
    vkge();
    if (settingOn("l_warn"))
      wrwarn(" Warning> [1998] no variables remained in  v_select1 after mc filtering. Nothing to do\n");
  }
  return 1;
}
