// Fast regularisation on tethers: setVt1 (placing untethered atoms beside
// tethered ones) and Regularize (the walk over the variable-tree table with
// torsion restraints and window minimisations, then one minimisation over
// all variables).
#include "engine/objects/model/regularize.h"

#include <cmath>
#include <cstdlib>  // for free
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/forcefield/energy/energy.h"     // TM_*
#include "engine/forcefield/energy/minimize.h"   // vekminimize
#include "engine/forcefield/energy/pairlists.h"  // freeSfli
#include "engine/forcefield/energy/termstack.h"
#include "engine/forcefield/surface/superpose.h"  // superd
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objgeom.h"   // cotoad, aftoco
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom, atomCode
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/util/vkalloc.h"

namespace regularize {

const unsigned long long kPrint = 1ull << 24;  // the minimiser's progress marks

S_AT* up(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }
S_RB* entryOf(const S_AT* a) { return a && a->vk ? static_cast<S_RB*>(a->vk->varEntry) : nullptr; }
bool tethered(const S_AT* a) { return a && a->vk && a->vk->tetherTo; }
S_AT* origin(int i) { return &sh->originAtoms[i]; }

void moveTo(S_AT* a, const S_AT* to) {
  a->x = to->x;
  a->y = to->y;
  a->z = to->z;
}

// aftoco of atom d under a, b, c from d's own variables.
int placeOwn(S_AT* a, S_AT* b, S_AT* c, S_AT* d) {
  return aftoco(a, b, c, d, torsionBaseOf(d), d->vk->torsion, d->vk->angle, d->vk->bond);
}

// Step 2's hinge case: the hinge's parent, the hinge, the anchor's
// grandparent and parent placed in turn from their variables under the
// origin frame, the three tethered ones fitted onto their tethers, the
// hinge moved by the fit. 0 when the fit fails.
int placeHinge(S_AT* hinge, S_AT* anchor) {
  S_AT *hp = up(hinge), *ap = up(anchor), *ag = up(ap);
  S_AT* moved[3] = {ap, ag, hp};
  // The targets are copied first: a self-tethered atom is its own target
  // and is placed anew below.
  double target[3][3];
  double* targets[3];
  double* placed[3];
  for (int k = 0; k < 3; k++) {
    const S_AT* t = moved[k]->vk->tetherTo;
    target[k][0] = t->x, target[k][1] = t->y, target[k][2] = t->z;
    targets[k] = target[k];
    placed[k] = &moved[k]->x;
  }
  placeOwn(origin(0), origin(1), origin(2), hp);
  placeOwn(origin(1), origin(2), hp, hinge);
  placeOwn(origin(2), hp, hinge, ag);
  placeOwn(hp, hinge, ag, ap);
  double rm[16], dev = 0;
  if (!superd(targets, placed, nullptr, 3, rm, &dev)) return 0;
  const double rmsd = std::sqrt(dev > 0 ? dev : 0);
  if (rmsd > 3) wrer("[3002]  regularization problem, RMSD = %f", rmsd);
  const double q[3] = {hinge->x, hinge->y, hinge->z};
  hinge->x = rm[0] * q[0] + rm[1] * q[1] + rm[2] * q[2] + rm[3];
  hinge->y = rm[4] * q[0] + rm[5] * q[1] + rm[6] * q[2] + rm[7];
  hinge->z = rm[8] * q[0] + rm[9] * q[1] + rm[10] * q[2] + rm[11];
  for (int k = 0; k < 2; k++) {
    moved[k]->x = target[k][0];
    moved[k]->y = target[k][1];
    moved[k]->z = target[k][2];
  }
  return 1;
}

// Step 2 for one untethered atom reached while an anchor is set: placed
// backwards from the anchor, its parent and grandparent.
int placeBehind(S_AT* at, S_AT* anchor) {
  S_AT *ap = up(anchor), *ag = up(ap);
  if (!ap || !ag) return 1;
  if (up(ag) != at) wrer("[3001] vek-absurd in fast regularization");
  if (anchor == origin(0) && atomCode(at) == 304 && tethered(up(at))) {
    if (!placeHinge(at, anchor)) return 0;
  } else {
    aftoco(anchor, ap, ag, at, torsionBaseOf(anchor), anchor->vk->torsion, ap->vk->angle, ag->vk->bond);
  }
  at->vk->tetherTo = at;
  return 1;
}

// Step 3: the molecule-placing variables of a first virtual atom measured
// from the present positions, stored where they are free.
void measureVirtuals(S_AT* a) {
  S_AT *p = up(a), *g = up(p), *gg = up(g);
  double bond = a->vk->bond, angle = a->vk->angle, torsion = a->vk->torsion;
  if (gg && cotoad(gg, g, p, a, &bond, &angle, &torsion)) {
    if (varFree(a, 0)) a->vk->torsion = torsion;
    if (varFree(a, 1)) a->vk->angle = angle;
    if (varFree(a, 2)) a->vk->bond = bond;
  }
  S_AT* b = a->next && a->next->vk ? a->next->vk->phaseBase : nullptr;
  if (!b || !b->vk || !g) return;
  bond = b->vk->bond, angle = b->vk->angle, torsion = b->vk->torsion;
  if (cotoad(g, p, a, b, &bond, &angle, &torsion)) {
    if (varFree(b, 0)) b->vk->torsion = torsion;
    if (varFree(b, 1)) b->vk->angle = angle;
  }
  S_AT* c = b->next && b->next->vk ? b->next->vk->phaseBase : nullptr;
  if (!c || !c->vk) return;
  bond = c->vk->bond, angle = c->vk->angle, torsion = c->vk->torsion;
  if (cotoad(p, a, b, c, &bond, &angle, &torsion) && varFree(c, 0)) c->vk->torsion = torsion;
}

// The last atom of the object's chain.
S_AT* lastAtom(S_OB* ob) {
  S_AT* a = obFirstAtom(ob);
  while (a && a->next) a = a->next;
  return a;
}

// The table's entries as vkge made them (sh->nrb when the window is whole).
struct Window {
  S_RB* start;
  int count;
};

// Hides the first n entries of the window and rebuilds the free list.
void hide(int n) {
  sh->rbli += n;
  sh->nrb -= n;
  mkFeVa(sh->cuob);
}
void unhide(int n) { hide(-n); }

// Everything the run changes for itself and gives back on every return:
// the window, the restraint list's length, tzWeight, the origin tethers.
class RunState {
public:
  explicit RunState(S_OB* ob) : ob_(ob) {
    window_ = {sh->rbli, sh->nrb};
    while (ob->rs && ob->rs[oldCount_].on) oldCount_++;
    hadList_ = ob->rs != nullptr;
    tzWeight_ = settingReal("tzWeight", 1.0);
    for (int k = 0; k < VK_ORIGIN_ATOMS; k++) originTether_[k] = origin(k)->vk->tetherTo;
  }
  ~RunState() {
    sh->rbli = window_.start;
    sh->nrb = window_.count;
    dropRestraints();
    setSettingReal("tzWeight", tzWeight_);
    for (int k = 0; k < VK_ORIGIN_ATOMS; k++) origin(k)->vk->tetherTo = originTether_[k];
    mkFeVa(ob_);
  }
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  // Room for n records behind the existing ones and the end record.
  int reserve(int n) {
    S_RS* grown = static_cast<S_RS*>(
        vkRenew(ob_->rs, sizeof(S_RS), oldCount_ + n + 1, "sh->cuob->rs", "S_RS", __FILE__, __LINE__));
    if (!grown) return 0;
    ob_->rs = grown;
    std::memset(grown + oldCount_, 0, sizeof(S_RS) * (n + 1));
    capacity_ = n;
    return 1;
  }
  // A restraint of one torsion term (kind 0, probability 0, no name).
  int add(S_AT* atom, double size, double centre, double radius, double weight) {
    if (added_ >= capacity_) return 1;
    S_ON* on = static_cast<S_ON*>(vkNNew0(sizeof(S_ON), 2, "S_ON", __FILE__, __LINE__));
    if (!on) return 0;
    on->atom = atom;
    on->kind = 0;
    on->centre = centre;
    on->width = radius;
    on->inv2 = weight;
    S_RS* r = &ob_->rs[oldCount_ + added_++];
    r->on = on;
    r->kind = 0;
    r->e = size;
    r->w2 = 0;
    r->prob = 0;
    r->q = -0.5;
    r->r = 2 * size;
    return 1;
  }
  int fullCount() const { return window_.count; }
  S_RB* table() const { return window_.start; }

private:
  void dropRestraints() {
    if (!ob_->rs) return;
    for (int k = 0; k < added_; k++) free(ob_->rs[oldCount_ + k].on);
    if (!hadList_ || oldCount_ == 0) {
      free(ob_->rs);
      ob_->rs = nullptr;
      return;
    }
    std::memset(&ob_->rs[oldCount_], 0, sizeof(S_RS));
    if (S_RS* shorter = static_cast<S_RS*>(std::realloc(ob_->rs, sizeof(S_RS) * (oldCount_ + 1)))) ob_->rs = shorter;
  }

