// Listings of the force-field state: the energy and gradient of the
// current object term by term (with the per-atom grid energies, the
// Cartesian form and the numerical gradient check), the grid-map check,
// the variables of a selection, tethers, self-tethers, and the deviation
// sum of a variable restraint.
#include "engine/io/write/showenergy.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/bem.h"  // mkbuun, en_bem, dtBoundary
#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/forcefield_services.h"  // FF_BRIDGE_TYPES
#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"  // rdLibrary
#include "engine/forcefield/energy/minimize.h"  // clavgd
#include "engine/forcefield/energy/surface.h"  // vksfac, clMimel
#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/model/eqvars.h"  // eqAllImpose
#include "engine/objects/model/fixvars.h"  // S_RB, S_FEVA, fix6Virtuals
#include "engine/objects/build/ictree.h"  // vkge
#include "engine/objects/build/interlists.h"  // mkvali, freeVali
#include "engine/objects/commands/minimizecmd.h"  // ppslfx, rrolfx
#include "engine/objects/build/objnames.h"  // atst, tost, apst, blst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"  // S_RETY
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/exprwords.h"  // unlinkWord
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob, vknolb, fuatdi
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM

namespace showenergy {

enum { MUTE = 0x40000, AS_OUT = 4 };

const double kTwoPi = 6.283185307179586;


// The first string argument when it begins with a letter (taken out of
// the command), else null.
const char* termString() {
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if ((w->type | 1) != WD_STRING) continue;
    const S_VAST* s = static_cast<const S_VAST*>(w->value);
    const char* t = s && s->vu ? s->vu : "";
    if (!((*t >= 'a' && *t <= 'z') || (*t >= 'A' && *t <= 'Z'))) return nullptr;
    unlinkWord(w);
    return t;
  }
  return nullptr;
}

// The energy terms proper: the records before "func".
bool isTerm(const S_TERM& t) { return t.code && t.code[0] && std::strcmp(t.code, "func") != 0; }

void saveTerms() {
  for (int i = 0; i < VK_N_TERMS && isTerm(sh->terms[i]); i++)
    sh->terms[i].saved = static_cast<unsigned char>((sh->terms[i].saved << 1) | (sh->terms[i].active & 1));
}

void restoreTerms() {
  for (int i = 0; i < VK_N_TERMS && isTerm(sh->terms[i]); i++) {
    sh->terms[i].active = sh->terms[i].saved & 1;
    sh->terms[i].saved = static_cast<unsigned char>(sh->terms[i].saved >> 1);
  }
}

const S_TERM* termNamed(const char* code) {
  for (int i = 0; i < VK_N_TERMS && sh->terms[i].code && sh->terms[i].code[0]; i++)
    if (std::strcmp(sh->terms[i].code, code) == 0) return &sh->terms[i];
  return nullptr;
}

const char* residueName(const S_RE* re) { return re ? re->name : ""; }
char insertion(const S_RE* re) { return re && re->ins ? re->ins : ' '; }
const char* moleculeName(const S_RE* re) { return re && re->ml ? re->ml->name : ""; }
int residueNumber(const S_RE* re) { return re ? re->number : 0; }

// Residue tethers of the residues in slot; marks them in as_out.
void residueTethers(int slot, bool mute) {
  uint32_t bit = slotBit(slot), out = slotBit(AS_OUT);
  for (S_OB* o = sh->firstObject; o && !sh->pagerStop; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      for (S_RE* re = m->firstRes; re; re = re->next) {
        const S_RE* p = re->linkedRes;
        if (!(re->selMask & bit) || !p) continue;
        if (!mute)
          wrou("tz %c %c  %-4s %4d%c %-4s   %-4s %4d%c %-4s   %6.2f\n", re->rety ? re->rety->code : ' ',
               p->rety ? p->rety->code : ' ', m->name, re->number, insertion(re), re->name, moleculeName(p), p->number,
               insertion(p), p->name, 0.0);
        re->selMask |= out;
        if (re->labelAtom) re->labelAtom->selMask |= out;
      }
    }
  }
}

