// Residue-library entries written from Cartesian atoms, the conversion
// form: the set-up, the entry and exit atoms and the base atoms around
// them, the pieces joined by tree links or hinge atoms, unique names, ring
// marks, the internal coordinates of every atom and the entry's records,
// placed in the shell's store of generated entries and registered as the
// residue's own type. The tree is wrlibtree.cpp's, the types wrlibtypes.cpp's.
#include "engine/objects/build/wrlib.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/forcefield/energy/bem.h"  // atomVdwRadius
#include "engine/forcefield/surface/vdwdots.h"
#include "engine/objects/build/interlists.h"  // mmffeq_, mmffTypeOf
#include "engine/objects/build/objnames.h"
#include "engine/objects/build/reslib.h"  // the store, qfm2st
#include "engine/objects/build/wrlibwork.h"
#include "engine/objects/commands/bondtype.h"  // bondCount, bondNibble, fnBondType
#include "engine/objects/model/objgeom.h"     // cotoad
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom, isVirtual, atomCode
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // cm_exit, cm_group, cm_charge, cm_surface
#include "engine/util/unitsphere.h"
#include "engine/util/vkalloc.h"

namespace wrlib {

namespace writer {

// Base positions: the entry atom, the three atoms before it, the exit atom
// and the first atom after the exit.
enum { ENTRY = 0, PREV1 = 1, PREV2 = 2, PREV3 = 3, EXIT = 4, AFTER = 5, POSITIONS = 6 };
const double kTiny = 1.1754943508222875e-32;
const double kDegrees = 57.29577951308232;
// Slot sizes of the records of an entry.
enum { NARE_SLOT = 36, ATRE_SLOT = 93, LWAT_SLOT = 10, EXBO_SLOT = 20 };

struct Entry {
  Writer w;
  S_OB* ob = nullptr;
  std::vector<S_AT*> chain;  // the object's atoms in chain order
  // Places in chain: the first few looked up by a search of chain, then
  // all of them indexed at once (an entry of one residue of a large
  // object needs only a few).
  std::unordered_map<const S_AT*, size_t> pos;
  int searches = 0;
  S_AT* base[POSITIONS] = {};
  S_AT* single = nullptr;    // the one atom of the slot, when so
  S_AT* first = nullptr;     // the first eligible atom
  S_RE* r1 = nullptr;        // its residue
  S_RE* entryRes = nullptr;  // r1 when every eligible atom lies in it
  S_RE* prevRes = nullptr;   // the residue before entryRes in the chain
  int preferred = 0;
  S_AT* root = nullptr;
  bool group = false, charge = false, warn = false, info = false;
  std::vector<S_AT*> order;  // numbering order
  int rings = 0;             // ring closures
  // The joins' nearest numbered atom of each chain atom, plain and with
  // penalties, and the last numbered atom taken in.
  struct Near {
    double d;
    S_AT* y;
  };
  std::vector<Near> nearest[2];
  S_AT* seen = nullptr;
};
using Near = Entry::Near;

bool pharmacophore(const S_AT* a) {
  int c = atomCode(a);
  return c >= PHARMACOPHORE_FIRST && c <= PHARMACOPHORE_LAST;
}
bool realAtom(const S_AT* a) { return !isVirtual(a) || pharmacophore(a); }
bool allowedAlt(const S_AT* a) { return a->altLoc == ' ' || a->altLoc == '1' || a->altLoc == 'a' || !a->altLoc; }
double d2(const S_AT* a, const S_AT* b) {
  double x = a->x - b->x, y = a->y - b->y, z = a->z - b->z;
  return x * x + y * y + z * z;
}
int bonds(const S_AT* a) { return bondCount(a); }
bool named(const S_AT* a, const char* name) { return std::strncmp(a->name, name, 4) == 0 && std::strlen(name) <= 4; }
std::string nameOf(const char* field, size_t n) { return std::string(field, strnlen(field, n)); }
std::string residueName(const S_RE* re) { return re ? nameOf(re->name, sizeof re->name) : ""; }

// ---- set-up -------------------------------------------------------------------------

S_OB* slotObject(uint32_t bit) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit) return ob;
  return nullptr;
}

void chainOf(Entry& e) {
  for (S_AT* a = obFirstAtom(e.ob); a; a = a->next) e.chain.push_back(a);
}

const size_t kNoPlace = static_cast<size_t>(-1);
const int kSearches = 8;

