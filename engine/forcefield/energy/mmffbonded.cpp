// The bonded terms in Cartesian form over the current object's interaction
// lists (exbl, exap, exto, exop of mkvali): bond stretching, angle bending
// with the double well, torsions and out-of-plane bending, the gradients
// added to the atoms' S_VK::grad. MMFF94 evaluates all four here; the
// other force fields only the interactions of extra bonds.
#include <cmath>

#include "engine/forcefield/energy/covalent.h"  // MMFF_ANGLE_FACTOR
#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/forcefield_services.h"  // S_BSTY, S_BBTY, S_TOTY
#include "engine/objects/build/interlists.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace mmffbonded {

struct V3 {
  double x, y, z;
};
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double norm(V3 a) { return std::sqrt(dot(a, a)); }

inline V3 pos(const S_AT* a) { return {a->x, a->y, a->z}; }
// Always inlined: the unoptimised sanitizer build would otherwise call it
// for every atom of every term.
__attribute__((always_inline)) inline void addGrad(S_AT* a, V3 g) {
  if (!a->vk) return;
  a->vk->grad[0] += g.x;
  a->vk->grad[1] += g.y;
  a->vk->grad[2] += g.z;
}

// MMFF94 cubic stretch constant (1/A) and its quartic companion.
const double kCs = -2.0, kQuartic = 7.0 / 12.0 * kCs * kCs;
// Along the tree a double-well angle is walled beyond 179 degrees.
const double kWall = 3.124139361069797;

// The length a bond's energy sees: the stored bond of a tree bond, the
// distance otherwise.
double bondLength(const S_AT* a, const S_AT* b, double r) {
  if (a->vk && a->vk->parent == b) return a->vk->bond;
  if (b->vk && b->vk->parent == a) return b->vk->bond;
  return r;
}

double bonds(const S_EXBL* list, bool mmff) {
  double sum = 0;
  for (const S_EXBL* e = list; e && e->a1; e++) {
    const S_BSTY& t = sh->bsty[e->ty];
    V3 d = pos(e->a1) - pos(e->a2);
    double r = norm(d);
    double x = bondLength(e->a1, e->a2, r) - t.r0, dx;
    if (mmff) {
      sum += t.fc * x * x * (1 + kCs * x + kQuartic * x * x);
      dx = t.fc * x * (2 + 3 * kCs * x + 4 * kQuartic * x * x);
    } else {
      double ax = std::fabs(x);
      sum += t.fc * x * x / (1 + ax);
      dx = 2 * t.fc * x / (1 + ax) - t.fc * x * ax / ((1 + ax) * (1 + ax));
    }
    if (r <= 0) continue;
    V3 g = (dx / r) * d;
    addGrad(e->a1, g);
    addGrad(e->a2, -1 * g);
  }
  return sum;
}

bool alongTree(const S_AT* a1, const S_AT* a2, const S_AT* a3) {
  auto boat = [](const S_AT* a) { return a->vk ? a->vk->parent : nullptr; };
  return (boat(a1) == a2 && boat(a2) == a3) || (boat(a3) == a2 && boat(a2) == a1);
}

// Whether the centre of an MMFF94 angle is linear (its type has `lin`):
// such an angle bends as 1 + cos theta, whatever its ideal angle.
bool linearCentre(const S_AT* b) { return (mmffProp(mmffTypeOf(b)) & MM_LIN) != 0; }

// MMFF94's linear bending, 143.9325 ka (1 + cos theta), over the record's
// constant fc = ka MMFF_ANGLE_FACTOR.
const double kLinear = 143.9325 / MMFF_ANGLE_FACTOR;

double angles(const S_EXAP* list, bool mmff) {
  double sum = 0;
  for (const S_EXAP* e = list; e && e->a1; e++) {
    const S_BBTY& t = sh->bbty[e->ty];
    V3 u = pos(e->a1) - pos(e->a2), w = pos(e->a3) - pos(e->a2);
    double lu = norm(u), lw = norm(w);
    if (lu <= 0 || lw <= 0) continue;
    double c = dot(u, w) / (lu * lw);
    c = c < -1 ? -1 : c > 1 ? 1 : c;
    double th = std::acos(c), dth;
    if (mmff && linearCentre(e->a2)) {
      // dE/dtheta = -k sin theta.
      sum += kLinear * t.fc * (1 + c);
      dth = -kLinear * t.fc * std::sqrt(1 - c * c);
    } else if (t.th0 >= 0) {
      double d = th - t.th0;
      sum += t.fc * d * d * (1 - 0.4 * d);
      dth = t.fc * d * (2 - 1.2 * d);
    } else {
      // Wells at -th0 and -2 th0.
      double p = th + t.th0, q = th + 2 * t.th0, k = -t.fc / t.th0;
      sum += k * p * p * q * q;
      dth = 2 * k * p * q * (p + q);
      if (th > kWall && alongTree(e->a1, e->a2, e->a3)) {
        sum += 1000 * t.fc * (th - kWall) * (th - kWall);
        dth += 2000 * t.fc * (th - kWall);
      }
    }
    double s = std::sqrt(1 - c * c);
    if (s < 1e-8) continue;
    // d theta = -d cos / sin.
    V3 g1 = (-dth / s) * ((1 / (lu * lw)) * w - (c / (lu * lu)) * u);
    V3 g3 = (-dth / s) * ((1 / (lu * lw)) * u - (c / (lw * lw)) * w);
    addGrad(e->a1, g1);
    addGrad(e->a3, g3);
    addGrad(e->a2, -1 * (g1 + g3));
  }
  return sum;
}