// Atom tethers at least threshold long of the atoms in slot.
void atomTethers(int slot, double threshold, bool mute) {
  uint32_t bit = slotBit(slot), out = slotBit(AS_OUT);
  for (S_OB* o = sh->firstObject; o && !sh->pagerStop; o = o->next) {
    if (o->type != 0 || !(o->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(o); a; a = a->next) {
      if (!(a->selMask & bit) || !a->vk || !a->vk->tetherTo) continue;
      const S_AT* t = a->vk->tetherTo;
      double d = fuatdi(a, t);
      if (d < threshold) continue;
      a->selMask |= out;
      if (mute) continue;
      const S_RE* r = a->re;
      if (t->re)
        wrou("tz %-4s %4d%c %-4s %4s   %-4s %4d%c %-4s %4s   %6.2f\n", moleculeName(r), residueNumber(r),
             insertion(r), residueName(r), a->name, moleculeName(t->re), residueNumber(t->re),
             insertion(t->re), residueName(t->re), t->name, d);
      else
        wrou("tz %-4s %4d%c %-4s %4s   %6.2f\n", moleculeName(r), residueNumber(r), insertion(r), residueName(r),
             a->name, d);
    }
  }
}

// The selection level of the command's atom-selection argument, -1 when
// there is none; its slot in *slot.
int selectionArgument(int* slot) {
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if ((w->type | 1) != WD_ASELECTION) continue;
    const S_VASLAT* s = static_cast<const S_VASLAT*>(w->value);
    *slot = s ? s->slot : static_cast<int>(w->code);
    unlinkWord(w);
    return *slot >= 0 && *slot < 32 ? sh->slotLevel[*slot] : LEVEL_ATOM;
  }
  *slot = 0;
  return -1;
}

// The slot of the command's variable-selection argument (taken out), 0
// without one.
int variableSelectionArgument() {
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if ((w->type | 1) != WD_VSELECTION) continue;
    const S_VASLVA* s = static_cast<const S_VASLVA*>(w->value);
    int slot = s ? s->slot : static_cast<int>(w->code);
    unlinkWord(w);
    return slot;
  }
  return 0;
}

// One restrained variable: its current value, its name, whether it is in
// the variable-selection bit, its deviation from the centre. False for a
// kind other than torsion, angle or bond length.
struct Restrained {
  double value, deviation;
  const char* name;
  bool marked;
};

bool restrained(const S_ON& v, uint32_t bit, Restrained* r) {
  const S_VK* k = v.atom->vk;
  if (!k || v.kind < 0 || v.kind > 2) return false;
  if (v.kind == 0) {
    *r = {k->torsion, std::remainder(k->torsion - v.centre, k->tKind > 1 ? kTwoPi / k->tKind : kTwoPi), k->tName,
          (k->tMask & bit) != 0};
  } else if (v.kind == 1) {
    *r = {k->angle, k->angle - v.centre, k->aName, (k->aMask & bit) != 0};
  } else {
    *r = {k->bond, k->bond - v.centre, k->bName, (k->bMask & bit) != 0};
  }
  return true;
}

// The penalty of a deviation sum: the flat well's depth inside the flat
// limit, the smooth rise to 0 at 1, 0 beyond.
double penalty(const S_RS& rs, double sum) {
  const double k = settingReal("rsWeight", 1.0);
  if (sum >= 1) return 0;
  if (sum > rs.w2) return k * (sum - 1) * (sum - 1) * rs.r * (sum - rs.q);
  return k * rs.e;
}

// One restraint: nothing unless every variable is marked and of a known
// kind.
void listRestraint(const S_RS& rs, uint32_t bit) {
  static const char* const kinds[3] = {"rse", "rs ", "rsr"};
  const double degree = 57.29577951308232;
  double sum = 0;
  for (const S_ON* v = rs.on; v->atom; v++) {
    Restrained r;
    if (!restrained(*v, bit, &r) || !r.marked) return;
    sum += v->inv2 * r.deviation * r.deviation;
  }
  wrou("------------------ Penalty=%f Radius=%f ---\n", penalty(rs, sum), std::sqrt(sum));
  wrou("%s %-10s %10.3f %6.3f %6.3f\n", rs.kind <= 2 ? kinds[rs.kind] : "rs?", rs.name, rs.e, std::sqrt(rs.w2), rs.prob);
  for (const S_ON* v = rs.on; v->atom; v++) {
    Restrained r;
    restrained(*v, bit, &r);
    double f = v->kind == 2 ? 1.0 : degree;  // bond lengths stay in Angstrom
    const S_RE* re = v->atom->re;
    wrou("va %s %d%c %s %10.3f %10.3f\n", moleculeName(re), residueNumber(re), insertion(re), r.name, v->centre * f,
         v->width * f);
    wrou("#       %-4s   %10.3f %10.3f\n", residueName(re), r.value * f, std::fabs(r.deviation) * f);
  }
}

