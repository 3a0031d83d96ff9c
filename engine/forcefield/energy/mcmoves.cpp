// One Monte Carlo move (mcmfva): the choice of the variable, map-layer and
// tautomer steps, residue switching, peptide flips, zone steps from the
// variable restraints, rigid-body moves, single torsion, angle and bond
// steps with chirality inversion and taboo sectors, and the final
// re-superposition that keeps chosen atoms in place.
#include <cmath>
#include <cstring>
#include <vector>

#include "chem/shell/tautosets.h"  // tautomer sets of the molecules

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/gridterms.h"
#include "engine/forcefield/energy/mcstate.h"
#include "engine/forcefield/energy/mcsteps.h"
#include "engine/forcefield/energy/termstack.h"  // TERMS_SWITCHED
#include "engine/forcefield/energy/minimize.h"
#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/rigidmove.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/matrix.h"
#include "engine/util/random.h"

namespace mcsteps {

const double kDeg = M_PI / 180;
const double kTwoPi = 2 * M_PI;

double& value(S_AT* a, int kind) { return *varValue(a, kind); }

// Brings t to within half a period of zero, the period being a full turn divided by tKind, or a
// full turn when tKind is 0. With tKind 3 the period is 120 degrees: 200 / 120 rounds to 2, giving
// -40.
double wrapTorsion(const S_AT* a, double t) {
  const int own = a->vk->tKind;
  const double period = own ? kTwoPi / own : kTwoPi;
  return t - std::rint(t / period) * period;
}

// The setting is in degrees and the result in radians. With vx_occupancy the atom's occupancy
// shrinks the step: 180 at occupancy 0.5 gives at most 90 degrees either way.
double randomStep(const S_AT* a) {
  const double step = settingReal("mcStep", 180);
  const double f = vx_occupancy ? a->occ : 1.0;
  return dbrnnu(-step, step) * f * kDeg;
}

// With equivalence groups the value goes through eqOneImpose() instead of being written to this
// one variable.
void setValue(S_AT* a, int kind, double x) {
  if (eqGroupsOf(sh->cuob)) eqOneImpose(a, kind, x);
  else value(a, kind) = x;
}

// Terms from TERMS_SWITCHED on keep their state. The flags are not saved here, so callers put
// pushTerms() before and popTerms() after.
void allTermsOff() {
  for (int t = 0; t < TERMS_SWITCHED; t++) sh->terms[t].active = 0;
}

// Changes the flags alone; callers follow it with vkge() before they minimise.
void allVariables(int free) {
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk)
      for (int k = 0; k < 3; k++) setVarFree(a, k, free);
}

// The bit is cleared on the whole object first, so that variables no longer in mcva do not keep
// it.
void markMcSlot() {
  const uint32_t bit = slotBit(numcsl);
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk)
      for (int k = 0; k < 3; k++) *varMask(a, k) &= ~bit;
  for (int i = 0; i < nmcva; i++) *varMask(mcva[i].at, mcva[i].ty) |= bit;
}

// Call it once, straight after the minimisation, while sh->ncalls still holds that run's count.
void uncountMinimisation() { sh->ncallsTotal -= sh->ncalls; }

}  // namespace mcsteps

