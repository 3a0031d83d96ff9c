// The minimize command (vkMinimize) in its plain, tether (regularisation),
// Cartesian/MMFF and stack forms, and the preparations it shares with the
// energy listing and the searches: the variable selection exchanged with
// the free set (ppslfx, rrolfx), the energy's two atom selections and the
// transparent molecules (fill_nslat12), the self-tether points
// (nTsTethers).
#include "engine/objects/commands/minimizecmd.h"

#include <climits>
#include <cstring>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/libframe.h"   // FF_SIMPLE
#include "engine/objects/build/loopclose.h"      // LoopEnergy_MC
#include "engine/forcefield/energy/libraries.h"  // rdLibrary
#include "engine/forcefield/energy/mmfftypes.h"  // setMMFFtypes, setChargeMMFF
#include "engine/forcefield/energy/termstack.h"
#include "engine/objects/build/bondlists.h"   // freeBond
#include "engine/objects/commands/confload.h"    // loadConf, storeConf
#include "engine/objects/model/confstack.h"   // S_AK
#include "engine/objects/model/eqvars.h"      // sdfeva
#include "engine/objects/model/fixvars.h"     // fix6Virtuals, setVarFree, S_FEVA
#include "engine/objects/build/ictree.h"      // vkge
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/regularize.h"  // Regularize
#include "engine/objects/model/selslots.h"
#include "engine/objects/build/ssbonds.h"     // mkssbo
#include "engine/objects/build/topology.h"    // vkzzob
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot, takeVarSlot
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob, vknoVEK
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

// A named namespace without a using-directive: the unity build puts this
// file beside others with helpers of the same short names.
namespace minimizecmd {

// Scratch variable slot of the exchanges.
enum { SWAP_SLOT = 30 };
// ffMethod's choice of the Cartesian form.
enum { FF_MMFF_CHOICE = 1 };
// fumi's option: an interrupted run raises the shell's interrupt flag, so
// that the stack loop stops.
const unsigned long long FUMI_RAISE_INTERRUPT = 1ull << 50;

// Makes ob current; the tree of an internal-coordinate object is rebuilt
// so that the free-variable list belongs to it. vkge's result (1 for
// another kind).
int makeCurrent(S_OB* ob) {
  sh->cuob = ob;
  return ob->type == 0 ? vkge() : 1;
}

// Slot d and slot s of the current object exchanged through slot 30.
void exchangeSlots(int d, int s) {
  V_copycuob(SWAP_SLOT, s);
  V_copycuob(s, d);
  V_copycuob(d, SWAP_SLOT);
}

// The command's next variable selection's slot, -1 without one.
int variableSelection() {
  S_CMWD* w = gecmar(WD_VSELCONST);
  return w ? static_cast<int>(w->code) : -1;
}

// The whole current object in a temporary atom slot; -1 after "too many
// a_selections".
int wholeObjectSlot() {
  int slot = takeAtomSlot();
  if (slot >= 0) slcuob(slot);
  return slot;
}

// Energy slot from the command's next atom selection, or the whole current
// object in a temporary slot.
int energySlot(bool* given) {
  int slot = gecmsl(-1);
  *given = slot >= 0;
  return slot >= 0 ? slot : wholeObjectSlot();
}

// Both energy slots over the whole current object. 1, or 0 without slots.
int wholeObjectEnergy() {
  sh->nslat = 0;
  const int first = wholeObjectSlot();
  const int second = first >= 0 ? wholeObjectSlot() : -1;
  if (second < 0) return 0;
  sh->slat1 = first, sh->slat2 = second;
  return 1;
}

// Marks the molecules with an atom in slot transparent (slot -1: every
// molecule as l_intraMolVW says); the object's flag tells whether any is.
void markTransparent(int slot) {
  S_OB* ob = sh->cuob;
  if (!ob) return;
  const bool all = slot < 0 && settingOn("l_intraMolVW");
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (all) ml->flags |= ML_TRANSPARENT_FLAG;
    else ml->flags &= ~ML_TRANSPARENT_FLAG;
  }
  ob->flags &= ~OB_TRANSPARENT_FLAG;
  if (slot < 0) return;
  const uint32_t bit = slotBit(slot);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!(a->selMask & bit) || !a->re || !a->re->ml) continue;
    a->re->ml->flags |= ML_TRANSPARENT_FLAG;
    ob->flags |= OB_TRANSPARENT_FLAG;
  }
}