// The place of a in the chain, kNoPlace when it is not there.
size_t placeOf(Entry& e, const S_AT* a) {
  if (e.pos.empty() && e.searches < kSearches) {
    e.searches++;
    for (size_t i = 0; i < e.chain.size(); i++)
      if (e.chain[i] == a) return i;
    return kNoPlace;
  }
  if (e.pos.empty())
    for (size_t i = 0; i < e.chain.size(); i++) e.pos.emplace(e.chain[i], i);
  auto it = e.pos.find(a);
  return it == e.pos.end() ? kNoPlace : it->second;
}

// The one atom of the slot takes its residue's real atoms along and may
// name the exit atom.
bool singleAtom(Entry& e) {
  int n = 0;
  for (S_AT* a : e.chain)
    if (a->selMask & e.w.msat) n++, e.single = a;
  if (n == 0) return wrer(" possible problem: alternatives. Try: delete a_//Ab,Ac,Ad,A2,A3,A4  before convert"), false;
  if (n > 1) {
    e.single = nullptr;
    return true;
  }
  S_AT* s = e.single;
  e.base[ENTRY] = s;
  for (S_AT* a = residueAtoms(s->re); a && a->re == s->re; a = a->next)
    if (realAtom(a)) a->selMask |= e.w.msat;
  int slot = gecmopsl(cm_exit, -1);
  if (slot < 0 || slot >= VK_SLOTS) return true;
  S_AT* exitAtom = nullptr;
  int m = 0;
  for (S_AT* a : e.chain)
    if (a->selMask & (1u << slot)) m++, exitAtom = a;
  if (m != 1) return wrer("[2940] wrong exit atom selection (exit=as_): must specify a single atom"), false;
  if (!(exitAtom->selMask & e.w.msat))
    return wrer("[2941] wrong exit atom selection (exit=as_): must belong to %s residue", rest(s->re)), false;
  if (exitAtom == s)
    return wrer("[2942] wrong exit atom selection (exit=as_): must differ from entry atom %s", atst(s)), false;
  e.base[EXIT] = exitAtom;
  return true;
}

// The accessible area of the selected atoms: spheres of the van der Waals
// radius plus the probe, the dots no other sphere buries.
bool surface(Entry& e) {
  setSettingReal("r_out", 100.0);
  if (fncmop(cm_surface)) return true;
  if (e.w.bug) wrou(" bug_surface> going to mkdtsf...");
  if (!unitSphereReady()) return false;
  double probe = settingReal("waterRadius", 1.4);
  std::vector<VdwDots> spheres;
  for (S_AT* a : e.chain)
    if ((a->selMask & e.w.msat) && !isVirtual(a))
      spheres.push_back({a, {a->x, a->y, a->z}, atomVdwRadius(a) + probe, nullptr, 0, {}});
  exposeVdwDots(spheres);
  double area = 0;
  for (const VdwDots& s : spheres)
    if (s.count > 0) area += 4 * M_PI * s.r * s.r * static_cast<double>(s.exposed.size()) / s.count;
  if (e.w.bug) wrou(" returned: surface=%f\n", area);
  setSettingReal("r_out", area);
  return true;
}

bool firstEligible(Entry& e) {
  for (S_AT* a : e.chain)
    if (e.w.eligible(a)) {
      e.first = a;
      e.r1 = a->re;
      return true;
    }
  const S_AT* selected = nullptr;
  for (S_AT* a : e.chain)
    if (!selected && (a->selMask & e.w.msat)) selected = a;
  if (!selected)
    return wrer("[2948] vek-absurd: no atoms selected. Possible problem: alternative atoms. Try: delete "
                "a_//Ab,Ac,Ad,A2,A3,A4"),
           false;
  return wrer("[2947] no valid atoms selected in residue %s; e.g. %s has ALTER='%c'",
              residueName(selected->re).c_str(), atst(selected), selected->altLoc),
         false;
}

// The residue's own type in its molecule's list: the one it has, or a new
// one of class 1 named name, put first.
S_RETY* ownType(S_RE* re, const char* name) {
  if (!re || !re->ml) return nullptr;
  if (re->rety && isPrivateRety(re->ml, re->rety)) return re->rety;
  S_RETY* t = NEW0(S_RETY);
  if (!t) return nullptr;
  char* text = msncpy(name, -1);
  if (!text) {
    free(t);
    return nullptr;
  }
  t->description = text;
  t->classIndex = RETY_HETERO_CLASS;
  t->code = 'X';
  t->entry = -1;
  std::snprintf(t->name, sizeof t->name, "%.4s", name);
  t->next = re->ml->ownTypes;
  re->ml->ownTypes = t;
  re->rety = t;
  return t;
}

// ---- entry and exit atoms ---------------------------------------------------------------

bool before(Entry& e, const S_AT* p, const S_AT* a) {
  const size_t i = placeOf(e, p), j = placeOf(e, a);
  return i != kNoPlace && j != kNoPlace && i < j;
}

