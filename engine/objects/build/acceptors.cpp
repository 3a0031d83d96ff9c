// The lone-pair rule of hydrogen-bond acceptors and the pseudo-atoms built
// from it (see acceptors.h). A neighbour counts when it is real and present
// (slot 0); the cases follow the atom's name (n, o, s), its coordination
// and its MMFF type.
#include "engine/objects/build/acceptors.h"

#include <cmath>
#include <initializer_list>

#include "engine/objects/build/buildcmd.h"  // buildSyntax
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/insertatoms.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objdelete.h"  // atomsChanged
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"  // KF_stack
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace acceptors {

const double kDeg = M_PI / 180;

bool usable(const S_AT* a) { return a && !isVirtual(a) && (a->selMask & 1u); }
int mmffType(const S_AT* a) { return a->code ? a->code->mmffType : 0; }
// The first usable neighbour of x other than not1 and not2.
S_AT* usableNeighbour(const S_AT* x, const S_AT* not1, const S_AT* not2) {
  for (int i = 0; x->nb && x->nb[i]; ++i)
    if (x->nb[i] != not1 && x->nb[i] != not2 && usable(x->nb[i])) return x->nb[i];
  return nullptr;
}
S_AT* treeParent(const S_AT* a) { return a->vk ? a->vk->parent : nullptr; }
// The coordination number: bonded atoms that are not virtual, so that
// pseudo-atoms bonded earlier do not change it.
int coordination(const S_AT* a) { return n_neib(a); }

int strange(const char* kind, int number, const S_AT* a) {
  if (settingOn("l_warn")) wrwarn(" Warning> [%d] strange %s %s, no acceptor centers built\n", number, kind, atst(a));
  return 0;
}

int nitrogen(S_AT* a, double* angle, double* step, S_AT** r1, S_AT** r2) {
  S_AT* n1 = usableNeighbour(a, nullptr, nullptr);
  if (!n1) return strange("nitrogen", 74, a);
  const int crd = coordination(a);
  if (mmffType(a) == 8) {
    S_AT* n2 = usableNeighbour(a, n1, nullptr);
    S_AT* n3 = n2 ? usableNeighbour(a, n1, n2) : nullptr;
    if (!n3) return strange("nitrogen", 74, a);
    const double p[3] = {n1->x - a->x, n1->y - a->y, n1->z - a->z};
    const double q[3] = {n2->x - a->x, n2->y - a->y, n2->z - a->z};
    const double t = (n3->x - a->x) * (p[1] * q[2] - p[2] * q[1]) + (n3->y - a->y) * (p[2] * q[0] - p[0] * q[2]) +
                     (n3->z - a->z) * (p[0] * q[1] - p[1] * q[0]);
    *angle = 109 * kDeg, *step = (t > 0 ? 120 : -120) * kDeg, *r1 = n1, *r2 = n2;
    return 1;
  }
  if (crd == 2) {
    S_AT* n2 = usableNeighbour(a, n1, nullptr);
    if (!n2) return strange("nitrogen", 75, a);
    *r1 = n1, *r2 = n2;
    return 1;
  }
  if (crd == 1) {
    S_AT* n2 = usableNeighbour(n1, a, nullptr);
    if (!n2) return strange("nitrogen", 76, a);
    *angle = 179 * kDeg, *r1 = n1, *r2 = n2;
    return 1;
  }
  return 0;
}

int oxygen(S_AT* a, double* angle, double* step, S_AT** r1, S_AT** r2) {
  const int crd = coordination(a);
  if (crd == 1) {
    S_AT* n1 = usableNeighbour(a, nullptr, nullptr);
    if (!n1) return strange("oxygen", 70, a);
    S_AT* p = treeParent(n1);
    S_AT* n2 = p && p != a && usable(p) ? p : usableNeighbour(n1, a, nullptr);
    if (!n2) return strange("oxygen", 71, a);
    *r1 = n1, *r2 = n2;
    if (mmffType(n1) == 18 || mmffType(n1) == 25) {
      *step = 120 * kDeg;
      return 3;
    }
    if (atomCode(a) == 81) *angle = 140 * kDeg;
    return 2;
  }
  // Without the MMFF equivalence table the ether and hydroxyl class is
  // taken from the atom's own MMFF type.
  const int t = mmffType(a);
  if (!(t == 6 || t == 70 || t == 62 || atomCode(a) == 252)) return 0;
  S_AT* n1 = nullptr;
  for (int i = 0; a->nb && a->nb[i] && !n1; ++i)
    if (coordination(a->nb[i]) == 3) n1 = a->nb[i];
  int c = 1;
  if (!n1) {
    S_AT* p = treeParent(a);
    n1 = usable(p) ? p : usableNeighbour(a, nullptr, nullptr);
    *angle = 109 * kDeg, *step = 120 * kDeg, c = 2;
  }
  if (!n1) return strange("oxygen", 72, a);
  S_AT* n2 = usableNeighbour(a, n1, nullptr);
  if (!n2) return strange("oxygen", 73, a);
  *r1 = n1, *r2 = n2;
  return c;
}

}  // namespace acceptors

