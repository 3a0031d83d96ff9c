// Monte Carlo moves that minimise inside the move: the local deformation
// of a loop window closed by loop tethers, and the beta-strand pairing
// step (doBetaStep) held by the beta-step restraints.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/mcstate.h"
#include "engine/forcefield/energy/mcsteps.h"
#include "engine/forcefield/energy/termstack.h"  // pushTerms, popTerms
#include "engine/forcefield/energy/minimize.h"
#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/random.h"
#include "engine/util/reshelp.h"

namespace mclocal {

using namespace mcsteps;

const double kDeg = M_PI / 180;
// The largest closure() value at which localStep() accepts the loop as closed.
const double kClosed = 0.03;

bool named(const S_AT* a, const char* n) { return a && std::strcmp(a->name, n) == 0; }

// The loop tether targets: fixed copies of the anchors' positions.
S_AT targets[3];

// The copies are taken before a torsion moves, so they keep the place the chain has to return to.
// sh->lptz points into the static targets, which the next call overwrites. The three b[i] must be
// non-null, which anchors() has checked.
void setTethers(S_AT* b[3]) {
  for (int i = 0; i < 3; i++) {
    targets[i] = S_AT{};
    targets[i].x = b[i]->x;
    targets[i].y = b[i]->y;
    targets[i].z = b[i]->z;
    targets[i].occ = 1;
    targets[i].prev = b[i];
    sh->lptz[i] = &targets[i];
  }
}

void clearTethers() {
  for (S_AT*& t : sh->lptz) t = nullptr;
}

// The closure: the loop-tether energy per anchor at unit weight.
double closure() { return sh->terms[TM_TZ].val / (3 * settingReal("tzWeight", 1)); }

// Scales the energies of the object's variable restraints.
void scaleRestraints(double f) {
  // The list ends at the first entry without on. localStep() passes 0.2 and later 5, whose product
  // is 1: an e of 10 becomes 2 and then 10 again.
  for (S_RS* r = sh->cuob->rs; r && r->on; r++) {
    r->e *= f;
    r->r *= f;
  }
}

// Values saved in olva back into the Monte Carlo and free variables.
void restoreOlva() {
  if (!olva) return;
  // Values are matched to variables by order alone, so the masks must mark the same variables as
  // when olva was filled. localStep() therefore copies the free flags back before it calls this.
  const uint32_t bits = slotBit(numcsl) | 1u;
  int i = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a && i < nolva; a = a->next)
    if (a->vk)
      for (int k = 0; k < 3 && i < nolva; k++)
        if (*varMask(a, k) & bits) value(a, k) = olva[i++];
}

// The loop's members in order, and the residue changes among them.
std::vector<int> loopMembers(int k, int* changes) {
  // A member's loop field holds the index of the loop's last member, negated on the first member.
  // With members 4 to 9 and k = 6, last is 9 and first steps back from 6 to 4, where loop is -9.
  const int last = mcva[k].loop < 0 ? -mcva[k].loop : mcva[k].loop;
  int first = k;
  while (first > 0 && mcva[first].loop != -last) first--;
  std::vector<int> m;
  *changes = 0;
  for (int i = first; i <= last && i < nmcva; i++) {
    // Entries between first and last that do not belong to this loop are passed over, so the
    // result need not be a run of consecutive indices.
    if (mcva[i].loop != last && mcva[i].loop != -last) continue;
    if (!m.empty() && mcva[i].at->re != mcva[m.back()].at->re) (*changes)++;
    m.push_back(i);
  }
  return m;
}

// A uniform integer from 0 to top (0 when top is negative).
int upTo(int top) { return top > 0 ? iirnnu(0, top + 1) : 0; }

// Picks about n members to free, in one of three ways: whole residues, one run of members, or with
// vx_dash two runs that lie close in space.
std::vector<int> window(const std::vector<int>& m, int changes, int n) {
  std::vector<int> w;
  const int size = static_cast<int>(m.size());
  if (vx_loop && !vx_dash) {
    // The window spans n / 2 + 1 residues. With 9 changes and n = 10, skip is 0 to 2, and skip = 2
    // takes residues 2 to 7 of the loop, counted from 0.
    int skip = upTo(changes - n / 2 - 2), res = 0;
    for (int i = 0; i < size; i++) {
      if (i > 0 && mcva[m[i]].at->re != mcva[m[i - 1]].at->re) res++;
      if (res >= skip && res < skip + n / 2 + 1) w.push_back(m[i]);
    }
    return w;
  }
  // Without vx_dash the run starts at 2 * k, so it begins on an even member. With 30 members and n
  // = 10, k is 0 to 9 and the last possible run is 18 to 27.
  const int k = upTo((size - n) / 2 - 1);
  if (!vx_dash) {
    for (int i = 2 * k; i < size && i < 2 * k + n; i++) w.push_back(m[i]);
    return w;
  }
  // With n = 10 and k = 3 the first run is members 3 to 7. The search for the second starts at 13,
  // so a nearest member 20 gives 16 to 20 and the runs cannot overlap.
  const int half = n / 2, rest = n - n / 2;
  for (int i = k; i < size && i < k + half; i++) w.push_back(m[i]);
  if (w.empty()) return w;
  const S_AT* a0 = mcva[w[0]].at;
  int best = -1;
  double dmin = 0;
  for (int i = k + half + rest; i < size; i++) {
    const S_AT* a = mcva[m[i]].at;
    const double d = (a->x - a0->x) * (a->x - a0->x) + (a->y - a0->y) * (a->y - a0->y) +
                     (a->z - a0->z) * (a->z - a0->z);
    // The test on best accepts the first candidate whatever its distance, so the starting value of
    // dmin is never compared.
    if (best < 0 || d < dmin) best = i, dmin = d;
  }
  // When no member lies far enough along, the window is the first run alone.
  if (best >= 0)
    for (int i = best - rest + 1; i <= best; i++)
      if (i >= k + half) w.push_back(m[i]);
  return w;
}