namespace mcmoves {

using namespace mcsteps;

// Reference positions of the atoms kept in place.
struct Ref {
  S_AT* atom;
  double p[3];
};
// Shared by the whole move: takeReferences() fills it before the attempts, keepInPlace() replaces
// it under vx_reverse, and superposeMolecule() reads it through refOf().
std::vector<Ref> refs;

// The pointer leads into refs and does not outlive a change to that list. Null means the atom has
// no reference.
const double* refOf(const S_AT* a) {
  for (const Ref& r : refs)
    if (r.atom == a) return r.p;
  return nullptr;
}

void setRef(S_AT* a, double x, double y, double z) {
  for (Ref& r : refs)
    if (r.atom == a) {
      r.p[0] = x, r.p[1] = y, r.p[2] = z;
      return;
    }
  refs.push_back({a, {x, y, z}});
}

// Step 1: the atoms of sl_super take their current positions, or with
// tether their targets.
void takeReferences() {
  // Cleared even when neither option is on, so positions from an earlier move cannot be used
  // again.
  refs.clear();
  if (!vx_super && !vx_tether) return;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!(a->selMask & sl_super)) continue;
    // A tether target wins over the current position. With vx_tether alone, a chosen atom without
    // a target gets no reference, and superposeMolecule() then leaves its molecule where it is.
    if (vx_tether && a->vk && a->vk->tetherTo) {
      const S_AT* t = a->vk->tetherTo;
      setRef(a, t->x, t->y, t->z);
    } else if (vx_super) {
      setRef(a, a->x, a->y, a->z);
    }
  }
}

S_AT* firstAtomOf(const S_ML* ml) {
  for (const S_RE* re = ml ? ml->firstRes : nullptr; re; re = re->next)
    if (re->firstAtom) return re->firstAtom;
  return nullptr;
}
// Serves as the stop mark of walks over a molecule's atoms. It is null for the last molecule,
// where the walk ends with the atom list.
S_AT* endOf(const S_ML* ml) { return ml->next ? firstAtomOf(ml->next) : nullptr; }
S_AT* phaseBaseOf(S_AT* a) { return a && a->vk ? (a->vk->phaseBase ? a->vk->phaseBase : a) : nullptr; }

// The six variables that place a molecule as a rigid body: three on its first atom, two on the
// next and one on the third, the latter two taken through their phase bases.
bool sixFree(const S_ML* ml) {
  S_AT* u = firstAtomOf(ml);
  S_AT* x = u && u->next ? phaseBaseOf(u->next) : nullptr;
  S_AT* y = x && x->next ? phaseBaseOf(x->next) : nullptr;
  return u && x && y && u->vk && varFree(u, 0) && varFree(u, 1) && varFree(u, 2) && varFree(x, 0) &&
         varFree(x, 1) && varFree(y, 0);
}

// Residue class index (13: unknown).
int resClass(const S_RE* re) { return re && re->rety ? re->rety->classIndex : 13; }

bool startsWith(const char* s, const char* p) { return std::strncmp(s, p, std::strlen(p)) == 0; }

// ---- choice of the variable

// The residue-energy choice: a variable of a residue drawn by its energy
// weight. A residue without Monte Carlo variables is drawn again, a
// bounded number of times; -1 when none was found.
int residueChoice() {
  S_OB* ob = sh->cuob;
  std::vector<S_RE*> res;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next) res.push_back(re);
  double total = 0;
  for (size_t k = 0; k < res.size(); k++) {
    // The weight grows with the residue's energy above its reference, in units of re_sigm: a
    // residue at its reference weighs 1, one two units above it about 7.4. The reference arrays
    // must be in the order of this walk.
    total += std::exp((res[k]->reey - re_ener[k]) / re_sigm[k]);
    re_work[k] = total;
  }
  // An overflowing or undefined sum allows no draw, and attempt() turns the -1 into a retry.
  if (!(total > 0) || !std::isfinite(total)) return -1;
  for (int tries = 0; tries < 100; tries++) {
    // Takes the first residue whose running sum exceeds r. With weights 1 and 7.4 the sums are 1
    // and 8.4, so r = 3 picks the second.
    const double r = dbrnnu(0, total);
    size_t k = 0;
    while (k + 1 < res.size() && !(re_work[k] > r)) k++;
    int n = 0;
    for (int i = 0; i < nmcva; i++) n += mcva[i].at->re == res[k];
    if (!n) continue;
    // pick goes down only on variables of this residue, because the comparison before it guards
    // the decrement.
    int pick = iirnnu(0, n);
    for (int i = 0; i < nmcva; i++)
      if (mcva[i].at->re == res[k] && pick-- == 0) return i;
  }
  return -1;
}