void residues(Entry& e) {
  bool one = true;
  for (S_AT* a : e.chain)
    if (e.w.eligible(a) && a->re != e.r1) one = false;
  e.entryRes = one ? e.r1 : nullptr;
  if (!e.entryRes) return;
  S_AT* start = residueAtoms(e.entryRes);
  const size_t at = start ? placeOf(e, start) : kNoPlace;
  if (at != kNoPlace && at > 0) {
    S_RE* p = e.chain[at - 1]->re;
    if (p != e.entryRes) e.prevRes = p;
  }
}

double entryScore(Entry& e, const S_AT* a) {
  double score = e.preferred > 0 && !(a->selMask & (1u << e.preferred)) ? 1.5 : 0;
  for (int i = 0; a->nb && a->nb[i]; i++) {
    const S_AT* p = a->nb[i];
    if (e.entryRes && e.prevRes && p->re == e.prevRes) score -= 100;
    else if (p->re && e.first->re && p->re->ml == e.first->re->ml) score += 1;
    else score += before(e, p, a) ? -50 : 50;
  }
  if (!a->nb || !a->nb[0]) score += 10;
  if (a->name[0] == 'h' && a->nb && a->nb[0] && (a->nb[0]->stereo & 3u)) score += 0.5;
  int c = atomCode(a);
  if (c == 11 || c == 81) score += 0.5;
  return score;
}

void rootWarning(const Entry& e) {
  if (e.warn) wrwarn("cannot use first atom the smiles '%s' as a root\n", atst(e.root));
}

void chooseEntry(Entry& e) {
  if (e.single) return;
  double best = 999;
  for (S_AT* a : e.chain) {
    if (!e.w.eligible(a)) continue;
    double s = entryScore(e, a);
    if (s < best) best = s, e.base[ENTRY] = a;
  }
  if (e.root) {
    if (e.prevRes) {
      if (e.base[ENTRY] != e.root) rootWarning(e);
    } else if (bonds(e.root) == 1) {
      e.base[ENTRY] = e.root;
    } else {
      S_AT* leaf = nullptr;
      for (int i = 0; e.root->nb && e.root->nb[i] && !leaf; i++)
        if (bonds(e.root->nb[i]) == 1 && e.w.eligible(e.root->nb[i])) leaf = e.root->nb[i];
      if (leaf) e.base[ENTRY] = leaf;
      else if (e.base[ENTRY] != e.root) rootWarning(e);
    }
  }
  if (e.w.bug && best < 0 && e.base[ENTRY]) wrou(" Behold! %s is the entry atom\n", atst(e.base[ENTRY]));
}

void chooseExit(Entry& e) {
  if (!e.entryRes || e.base[EXIT] || !e.entryRes->next) return;
  const S_RE* next = e.entryRes->next;
  double best = 999;
  for (S_AT* a : e.chain) {
    if (!e.w.eligible(a) || a == e.base[ENTRY]) continue;
    double sum = 0;
    for (int i = 0; a->nb && a->nb[i]; i++) sum += a->nb[i]->re == next ? -100 : 1;
    if (sum <= best) best = sum, e.base[EXIT] = a;
  }
  if (e.w.bug && best < 0 && e.base[EXIT]) wrou(" Behold! %s is the exit atom\n", atst(e.base[EXIT]));
}

bool coincident(Entry& e) {
  S_AT* in = e.base[ENTRY];
  if (!e.base[EXIT] || !in || d2(e.base[EXIT], in) > 0.0001) return false;
  int n = 0, k = 0;
  for (S_AT* a : e.chain)
    if (e.w.eligible(a)) {
      n++;
      if (d2(a, in) <= 0.0001) k++;
    }
  if (e.entryRes) {
    std::string o = nameOf(e.ob->name, sizeof e.ob->name);
    std::string m = e.entryRes->ml ? nameOf(e.entryRes->ml->name, sizeof e.entryRes->ml->name) : "";
    wrou(" Hint>  if you are converting this entry to use Smiles() function, use:\n\trandomize a_%s.%s/%s/* 1.\n"
         "\tconvert a_%s.\n\tshow Smiles(a_)\n",
         o.c_str(), m.c_str(), residueName(e.entryRes).c_str(), o.c_str());
  }
  if (k == n) wrer("[2949] selected atoms have no or all zero or equal coordinates");
  else wrer("[2950] %.1f%% of selected atoms have the same coordinates (within 0.01A)", 100.0 * k / n);
  return true;
}

