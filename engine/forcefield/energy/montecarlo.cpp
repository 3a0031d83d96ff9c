// The montecarlo command (vkMonteCarlo): biased-probability Monte Carlo in
// internal coordinates. Each step moves a few variables, minimises
// locally and accepts or rejects by the Metropolis rule; accepted states
// are offered to the shell's conformation stack, stalls take an escape
// action (mcescape.cpp). The run's state is the search state of
// mcstate.h; this file keeps the per-run counters and options.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/mcstate.h"
#include "engine/forcefield/energy/mcrun.h"
#include "engine/forcefield/energy/residueenergy.h"
#include "engine/forcefield/energy/stackrules.h"
#include "engine/forcefield/energy/termstack.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/fixvars.h"  // varFree, setVarFree
#include "engine/objects/build/ictree.h"   // vkge, vkcoat
#include "engine/objects/commands/minimizecmd.h"
#include "engine/objects/model/objfile.h"  // wrObject
#include "engine/objects/build/objnames.h"  // tost, apst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // V_copycuob, slotBit, obFirstAtom
#include "engine/projectfile/outfile.h"       // gewrmo
#include "engine/projectfile/recstackfile.h"  // wrStack
#include "engine/projectfile/trajectory.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot, takeVarSlot
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // ptime
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/random.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"

namespace mcrun {

const double kBoltzmann = 0.001986717;  // kcal/mol per K
const double kRad = 57.29577951308232;  // degrees per radian
const double kPi = 3.14159265358979323846;

// Status labels by status code: 0-5 from the stack update, 6-9 rejections.
const char* const kStatus[10] = {"Impr", "New", "Sbst", "Visi", "VLm", "High", "__", "NLim", "VLim", "HLim"};
enum { ST_REJECT = 6, ST_NLIM = 7, ST_VLIM = 8, ST_HLIM = 9 };

// The options of one run.
struct Options {
  bool append = false, keep = false, store = false, mute = false, fast = false, trajectory = false;
  bool hasTarget = false;
  double target = 0;
  const char* terms = nullptr;
  std::string trajName;  // empty: the object's name
};

// What the run holds until its clean-up.
struct Run {
  Options o;
  int fastSlot = -1;
  int saved = 0;          // the variable slot of the former free set (rrolfx)
  int sample = -1;        // slot of the Monte Carlo variables
  bool termsPushed = false;
  bool siteOn = false;
  FILE* traj = nullptr;
  uint32_t trajMask = 1;
  bool marks = false;
  int confirm = 1;
};

// ---- variables of the last accepted state

// Visits the Monte Carlo and free variables in atom-chain order.
template <class F>
void eachSavedVariable(F f) {
  const uint32_t mask = slotBit(numcsl) | 1u;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    S_VK* v = a->vk;
    if (!v) continue;
    if (v->tMask & mask) f(&v->torsion);
    if (v->aMask & mask) f(&v->angle);
    if (v->bMask & mask) f(&v->bond);
  }
}

int countSavedVariables() {
  int n = 0;
  eachSavedVariable([&](double*) { n++; });
  return n;
}

}  // namespace mcrun

void mcSaveVariables() {
  int k = 0;
  mcrun::eachSavedVariable([&](double* x) {
    if (k < nolva) olva[k] = *x;
    k++;
  });
}

void mcRestoreVariables() {
  int k = 0;
  mcrun::eachSavedVariable([&](double* x) {
    if (k < nolva) *x = olva[k];
    k++;
  });
}

double mcKT(double t) { return t * mcrun::kBoltzmann; }