// Backbone atoms whose variables the Cartesian form keeps fixed unless
// full is given: "ca", "n", "c", "p" and the sugar's "c5'" / "c5*".
bool backboneName(const char* n) {
  if (!std::strcmp(n, "ca") || !std::strcmp(n, "n") || !std::strcmp(n, "c") || !std::strcmp(n, "p")) return true;
  return n[0] == 'c' && n[1] == '5' && (n[2] == '\'' || n[2] == '*');
}

// Frees or fixes all three variables of the atom.
void setAllFree(S_AT* a, bool free) {
  for (int kind = 0; kind < 3; kind++) setVarFree(a, kind, free);
}

// The Cartesian form of ppslfx over the atom selection in slot. 1, or 0
// after the error.
int atomForm(int slot, int* saved, unsigned long long flags) {
  S_AT* first = nullptr;
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob && !first; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a && !first; a = a->next)
      if (a->selMask & bit) first = a;
  if (!first) {
    if (settingOn("l_warn")) wrwarn(" Warning> empty atom selection for mmff minimization\n");
    // The run goes on over the current object: its energy slots must not
    // be those of an earlier command.
    return wholeObjectEnergy();
  }
  S_OB* ob = first->re && first->re->ml ? first->re->ml->ob : nullptr;
  if (!ob || ob->type != 0) return wrer("this object needs to be converted");
  if (!sh->svob) sh->svob = sh->cuob;
  if (!makeCurrent(ob)) return 0;
  const int keep = takeVarSlot();
  if (keep < 0) return 0;
  V_copycuob(keep, 0);
  *saved = keep;
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const bool free = (a->selMask & bit) && ((flags & PP_FULL) || !backboneName(a->name));
    setAllFree(a, free);
    n += free;
  }
  if (!vkge()) return 0;
  if (settingOn("l_info")) wrou(" Info> %d atoms unfixed\n", n);
  return wholeObjectEnergy();
}

// The first string argument when it begins with a letter (taken out), else
// null: the term list of one command.
const char* termList() {
  const char* t = fncmst(nullptr);
  if (!t || !((*t >= 'a' && *t <= 'z') || (*t >= 'A' && *t <= 'Z'))) return nullptr;
  return gecmst(nullptr);
}

// The minimiser's weights from a real array as long as the free-variable
// list; 1 when weighting was switched on.
int weightVariables() {
  S_VADBAY* w = gecmdbay();
  if (!w || !w->pt || w->size != sh->nvafe) return 0;
  if (settingOn("l_info")) wrou(" Info> weighting variables for minimizer\n");
  for (int i = 0; i < sh->nvafe; i++) sh->vafe[i].scale = static_cast<float>(w->pt[i]);
  sh->vawt = 1;
  return 1;
}

void setFfMethod(int choice) {
  if (S_VAPREF* p = static_cast<S_VAPREF*>(settingRecord("ffMethod", WD_PREFERENCE))) p->current = choice;
}

bool mmffTablesRead() { return sh->nbstyMmff && sh->nbbtyMmff && sh->ntotyMmff; }

// What one command changed for itself and gives back on every way out:
// the force-field preference, the pushed term switches, the free set.
struct Run {
  int ffMethod = 0;
  bool pushed = false;
  int saved = 0;
};

void pushOnce(Run& r) {
  if (r.pushed) return;
  pushTerms(sh->terms);
  r.pushed = true;
}

// The way out of every form: ffMethod, the term switches and slot 0 as
// they were. rrolfx's result when ok, else 0.
int finish(Run& r, int ok) {
  sh->vawt = 0;
  sh->minrd = 0;
  setFfMethod(r.ffMethod);
  if (r.pushed) popTerms(sh->terms);
  r.pushed = false;
  const int back = sh->cuob && sh->cuob->type == 0 ? rrolfx(r.saved) : 1;
  return ok ? back : 0;
}

// A failed preparation: "[1997]" once everything is given back.
int wrongCommand(Run& r) {
  finish(r, 0);
  return wrer("[1997] wrong %s command", "minimize");
}