// The slot of the next atom-selection argument (taken out), -1 without one.
int atomSelectionArgument() {
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if ((w->type | 1) != WD_ASELECTION) continue;
    const S_VASLAT* s = static_cast<const S_VASLAT*>(w->value);
    int slot = s ? s->slot : static_cast<int>(w->code);
    unlinkWord(w);
    return slot;
  }
  return -1;
}

// The value of the next integer or real word, def without one.
double numberArgument(double def) {
  S_CMWD* w = gecmnu();
  if (!w) return def;
  if (w->type == WD_INTEGER && w->value) return static_cast<double>(static_cast<const S_VAII*>(w->value)->value);
  if (w->type == WD_REAL && w->value) return static_cast<const S_VADB*>(w->value)->value;
  return w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real;
}

bool inSlot(const S_AT* a, uint32_t bit) {
  return a && (a->selMask & bit) && a->re && a->re->ml && a->re->ml->ob && (a->re->ml->ob->selMask & bit);
}

// The second of the two null-terminated groups of a multicentre
// restraint's further atoms.
S_AT* const* secondGroup(S_AT* const* g) {
  while (*g) g++;
  return g + 1;
}

// The distance of a restraint: between the two atoms, or for a restraint
// between two atom groups the r^-6 average over every pair of an atom of
// the first group with one of the second, as the energy takes it: divided
// by the number of pairs with cnMethodAverage "R6", summed with "nR6".
double restraintDistance(const S_AT* h, const S_CNLI& c) {
  if (!c.more) return fuatdi(h, c.partner);
  double sum = 0;
  int n = 0;
  S_AT* const* two = secondGroup(c.more);
  for (S_AT* const* i = c.more; *i; i++)
    for (S_AT* const* j = two; *j; j++) {
      sum += std::pow(fuatdi(*i, *j), -6.0);
      n++;
    }
  if (n == 0) return 0;
  if (settingChoice("cnMethodAverage", 0) != 1) sum /= n;
  return std::pow(sum, -1.0 / 6.0);
}

// The atom names of one side of a restraint: the atom's own name, or for
// a group restraint that group's names joined by commas.
std::string sideNames(const S_AT* atom, const S_CNLI& c, bool ownerSide) {
  if (!c.more) return atom->name;
  std::string names;
  for (S_AT* const* m = ownerSide ? c.more : secondGroup(c.more); *m; m++)
    names += std::string(names.empty() ? "" : ",") + (*m)->name;
  return names;
}

// The number and label of a restraint type: the first four named types
// "SSL" 0-3, the other named ones "SSG" from 0, numbered types blank with
// their position. A type in neither table (the tree break's built-in
// repair type) has no position: -1.
void typeLabel(const S_CNTY* t, int* number, const char** label) {
  if (sh->sscnty && t >= sh->sscnty && t < sh->sscnty + FF_BRIDGE_TYPES) {
    int k = static_cast<int>(t - sh->sscnty);
    *number = k < 4 ? k : k - 4;
    *label = k < 4 ? "SSL" : "SSG";
  } else {
    *number = sh->cnty && t >= sh->cnty && t < sh->cnty + sh->ncnty ? static_cast<int>(t - sh->cnty) : -1;
    *label = "   ";
  }
}

// How far a restraint is violated: beyond the upper bound, or short of
// the lower one (0 between); with center, from the type's target.
double violation(const S_CNLI& c, double d, bool center) {
  double lo = c.lo, up = c.up;
  if (c.type) {
    if (center) return d - std::sqrt(c.type->target2);
    lo = c.type->lo, up = c.type->up;
  }
  double v = d - up;
  return v < 0 ? std::max(0.0, lo - d) : v;
}

void restraintLine(const S_AT* a, const S_AT* b, const S_CNLI& c, bool aIsOwner, double d, double v) {
  if (c.type) {
    int number;
    const char* label;
    typeLabel(c.type, &number, &label);
    std::string an = sideNames(a, c, aIsOwner), bn = sideNames(b, c, !aIsOwner);
    wrou("cn %-4s %4d%c %-4s %4s  %-4s %4d%c %-4s %4s %2d%-3s %6.2f %6.2f\n", moleculeName(a->re),
         residueNumber(a->re), insertion(a->re), residueName(a->re), an.c_str(), moleculeName(b->re),
         residueNumber(b->re), insertion(b->re), residueName(b->re), bn.c_str(), number, label, d, v > 0 ? v : 0.0);
    return;
  }
  double e = d > c.up ? d - c.up : d < c.lo ? d - c.lo : 0;
  std::string as = atst(a);  // atst's text is overwritten by the next call
  wrou(" cn> %s [%d] %s [%d] %d lw=%.2f up=%.2f wt=%.4g di=%.2f en=%.2f\n", as.c_str(),
       static_cast<int>(a->vk ? a->vk->scratchIndex : 0), atst(b), static_cast<int>(b->vk ? b->vk->scratchIndex : 0),
       c.form, c.lo, c.up, c.w, d, c.w * e * e);
}