namespace mcrun {

// ---- setup

// The string word right after the keyword names the trajectory file
// ("trajectory NAME"): the strings up to it are taken in order and the
// others given back behind the command's words, their order kept. Empty
// when no string follows the keyword.
std::string fileAfterKeyword(int code) {
  S_CMWD* k = fncmar(WD_COMMAND, code);
  if (!k || !k->next || k->next->type != WD_STRCONST || !k->next->value) return "";
  const char* target = static_cast<const S_VAST*>(k->next->value)->vu;
  std::vector<std::string> others;
  std::string name;
  while (const char* t = gecmst(nullptr)) {
    if (t == target) {
      name = t;
      break;
    }
    others.push_back(t);
  }
  for (const std::string& t : others) pucmst(t.c_str());
  return name;
}

void readOptions(Options* o) {
  vx_tabu = gecmop(cm_new);
  vx_reverse = gecmop(cm_reverse);
  vx_output = gecmop(cm_output);
  vx_dash = gecmop(cm_dash);
  vx_residue = gecmop(cm_residue);
  vx_bfactor = gecmop(cm_bfactor);
  vx_occupancy = gecmop(cm_occupancy);
  vx_loop = gecmop(cm_loop);
  vx_heavy = gecmop(cm_heavy);
  vx_map = gecmop(cm_map);
  vx_tautomer = gecmop(cm_tautomer);
  vx_racemic = gecmop(cm_chiral) || settingOn("l_racemicMC");
  vx_fastmc = gecmop(cm_fast);
  o->fast = vx_fastmc;
  o->append = gecmop(cm_append);
  o->keep = gecmop(cm_keep);
  o->store = gecmop(cm_store);
  o->mute = gecmop(cm_mute);
  for (int code : {cm_trajectory, cm_movie}) {
    if (o->trajectory) break;
    if (const char* name = geopst(code)) {
      o->trajectory = true, o->trajName = name;
    } else if (fncmop(code)) {
      o->trajectory = true;
      o->trajName = fileAfterKeyword(code);
      gecmop(code);
    }
    if (o->trajectory && code == cm_movie && settingOn("l_warn"))
      wrwarn(" Warning> keyword 'movie' is obsolete. Use 'trajectory' instead\n");
  }
  vx_local = gecmop(cm_local);
  vx_super = gecmop(cm_superimpose);
  vx_tether = gecmop(cm_tether);
}

// The temperature cycle from the real array tempCycle (two or more
// elements switch it on).
void readTempCycle() {
  vx_tcycle = 0;
  int type = 0;
  const S_VADBAY* c = static_cast<const S_VADBAY*>(fnimnaValue("tempCycle", &type));
  if (type != WD_RARRAY || !c || !c->pt || c->size < 2) return;
  vx_tcycle = 1;
  tMax = c->pt[0], tMin = c->pt[1];
  tPeriod = c->size > 2 ? c->pt[2] : 0.2;
  tPhase = c->size > 3 ? c->pt[3] : 0.0;
}

// The object's name for the files of the run.
const char* objectName() { return sh->cuob ? sh->cuob->name : "mc"; }

// ---- the step

void redraw() {
  if (!sh->graphicsActive) return;
  compileLists(0xf7fff, 0);
  vkRedraw(1);
}

// Local minimisation with l_info off.
void minimiseLocally(const Run& run, int calls) {
  const bool info = settingOn("l_info");
  setSettingLogical("l_info", 0);
  if (run.o.fast) fumiFast(run.fastSlot);
  else fumi(calls, 0);
  setSettingLogical("l_info", info);
}

// Peptide torsions far from trans and negative backbone angles are set
// back and the object re-minimised.
void repairBackbone(const Run& run, int calls) {
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    S_VK* v = a->vk;
    if (!v || !mcsetup::isAminoAcid(a->re)) continue;
    if ((v->tMask & 1u) && (v->tNum == 3 || v->tNum == 103) &&
        std::fabs(std::remainder(v->torsion - kPi, 2 * kPi)) > kPi / 2) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> [206] OMEGA=%6.0f reset to 180. for %s\n", v->torsion * kRad, tost(a, 0));
      v->torsion = kPi;
      minimiseLocally(run, calls);
    }
    if ((v->aMask & 1u) && v->aNum == 6 && v->angle < 0) {
      if (settingOn("l_warn")) wrwarn(" Warning> [206] AC=%6.0f reset to 110. for %s\n", v->angle * kRad, apst(a, 0));
      v->angle = 1.91986217719373;
      minimiseLocally(run, calls);
    }
  }
}