// The three anchors after the window's last member.
bool anchors(int lastMember, S_AT* b[3]) {
  S_AT* a = mcva[lastMember].at;
  if (vx_loop) {
    b[0] = a;
    b[1] = a->prev;
    b[2] = a->vk->parent && a->vk->parent->vk ? a->vk->parent->vk->parent : nullptr;
  } else {
    // Without vx_loop the anchors start at the atom after the last member, moved to its phase base
    // if it has one. Which atom completes the triple depends on whether that anchor is ca, n or
    // something else.
    S_AT* after = a->next;
    if (!after || !after->vk) return false;
    b[0] = after->vk->phaseBase ? after->vk->phaseBase : after;
    b[1] = b[0]->prev;
    S_AT* p = b[0]->vk->parent;
    if (named(b[0], "ca")) b[2] = p ? p->prev : nullptr;
    else if (named(b[0], "n")) b[2] = p;
    else b[2] = p && p->vk ? p->vk->parent : nullptr;
  }
  // setTethers() reads all three atoms, so a partial set counts as failure.
  return b[0] && b[1] && b[2];
}

// One minimisation whose evaluations the run does not count.
void minimiseUncounted() {
  vekminimize(0);
  uncountMinimisation();
}

}  // namespace mclocal

// Returns MC_DONE with the loop closed, MC_RETRY after a window, anchor or closure failure, and
// MC_ERROR when vkge() fails. A closure failure puts the values back from olva first.
int mcsteps::localStep(int k, double* old, int* code) {
  using namespace mclocal;
  vx_localStep = 1;
  *old = mcva[k].at->vk->torsion;
  *code = k;
  int changes = 0;
  const std::vector<int> members = loopMembers(k, &changes);
  const int n = static_cast<int>(settingInteger("nLocalDeformVar", 10));
  const std::vector<int> win = window(members, changes, n);
  if (win.empty()) return MC_RETRY;
  allVariables(0);
  for (int i : win) setVarFree(mcva[i].at, MV_TOR, 1);
  if (!vkge()) return MC_ERROR;
  S_AT* b[3];
  // No torsion has moved yet, so giving the free flags back is enough to undo the work so far.
  if (!anchors(win.back(), b)) {
    V_copycuob(0, olfesl);
    return vkge() ? MC_RETRY : MC_ERROR;
  }
  setTethers(b);
  pushTerms(sh->terms);
  allTermsOff();
  const long long mncalls = settingInteger("mncalls", 100);
  // Raises the limit to at least 200 for these minimisations: 100 becomes 200, 500 stays. The
  // saved number is put back after the loop.
  if (mncalls < 200) setSettingInteger("mncalls", 200);
  const unsigned char minrd = sh->minrd;
  sh->minrd = 0;
  double d2 = 1e30, before = 0;
  int trials = 0;
  // The start value 1e30 makes the first trial run, and the negated test also keeps going when d2
  // is not a number. Each further trial steps from the torsions the last one left, not from the
  // starting ones.
  while (trials < 4 && !(d2 <= kClosed)) {
    trials++;
    sh->terms[TM_RS].active = 1;
    // No loop-database fragment is found: the window's torsions step.
    for (int i : win) {
      S_AT* a = mcva[i].at;
      a->vk->torsion = wrapTorsion(a, a->vk->torsion + randomStep(a));
    }
    // The first minimisation runs with the variable restraints at a fifth of their strength, the
    // second with their term off, so d2 is measured without their pull.
    scaleRestraints(0.2);
    // Coordinates and energy have to be brought up to date here, or closure() would report the
    // geometry from before the random step.
    vkcoat();
    fugd();
    if (trials == 1) before = closure();
    minimiseUncounted();
    scaleRestraints(5);
    sh->terms[TM_RS].active = 0;
    minimiseUncounted();
    d2 = closure();
  }
  sh->minrd = minrd;
  setSettingInteger("mncalls", mncalls);
  popTerms(sh->terms);
  if (settingOn("l_info"))
    wrou(" Info> Local deformation of [%d:%d]  nTrials= %d  Closure <d^2> %f (%f before)\n",
         mcva[win[0]].at->re->number, b[1]->re->number, trials, d2, before);
  // The tethers go before the coordinates and flags are set up again, so that later evaluations do
  // not see them.
  clearTethers();
  vkcoat();
  V_copycuob(0, olfesl);
  if (!vkge()) return MC_ERROR;
  if (d2 <= kClosed) {
    if (eqGroupsOf(sh->cuob)) eqAllImpose();
    return MC_DONE;
  }
  restoreOlva();
  vkcoat();
  return MC_RETRY;
}