  S_OB* ob_;
  Window window_{};
  int oldCount_ = 0, added_ = 0, capacity_ = 0;
  bool hadList_ = false;
  double tzWeight_ = 1.0;
  S_AT* originTether_[VK_ORIGIN_ATOMS] = {};
};

// Pushes the term switches and leaves bb, tz and rs alone on; pops them
// when it ends.
class OnlyRegularizeTerms {
public:
  OnlyRegularizeTerms() {
    pushTerms(sh->terms);
    for (int k = 0; k < TERMS_SWITCHED; k++) sh->terms[k].active = 0;
    sh->terms[TM_BB].active = sh->terms[TM_TZ].active = sh->terms[TM_RS].active = 1;
  }
  ~OnlyRegularizeTerms() { popTerms(sh->terms); }
  OnlyRegularizeTerms(const OnlyRegularizeTerms&) = delete;
  OnlyRegularizeTerms& operator=(const OnlyRegularizeTerms&) = delete;
};

// Step 5: minimises the window ending at entry i over at most the last
// `reach` ancestors' entries.
void minimizeWindow(int i, int reach) {
  OnlyRegularizeTerms terms;
  sh->minrd = 0;
  S_RB* table = sh->rbli;
  S_RB* reached = &table[i];
  int steps = 0, offset = -1;
  while (steps < reach) {
    S_RB* pe = entryOf(up(reached->first));
    if (!pe || pe < table || pe >= reached) {
      offset = 0;
      break;
    }
    if (pe == table) {
      offset = reached == &table[1] || steps < 3 ? 0 : static_cast<int>(reached - table);
      break;
    }
    reached = pe;
    steps++;
  }
  if (offset < 0) offset = static_cast<int>(reached - table);
  if (settingOn("l_bug")) wrou("offset = %d\n", offset);
  hide(offset);
  vekminimize(0);
  unhide(offset);
  sh->minrd = settingOn("l_minRedraw") ? 1 : 0;
}

// One plus the tethered atoms from the object's first atom up to an atom,
// counted once for the whole walk (tethers stay as they are meanwhile).
class TetherCounts {
public:
  explicit TetherCounts(S_OB* ob) {
    int k = 1;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) upTo_.emplace(a, k += tethered(a));
    all_ = k;
  }
  int upTo(const S_AT* at) const {
    auto it = upTo_.find(at);
    return it == upTo_.end() ? all_ : it->second;
  }

private:
  std::unordered_map<const S_AT*, int> upTo_;
  int all_ = 1;
};