int chooseVariable() {
  if (vx_bfactor && nmcva) {
    // cumbf is used as a running sum, so a variable is drawn in proportion to its own share of it.
    // The map and tautomer steps are not reached by this choice.
    const double r = dbrnnu(0, mcva[nmcva - 1].cumbf - 1.1754943508222875e-32);
    for (int i = 0; i < nmcva; i++)
      if (mcva[i].cumbf >= r) return i;
    return nmcva - 1;
  }
  if (vx_residue && re_ener && re_sigm && re_work) return residueChoice();
  // Map and tautomer steps take the indices after the variables. With 20 variables and both
  // options on, 20 is the map step and 21 the tautomer step; with tautomers alone, 20 is the
  // tautomer step. attempt() decodes it the same way.
  return iirnnu(0, nmcva + (vx_map ? 1 : 0) + (vx_tautomer ? 1 : 0));
}

// ---- map layer and tautomer steps

int mapStep(double* old, int* code) {
  *old = settingInteger("grid4Dlayer", 1);
  *code = nmcva;
  S_GRTERM* table = grTermTable();
  int layers = 0;
  // The first active term whose map has more than one layer sets the number of layers.
  for (int row = GR_GH; table && row <= GR_GP && !layers; row++) {
    const S_VAMP* m = table[row].maps[0];
    if (sh->terms[table[row].term].active && m && m->layers > 1) layers = m->layers;
  }
  // Without layers the move still counts as done, so it is not drawn again.
  if (!layers) {
    wrwarn(" Warning> maps are not 4D, but 4D map steps are enabled\n");
    return MC_DONE;
  }
  // Layers count from 1, and the draw may return the present one.
  setSettingInteger("grid4Dlayer", iirnnu(1, layers + 1));
  return MC_DONE;
}

// Switches the first molecule of the object that stores tautomers to
// another of its forms; old is the current form counted from 1.
int tautomerStep(double* old, int* code) {
  *old = 0;
  *code = vx_map ? nmcva + 1 : nmcva;
  S_ML* ml = nullptr;
  for (S_ML* m = sh->cuob ? sh->cuob->firstMol : nullptr; m && !ml; m = m->next)
    if (nofTautomer(m, nullptr) > 0 && m->mlExtra) ml = m;
  if (!ml) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> Monte-Carlo tautomer option specified, but no tautomer data found in current object\n");
    return MC_RETRY;
  }
  const int n = nofTautomer(ml, nullptr);
  // With a single form the redraw below would never end.
  if (n < 2) return MC_RETRY;
  const int now = getTautomerByHydrogenMask(ml, nullptr);
  if (now < 0) return wrer("vek-absurd in getTautomerByHydrogenMask==-1");
  *old = now + 1;
  // now counts from 0, next from 1. With three forms and now = 1, next starts at 2 and is redrawn
  // until it is 1 or 3, so setTautomer() gets 0 or 2.
  int next = now + 1;
  while (next == now + 1) next = iirnnu(1, n + 1);
  setTautomer(ml, nullptr, next - 1);
  return MC_DONE;
}

// ---- switching of side chains and waters

bool switchable(const S_MCVA& v) {
  // Applies to residues in sl_site, and there to the x torsions of side chains or to any variable
  // of a class 11 residue.
  if (!vx_site || !(v.at->selMask & sl_site)) return false;
  return (v.ty == MV_TOR && v.at->vk->tName[0] == 'x') || resClass(v.at->re) == 11;
}

// Sets the presence bit of the residue's switchable atoms.
void switchResidue(S_RE* re, bool on) {
  S_AT* a = residueAtoms(re);
  if (!a) return;
  // Switching starts after cb, or after the first atom in class 11, so that atom keeps its bit. In
  // a side chain it stops before c. A residue without cb is left as it is.
  if (resClass(re) != 11) {
    while (a && a->re == re && std::strcmp(a->name, "cb") != 0) a = a->next;
    if (!a || a->re != re) return;
  }
  for (a = a->next; a && a->re == re; a = a->next) {
    if (resClass(re) != 11 && std::strcmp(a->name, "c") == 0) break;
    if (on) a->selMask |= 1u;
    else a->selMask &= ~1u;
  }
}