namespace mclocal {

bool aminoAcid(const S_RE* re) { return re && re->rety && re->rety->classIndex == 0; }

// The residue d places from r in its molecule (d -2 to 2), an amino acid
// or null.
S_RE* neighbour(S_RE* r, int d) {
  // Building the list first turns a step past either end of the molecule into an index out of
  // range, and so into null.
  std::vector<S_RE*> res;
  int at = -1;
  for (S_RE* x = r->ml->firstRes; x && x->ml == r->ml; x = x->next) {
    if (x == r) at = static_cast<int>(res.size());
    res.push_back(x);
  }
  const int i = at + d;
  if (at < 0 || i < 0 || i >= static_cast<int>(res.size())) return nullptr;
  return aminoAcid(res[i]) ? res[i] : nullptr;
}

S_AT* atomOf(S_RE* r, const char* name) { return r ? fnnaat(r, name) : nullptr; }

// The partner pairing r by the hydrogen of h and the oxygen of o (either
// may be missing).
S_RE* pairing(S_RE* h, S_RE* o, int mode, S_AT** hn, S_AT** ox) {
  *hn = atomOf(h, "hn");
  *ox = atomOf(o, "o");
  // Both output atoms are written even when null is returned. A partner is looked for only when
  // both were found, so a non-null result means a valid hn.
  return *hn && *ox ? fnhbre(*hn, *ox, mode) : nullptr;
}

// The Monte Carlo variable of the atom's torsion, or null.
bool isMcTorsion(const S_AT* a) {
  for (int i = 0; i < nmcva; i++)
    if (mcva[i].at == a && mcva[i].ty == MV_TOR) return true;
  return false;
}

}  // namespace mclocal

// Returns 1 after a step and 0 when the pattern does not fit or vkge() fails. The tests up to the
// Monte Carlo check change nothing, so the caller can go on to an ordinary zone step.
int doBetaStep(S_AT_* atom, int* code, S_MCVA* v) {
  using namespace mclocal;
  S_RE* r = atom ? atom->re : nullptr;
  if (!aminoAcid(r) || !atomOf(r, "o") || !atomOf(r, "hn")) return 0;
  S_RE *rm1 = neighbour(r, -1), *rm2 = neighbour(r, -2), *rp1 = neighbour(r, 1), *rp2 = neighbour(r, 2);
  S_AT *hn1, *o1, *hn2, *o2;
  S_RE* first = pairing(rm1, rm1, 0, &hn1, &o1);
  if (!first) first = pairing(rp1, rp1, 1, &hn1, &o1);
  S_RE* second = pairing(r, rm2, 0, &hn2, &o2);
  if (!second) second = pairing(rp2, r, 1, &hn2, &o2);
  // Exactly one of the two pairing patterns must hold; both or neither gives no step.
  if (!first == !second) return 0;
  S_RE* partner = first ? first : second;
  S_AT* hn = first ? hn1 : hn2;
  S_AT* po = atomOf(partner, "o");
  S_AT* phi[2] = {atomOf(r, "c"), atomOf(partner, "c")};
  S_AT* psi[2] = {atomOf(r, "o"), po};
  // The torsion to set is carried by the phase base where there is one. A missing partner oxygen
  // stays null here and is caught by the next test, before po is read.
  for (S_AT*& p : psi)
    if (p && p->vk && p->vk->phaseBase) p = p->vk->phaseBase;
  for (S_AT* a : {phi[0], phi[1], psi[0], psi[1]})
    if (!a || !a->vk || !isMcTorsion(a)) return 0;
  for (int i = 0; i < 2; i++) {
    phi[i]->vk->torsion = -125 * kDeg;
    psi[i]->vk->torsion = 140 * kDeg;
  }
  sh->bsat[0] = hn;
  sh->bsat[1] = po;
  sh->bsat[2] = hn->prev;
  sh->bsat[3] = po->prev;
  // The Monte Carlo slot is borrowed to hold the free flags while just four torsions are free.
  // markMcSlot() rebuilds it from mcva afterwards, so it must follow the copy back.
  V_copycuob(numcsl, 0);
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk) setVarFree(a, MV_TOR, 0);
  for (S_AT* a : {phi[0], phi[1], psi[0], psi[1]}) setVarFree(a, MV_TOR, 1);
  if (!vkge()) return 0;
  pushTerms(sh->terms);
  allTermsOff();
  const long long mncalls = settingInteger("mncalls", 100);
  if (mncalls < 100) setSettingInteger("mncalls", 100);
  minimiseUncounted();
  V_copycuob(0, numcsl);
  markMcSlot();
  vkge();
  setSettingInteger("mncalls", mncalls);
  popTerms(sh->terms);
  *code = -1111112 - (v && v->zone ? static_cast<int>(v->zone - wkrs) : 0);
  return 1;
}