// Step 4's measured case: variables from the tether positions and the
// torsion restraint. 0 when a measurement fails.
int measureOnTethers(RunState& run, S_AT* at, S_AT* ref) {
  S_AT *p = up(at), *g = up(p), *gg = up(g);
  double bond = at->vk->bond, angle = at->vk->angle, torsion = at->vk->torsion;
  if (!cotoad(gg->vk->tetherTo, g->vk->tetherTo, p->vk->tetherTo, at->vk->tetherTo, &bond, &angle, &torsion))
    return 0;
  if (varFree(at, 0)) {
    if (ref != at) {
      S_AT *rp = up(ref), *rg = up(rp), *rgg = up(rg);
      double rb = ref->vk->bond, ra = ref->vk->angle, rt = ref->vk->torsion;
      if (!rp || !rg || !rgg || !tethered(rp) || !tethered(rg) || !tethered(rgg) ||
          !cotoad(rgg->vk->tetherTo, rg->vk->tetherTo, rp->vk->tetherTo, ref->vk->tetherTo, &rb, &ra, &rt))
        return 0;
      if (varFree(ref, 0)) ref->vk->torsion = rt;
      torsion -= rt;
    }
    at->vk->torsion = torsion;
    S_AT* on = varFree(ref, 0) ? ref : at;
    if (!run.add(on, -10, on->vk->torsion, 0.2617993877991, 14.590250444497)) return 0;
  }
  if (varFree(at, 1)) at->vk->angle = angle;
  if (varFree(at, 2)) at->vk->bond = bond;
  vkcoat();
  return 1;
}

