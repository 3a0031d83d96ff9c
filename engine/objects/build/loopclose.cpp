// Loop closure by minimum-change torsion corrections (StickLoop, Solve),
// the measurement and re-placement of loop atoms, their save buffers and
// the private atom selections of a loop.
#include "engine/objects/build/loopclose.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/gridterms.h"
#include "engine/forcefield/energy/pairlists.h"
#include "engine/forcefield/energy/termstack.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/looptable.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/build/unfixall.h"
#include "engine/objects/commands/minimizecmd.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varfree.h"
#include "engine/util/matrix.h"
#include "engine/util/random.h"
#include "engine/util/vkalloc.h"

namespace loopclose {

// The closure's rows live only for one StickLoop; they are kept here
// rather than per shell because no call leaves anything in them that a
// later call reads.
S_LPCON constr[LPCON_MAX];
int NuOfCons = 0;
S_LPDER der[LOOP_MAX_ATOMS];
int NumberOfAngles = 0;

bool named(const S_AT* a, const char* name) { return a && std::strcmp(a->name, name) == 0; }

bool isRoot(const S_AT* a) {
  if (!a || !a->vk) return true;
  for (int i = 0; sh->originAtoms && i < 3; i++)
    if (a == &sh->originAtoms[i]) return true;
  return false;
}

S_AT* up(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }

// Row of atom a, or null.
S_LPDER* rowOf(const S_AT* a) {
  for (int l = 0; l < NumberOfAngles; l++)
    if (der[l].at == a) return &der[l];
  return nullptr;
}

// The three tree ancestors of a, or false when it has fewer.
bool ancestors(const S_AT* a, S_AT** p, S_AT** g, S_AT** gg) {
  *p = up(a);
  *g = up(*p);
  *gg = up(*g);
  return *p && *g && *gg;
}

// Places a from its internal coordinates over its three ancestors.
void placeFromInternal(S_AT* a) {
  S_AT *p, *g, *gg;
  if (!a->vk || !ancestors(a, &p, &g, &gg)) return;
  aftoco(gg, g, p, a, torsionBaseOf(a), a->vk->torsion, a->vk->angle, a->vk->bond);
}

// A private atom-selection slot of the loop table, reserved once per
// command and cleared.
int privateSlot(int* slot) {
  if (!(*slot > sh->tmpAtomSlot && *slot <= 29)) {
    if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections"), -1;
    *slot = sh->tmpAtomSlot--;
    sh->slotLevel[*slot] = LEVEL_ATOM;
  }
  zcslat(*slot);
  return *slot;
}

// The n-th atom after a in the atom chain, or null.
S_AT* after(S_AT* a, int n) {
  for (int i = 0; a && i < n; i++) a = a->next;
  return a;
}


// The backbone and beta atoms of the loop after C-in's residue up to end,
// each with its save slot of buf (position, torsion, angle, bond): the
// number of atoms, or -1 after the message when they overrun the slots.
template <class F>
int eachSavedAtom(S_AT* atin, S_AT* end, double (*buf)[6], F f) {
  if (!atin || !atin->re || !atin->re->next) return 0;
  int n = 0;
  for (S_AT* a = atin->re->next->firstAtom; a && a != end; a = a->next) {
    if (!a->vk || !(named(a, "c") || named(a, "o") || named(a, "ca") || named(a, "cb") || named(a, "n"))) continue;
    if (n >= LOOP_MAX_ATOMS) return wrer("loop too long to save (more than %d atoms)", LOOP_MAX_ATOMS), -1;
    f(a, buf[n++]);
  }
  return n;
}

}  // namespace loopclose

S_LPCON* loopConstraints(int* n) {
  *n = loopclose::NuOfCons;
  return loopclose::constr;
}

S_LPDER* loopTorsionRows(int* n) {
  *n = loopclose::NumberOfAngles;
  return loopclose::der;
}

void MakeConstr(S_AT* a, S_AT* b, double target) {
  using namespace loopclose;
  if (NuOfCons >= LPCON_MAX) return;
  S_LPCON& c = constr[NuOfCons++];
  c.ata = a;
  c.atb = b;
  c.dist = fuatdi(a, b);
  c.targ = target;
}

