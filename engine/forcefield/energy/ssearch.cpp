// The systematic search: the grid of the Monte Carlo variables, the loop
// over every grid point (ssearch), and the command ssearch (vkSsearch)
// with its residue-by-residue form and the deletion of zones that stayed
// high in energy.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/mcstate.h"
#include "engine/forcefield/energy/mcsteps.h"  // wrapTorsion
#include "engine/forcefield/energy/ssgrid.h"
#include "engine/forcefield/energy/stackrules.h"
#include "engine/forcefield/energy/termstack.h"
#include "engine/io/write/showenergy.h"  // d2tors
#include "engine/objects/build/ictree.h"  // vkcoat, vkge
#include "engine/objects/build/objnames.h"  // rest
#include "engine/objects/commands/confload.h"
#include "engine/objects/commands/minimizecmd.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/fixvars.h"  // varValue
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/recstackfile.h"  // wrStack
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot, takeVarSlot
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"

// A named namespace without a using-directive at file scope: the unity
// build puts this file beside others with helpers of the same short names.
namespace ssearchloop {

const double kGridStart = -3.141592643589793;
const double kTwoPi = 6.283185307179586;
const double kDegree = 0.017453292519943;
const double kNoZoneEnergy = 999999.0;

// The lowest energy found in each enumerated zone, by position in wkrs;
// NaN for a zone the search never reached (an interrupted search), so
// that the delete form leaves it alone. Valid from a search to the end of
// its command.
std::vector<double> zoneEnergy;

double* field(const S_MCVA* v) { return varValue(v->at, v->ty); }

// The variables of mask in atom-chain order (torsion, angle, bond): their
// number, and with to their values copied out (or with from copied in).
int walkMasked(uint32_t mask, double* to, const double* from) {
  int n = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    S_VK* k = a->vk;
    if (!k) continue;
    double* value[3] = {&k->torsion, &k->angle, &k->bond};
    uint32_t flags[3] = {k->tMask, k->aMask, k->bMask};
    for (int j = 0; j < 3; j++) {
      if (!(flags[j] & mask)) continue;
      if (to) to[n] = *value[j];
      if (from) *value[j] = from[n];
      n++;
    }
  }
  return n;
}

// Without the keep-stack flag the stack shrinks to its protected start.
// The reference may lie past the end (a stack read from a file, or one
// that shrank after set stack base): the stack never grows here.
void emptyStack(S_AK* ak) {
  const int keep = ak->reserved > 0 ? ak->reserved : 0;
  if (keep < ak->count) ak->count = keep;
  if (ak->current >= ak->count) ak->current = ak->count > 0 ? ak->count - 1 : 0;
  if (ak->count == 0) {
    std::free(ak->data);
    ak->data = nullptr;
    ak->reserved = ak->current = 0;
  }
}

// Prepares the digits in the loop fields from the last variable down:
// only the last variable with zones is enumerated (digit -1 for the other
// zone variables); *enumerated is its index, -1 without one. The number
// of grid points, stopping at LLONG_MAX.
long long prepareDigits(int nstep, int* enumerated) {
  long long total = 1;
  *enumerated = -1;
  for (int i = nmcva - 1; i >= 0; i--) {
    S_MCVA& v = mcva[i];
    v.loop = 1;
    long long radix = nstep;
    if (v.zone) {
      if (*enumerated >= 0) {
        v.loop = -1;
        continue;
      }
      *enumerated = i;
      radix = ssZoneCount(v.zone);
    }
    total = radix > 0 && total > LLONG_MAX / radix ? LLONG_MAX : total * radix;
  }
  if (nmcva > 0) mcva[nmcva - 1].loop = 0;
  return total;
}

// The running best of the current zone kept in its record: the lowest
// over every round of the more significant digits.
void keepZone(const S_MCVA& v, double running) {
  if (v.loop <= 0) return;
  size_t at = static_cast<size_t>(v.zone - wkrs) + static_cast<size_t>(v.loop - 1);
  if (at >= zoneEnergy.size()) return;
  double& e = zoneEnergy[at];
  if (std::isnan(e) || running < e) e = running;
}

// One step of the odometer, last variable least significant. False at the
// carry out of the most significant digit or on the interrupt flag.
bool advance(int nstep, int enumerated, double* running) {
  if (sh->userInterrupt) {
    if (enumerated >= 0) keepZone(mcva[enumerated], *running);
    return false;
  }
  for (int i = nmcva - 1; i >= 0; i--) {
    S_MCVA& v = mcva[i];
    if (v.loop < 0) continue;
    if (v.zone) {
      keepZone(v, *running);
      // Every zone starts its own minimum, after a wrap too.
      *running = kNoZoneEnergy;
      if (v.zone[v.loop]) {
        v.loop++;
        return true;
      }
      v.loop = 1;
      continue;
    }
    if (v.loop < nstep) {
      v.loop++;
      return true;
    }
    v.loop = 1;
  }
  return false;
}