// The first tethered atom from at backwards along the tree order whose
// entry is not before entry `floor`.
S_AT* tetheredBehind(S_AT* at, const S_RB* floor) {
  for (S_AT* a = at; a && a->vk; a = a->vk->orderPrev) {
    const S_RB* e = entryOf(a);
    if (!e || e < floor) break;
    if (tethered(a)) return a;
  }
  return nullptr;
}

// Step 4 for entry i while the table ends after it. 0 on failure.
int handleEntry(RunState& run, const TetherCounts& counts, int i, int reach, int* k) {
  S_OB* ob = sh->cuob;
  S_RB* table = sh->rbli;
  mkFeVa(ob);
  S_AT* at = table[i].first;
  S_AT* ref = at->vk->phaseBase ? at->vk->phaseBase : at;
  const bool anyFree = varFree(at, 0) || varFree(at, 1) || varFree(at, 2);
  if (!anyFree && ref != at && entryOf(ref) == &table[i]) at = ref, ref = at;
  if (at->vk->tKind != 0) ref = at;
  S_AT *p = up(at), *g = up(p), *gg = up(g);
  if (tethered(at) && tethered(p) && tethered(g) && tethered(gg) && tethered(ref)) {
    if (!measureOnTethers(run, at, ref)) return 0;
    minimizeWindow(i, reach);
  } else if (S_AT* t = tetheredBehind(at, &table[i - 1])) {
    if (settingOn("l_bug")) wrou(" debug:p5at> %s\n", atst(t));
    minimizeWindow(i, reach);
  } else if ((at->vk->tNum == 103 || at->vk->tNum == 3) && varFree(at, 0)) {
    if (!run.add(at, -20, M_PI, 1.5707963267948701, 0.40528473456936476)) return 0;
  }
  *k = counts.upTo(at);
  if (settingOn("l_info")) {
    const double tz = sh->terms[TM_TZ].val, w = settingReal("tzWeight", 1.0);
    const double dev = *k * w > 0 && tz > 0 ? std::sqrt(tz / (*k * w)) : 0;
    wrou(" Info> REG %4d %-4s %-4s tz= %.2f rs= %.2f  nCalls= %d\n", at->re ? at->re->number : 0,
         at->re ? at->re->name : "", at->name, dev, sh->terms[TM_RS].val, sh->ncalls);
  }
  return 1;
}

// Step 4's cut: the table and the tree order end after entry i while it is
// handled; the destructor puts both back, whatever the way out.
class TableCut {
public:
  explicit TableCut(S_RB* next) : next_(next) {
    if (!next_ || !next_->first) return;
    atom_ = next_->first;
    before_ = atom_->vk ? atom_->vk->orderPrev : nullptr;
    if (before_ && before_->vk) link_ = before_->vk->orderNext;
    next_->first = nullptr;
    if (before_ && before_->vk) before_->vk->orderNext = nullptr;
  }
  ~TableCut() {
    if (!atom_) return;
    next_->first = atom_;
    if (before_ && before_->vk) before_->vk->orderNext = link_;
  }
  TableCut(const TableCut&) = delete;
  TableCut& operator=(const TableCut&) = delete;

private:
  S_RB* next_;
  S_AT* atom_ = nullptr;
  S_AT* before_ = nullptr;
  S_AT* link_ = nullptr;
};

void redrawProgress() {
  if (!sh->graphicsActive || !settingOn("l_minRedraw")) return;
  freeSfli();
  compileLists(0xf7fff, 0);
  vkRedraw(1);
}

// Where a walk of setVt1 ended: at a first virtual atom (measured on the
// way out), at a molecule start, or at the end of all walks.
struct WalkEnd {
  enum Kind : char { kPlain, kVirtual, kAll };
  S_AT* atom;
  Kind kind;
};

}  // namespace regularize