int calcAcceptorParams(S_AT_* atom, double* angle, double* step, S_AT_** ref1, S_AT_** ref2) {
  using namespace acceptors;
  *angle = 120 * kDeg, *step = M_PI, *ref1 = *ref2 = nullptr;
  if (!atom) return 0;
  switch (atom->name[0]) {
    case 'n': return nitrogen(atom, angle, step, ref1, ref2);
    case 'o':
    case 's': return oxygen(atom, angle, step, ref1, ref2);
    default: return 0;
  }
}

namespace acceptors {

const double kLonePair = 1.7;  // Angstrom from the acceptor
const int kPseudoCode = 310;   // the acceptor pseudo-atom's atom code

bool collinear(const S_AT* a, const S_AT* b, const S_AT* c) {
  const double u[3] = {a->x - b->x, a->y - b->y, a->z - b->z};
  const double v[3] = {c->x - b->x, c->y - b->y, c->z - b->z};
  const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2], vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  return w[0] * w[0] + w[1] * w[1] + w[2] * w[2] <= 1e-8 * uu * vv;
}

// Places d at 1.7 A from c, angle alpha from b and torsion tau about b-c
// against a; where a, b and c lie in a line the torsion means nothing and
// d goes straight on from b through c, bent by the angle alone.
void place(const S_AT* a, const S_AT* b, const S_AT* c, S_AT* d, double tau, double alpha) {
  if (a && !collinear(a, b, c) && aftoco(a, b, c, d, 0, tau, alpha, kLonePair)) return;
  double u[3] = {c->x - b->x, c->y - b->y, c->z - b->z};
  const double l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  if (l > 0) u[0] /= l, u[1] /= l, u[2] /= l;
  else u[0] = 1;
  // A unit vector across u.
  double q[3] = {-u[1], u[0], 0};
  if (std::fabs(u[2]) > 0.9) q[0] = 0, q[1] = -u[2], q[2] = u[1];
  const double lq = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  const double along = -std::cos(alpha), across = std::sin(alpha) / lq;
  d->x = c->x + kLonePair * (along * u[0] + across * q[0]);
  d->y = c->y + kLonePair * (along * u[1] + across * q[1]);
  d->z = c->z + kLonePair * (along * u[2] + across * q[2]);
}