// ---- zone steps

// After a side chain was switched on: its x torsions minimised alone.
void placeSwitchedSideChain(S_RE* re) {
  // The atoms just switched on need coordinates before the minimisation. Afterwards the free flags
  // come back from olfesl.
  vkcoat();
  allVariables(0);
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (a->vk && a->vk->tName[0] == 'x') setVarFree(a, 0, 1);
  vkge();
  vekminimize(0);
  V_copycuob(0, olfesl);
  vkge();
}

// Sets every variable of a fixed alternative conformation to its centre:
// MC_RETRY when none changed.
int fixedAlternative(S_RS* z) {
  bool changed = false;
  for (S_ON* on = z->on; on->atom; on++) {
    // The comparison comes before the assignment. A conformation already at its centres would be
    // an empty move, hence the retry.
    if (value(on->atom, on->kind) != on->centre) changed = true;
    value(on->atom, on->kind) = on->centre;
  }
  if (!changed) return MC_RETRY;
  // The variables are freed just for the rebuild, for the reason given in invertChirality(), and
  // fixed again after it.
  for (S_ON* on = z->on; on->atom; on++) setVarFree(on->atom, on->kind, 1);
  if (!vkge()) return MC_ERROR;
  vkcoat();
  for (S_ON* on = z->on; on->atom; on++) setVarFree(on->atom, on->kind, 0);
  return vkge() ? MC_DONE : MC_ERROR;
}

bool allXi(const S_RS* z) {
  for (const S_ON* on = z->on; on->atom; on++)
    if (on->kind != MV_TOR || !startsWith(on->atom->vk->tName, "xi")) return false;
  return true;
}

void drawZone(S_RS* z, int k) {
  const double bell = settingReal("mcBell", 1);
  for (S_ON* on = z->on; on->atom; on++) {
    // A normal draw around the centre: with centre -65 degrees, width 10, bell 1 and a deviate of
    // 1.5 the new value is -50.
    double x = on->centre + gasdev() * bell * on->width;
    if (on->kind == MV_TOR) x = wrapTorsion(on->atom, x);
    else if (on->kind == MV_ANG) x -= kTwoPi * std::floor((x + M_PI) / kTwoPi);
    setValue(on->atom, on->kind, x);
  }
  if (!allXi(z)) return;
  // A zone made of xi torsions alone may cover just the first of them. The ones that follow in the
  // same residue without a zone get a random step, up to the first entry that does not fit.
  for (int i = k + 1; i < nmcva; i++) {
    S_MCVA& w = mcva[i];
    if (w.at->re != mcva[k].at->re || w.zone || w.ty != MV_TOR || !startsWith(w.at->vk->tName, "xi")) break;
    value(w.at, MV_TOR) = wrapTorsion(w.at, value(w.at, MV_TOR) + randomStep(w.at));
  }
}

// A beta step ended the move.
const int kBetaDone = 2;