int NotGoodEnough() {
  using namespace loopclose;
  for (int k = 0; k < NuOfCons; k++)
    if (std::fabs(constr[k].dist - constr[k].targ) > 0.01) return 1;
  return 0;
}

double polidi(S_AT* p, S_AT* a, S_AT* b) {
  const double pa[3] = {p->x - a->x, p->y - a->y, p->z - a->z};
  const double ab[3] = {a->x - b->x, a->y - b->y, a->z - b->z};
  const double c[3] = {pa[1] * ab[2] - pa[2] * ab[1], pa[2] * ab[0] - pa[0] * ab[2], pa[0] * ab[1] - pa[1] * ab[0]};
  const double l = std::sqrt(ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
  if (!(l > 0)) return 0;
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / l;
}

double* MaVe(int n, float** m, const double* v) {
  double* r = NNEW0(double, n > 0 ? n : 1);
  if (!r) return nullptr;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) r[i] += m[i][j] * v[j];
  return r;
}

void Solve() {
  using namespace loopclose;
  const int n = NuOfCons, m = NumberOfAngles;
  if (n <= 0) return;
  double r[LPCON_MAX];
  for (int k = 0; k < n; k++) {
    r[k] = constr[k].targ - constr[k].dist;
    for (int l = 0; l < m; l++) r[k] += (der[l].at->vk->torsion - der[l].tor0) * der[l].dd[k];
  }
  float** mt = reinterpret_cast<float**>(new0_mt(n, n, sizeof(float)));
  if (!mt) return;
  for (int k = 0; k < n; k++)
    for (int j = 0; j < n; j++) {
      double s = 0;
      for (int l = 0; l < m; l++) s += der[l].dd[k] * der[l].dd[j] / (2 * der[l].wt);
      mt[k][j] = static_cast<float>(s);
    }
  double* lambda = invmat(mt, n) ? MaVe(n, mt, r) : nullptr;
  if (lambda) {
    for (int l = 0; l < m; l++) {
      double t = der[l].tor0;
      for (int k = 0; k < n; k++) t += lambda[k] * der[l].dd[k] / (2 * der[l].wt);
      der[l].at->vk->torsion = t;
    }
  }
  std::free(lambda);
  free_mt(mt);
}

double rTors(S_AT* a) {
  using namespace loopclose;
  S_AT *p, *g, *gg;
  if (!a || !a->vk || !ancestors(a, &p, &g, &gg)) return a && a->vk ? a->vk->torsion : 0;
  double bond = 0, ang = 0, tor = a->vk->torsion;
  cotoad(gg, g, p, a, &bond, &ang, &tor);
  S_AT* master = a->vk->phaseBase;
  if (a->vk->tKind == 0 && master && master != a && master->vk) {
    S_AT *mp, *mg, *mgg;
    double mt = master->vk->torsion;
    if (ancestors(master, &mp, &mg, &mgg)) cotoad(mgg, mg, mp, master, &bond, &ang, &mt);
    tor -= mt;
  }
  return tor;
}

void vkcoatl(S_AT* a) {
  if (!a || !a->vk) return vkcoat();
  S_AT* next = a->vk->orderNext;
  a->vk->orderNext = nullptr;
  vkcoat();
  a->vk->orderNext = next;
}