// minimize tether: regularisation on the tether partners, with disulfide
// the disulfide bonds made and the object rebuilt.
int tetherForm(Run& r) {
  if (!ppslfx(&r.saved, 0)) {
    finish(r, 0);
    return wrer("[1989] wrong 'minimize tether' command");
  }
  const bool disulfide = gecmop(cm_disulfide);
  if (sh->rbob != sh->cuob && !vkge()) return finish(r, 0);
  if (sh->nvafe <= 0) {
    if (settingOn("l_warn")) wrwarn(" Warning> [1990] zero number of variables. Nothing to do\n");
    return finish(r, 1);
  }
  if (!Regularize()) {
    finish(r, 0);
    return wrer("[1991] in Regularize");
  }
  if (disulfide) {
    S_OB* ob = sh->cuob;
    if (!mkssbo(ob, -1, -1, false, false, cm_disulfide)) {
      finish(r, 0);
      return wrer("[1992] problem with forming SS bonds");
    }
    freeBond(ob);
    if (!vkzzob(ob, ZZ_BONDS_CHANGED)) {
      finish(r, 0);
      return wrer("[1993] in closing object");
    }
  }
  return finish(r, 1);
}

// The preparation of minimize cartesian / mmff. 1; 0 with *rebuild set
// when rebuilding the tree failed (its error reported), else 0 for
// "[1997]".
int cartesianForm(Run& r, const char* terms, bool* rebuild) {
  *rebuild = false;
  if (!mmffTablesRead()) rdLibrary(nullptr, cm_mmff, FF_SIMPLE);
  const unsigned long long full = gecmop(cm_full) ? PP_FULL : 0;
  if (!fncmar(WD_VSELCONST, 0) && !fncmar(WD_ASELCONST, 0)) {
    const int keep = takeVarSlot();
    if (keep < 0) return 0;
    V_copycuob(keep, 0);
    r.saved = keep;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) setAllFree(a, true);
    fix6Virtuals(sh->cuob);
    if (!vkge()) return *rebuild = true, 0;
    if (!wholeObjectEnergy()) return 0;
  } else if (!ppslfx(&r.saved, full | PP_ATOMS)) {
    return 0;
  }
  if (gecmop(cm_type)) setMMFFtypes(sh->cuob, nullptr, sh->slat1);
  if (gecmop(cm_charge)) setChargeMMFF(sh->slat1);
  if (!sh->terms[TM_BS].active || !sh->terms[TM_BB].active || !sh->terms[TM_AF].active) {
    if (settingOn("l_warn")) wrwarn(" Warning> [210] not all covalent geometry terms ( \"bs,bb,af\" ) are on.\n");
    if (!terms) {
      if (settingOn("l_warn")) wrwarn(" Warning> [211] adding terms \"bs,bb,af\"\n");
      pushOnce(r);
      setEnergyTerms("bs,bb,af", TERMS_RESET);
    }
  }
  setFfMethod(FF_MMFF_CHOICE);
  return 1;
}

// Every conformation of the shell's stack minimised and stored back;
// sh->ncalls counts the evaluations of all runs (each run restarts it). 1,
// or 0 after a reported error.
int stackRuns(int n) {
  S_AK* ak = sh->ak;
  if (!ak || ak->count <= 0) return wrer("[1996] stack is empty");
  const bool info = n > 1 && settingOn("l_info");
  int total = 0, ok = 1;
  for (int i = 0; i < ak->count; i++) {
    if (!loadConf(ak, i, 0)) {
      ok = 0;
      break;
    }
    if (info) wrou(" Info> Minimizing and replacing conf %d\n", i + 1);
    sh->ncalls = 0;
    fumi(n, FUMI_RAISE_INTERRUPT);
    total += sh->ncalls;
    if (sh->userInterrupt) break;
    if (!storeConf(ak, i, 0)) {
      ok = 0;
      break;
    }
  }
  sh->ncalls = total;
  return ok;
}

}  // namespace minimizecmd

