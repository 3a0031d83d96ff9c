// The minimize command in its plain form over a variable selection
// (vkMinimize) and the preparations it shares with the energy listing and
// the searches: the variable selection exchanged with the free set
// (ppslfx, rrolfx), the energy's two atom selections (fill_nslat12), the
// self-tether points (nTsTethers).
#include "engine/objects/minimize_services.h"

#include <climits>
#include <initializer_list>

#include "engine/forcefield/energy.h"
#include "engine/forcefield/termstack.h"
#include "engine/objects/eqvars.h"   // sdfeva
#include "engine/objects/fixvars.h"  // fix6Virtuals, S_FEVA
#include "engine/objects/ictree.h"   // vkge
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/exprwords.h"  // takeAtomSlot
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/objloops.h"  // vknoob, vknoVEK
#include "engine/shell/termsel.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"

// A named namespace without a using-directive: the unity build puts this
// file beside others with helpers of the same short names.
namespace minimizeprep {

// Scratch variable slot of the exchanges.
enum { SWAP_SLOT = 30 };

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

// Energy slot from the command's next atom selection, or the whole current
// object in a temporary slot. -1 after "too many a_selections".
int energySlot(bool* given) {
  int slot = gecmsl(-1);
  *given = slot >= 0;
  if (slot >= 0) return slot;
  slot = takeAtomSlot();
  if (slot >= 0) slcuob(slot);
  return slot;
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

}  // namespace minimizeprep

int fill_nslat12(int switching) {
  sh->nslat = 0;
  bool given = false;
  int first = minimizeprep::energySlot(&given);
  if (first < 0) return 0;
  sh->slat1 = first;
  if (given) {
    S_OB* ob = fsslob(first);
    if (switching && !sh->svob && ob) {
      sh->svob = sh->cuob;
      minimizeprep::makeCurrent(ob);
    }
    if (sh->slotLevel[first] != LEVEL_OBJECT) sh->nslat++;
  }
  int second = minimizeprep::energySlot(&given);
  if (second < 0) return 0;
  sh->slat2 = second;
  if (given) sh->nslat++;
  // The transparent= option (molecules whose van der Waals pairs with each
  // other are dropped) waits for the pair lists to read the molecule flag.
  return 1;
}

int ppslfx(int* saved, unsigned long long flags) {
  *saved = 0;
  if (vknoob()) return 0;
  // The atom-selection form belongs to the Cartesian minimisation, which
  // is not built: the command's selections are taken as energy slots.
  (void)flags;
  int slot = minimizeprep::variableSelection();
  if (slot >= 0) {
    if (S_OB* ob = fsobvasl(slot)) {
      if (!sh->svob) sh->svob = sh->cuob;
      sh->cuob = ob;
    }
  }
  if (vknoVEK(sh->cuob)) return 0;
  if (slot > 0) {
    *saved = slot;
    minimizeprep::exchangeSlots(0, slot);
    if (!fix6Virtuals(sh->cuob) || !vkge()) return 0;
  }
  return fill_nslat12(1);
}

int rrolfx(int s) {
  if (s == 0) return 1;
  minimizeprep::exchangeSlots(0, s);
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
  sh->svob = nullptr;
  if (vknoob() || vknoVEK(sh->cuob)) return 0;
  // The loop, tether, Cartesian and stack forms are not built.
  for (int form : {cm_loop, cm_tether, cm_cartesian, cm_mmff, cm_stack})
    if (fncmop(form)) return notSupported();
  const char* terms = minimizeprep::termList();
  if (terms) {
    pushTerms(sh->terms);
    setEnergyTerms(terms, TERMS_RESET);
  }
  nTsTethers();
  int n = gecmii(INT_MIN);
  if (n == INT_MIN) n = static_cast<int>(settingInteger("mncalls", 100));
  else if (n < 0) n = 0;
  const int ffMethod = settingChoice("ffMethod", 0);
  int saved = 0;
  if (!ppslfx(&saved, 0) || (sh->rbob != sh->cuob && !vkge())) {
    // The free set goes back before the failure is reported.
    rrolfx(saved);
    if (terms) popTerms(sh->terms);
    return wrer("[1997] wrong %s command", "minimize");
  }
  sh->ncalls = 0;
  if (sh->nvafe > 0) {
    minimizeprep::weightVariables();
    sh->minrd = settingOn("l_minRedraw");
    fumi(n, 0);
    sh->vawt = 0;
    sh->minrd = 0;
  } else if (settingOn("l_warn")) {
    wrwarn(" Warning> [1995] zero number of variables. Nothing to do\n");
  }
  minimizeprep::setFfMethod(ffMethod);
  if (terms) popTerms(sh->terms);
  sdfeva(0);
  if (sh->graphicsActive && !settingOn("l_minRedraw")) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  setSettingInteger("i_out", sh->ncalls);
  return rrolfx(saved);
}