// keepOld is set when attempt() has just switched the side chain on; old and code then already
// describe that change and must not be overwritten.
int zoneStep(int k, bool keepOld, double* old, int* code) {
  S_MCVA& v = mcva[k];
  std::vector<double> sums;
  double total = 0;
  S_RS* beta = nullptr;
  for (S_RS** z = v.zone; *z; z++) {
    total += (*z)->prob;
    sums.push_back(total);
    // A zone is a beta zone when the second letter of its name is b; the last such zone is kept.
    if ((*z)->name[0] && (*z)->name[1] == 'b') beta = *z;
  }
  if (sums.empty() || total <= 0) return wrer("[1980] odd probabilities in vrestraint");
  if (!keepOld) *old = nearestZone(&v);
  const double betaPb = settingReal("betaStepPb", 0);
  // The chance is betaPb times the beta zone's share: with prob 0.3, total 1 and betaPb 0.5 it is
  // 15 percent. If the beta step does not fit, the ordinary draw follows.
  if (beta && betaPb > 0 && dbrnnu(0, total) < betaPb * beta->prob) {
    int betaCode = 0;
    if (doBetaStep(v.at, &betaCode, &v)) {
      if (!keepOld) *code = betaCode;
      return kBetaDone;
    }
  }
  const double r = dbrnnu(0, total);
  size_t i = 0;
  while (i + 1 < sums.size() && sums[i] < r) i++;
  S_RS* z = v.zone[i];
  // The complement makes the code negative and so distinct from a variable's index: zone 0 gives
  // -1, zone 5 gives -6.
  if (!keepOld) *code = ~static_cast<int>(v.zone + i - wkrs);
  if (z->kind == 2) return fixedAlternative(z);
  drawZone(z, k);
  return MC_DONE;
}

// ---- single variables

// Negates the phase angles of the atoms from a on that share its master.
int invertChirality(S_AT* a) {
  S_AT* master = a->vk->phaseBase;
  S_AT* end = endOf(a->re->ml);
  std::vector<S_AT*> set;
  for (S_AT* b = a; b && b != end; b = b->next)
    if (b->vk && b->vk->tKind == 0 && b->vk->phaseBase == master) set.push_back(b);
  // Fixed angles are placed by the bodies' frames: the set is freed for
  // the rebuild and then given back its own flags.
  std::vector<bool> wasFree;
  for (S_AT* b : set) {
    // The whole set changes sign together, which mirrors the arrangement around the master: phases
    // of 120 and -120 degrees become -120 and 120.
    b->vk->torsion = -b->vk->torsion;
    wasFree.push_back(varFree(b, 0));
    setVarFree(b, 0, 1);
  }
  if (!vkge()) return MC_ERROR;
  // The rebuild must come before the flags are given back, or members that were fixed would keep
  // their old places.
  vkcoat();
  for (size_t i = 0; i < set.size(); i++) setVarFree(set[i], 0, wasFree[i]);
  return vkge() ? MC_DONE : MC_ERROR;
}

int sector(double t) {
  int s = static_cast<int>(t / (kTwoPi / 3)) % 3;
  return s < 0 ? s + 3 : s;
}

int torsionStep(S_MCVA& v, double before) {
  S_AT* a = v.at;
  S_VK* vk = a->vk;
  double t = vk->torsion;
  // Two torsion types turn by half a turn and types 91 to 95 change sign; the rest take a random
  // step. Wrapping follows in each case.
  if (vk->tNum == 16 || vk->tNum == 43) t += M_PI;
  else if (vk->tNum >= 91 && vk->tNum <= 95) t = -t;
  else t += randomStep(a);
  vk->torsion = wrapTorsion(a, t);
  if (vx_heavy) {
    // With vx_heavy the stepped torsion is fixed while the free variables relax around it, then
    // freed again. Each change of flags needs its own vkge().
    vkcoat();
    setVarFree(a, 0, 0);
    if (!vkge()) return MC_ERROR;
    vekminimize(0);
    setVarFree(a, 0, 1);
    if (!vkge()) return MC_ERROR;
  }
  if (vx_tabu) {
    const int s = sector(vk->torsion);
    // An accepted visit adds 3 to its sector's count, and each later hit is refused and takes 1
    // off. From 0, one visit is accepted, the next three are refused and the fourth passes.
    if (v.tabu[s] > 0) {
      v.tabu[s] -= 1;
      vk->torsion = before;
      wrou("Recently hit %s\n", vk->tName);
      return MC_RETRY;
    }
    v.tabu[s] += 3;
  }
  return MC_DONE;
}