// The last atom of the residue (eligible ones only when asked) whose name
// passes the test.
template <class F>
S_AT* lastAtom(Entry& e, const S_RE* re, bool eligibleOnly, F test) {
  S_AT* found = nullptr;
  if (!re) return nullptr;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if ((!eligibleOnly || e.w.eligible(a)) && test(a)) found = a;
  return found;
}

void classRules(Entry& e) {
  const S_RE* r = e.entryRes;
  int klass = r->rety ? r->rety->classIndex : RETY_UNKNOWN_CLASS;
  auto keep = [](S_AT*& to, S_AT* found) {
    if (found) to = found;
  };
  if (klass == 0) {
    keep(e.base[ENTRY], lastAtom(e, r, true, [](S_AT* a) { return named(a, "n"); }));
    keep(e.base[EXIT], lastAtom(e, r, true, [r](S_AT* a) {
           if (!named(a, "c")) return false;
           // A terminal carboxyl carbon has its three partners in the residue.
           bool three = bonds(a) >= 3;
           for (int i = 0; three && i < 3; i++) three = a->nb[i]->re == r;
           return !three;
         }));
    keep(e.base[AFTER], lastAtom(e, r->next, false, [](S_AT* a) { return named(a, "n"); }));
    const char* previous[3] = {"c", "ca", "n"};
    for (int k = 0; k < 3; k++) {
      const char* name = previous[k];
      keep(e.base[PREV1 + k], lastAtom(e, e.prevRes, false, [name](S_AT* a) { return named(a, name); }));
    }
  } else if (klass == 2) {
    keep(e.base[ENTRY], lastAtom(e, r, true, [](S_AT* a) { return named(a, "p"); }));
    keep(e.base[EXIT], lastAtom(e, r, true, [](S_AT* a) { return std::strncmp(a->name, "o3*", 3) == 0; }));
  }
}

bool atBase(const Entry& e, const S_AT* a) { return a == e.base[PREV1] || a == e.base[PREV2] || a == e.base[PREV3]; }

// An unselected real neighbour outside the three previous positions.
bool outsider(const Entry& e, const S_AT* a) {
  return !(a->selMask & e.w.msat) && realAtom(a) && allowedAlt(a) && !atBase(e, a);
}

void neighbours(Entry& e) {
  const int positions[4] = {PREV1, PREV2, PREV3, AFTER};
  for (int p : positions) {
    S_AT* z = e.base[p == AFTER ? EXIT : p - 1];
    if (!z) continue;
    int best = 0;
    S_AT* chosen = nullptr;
    for (int i = 0; z->nb && z->nb[i]; i++) {
      S_AT* x = z->nb[i];
      if (!outsider(e, x)) continue;
      int score = 0;
      for (int j = 0; x->nb && x->nb[j]; j++)
        if (outsider(e, x->nb[j])) score++;
      if (z->re && x->re == z->re->next) score += 10;
      if (score > best) best = score, chosen = x;
    }
    if (chosen) e.base[p] = chosen;
  }
}

bool entryAndExit(Entry& e) {
  residues(e);
  chooseEntry(e);
  chooseExit(e);
  if (coincident(e)) return false;
  if (e.entryRes) classRules(e);
  neighbours(e);
  if (e.w.bug)
    for (int p = 0; p < POSITIONS; p++)
      if (e.base[p]) wrou(" baseAtom_%d> %s\n", p, atst(e.base[p]));
  if (!e.base[ENTRY] || !e.w.eligible(e.base[ENTRY]))
    return wrer(" Could not find a valid first atom in residue %s", rest(e.r1)), false;
  return true;
}

// ---- work records, tree and pieces ----------------------------------------------------------

S_AT* madeAtom(Entry& e, int code) {
  e.w.made.push_back(S_AT{});
  S_AT* a = &e.w.made.back();
  a->code = &sh->atomCodes[code];
  a->altLoc = ' ';
  return a;
}

void workRecords(Entry& e) {
  for (S_AT* a : e.chain)
    if (e.w.eligible(a)) e.w.at(a) = Work{};
  for (int p = PREV1; p <= PREV3; p++) {
    S_AT* before = e.base[p - 1];
    if (!e.base[p]) {
      S_AT* d = madeAtom(e, DUMMY_CODE);
      d->x = before->x, d->y = before->y, d->z = before->z;
      if (p == PREV2) d->z -= 1.0;
      else d->x -= 1.0;
      e.base[p] = d;
    }
    e.w.at(e.base[p]) = Work{};
    e.w.at(before).parent = e.base[p];
  }
}