double* mcValue(const S_MCVA& v) {
  return v.ty == MV_TOR ? &v.at->vk->torsion : v.ty == MV_ANG ? &v.at->vk->angle : &v.at->vk->bond;
}

void formatValue(char* out, size_t n, const S_MCVA& v, double x) {
  if (v.ty == MV_BOND) std::snprintf(out, n, "%4.2f", x);
  else std::snprintf(out, n, "%4.0f", x * kRad);
}

// The columns of a step line that describe the move.
struct StepText {
  int resNum = 0;
  char ins = ' ';
  char resName[8] = "";
  char label[8] = "";
  char val[3][40] = {"", "", ""};
};

// Taboo sector (0..2) of a torsion value: thirds of the turn counted from
// 0 towards the value's sign (-130 degrees in sector 2, +-100 in 0, 130 in
// 1), as the moves count them.
int sector(double t) {
  const int s = static_cast<int>(t / (2 * kPi / 3)) % 3;
  return s < 0 ? s + 3 : s;
}

// The state a rejected step puts back outside the variables.
struct Undo {
  double correction;
  int switchedOff;
  long long layer;
  std::vector<std::pair<S_AT*, uint32_t>> presence;
  // Every variable's value when a move may set fixed variables (chirality
  // inversion, fixed-alternative zones), else empty.
  std::vector<double> values;
};

// Visits every torsion, angle and bond of the object in atom-chain order.
template <class F>
void eachVariable(F f) {
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk)
      for (int k = 0; k < 3; k++) f(a, k, k == 0 ? a->vk->torsion : k == 1 ? a->vk->angle : a->vk->bond);
}

void rememberValues(Undo* u) {
  eachVariable([&](S_AT*, int, double& x) { u->values.push_back(x); });
}

// Puts back the fixed variables a move set: freed while the tree and the
// coordinates are rebuilt with them, then fixed again.
void restoreFixedValues(const Undo& u) {
  if (u.values.empty()) return;
  std::vector<std::pair<S_AT*, int>> fixed;
  size_t i = 0;
  eachVariable([&](S_AT* a, int k, double& x) {
    if (i < u.values.size() && x != u.values[i]) {
      x = u.values[i];
      if (!varFree(a, k)) fixed.push_back({a, k});
    }
    i++;
  });
  if (fixed.empty()) return;
  for (const auto& f : fixed) setVarFree(f.first, f.second, true);
  vkge();
  vkcoat();
  for (const auto& f : fixed) setVarFree(f.first, f.second, false);
  vkge();
}

// The presence of every atom of the switchable residues.
void rememberSite(Undo* u) {
  for (S_ML* m = sh->cuob->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r; r = r->next)
      if (mcsetup::inSite(r))
        for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next) u->presence.push_back({a, a->selMask});
}

// A zone's name by its position in wkrs, "-" outside.
const char* zoneName(int pos) {
  return pos >= 0 && pos < nrsva && wkrs && wkrs[pos] ? wkrs[pos]->name : "-";
}

// The Monte Carlo variable whose zone run holds position pos, null.
const S_MCVA* zoneOwner(int pos) {
  if (!wkrs || pos < 0 || pos >= nrsva) return nullptr;
  for (int i = 0; i < nmcva; i++) {
    if (!mcva[i].zone) continue;
    for (S_RS** z = mcva[i].zone; *z; z++)
      if (z - wkrs == pos) return &mcva[i];
  }
  return nullptr;
}