int singleStep(int k) {
  S_MCVA& v = mcva[k];
  S_AT* a = v.at;
  S_VK* vk = a->vk;
  const double before = value(a, v.ty);
  if (v.ty == MV_TOR) {
    S_AT* b = vk->parent;
    // An inversion replaces the random step for a phase angle whose parent has both low stereo
    // bits set, and returns directly.
    if (vx_racemic && vk->tKind == 0 && b && (b->stereo & 3u) == 3u) return invertChirality(a);
    int r = torsionStep(v, before);
    if (r != MC_DONE) return r;
  } else if (v.ty == MV_ANG) {
    // Keeps the angle from 0 up to but not including 180 degrees: -10 becomes 10, and 190 also
    // becomes 10.
    vk->angle = std::fmod(std::fabs(vk->angle + randomStep(a)), M_PI);
  } else {
    vk->bond += randomStep(a);
  }
  // Members of an equivalence group take over the new value, once the step has been accepted.
  if (eqGroupsOf(sh->cuob)) eqOneImpose(a, v.ty, value(a, v.ty));
  return MC_DONE;
}

// The free phi that follows the psi in its residue along the chain.
S_AT* phiAfter(S_AT* psi) {
  // The search stays within the psi atom's own residue and skips a phi that is not free.
  for (S_AT* a = psi->next; a && a->re == psi->re; a = a->next)
    if (a->vk && startsWith(a->vk->tName, "phi") && varFree(a, 0)) return a;
  return nullptr;
}

// ---- keeping atoms in place

// The molecule's first atoms' phase angles made absolute (sign 1) and
// relative again (-1) around a refresh of the placing variables.
void absoluteFirstTorsions(int sign) {
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next) {
    S_AT* u = firstAtomOf(ml);
    if (!u || !u->vk) continue;
    S_AT* base = u->vk->phaseBase;
    // The second call subtracts the base's torsion as it stands after the refresh, not the number
    // added before.
    if (base && base != u && base->vk) u->vk->torsion += sign * base->vk->torsion;
  }
}