double torsions(const S_EXTO* list) {
  double sum = 0;
  for (const S_EXTO* e = list; e && e->a1; e++) {
    const S_TOTY& t = sh->toty[e->ty];
    V3 b1 = pos(e->a2) - pos(e->a1), b2 = pos(e->a3) - pos(e->a2), b3 = pos(e->a4) - pos(e->a3);
    V3 m = cross(b1, b2), n = cross(b2, b3);
    double lm = norm(m), ln = norm(n);
    if (lm <= 0 || ln <= 0) continue;
    double c = dot(m, n) / (lm * ln);
    c = c < -1 ? -1 : c > 1 ? 1 : c;
    sum += t.t1 * (1 + c) + 2 * t.t2 * (1 - c * c) + t.t3 * (1 + 4 * c * c * c - 3 * c);
    double dc = t.t1 - 4 * t.t2 * c + t.t3 * (12 * c * c - 3);
    // Chain rule through the two plane normals.
    V3 p = dc * ((1 / (lm * ln)) * n - (c / (lm * lm)) * m);
    V3 q = dc * ((1 / (lm * ln)) * m - (c / (ln * ln)) * n);
    V3 d1 = cross(b2, p), d2 = cross(p, b1) + cross(b3, q), d3 = cross(q, b2);
    addGrad(e->a1, -1 * d1);
    addGrad(e->a2, d1 - d2);
    addGrad(e->a3, d2 - d3);
    addGrad(e->a4, d3);
  }
  return sum;
}

// MMFF94 out-of-plane bending: the squared Wilson angle of each of the
// three neighbours against the plane of the other two, summed.
double outOfPlane(const S_EXOP* list) {
  double sum = 0;
  for (const S_EXOP* e = list; e && e->a1; e++) {
    const double k = sh->toty[e->ty].a;
    const V3 c = pos(e->a1);
    const V3 u[3] = {pos(e->a2) - c, pos(e->a3) - c, pos(e->a4) - c};
    const double vol = dot(u[0], cross(u[1], u[2]));
    const V3 dvol[3] = {cross(u[1], u[2]), cross(u[2], u[0]), cross(u[0], u[1])};
    V3 g[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    bool ok = true;
    for (int kk = 0; kk < 3 && ok; kk++) {
      const int i = (kk + 1) % 3, j = (kk + 2) % 3;
      const V3 nij = cross(u[i], u[j]);
      const double lk = norm(u[kk]), ln = norm(nij);
      if (lk <= 0 || ln <= 0) {
        ok = false;
        break;
      }
      double s = vol / (lk * ln);
      s = s < -1 ? -1 : s > 1 ? 1 : s;
      const double chi = std::asin(s);
      sum += k * chi * chi;
      const double cs = std::sqrt(1 - s * s);
      if (cs < 1e-12) continue;
      const double ds = 2 * k * chi / cs;
      // ds = dV/(lk ln) - s dlk/lk - s dln/ln.
      for (int a = 0; a < 3; a++) g[a] = g[a] + (ds / (lk * ln)) * dvol[a];
      g[kk] = g[kk] + (-ds * s / (lk * lk)) * u[kk];
      g[i] = g[i] + (-ds * s / (ln * ln)) * cross(u[j], nij);
      g[j] = g[j] + (-ds * s / (ln * ln)) * cross(nij, u[i]);
    }
    if (!ok) continue;
    addGrad(e->a2, g[0]);
    addGrad(e->a3, g[1]);
    addGrad(e->a4, g[2]);
    addGrad(e->a1, -1 * (g[0] + g[1] + g[2]));
  }
  return sum;
}

}  // namespace mmffbonded

void opMMFFbonded(double* bs, double* bb, double* to, double* af) {
  using namespace mmffbonded;
  S_OB* ob = sh->cuob;
  if (!ob || !sh->terms) return;
  const bool mmff = settingChoice("ffMethod", 0) == 1;
  if (sh->terms[TM_BS].active && sh->bsty) *bs += bonds(ob->exbl, mmff);
  if (sh->terms[TM_BB].active && sh->bbty) *bb += angles(ob->exap, mmff);
  if (sh->terms[TM_TO].active && sh->toty) *to += torsions(ob->exto);
  if (sh->terms[TM_AF].active && sh->toty) *af += outOfPlane(ob->exop);
}
