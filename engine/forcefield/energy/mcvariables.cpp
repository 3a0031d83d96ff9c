// The Monte Carlo variables of a run (mkmcva): the marked variables in
// atom-chain order, their rigid-body groups, their zone lists from the
// object's variable restraints (wkrs), the local-deformation loops
// (mkmcloops) and the zone nearest to the current conformation.
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/mcstate.h"
#include "engine/io/write/showenergy.h"  // d2tors
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace mcvariables {

// The variable's name in the atom's record.
const char* varName(const S_AT* a, int kind) {
  const S_VK* v = a->vk;
  return kind == MV_TOR ? v->tName : kind == MV_ANG ? v->aName : v->bName;
}

// Names "?vt<digit>..." belong to the six variables that place a molecule.
bool rigidName(const char* n) {
  return n[0] && n[1] == 'v' && n[2] == 't' && n[3] >= '0' && n[3] <= '9';
}

bool marked(S_AT* a, int kind, int slot) { return (*varMask(a, kind) >> slot) & 1u; }

// Variables of the object marked in the slot.
int countMarked(S_OB* ob, int slot) {
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk)
      for (int k = 0; k < 3; k++) n += marked(a, k, slot);
  return n;
}

// Members of runs of one molecule with fewer than six lose their
// molecule: they move one by one.
void checkRigidGroups() {
  for (int i = 0; i < nmcva;) {
    int j = i;
    while (j < nmcva && mcva[j].ml == mcva[i].ml) j++;
    if (mcva[i].ml && j - i < 6) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> [207] Only %d of required 6 variables defining the overall\n"
               "  rotation&translation of molecule %s are free\n",
               j - i, mcva[i].ml->name);
      for (int k = i; k < j; k++) mcva[k].ml = nullptr;
    }
    i = j;
  }
}

void printComparison(int nvar, int nat) {
  switch (settingChoice("compareMethod", 0)) {
    case 0: wrou(" Compare %d Variables\n", nvar); break;
    case 1: wrou(" Compare %d Atoms without Superposition\n", nat); break;
    case 2: wrou(" Compare %d Atoms after Superposition\n", nat); break;
    case 3:
      wrou(" Compare %d Atoms without Superposition in the %f vicinity of surface\n", nat,
           settingReal("selectSphereRadius", 5));
      break;
    default: wrou("Nonsense\n");
  }
}

// Whether every (want 1) or no (want 0) variable of the restraint is free.
bool allFree(const S_RS* r, bool want) {
  for (const S_ON* on = r->on; on->atom; on++)
    if (!on->atom->vk || varFree(on->atom, on->kind) != want) return false;
  return true;
}

// The zones of one variable, appended to out when given; their number, or
// -1 after [1976].
int zonesOf(const S_MCVA& v, S_RS* rs, S_RS** out) {
  int n = 0;
  for (S_RS* r = rs; r && r->on; r++) {
    if (r->kind != 1 && r->kind != 2) continue;
    for (const S_ON* on = r->on; on->atom; on++) {
      if (on->atom != v.at || on->kind != v.ty) continue;
      if (r->kind == 1 && !allFree(r, true)) continue;
      if (r->kind == 2 && !allFree(r, false)) {
        wrer("[1976] fixed alternative conformation vrestraint,type rsr,can not be set to a fragment with free "
             "variables");
        return -1;
      }
      if (out) out[n] = r;
      n++;
    }
  }
  return n;
}

// Builds wkrs: every variable's zones as a null-terminated run. 1, or 0
// after an error (wkrs dropped).
int mkZones(S_OB* ob) {
  int total = 0;
  for (int i = 0; i < nmcva; i++) {
    int n = zonesOf(mcva[i], ob->rs, nullptr);
    if (n < 0) return 0;
    if (n) total += n + 1;
  }
  nrsva = total;
  if (!total) return 1;
  wkrs = static_cast<S_RS**>(std::calloc(total, sizeof(S_RS*)));
  if (!wkrs) {
    nrsva = 0;
    return wrer("[1977] Out of buffer space while preparing BPMC zones");
  }
  S_RS** p = wkrs;
  for (int i = 0; i < nmcva; i++) {
    int n = zonesOf(mcva[i], ob->rs, p);
    mcva[i].zone = n ? p : nullptr;
    if (n) p += n + 1;
  }
  return 1;
}

// The element of the atom's torsion, searched downwards from below; -1
// when the torsion is no Monte Carlo variable.
int torsionElement(const S_AT* a, int below) {
  for (int i = below - 1; i >= 0; i--)
    if (mcva[i].at == a && mcva[i].ty == MV_TOR) return i;
  return -1;
}