int setVt1() {
  using namespace regularize;
  S_OB* ob = sh ? sh->cuob : nullptr;
  if (!ob || ob->type != 0 || !sh->rbli || !sh->originAtoms) return 1;
  S_RB* frame = sh->rbli;
  S_AT* start = lastAtom(ob);
  S_AT* at = start;
  S_AT* anchor = nullptr;
  // Each walk runs up to the molecule's start, so a chain of n atoms would
  // cost n walks of its depth. Once a walk has left an atom tethered with
  // everything above it tethered too, a later walk reaching it can change
  // nothing more on the way up but the closing measurement of a first
  // virtual atom: the walk ends there with the end the first walk met.
  std::unordered_map<const S_AT*, WalkEnd> ends;
  std::vector<const S_AT*> tetheredRun;
  auto close = [&](WalkEnd end) {
    for (const S_AT* a : tetheredRun) ends.emplace(a, end);
    tetheredRun.clear();
  };
  auto restart = [&]() {
    start = start->prev;
    at = start;
    anchor = nullptr;
  };
  while (at) {
    if (!at->vk || entryOf(at) == frame) {
      close(WalkEnd{nullptr, WalkEnd::kAll});
      break;
    }
    auto seen = ends.find(at);
    if (seen != ends.end()) {
      const WalkEnd end = seen->second;
      close(end);
      if (end.kind == WalkEnd::kAll) break;
      if (end.kind == WalkEnd::kVirtual) measureVirtuals(end.atom);
      restart();
      continue;
    }
    S_VK* v = at->vk;
    if (v->tetherTo) {
      if (v->tetherTo != at) moveTo(at, v->tetherTo);
      if (!anchor) {
        anchor = origin(2);
        origin(0)->vk->parent = at;
      }
    } else if (anchor && !placeBehind(at, anchor)) {
      origin(0)->vk->parent = nullptr;
      return 0;
    }
    if (v->tetherTo) tetheredRun.push_back(at);
    else tetheredRun.clear();
    if (atomCode(at) == 302) measureVirtuals(at);
    if (anchor) anchor = up(anchor);
    if (v->parent == origin(2) || atomCode(at) == 302 || !v->parent) {
      close(WalkEnd{at, atomCode(at) == 302 ? WalkEnd::kVirtual : WalkEnd::kPlain});
      restart();
    } else {
      at = v->parent;
    }
  }
  origin(0)->vk->parent = nullptr;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    S_VK* v = a->vk;
    if (!v) continue;
    S_AT *p = up(a), *g = up(p), *gg = up(g);
    if (atomCode(a) == 304 && !v->tetherTo && gg) {
      placeOwn(gg, g, p, a);
      v->tetherTo = a;
    }
    S_AT* ref = v->phaseBase;
    if (atomCode(a) == 302 && varFree(a, 0) && ref && ref != a && ref->vk) v->torsion -= ref->vk->torsion;
  }
  return 1;
}

int Regularize() {
  using namespace regularize;
  S_OB* ob = sh ? sh->cuob : nullptr;
  const long long reach = settingInteger("minTetherWindow", 20);
  if (reach < 3) return wrer("[3013] parameter %s = %d must be bigger than 2", "minTetherWindow", static_cast<int>(reach));
  if (!ob || ob->type != 0 || !sh->terms) return 0;
  if ((!sh->rbli || sh->rbob != ob) && !vkge()) return 0;
  const int placed = setVt1();
  // The marks of setVt1 go whether it succeeded or not.
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk && a->vk->tetherTo == a) a->vk->tetherTo = nullptr;
  if (!placed) return 0;
  vkcoat();
  RunState run(ob);
  if (!run.reserve(sh->nvafe)) return 0;
  for (int k = 0; k < VK_ORIGIN_ATOMS; k++) origin(k)->vk->tetherTo = origin(k);
  S_RB* table = run.table();
  const int n = run.fullCount();
  const TetherCounts counts(ob);
  int k = 0;
  bool handled = false;
  for (int i = 1; i < n && table[i].first; i++) {
    sh->rbli = table;
    sh->nrb = i + 1;
    {
      TableCut cut(i + 1 < n ? &table[i + 1] : nullptr);
      if (!handleEntry(run, counts, i, static_cast<int>(reach), &k)) return 0;
    }
    handled = true;
    if (sh->userInterrupt) {
      sh->userInterrupt = 0;
      break;
    }
    redrawProgress();
  }
  sh->rbli = table;
  sh->nrb = n;
  mkFeVa(ob);
  vkcoat();
  {
    OnlyRegularizeTerms terms;
    setSettingReal("tzWeight", 1.0);
    vekminimize(settingOn("l_info") && !settingOn("l_showMinSteps") ? kPrint : 0);
  }
  if (handled) setSettingReal("r_out", std::sqrt(std::fmax(sh->terms[TM_TZ].val, 0) / k));
  return 1;
}