// The pseudo-atoms v[0..c-1] of a tree atom a with tree parent p; s is the
// atom that followed a before the insertion.
void intoTree(S_AT* a, S_AT* p, S_AT* s, S_AT** v, int c, double alpha, double tau, S_AT* r1) {
  S_AT* t = s && s->vk ? s->vk->phaseBase : nullptr;
  S_AT* m = t && t->vk && t->vk->parent == a ? t : v[0];
  S_AT* pp = p && p->vk ? p->vk->parent : nullptr;
  for (int i = 0; i < c; i++) {
    S_VK* k = v[i]->vk;
    k->bond = kLonePair;
    if (r1 == p) {
      k->angle = alpha;
      k->phaseBase = m;
      k->torsion = i * tau;
      if (v[i] == m) {
        k->tName[0] = 't';
        k->tKind = 1;
        double bond = 0, angle = 0, tor = 0;
        if (a->vk->c2 && a->vk->c2[0] && pp && cotoad(pp, p, a, a->vk->c2[0], &bond, &angle, &tor))
          k->torsion = tor + tau;
      } else {
        k->tKind = 0;
        k->torsion = (m == v[0] ? i : i + 1) * tau;
      }
    } else {
      // Hung from the tree parent, placed against the first reference.
      S_AT* r1t = r1->vk ? r1->vk->phaseBase : nullptr;
      k->phaseBase = r1t;
      S_AT* ref = r1->next && r1->next->vk ? r1->next->vk->phaseBase : p;
      place(ref, r1, a, v[i], i * tau, alpha);
      if (pp) cotoad(pp, p, a, v[i], &k->bond, &k->angle, &k->torsion);
      if (r1t && r1t->vk) k->torsion -= r1t->vk->torsion;
      k->tKind = 0;
    }
  }
}

}  // namespace acceptors

int mkAcceptor(S_AT* a) {
  using namespace acceptors;
  double alpha = 0, tau = 0;
  S_AT *r1 = nullptr, *r2 = nullptr;
  const int c = a ? calcAcceptorParams(a, &alpha, &tau, &r1, &r2) : 0;
  if (c <= 0) return 0;
  S_AT* s = a->next;
  if (!insertAtoms(c, a, "vb")) return 0;
  S_AT* v[3];
  S_AT* x = a->next;
  for (int i = 0; i < c; i++, x = x->next) {
    v[i] = x;
    x->code = &sh->atomCodes[kPseudoCode];
  }
  const S_OB* ob = a->re && a->re->ml ? a->re->ml->ob : nullptr;
  if (ob && ob->type == 0 && a->vk) {
    intoTree(a, a->vk->parent, s, v, c, alpha, tau, r1);
  } else {
    // Placed by the rule's angle from the first reference and torsion
    // steps against the second (the siblings' phases of a tree atom), and
    // bonded like a direction atom.
    for (int i = 0; i < c; i++) {
      place(r2, r1, a, v[i], (i + 1) * tau, alpha);
      mkDtBond(a, v[i], 1, nullptr, 0);
    }
    wrou(" converted %d \n", c);
  }
  return c;
}

int vkMkAcceptor() {
  S_OB* ob = sh->firstObject ? sh->cuob : nullptr;
  if (!ob) return wrer(" no object found. %s", buildSyntax());
  int n = 0;
  for (S_AT* x = obFirstAtom(ob); x;) {
    S_AT* next = x->next;
    if (x->name[0] == 'n' || x->name[0] == 'o' || x->name[0] == 's') n += mkAcceptor(x);
    x = next;
  }
  if (ob->type == 0) {
    // Every variable free for one placement of the new atoms, then the
    // saved state back.
    for (S_AT* x = obFirstAtom(ob); x; x = x->next) {
      x->selMask |= 1u;
      if (S_VK* k = x->vk)
        for (uint32_t* m : {&k->tMask, &k->aMask, &k->bMask}) *m = (*m & 1u) ? 3u : 1u;
    }
    int ok = vkge();
    if (ok) vkcoat();
    for (S_AT* x = obFirstAtom(ob); x; x = x->next)
      if (S_VK* k = x->vk)
        for (uint32_t* m : {&k->tMask, &k->aMask, &k->bMask}) *m >>= 1;
    if (!ok || !vkge()) return 0;
  }
  atomsChanged(obFirstAtom(ob), ob, KF_stack);
  wrou(" Info> %d HB acceptor pseudo-atom(s) built\n", n);
  return 1;
}