void undo(const Undo& u) {
  mcCorrection = u.correction;
  nSwitchedOff = u.switchedOff;
  setSettingInteger("grid4Dlayer", u.layer);
  for (const auto& p : u.presence) p.first->selMask = p.second;
}

// Counters of the run.
struct Counters {
  int nSteps = 0, nTrials = 0, rejects = 0, unstored = 0, bestStep = 0;
  int status = ST_REJECT, lastCode = -1, saves = 1, nts = 0;
  double best = 0, ePrev = 0;
  long long callsStart = 0;
};

void writeIout(const Counters& c, long long calls) {
  int type = 0;
  S_VAIIAY* a = static_cast<S_VAIIAY*>(fnimnaValue("I_out", &type));
  if (type != WD_IARRAY || !a) return;
  if (!NRENEW(a->pt, int, 8)) return;
  const double each = calls > 0 && nmcva > 0 ? std::exp(std::log(static_cast<double>(calls)) / nmcva) : 0;
  const int v[8] = {c.nSteps,
                    c.nTrials,
                    c.nTrials > 0 ? static_cast<int>(c.nSteps * 100.0 / c.nTrials) : 0,
                    static_cast<int>(c.best * 100),
                    c.bestStep,
                    static_cast<int>(calls),
                    calls > 0 ? static_cast<int>(each * 100) : 0,
                    sh->ak ? sh->ak->count : 0};
  std::memcpy(a->pt, v, sizeof v);
  a->size = 8;
}

double capped(double x, double top) { return x > top ? top : x; }

// Temperature after a downhill step.
void recomputeTemperature(long long calls, long long start) {
  double t = settingReal("temperature", 300);
  if (vx_tcycle) {
    // A cycle of no length stays at its phase instead of dividing by 0.
    const double length = settingInteger("mncallsMC", 1000) * tPeriod;
    const double phase = (length != 0 ? static_cast<double>(calls - start) / length : 0) + tPhase;
    t = (tMax + tMin) / 2 + (tMax - tMin) / 2 * std::cos(2 * kPi * phase);
  }
  tkcu = mcKT(t);
}

void autosave(Counters* c) {
  const long long period = settingInteger("autoSavePeriod", 8000);
  c->saves++;
  if (period <= 0 || c->saves % period != 0 || !sh->ak || !sh->ak->data) return;
  socfak(sh->ak->reserved, sh->ak->count);
  wrStack(objectName(), 0);
  c->saves++;
}

// After an accepted step: the residue energies when they bias the moves.
// The term table keeps the step's energies: the evaluation here runs
// without the bonded lists the minimisation had.
void residueEnergies() {
  double kept[TM_PNLT + 1];
  for (int t = 0; t <= TM_PNLT; t++) kept[t] = sh->terms[t].val;
  fugd1();
  for (int t = 0; t <= TM_PNLT; t++) sh->terms[t].val = kept[t];
  if (!settingOn("l_bug")) return;
  wrou(" reey>");
  for (S_ML* m = sh->cuob->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r; r = r->next) wrou(" %.2f", r->reey);
  wrou("\n");
}