int fill_nslat12(int switching) {
  sh->nslat = 0;
  bool given = false;
  int first = minimizecmd::energySlot(&given);
  if (first < 0) return 0;
  sh->slat1 = first;
  if (given) {
    S_OB* ob = fsslob(first);
    if (switching && !sh->svob && ob) {
      sh->svob = sh->cuob;
      minimizecmd::makeCurrent(ob);
    }
    if (sh->slotLevel[first] != LEVEL_OBJECT) sh->nslat++;
  }
  int second = minimizecmd::energySlot(&given);
  if (second < 0) return 0;
  sh->slat2 = second;
  if (given) sh->nslat++;
  minimizecmd::markTransparent(gecmopsl(cm_transparent, -1));
  return 1;
}

int ppslfx(int* saved, unsigned long long flags) {
  *saved = 0;
  if (vknoob()) return 0;
  if (flags & PP_ATOMS) {
    const int atoms = gecmsl(-1);
    if (atoms >= 0) return minimizecmd::atomForm(atoms, saved, flags);
  }
  int slot = minimizecmd::variableSelection();
  if (slot >= 0) {
    if (S_OB* ob = fsobvasl(slot)) {
      if (!sh->svob) sh->svob = sh->cuob;
      sh->cuob = ob;
    }
  }
  if (vknoVEK(sh->cuob)) return 0;
  if (slot > 0) {
    *saved = slot;
    minimizecmd::exchangeSlots(0, slot);
    if (!fix6Virtuals(sh->cuob) || !vkge()) return 0;
  }
  return fill_nslat12(1);
}

int rrolfx(int s) {
  if (s == 0) return 1;
  minimizecmd::exchangeSlots(0, s);
  return vkge();
}

int nTsTethers() {
  int slot = gecmopsl(cm_selftether, -1);
  if (slot < 0 || !sh->terms[TM_TS].active || !sh->cuob) return 0;
  const uint32_t bit = slotBit(slot);
  int n = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!a->vk) continue;
    float* p = a->vk->tetherPoint;
    if ((a->selMask & bit) && !isVirtual(a)) {
      p[0] = static_cast<float>(a->x), p[1] = static_cast<float>(a->y), p[2] = static_cast<float>(a->z);
      n++;
    } else {
      p[0] = p[1] = p[2] = 0;
    }
  }
  return n;
}

int vkMinimize() {
  using minimizecmd::Run;
  sh->svob = nullptr;
  if (vknoob() || vknoVEK(sh->cuob)) return 0;
  // The Monte Carlo refinement of one loop of the loop table.
  if (gecmop(cm_loop)) return LoopEnergy_MC();
  Run r;
  r.ffMethod = settingChoice("ffMethod", 0);
  const char* terms = minimizecmd::termList();
  if (terms) {
    minimizecmd::pushOnce(r);
    setEnergyTerms(terms, TERMS_RESET);
  }
  if (gecmop(cm_tether)) return minimizecmd::tetherForm(r);
  nTsTethers();
  int n = gecmii(INT_MIN);
  if (n == INT_MIN) n = static_cast<int>(settingInteger("mncalls", 100));
  else if (n < 0) n = 0;
  const bool stack = gecmop(cm_stack);
  const bool cartesian = gecmop(cm_cartesian) | gecmop(cm_mmff);
  if (cartesian) {
    bool rebuild = false;
    if (!minimizecmd::cartesianForm(r, terms, &rebuild))
      return rebuild ? minimizecmd::finish(r, 0) : minimizecmd::wrongCommand(r);
  } else if (!ppslfx(&r.saved, 0)) {
    return minimizecmd::wrongCommand(r);
  }
  if (sh->rbob != sh->cuob && !vkge()) return minimizecmd::wrongCommand(r);
  sh->ncalls = 0;
  if (sh->nvafe > 0) {
    minimizecmd::weightVariables();
    sh->minrd = settingOn("l_minRedraw");
    if (stack) {
      if (!minimizecmd::stackRuns(n)) return minimizecmd::wrongCommand(r);
    } else {
      fumi(n, 0);
    }
  } else if (settingOn("l_warn")) {
    wrwarn(" Warning> [1995] zero number of variables. Nothing to do\n");
  }
  sdfeva(0);
  if (sh->graphicsActive && !settingOn("l_minRedraw")) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  setSettingInteger("i_out", sh->ncalls);
  return minimizecmd::finish(r, 1);
}
