// Energies and derivatives on internal variables outside the force-field
// terms: the variable restraints of the current object with the MMFF94
// chirality restraint (opvars), and the fold of tied and dependent
// variables' derivatives onto their masters (opdeva).
#include <cmath>

#include "engine/forcefield/energy/energy.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace varterms {

const double kTwoPi = 2 * M_PI;
const double kChiralReach = 2.0943951023931953;  // 120 degrees
// A crystal-cell group ties at most this many positions.
const int kCellPositions = 80;

inline S_RB* bodyOf(const S_AT* a) { return a && a->vk ? static_cast<S_RB*>(a->vk->varEntry) : nullptr; }

// The derivative slot of an atom's free variable of kind k (0 torsion,
// 1 angle, 2 bond), null when the variable is not free or its body's
// slot belongs to another variable.
double* derivative(const S_AT* a, int k) {
  if (!a || !a->vk || !varFree(a, k)) return nullptr;
  S_RB* rb = bodyOf(a);
  if (!rb || !rb->first) return nullptr;
  // A torsion master shares the body of its phase angle's atom.
  if (rb->first != a && !(k == 0 && rb->first->vk && rb->first->vk->phaseBase == a)) return nullptr;
  return &rb->place[k];
}

// The MMFF94 chirality restraint of a phase angle at a labelled centre.
double chirality(uint32_t mask, double weight) {
  double e = 0;
  const bool bug = settingOn("l_bug");
  for (S_RB* rb = sh->rbli + 1; rb->first; rb++) {
    S_AT* a = rb->first;
    S_VK* v = a->vk;
    if (!v || !(a->selMask & mask) || v->tKind != 0 || !(v->tMask & 1)) continue;
    S_AT* b = v->parent;
    if (!b || !b->vk) continue;
    const int label = b->stereo & 3;
    if (label != 1 && label != 2) continue;
    // Positions among the centre's real selected neighbours, from 1.
    int na = 0, nt = 0, nb = 0, k = 0;
    for (S_AT** p = b->nb; p && *p; p++) {
      S_AT* x = *p;
      if (isVirtual(x) || !(x->selMask & 1)) continue;
      k++;
      if (bug) wrou(">> %s\n", atst(x));
      if (x == a) na = k;
      if (x == v->phaseBase) nt = k;
      if (x == b->vk->parent) nb = k;
    }
    if (!na || !nt || !nb) {
      if (settingOn("l_warn")) wrwarn(" Warning> strange chiral center %s, skipping\n", atst(b));
      continue;
    }
    double s = (nb - nt) * (nt - na) * (na - nb) > 0 ? 1 : -1;
    if (!((na + nt + nb) % 2)) s = -s;
    if (label == 2) s = -s;
    if (!(b->stereo & 4)) s = -s;
    double x = s * v->torsion + M_PI / 2;
    x -= kTwoPi * std::rint(x / kTwoPi);
    if (x > -kChiralReach && x < kChiralReach) {
      e += weight / 2 * (1 + std::cos(1.5 * x));
      rb->place[0] += -0.75 * s * weight * std::sin(1.5 * x);
    }
    if (v->aMask & 1) {
      x = v->angle + M_PI / 2;
      x -= kTwoPi * std::rint(x / kTwoPi);
      if (x > -kChiralReach && x < kChiralReach) {
        e += weight / 2 * (1 + std::cos(1.5 * x));
        rb->place[1] += -0.75 * weight * std::sin(1.5 * x);
      }
    }
  }
  return e;
}

// Deviation of a restrained variable from its target: torsions within
// their period, angles within a turn.
double deviation(const S_ON& on) {
  const S_VK* v = on.atom->vk;
  if (on.kind == 0) {
    double period = v->tKind > 1 ? kTwoPi / v->tKind : kTwoPi;
    return std::remainder(v->torsion - on.centre, period);
  }
  if (on.kind == 1) return std::remainder(v->angle - on.centre, kTwoPi);
  // Signed, so that its derivative points the right way (D uses its square).
  return v->bond - on.centre;
}