void applyDigits(const double* start, double step) {
  const bool bug = settingOn("l_bug");
  for (int i = 0; i < nmcva; i++) {
    const S_MCVA& v = mcva[i];
    if (bug) wrou("%d ", v.loop);
    if (v.loop < 1) continue;
    if (v.zone) ssApplyZone(v.zone[v.loop - 1]);
    else ssSetValue(&v, start[i] + (v.loop - 1) * step);
  }
  if (bug) wrou("\n");
}

// Position in its run of the zone nearest to the current values (the
// first on a tie).
int nearestZone(S_RS* const* run) {
  int best = -1;
  double low = 0;
  for (int k = 0; run[k]; k++) {
    double d = d2tors(run[k]);
    if (best < 0 || d < low) best = k, low = d;
  }
  return best;
}

// One grid point minimised: fumiFast on the fast slot or fumi with
// mncalls evaluations, without info lines; the total energy into *e.
// False when the fast minimisation reported an error.
bool minimisePoint(bool fast, int fastSlot, int mncalls, long long* calls, double* e) {
  const bool info = settingOn("l_info");
  setSettingLogical("l_info", 0);
  bool ok = true;
  if (fast) {
    ok = fumiFast(fastSlot) != 0;
    *e = sh->terms[TM_FUNC].val;
  } else {
    *e = fumi(mncalls, 0);
  }
  setSettingLogical("l_info", info);
  *calls += sh->ncalls;
  return ok;
}

