// The entries of the energy: the evaluation of the current conformation
// (opfu), the evaluation after the interaction lists were built (opfuli)
// and the minimisation with the terms too expensive for every step
// evaluated once afterwards (fumi).
#include "engine/forcefield/energy/energy.h"

#include "engine/forcefield/energy/bem.h"       // mkbuun, en_bem, dtBoundary
#include "engine/forcefield/energy/minimize.h"  // vekminimize
#include "engine/forcefield/energy/pairlists.h" // mksfli
#include "engine/forcefield/energy/surface.h"   // vksfac, clMimel
#include "engine/objects/build/ictree.h"       // vkcoat
#include "engine/objects/build/interlists.h"   // mkvali, freeVali
#include "engine/objects/build/vartypes.h"   // mkvaty
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM

// Helpers live in a named namespace (no using-directive): the unity build
// puts this file beside others with helpers of the same short names.
namespace energyentry {

// Choices of the preferences read here.
enum { FF_MMFF = 1, FF_VXFF = 2 };
enum { EL_MIMEL = 2, EL_BOUNDARY = 3, EL_BORN = 4 };
enum { ACCESS_BY_MAP = 2 };

const unsigned long long FUMI_PROGRESS = 1ull << 24, FUMI_INTERRUPT = 1ull << 50;

bool on(int term) { return sh->terms[term].active != 0; }
double& value(int term) { return sh->terms[term].val; }

// The accessibility map of the grid terms is loaded.
bool accessMap() { return fnimna("m_ga", nullptr) == WD_MAP; }

// The settings fumi changes for its own run, put back on every return.
class MinimisationSettings {
public:
  explicit MinimisationSettings(int n) {
    int type = 0;
    warn_ = static_cast<S_VALO*>(fnimnaValue("l_warn", &type));
    if (type != WD_LOGICAL) warn_ = nullptr;
    calls_ = static_cast<S_VAII*>(fnimnaValue("mncalls", &type));
    if (type != WD_INTEGER) calls_ = nullptr;
    if (warn_) wasWarn_ = warn_->value, warn_->value = settingOn("l_bug") ? 1 : 0;
    if (calls_) wasCalls_ = calls_->value, calls_->value = n;
  }
  ~MinimisationSettings() {
    if (warn_) warn_->value = wasWarn_;
    if (calls_) calls_->value = wasCalls_;
  }
  MinimisationSettings(const MinimisationSettings&) = delete;
  MinimisationSettings& operator=(const MinimisationSettings&) = delete;

private:
  S_VALO* warn_ = nullptr;
  S_VAII* calls_ = nullptr;
  unsigned char wasWarn_ = 0;
  long long wasCalls_ = 0;
};

// Boundary-element electrostatics after the run: on the existing boundary
// when there is one, else on a boundary of slat1 made and freed here.
// 1, or 0 when building or solving failed.
int boundaryElectrostatics() {
  if (sh->bumt) {
    if (settingOn("l_warn")) wrwarn(" Warning> [361] Using existing boundary. \n");
    return en_bem(0);
  }
  if (!mkbuun(sh->slat1)) return 0;
  int ok = en_bem(1);
  dtBoundary();
  return ok;
}


// Coordinates from the variables, shown while minimising with the display
// on.
void rebuild() {
  vkcoat();
  if (sh->graphicsActive && sh->minrd) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
}

double evaluate() {
  rebuild();
  return fugd();
}

int evaluateWithLists(int slot1, int slot2) {
  rebuild();
  // The vxff torsions are typed once; the types made then stay with the
  // object until its topology changes.
  if (settingChoice("ffMethod", 0) == FF_VXFF && on(TM_TO) && sh->cuob && !sh->cuob->nwtoty && !mkvaty(sh->cuob))
    return 0;
  if (!mksfli(slot1, slot2, 0)) return 0;
  fugd();
  return 1;
}

double minimise(int n, unsigned long long options) {
  const int ff = settingChoice("ffMethod", 0), electro = settingChoice("electroMethod", 0);
  const bool bonded = ff == FF_MMFF || on(TM_BS);
  if (bonded && !mkvali(sh->cuob, sh->slat1)) return 0;
  MinimisationSettings settings(n);
  if (electro == EL_BORN) {
    if (on(TM_EL) && !on(TM_GE)) mkSurfaceBorn(sh->slat1, sh->slat2);
  } else if (settingChoice("accessMethod", 0) == ACCESS_BY_MAP && accessMap() && on(TM_SF)) {
    double total = 0;
    vksfac(sh->slat1, sh->slat2, &total, SF_PREPARE);
  }

  // The term set-up inside the run keeps the Born radii made above.
  sh->bornupd = 0;
  const bool progress = (options & FUMI_PROGRESS) || (settingOn("l_info") && !settingOn("l_showMinSteps"));
  int code = vekminimize(progress ? FUMI_PROGRESS : 0);
  if (code == minInterrupt && (options & FUMI_INTERRUPT)) sh->userInterrupt = 1;
  sh->bornupd = 1;
  double func = value(TM_FUNC);

  if (ff == FF_VXFF && settingOn("l_warn")) {
    if (!on(TM_BB))
      wrwarn(" Warning> VEKFF forcefield is designed to be used with \"bb\" term switched on. Minimization without "
             "it may produce distorted conformations.\n");
    if (on(TM_EL) && settingReal("dielConst", 4.0) > 2.0)
      wrwarn(" Warning> VEKFF forcefield requires lower dielectric constant (2.) to reproduce hydrogen bonding "
             "accurately.\n");
  }

  if (on(TM_EL)) {
    if (electro == EL_MIMEL) {
      func -= value(TM_EL);
      if (clMimel(sh->slat1, sh->slat2)) func += value(TM_EL);
    } else if (electro == EL_BOUNDARY) {
      func -= value(TM_EL);
      value(TM_ENER) -= value(TM_EL);
      if (!boundaryElectrostatics()) {
        if (bonded) freeVali(sh->cuob);
        return 0;
      }
      func += value(TM_EL);
      value(TM_ENER) += value(TM_EL);
    } else if (electro == EL_BORN && !on(TM_GE)) {
      mkSurfaceBorn(sh->slat1, sh->slat2);
      // The radii are fresh: the lists must not make them again.
      sh->bornupd = 0;
      if (evaluateWithLists(sh->slat1, sh->slat2)) func = value(TM_FUNC);
      sh->bornupd = 1;
    }
  }
  if (bonded) freeVali(sh->cuob);

  if (on(TM_SF) || on(TM_EN)) {
    if (electro != EL_BORN && settingChoice("accessMethod", 0) == ACCESS_BY_MAP && accessMap()) func -= value(TM_SF);
    double total = 0;
    if (vksfac(sh->slat1, sh->slat2, &total, 0)) {
      func += value(TM_SF) + value(TM_EN);
      value(TM_ENER) += value(TM_SF) + value(TM_EN);
    }
  }
  return func;
}

}  // namespace energyentry

double opfu() { return energyentry::evaluate(); }
int opfuli(int slot1, int slot2) { return energyentry::evaluateWithLists(slot1, slot2); }
double fumi(int n, unsigned long long options) { return energyentry::minimise(n, options); }