// One step; 1 when the run is to stop because of the step itself.
int step(Run* run, Counters* c) {
  const int calls = static_cast<int>(settingInteger("mncalls", 100));
  Undo u{mcCorrection, nSwitchedOff, settingInteger("grid4Dlayer", 1), {}, {}};
  // A switching step changes presence bits that a rejection puts back.
  if (vx_site) rememberSite(&u);
  if (vx_racemic || wkrs) rememberValues(&u);
  double old = 0;
  int code = 0;
  const bool moved = mcmfva(&old, &code) != 0;
  const bool local = vx_localStep != 0;
  StepText t;
  S_MCVA* v = code >= 0 && code < nmcva ? &mcva[code] : nullptr;
  // A residue switched off (old 1) or on (old 0) moves the correction.
  S_RE* switched = code >= nmcva + 2 && code - nmcva - 2 < nmcva ? mcva[code - nmcva - 2].at->re : nullptr;
  if (switched) {
    const bool off = old != 0;
    mcCorrection += off ? switched->onen : -switched->onen;
    nSwitchedOff += off ? 1 : -1;
  }
  double afterMove = v ? *mcValue(*v) : 0;
  const bool beta = sh->bsat[0] != nullptr;
  minimiseLocally(*run, calls);
  if (sh->bsat[0]) {
    // The step line reports the minimisation, not this evaluation.
    const int minCalls = sh->ncalls;
    const double rms = sh->gradRms;
    for (auto& b : sh->bsat) b = nullptr;
    fumi(1, 0);
    sh->ncalls = minCalls, sh->gradRms = rms;
  }
  if (!vx_local) repairBackbone(*run, calls);
  const double eNew = sh->terms[TM_FUNC].val + mcCorrection;
  sh->terms[TM_FUNC].val = eNew;
  bool accept = true;
  const char* acode = "DY";
  if (eNew > c->ePrev) {
    const double r = dbrnnu(0, 1);
    accept = std::exp((c->ePrev - eNew) / (local ? tklo : tkcu)) >= r;
    acode = accept ? "_Y" : "__";
  }
  vx_localStep = 0;

  if (code == nmcva || code == nmcva + 1) {
    std::snprintf(t.resName, sizeof t.resName, "%s", vx_map && code == nmcva ? "GRID" : "TAUT");
    std::snprintf(t.val[0], sizeof t.val[0], "%d", static_cast<int>(old));
    std::snprintf(t.val[1], sizeof t.val[1], "%d", static_cast<int>(vx_map && code == nmcva ? settingInteger("grid4Dlayer", 1) : 0));
  } else if (code < 0) {
    // Zone positions: the old nearest zone, the zone drawn, the nearest
    // after minimisation.
    const int drawn = ~code;
    const S_MCVA* owner = zoneOwner(drawn);
    std::snprintf(t.label, sizeof t.label, "%s", beta ? "BETA" : "BPMC");
    std::snprintf(t.val[0], sizeof t.val[0], "%s", zoneName(static_cast<int>(old)));
    std::snprintf(t.val[1], sizeof t.val[1], "%s", zoneName(drawn));
    std::snprintf(t.val[2], sizeof t.val[2], "%s", zoneName(owner ? nearestZone(owner) : -1));
  } else if (switched) {
    t.resNum = switched->number, t.ins = switched->ins ? switched->ins : ' ';
    std::snprintf(t.resName, sizeof t.resName, "%s", switched->name);
    std::snprintf(t.label, sizeof t.label, "ONOF");
  } else if (v) {
    S_RE* r = v->at->re;
    t.resNum = r ? r->number : 0, t.ins = r && r->ins ? r->ins : ' ';
    std::snprintf(t.resName, sizeof t.resName, "%s", r ? r->name : "");
    std::snprintf(t.label, sizeof t.label, "%s", mcsetup::varName(*v));
    formatValue(t.val[0], sizeof t.val[0], *v, old);
    formatValue(t.val[1], sizeof t.val[1], *v, afterMove);
    formatValue(t.val[2], sizeof t.val[2], *v, *mcValue(*v));
    if (vx_tabu && v->ty == MV_TOR) v->tabu[sector(*mcValue(*v))] += 3;
  }

  int stop = !moved;
  const double ePrevShown = c->ePrev;
  if (accept) {
    int stackCode = 0;
    const unsigned long long flags = (vx_site || vx_tautomer) ? CONF_MASKS : 0ull;
    if (!mccfak(&stackCode, &c->unstored, flags)) stop = 1;
    c->status = c->lastCode = stackCode;
    c->nSteps++;
    if (stackCode <= MC_SBST) autosave(c);
    if (acode[0] == 'D') {
      recomputeTemperature(sh->ncallsTotal, c->callsStart);
      if (eNew < c->best) c->best = eNew, c->bestStep = c->nSteps;
    }
    mcSaveVariables();
    c->ePrev = sh->terms[TM_FUNC].val;
    if (run->traj) add2Trajectory(fileno(run->traj), run->trajMask, c->ePrev);
    redraw();
    if (vx_residue) residueEnergies();
    if (vx_tabu)
      for (int i = 0; i < nmcva; i++)
        for (float& k : mcva[i].tabu)
          if (k > 0) k -= 1;
    c->rejects = 0;
  } else {
    c->rejects++;
    const long long high = settingInteger("mnhighEnergy", 50), reject = settingInteger("mnreject", 10);
    if (c->lastCode == MC_VLM) c->status = ST_VLIM;
    else if (c->unstored >= high) c->status = ST_HLIM;
    else if (c->rejects >= reject) c->status = ST_NLIM;
    else c->status = ST_REJECT;
    mcRestoreVariables();
    undo(u);
    restoreFixedValues(u);
    vkcoat();
    redraw();
    const unsigned long long flags = vx_site ? CONF_MASKS : 0ull;
    int action = -1;
    if (c->status == ST_VLIM) {
      action = settingChoice("visitsAction", 1);
    } else if (c->status == ST_HLIM) {
      action = settingChoice("highEnergyAction", 2);
      c->unstored = 0;
    } else if (c->status == ST_NLIM) {
      action = settingChoice("rejectAction", 1);
      c->rejects = 0;
    }
    if (action >= 0) stop = vkmcrr(action, &c->ePrev, flags);
  }

  const int status = c->status;
  const bool shown = !vx_output || acode[0] == 'D' || status >= ST_NLIM;
  if (!run->o.mute) {
    if (shown)
      wrou(" %2s %-4s %6d %3d%c %4s %4s %4s %4s %4s %9.2f %9.2f %4d %6.2f %d\n", acode, kStatus[status],
           static_cast<int>(tkcu / kBoltzmann), t.resNum, t.ins, t.resName, t.label, t.val[0], t.val[1], t.val[2],
           capped(ePrevShown, 999999.99), capped(eNew, 999999.99), sh->ncalls, capped(sh->gradRms, 999.99),
           static_cast<int>(sh->ncallsTotal));
  } else if (run->marks) {
    // The progress line also reports an interrupt request.
    if (rdots(accept ? ":" : ".", static_cast<int>(sh->ncallsTotal - c->callsStart))) stop = 1;
  }
  if (!run->o.mute || !run->marks) std::fflush(stdout);
  return stop;
}

