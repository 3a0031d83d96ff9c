// The energy evaluation of the current object (fugd): the atom pass of
// pairterms.cpp over the tree order, the bonded and variable terms, the
// sums per rigid body and their conversion into derivatives of the free
// torsions, angles and bonds (convertg2Gf2F), and the term table's totals.
#include <cstring>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/pairterms.h"
#include "engine/maps/densityfit.h"  // fugdDensity
#include "engine/maps/xrayterm.h"   // fugdXray
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM

namespace energy {

inline S_RB* bodyOf(const S_AT* a) { return static_cast<S_RB*>(a->vk->varEntry); }


int bodyCount() {
  int n = 0;
  while (sh->rbli && n < sh->nrb && sh->rbli[n].first) n++;
  return n;
}

void addSums(S_RB* to, const S_RB* from) {
  for (int k = 0; k < 3; k++) {
    to->trq[k] += from->trq[k];
    to->grd[k] += from->grd[k];
  }
}

// dE/d(rotation about axis e through point P) of the body's sums.
double rotation(const double e[3], const S_AT* P, const S_RB* b) {
  const double ex = e[1] * P->z - e[2] * P->y, ey = e[2] * P->x - e[0] * P->z, ez = e[0] * P->y - e[1] * P->x;
  return -(e[0] * b->trq[0] + e[1] * b->trq[1] + e[2] * b->trq[2] + ex * b->grd[0] + ey * b->grd[1] +
           ez * b->grd[2]);
}

bool anyFree(const S_VK* v) { return ((v->tMask | v->aMask | v->bMask) & 1u) != 0; }

inline bool on(int t) { return sh->terms[t].active != 0; }

// The body sums of every atom whose gradient is set.
void sumBodies(S_AT* head) {
  for (S_AT* a = head; a; a = a->vk->orderNext) {
    const double* g = a->vk->grad;
    if (g[0] == 0 && g[1] == 0 && g[2] == 0) continue;
    S_RB* b = bodyOf(a);
    if (!b) continue;
    for (int k = 0; k < 3; k++) b->grd[k] += g[k];
    b->trq[0] -= a->y * g[2] - a->z * g[1];
    b->trq[1] -= a->z * g[0] - a->x * g[2];
    b->trq[2] -= a->x * g[1] - a->y * g[0];
  }
}

}  // namespace energy

void convertg2Gf2F() {
  const int n = energy::bodyCount();
  S_RB* rb = sh->rbli;
  for (int k = n - 1; k >= 1; k--) {
    S_AT* p = rb[k].first->vk->parent;
    if (p && p->vk && energy::bodyOf(p)) energy::addSums(energy::bodyOf(p), &rb[k]);
  }
  for (int k = 1; k < n; k++) {
    S_AT* A = rb[k].first;
    S_VK* v = A->vk;
    S_AT* P = v->parent;
    if (!P || !P->vk) continue;
    if ((v->tMask & 1u) && v->tKind == 0) rb[k].place[0] = energy::rotation(P->vk->bdir, P, &rb[k]);
    if (v->aMask & 1u) rb[k].place[1] = energy::rotation(v->norm, P, &rb[k]);
    if (v->bMask & 1u)
      rb[k].place[2] = v->bdir[0] * rb[k].grd[0] + v->bdir[1] * rb[k].grd[1] + v->bdir[2] * rb[k].grd[2];
  }
  // A phase angle's subtree turns with its master's torsion too.
  for (int k = n - 1; k >= 1; k--) {
    S_VK* v = rb[k].first->vk;
    S_AT* m = v->phaseBase;
    if (v->tKind != 0 || !m || !m->vk || !(m->vk->tMask & 1u) || energy::bodyOf(m) == &rb[k]) continue;
    energy::addSums(energy::bodyOf(m), &rb[k]);
  }
  for (int k = 1; k < n; k++) {
    S_AT* A = rb[k].first;
    S_AT* X = energy::anyFree(A->vk) ? A : A->vk->phaseBase;
    if (!X || !X->vk) continue;
    S_VK* x = X->vk;
    S_AT* P = x->parent;
    if (!(x->tMask & 1u) || energy::bodyOf(X) != &rb[k] || x->tKind == 0 || !P || !P->vk) continue;
    rb[k].place[0] = energy::rotation(P->vk->bdir, P, &rb[k]);
  }
}

double fugd() {
  S_TERM* t = sh->terms;
  S_FGPASS p;
  fgsetup(&p);
  S_OB* ob = sh->cuob;
  const bool tree = ob && ob->type == 0 && sh->rbli && sh->rbob == ob;
  S_AT* first = ob ? obFirstAtom(ob) : nullptr;
  fgclear(&p, first, tree);
  const double G = fugdGrid(0);
  fugdDensity();
  fugdXray();
  // The extra charge sites of vekff belong to the object model; vekff
  // electrostatics run without them.
  S_AT* head = tree ? fgTreeHead(first) : nullptr;
  if (p.vw || p.l14 || p.el || p.hb || p.mf || p.cn || p.ss || p.tz || p.ts)
    for (S_AT* a = head; a; a = a->vk->orderNext) fgatom(&p, a);
  double bs = 0, bb = 0, to = 0, af = 0;
  const double dp = fgafter(&p, &bs, &bb, &to, &af);
  if (tree) {
    energy::sumBodies(head);
    convertg2Gf2F();
  }
  fgfinish(&p, ob, G, dp, bs, bb, to, af);
  return t[TM_FUNC].val;
}