bool inZone(const S_RE* re, uint32_t bit) {
  if (re->selMask & bit) return true;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (a->selMask & bit) return true;
  return false;
}

bool named(const S_AT* a, const char* n) { return a && std::strcmp(a->name, n) == 0; }

// One loop over the residues first..last of a molecule. 1, or 0 after
// [1972] or [1973].
int formLoop(S_RE* first, S_RE* last) {
  S_AT* end = nullptr;
  for (S_AT* a = residueAtoms(last); a && a->re == last; a = a->next) end = a;
  if (!end) return 1;
  if (named(end, "o") && named(end->next, "n")) end = end->next;
  // Atoms of the run: residue numbers from first's to last's, or the
  // following n of the next residue where the walk starts.
  auto inRun = [&](const S_AT* a) {
    for (S_RE* r = first; r; r = r->next) {
      if (a->re == r) return true;
      if (r == last) break;
    }
    return a == end;
  };
  S_AT* a = end;
  int lastIdx = -1;
  for (; a && a->vk && inRun(a); a = a->vk->parent) {
    lastIdx = torsionElement(a, nmcva);
    if (lastIdx >= 0) break;
  }
  if (lastIdx < 0) return wrer("[1972] bad local deformation selection");
  mcva[lastIdx].loop = lastIdx;
  int members = 1, lowest = lastIdx, below = lastIdx;
  for (a = a->vk->parent; a && a->vk && inRun(a); a = a->vk->parent) {
    if (!named(a, "n") && !named(a, "c")) continue;
    int i = torsionElement(a, below);
    if (i < 0) continue;
    mcva[i].loop = lastIdx;
    members++;
    below = i;
    if (i < lowest) lowest = i;
  }
  mcva[lowest].loop = -lastIdx;
  int need = static_cast<int>(settingInteger("nLocalDeformVar", 10));
  if (members < need) return wrer("[1973]  too few variables (%d) in a loop for local deformation ", members);
  return 1;
}

}  // namespace mcvariables

int mkmcloops() {
  using namespace mcvariables;
  S_OB* ob = sh->cuob;
  if (!ob || lcsl < 0 || !mcva) return 0;
  const uint32_t bit = slotBit(lcsl);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_RE* first = nullptr;
    S_RE* prev = nullptr;
    for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next) {
      if (inZone(re, bit)) {
        if (!first) first = re;
      } else if (first) {
        if (!formLoop(first, prev)) return 0;
        first = nullptr;
      }
      prev = re;
    }
    if (first && !formLoop(first, prev)) return 0;
  }
  return 1;
}

int mkmcva(int slot) {
  using namespace mcvariables;
  dtmcva();
  S_OB* ob = sh->cuob;
  if (!ob || ob->type != 0) return 0;
  int n = countMarked(ob, slot);
  mcva = static_cast<S_MCVA*>(vkNNew0(sizeof(S_MCVA), n > 0 ? n : 1, "S_MCVA", __FILE__, __LINE__));
  if (!mcva) return 0;
  int nat = 0, ncmp = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (a->selMask & 2u) nat++;
    if (!a->vk) continue;
    for (int k = 0; k < 3; k++) {
      if ((*varMask(a, k) >> 1) & 1u) ncmp++;
      if (!marked(a, k, slot)) continue;
      S_MCVA& v = mcva[nmcva++];
      v.at = a;
      v.ty = k;
      v.ml = rigidName(varName(a, k)) && a->re ? a->re->ml : nullptr;
    }
  }
  if (settingOn("l_bug")) wrou("Nof selected MC var.=%d\n", n_slva(slot));
  if (!ncmp) {
    V_copycuob(1, slot);
    ncmp = n;
  }
  checkRigidGroups();
  if (settingOn("l_info") && vx_mc) printComparison(ncmp, nat);
  if (settingOn("l_bpmc") && ob->rs && ob->rs[0].on && !mkZones(ob)) {
    dtmcva();
    return 0;
  }
  return 1;
}

int nearestZone(const S_MCVA* v) {
  if (!v->zone || !wkrs) return -1;
  int best = -1;
  double dmin = 0;
  for (S_RS** z = v->zone; *z; z++) {
    double d = d2tors(*z);
    if (best < 0 || d < dmin) {
      best = static_cast<int>(z - wkrs);
      dmin = d;
    }
  }
  return best;
}