// ---- energy listing

bool termIsOn(int term) { return sh->terms[term].active != 0; }
double& termAt(int term) { return sh->terms[term].val; }

// Choices of the preferences read here.
enum { FF_MMFF = 1, FF_VXFF = 2, EL_MIMEL = 2, EL_BOUNDARY = 3 };

bool mmffLoaded() { return sh->nbstyMmff && sh->nbbtyMmff && sh->ntotyMmff; }

// Puts back the object that was current before the listing switched.
void restoreObject() {
  S_OB* previous = sh->svob;
  sh->svob = nullptr;
  if (!previous || previous == sh->cuob) return;
  sh->cuob = previous;
  if (previous->type == 0) vkge();
}

// Makes the first object of the slot current, the previous one kept in
// sh->svob; 0 when the slot holds no object.
int switchTo(int slot) {
  S_OB* ob = fsslob(slot);
  if (!ob) return 0;
  if (!sh->svob) sh->svob = sh->cuob;
  sh->cuob = ob;
  if (ob->type == 0 && !vkge()) return 0;
  return 1;
}

// The command's next atom selection, or the current object in a fresh
// temporary slot; -1 after "too many a_selections".
int atomSlot() {
  int slot = gecmsl(-1);
  if (slot >= 0) return slot;
  slot = takeAtomSlot();
  if (slot >= 0) slcuob(slot);
  return slot;
}

// The end of the listing: the free set, the term flags and the current
// object as they were; result, or 0 when the free set could not be put
// back.
int endEnergy(const char* terms, int saved, int result) {
  int restored = rrolfx(saved);
  if (terms) restoreTerms();
  restoreObject();
  return restored ? result : 0;
}

// The "atom" form: grid energies per atom into the B-factors.
int gridPerAtom(const char* terms) {
  int slot = atomSlot();
  if (slot >= 0 && switchTo(slot)) {
    fugdGrid(1);
    if (sh->graphicsActive) vkRedraw(1);
  }
  return endEnergy(terms, 0, slot >= 0);
}

// The Cartesian form: every variable of the object free (the molecules'
// placing ones excepted) and the MMFF94 energy over them; the free set
// and ffMethod are put back. 1, or 0 after the error.
int cartesianEnergy() {
  if (settingOn("l_warn")) wrwarn(" Warning> UNFINISHED. use: minimize carterian [ v_ ] 1  \n");
  if (!mmffLoaded()) return wrer("[2739] MMFF libraries are not loaded");
  int spare = takeVarSlot();
  if (spare < 0) return 0;
  int first = atomSlot(), second = first >= 0 ? atomSlot() : -1;
  if (second < 0 || !switchTo(first)) return 0;
  sh->slat1 = first, sh->slat2 = second;
  V_copycuob(spare, 0);
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk)
      for (int kind = 0; kind < 3; kind++) setVarFree(a, kind, true);
  S_VAPREF* ff = static_cast<S_VAPREF*>(settingRecord("ffMethod", WD_PREFERENCE));
  int ok = fix6Virtuals(sh->cuob) && vkge();
  if (ok) {
    int was = ff ? ff->current : 0;
    if (ff) ff->current = FF_MMFF;
    ok = mkvali(sh->cuob, sh->slat1) && opfuli(sh->slat1, sh->slat2);
    freeVali(sh->cuob);
    if (ff) ff->current = was;
  }
  V_copycuob(0, spare);
  return vkge() && ok;
}

// The plain form: the command's selections prepared and the energy
// evaluated over them. With ffMethod "mmff" the object's interaction
// arrays stay for the gradient check; the caller frees them. 1, or 0
// after the error.
int evaluateSelection(int* saved) {
  const int ff = settingChoice("ffMethod", 0);
  if ((ff == FF_MMFF || ff == FF_VXFF) && !mmffLoaded()) rdLibrary(nullptr, cm_mmff, FF_SIMPLE);
  if (!ppslfx(saved, 0)) return 0;
  if (sh->rbob != sh->cuob && !vkge()) return 0;
  if (ff == FF_MMFF && !mkvali(sh->cuob, sh->slat1)) return 0;
  return opfuli(sh->slat1, sh->slat2);
}