// Whether the run ends after a step.
bool finished(const Run& run, const Counters& c, int stop, bool* timeUp) {
  if (sh->ncallsTotal > c.callsStart + settingInteger("mncallsMC", 1000)) return true;
  if ((ptime() - sh->startTime) / 3600 >= settingReal("timeLimit", 99999)) return *timeUp = true;
  // A page's run also ends when its call has used up its time.
  if (stop || sh->userInterrupt || pageOutOfTime()) return true;
  return run.o.hasTarget && sh->terms[TM_FUNC].val < run.o.target;
}

// ---- the parts of the command

// Setup steps up to the variables. 1 to run, 0 to clean up (after an
// error or with nothing to do); *error tells which.
int setup(Run* run, int* error) {
  Options& o = run->o;
  *error = 1;
  if (o.fast && (run->fastSlot = takeVarSlot()) < 0) return 0;
  if (vx_residue && !mcsetup::residueArrays()) return 0;
  if (!o.append) {
    dtStack(sh->ak);
    sh->ncallsTotal = 0;
  }
  int localSlot = -1;
  if (vx_local) {
    vx_super = vx_tether = 0;
    localSlot = gecmsl(-1);
    lcsl = localSlot;
  } else if (vx_super || vx_tether) {
    if (vx_super) vx_tether = 0;
    const int s = gecmsl(-1);
    sl_super = s >= 0 ? slotBit(s) : 0;
  } else {
    int s = gecmopsl(cm_site, -1);
    if (s < 0) s = gecmopsl(cm_water, -1);
    if (s >= 0) sl_site = slotBit(s), vx_site = 1;
  }
  if (S_CMWD* w = gecmnu()) {
    o.hasTarget = true;
    o.target = w->real;
  }
  if (!ppslfx2(&run->saved, &run->sample, &nmcva)) {
    wrer("[1965] wrong selections");
    return 0;
  }
  numcsl = run->sample;
  *error = 0;
  if (nmcva == 0) return 0;
  if (sh->nvafe == 0) {
    if (settingOn("l_warn")) wrwarn(" Warning> [1966] zero number of minimization variables. Nothing to do\n");
    return 0;
  }
  *error = 1;
  if (!mkmcva(numcsl)) return 0;
  if (vx_bfactor)
    for (int i = 0; i < nmcva; i++) mcva[i].cumbf = mcva[i].at->bfac + (i > 0 ? mcva[i - 1].cumbf : 0);
  if (vx_reverse) {
    if (vx_super || vx_tether) return wrer("[1967]  combining 'reverse' with 'super' or 'tether' doesn't make sense");
    const int s = takeAtomSlot();
    if (s < 0) return 0;
    sl_super = slotBit(s);
  }
  if ((vx_super || vx_tether) && !mcsetup::setupSuper()) return 0;
  if (vx_site) {
    run->siteOn = true;
    if (!mcsetup::setupSite()) return 0;
    if ((olfesl = takeVarSlot()) < 0) return 0;
    V_copycuob(olfesl, 0);
  }
  if (o.fast && settingReal("selectMinGrad", 1.5) > 100 && settingOn("l_warn"))
    wrwarn(" Warning> [205] selectMinGrad [%f] is too high. Reset it: selectMinGrad = 1.5\n",
           settingReal("selectMinGrad", 1.5));
  if (settingOn("l_info")) mcsetup::printSettings(o.fast);
  run->marks = o.mute && settingOn("l_info") && settingOn("l_warn") && !settingOn("l_bug");
  if (run->marks) rdots(" MonteCarlo", static_cast<int>(settingInteger("mncallsMC", 1000)));
  if (vx_local && !mcsetup::setupLocal()) return 0;
  nolva = countSavedVariables();
  olva = NNEW(double, nolva > 0 ? nolva : 1);
  if (!olva) return 0;
  *error = 0;
  return 1;
}