int StickLoop(S_AT* stop, S_AT* end) {
  using namespace loopclose;
  S_AT* B = up(end);
  S_AT* N = up(B);
  S_AT* P = up(N);
  NuOfCons = NumberOfAngles = 0;
  if (!B || !N || !P) return 0;
  // 1. Rows: the free torsions from N up the tree to the stop atom.
  for (S_AT* a = N; a && a != stop && !isRoot(a); a = up(a)) {
    if (!(a->vk->tMask & 1u) || std::strncmp(a->vk->tName, "omg", 3) == 0) continue;
    if (NumberOfAngles >= LOOP_MAX_ATOMS) {
      NumberOfAngles = 0;
      return wrer("loop too long for closure (more than %d torsions)", LOOP_MAX_ATOMS), -1;
    }
    S_LPDER& d = der[NumberOfAngles++];
    d.at = a;
    std::memset(d.dd, 0, sizeof d.dd);
    d.tor0 = a->vk->torsion;
    d.wt = 1;
  }
  // 2. Constraints: the fixed end atom and B against the moving N and P.
  MakeConstr(end, N, 2.46);
  MakeConstr(B, N, 1.45);
  MakeConstr(B, P, 2.42);
  // 3. Which torsions move the second atom of each constraint.
  for (int k = 0; k < NuOfCons; k++)
    for (S_AT* a = up(constr[k].atb); a && a != stop && !isRoot(a); a = up(a))
      if (S_LPDER* d = rowOf(a)) d->dd[k] = 1;
  // 4. Corrective steps.
  int closed = 0;
  for (int step = 0;; step++) {
    if (!NotGoodEnough()) {
      closed = 1;
      break;
    }
    for (int l = 0; l < NumberOfAngles; l++) {
      S_AT* U = up(der[l].at);
      S_AT* V = up(U);
      for (int k = 0; k < NuOfCons; k++) {
        if (der[l].dd[k] == 0) continue;
        const S_LPCON& c = constr[k];
        const double r1 = polidi(c.ata, U, V), r2 = polidi(c.atb, U, V);
        double bond = 0, ang = 0, theta = 0;
        cotoad(c.ata, V, U, c.atb, &bond, &ang, &theta);
        der[l].dd[k] = c.dist > 0 ? r2 * r1 * std::sin(theta) / c.dist : 0;
        // Keep the dependence mark of a row whose derivative vanishes now.
        if (der[l].dd[k] == 0) der[l].dd[k] = 1e-12;
      }
    }
    Solve();
    vkcoatl(N);
    for (int k = 0; k < NuOfCons; k++) constr[k].dist = fuatdi(constr[k].ata, constr[k].atb);
    if (step == 10) break;
  }
  // 5. The end atom hangs from the moved N: its torsion and the atoms
  // between B and it follow.
  end->vk->torsion = rTors(end);
  for (S_AT* a = B->next; a && a != end; a = a->next) placeFromInternal(a);
  // The atoms on B keep their places and are measured against the moved
  // N; an atom on N itself (its hydrogen) moves with N: the closure's
  // rebuild stopped at N, so its place is stale and measuring it would
  // stretch its bond.
  for (S_AT* g = N->next; g && g->re == end->re; g = g->next) {
    if (!g->vk) continue;
    S_AT* p = up(g);
    S_AT* pp = up(p);
    if (p == N && g != B) placeFromInternal(g);
    else if (p == N || pp == N || up(pp) == N) placementFromPositions(g);
  }
  return closed;
}

int SaveAtoms(S_AT* atin, S_AT* end, double (*buf)[6]) {
  return loopclose::eachSavedAtom(atin, end, buf, [](S_AT* a, double* e) {
    e[0] = a->x, e[1] = a->y, e[2] = a->z;
    e[3] = a->vk->torsion, e[4] = a->vk->angle, e[5] = a->vk->bond;
  });
}

int RestAtoms(S_AT* atin, S_AT* end, double (*buf)[6]) {
  const int n = loopclose::eachSavedAtom(atin, end, buf, [](S_AT* a, const double* e) {
    a->x = e[0], a->y = e[1], a->z = e[2];
    a->vk->torsion = e[3], a->vk->angle = e[4], a->vk->bond = e[5];
  });
  if (n >= 0 && atin && atin->re && atin->re->next && loopclose::named(atin->next, "o")) AdjustO(atin->next);
  return n;
}

int AddAtoms(S_AT* atin, S_AT* end) {
  using namespace loopclose;
  if (!atin || !atin->next || !atin->re || !atin->re->next)
    return wrer("[3655] wrong entry atom %s in %s", atin ? atin->name : "", sh->cuob ? sh->cuob->name : "");
  for (S_AT* a = atin->re->next->firstAtom; a && a != end; a = a->next) {
    if (!a->vk || named(a, "c") || named(a, "o") || named(a, "ca") || named(a, "n")) continue;
    const double t = a->vk->torsion + torsionBaseOf(a);
    a->vk->stor = std::sin(t);
    a->vk->ctor = std::cos(t);
    placeFromInternal(a);
  }
  if (S_AT* two = after(end, 2)) placementFromPositions(two);
  return 1;
}

