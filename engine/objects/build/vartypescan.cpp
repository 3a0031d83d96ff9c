// Generation of a Fourier torsion type (ge_nwtoty): a private object made
// of a torsion's fragment, relaxed in MMFF94 at 31 values of the torsion
// with the shell's term switches and settings changed for the run, and the
// energies fitted by fours.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/covalent.h"  // S_NWTOTY
#include "engine/forcefield/energy/energy.h"    // TM_*
#include "engine/forcefield/energy/minimize.h"  // vekminimize
#include "engine/forcefield/energy/termstack.h"
#include "engine/io/write/showlines.h"       // shAtom
#include "engine/objects/build/ictree.h"       // vkge, vkcoat, pinRootFrame
#include "engine/objects/build/interlists.h"   // S_EXBL ..., freeVali
#include "engine/objects/build/objnames.h"     // atst
#include "engine/objects/build/vartypes.h"
#include "engine/objects/model/objgeom.h"      // cotoad
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/resblock.h"
#include "engine/shell/interp/interrupt.h"  // isInteractionLists, dtInteractionLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/shell/vars/vkvars.h"
#include "engine/util/random.h"
#include "engine/util/vkalloc.h"

namespace vartypescan {

const double kStep = 0.20943951023931953;     // 12 degrees
const double kNearPi = 0.52359877559829;      // 30 degrees
const int kPoints = 31;
const int kAttempts = 10;
const double kShake = 0.01;
const unsigned long long kMinDetails = 1ULL << 24;

// The private object of one scan. Copy k of the fragment sits at atoms[k]
// in tree order: A3, A2, A1, A0, then the extra atoms in fragment order.
struct Scan {
  S_OB* ob = nullptr;
  S_ML* ml = nullptr;
  S_RE* re = nullptr;
  S_VK* vks = nullptr;
  S_AT* atoms = nullptr;
  int n = 0;
  S_AT* const* from = nullptr;  // the fragment, in fragment order
  int fragmentIndex[VT_FRAGMENT_MAX] = {};
};

// The copy of fragment atom a, or null when a is outside the fragment.
S_AT* copyOf(const Scan& s, const S_AT* a) {
  for (int k = 0; k < s.n; k++)
    if (s.from[s.fragmentIndex[k]] == a) return &s.atoms[k];
  return nullptr;
}

int count(S_AT* const* list) {
  int n = 0;
  while (list && list[n]) n++;
  return n;
}

// The entries of list that are in the fragment, translated, into slots
// from *next on; the null-terminated result.
S_AT** keptList(const Scan& s, S_AT* const* list, S_AT*** next) {
  S_AT** out = *next;
  for (int i = 0; list && list[i]; i++)
    if (S_AT* c = copyOf(s, list[i])) *(*next)++ = c;
  *(*next)++ = nullptr;
  return out;
}

// Bonded atoms kept with their 4-bit bond codes.
void keepBonds(const Scan& s, const S_AT* o, S_AT* c, S_AT*** next) {
  c->nb = *next;
  uint32_t codes = 0;
  int kept = 0;
  for (int i = 0; o->nb && o->nb[i]; i++) {
    S_AT* b = copyOf(s, o->nb[i]);
    if (!b) continue;
    if (i < 8 && kept < 8) codes |= ((o->bondCodes >> (4 * i)) & 0xfu) << (4 * kept);
    kept++;
    *(*next)++ = b;
  }
  *(*next)++ = nullptr;
  c->bondCodes = codes;
}

// Tree of the copy: A3 on the third root atom, A2 on A3, A1 on A2, A0 on
// A1 with its own torsion; A1's extra atoms are phase angles of A0 and
// A2's of A1, so that they turn with the torsion about their bond.
void linkTree(Scan& s, int e1) {
  S_AT* a3 = &s.atoms[0];
  S_AT* a2 = &s.atoms[1];
  S_AT* a1 = &s.atoms[2];
  S_AT* a0 = &s.atoms[3];
  S_AT* parents[4] = {&sh->originAtoms[VK_ORIGIN_ATOMS - 1], a3, a2, a1};
  for (int k = 0; k < s.n; k++) {
    S_VK* v = s.atoms[k].vk;
    if (k < 4) {
      v->parent = parents[k];
      v->phaseBase = &s.atoms[k];
      v->tKind = 1;
    } else {
      const bool sideOne = s.fragmentIndex[k] < 4 + e1;
      v->parent = sideOne ? a1 : a2;
      v->phaseBase = sideOne ? a0 : a1;
      v->tKind = 0;
    }
  }
}

// Bond, angle and torsion of every copy from its position; phase angles
// relative to their base, in [0, 2 pi). false when one cannot be measured.
bool measure(Scan& s) {
  pinRootFrame();
  for (int k = 0; k < s.n; k++) {
    S_AT* c = &s.atoms[k];
    S_AT* p = c->vk->parent;
    S_AT* g = p->vk->parent;
    S_AT* gg = g && g->vk ? g->vk->parent : nullptr;
    if (!g || !gg || !cotoad(gg, g, p, c, &c->vk->bond, &c->vk->angle, &c->vk->torsion)) return false;
  }
  for (int k = 4; k < s.n; k++) {
    S_VK* v = s.atoms[k].vk;
    double t = std::fmod(v->torsion - v->phaseBase->vk->torsion, 2 * M_PI);
    v->torsion = t < 0 ? t + 2 * M_PI : t;
  }
  return true;
}

// The fragment's entries of the source list, translated; null-terminated.
template <class E>
E* keptEntries(const Scan& s, const E* list, int atomsPerEntry) {
  auto atomsOf = [](const E& e, int k) -> S_AT* {
    S_AT* const p[4] = {e.a1, e.a2, e.a3, e.a4};
    return p[k];
  };
  int n = 0;
  for (const E* e = list; e && e->a1; e++) {
    bool all = true;
    for (int k = 0; k < atomsPerEntry; k++) all = all && copyOf(s, atomsOf(*e, k));
    n += all;
  }
  E* out = NNEW0(E, n + 1);
  if (!out) return nullptr;
  int i = 0;
  for (const E* e = list; e && e->a1; e++) {
    S_AT* c[4] = {nullptr, nullptr, nullptr, nullptr};
    bool all = true;
    for (int k = 0; k < atomsPerEntry; k++) all = all && (c[k] = copyOf(s, atomsOf(*e, k)));
    if (!all) continue;
    out[i] = *e;
    out[i].a1 = c[0], out[i].a2 = c[1], out[i].a3 = c[2], out[i].a4 = c[3];
    i++;
  }
  return out;
}

// The source object's bonded entries among the fragment's atoms.
bool copyLists(Scan& s, const S_OB* src) {
  int nb = 0, na = 0;
  for (const S_EXBL* e = src->exbl; e && e->a1; e++) nb += copyOf(s, e->a1) && copyOf(s, e->a2);
  for (const S_EXAP* e = src->exap; e && e->a1; e++) na += copyOf(s, e->a1) && copyOf(s, e->a2) && copyOf(s, e->a3);
  s.ob->exbl = NNEW0(S_EXBL, nb + 1);
  s.ob->exap = NNEW0(S_EXAP, na + 1);
  if (!s.ob->exbl || !s.ob->exap) return false;
  int i = 0;
  for (const S_EXBL* e = src->exbl; e && e->a1; e++) {
    S_AT *c1 = copyOf(s, e->a1), *c2 = copyOf(s, e->a2);
    if (c1 && c2) s.ob->exbl[i++] = {c1, c2, e->ty};
  }
  i = 0;
  for (const S_EXAP* e = src->exap; e && e->a1; e++) {
    S_AT *c1 = copyOf(s, e->a1), *c2 = copyOf(s, e->a2), *c3 = copyOf(s, e->a3);
    if (c1 && c2 && c3) s.ob->exap[i++] = {c1, c2, c3, e->ty};
  }
  s.ob->exto = keptEntries(s, src->exto, 4);
  s.ob->exop = keptEntries(s, src->exop, 4);
  return s.ob->exto && s.ob->exop;
}

void release(Scan& s) {
  if (s.ob) freeVali(s.ob);
  free(s.vks);
  free(s.re);
  free(s.ml);
  free(s.ob);
  s = Scan();
}

// The private object "myob" / "myml" / "myre" of copies of the fragment.
bool build(Scan& s, S_AT* const* from, int n, int e1) {
  s.from = from;
  s.n = n;
  const int order[4] = {3, 2, 1, 0};
  for (int k = 0; k < n; k++) s.fragmentIndex[k] = k < 4 ? order[k] : k;
  int slots = 0;
  for (int k = 0; k < n; k++) {
    const S_VK* v = from[k]->vk;
    slots += count(from[k]->nb) + count(v->ex13) + count(v->ex14) + 3;
  }
  s.ob = NNEW0(S_OB, 1);
  s.ml = NNEW0(S_ML, 1);
  s.vks = NNEW0(S_VK, n);
  s.re = newResidueBlock(n, slots);
  if (!s.ob || !s.ml || !s.vks || !s.re) return false;
  S_AT** next = nullptr;
  takeResidueParts(s.re, n, slots, &s.atoms, &next);
  std::strcpy(s.ob->name, "myob");
  s.ob->firstMol = s.ml;
  s.ob->nMol = 1;
  s.ob->selMask = 1;
  std::strcpy(s.ml->name, "myml");
  s.ml->firstRes = s.re;
  s.ml->ob = s.ob;
  s.ml->nRes = 1;
  s.ml->selMask = 1;
  std::strcpy(s.re->name, "myre");
  s.re->ml = s.ml;
  s.re->rety = from[0]->re->rety;
  s.re->selMask = 1;
  s.re->firstAtom = s.re->labelAtom = &s.atoms[0];
  for (int k = 0; k < n; k++) {
    const S_AT* o = from[s.fragmentIndex[k]];
    S_AT* c = &s.atoms[k];
    S_VK* v = &s.vks[k];
    *c = *o;
    *v = *o->vk;
    c->vk = v;
    c->re = s.re;
    c->extra = nullptr;
    c->selMask = 1;
    c->prev = k ? &s.atoms[k - 1] : nullptr;
    c->next = k + 1 < n ? &s.atoms[k + 1] : nullptr;
    v->chainPrev = c->prev;
    v->chainNext = c->next;
    v->varEntry = nullptr;
    v->auxLink = v->tetherTo = v->hbPartner = nullptr;
    v->orderNext = v->orderPrev = nullptr;
    v->cn = nullptr;
    v->c2 = nullptr;
    v->c2ty = 0;
    v->list14 = v->vwList = v->elList = v->hbList = nullptr;
    v->nwty = nullptr;
    v->tMask = v->aMask = v->bMask = 1;
    v->kind = 0;
  }
  for (int k = 0; k < n; k++) {
    const S_AT* o = from[s.fragmentIndex[k]];
    S_AT* c = &s.atoms[k];
    keepBonds(s, o, c, &next);
    c->vk->ex13 = keptList(s, o->vk->ex13, &next);
    c->vk->ex14 = keptList(s, o->vk->ex14, &next);
  }
  linkTree(s, e1);
  return copyLists(s, from[0]->re->ml->ob);
}

// Debug listing of the copy and its interaction entries.
void showCopy(const Scan& s) {
  for (int k = 0; k < s.n; k++) {
    const S_AT* c = &s.atoms[k];
    wrou("### %d %s %s %s\n", k, atst(c), c->vk->parent ? atst(c->vk->parent) : "", c->vk->tName);
    wrou("###  %s %s \n", c->vk->phaseBase ? atst(c->vk->phaseBase) : "", c->re->name);
    for (S_AT** p = c->vk->ex13; p && *p; p++) wrou("c3**%s", atst(*p));
    for (S_AT** p = c->vk->ex14; p && *p; p++) wrou("c4**%s", atst(*p));
    wrou("\n");
    shAtom(c);
  }
  for (const S_EXBL* e = s.ob->exbl; e && e->a1; e++) wrou("***EXBL %s, %s, %d\n", atst(e->a1), atst(e->a2), e->ty);
  for (const S_EXAP* e = s.ob->exap; e && e->a1; e++)
    wrou("***EXAP %s, %s, %s %d\n", atst(e->a1), atst(e->a2), atst(e->a3), e->ty);
  for (const S_EXOP* e = s.ob->exop; e && e->a1; e++)
    wrou("***EXOP %s, %s, %s, %s %d\n", atst(e->a1), atst(e->a2), atst(e->a3), atst(e->a4), e->ty);
  for (const S_EXTO* e = s.ob->exto; e && e->a1; e++)
    wrou("***EXTO %s, %s, %s, %s %d\n", atst(e->a1), atst(e->a2), atst(e->a3), atst(e->a4), e->ty);
}

// Settings, term switches, energy slots and the current object that the
// scan changes, given back by restore.
struct Saved {
  S_OB* cuob;
  int ff, method, vw;
  int updateLists, warn;
  long long mncalls;
  double tolGrad, drop;
  int slat1, slat2, nslat;
};

int* choice(const char* name) {
  S_VAPREF* p = static_cast<S_VAPREF*>(settingRecord(name, WD_PREFERENCE));
  static int none = 0;
  return p ? &p->current : &none;
}

Saved enter(const Scan& s) {
  Saved v;
  v.cuob = sh->cuob;
  v.ff = *choice("ffMethod"), v.method = *choice("minimizeMethod"), v.vw = *choice("vwMethod");
  v.updateLists = settingOn("l_updateLists"), v.warn = settingOn("l_warn");
  v.mncalls = settingInteger("mncalls", 100);
  v.tolGrad = settingReal("tolGrad", 0.05), v.drop = settingReal("drop", 10);
  v.slat1 = sh->slat1, v.slat2 = sh->slat2, v.nslat = sh->nslat;
  pushTerms(sh->terms);
  for (int t = 0; t < TERMS_SWITCHED; t++) sh->terms[t].active = 0;
  for (int t : {TM_VW, TM_14, TM_TO, TM_AF, TM_BB, TM_BS}) sh->terms[t].active = 1;
  *choice("ffMethod") = 1;        // mmff
  *choice("minimizeMethod") = 1;  // newton
  *choice("vwMethod") = 0;        // exact
  setSettingLogical("l_updateLists", 0);
  setSettingLogical("l_warn", settingOn("l_bug"));
  setSettingInteger("mncalls", 1000);
  setSettingReal("tolGrad", 0.0001);
  setSettingReal("drop", 1.0);
  sh->slat1 = sh->slat2 = 0;
  sh->nslat = 0;
  sh->cuob = s.ob;
  return v;
}

// Everything back; the previous object's tree rebuilt. vkge's result.
int leave(const Saved& v, const Scan& s) {
  popTerms(sh->terms);
  *choice("ffMethod") = v.ff, *choice("minimizeMethod") = v.method, *choice("vwMethod") = v.vw;
  setSettingLogical("l_updateLists", v.updateLists);
  setSettingLogical("l_warn", v.warn);
  setSettingInteger("mncalls", v.mncalls);
  setSettingReal("tolGrad", v.tolGrad);
  setSettingReal("drop", v.drop);
  sh->slat1 = v.slat1, sh->slat2 = v.slat2, sh->nslat = v.nslat;
  // The shell's lists name the private atoms: nobody may take them as
  // built for another object.
  if (isInteractionLists(s.ob)) dtInteractionLists();
  sh->cuob = v.cuob;
  if (!v.cuob || v.cuob->type != 0) return 1;
  return vkge();
}

// The copies moved at random by up to kShake, their variables measured
// again.
bool shake(Scan& s) {
  for (int k = 0; k < s.n; k++) {
    S_AT* a = &s.atoms[k];
    a->x += dbrnnu(-kShake, kShake);
    a->y += dbrnnu(-kShake, kShake);
    a->z += dbrnnu(-kShake, kShake);
  }
  return measure(s) && vkge();
}

bool nearPi(double t) { return std::fabs(t - M_PI) < kNearPi; }

// Energy of the relaxed fragment with A0's torsion at angle. false when the
// tree cannot be made.
bool point(Scan& s, const std::vector<double>& start, double angle, bool bug, double* energy) {
  S_VK* a0 = s.atoms[3].vk;
  for (int k = 0; k < s.n; k++) {
    S_VK* v = s.atoms[k].vk;
    v->torsion = start[3 * k], v->angle = start[3 * k + 1], v->bond = start[3 * k + 2];
  }
  a0->tMask |= 1u;
  // Phase angles near pi (trans about a planar centre) are held there.
  std::vector<S_VK*> held;
  for (int k = 0; k < s.n; k++) {
    S_VK* v = s.atoms[k].vk;
    if (s.fragmentIndex[k] == 0 || v->tKind != 0) continue;
    v->tMask |= 1u;
    if (nearPi(v->torsion)) {
      v->torsion = M_PI;
      held.push_back(v);
    }
  }
  if (!vkge()) return false;
  a0->torsion = angle;
  vkcoat();
  a0->tMask &= ~1u;
  for (S_VK* v : held) v->tMask &= ~1u;
  if (!vkge()) return false;
  for (int attempt = 1; attempt <= kAttempts; attempt++) {
    if (vekminimize(bug ? kMinDetails : 0) == minOk) break;
    if (bug) wrwarn(" Warning> [60] still not optimised after %d steps\n", attempt);
    if (attempt >= 3 && attempt < kAttempts && !shake(s)) return false;
  }
  *energy = sh->terms[TM_FUNC].val;
  if (bug) wrou("TORSION[%s]=%f\n", a0->tName, a0->torsion);
  return true;
}

// The 31 energies of the scan into e; false on a failure.
bool scan(Scan& s, double* e) {
  const bool bug = settingOn("l_bug");
  if (bug) showCopy(s);
  for (int k = 0; k < s.n; k++) s.atoms[k].vk->tMask = s.atoms[k].vk->aMask = s.atoms[k].vk->bMask = 1;
  if (!vkge()) return false;
  vkcoat();
  std::vector<double> start(3 * static_cast<size_t>(s.n));
  for (int k = 0; k < s.n; k++) {
    const S_VK* v = s.atoms[k].vk;
    start[3 * k] = v->torsion, start[3 * k + 1] = v->angle, start[3 * k + 2] = v->bond;
  }
  for (int i = 0; i < kPoints; i++)
    if (!point(s, start, i * kStep, bug, &e[i])) return false;
  return true;
}

}  // namespace vartypescan

int ge_nwtoty(S_AT* const* atoms, int n, S_NWTOTY* result) {
  using namespace vartypescan;
  if (!atoms || n < 4 || n > VT_FRAGMENT_MAX || !result || !sh->terms) return 0;
  int e1 = 0, e2 = 0;
  S_AT* check[VT_FRAGMENT_MAX];
  if (torsionFragment(atoms[0], check, VT_FRAGMENT_MAX, &e1, &e2) != n) return 0;
  Scan s;
  if (!build(s, atoms, n, e1)) {
    release(s);
    return 0;
  }
  if (!measure(s)) {  // cotoad said why
    release(s);
    return 0;
  }
  Saved saved = enter(s);
  double e[kPoints] = {};
  const bool scanned = scan(s, e);
  const int back = leave(saved, s);
  release(s);
  if (!scanned || !back) return 0;
  double c[13];
  fours(e, c);
  result->a0 = c[0];
  for (int k = 0; k < 6; k++) result->a[k] = c[1 + 2 * k], result->b[k] = c[2 + 2 * k];
  return 1;
}