// The derivatives of the free variables with the variables' lines.
void listGradient() {
  wrou("rem Va fx Atom  Residue  Mol Obj VaType Symm  Value Gradient\n");
  for (int i = 1; S_RB* e = vtEntry(i); i++) {
    S_AT* a = e->first;
    if (!a || sh->pagerStop) break;
    const S_VK* v = a->vk;
    bool any = false;
    if (v->tMask & 1) any = true, wrou(" %s %8.4f\n", tost(a, 1), e->place[0]);
    if (v->aMask & 1) any = true, wrou(" %s %8.4f\n", apst(a, 1), e->place[1]);
    if (v->bMask & 1) any = true, wrou(" %s %8.4f\n", blst(a, 1), e->place[2]);
    if (!any && v->phaseBase) wrou(" %s %8.4f\n", tost(v->phaseBase, 1), e->place[0]);
  }
}

// The atom and variable name of free variable k: the owner of its
// derivative slot or that atom's torsion master; "[?!]" for neither.
void freeVariableLabel(const S_FEVA& f, const S_AT** atom, std::string* label) {
  *atom = nullptr;
  for (int i = 1; S_RB* e = vtEntry(i); i++) {
    if (!e->first) break;
    if (f.place >= e->place && f.place < e->place + 3) *atom = e->first;
  }
  *label = "[?!]";
  if (!*atom || !(*atom)->vk) return;
  const S_AT* owners[2] = {*atom, (*atom)->vk->phaseBase};
  for (const S_AT* o : owners) {
    if (!o || !o->vk) continue;
    const S_VK* v = o->vk;
    const char* name = f.value == &v->torsion ? v->tName : f.value == &v->angle ? v->aName
                       : f.value == &v->bond  ? v->bName : nullptr;
    if (!name) continue;
    std::string s = atst(o);
    if (!s.empty()) s[0] = 'v';
    size_t slash = s.rfind('/');
    *label = s.substr(0, slash == std::string::npos ? s.size() : slash + 1) + std::string(name, strnlen(name, 4));
    *atom = o;
    return;
  }
}

// Central difference with step h and the two one-sided ones around x.
struct StepDifferences {
  double central, backward, forward;
};

// The energy with the free variable at value (equal-variable groups
// imposed); *stopped when the user interrupted.
double energyAt(double* x, double value, bool* stopped) {
  *x = value;
  eqAllImpose();
  double e = opfu();
  if (sh->userInterrupt) *stopped = true;
  return e;
}

bool stepDifferences(double* x, double x0, double h, bool halved, StepDifferences* d) {
  bool stopped = false;
  double em = energyAt(x, x0 - h, &stopped);
  double ep = stopped ? 0 : energyAt(x, x0 + h, &stopped);
  double e0 = stopped ? 0 : energyAt(x, x0, &stopped);
  if (stopped) return false;
  d->central = halved ? (ep - em) * 0.5 / h : (ep - em) / (2 * h);
  d->backward = (e0 - em) / h;
  d->forward = (ep - e0) / h;
  return true;
}

double stepRatio(double numeric, double analytic) {
  const double tiny = 1.1754943508222875e-32;
  double r = numeric / (std::fabs(analytic) < tiny ? tiny : analytic);
  return std::min(999999.0, std::max(-99999.0, r));
}

// " +-" when the analytic derivative lies between the one-sided ones.
const char* stepMark(const StepDifferences& d, double g) { return (d.backward - g) * (d.forward - g) <= 0 ? " +-" : "OUT"; }

std::string stepLine(const char* step, const StepDifferences& d, double g) {
  char line[256];
  std::snprintf(line, sizeof line, "   %s>%s dx           %15.8f %15.8f [%15.8f ,%15.8f]\n", stepMark(d, g), step,
                d.central, stepRatio(d.central, g), d.backward, d.forward);
  return line;
}