double smoothRestraint(const S_RS& r, uint32_t mask, double weight) {
  double d = 0;
  for (const S_ON* on = r.on; on->atom; on++) {
    if (!on->atom->vk || !varFree(on->atom, on->kind)) return 0;
    double x = deviation(*on);
    d += on->inv2 * x * x;
  }
  if (d >= 1) return 0;
  if (d <= r.w2) return weight * r.e;
  // The wall r (D - 1)^2 (D - q) meets e with zero slope at D = w^2.
  const double g = 2 * weight * r.r * (d - 1) * (2 * (d - r.q) + (d - 1));
  for (const S_ON* on = r.on; on->atom; on++) {
    if (!(on->atom->selMask & mask)) continue;
    if (double* p = derivative(on->atom, on->kind)) *p += deviation(*on) * g * on->inv2;
  }
  return weight * r.r * (d - 1) * (d - 1) * (d - r.q);
}

double exactRestraint(const S_RS& r, double weight) {
  for (const S_ON* on = r.on; on->atom; on++) {
    if (!on->atom->vk) return 0;
    if (*varValue(on->atom, on->kind) != on->centre) return 0;
  }
  return weight * r.e;
}

// Sums the members' derivatives of kind k into the leader's.
void foldPlain(const S_EQGR* g) {
  double* lead = derivative(g->members[0], g->kind);
  for (int j = 1; g->members[j]; j++) {
    double* p = derivative(g->members[j], g->kind);
    if (!p || p == lead) continue;
    if (lead) *lead += *p;
    *p = 0;
  }
}

// A tabulated dependence: the leader's own energy and the dependents'
// derivatives carried onto the leader through the tabulated slopes.
double foldCoupling(const S_EQGR* g) {
  if (g->relation >= sh->neqCouplings || !sh->eqCouplings) return 0;
  const S_EQCP* cp = sh->eqCouplings[g->relation];
  if (!cp || cp->n < 2 || !cp->coef || !cp->kinds || !(cp->period != 0.0)) return 0;
  S_AT* lead = g->members[0];
  if (!lead->vk) return 0;
  const double per = cp->period;
  const double x = std::remainder(*varValue(lead, g->kind) - per / 2.0, per);
  const double u = (cp->n - 1) * (x / per + 0.5);
  int i = static_cast<int>(std::floor(u));
  if (i < 0) i = 0;
  if (i > cp->n - 1) i = cp->n - 1;
  const double t = u - i, scale = (cp->n - 1) / per;
  auto slope = [&](int j) {
    const float* c = cp->coef + (static_cast<long>(j) * cp->n + i) * 6;
    return ((c[4] * t + c[5]) * t + c[2]) * scale;
  };
  const float* c0 = cp->coef + static_cast<long>(i) * 6;
  double e = ((c0[0] * t + c0[1]) * t + c0[2]) * t + c0[3];
  double sum = slope(0);
  for (int j = 1; g->members[j] && j < cp->nMembers; j++) {
    double* p = derivative(g->members[j], cp->kinds[j]);
    if (!p) continue;
    sum += *p * slope(j);
    *p = 0;
  }
  if (double* p = derivative(lead, g->kind)) *p += sum;
  return e;
}

// The crystal cell: the three leaders hold the cell edges and every
// later member's variables are made from them, so the later members'
// derivatives are not free directions of their own and are cleared.
void foldCell(const S_EQGR* g) {
  int n = eqMemberCount(g);
  if (n > kCellPositions) n = kCellPositions;
  for (int j = n - 1; j >= 3; j--)
    for (int k = 0; k < 3; k++)
      if (double* p = derivative(g->members[j], k)) *p = 0;
}

}  // namespace varterms

double opvars(uint32_t mask) {
  using namespace varterms;
  S_OB* ob = sh->cuob;
  if (!ob || !sh->rbli) return 0;
  double e = 0;
  if (settingChoice("ffMethod", 0) == 1) e += chirality(mask, settingReal("rsChiralWeight", 0));
  const double weight = settingReal("rsWeight", 1);
  for (const S_RS* r = ob->rs; r && r->on; r++) {
    if (r->kind == 0) e += smoothRestraint(*r, mask, weight);
    else if (r->kind == 2) e += exactRestraint(*r, weight);
  }
  return e;
}

double opdeva() {
  using namespace varterms;
  if (!sh->cuob || !sh->rbli) return 0;
  double e = 0;
  for (S_EQGR* g = eqGroupsOf(sh->cuob); g; g = g->next) {
    if (!g->members || !g->members[0]) continue;
    if (g->relation == EQ_PLAIN) foldPlain(g);
    else if (g->relation > 0) e += foldCoupling(g);
    else if (g->relation == EQ_CELL) foldCell(g);
  }
  return e;
}