void AdjustO(S_AT* o) {
  using namespace loopclose;
  if (!o || !o->vk) return;
  o->vk->torsion = 3.1415926535897403;
  S_AT* master = o->vk->phaseBase;
  double t = o->vk->torsion;
  if (o->vk->tKind == 1) {
    o->vk->stor = 5.2969080652072186e-14;
    o->vk->ctor = -1.0;
  } else {
    if (master && master->vk) t += master->vk->torsion;
    o->vk->stor = std::sin(t);
    o->vk->ctor = std::cos(t);
  }
  placeFromInternal(o);
}

int LoopAtomSel(S_AT* end, S_AT* atin) {
  using namespace loopclose;
  S_LOOPTAB* t = loopTable();
  if (!t || !sh->cuob) return -1;
  const int slot = privateSlot(&t->slLoop);
  if (slot < 0) return -1;
  const uint32_t bit = 1u << slot;
  for (S_AT* a = up(end); a && a != atin && !isRoot(a); a = up(a)) a->selMask |= bit;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if ((named(a, "cb") || named(a, "o")) && up(a) && (up(a)->selMask & bit)) a->selMask |= bit;
  return slot;
}

namespace loopclose {

// The private slot *slot of the loop table, cleared, with a and the atoms
// `first` and `second` places after a's bond atom in the atom chain
// marked (0: no atom). The slot, or -1.
int markTorsionAtoms(int S_LOOPTAB::*slot, S_AT* a, int first, int second) {
  S_LOOPTAB* t = loopTable();
  if (!t || !a) return -1;
  const int k = privateSlot(&(t->*slot));
  if (k < 0) return -1;
  const uint32_t bit = 1u << k;
  a->selMask |= bit;
  for (int n : {first, second})
    if (S_AT* b = n > 0 ? after(up(a), n) : nullptr) b->selMask |= bit;
  return k;
}

}  // namespace loopclose

int PhiAtomSel(S_AT* a) { return loopclose::markTorsionAtoms(&S_LOOPTAB::slPhi, a, 2, 0); }

int PsiAtomSel(S_AT* a) { return loopclose::markTorsionAtoms(&S_LOOPTAB::slPsi, a, 1, 4); }

// ---- measurement, energies and the Monte Carlo refinement

namespace loopclose {

// Flag pops of unfixAll's push over the current object's atoms; bit 0 of
// the selection mask set (ReStGeom's first half).
void popFlags() {
  S_AT* last = nullptr;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    last = a;
    if (!a->vk) continue;
    a->vk->tMask >>= 1;
    a->vk->aMask >>= 1;
    a->vk->bMask >>= 1;
    a->selMask |= 1u;
  }
  // The terminal O's torsion stays free.
  if (last && last->vk && named(last, "o")) last->vk->tMask |= 1u;
}

// The loop's save buffer of LOOP_MAX_ATOMS entries.
struct Buffer {
  double v[LOOP_MAX_ATOMS][6];
};

bool verbose() { return settingOn("l_info"); }

// The atom that hangs from the loop's end beyond it (the N two places
// after the end atom) measured again after the loop was restored: its
// torsion was taken against the rejected loop and would move the chain
// beyond at the next rebuild.
void remeasureAfter(S_AT* end) {
  if (S_AT* two = after(end, 2)) placementFromPositions(two);
}

void redraw() {
  if (!sh->graphicsActive) return;
  compileLists(0x20000, 0);
  vkRedraw(0);
}

}  // namespace loopclose

double Tors(S_AT* a) {
  using namespace loopclose;
  S_AT *p, *g, *gg;
  if (!a || !a->vk || !ancestors(a, &p, &g, &gg)) return 0;
  double bond = a->vk->bond, ang = a->vk->angle, tor = a->vk->torsion;
  cotoad(gg, g, p, a, &bond, &ang, &tor);
  if (std::fabs(bond - a->vk->bond) > 0.01) {
    a->vk->bond = bond;
    if (verbose()) wrou("bl--- %2d %3s %2s \n", a->re->number, a->re->rety ? a->re->rety->name : "", a->name);
  }
  if (std::fabs(ang - a->vk->angle) > 0.01) {
    a->vk->angle = ang;
    if (verbose()) wrou("ap-- %2d %3s %2s \n", a->re->number, a->re->rety ? a->re->rety->name : "", a->name);
  }
  return tor * 57.29577951308232;
}