// The analytic derivatives of the free variables against central
// differences; each disagreement is reported with three step sizes. The
// interrupt flag ends the check with every variable as it was.
void gradientCheck() {
  std::vector<double> g;
  for (int k = 0; k < sh->nvafe; k++) g.push_back(*sh->vafe[k].place);
  const bool xr = termIsOn(TM_XR);
  for (int k = 0; k < static_cast<int>(g.size()); k++) {
    double* x = sh->vafe[k].value;
    const double x0 = *x;
    StepDifferences d1, d01, d10;
    if (!stepDifferences(x, x0, 0.0001, false, &d1)) {
      sh->userInterrupt = 0;
      bool again = false;
      if (*x != x0) energyAt(x, x0, &again);
      sh->userInterrupt = 0;
      return;
    }
    // A variable the energy does not depend on (a molecule's placing
    // torsion, say) has both derivatives at rounding noise, which the
    // relative test alone would report: differences below 1e-6 agree.
    const bool agreed = std::fabs(d1.central - g[k]) <= 0.001 * std::fabs(d1.central + g[k]) ||
                        std::fabs(d1.central - g[k]) < 1e-6;
    if (agreed && !xr) continue;
    const S_AT* atom = nullptr;
    std::string label;
    freeVariableLabel(sh->vafe[k], &atom, &label);
    std::string as = atom ? atst(atom) : "";
    wrou(" err_gd> %15.8f %15.8f %15.8f %s %s\n", g[k], d1.central, stepRatio(d1.central, g[k]), label.c_str(),
         as.c_str());
    std::string pending = stepLine("1.0", d1, g[k]);
    if (agreed) {
      wrou("%s", pending.c_str());
      continue;
    }
    bool ok = stepDifferences(x, x0, 0.00001, true, &d01);
    if (ok) wrou("%s%s", stepLine("0.1", d01, g[k]).c_str(), pending.c_str());
    ok = ok && stepDifferences(x, x0, 0.001, false, &d10);
    if (ok) wrou("%s", stepLine("10.", d10, g[k]).c_str());
    bool stopped = false;
    energyAt(x, x0, &stopped);
    if (!ok || stopped) {
      sh->userInterrupt = 0;  // the variable is back at x0
      return;
    }
  }
}

// Surface, entropy and the electrostatics evaluated outside the pass. 1,
// or 0 when the boundary could not be made or solved.
int expensiveTerms(bool mute) {
  if (termIsOn(TM_SF) || termIsOn(TM_EN)) {
    termAt(TM_FUNC) -= termAt(TM_SF);
    double total = 0;
    if (vksfac(sh->slat1, sh->slat2, &total, 0)) {
      termAt(TM_FUNC) += termAt(TM_SF) + termAt(TM_EN);
      termAt(TM_ENER) += termAt(TM_SF) + termAt(TM_EN);
    }
  }
  if (!termIsOn(TM_EL)) return 1;
  const int electro = settingChoice("electroMethod", 0);
  if (electro == EL_MIMEL) {
    termAt(TM_FUNC) -= termAt(TM_EL);
    termAt(TM_ENER) -= termAt(TM_EL);
    if (clMimel(sh->slat1, sh->slat2)) {
      termAt(TM_FUNC) += termAt(TM_EL);
      termAt(TM_ENER) += termAt(TM_EL);
    }
    if (!mute) wrMimelEnergies();
  } else if (electro == EL_BOUNDARY) {
    termAt(TM_FUNC) -= termAt(TM_EL);
    termAt(TM_ENER) -= termAt(TM_EL);
    int ok;
    if (sh->bumt) {
      if (settingOn("l_warn")) wrwarn(" Warning> [328] Using existing boundary. \n");
      ok = en_bem(0);
    } else {
      ok = mkbuun(sh->slat1) && en_bem(1);
      dtBoundary();
    }
    if (!ok) return 0;
    termAt(TM_FUNC) += termAt(TM_EL);
    termAt(TM_ENER) += termAt(TM_EL);
  }
  return 1;
}

// The active terms, vw carrying the 1-4 energy, then func and the
// gradient norm.
void termLine() {
  for (int i = 0; i < VK_N_TERMS && isTerm(sh->terms[i]); i++) {
    const S_TERM& t = sh->terms[i];
    if (!t.active || i == TM_14) continue;
    wrou(" %s %8.4f  ", t.code, i == TM_VW ? t.val + termAt(TM_14) : t.val);
  }
  wrou("\n fu= %10.6f gd= %10.6f\n", termAt(TM_FUNC), sh->gradRms);
}

}  // namespace showenergy

using namespace showenergy;

