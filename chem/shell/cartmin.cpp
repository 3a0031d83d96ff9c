// MMFF94 minimisation of an object in Cartesian space, as the builders from
// chemicals and SMILES settle a first geometry: soft van der Waals with the
// covalent terms and a heavy chirality restraint, rerun from shaken
// coordinates while the minimiser ends on its numerical gradient. The run
// owns its terms and settings only for its duration.
#include "chem/shell/cartmin.h"

#include <initializer_list>

#include "engine/forcefield/energy/energy.h"      // TM_*
#include "engine/forcefield/energy/libframe.h"    // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"   // rdLibrary
#include "engine/forcefield/energy/minimize.h"    // vekminimize, minNumGrad
#include "engine/forcefield/energy/termstack.h"   // pushTerms, popTerms
#include "engine/objects/build/interlists.h"      // mkvali, freeVali
#include "engine/objects/commands/randomize.h"    // randomizeAtoms
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"        // obFirstAtom, slotBit
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"       // cm_mmff

namespace cartmin {

// Calls past the first run after which a stuck minimisation is not
// shaken again, and the shake between runs.
const long long kCallBudget = 4000;
const double kShake = 0.2;
const unsigned long long kNoSteps = 1ULL << 24;  // the minimiser prints no step lines

bool mmffLoaded() { return sh->nbstyMmff && sh->nbbtyMmff && sh->ntotyMmff && sh->mmffvw != nullptr; }

S_VAPREF* preference(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return type == WD_PREFERENCE ? static_cast<S_VAPREF*>(v) : nullptr;
}

void choose(S_VAPREF* pref, const char* word) {
  const int k = pref ? fnPrefItem(pref, word) : -1;
  if (k >= 0) pref->current = k;
}

// What the run changes, taken when made and put back by restore().
struct Saved {
  S_VAPREF* ff = preference("ffMethod");
  S_VAPREF* vw = preference("vwMethod");
  int ffWas = ff ? ff->current : 0;
  int vwWas = vw ? vw->current : 0;
  double softMax = settingReal("vwSoftMaxEnergy", 7);
  double chiral = settingReal("rsChiralWeight", 0);
  long long calls = settingInteger("mncalls", 100);
  bool warn = settingOn("l_warn");
  int slat1 = sh->slat1, slat2 = sh->slat2, nslat = sh->nslat;
  S_OB* current = sh->cuob;

  void restore() const {
    popTerms(sh->terms);
    if (ff) ff->current = ffWas;
    if (vw) vw->current = vwWas;
    setSettingReal("vwSoftMaxEnergy", softMax);
    setSettingReal("rsChiralWeight", chiral);
    setSettingInteger("mncalls", calls);
    setSettingLogical("l_warn", warn);
    sh->slat1 = slat1;
    sh->slat2 = slat2;
    sh->nslat = nslat;
    sh->cuob = current;
  }
};

void runSettings(S_OB* ob) {
  pushTerms(sh->terms);
  for (int k = 0; k < TERMS_SWITCHED; k++) sh->terms[k].active = 0;
  for (int k : {TM_VW, TM_14, TM_TO, TM_AF, TM_BB, TM_BS, TM_RS}) sh->terms[k].active = 1;
  choose(preference("ffMethod"), "mmff");
  choose(preference("vwMethod"), "soft");
  setSettingReal("vwSoftMaxEnergy", 50);
  setSettingReal("rsChiralWeight", 10000);
  setSettingInteger("mncalls", 5000);
  setSettingLogical("l_warn", settingOn("l_bug"));
  sh->slat1 = sh->slat2 = 0;
  sh->nslat = 0;
  sh->cuob = ob;
}

// Shakes the whole object through a temporary selection slot; false when
// no slot is free.
bool shake(S_OB* ob, double size) {
  if (sh->nAtomSelections + 3 >= sh->tmpAtomSlot) return false;
  const int slot = sh->tmpAtomSlot--;
  const uint32_t bit = slotBit(slot);
  ob->selMask |= bit;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask |= bit;
  randomizeAtoms(size, bit, ob);
  ob->selMask &= ~bit;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask &= ~bit;
  sh->tmpAtomSlot++;
  return true;
}

void shift(S_OB* ob, bool up) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (S_VK* v = a->vk)
      for (uint32_t* m : {&v->tMask, &v->aMask, &v->bMask}) *m = up ? (*m << 1) | 1u : *m >> 1;
}

}  // namespace cartmin

int rdMMFFLibraries() {
  if (cartmin::mmffLoaded()) return 1;
  const bool info = settingOn("l_info");
  setSettingLogical("l_info", 0);
  const int ok = rdLibrary(nullptr, cm_mmff, FF_SIMPLE);
  setSettingLogical("l_info", info);
  if (!ok || !cartmin::mmffLoaded()) return wrer("[889] MMFF libraries are not loaded");
  return 1;
}

int minimizeCartesian(S_OB* ob) {
  using namespace cartmin;
  if (!rdMMFFLibraries()) return 0;
  if (!ob) return 1;
  const Saved saved;
  runSettings(ob);
  const unsigned long long marks = settingOn("l_info") && !settingOn("l_showMinSteps") ? kNoSteps : 0;
  const long long first = sh->ncallsTotal;
  for (;;) {
    if (!mkvali(ob, 0)) break;
    const long long before = sh->ncallsTotal;
    const int status = vekminimize(marks);
    freeVali(ob);
    // A run that made no calls would repeat for ever.
    if (status != minNumGrad || sh->ncallsTotal - first > kCallBudget || sh->ncallsTotal == before) break;
    if (!shake(ob, kShake)) break;
  }
  saved.restore();
  return 1;
}

void unfixSaveAll(S_OB* ob) { cartmin::shift(ob, true); }
void fixRestoreAll(S_OB* ob) { cartmin::shift(ob, false); }
