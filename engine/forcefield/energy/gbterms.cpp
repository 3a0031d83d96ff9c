// Electrostatic terms evaluated outside the pair pass: the generalized-Born
// energy over the electrostatic neighbour runs with the Born self energies
// (opelBorn), and the energy of the dipole moment of a crystal cell
// (opxrdp). Gradients go to S_VK::grad.
#include <cmath>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/pairlists.h"  // bornSlots
#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"


namespace gbterms {

const double kCoulomb = 332.0;

inline bool takesPart(const S_AT* a) { return a->vk && !isVirtual(a) && (a->selMask & 1); }

inline bool inList(S_AT* const* list, const S_AT* a) {
  for (; list && *list; list++)
    if (*list == a) return true;
  return false;
}

// The softened distance of a close pair of opposite charges and the factor
// of its gradient (s^2 r'/r); r' = r and factor 1 otherwise.
double contactDistance(const S_AT* i, const S_AT* j, double qq, double r, double* factor) {
  *factor = 1;
  if (r > 1.65 || qq >= 0 || i->vk->parent == j || j->vk->parent == i) return r;
  double a = 1.6, b = 1.7;
  if (inList(i->vk->c2, j)) {
    if (r > 0.5) return r;
    a = 0.45, b = 0.55;
  }
  const double s = 0.05 / (b - r), rp = a + 0.05 * s;
  *factor = s * s * rp / r;
  return rp;
}

struct Dielectric {
  double in, k;  // inner constant, 332 (1/e_in - 1/e_out)
};

// Pair energy of i with j; gradients and Born-radius derivatives added.
double pair(S_AT* i, S_AT* j, const Dielectric& d, double sum[3]) {
  const double qq = static_cast<double>(i->vk->chargeCopy) * j->vk->chargeCopy;
  if (qq == 0) return 0;
  const double dx[3] = {i->x - j->x, i->y - j->y, i->z - j->z};
  const double r = std::sqrt(dx[0] * dx[0] + dx[1] * dx[1] + dx[2] * dx[2]);
  if (!(r > 0)) return 0;
  double factor;
  const double rp = contactDistance(i, j, qq, r, &factor), r2 = rp * rp;
  const double q = static_cast<double>(i->brad) * j->brad;
  if (!(q > 0)) return 0;
  const double e = std::exp(-r2 / (4 * q)), f2 = r2 + q * e, f = std::sqrt(f2);
  const double c = kCoulomb * qq / (d.in * rp), s = -d.k * qq / f;
  const double g = (-c / r2 - (1 - 0.25 * e) * s / f2) * factor;
  for (int k = 0; k < 3; k++) {
    j->vk->grad[k] -= g * dx[k];
    sum[k] += g * dx[k];
  }
  const double h = -0.5 * s * e * (1 + r2 / (4 * q)) / f2;
  if (float* slot = bornSlots(i)) slot[3] += static_cast<float>(j->brad * h);
  if (float* slot = bornSlots(j)) slot[3] += static_cast<float>(i->brad * h);
  return c + s;
}

}  // namespace gbterms

double opelBorn(uint32_t mask) {
  using namespace gbterms;
  S_AT* first = sh->cuob ? obFirstAtom(sh->cuob) : nullptr;
  if (!first) return 0;
  Dielectric d;
  d.in = settingReal("dielConst", 4.0);
  const double out = settingReal("dielConstExtern", 78.5);
  d.k = kCoulomb * (out - d.in) / (d.in * out);
  double energy = 0;
  // The pairs, over each atom's runs of earlier partners. The walk's order
  // does not change the sums; the atom chain reaches every atom once.
  for (S_AT* i = first; i; i = i->next) {
    if (!takesPart(i) || !i->vk->chargeCopy || !i->vk->elList) continue;
    double sum[3] = {0, 0, 0};
    S_AT* const* run = static_cast<S_AT* const*>(i->vk->elList);
    for (; run[0]; run += 2)
      for (S_AT* j = run[0]; j; j = j->next) {
        if (j->vk && j != i) energy += pair(i, j, d, sum);
        if (j == run[1]) break;
      }
    for (int k = 0; k < 3; k++) i->vk->grad[k] += sum[k];
  }
  // Self energies, each with the chain rule through its Born radius.
  for (S_AT* i = first; i; i = i->next) {
    if (!takesPart(i) || !(i->selMask & mask)) continue;
    const double q = i->vk->chargeCopy, r = i->brad;
    if (q == 0 || !(r > 0)) continue;
    energy += -d.k * q * q / (2 * r);
    const float* slot = bornSlots(i);
    if (!slot) continue;
    const double dEdR = slot[3] + d.k * q * q / (2 * r * r);
    for (int k = 0; k < 3; k++) i->vk->grad[k] += dEdR * slot[k];
  }
  return energy;
}

double opxrdp() {
  S_OB* ob = sh->cuob;
  S_EQGR* g = eqGroupsOf(ob);
  while (g && g->relation != EQ_CELL) g = g->next;
  if (!g || eqMemberCount(g) < 3) return 0;
  S_AT *a = g->members[0], *b = g->members[1], *c = g->members[2];
  const double pa[3] = {a->x, a->y, a->z}, pb[3] = {b->x, b->y, b->z}, pc[3] = {c->x, c->y, c->z};
  auto cross = [](const double* u, const double* v, double* w) {
    w[0] = u[1] * v[2] - u[2] * v[1];
    w[1] = u[2] * v[0] - u[0] * v[2];
    w[2] = u[0] * v[1] - u[1] * v[0];
  };
  double ab[3], bc[3], ca[3];
  cross(pa, pb, ab);
  cross(pb, pc, bc);
  cross(pc, pa, ca);
  double v = ab[0] * pc[0] + ab[1] * pc[1] + ab[2] * pc[2];
  if (v == 0) return 0;
  double sign = -1;
  if (v < 0) v = -v, sign = 1;
  // The cell's dipole from the atoms in front of the cell atoms.
  double m[3] = {0, 0, 0};
  S_AT* first = obFirstAtom(ob);
  for (S_AT* x = first; x && x != a; x = x->next) {
    if (!x->vk || isVirtual(x) || !(x->selMask & 1)) continue;
    const double q = x->vk->chargeCopy;
    m[0] += q * x->x, m[1] += q * x->y, m[2] += q * x->z;
  }
  const double f = -(2 * M_PI / 3) * (gbterms::kCoulomb / settingReal("dielConst", 4.0)) / v;
  const double energy = f * (m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  const double l = sign * energy / v;
  for (int k = 0; k < 3; k++) {
    if (a->vk) a->vk->grad[k] += l * bc[k];
    if (b->vk) b->vk->grad[k] += l * ca[k];
    if (c->vk) c->vk->grad[k] += l * ab[k];
  }
  // d|M|^2/dr = 2 q M.
  for (S_AT* x = first; x && x != a; x = x->next) {
    if (!x->vk || isVirtual(x) || !(x->selMask & 1)) continue;
    const double q = x->vk->chargeCopy;
    for (int k = 0; k < 3; k++) x->vk->grad[k] += 2 * f * q * m[k];
  }
  return energy;
}