int checkTermsMapsConsistency(unsigned long long flags) {
  static const char* const grid[] = {"gh", "gc", "ge", "gb", "gs"};
  for (const char* g : grid) {
    const S_TERM* t = termNamed(g);
    if (!t || !t->active) continue;
    char name[8] = "m_";
    std::strcat(name, g);
    if (fnimna(name, nullptr) == WD_MAP) continue;
    if (!(flags & MUTE) && settingOn("l_warn"))
      wrwarn(" Warning> grid map 'm_%s' not found. Can not evaluate term \"%s\"\n", g, g);
    return 0;
  }
  return 1;
}

int shEnergy(int gradient) {
  sh->pageRequest = 0;
  sh->svob = nullptr;
  const char* terms = termString();
  if (terms) {
    saveTerms();
    setEnergyTerms(terms, TERMS_RESET);
  }
  const bool mute = sh->keywordGiven[cm_mute] != 0;
  // A term string is for this command only, on the early exits too.
  if (!checkTermsMapsConsistency(mute ? MUTE : 0)) return showenergy::endEnergy(terms, 0, 0);
  if (sh->keywordGiven[cm_atom]) return showenergy::gridPerAtom(terms);
  sh->terms[TM_SF].val = 0;
  int saved = 0;
  const bool cartesian = sh->keywordGiven[cm_cartesian] != 0;
  if (cartesian) {
    if (!showenergy::cartesianEnergy()) return showenergy::endEnergy(terms, 0, 0);
  } else {
    int ok = showenergy::evaluateSelection(&saved);
    if (ok) {
      clavgd();
      if (gradient && !settingOn("l_bug")) showenergy::listGradient();
      // The check evaluates the same terms, the MMFF94 bonded ones too.
      if (gradient && settingOn("l_bug") && sh->nvafe > 0) showenergy::gradientCheck();
    }
    if (settingChoice("ffMethod", 0) == showenergy::FF_MMFF) freeVali(sh->cuob);
    if (!ok) return showenergy::endEnergy(terms, saved, 0);
  }
  if (!showenergy::expensiveTerms(mute)) return showenergy::endEnergy(terms, saved, 0);
  if (!mute) showenergy::termLine();
  return showenergy::endEnergy(terms, saved, 1);
}

int shVariable(int slot) {
  uint32_t bit = slotBit(slot);
  wrou("rem Va fx Atom  Residue  Mol Obj VaType Symm  Value\n");
  for (S_OB* o = sh->firstObject; o && !sh->pagerStop; o = o->next) {
    if (o->type != 0) continue;
    for (S_AT* a = obFirstAtom(o); a && !sh->pagerStop; a = a->next) {
      if (!a->vk) continue;
      if (a->vk->tMask & bit) wrou("%s\n", tost(a, 1));
      if (a->vk->aMask & bit) wrou("%s\n", apst(a, 1));
      if (a->vk->bMask & bit) wrou("%s\n", blst(a, 1));
    }
  }
  return 1;
}

int sh_cn() {
  const int out2 = AS_OUT + 1;
  zcslat(AS_OUT);
  zcslat(out2);
  sh->slotLevel[AS_OUT] = sh->slotLevel[out2] = LEVEL_ATOM;
  if (vknolb(0, 0) || vknoob()) return 0;
  int a = atomSelectionArgument(), b = atomSelectionArgument();
  bool aGiven = a >= 0;
  if (!aGiven) {
    if ((a = takeAtomSlot()) < 0) return 0;
    slcuob(a);
  }
  if (b < 0) {
    // The first object of A, at object level.
    if ((b = takeAtomSlot()) < 0) return 0;
    zcslat(b);
    if (S_OB* first = fsslob(a)) first->selMask |= slotBit(b);
    sh->slotLevel[b] = LEVEL_OBJECT;
    a_propagate(LEVEL_OBJECT, b);
  }
  double threshold = numberArgument(-3.4028234663852886e38);
  bool mute = sh->keywordGiven[cm_mute] != 0, center = sh->keywordGiven[cm_center] != 0;
  uint32_t inA = slotBit(a), inB = slotBit(b);
  // Atoms are numbered from 1 in chain order in each native object.
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    intptr_t k = 0;
    if (o->type == 0)
      for (S_AT* at = obFirstAtom(o); at; at = at->next)
        if (at->vk) at->vk->scratchIndex = ++k;
  }
  int count = 0;
  for (S_OB* o = sh->firstObject; o && !sh->pagerStop; o = o->next) {
    if (o->type != 0 || (aGiven && !(o->selMask & inA))) continue;
    for (S_AT* h = obFirstAtom(o); h; h = h->next) {
      if (!h->vk || !h->vk->cn || !(inSlot(h, inA) || inSlot(h, inB))) continue;
      for (const S_CNLI* c = h->vk->cn; c->partner; c++) {
        S_AT* u = c->partner;
        bool forward = inSlot(h, inA) && inSlot(u, inB), backward = inSlot(u, inA) && inSlot(h, inB);
        if (!forward && !backward) continue;
        double d = restraintDistance(h, *c);
        double v = violation(*c, d, center);
        if (!(v > threshold)) continue;
        S_AT* sideA = forward ? h : u;
        S_AT* other = forward ? u : h;
        sideA->selMask |= slotBit(AS_OUT);
        other->selMask |= slotBit(out2);
        count++;
        if (!mute) restraintLine(sideA, other, *c, forward, d, v);
      }
    }
  }
  a_ascend(AS_OUT);
  a_ascend(out2);
  setSettingInteger("i_out", count);
  return 1;
}