// Setup from the first evaluation to the loop. 1, or 0 after an error.
int start(Run* run, Counters* c) {
  Options& o = run->o;
  if (o.terms) {
    pushTerms(sh->terms);
    run->termsPushed = true;
    setEnergyTerms(o.terms, TERMS_RESET);
  }
  c->nts = nTsTethers();
  fumi(1, 0);
  c->ePrev = sh->terms[TM_FUNC].val + mcCorrection;
  sh->terms[TM_FUNC].val = c->ePrev;
  c->best = c->ePrev;
  tkcu = mcKT(vx_tcycle ? tMax : settingReal("temperature", 300));
  tklo = mcKT(settingReal("tempLocal", 10000));
  c->callsStart = sh->ncallsTotal;
  // keep on a non-empty stack does nothing, at the end neither.
  if (o.keep && sh->ak && sh->ak->count == 0) {
    if (!storeConf(sh->ak, -1, 0)) return 0;
    sh->ak->reserved++;
  } else {
    o.keep = false;
  }
  if (o.trajectory) {
    const char* name = o.trajName.empty() ? objectName() : o.trajName.c_str();
    run->trajMask = slotBit(numcsl) | 1u;
    int atoms = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) atoms++;
    if (!openTrajectory(name, o.append ? "ab" : gewrmo(), &run->traj, atoms, run->trajMask)) return 0;
    add2Trajectory(fileno(run->traj), run->trajMask, c->ePrev);
  }
  mcSaveVariables();
  c->status = ST_REJECT;
  c->unstored = 0;
  run->confirm = settingOn("l_confirm");
  setSettingLogical("l_confirm", 0);
  if (settingOn("l_writeStartObjMC")) {
    char path[160];
    std::snprintf(path, sizeof path, "%s.ob", objectName());
    wrObject(path, -1, sh->cuob, 0, 0, 0);
  }
  return 1;
}