// The nearest pair of an unnumbered atom X and a numbered real atom Y;
// with penalties, Y's near a virtual parent or grandparent count farther.
// Every unnumbered atom keeps its nearest numbered real atom (the first in
// numbering order of equal distances), plain and with the penalties; the
// atoms numbered since the last join are taken in here, so that a residue
// of many pieces costs each pair once.
void takeNumbered(Entry& e) {
  Writer& w = e.w;
  if (e.nearest[0].empty()) {
    e.nearest[0].resize(e.chain.size());
    e.nearest[1].resize(e.chain.size());
  }
  for (S_AT* y = e.seen ? w.at(e.seen).successor : e.base[ENTRY]; y; y = w.at(y).successor) {
    e.seen = y;
    if (isVirtual(y)) continue;
    S_AT* p = w.parent(y);
    S_AT* g = p ? w.parent(p) : nullptr;
    double penalty = p && isVirtual(p) ? 200 : g && isVirtual(g) ? 100 : 0;
    for (size_t i = 0; i < e.chain.size(); i++) {
      S_AT* x = e.chain[i];
      if (!w.eligible(x) || w.number(x) > 0) continue;
      double d = d2(x, y);
      for (int k = 0; k < 2; k++) {
        Near& n = e.nearest[k][i];
        double v = k ? d + penalty : d;
        if (!n.y || v < n.d) n = {v, y};
      }
    }
  }
}

double nearestPair(Entry& e, bool penalties, S_AT** px, S_AT** py) {
  takeNumbered(e);
  double best = 0;
  *px = *py = nullptr;
  for (size_t i = 0; i < e.chain.size(); i++) {
    S_AT* x = e.chain[i];
    const Near& n = e.nearest[penalties ? 1 : 0][i];
    if (!n.y || !e.w.eligible(x) || e.w.number(x) > 0) continue;
    if (!*px || n.d < best) best = n.d, *px = x, *py = n.y;
  }
  return best;
}

void placeHinge(Entry& e, S_AT* h, const S_AT* x, const S_AT* y) {
  const S_AT* p = e.w.parent(y);
  double D[3] = {x->x - y->x, x->y - y->y, x->z - y->z};
  double dd = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
  if (p && dd > 0) {
    double u[3] = {y->x - p->x, y->y - p->y, y->z - p->z};
    double t = u[0] * D[0] + u[1] * D[1] + u[2] * D[2];
    double q = (u[0] * u[0] + u[1] * u[1] + u[2] * u[2] - t * t / dd) / dd;
    if (q > 0.001) {
      double s = -0.5 / std::sqrt(q), f = 0.5 - s * t / dd;
      h->x = y->x + f * D[0] + s * u[0];
      h->y = y->y + f * D[1] + s * u[1];
      h->z = y->z + f * D[2] + s * u[2];
      return;
    }
  }
  if (std::fabs(x->y - y->y) <= std::fabs(x->z - y->z)) {
    h->x = (x->x + y->x + x->z - y->z) / 2;
    h->y = (x->y + y->y) / 2;
    h->z = (x->z + y->z - x->x + y->x) / 2;
  } else {
    h->x = (x->x + y->x + x->y - y->y) / 2;
    h->y = (x->y + y->y - x->x + y->x) / 2;
    h->z = (x->z + y->z) / 2;
  }
}

// Joins the piece of the nearest unnumbered atom to the numbered ones; the
// atom that roots the next pass.
S_AT* joinPiece(Entry& e) {
  S_AT *x, *y;
  double dd = nearestPair(e, false, &x, &y);
  if (!x) return nullptr;
  if ((dd > 1.0 && dd < 3.24) || (e.w.flags & KF_simple)) {
    if (e.warn)
      wrwarn(" Warning> [351] adding bond between %s,%s (dist=%.3f) in residue type %s\n", atst(x),
             nameOf(y->name, sizeof y->name).c_str(), std::sqrt(dd), residueName(x->re).c_str());
    e.w.at(x).parent = y;
    e.w.at(y).master = x;
    e.w.at(e.w.patii).successor = x;
    return x;
  }
  nearestPair(e, true, &x, &y);
  if (e.warn)
    wrwarn(" Warning> [352] adding virtual hinge atom between %s,%s in residue type %s\n", atst(x),
           nameOf(y->name, sizeof y->name).c_str(), residueName(x->re).c_str());
  S_AT* h = madeAtom(e, HINGE_CODE);
  h->name[0] = 'v';
  for (int i = 0; i < 3 && x->name[i]; i++) h->name[i + 1] = x->name[i];
  h->re = y->re;
  placeHinge(e, h, x, y);
  Work& hw = e.w.at(h);
  hw = Work{};
  hw.parent = y;
  hw.successor = x;
  hw.master = x;
  hw.mark = '.';
  e.w.at(y).master = h;
  e.w.at(e.w.patii).successor = h;
  e.w.at(x).parent = h;
  e.w.at(x).mark = '.';
  e.w.at(y).mark = '.';
  hw.number = ++e.w.ii;
  e.w.patii = h;
  return x;
}