void sub(const S_AT* a, const S_AT* b, double d[3]) {
  d[0] = a->x - b->x, d[1] = a->y - b->y, d[2] = a->z - b->z;
}
void subRef(const double* a, const double* b, double d[3]) {
  for (int i = 0; i < 3; i++) d[i] = a[i] - b[i];
}
void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double dist2(const S_AT* a, const double* p) {
  const double d[3] = {a->x - p[0], a->y - p[1], a->z - p[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Moves the molecule so that a1, a2, a3 come back onto their reference
// positions. MC_RETRY on a singular frame.
int superposeMolecule(S_ML* ml, S_AT* a1, S_AT* a2, S_AT* a3) {
  const double *r1 = refOf(a1), *r2 = refOf(a2), *r3 = refOf(a3);
  // Without all three references there is nothing to fit, which counts as success.
  if (!r1 || !r2 || !r3) return MC_DONE;
  // The limit is a squared distance, about 0.03 in length. Molecules already in place are not
  // moved.
  if (dist2(a1, r1) < 0.001 && dist2(a2, r2) < 0.001 && dist2(a3, r3) < 0.001) return MC_DONE;
  double e[3][3], f[3][3];
  // Two edges from a2 and their cross product span space, so three atoms are enough to fix the
  // map. It is a rotation as long as the triangle still has its reference shape.
  sub(a1, a2, e[0]);
  sub(a3, a2, e[1]);
  cross(e[0], e[1], e[2]);
  subRef(r1, r2, f[0]);
  subRef(r3, r2, f[1]);
  cross(f[0], f[1], f[2]);
  // M E = F with the edge vectors as columns: M = F E^-1.
  float m[3][3];
  float* rows[3] = {m[0], m[1], m[2]};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i][j] = static_cast<float>(e[j][i]);
  // Three atoms on one line give a zero cross product and a matrix without an inverse.
  if (!invmat(rows, 3)) return MC_RETRY;
  double map[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      map[i][j] = 0;
      for (int l = 0; l < 3; l++) map[i][j] += f[l][i] * m[l][j];
    }
  // The origin is copied because a2 itself is moved inside the loop below.
  const double o[3] = {a2->x, a2->y, a2->z};
  S_AT* end = endOf(ml);
  for (S_AT* a = firstAtomOf(ml); a && a != end; a = a->next) {
    const double d[3] = {a->x - o[0], a->y - o[1], a->z - o[2]};
    a->x = r2[0] + map[0][0] * d[0] + map[0][1] * d[1] + map[0][2] * d[2];
    a->y = r2[1] + map[1][0] * d[0] + map[1][1] * d[1] + map[1][2] * d[2];
    a->z = r2[2] + map[2][0] * d[0] + map[2][1] * d[1] + map[2][2] * d[2];
  }
  // The coordinates were moved directly, so the placing variables have to be refreshed from them,
  // or the next vkcoat() would undo the fit.
  absoluteFirstTorsions(1);
  vtVaUpdate(firstAtomOf(ml), false);
  absoluteFirstTorsions(-1);
  return MC_DONE;
}

// The first three atoms of the molecule in sl_super.
int superAtoms(S_ML* ml, S_AT* out[3]) {
  // With a result below 3 the remaining entries of out are unset; keepInPlace() skips such
  // molecules.
  int n = 0;
  S_AT* end = endOf(ml);
  for (S_AT* a = firstAtomOf(ml); a && a != end && n < 3; a = a->next)
    if (a->selMask & sl_super) out[n++] = a;
  return n;
}

// Step 12. MC_DONE, MC_RETRY or MC_ERROR.
int keepInPlace(int k) {
  if (!vx_tether && !vx_super && !vx_reverse) return MC_DONE;
  if (vx_reverse) {
    // A zone can set several variables. The last one that shares the same first zone is used, so
    // the atoms held lie beyond the others.
    if (mcva[k].zone)
      for (int j = nmcva - 1; j >= 0; j--)
        if (mcva[j].zone && mcva[j].zone[0] == mcva[k].zone[0]) {
          k = j;
          break;
        }
    S_AT* a1 = mcva[k].at;
    S_AT* a2 = a1->vk->parent;
    S_AT* a3 = a2 && a2->vk ? a2->vk->parent : nullptr;
    S_ML* ml = a1->re->ml;
    if (!a2 || !a3 || !a2->re || a2->re->ml != ml) return MC_DONE;
    S_AT* end = endOf(ml);
    // m: a2 and the atoms after it up to its next sibling on a3.
    int m = 1, n = 0;
    bool counting = true;
    for (S_AT* a = firstAtomOf(ml); a && a != end; a = a->next) n++;
    for (S_AT* a = a2->next; a && a != end && counting; a = a->next) {
      if (a->vk && a->vk->parent == a3) counting = false;
      else m++;
    }
    // The fit is done with probability m / n. With 75 of 100 atoms after the bond it happens three
    // times in four and moves the side before the bond; otherwise the side after it moves.
    if (n > 0 && dbrnnu(0, 1) < 1.0 - static_cast<double>(m) / n) return MC_DONE;
    refs.clear();
    // The positions must be read before vkcoat() below rebuilds them from the new values.
    for (S_AT* a : {a1, a2, a3}) setRef(a, a->x, a->y, a->z);
    // Without the six free variables the molecule cannot be moved as a body, so it is just
    // rebuilt.
    if (!sixFree(ml)) {
      vkcoat();
      return MC_DONE;
    }
    vkcoat();
    int r = superposeMolecule(ml, a1, a2, a3);
    vkcoat();
    return r;
  }
  // The fit compares actual positions with the references, so the coordinates must first follow
  // the changed variables.
  vkcoat();
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next) {
    S_AT* a[3];
    if (superAtoms(ml, a) < 3) continue;
    int r = superposeMolecule(ml, a[0], a[1], a[2]);
    if (r != MC_DONE) return r;
  }
  vkcoat();
  return MC_DONE;
}

// ---- one attempt

int attempt(double* old, int* code) {
  // Makes one try at a move. old and code describe the change to the caller; MC_RETRY asks
  // mcmfva() for another draw.
  const int k = chooseVariable();
  if (k < 0) return MC_RETRY;
  if (k >= nmcva) return vx_map && k == nmcva ? mapStep(old, code) : tautomerStep(old, code);
  S_MCVA& v = mcva[k];
  S_AT* a = v.at;
  if (vx_local && v.loop && dbrnnu(0, 1) < settingReal("localStepPb", 0.1)) return localStep(k, old, code);
  bool switchedOn = false;
  if (switchable(v)) {
    // A residue that is present is switched off half of the time and otherwise gets an ordinary
    // step. An absent one is retried half of the time, and otherwise switched on and then stepped
    // as well.
    if (a->selMask & 1u) {
      if (dbrnnu(0, 1) < 0.5) {
        switchResidue(a->re, false);
        *old = 1.0;
        *code = nmcva + 2 + k;
        return MC_DONE;
      }
    } else {
      if (dbrnnu(0, 1) < 0.5) return MC_RETRY;
      // The code nmcva + 2 + k lies past the indices of the map and tautomer steps: with 20
      // variables, k = 3 gives 25. old is 0 for a residue that was absent and 1 for one that was
      // present.
      switchResidue(a->re, true);
      *old = 0.0;
      *code = nmcva + 2 + k;
      switchedOn = true;
    }
  }
  // For a residue just switched on, old and code already record the switch and stay as they are.
  if (!switchedOn) {
    *old = value(a, v.ty);
    *code = k;
  }
  const double flipPb = settingReal("flipStepPb", 0);
  S_AT* phi = nullptr;
  int r = MC_DONE;
  if (flipPb > 0 && dbrnnu(0, 1) < flipPb && v.ty == MV_TOR && startsWith(a->vk->tName, "psi") &&
      (phi = phiAfter(a))) {
    // Equal and opposite turns of psi and phi rotate the peptide unit between them and leave the
    // chain beyond nearly in place.
    const double d = dbrnnu(-M_PI, M_PI);
    a->vk->torsion = wrapTorsion(a, a->vk->torsion + d);
    phi->vk->torsion = wrapTorsion(phi, phi->vk->torsion - d);
  } else if (settingOn("l_bpmc") && v.zone) {
    r = zoneStep(k, switchedOn, old, code);
    // This return passes over keepInPlace(), since doBetaStep() has already placed and minimised
    // the strands.
    if (r == kBetaDone) return MC_DONE;
    if (r == MC_DONE && switchedOn) placeSwitchedSideChain(a->re);
  } else if (v.ml) {
    // A rigid-body move also returns before keepInPlace(), which would pull the molecule back onto
    // its references.
    rnmlmv(v.ml, settingReal("mcShake", 2));
    if (eqGroupsOf(sh->cuob)) eqAllImpose();
    return MC_DONE;
  } else {
    r = singleStep(k);
  }
  if (r != MC_DONE) return r;
  return keepInPlace(k);
}

}  // namespace mcmoves

// Returns 0 when there is no object or no Monte Carlo variables, otherwise the result of the first
// attempt that does not ask for a retry.
int mcmfva(double* old, int* code) {
  using namespace mcmoves;
  if (!sh->cuob || !mcva) return 0;
  // Taken once, before the first attempt, so that the references are the positions at the start of
  // the move.
  takeReferences();
  for (int attempts = 0;;) {
    const int r = attempt(old, code);
    if (r != MC_RETRY) return r;
    // The counter rises before the test, so the error comes when the 101st attempt in a row asks
    // for a retry.
    if (++attempts > 100) return wrer("[1978] Can not make MC change after %d attempts", attempts);
  }
}