void AllTors() {
  using namespace loopclose;
  if (!sh->cuob) return;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!a->vk) continue;
    const double stored = a->vk->torsion * 57.29577951308232;
    const double measured = rTors(a) * 57.29577951308232;
    const double d = std::fabs(stored - measured);
    if (!(d > 0.1 && d < 359.9)) continue;
    if (verbose()) {
      wrou(" %2d %3s %2s | %4s  %d ", a->re->number, a->re->rety ? a->re->rety->name : "", a->name, a->vk->tName,
           static_cast<int>(a->vk->tMask));
      wrou(" %-5.0f   %-5.0f \n", stored, measured);
    }
    a->vk->torsion = rTors(a);
  }
}

int ReStGeom() {
  using namespace loopclose;
  if (!sh->cuob) return 0;
  popFlags();
  return vkge();
}

double LoEn() {
  fugd();
  return sh->terms[TM_VW].val + sh->terms[TM_14].val + sh->terms[TM_GC].val;
}

double LoopEnEst(S_AT* end, S_AT* atin) {
  const int k = RecognizeLoop(end, atin);
  if (k < 0) return 100.0;
  S_VAMP* box = loopMap(k);
  S_GRTERM* gt = grTermTable();
  const int slot = LoopAtomSel(end, atin);
  if (!gt || slot < 0) return 100.0;
  pushTerms(sh->terms);
  for (int i = 0; i < TERMS_SWITCHED; i++) sh->terms[i].active = 0;
  const int slat1 = sh->slat1;
  S_VAMP* map = gt[GR_GC].maps[0];
  sh->slat1 = slot;
  sh->terms[TM_GC].active = 1;
  gt[GR_GC].maps[0] = box;
  const double e = box ? fugdGrid(0) : 100.0;
  gt[GR_GC].maps[0] = map;
  sh->slat1 = slat1;
  popTerms(sh->terms);
  return e;
}