bool allNumbered(Entry& e) {
  for (S_AT* a : e.chain)
    if (e.w.eligible(a) && e.w.number(a) == 0) return false;
  return true;
}

void tree(Entry& e) {
  Writer& w = e.w;
  w.patii = e.base[PREV1];
  w.patou = e.base[EXIT];
  w.at(e.base[PREV1]).number = 0;
  w.ii = 0;
  int most = -1;
  S_AT* last = nullptr;
  for (S_AT* x = e.base[ENTRY]; x;) {
    int before = w.ii;
    growTree(w, x);
    enumTree(w, x);
    if (w.ii - before > most) most = w.ii - before, last = w.patii;
    if (allNumbered(e)) break;
    if (w.bug) wrou("%-4d %-4s", w.ii - before, nameOf(w.patii->name, sizeof w.patii->name).c_str());
    x = joinPiece(e);
  }
  if (!e.base[EXIT]) e.base[EXIT] = last;
  else if (e.base[AFTER]) w.at(e.base[EXIT]).master = e.base[AFTER];
  w.at(e.base[PREV1]).master = e.base[ENTRY];
  for (S_AT* a = e.base[ENTRY]; a; a = w.at(a).successor) e.order.push_back(a);
}

// ---- names, rings and singularities ----------------------------------------------------------

// The two characters of the running rename counter n (1 ... 1000).
void counterText(int n, char* two) {
  if (n < 100) {
    two[0] = static_cast<char>('0' + n / 10);
    two[1] = static_cast<char>('0' + n % 10);
  } else if (n < 360) {
    two[0] = static_cast<char>('a' + n / 10 - 10);
    two[1] = static_cast<char>('0' + n % 10);
  } else {
    two[0] = static_cast<char>('a' + (n - 360) / 26);
    two[1] = static_cast<char>('a' + (n - 360) % 26);
  }
}

bool sameName(const S_AT* a, const S_AT* b) { return std::strncmp(a->name, b->name, 4) == 0; }

bool uniqueNames(Entry& e) {
  int n = 0;
  const size_t count = e.order.size();
  for (size_t i = 0; i < count; i++) {
    S_AT* a = e.order[i];
    for (size_t j = i + 1; j < count; j++) {
      S_AT* b = e.order[j];
      if (!sameName(a, b)) continue;
      std::string old = nameOf(a->name, sizeof a->name);
      char name[5] = {b->name[0], 0, 0, 0, 0};
      for (bool taken = true; taken;) {
        if (++n > 1000) return wrer("[2955] More than 1000 atoms with identical names"), false;
        counterText(n, name + 1);
        taken = false;
        for (size_t k = 0; k < j && !taken; k++) taken = std::strncmp(e.order[k]->name, name, 4) == 0;
      }
      std::memcpy(b->name, name, sizeof name);
      if (e.warn)
        wrwarn(" Warning> [353] renaming atom \"%s\" to \"%s\" to avoid identical names\n", old.c_str(), name);
    }
  }
  return true;
}

bool conjugating(const S_AT* a) {
  int t = mmffTypeOf(a);
  int e1 = t > 0 && t < MMFF_TYPES ? mmffeq_[t][EQ_1] : 0;
  return e1 == 2 || e1 == 3 || e1 == 6 || e1 == 9 || e1 == 10;
}

void markRing(Entry& e, S_AT* a, S_AT* n) {
  Writer& w = e.w;
  std::vector<S_AT*> path;  // the ring without its top atom
  S_AT *p = a, *q = n;
  while (p && q && p != q) {
    S_AT*& higher = w.number(p) > w.number(q) ? p : q;
    path.push_back(higher);
    higher = w.parent(higher);
  }
  S_AT* top = p == q ? p : nullptr;
  int size = static_cast<int>(path.size()) + (top ? 1 : 0);
  int c = top && !conjugating(top) ? 1 : 0;
  for (S_AT* r : path)
    if (!conjugating(r)) c++;
  e.rings++;
  bool rigid = size == 3 || (size < 6 && c < 2) || (size == 6 && c == 0);
  for (S_AT* r : path) {
    char& mark = w.at(r).mark;
    if (rigid) mark = 'Q';
    else if (mark != 'Q') mark = 'R';
  }
  if (w.bug) {
    wrou(" ring_%d>", e.rings);
    for (S_AT* r : path) wrou(" %s", nameOf(r->name, sizeof r->name).c_str());
    if (top) wrou(" %s", nameOf(top->name, sizeof top->name).c_str());
    wrou("\n");
  }
}