int sh_rs() {
  if (vknolb(0, 0) || vknoob()) return 0;
  uint32_t bit = slotBit(variableSelectionArgument());
  wrou("#-------- multidimensional variable restraints -------\n#- Format:\n");
  wrou("#-rs name          depth flatRatio prob.\n");
  wrou("#-va mol res       center    radius\n");
  wrou("#-     res_name  variable  deviation_from_rs_center\n..... \n");
  const S_RS* rs = sh->cuob ? sh->cuob->rs : nullptr;
  for (; rs && rs->on && !sh->pagerStop; rs++) listRestraint(*rs, bit);
  return 1;
}

int shTether() {
  if (vknolb(0, 0) || vknoob()) return 0;
  int slot = 0;
  int level = selectionArgument(&slot);
  bool mute = sh->keywordGiven[cm_mute] != 0;
  zcslat(AS_OUT);
  sh->slotLevel[AS_OUT] = LEVEL_ATOM;
  if (level == LEVEL_RESIDUE) {
    residueTethers(slot, mute);
  } else if (level == -1 || level == LEVEL_ATOM) {
    atomTethers(slot, numberArgument(0.0), mute);
  } else {
    return 1;
  }
  a_ascend(AS_OUT);
  return 1;
}

int shSelfTether(int slot, unsigned long long flags, double minimum) {
  uint32_t bit = slotBit(slot);
  int atoms = 0, tethers = 0, deviations = 0;
  double largest = 0;
  for (S_OB* o = sh->firstObject; o && !sh->pagerStop; o = o->next) {
    if (o->type != 0 || !(o->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(o); a; a = a->next) {
      if (!(a->selMask & bit)) continue;
      atoms++;
      const float* p = a->vk ? a->vk->tetherPoint : nullptr;
      if (!p || (p[0] == 0 && p[1] == 0 && p[2] == 0)) continue;  // the origin marks none
      double dx = a->x - p[0], dy = a->y - p[1], dz = a->z - p[2];
      double d = dx * dx + dy * dy + dz * dz;
      if (d > largest) largest = d;
      tethers++;
      if (d >= 0.01) deviations++;
      if (d >= minimum * minimum && !(flags & MUTE) && !sh->pagerStop)
        wrou("%-24s %7.1f %8.3f %8.3f %8.3f  %5.1f %5.1f %5.1f\n", atst(a), std::sqrt(d), a->x, a->y, a->z, p[0], p[1],
             p[2]);
    }
  }
  setSettingInteger("i_out", tethers);
  setSettingInteger("i_2out", deviations);
  setSettingReal("r_out", std::sqrt(largest));
  if (settingOn("l_info"))
    wrou(" Info> %d selftethers (i_out) for %d atoms. %d (i_2out) deviations. max_dev is %.1f (r_out)\n", tethers,
         atoms, deviations, std::sqrt(largest));
  return 1;
}

double d2tors(const S_RS* restraint) {
  double sum = 0;
  for (const S_ON* v = restraint ? restraint->on : nullptr; v && v->atom; v++) {
    const S_VK* k = v->atom->vk;
    if (!k) continue;
    double d;
    if (v->kind == 1) {
      d = k->angle - v->centre;
    } else if (v->kind == 2) {
      d = k->bond - v->centre;
    } else {
      int p = k->tKind;
      d = std::remainder(k->torsion - v->centre, p > 1 ? kTwoPi / p : kTwoPi);
    }
    sum += v->inv2 * d * d;
  }
  return sum;
}