int ShakeLoop(int loop, int steps) {
  using namespace loopclose;
  if (!sh->cuob || loop < 0 || loop >= NumberOfLoops()) return 0;
  S_LOOP* lp = &loopArray()[loop];
  S_AT* cin = lp->atin;
  S_AT* cout = lp->atout;
  int saved = 0;
  if (!ppslfx(&saved, 0)) return 0;
  S_GRTERM* gt = grTermTable();
  const int slot = LoopAtomSel(cout, cin);
  if (!gt || slot < 0) return rrolfx(saved), 0;
  sh->slat1 = sh->slat2 = slot;
  pushTerms(sh->terms);
  for (int i = 0; i < TERMS_SWITCHED; i++) sh->terms[i].active = 0;
  S_VAMP* box = loopMap(loop);
  S_VAMP* gcMap = gt[GR_GC].maps[0];
  gt[GR_GC].maps[0] = box;
  sh->terms[TM_VW].active = sh->terms[TM_14].active = 1;
  if (!mksfli(slot, slot, KF_mute)) {
    popTerms(sh->terms);
    gt[GR_GC].maps[0] = gcMap;
    return rrolfx(saved), 0;
  }
  sh->terms[TM_GC].active = box != nullptr;
  // A last residue of proline ends the loop at the atom before it.
  S_AT* end = cout;
  if (cout->re->rety && std::strncmp(cout->re->rety->name, "pro", 3) == 0 && cout->re->firstAtom)
    end = up(cout->re->firstAtom);
  // Moves: the first atom of each residue after C-in's and its bond atom.
  std::vector<S_AT*> moves;
  for (S_RE* r = cin->re->next; r && r->firstAtom; r = r->next) {
    S_AT* A = r->firstAtom;
    S_AT* P = up(A);
    if (!P || P == end) break;
    moves.push_back(P);
    moves.push_back(A);
    if (r == cout->re) break;
  }
  if (moves.size() < 8) {
    wrou("not enough angles for closure!\n");
    popTerms(sh->terms);
    gt[GR_GC].maps[0] = gcMap;
    return rrolfx(saved), 0;
  }
  // Moves are drawn from entries 1 to size - 7; "phip" torsions are drawn
  // again, so at least one other must be there.
  bool drawable = false;
  for (size_t i = 1; i + 7 <= moves.size(); i++) drawable = drawable || std::strcmp(moves[i]->vk->tName, "phip") != 0;
  Buffer* cur = NEW(Buffer);
  Buffer* best = NEW(Buffer);
  if (!cur || !best) {
    std::free(cur);
    std::free(best);
    popTerms(sh->terms);
    gt[GR_GC].maps[0] = gcMap;
    return rrolfx(saved), 0;
  }
  int ok = SaveAtoms(cin, end, cur->v) >= 0 && SaveAtoms(cin, end, best->v) >= 0;
  double ecur = LoEn(), emin = ecur;
  redraw();
  if (ok && verbose()) wrou(" %5.1f   En %8.2f\n", end->vk->torsion * 57.29577951308232, ecur);
  const int entries = static_cast<int>(moves.size());
  int accepted = 0;
  for (int step = 0; ok && drawable && step < steps && !sh->interruptRequest; step++) {
    S_AT* m = moves[static_cast<size_t>(1 + static_cast<int>(std::floor(dbrnnu(0, 1) * (entries - 7))))];
    if (std::strcmp(m->vk->tName, "phip") == 0) {
      step--;
      continue;
    }
    const double old = m->vk->torsion;
    m->vk->torsion += dbrnnu(-6, 6) / 57.29577951308232;
    vkcoatl(up(up(end)));
    unfixAll(sh->cuob);
    vkge();
    S_RE* next = m->re->next;
    S_AT* stop = next && next->firstAtom ? up(next->firstAtom) : nullptr;
    const int closed = StickLoop(stop, end);
    if (closed != 1) {
      m->vk->torsion = old;
      RestAtoms(cin, end, cur->v);
      remeasureAfter(end);
      ReStGeom();
      ecur = LoEn();
      if (verbose()) wrou(" Rejected because of wrong closure\n");
      continue;
    }
    AddAtoms(cin, end);
    ReStGeom();
    const double enew = LoEn();
    if (verbose()) {
      wrou("%3d%c/%s(%s) ", m->re->number, m->re->ins ? m->re->ins : ' ', m->name, m->vk->tName);
      wrou(" %8.1f En %8.2f  Old %8.2f) (Min %8.2f)", m->vk->torsion * 57.29577951308232, enew, ecur, emin);
    }
    bool take = enew < ecur;
    if (take && enew < emin) {
      SaveAtoms(cin, end, best->v);
      emin = enew;
    }
    if (!take) take = std::exp((ecur - enew) * 1.678) >= dbrnnu(0, 1);
    if (take) {
      SaveAtoms(cin, end, cur->v);
      if (verbose()) wrou(" Accepted \n");
      accepted++;
      redraw();
      ecur = enew;
    } else {
      m->vk->torsion = old;
      RestAtoms(cin, end, cur->v);
      remeasureAfter(end);
      ecur = LoEn();
      if (verbose()) wrou(" Rejected \n");
    }
  }
  if (ok) {
    unfixAll(sh->cuob);
    vkge();
    RestAtoms(cin, end, best->v);
    placementFromPositions(end);
    if (S_AT* two = after(end, 2)) placementFromPositions(two);
    AddAtoms(cin, end);
    ReStGeom();
    if (verbose()) {
      wrou("MinEn %8.2f   \n", emin);
      wrou("AcceptRat %8.5f   \n", steps > 0 ? static_cast<double>(accepted) / steps : 0.0);
    }
    redraw();
  }
  std::free(cur);
  std::free(best);
  popTerms(sh->terms);
  gt[GR_GC].maps[0] = gcMap;
  rrolfx(saved);
  return ok;
}

int LoopEnergy_MC() {
  const int k = gecmii(0);
  const int n = NumberOfLoops();
  if (k < 1 || k > n) {
    wrou(" Number of Loops: %d Select 1...%d\n", n, n);
    return 1;
  }
  return ShakeLoop(k - 1, 30 * loopArray()[k - 1].nres);
}