// The partner of closure bit k of a with a higher number, or null.
S_AT* closurePartner(Entry& e, S_AT* a, int k) {
  const Work* aw = e.w.of(a);
  if (!aw || k >= 64 || !(aw->closures >> k & 1u)) return nullptr;
  S_AT* n = a->nb[k];
  return e.w.number(n) > e.w.number(a) ? n : nullptr;
}

void rings(Entry& e) {
  for (S_AT* a : e.order)
    for (int k = 0; a->nb && a->nb[k]; k++)
      if (S_AT* n = closurePartner(e, a, k)) markRing(e, a, n);
}

double crossSquared(const S_AT* a, const S_AT* b, const S_AT* c) {
  double u[3] = {a->x - b->x, a->y - b->y, a->z - b->z}, v[3] = {c->x - b->x, c->y - b->y, c->z - b->z};
  double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
  return x * x + y * y + z * z;
}

void singularities(Entry& e) {
  if (atomCode(e.base[PREV1]) != DUMMY_CODE || e.base[PREV1]->re) return;
  for (S_AT* a : e.order) {
    S_AT* b = e.w.parent(a);
    S_AT* c = b ? e.w.parent(b) : nullptr;
    if (!c || c->re || atomCode(c) != DUMMY_CODE) continue;
    if (crossSquared(a, b, c) > kTiny) continue;
    c->y += 1.0;
    if (e.w.bug) wrou(" imwrlib> avoiding singularity under %s\n", nameOf(b->name, sizeof b->name).c_str());
    if (crossSquared(a, b, c) <= kTiny) {
      c->y -= 0.5;
      if (e.w.bug) wrou(" imwrlib> avoiding singularity under %s FAILED\n", nameOf(b->name, sizeof b->name).c_str());
    }
  }
}

// ---- variables and records -------------------------------------------------------------------

// The order of a bond as the entry's bond types take it: the code word
// shifted to the bond's position, 1 when that is at most 1.
int bondOrder(const S_AT* a, int k) {
  unsigned shifted = k >= 0 && k < 8 ? a->bondCodes >> (4 * k) : 0;
  return shifted <= 1 ? 1 : static_cast<int>(shifted & 15u);
}

// The torsion of m as a child of b, in degrees.
bool childTorsion(Entry& e, S_AT* m, S_AT* b, double* value) {
  S_AT* c = e.w.parent(b);
  S_AT* d = c ? e.w.parent(c) : nullptr;
  double bond = 0, angle = 0, torsion = 0;
  if (!c || !d || !cotoad(d, c, b, m, &bond, &angle, &torsion)) return false;
  *value = torsion * kDegrees;
  return true;
}

bool atomRecord(Entry& e, S_AT* a, char* slot) {
  Writer& w = e.w;
  for (int i = 0; i < 4 && a->name[i]; i++)
    if (a->name[i] == ' ') a->name[i] = '_';
  char stem[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3 && a->name[i]; i++) stem[i] = a->name[i];
  S_AT* b = w.parent(a);
  S_AT* c = b ? w.parent(b) : nullptr;
  S_AT* d = c ? w.parent(c) : nullptr;
  double bond = 0, angle = 0, torsion = 0;
  if (!d || !cotoad(d, c, b, a, &bond, &angle, &torsion)) {
    wrou(" Hint> randomize %s 0.001\n", atst(a));
    return false;
  }
  int k = bondIndex(a, b);
  int bondType = k >= 0 ? fnBondType(a, b, bondOrder(a, k)) : 0;
  angle *= kDegrees;
  torsion *= kDegrees;
  if (bond > 99.99) bond = 99.99;
  Work& bw = w.at(b);
  char letter = 't', flag = bw.mark;
  int torsionTypeNumber;
  double value = torsion;
  if (!bw.master || bw.master == a) {
    torsionTypeNumber = torsionType(a, b, c, d, &flag, &letter);
  } else {
    double masterTorsion = 0;
    if (!childTorsion(e, bw.master, b, &masterTorsion)) {
      wrou(" Hint> randomize %s 0.001\n", atst(bw.master));
      return false;
    }
    letter = 'f';
    flag = '.';
    value = std::remainder(torsion - masterTorsion, 360.0);
    torsionTypeNumber = phaseType(a, b, bw.master);
  }
  char tname[5] = {letter, stem[0], stem[1], stem[2], 0};
  double q = e.charge ? a->bfac : a->charge;
  std::snprintf(slot, ATRE_SLOT, "atre%5d %-4s %3d %4d%7.3f %3d %-4s %c %8.3f %2d a%-3s . %7.3f %2d b%-3s .%6.3f %2d %4s",
                w.number(a), nameOf(a->name, sizeof a->name).c_str(), atomCode(a), a == e.base[ENTRY] ? 0 : w.number(b), q,
                e.group ? 1 : 0, tname, flag, value, torsionTypeNumber, stem, angle, angleType(a, b, c), stem, bond,
                bondType, qfm2st(a->fcharge12));
  return true;
}

