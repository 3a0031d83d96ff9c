// The fast local minimisation of the searches (fumiFast): only the
// variables whose energy gradient is large stay free for the minimiser,
// a molecule's six placing variables kept together; the free set is put
// back afterwards.
#include <cmath>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/mcstate.h"
#include "engine/forcefield/energy/minimize.h"
#include "engine/objects/build/ictree.h"   // vkge
#include "engine/objects/build/interlists.h"  // mkvali, freeVali
#include "engine/objects/model/fixvars.h"  // S_RB, varFree, setVarFree
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // V_copycuob, atomCode
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM

namespace fastmin {

const unsigned long long MIN_MARKS = 1ull << 24;
enum { FF_MMFF = 1 };  // ffMethod choice

// The entry (gradient places) of an atom, null without one.
S_RB* entryOf(const S_AT* a) { return a && a->vk ? static_cast<S_RB*>(a->vk->varEntry) : nullptr; }

// A molecule's placing atoms: the first virtual atom (code 302) and the
// next two when they hang from their predecessors. 1 when all three exist.
int placingAtoms(S_AT* v1, S_AT* out[3]) {
  out[0] = v1;
  out[1] = v1->next && v1->next->vk && v1->next->vk->parent == v1 ? v1->next : nullptr;
  out[2] = out[1] && out[1]->next && out[1]->next->vk && out[1]->next->vk->parent == out[1] ? out[1]->next : nullptr;
  return out[2] && entryOf(out[1]) && entryOf(out[2]);
}

// The six placing variables (atom index, kind) in their order.
const int kSix[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 0}};

// Keeps or fixes the six placing variables together: any gradient
// component above the threshold keeps the six free (counted 6). The
// first atom's torsion and angle components are per bond length.
int placingGroup(S_AT* at[3], double threshold) {
  const S_RB* e[3] = {entryOf(at[0]), entryOf(at[1]), entryOf(at[2])};
  const double b = at[0]->vk->bond;
  const double c[6] = {b != 0 ? e[0]->place[0] / b : e[0]->place[0], b != 0 ? e[0]->place[1] / b : e[0]->place[1],
                       e[0]->place[2], e[1]->place[0], e[1]->place[1], e[2]->place[0]};
  bool large = false;
  for (double g : c) large = large || std::fabs(g) > threshold;
  if (large) return 6;
  for (const auto& v : kSix) setVarFree(at[v[0]], v[1], false);
  return 0;
}

bool allFree(S_AT* const group[3]) {
  for (const auto& v : kSix)
    if (!varFree(group[v[0]], v[1])) return false;
  return true;
}

// Whether variable kind of atom a is one of the placing six of at.
bool inGroup(S_AT* const group[3], const S_AT* a, int kind) {
  for (const auto& v : kSix)
    if (group[v[0]] == a && v[1] == kind) return true;
  return false;
}

// Fixes the free variables of small gradient; the number left free.
int fixSmallGradients(double threshold) {
  int counted = 0;
  S_AT* group[3] = {nullptr, nullptr, nullptr};
  for (int i = 1; S_RB* e = vtEntry(i); i++) {
    S_AT* at = e->first;
    if (!at || !at->vk) continue;
    if (atomCode(at) == 302 && placingAtoms(at, group) && allFree(group)) counted += placingGroup(group, threshold);
    else if (atomCode(at) == 302) group[0] = group[1] = group[2] = nullptr;
    const bool allFixed = !varFree(at, 0) && !varFree(at, 1) && !varFree(at, 2);
    for (int k = 0; k < 3; k++) {
      if (!varFree(at, k) || inGroup(group, at, k)) continue;
      if (std::fabs(e->place[k]) < threshold) setVarFree(at, k, false);
      else counted++;
    }
    // A phase atom's entry carries the torsion gradient of its master,
    // which shares the entry.
    S_AT* base = at->vk->phaseBase;
    if (allFixed && base && base != at && entryOf(base) == e && varFree(base, 0) && !inGroup(group, base, 0)) {
      if (std::fabs(e->place[0]) < threshold) setVarFree(base, 0, false);
      else counted++;
    }
  }
  return counted;
}

// l_warn follows l_bug for the minimiser's run and is put back after it.
struct QuietWarnings {
  bool was = settingOn("l_warn");
  QuietWarnings() { setSettingLogical("l_warn", settingOn("l_bug")); }
  ~QuietWarnings() { setSettingLogical("l_warn", was); }
};

}  // namespace fastmin

int fumiFast(int slot) {
  using namespace fastmin;
  const long long start = sh->ncallsTotal;
  // The bonded lists that fumi builds for its own run are needed by the
  // evaluations before it as well.
  const bool bonded = settingChoice("ffMethod", 0) == FF_MMFF || sh->terms[TM_BS].active;
  if (bonded && !mkvali(sh->cuob, sh->slat1)) return 0;
  if (!opfuli(sh->slat1, sh->slat2)) {
    if (bonded) freeVali(sh->cuob);
    return 0;
  }
  sh->ncallsTotal++;
  V_copycuob(slot, 0);
  const double threshold = settingReal("selectMinGrad", 1.5);
  if (fixSmallGradients(threshold) > 0) {
    vkge();
    {
      QuietWarnings quiet;
      const bool marks = settingOn("l_info") || settingOn("l_showMinSteps");
      vekminimize(marks ? MIN_MARKS : 0);
    }
    V_copycuob(0, slot);
    vkge();
  } else {
    V_copycuob(0, slot);
  }
  if (bonded) freeVali(sh->cuob);
  fumi(1, 0);
  sh->ncallsTotal++;
  sh->ncalls = static_cast<int>(sh->ncallsTotal - start);
  return 1;
}