int clampInt(long long n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace ssearchloop

double ssValue(const S_MCVA* v) { return *ssearchloop::field(v); }

void ssSetValue(const S_MCVA* v, double value) {
  *ssearchloop::field(v) = v->ty == MV_TOR ? mcsteps::wrapTorsion(v->at, value) : value;
}

int ssGrid(double* start, double* step) {
  using namespace ssearchloop;
  const int n = static_cast<int>(std::max(0LL, std::min(settingInteger("nSsearchStep", 3), 1000000LL)));
  if (vx_local) {
    *step = settingReal("ssearchStep", 30.0) * kDegree;
    for (int i = 0; i < nmcva; i++) start[i] = ssValue(&mcva[i]) - (n - 1) * *step / 2;
  } else {
    *step = n > 0 ? kTwoPi / n : 0;
    for (int i = 0; i < nmcva; i++) start[i] = kGridStart;
  }
  return n;
}

void ssApplyZone(const S_RS* zone) {
  for (const S_ON* o = zone->on; o && o->atom; o++) {
    S_VK* k = o->atom->vk;
    if (!k) continue;
    (o->kind == 0 ? k->torsion : o->kind == 1 ? k->angle : k->bond) = o->centre;
  }
}

int ssZoneCount(S_RS* const* run) {
  int n = 0;
  while (run && run[n]) n++;
  return n;
}

int ssLoadBest() {
  S_AK* ak = sh->ak;
  if (!ak || !ak->data || ak->count <= ak->reserved) return 1;
  socfak(ak->reserved, ak->count);
  return loadConf(ak, ak->reserved, 0);
}

void ssRedraw() {
  if (!sh->graphicsActive) return;
  compileLists(0xf7fff, 0);
  vkRedraw(1);
}

int ssearch(int fastSlot, uint32_t mask, double* best, unsigned flags) {
  using namespace ssearchloop;
  const bool silent = flags & SS_SILENT, brief = flags & SS_SHORT, fast = flags & SS_FAST;
  vx_local = (flags & SS_CENTRED) != 0;
  const int nsaved = walkMasked(mask, nullptr, nullptr);
  double* saved = NNEW(double, nsaved + 1);
  if (!saved) return 0;
  walkMasked(mask, saved, nullptr);
  double bestE = fumi(1, 0);
  S_AK* ak = sh->ak;
  if (ak && !(flags & SS_APPEND)) emptyStack(ak);
  if (ak) storeConf(ak, -1, 0);

  std::vector<double> start(static_cast<size_t>(nmcva) + 1);
  double step = 0;
  const int nstep = ssGrid(start.data(), &step);
  int enumerated = -1;
  const long long total = prepareDigits(nstep, &enumerated);
  const int mncalls = clampInt(settingInteger("mncalls", 100));
  if (!silent && settingOn("l_info")) {
    wrou(" Conformations to search   %lld Nof_SS_Variables %d\n", total, nmcva);
    if (!brief) {
      wrou(" mncalls     %d\n", mncalls);
      wrou(" NofMin_Variables %d\n", sh->nvafe);
      wrou(" vicinity    %-7.1f\n", settingReal("vicinity", 15.0));
    }
  }
  const bool confirm = settingOn("l_confirm");
  setSettingLogical("l_confirm", 0);
  const bool marks = !silent && settingOn("l_warn");
  zoneEnergy.assign(static_cast<size_t>(nrsva), std::nan(""));

  double running = kNoZoneEnergy;
  long long passes = 0, bestStep = 0, calls = 0;
  for (;;) {
    if (passes == 0 && marks) cdots(" Ssearching", clampInt(total));
    if (!advance(nstep, enumerated, &running)) break;
    applyDigits(start.data(), step);
    double e = 0;
    // A failing minimiser fails at every point: the search ends.
    if (!minimisePoint(fast, fastSlot, mncalls, &calls, &e)) {
      walkMasked(mask, nullptr, saved);
      vkcoat();
      break;
    }
    if (marks) cdots(".", 0);
    if (enumerated >= 0 && e <= running && nearestZone(mcva[enumerated].zone) == mcva[enumerated].loop - 1)
      running = e;
    int code = 0, count = 0;
    const bool stored = mccfak(&code, &count, 0) != 0;
    if (stored && e <= bestE) bestE = e, bestStep = passes + 1;
    ssRedraw();
    walkMasked(mask, nullptr, saved);
    vkcoat();
    passes++;
    // A stack that refuses the conformation would refuse every other.
    if (!stored) break;
  }

  if (!silent && settingOn("l_info")) wrou("done!\n");
  const long long period = settingInteger("autoSavePeriod", 8000);
  if (period > 0 && passes > 0 && passes % period == 0 && ak && ak->data && sh->cuob) {
    socfak(ak->reserved, ak->count);
    wrStack(sh->cuob->name, 1);
  }
  if (!silent && settingOn("l_info")) {
    if (!brief) wrou(" Info> ssearch: nConformations= %6lld\n", passes);
    wrou(" Info> ssearch: BestEnergy= %8.2f, Step %6lld; nCalls=%8lld\n", bestE, bestStep, calls);
  }
  setSettingLogical("l_confirm", confirm);
  std::free(saved);
  if (best) *best = bestE;
  return 1;
}

// ---- the command

namespace ssearchcmd {

// The first string argument when it begins with a letter (taken out), else
// null: the term list of the command.
const char* termList() {
  const char* t = fncmst(nullptr);
  if (!t || !((*t >= 'a' && *t <= 'z') || (*t >= 'A' && *t <= 'Z'))) return nullptr;
  return gecmst(nullptr);
}

// Removes the restraint from the current object's list: its entries
// released, the list closed up, the zone pointers behind it moved along.
void removeRestraint(S_RS* r) {
  std::free(r->on);
  S_RS* end = r + 1;
  while (end->on) end++;
  // end is the closing entry without variables; it moves down with the rest.
  for (S_RS* p = r; p < end; p++) *p = p[1];
  for (int q = 0; q < nrsva; q++)
    if (wkrs[q] && wkrs[q] > r && wkrs[q] < end) wkrs[q]--;
}

// The zones of the enumerated variable whose energy lies more than limit
// above the best; the number deleted.
int deleteZones(double best, double limit) {
  const S_MCVA* v = nullptr;
  for (int i = nmcva - 1; i >= 0 && !v; i--)
    if (mcva[i].zone && mcva[i].loop >= 0) v = &mcva[i];
  if (!v) return 0;
  const size_t base = static_cast<size_t>(v->zone - wkrs);
  int removed = 0;
  // From the last zone down, so that the pointers still to be read lie
  // below the restraint removed.
  for (int k = ssZoneCount(v->zone) - 1; k >= 0; k--) {
    const double e = base + k < ssearchloop::zoneEnergy.size() ? ssearchloop::zoneEnergy[base + k] : std::nan("");
    if (std::isnan(e) || e - best <= limit) continue;
    removeRestraint(v->zone[k]);
    removed++;
  }
  return removed;
}

// The residues of the current object with a variable in slot, in
// molecule order.
std::vector<S_RE*> residuesOf(int slot, bool xiOnly) {
  std::vector<S_RE*> list;
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (ssResidueHasVariable(re, slot, xiOnly)) list.push_back(re);
  return list;
}

struct Words {
  bool local, fast, mute, append, only, residue, simple, del;
  double limit;
};

Words readWords() {
  Words w{};
  w.local = gecmop(cm_local), w.fast = gecmop(cm_fast), w.mute = gecmop(cm_mute);
  w.append = gecmop(cm_append), w.only = gecmop(cm_only), w.residue = gecmop(cm_residue);
  w.simple = gecmop(cm_simple);
  w.limit = 10.0;
  if ((w.del = gecmop(cm_delete))) {
    if (S_CMWD* n = gecmnu()) w.limit = n->real;
  }
  return w;
}

// The searches of the command once the selections are in place: one, or
// one per residue in slot. 1, or 0 after an error.
int searchAll(const Words& w, int sample, int fastSlot, const std::vector<S_RE*>& residues, int slot) {
  int energySlots[2] = {-1, -1};
  const bool info = !w.mute && settingOn("l_info");
  const bool perResidue = slot != sample;
  const size_t rounds = perResidue ? residues.size() : 1;
  for (size_t k = 0; k < rounds && !sh->userInterrupt; k++) {
    if (perResidue) {
      S_RE* re = residues[k];
      const int n = ssMarkResidue(re, slot, sample, false);
      if (info) wrou(" Info> residue %s\n", rest(re));
      if (w.simple && !ssResidueSlots(re, energySlots)) return 0;
      if (n > SS_MAX_VARIABLES) return wrer("[1983] too many ssearch variables");
    }
    numcsl = slot;
    if (!mkmcva(slot)) return 0;
    unsigned flags = 0;
    if (w.mute) flags |= SS_SILENT;
    if (w.fast) flags |= SS_FAST;
    if (k > 0) flags |= SS_SHORT;
    if (w.append) flags |= SS_APPEND;
    if (w.local) flags |= SS_CENTRED;
    double best = 0;
    if (!ssearch(fastSlot, slotBit(slot) | 1u, &best, flags)) {
      dtmcva();
      return 0;
    }
    ssRedraw();
    int ok = ssLoadBest();
    if (w.del) {
      const int n = deleteZones(best, w.limit);
      if (info) wrou(" Info> %d vrestraints deleted\n", n);
    }
    dtmcva();
    if (!ok) return 0;
  }
  return 1;
}

// After the selections: the residue count, the limits, the temporary stack
// of only, and the searches. 1, or 0 after an error.
int run(const Words& w, int sample, int count, int fastSlot) {
  int slot = sample;
  std::vector<S_RE*> residues;
  if (w.residue) residues = residuesOf(sample, false);
  if (residues.size() > 1) {
    if ((slot = takeVarSlot()) < 0) return 0;
    V_copycuob(slot, sample);
    if (!w.mute && settingOn("l_info"))
      wrou(" Info> sequentially ssearching variables in %d residues\n", static_cast<int>(residues.size()));
  } else if (count > SS_MAX_VARIABLES) {
    return wrer("[1983] too many ssearch variables");
  }
  if ((sh->rbob != sh->cuob && !vkge()) || sh->nvafe <= 0) return wrer("[1984] zero number of variables");
  S_AK temporary{};
  S_AK* own = sh->ak;
  if (w.only) sh->ak = &temporary;
  const int ok = searchAll(w, sample, fastSlot, residues, slot);
  if (w.only) {
    std::free(temporary.data);
    sh->ak = own;
  }
  return ok;
}

}  // namespace ssearchcmd

int vkSsearch() {
  using namespace ssearchcmd;
  vx_mc = 0;
  sh->minrd = settingOn("l_minRedraw");
  const Words w = readWords();
  const char* terms = termList();
  if (terms) {
    pushTerms(sh->terms);
    setEnergyTerms(terms, TERMS_RESET);
  }
  nTsTethers();
  int ok = 1, saved = 0, sample = -1, count = 0, fastSlot = -1;
  if (w.fast && (fastSlot = takeVarSlot()) < 0) {
    ok = 0;
  } else if (!ppslfx2(&saved, &sample, &count)) {
    ok = wrer("[1982] empty or wrong selections");
  } else if (count == 0) {
    if (settingOn("l_warn")) wrwarn(" Warning> no variables selected for ssearch\n");
  } else {
    ok = run(w, sample, count, fastSlot);
  }
  sh->minrd = 0;
  if (terms) popTerms(sh->terms);
  if (sh->cuob && sh->cuob->type == 0) rrolfx(saved);
  return ok;
}