// The entry's records into the store; the offset of the entry in the
// store, -1 after an error.
long long writeRecords(Entry& e, const S_RETY* type, long long length) {
  long long offset = 0;
  char* text = reserveGeneratedEntry(length, &offset);
  if (!text) return -1;
  std::snprintf(text, 10, "nare %4s", nameOf(type->name, sizeof type->name).c_str());
  char* p = text + NARE_SLOT;
  for (S_AT* a : e.order) {
    if (!atomRecord(e, a, p)) return -1;
    p += ATRE_SLOT;
  }
  std::snprintf(p, LWAT_SLOT, "lwat%5d", e.w.number(e.base[EXIT]));
  p += LWAT_SLOT;
  for (S_AT* a : e.order)
    for (int k = 0; a->nb && a->nb[k]; k++)
      if (S_AT* n = closurePartner(e, a, k)) {
        std::snprintf(p, EXBO_SLOT, "exbo%5d%5d%5d", e.w.number(a), e.w.number(n), fnBondType(a, n, bondOrder(a, k)));
        p += EXBO_SLOT;
      }
  return offset;
}

bool output(Entry& e) {
  S_RE* r0 = e.base[ENTRY]->re;
  std::string r0name = residueName(r0);
  S_RETY* type = ownType(r0, r0name.c_str());
  if (!type) return false;
  // rdResidue finds an entry by the name in its first record: a private
  // type made without one takes the residue's.
  if (!type->name[0]) std::snprintf(type->name, sizeof type->name, "%.4s", r0name.empty() ? "tm" : r0name.c_str());
  // Every numbered atom is in the order, so its size is ii.
  long long length = static_cast<long long>(ATRE_SLOT) * static_cast<long long>(e.order.size()) + NARE_SLOT + LWAT_SLOT +
                     static_cast<long long>(EXBO_SLOT) * e.rings;
  long long offset = writeRecords(e, type, length);
  if (offset < 0) return false;
  long long at = publishGeneratedEntry(offset, length);
  if (at < 0) return false;
  type->stored = static_cast<int>(offset + 1);
  type->entry = static_cast<int>(at);
  type->length = static_cast<int>(length);
  type->referenceArea = static_cast<float>(settingReal("r_out", 100.0));
  if (e.info) {
    const char* klass = "New ";
    if (e.entryRes && e.r1->rety) {
      int k = e.r1->rety->classIndex;
      klass = k >= 0 && k < 14 ? reso_[k] : "New ";
    }
    wrou(" Info> %s residue type `%s' of %d atoms appended to a temporary library\n", klass, r0name.c_str(), e.w.ii);
  }
  return true;
}

int writeEntry(Entry& e) {
  if (!(e.ob = slotObject(e.w.msat))) return 0;
  chainOf(e);
  if (!singleAtom(e) || !surface(e) || !firstEligible(e)) return 0;
  if (!ownType(e.r1, "tm")) return 0;
  if (!entryAndExit(e)) return 0;
  workRecords(e);
  tree(e);
  if (uniqueNames(e)) {
    rings(e);
    singularities(e);
    if (output(e)) return 1;
  }
  return wrer("[2957] error while making library entry for the new residue \"%s\"",
              residueName(e.base[ENTRY]->re).c_str());
}

}  // namespace writer

}  // namespace wrlib

int vkWrLib(int slot, int preferred, S_AT* root, unsigned long long flags) {
  using namespace wrlib::writer;
  if (slot < 0) return wrer("[2796] not supported in this configuration");
  if (!sh || slot >= VK_SLOTS) return 0;
  Entry e;
  e.w.msat = 1u << slot;
  e.w.flags = flags;
  e.preferred = preferred > 0 && preferred < VK_SLOTS ? preferred : 0;
  e.w.preferredBit = e.preferred ? 1u << e.preferred : 1u;
  e.w.bug = settingOn("l_bug");
  e.warn = settingOn("l_warn");
  e.info = settingOn("l_info");
  e.root = root;
  e.group = (flags & KF_group) || fncmop(cm_group);
  e.charge = (flags & KF_charge) || fncmop(cm_charge);
  return writeEntry(e);
}