void finish(Run* run, Counters* c, bool timeUp) {
  if (run->marks) rdots(" done!\n", -1);
  else if (timeUp && settingOn("l_warn")) wrwarn(" Warning> Monte Carlo time limit exceeded\n");
  if (sh->ak && sh->ak->count > 0) socfak(sh->ak->reserved, sh->ak->count);
  if (settingInteger("autoSavePeriod", 8000) > 0) wrStack(objectName(), 0);
  const long long calls = sh->ncallsTotal;
  const double ratio = c->nTrials > 0 ? static_cast<double>(c->nSteps) / c->nTrials : 0;
  const double each = calls > 0 && nmcva > 0 ? std::exp(std::log(static_cast<double>(calls)) / nmcva) : 0;
  if (settingOn("l_info")) {
    wrou(" Info> nSteps= %6d, nTrials= %7d, AcceptRatio= %6.5f,\n", c->nSteps, c->nTrials, ratio);
    wrou(" Info> BestEnergy= %8.2f, Step %6d; nCalls=%8d, eachMcVar = %5.2f. nts=%d \"%s\"\n", c->best, c->bestStep,
         static_cast<int>(calls), each, c->nts, s_energyTerms(0));
  }
  writeIout(*c, calls);
  setSettingLogical("l_confirm", run->confirm);
  setSettingInteger("i_out", calls);
  if (run->traj) std::fclose(run->traj), run->traj = nullptr;
  if (run->o.store && sh->cuob) storeCurrentStackInOb(sh->cuob);
  if (run->o.keep && sh->ak && sh->ak->reserved > 0) sh->ak->reserved--;
}

int cleanUp(Run* run) {
  if (run->siteOn && sh->cuob) mcsetup::siteBackOn();
  if (run->termsPushed) popTerms(sh->terms);
  dtmcva();
  std::free(olva);
  olva = nullptr, nolva = 0;
  std::free(re_work);
  re_work = nullptr, re_ener = re_sigm = nullptr;
  return rrolfx(run->saved);
}

}  // namespace mcrun

int vkMonteCarlo() {
  using namespace mcrun;
  vx_localStep = vx_super = vx_tether = vx_local = vx_site = 0;
  sl_super = sl_site = 0;
  lcsl = -1;
  mcCorrection = 0, nSwitchedOff = 0;
  std::free(olva);
  olva = nullptr, nolva = 0;
  vx_mc = 1;
  if (vknoob()) return 0;
  Run run;
  readOptions(&run.o);
  if (const char* t = fncmst(nullptr); t && ((*t >= 'a' && *t <= 'z') || (*t >= 'A' && *t <= 'Z')))
    run.o.terms = gecmst(nullptr);
  readTempCycle();
  sh->minrd = settingOn("l_minRedraw");
  int error = 0;
  if (!setup(&run, &error)) {
    int restored = cleanUp(&run);
    return error ? 0 : restored;
  }
  Counters c;
  if (!start(&run, &c)) {
    cleanUp(&run);
    return 0;
  }
  bool timeUp = false;
  for (;;) {
    const int stop = step(&run, &c);
    if (finished(run, c, stop, &timeUp)) break;
    c.nTrials++;
  }
  finish(&run, &c, timeUp);
  return cleanUp(&run);
}
