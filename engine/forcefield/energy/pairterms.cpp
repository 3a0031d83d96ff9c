// The kernels of the energy evaluation's atom pass: per atom its van der
// Waals, mean-force, 1-4, hydrogen-bond and electrostatic pairs, its
// distance restraints and bridges, its tether and tethers to self; after
// the pass the loop tethers and beta-step restraints. A pair (a, b) with
// d = x(a) - x(b) and gradient factor c = (1/r) dE/dr writes -c*d to b at
// once and sums +c*d for a in locals, written once when a is done.
//
// The kernels are templates over what is done with each pair's energy:
// nothing for the plain pass (fgatom), half to each atom's residue for the
// residue-share pass (fgatom1), which forms no gradients (Share::grad), so
// that its pairs skip the gradient factors. Both run the same arithmetic
// on the sums, so their terms are identical.
#include "engine/forcefield/energy/pairterms.h"

#include <cmath>
#include <cstring>
#include <utility>  // std::swap

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/nbtypes.h"    // S_HBSQ
#include "engine/forcefield/energy/pairlists.h"  // sfliEmpty
#include "engine/forcefield/energy/restrainty.h"  // S_CNTY
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/commands/minimizecmd.h"  // ML_TRANSPARENT_FLAG
#include "engine/objects/model/fixvars.h"  // S_RB
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // isVirtual, atomCode
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"  // WD_RARRAY
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/shell/vars/vkvars.h"   // S_VADBAY

namespace pairterms {

const double kTiny = 1.1754943508222875e-36;
const double kPi = 3.14159265358979323846;
// V and F hold six times their energies; the shares take a sixth.
const double kSixth = 1.0 / 6;
// Library codes of the three-site backbone hydrogen bond and of the vekff
// atom whose close electrostatics use the steep short-range form.
enum { CODE_HB_HYDROGEN = 279, CODE_HB_OXYGEN = 280, CODE_VEKFF_STEEP = 298 };

// One atom's own gradient share, summed while its pairs run.
struct Sum {
  double g[3] = {0, 0, 0};
};

// The plain pass: pair and own energies go nowhere (the calls vanish).
struct NoShare {
  static constexpr bool grad = true;
  void pair(const S_AT*, double) {}
  void own(double) {}
};

// The residue-share pass: the current atom's halves and its whole tethers
// summed in self, the partners' halves summed per run of partners in one
// residue, so that residue floats are touched once per run, not per pair.
struct ResidueShare {
  static constexpr bool grad = false;
  double self = 0;
  S_RE* re = nullptr;
  double part = 0;
  void pair(const S_AT* b, double e) {
    const double h = 0.5 * e;
    self += h;
    if (b->re != re) {
      flush();
      re = b->re;
    }
    part += h;
  }
  void own(double e) { self += e; }
  void flush() {
    if (re) re->reey += static_cast<float>(part);
    part = 0;
  }
};

// The helpers of the per-pair work are always inlined: the unoptimised
// sanitizer build would otherwise call them per pair, with the pair's
// distance vector and energies on the stack, poisoned and unpoisoned
// around every call (the arithmetic is the same either way).
#define PT_INLINE __attribute__((always_inline)) inline

// Written out per component: the unoptimised build keeps a loop over
// three, with a test per step.
PT_INLINE void pair(Sum& s, S_AT* b, double c, const double d[3]) {
  double* g = b->vk->grad;
  const double x = c * d[0], y = c * d[1], z = c * d[2];
  s.g[0] += x, s.g[1] += y, s.g[2] += z;
  g[0] -= x, g[1] -= y, g[2] -= z;
}

// Both shares written at once (pairs that do not involve the current atom).
PT_INLINE void pairBoth(S_AT* a, S_AT* b, double c, const double d[3]) {
  double *ga = a->vk->grad, *gb = b->vk->grad;
  const double x = c * d[0], y = c * d[1], z = c * d[2];
  ga[0] += x, ga[1] += y, ga[2] += z;
  gb[0] -= x, gb[1] -= y, gb[2] -= z;
}

PT_INLINE double diff(const S_AT* a, const S_AT* b, double d[3]) {
  d[0] = a->x - b->x;
  d[1] = a->y - b->y;
  d[2] = a->z - b->z;
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Softening of a positive value x at level S: x and c scaled in place.
PT_INLINE void soften(double S, double* x, double* c) {
  double s = S / (S + *x);
  *x *= s;
  *c *= s * s;
}

inline bool on(int t) { return sh->terms[t].active != 0; }

PT_INLINE const S_ML* molOf(const S_AT* a) { return a->re ? a->re->ml : nullptr; }

inline S_AT* boatOf(const S_AT* a) { return a->vk ? a->vk->parent : nullptr; }

// ---- van der Waals and mean force ----

// The MMFF94 buffered 14-7 pair: E into *e, the gradient factor into *c.
// The factor is written without dividing by the repulsive bracket, which
// vanishes at r^7 = 0.44 R*^7.
// m is the pair's row of the table: eps, R*^7, R*.
template <bool G = true>
PT_INLINE void mmff147(const double* m, double r2, double* e, double* c) {
  const double eps = m[0], rs7 = m[1], rs = m[2];
  const double r = std::sqrt(r2), r7 = r2 * r2 * r2 * r, rho = r + 0.07 * rs;
  const double rho2 = rho * rho, rho7 = rho2 * rho2 * rho2 * rho;
  const double A = 1.60578 * rs7 / rho7, den = r7 + 0.12 * rs7, B = 1.12 * rs7 / den - 2;
  *e = eps * A * B;
  if (G) *c = -7 * eps * A * (B / rho + 1.12 * rs7 * r7 / (r * den * den)) / r;
}

PT_INLINE bool mmffPair(const S_AT* a, const S_AT* b) {
  return sh->mmffvw && a->code && b->code && a->code->mmffType >= 0 && a->code->mmffType < MMFF_VW_TYPES &&
         b->code->mmffType >= 0 && b->code->mmffType < MMFF_VW_TYPES;
}

const S_VWSQ* eceppPair(const S_FGPASS* p, int ta, int tb) {
  if (!p->vwsq || ta < 0 || tb < 0 || ta >= p->nvw || tb >= p->nvw) return nullptr;
  return &p->vwsq[ta * p->nvw + tb];
}

const S_VWSQ05* vekffPair(const S_FGPASS* p, const S_AT* a, const S_AT* b) {
  if (!p->vwsq05 || !a->code || !b->code) return nullptr;
  int ta = a->code->vdwTypeEcepp05, tb = b->code->vdwTypeEcepp05;
  if (ta < 0 || tb < 0 || ta >= p->nvw05 || tb >= p->nvw05) return nullptr;
  return &p->vwsq05[ta * p->nvw05 + tb];
}

// The vekff exp-6 pair with its short-range spline (the soft one when
// soft): E and c.
void vekffForm(const S_VWSQ05* q, bool soft, double r2, double* e, double* c) {
  const double r = std::sqrt(r2);
  const double rsw = soft ? q->s.r0 : q->s.rs;
  if (r > rsw) {
    const double ex = q->p1 * std::exp(-q->p2 * r), r6 = r2 * r2 * r2;
    *e = ex - q->p0 / r6;
    *c = 6 * q->p0 / (r6 * r2) - q->p2 * ex / r;
  } else {
    const double c0 = soft ? q->s.emax : q->s.c, kp = soft ? q->s.kc : q->s.k, np = soft ? q->s.m : q->s.n;
    const double t = kp * std::pow(r, np);
    *e = c0 + t;
    *c = np * t / r2;
  }
}

// One van der Waals pair: adds to V (the addition also into *dv, which the
// caller zeroes), returns the gradient factor.
template <bool G>
PT_INLINE double vwPair(S_FGPASS* p, const S_AT* a, const S_AT* b, double r2, double* dv) {
  double c = 0;
  if (p->vwm == FG_VWOLDSOFT) {
    const S_VWSQ* q = eceppPair(p, a->code->vdwType, b->code->vdwType);
    if (!q || r2 >= q->s2) return 0;
    const double xb = r2 - q->s2, xa = r2 - q->rs2;
    *dv = q->s1 * xb * xb * xa;
    p->V += *dv;
    c = (q->s1 / 3) * xb * (2 * xa + xb);
  } else if (p->ff == FG_VEKFF) {
    const S_VWSQ05* q = vekffPair(p, a, b);
    if (!q) return 0;
    double e = 0;
    vekffForm(q, p->S > 0, r2, &e, &c);
    *dv = 6 * e + q->p0 * p->rc6i;
    p->V += *dv;
  } else if (p->ff == FG_ECEPP) {
    if (p->intraMolVW) {
      const S_ML *ma = molOf(a), *mb = molOf(b);
      if (ma && mb && ma != mb && (ma->flags & ML_TRANSPARENT_FLAG) && (mb->flags & ML_TRANSPARENT_FLAG)) return 0;
    }
    const S_VWSQ* q = eceppPair(p, a->code->vdwType, b->code->vdwType);
    if (!q) return 0;
    const double i2 = 1 / r2, i6 = i2 * i2 * i2;
    const double e12 = q->a * i6 * i6, e6 = q->b * i6;
    const double shift = q->b * p->rc6i - q->a * p->rc6i * p->rc6i;
    double e = e12 - e6;
    c = (e6 - 2 * e12) * i2;
    if (p->S > 0 && e > 0 && (p->vwm != FG_VWINTERSOFT || molOf(a) != molOf(b))) soften(p->S, &e, &c);
    *dv = e + shift;
    p->V += *dv;
  } else {
    if (!mmffPair(a, b)) return 0;
    double e = 0;
    mmff147<G>(sh->mmffvw[b->code->mmffType * MMFF_VW_TYPES + a->code->mmffType], r2, &e, &c);
    double x = 6 * e;
    if (p->S > 0 && x > 0) soften(p->S, &x, &c);
    *dv = x;
    p->V += x;
  }
  return c * p->vwWeight;
}

// The cubic interpolation of the mean-force profile of (a, b): adds to mf
// (and to *e), returns the gradient factor.
double mfPair(S_FGPASS* p, const S_AT* a, const S_AT* b, double r2, double* e) {
  const int ta = a->code->pmfType, tb = b->code->pmfType, T = sh->npmfty, nb = sh->npmfpt;
  if (!sh->pmf || ta >= T || tb >= T || ta < 0 || tb < 0 || nb <= 0 || !(sh->pmfdd > 0)) return 0;
  const float* row = sh->pmf[ta + static_cast<long long>(T) * tb];
  if (!row) return 0;
  const double r = std::sqrt(r2), x = (r - sh->pmfd0) / sh->pmfdd;
  const double fl = std::floor(x);
  // Far beyond the table the index is clamped before it is converted.
  const int i = fl < -2 ? -2 : fl > nb + 2 ? nb + 2 : static_cast<int>(fl);
  const double t = x - fl;
  auto at = [&](int k) { return static_cast<double>(row[k < 0 ? 0 : k > nb ? nb : k]); };
  const int ic = i < 0 ? 0 : i > nb ? nb : i;
  const double pm = ic == 0 && sh->pmfd0 == 0 ? at(i + 1) : at(i - 1);
  const double p0 = at(i), p1 = at(i + 1), p2 = at(i + 2);
  const double a0 = p0, a1 = (p1 - pm) / 2, a2 = (2 * pm - 5 * p0 + 4 * p1 - p2) / 2, a3 = p1 - a2 - a1 - a0;
  const double v = ((a3 * t + a2) * t + a1) * t + a0;
  *e += v;
  p->emf += v;
  return ((3 * a3 * t + 2 * a2) * t + a1) / sh->pmfdd / (r + kTiny);
}

// The van der Waals runs of a typed MMFF atom when every pair is a 14-7
// pair without mean force: vwPair's work for them, with a's column of the
// pair table, a's place and the settings read once, not per pair. The
// arithmetic is vwPair's and vwRuns', term for term.
template <class Share>
void mmffRuns(S_FGPASS* p, S_AT* a, Sum& s, Share& q, S_AT** li) {
  const double vwShare = p->vwWeight * kSixth, weight = p->vwWeight, S = p->S;
  const double(*column)[3] = sh->mmffvw + a->code->mmffType;
  const double ax = a->x, ay = a->y, az = a->z;
  for (; li[0]; li += 2) {
    for (S_AT* b = li[0]; b; b = b == li[1] ? nullptr : b->next) {
      const S_ATCD* code = b->code;
      if (!b->vk || !code) continue;
      double d[3] = {ax - b->x, ay - b->y, az - b->z};
      const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      if (r2 <= 0) continue;
      const int tb = code->mmffType;
      double dv = 0, c = 0;
      if (tb >= 0 && tb < MMFF_VW_TYPES) {
        double e = 0, f = 0;
        mmff147<Share::grad>(column[tb * MMFF_VW_TYPES], r2, &e, &f);
        double x = 6 * e;
        if (S > 0 && x > 0) soften(S, &x, &f);
        dv = x;
        p->V += x;
        c = f * weight;
      }
      const double e = 0;  // no mean force
      q.pair(b, vwShare * dv + e);
      if (Share::grad && c != 0) pair(s, b, c, d);
    }
  }
}

// The van der Waals runs of a: vw and mf pairs.
template <class Share>
void vwRuns(S_FGPASS* p, S_AT* a, Sum& s, Share& q) {
  S_AT** li = static_cast<S_AT**>(a->vk->vwList);
  if (!li || !a->code) return;
  const bool vw = p->vw, mf = p->mf && a->code->pmfType != 0;
  if (!vw && !mf) return;
  if (vw && !mf && p->vwm != FG_VWOLDSOFT && p->ff != FG_VEKFF && p->ff != FG_ECEPP && sh->mmffvw &&
      a->code->mmffType >= 0 && a->code->mmffType < MMFF_VW_TYPES)
    return mmffRuns(p, a, s, q, li);
  const double vwShare = p->vwWeight * kSixth;
  const S_ML* ma = molOf(a);
  for (; li[0]; li += 2) {
    for (S_AT* b = li[0]; b; b = b == li[1] ? nullptr : b->next) {
      if (!b->vk || !b->code) continue;
      double d[3];
      const double r2 = diff(a, b, d);
      if (r2 <= 0) continue;
      double dv = 0, e = 0;
      double c = vw ? vwPair<Share::grad>(p, a, b, r2, &dv) : 0;
      if (mf && b->code->pmfType != 0 && (p->mfAll || molOf(b) != ma)) c += mfPair(p, a, b, r2, &e);
      q.pair(b, vwShare * dv + e);
      if (Share::grad && c != 0) pair(s, b, c, d);
    }
  }
}

// ---- 1-4 and hydrogen bonds ----

template <class Share>
void eceppOne4(S_FGPASS* p, S_AT* a, Sum& s, Share& sq) {
  S_AT** li = static_cast<S_AT**>(a->vk->list14);
  for (; li && *li; li++) {
    S_AT* b = *li;
    if (!b->vk || !b->code) continue;
    const bool soft = p->S > 0;
    const S_VWSQ* q = soft ? eceppPair(p, a->code->vdwType, b->code->vdwType)
                           : eceppPair(p, a->code->vdwType2, b->code->vdwType2);
    if (!q) continue;
    double d[3];
    const double r2 = diff(a, b, d);
    if (r2 <= 0) continue;
    const double i2 = 1 / r2, i6 = i2 * i2 * i2, e12 = q->a * i6 * i6, e6 = q->b * i6;
    double e = 0.5 * e12 - e6, c = (e6 - e12) * i2;
    if (soft && e > 0) soften(p->S, &e, &c);
    p->F += e;
    sq.pair(b, e * kSixth);
    if (Share::grad) pair(s, b, c, d);
  }
}

// The repulsion coef/r^12 between two atoms of the three-site model; its
// energy.
double siteRepulsion(S_FGPASS* p, S_AT* x, S_AT* y, double coef, Sum* s, bool grad) {
  if (!x || !y || !x->vk || !y->vk) return 0;
  double d[3];
  const double r2 = diff(x, y, d);
  if (r2 <= 0) return 0;
  const double i2 = 1 / r2, i6 = i2 * i2 * i2, e = coef * i6 * i6;
  p->ehb += e;
  const double c = -12 * e * i2;
  if (!grad) return e;
  if (s)
    pair(*s, y, c, d);
  else
    pairBoth(x, y, c, d);
  return e;
}

// The three-site model's repulsions count with the pair (a, b).
template <class Share>
void hbonds(S_FGPASS* p, S_AT* a, Sum& s, Share& sq) {
  S_AT** li = static_cast<S_AT**>(a->vk->hbList);
  if (!li || !*li) return;
  const int code = atomCode(a);
  const bool site = code == CODE_HB_OXYGEN || code == CODE_HB_HYDROGEN;
  const double aho = sh->hbCoef[0], bho = sh->hbCoef[1], ano = sh->hbCoef[2], ach = sh->hbCoef[3];
  const int n = sh->nhbty;
  for (; *li; li++) {
    S_AT* b = *li;
    if (!b->vk || !b->code) continue;
    double d[3];
    const double r2 = diff(a, b, d);
    if (r2 <= 0) continue;
    const double i2 = 1 / r2, i6 = i2 * i2 * i2;
    if (site) {
      const double e = aho * i6 * i6 - bho * i6;
      p->ehb += e;
      if (Share::grad) pair(s, b, 6 * (bho * i6 - 2 * aho * i6 * i6) * i2, d);
      const bool oxygen = code == CODE_HB_OXYGEN;
      const double ra = siteRepulsion(p, a, boatOf(b), oxygen ? ano : ach, &s, Share::grad);
      const double rb = siteRepulsion(p, b, boatOf(a), oxygen ? ach : ano, nullptr, Share::grad);
      sq.pair(b, e + ra + rb);
      continue;
    }
    const int ta = a->code->hbondType, tb = b->code->hbondType;
    if (!sh->hbsq || ta < 0 || tb < 0 || ta >= n || tb >= n) continue;
    const S_HBSQ& q = sh->hbsq[ta * n + tb];
    const double e12 = q.a * i6 * i6;
    double e = e12 - q.ba * e12 * r2, c = (10 * q.ba * e12 - 12 * e12 * i2);
    if (p->S > 0 && e > 0) soften(p->S, &e, &c);
    p->ehb += e;
    sq.pair(b, e);
    if (Share::grad) pair(s, b, c, d);
  }
}

// 1-4 pairs of mmff (14-7) and vekff (its hard form at half weight).
// An MMFF atom's column of the pair table and its place are read once:
// an atom without a type of the table has no 14-7 pairs at all.
template <class Share>
void otherOne4(S_FGPASS* p, S_AT* a, Sum& s, Share& sq) {
  S_AT** li = static_cast<S_AT**>(a->vk->list14);
  const bool mmff = p->ff == FG_MMFF;
  const double(*column)[3] = nullptr;
  if (mmff) {
    if (!sh->mmffvw || !a->code || a->code->mmffType < 0 || a->code->mmffType >= MMFF_VW_TYPES) return;
    column = sh->mmffvw + a->code->mmffType;
  }
  const double ax = a->x, ay = a->y, az = a->z, S = p->S;
  for (; li && *li; li++) {
    S_AT* b = *li;
    if (!b->vk || !b->code) continue;
    double d[3] = {ax - b->x, ay - b->y, az - b->z};
    const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (r2 <= 0) continue;
    double e = 0, c = 0;
    if (mmff) {
      const int tb = b->code->mmffType;
      if (tb < 0 || tb >= MMFF_VW_TYPES) continue;
      mmff147<Share::grad>(column[tb * MMFF_VW_TYPES], r2, &e, &c);
      double x = 6 * e;
      if (S > 0 && x > 0) soften(S, &x, &c);
      p->F += x;
      sq.pair(b, x * kSixth);
    } else {
      const S_VWSQ05* q = vekffPair(p, a, b);
      if (!q) continue;
      vekffForm(q, false, r2, &e, &c);
      const double x = 0.5 * (6 * e + q->p0 * p->rc6i);
      p->F += x;
      sq.pair(b, x * kSixth);
      c *= 0.5;
    }
    if (Share::grad) pair(s, b, c, d);
  }
}

// ---- electrostatics ----

double radiusOf(const S_AT* a) {
  int t = a->code ? a->code->vdwType : -1;
  return sh->vwty && t >= 0 && t < sh->nvwty ? sh->vwty[t].rvw : 0;
}

// Coulomb with soft van der Waals: the value and gradient factor of q at r.
double coulombSoft(const S_FGPASS* p, double q, double r2, double R0, double* c) {
  const double r = std::sqrt(r2);
  if (r >= p->rc) return *c = 0, 0;
  if (r > 0.75 * p->rc) {
    const double t = r - p->rc, k = (32.0 / 9) * q / (p->rc2 * p->rc);
    *c = 2 * k * t / r;
    return k * t * t;
  }
  const double shift = (10.0 / 9) * q * p->rci;
  if (q != 0 && r < R0) {
    const double Q = std::fabs(q), m = p->M / 2, u = -Q / R0, R3 = R0 * R0 * R0;
    const double v = (-3 * Q / R0 + Q * r2 / R3) / 2 - u, w = (u - m) / (v + u - m), g = q > 0 ? -1 : 1;
    *c = g * w * w * Q / R3;
    return g * (v * w + u) - shift;
  }
  *c = -q / (r2 * r);
  return q / r - shift;
}

// The distance-dependent dielectric with soft van der Waals.
double distDepSoft(const S_FGPASS* p, double q, double r2, double R0, double* c) {
  const double shift = (32.0 / 27) * q * p->rc2i;
  if (q == 0 || r2 >= R0 * R0) {
    if (r2 <= 0.5625 * p->rc2) {
      *c = -2 * q / (r2 * r2);
      return q / r2 - shift;
    }
    if (r2 < p->rc2) {
      const double r = std::sqrt(r2), t = r - p->rc, k = (256.0 / 27) * q * p->rc2i * p->rc2i;
      *c = 2 * k * t / r;
      return k * t * t;
    }
    return *c = 0, 0;
  }
  const double Q = std::fabs(q), R02 = R0 * R0;
  double m = std::fmin(Q / (2 * R02), p->M / 2) * (q > 0 ? 3 : 1);
  const double D = m * R02 - Q, h = R02 * (-Q) / D - r2, K = Q * m * m * R02 * R02 / (D * D);
  const double g = q > 0 ? -1 : 1;
  *c = 2 * g * K / (h * h);
  return g * (K / h + Q * Q / (R02 * D)) - shift;
}

// The distance-dependent forms with exact van der Waals.
double distDepExact(const S_FGPASS* p, const S_AT* a, const S_AT* b, double q, double r2, double* c) {
  if (p->ff != FG_VEKFF) {
    const double t = r2 + p->dbuf;
    *c = -2 * q / (t * t);
    return q / t - q * p->rc2i;
  }
  const double shift = -q * p->rc2i;
  if (r2 > 4 || ((atomCode(a) == CODE_VEKFF_STEEP || atomCode(b) == CODE_VEKFF_STEEP) && r2 > 1)) {
    *c = -2 * q / (r2 * r2);
    return shift + q / r2;
  }
  const double r = std::sqrt(r2);
  if (atomCode(a) == CODE_VEKFF_STEEP || atomCode(b) == CODE_VEKFF_STEEP) {
    *c = -2 * q / r;
    return shift + 3 * q - 2 * q * r;
  }
  *c = -0.25 * q / r;
  return shift + 0.75 * q - 0.25 * q * r;
}

// One electrostatic pair of charge product q (f included): the energy, c.
PT_INLINE double elPair(const S_FGPASS* p, const S_AT* a, const S_AT* b, double q, double r2, double* c) {
  const bool soft = p->S > 0;
  if (p->elm == FG_COULOMB) {
    if (soft) return coulombSoft(p, q, r2, 0.85 * (radiusOf(a) + radiusOf(b)), c);
    const double r = std::sqrt(r2), t = r + p->dbuf;
    *c = -q / (t * t * r);
    return q / t - q * p->rci;
  }
  if (soft) return distDepSoft(p, q, r2, 0.85 * (radiusOf(a) + radiusOf(b)), c);
  return distDepExact(p, a, b, q, r2, c);
}

template <class Share>
void elRuns(S_FGPASS* p, S_AT* a, Sum& s, Share& sq) {
  const double qa = p->f * a->vk->chargeCopy;
  S_AT** li = static_cast<S_AT**>(a->vk->elList);
  for (; li && li[0]; li += 2) {
    for (S_AT* b = li[0]; b; b = b == li[1] ? nullptr : b->next) {
      if (!b->vk) continue;
      double d[3], c = 0;
      const double r2 = diff(a, b, d);
      if (r2 <= 0) continue;
      const double e = elPair(p, a, b, qa * b->vk->chargeCopy, r2, &c);
      p->eel += e;
      sq.pair(b, e);
      if (Share::grad && c != 0) pair(s, b, c, d);
    }
  }
  // mmff and vxff count Coulomb 1-4 pairs three quarters.
  if (p->elm != FG_COULOMB || p->S > 0 || (p->ff != FG_MMFF && p->ff != FG_VXFF)) return;
  for (S_AT** l4 = static_cast<S_AT**>(a->vk->list14); l4 && *l4; l4++) {
    S_AT* b = *l4;
    if (!b->vk) continue;
    double d[3], c = 0;
    const double r2 = diff(a, b, d);
    if (r2 <= 0) continue;
    const double e = elPair(p, a, b, -0.25 * qa * b->vk->chargeCopy, r2, &c);
    p->eel += e;
    sq.pair(b, e);
    if (Share::grad) pair(s, b, c, d);
  }
}

// ---- distance restraints and bridges ----

bool inCurrentObject(const S_AT* a) { return a->re && a->re->ml && a->re->ml->ob == sh->cuob; }

// Returns the entry's energy.
double plainRestraint(S_FGPASS* p, S_AT* a, const S_CNLI& e, Sum& s, bool grad) {
  S_AT* b = e.partner;
  if (!b->vk) return 0;
  const double k = e.w * p->cnWeight;
  double d[3];
  const double r2 = diff(a, b, d);
  double c = 0, E = 0;
  if (e.up != 0) {
    const double r = std::sqrt(r2);
    if (r >= e.lo && r <= e.up) return 0;
    const double bound = r > e.up ? e.up : e.lo;
    E = k * (r - bound) * (r - bound);
    c = 2 * k * (r - bound) / (r + kTiny);
  } else {
    E = k * r2;
    c = 2 * k;
  }
  p->ecn += E;
  if (!grad) return E;
  for (int i = 0; i < 3; i++) s.g[i] += c * d[i];
  if (inCurrentObject(b))
    for (int i = 0; i < 3; i++) b->vk->grad[i] -= c * d[i];
  return E;
}

// An ambiguous restraint: the two null-terminated lists of `more`, one
// after the other. S6 over their pairs and the pair count into *n.
double groupSum6(S_AT** g, int* n) {
  S_AT** second = g;
  while (*second) second++;
  second++;
  double s6 = 0;
  *n = 0;
  for (S_AT** i = g; *i; i++)
    for (S_AT** j = second; *j; j++) {
      double d[3];
      const double r2 = diff(*i, *j, d);
      s6 += 1 / (r2 * r2 * r2);
      ++*n;
    }
  return s6;
}

void groupGradient(S_AT** g, double e) {
  S_AT** second = g;
  while (*second) second++;
  second++;
  for (S_AT** i = g; *i; i++)
    for (S_AT** j = second; *j; j++) {
      if (!(*i)->vk || !(*j)->vk) continue;
      double d[3];
      const double r2 = diff(*i, *j, d), r8 = r2 * r2 * r2 * r2;
      pairBoth(*i, *j, e / r8, d);
    }
}

// The cnDirWeight term of a kind-1 zero-length restraint (a, b): the
// parallel bonds boat(a)-a and boat(b)-b. Its energy.
double directional(S_FGPASS* p, S_AT* a, S_AT* b) {
  S_AT *ba = boatOf(a), *bb = boatOf(b);
  if (!ba || !bb || !ba->vk || !bb->vk || !b->vk) return 0;
  const S_CNLI* first = ba->vk->cn;
  if (!first || first->partner != bb || !first->type || first->type->up != 0) return 0;
  const double W = p->cnDir, la = a->vk->bond, lb = b->vk->bond;
  if (la == 0 || lb == 0) return 0;
  double va[3], vb[3];
  diff(a, ba, va);
  diff(b, bb, vb);
  const double h = W / (la * lb), pp = h * (va[0] * vb[0] + va[1] * vb[1] + va[2] * vb[2]);
  p->ecn += W - pp;
  for (int k = 0; k < 3; k++) {
    const double ga = pp / (la * la) * va[k] - h * vb[k], gb = pp / (lb * lb) * vb[k] - h * va[k];
    a->vk->grad[k] += ga;
    ba->vk->grad[k] -= ga;
    b->vk->grad[k] += gb;
    bb->vk->grad[k] -= gb;
  }
  return W - pp;
}

// Returns the entry's energy, its directional term included.
double typedRestraint(S_FGPASS* p, S_AT* a, const S_CNLI& e, Sum& s, bool grad) {
  const S_CNTY* t = e.type;
  const int kind = t->kind;
  if (!e.active || kind > 3 || (kind <= 1 && !p->cn) || (kind >= 2 && !p->ss)) return 0;
  S_AT* b = e.partner;
  double d[3] = {0, 0, 0}, q = 0;
  int n = 0;
  if (e.more) {
    const double s6 = groupSum6(e.more, &n);
    if (n == 0 || !(s6 > 0)) return 0;
    q = std::pow(p->nR6 ? s6 : s6 / n, -1.0 / 3);
  } else {
    if (!b->vk) return 0;
    q = diff(a, b, d);
  }
  const double k = t->w * (kind <= 1 ? p->cnWeight : p->ssWeight);
  const double lo2 = t->lo * t->lo, hi2 = t->up * t->up;
  double E = 0, c = 0, dir = 0;
  if (kind == 0 || kind == 2) {
    if (q < lo2) {
      const double x = q / lo2 - 1;
      E = 4 * k * t->sharp * x * x - k;
      c = 16 * k * t->sharp * x / lo2;
    } else if (q > hi2 && hi2 > 0) {
      const double x = q / hi2 - 1, D = t->sharp * x * x + 1;
      E = -k / D;
      c = 4 * t->sharp * k * x / (D * D * hi2);
    } else {
      E = -k;
    }
  } else if (kind == 3) {
    const double bound2 = q > hi2 ? hi2 : q < lo2 ? lo2 : 0;
    if (bound2 > 0) {
      c = k * (q - bound2) / bound2;
      E = 0.25 * (q - bound2) * c;
    }
  } else if (t->up != 0) {
    const double bound = q > hi2 ? t->up : q < lo2 ? t->lo : 0;
    if (bound > 0) {
      const double r = std::sqrt(q);
      c = k * (r - bound) / (bound * r);
      E = 0.5 * k * (r - bound) * (r - bound) / bound;
    }
  } else {
    E = 0.5 * k * q;
    c = k;
    if (p->cnDir != 0 && !e.more) dir = directional(p, a, b);
  }
  if (kind <= 1)
    p->ecn += E;
  else
    p->ess += E;
  if (c == 0 || !grad) return E + dir;
  if (e.more) {
    // dq/dx of the r^-6 average: the mean divides by the pair count, the
    // plain sum (nR6) does not.
    const double q4 = q * q * q * q;
    groupGradient(e.more, p->nR6 ? c * q4 : c * q4 / n);
  } else {
    pair(s, b, c, d);
  }
  return E + dir;
}

// An entry with atom groups counts with its partner atom.
template <class Share>
void restraints(S_FGPASS* p, S_AT* a, Sum& s, Share& sq) {
  for (const S_CNLI* e = a->vk->cn; e && e->partner; e++) {
    if (e->type)
      sq.pair(e->partner, typedRestraint(p, a, *e, s, Share::grad));
    else if (!e->more && p->cn)
      sq.pair(e->partner, plainRestraint(p, a, *e, s, Share::grad));
  }
}

// ---- tethers and tethers to self ----
// Each returns the energy it added.

inline double added(double& sum, double e) {
  sum += e;
  return e;
}

double tether(S_FGPASS* p, S_AT* a, Sum& s) {
  double E = 0;
  S_AT* T = a->vk->tetherTo;
  if (!T || (p->nslat > 0 && !(a->selMask & p->mask))) return E;
  double d[3];
  const double d2 = diff(a, T, d), W = p->tzWeight;
  double k = W, c = 0;
  switch (p->tzm) {
    case FG_TZZONLY:
      E += added(p->etz, W * d[2] * d[2]);
      s.g[2] += 2 * W * d[2];
      return E;
    case FG_TZWEIGHTED:
      if (a->bfac > 0) k = W * 8 * kPi * kPi / a->bfac;
      [[fallthrough]];
    case FG_TZSIMPLE:
      E += added(p->etz, k * d2);
      c = 2 * k;
      break;
    case FG_TZFUNCTION: {
      k = T->bfac * W;
      if (T->fcharge12 == '<') {
        const double len = std::sqrt(T->x * T->x + T->y * T->y + T->z * T->z);
        if (len <= 0) return E;
        const double n[3] = {T->x / len, T->y / len, T->z / len};
        E += added(p->etz, -k * (a->x * n[0] + a->y * n[1] + a->z * n[2]));
        for (int i = 0; i < 3; i++) s.g[i] += -k * n[i];
        return E;
      }
      const double out = T->area, in = T->charge;
      if (out == 0) {
        E += added(p->etz, 0.5 * k * d2);
        c = k;
      } else {
        const double bound2 = d2 > out * out ? out * out : d2 < in * in ? in * in : 0;
        if (bound2 > 0) {
          c = k * (d2 - bound2) / bound2;
          E += added(p->etz, 0.25 * (d2 - bound2) * c);
        }
      }
      break;
    }
    default:
      return E;
  }
  for (int i = 0; i < 3; i++) s.g[i] += c * d[i];
  return E;
}

double selfTether(S_FGPASS* p, S_AT* a, Sum& s) {
  double E = 0;
  const float* at = a->vk->tetherPoint;
  if (at[0] == 0 && at[1] == 0 && at[2] == 0) return E;
  const double d[3] = {a->x - at[0], a->y - at[1], a->z - at[2]};
  const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2], W = p->tsWeight, R = p->tsTol;
  double c = 0;
  if (R <= 1e-05) {
    E += added(p->ets, W * d2);
    c = 2 * W;
  } else {
    const double r = std::sqrt(d2);
    if (r <= R) return E;
    E += added(p->ets, W * (r - R) * (r - R));
    c = 2 * W * (r - R) / r;
  }
  for (int i = 0; i < 3; i++) s.g[i] += c * d[i];
  return E;
}

double sphereShape(S_FGPASS* p, S_AT* a, Sum& s) {
  double E = 0;
  const int n = p->nShape;
  const double* v = p->shape;
  double outer = n != 0 && n != 3 ? v[0] : 0, inner = n == 2 || n == 5 ? v[1] : 0;
  if (outer < inner) std::swap(outer, inner);
  const double* ctr = n >= 3 ? v + n - 3 : nullptr;
  const double o[3] = {a->x - (ctr ? ctr[0] : 0), a->y - (ctr ? ctr[1] : 0), a->z - (ctr ? ctr[2] : 0)};
  const double t = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]), W = p->tsWeight;
  const double bound = t > outer ? outer : t < inner ? inner : -1;
  double c = 0;
  if (bound >= 0 && t > 0) {
    E += added(p->ets, W * (t - bound) * (t - bound));
    c = 2 * W * (t - bound) / t;
  }
  if (a->fcharge12 != 0) {
    const double u = t + kTiny, e = a->fcharge12 * W / u;
    E += added(p->ets, e);
    c += -e / (u * u);
  }
  for (int i = 0; i < 3; i++) s.g[i] += c * o[i];
  return E;
}

double boxShape(S_FGPASS* p, S_AT* a, Sum& s) {
  double E = 0;
  if (p->nShape < 6) return E;
  const double x[3] = {a->x, a->y, a->z}, W = p->tsWeight;
  for (int i = 0; i < 3; i++) {
    const double ex = x[i] < p->shape[i] ? x[i] - p->shape[i] : x[i] > p->shape[i + 3] ? x[i] - p->shape[i + 3] : 0;
    if (ex == 0) continue;
    E += added(p->ets, W * ex * ex);
    s.g[i] += 2 * W * ex;
  }
  return E;
}

// Every term of atom a, each pair's energy and a's tethers handed to q.
template <class Share>
void atomTerms(S_FGPASS* p, S_AT* a, Share& q) {
  S_VK* v = a->vk;
  Sum s;
  // Only the pair terms and the shapes ask whether the atom is real: a
  // pass of tethers and restraints alone (a regularisation) goes without.
  const bool real = (p->pairs || p->ts) && a->code && !isVirtual(a);
  if (p->pairs && real && (a->selMask & 1u)) {
    vwRuns(p, a, s, q);
    if (p->ff == FG_ECEPP) {
      if (p->l14) eceppOne4(p, a, s, q);
      if (p->hb) pairterms::hbonds(p, a, s, q);
    } else if (p->l14 && p->ff != FG_VXFF) {
      otherOne4(p, a, s, q);
    }
    if (p->el && p->elm != FG_BORN) elRuns(p, a, s, q);
    if (p->cn || p->ss) restraints(p, a, s, q);
  }
  if (p->tz || p->ts) q.own(tether(p, a, s));
  if (p->ts) {
    q.own(selfTether(p, a, s));
    if (real && (a->selMask & 1u) && sh->rbli && v->varEntry != &sh->rbli[0]) {
      if (p->shapeKind == FG_SHSPHERE) q.own(sphereShape(p, a, s));
      if (p->shapeKind == FG_SHBOX) q.own(boxShape(p, a, s));
    }
  }
  if (Share::grad)
    for (int k = 0; k < 3; k++) v->grad[k] += s.g[k];
}

void readShape(S_FGPASS* p) {
  p->shapeKind = settingChoice("TOOLS.tsShape", FG_SHNONE);
  p->shape = nullptr;
  p->nShape = 0;
  const S_VADBAY* a = static_cast<const S_VADBAY*>(settingRecord("TOOLS.tsShapeData", WD_RARRAY));
  if (!a || !a->pt || a->size <= 0) return;
  p->shape = a->pt;
  p->nShape = a->size;
}

}  // namespace pairterms

void fgsetup(S_FGPASS* p) {
  std::memset(p, 0, sizeof *p);
  p->rc = settingReal("vwCutoff", 7.5);
  p->rc2 = p->rc * p->rc;
  p->rci = 1 / p->rc;
  p->rc2i = p->rci * p->rci;
  p->rc6i = p->rc2i * p->rc2i * p->rc2i;
  p->mask = 1u << (sh->slat1 & 31);
  p->nslat = sh->nslat;
  p->ff = settingChoice("ffMethod", FG_ECEPP);
  p->elm = settingChoice("electroMethod", FG_DISTDEP);
  p->vwm = settingChoice("vwMethod", FG_VWEXACT);
  p->tzm = settingChoice("tzMethod", FG_TZSIMPLE);
  p->nR6 = settingChoice("cnMethodAverage", 0) == 1;
  p->mfAll = settingChoice("mfMethod", 0) == 1;
  p->intraMolVW = settingOn("l_intraMolVW");
  p->vwWeight = settingReal("vwWeight", 1);
  p->f = p->elm == FG_BEM ? 83.0 : 332 / settingReal("dielConst", 4);
  p->M = settingReal("vwSoftMaxEnergy", 7);
  if (p->M < 0.1) {
    p->M = 0.1;
    setSettingReal("vwSoftMaxEnergy", 0.1);
  }
  p->S = p->vwm == FG_VWSOFT || p->vwm == FG_VWINTERSOFT ? 6 * p->M : 0;
  p->dbuf = p->ff == FG_ECEPP ? 0.0036 : 0.05;
  p->cnWeight = settingReal("cnWeight", 1);
  p->cnDir = settingReal("cnDirWeight", 0);
  p->ssWeight = settingReal("ssWeight", 1);
  p->tzWeight = settingReal("tzWeight", 1);
  p->tsWeight = settingReal("TOOLS.tsWeight", 1);
  p->tsTol = settingReal("TOOLS.tsToleranceRadius", 0);
  pairterms::readShape(p);
  auto on = [](int t) { return sh->terms[t].active != 0; };
  p->vw = on(TM_VW), p->l14 = on(TM_14), p->hb = on(TM_HB), p->el = on(TM_EL), p->cn = on(TM_CN);
  p->ss = on(TM_SS), p->tz = on(TM_TZ), p->ts = on(TM_TS), p->mf = on(TM_MF);
  p->pairs = p->vw || p->l14 || p->hb || p->el || p->cn || p->ss || p->mf;
  if (p->vw || p->l14 || p->hb) {
    p->vwsq = vwsqPairs();
    p->nvw = p->vwsq ? sh->nvwty : 0;
  }
  if ((p->vw || p->l14) && p->ff == FG_VEKFF) {
    p->vwsq05 = vwsq05Pairs();
    p->nvw05 = p->vwsq05 ? sh->nvwty05 : 0;
  }
}

void fgatom(S_FGPASS* p, S_AT* a) {
  pairterms::NoShare q;
  pairterms::atomTerms(p, a, q);
}

void fgatom1(S_FGPASS* p, S_AT* a) {
  pairterms::ResidueShare q;
  pairterms::atomTerms(p, a, q);
  q.flush();
  if (a->re) a->re->reey += static_cast<float>(q.self);
}

void fglptz(S_FGPASS* p) {
  for (int i = 0; i < 3; i++) {
    S_AT* T = sh->lptz[i];
    if (!T || !T->prev) break;
    S_AT* a = T->prev;
    if (!a->vk) continue;
    const double w = p->tzWeight * T->occ;
    double d[3];
    p->etz += w * pairterms::diff(a, T, d);
    for (int k = 0; k < 3; k++) a->vk->grad[k] += 2 * w * d[k];
  }
}

void fgbsat(S_FGPASS* p) {
  for (int i = 0; i < 2; i++) {
    S_AT *A = sh->bsat[2 * i], *B = sh->bsat[2 * i + 1];
    if (!A || !B) break;
    const int type = 20 + i;
    if (!sh->cnty || type >= sh->ncnty || !B->vk) continue;
    const S_CNTY& t = sh->cnty[type];
    const double k = p->cnWeight * t.w;
    double d[3];
    const double q = pairterms::diff(A, B, d);
    // The bounds compare with the squared distance as they stand.
    const double bound = q > t.up ? t.up : q < t.lo ? t.lo : 0;
    if (!(bound > 0)) continue;
    const double g = k * (q - bound) / bound;
    p->ecn += 0.25 * (q - bound) * g;
    for (int j = 0; j < 3; j++) B->vk->grad[j] -= g * d[j];
  }
}

void fgclear(const S_FGPASS* p, S_AT* first, bool tree) {
  // Element by element: these run once per evaluation over every atom,
  // and a call per three doubles costs more than the stores.
  for (int k = 0; tree && k < sh->nrb && sh->rbli[k].first; k++) {
    S_RB& b = sh->rbli[k];
    for (int j = 0; j < 3; j++) b.trq[j] = b.grd[j] = b.place[j] = 0;
  }
  for (S_AT* a = first; a; a = a->next)
    if (S_VK* v = a->vk) v->grad[0] = v->grad[1] = v->grad[2] = 0;
  // Generalized Born keeps dE/dR of an atom in the float in front of its
  // electrostatic list; the shared empty list has none.
  if (p->elm == FG_BORN)
    for (S_AT* a = first; a; a = a->next)
      if (a->vk && a->vk->elList && a->vk->elList != static_cast<void*>(sfliEmpty))
        static_cast<float*>(a->vk->elList)[-1] = 0;
  // The density-fit and X-ray terms are evaluated by the map subsystem
  // after this; they are 0 when it does not.
  sh->terms[TM_XR].val = 0;
  sh->terms[TM_DC].val = 0;
}

double fgafter(S_FGPASS* p, double* bs, double* bb, double* to, double* af) {
  if (p->elm == FG_BORN && p->el) p->eel += opelBorn(p->mask);
  const double dp = sh->terms[TM_DP].active ? opxrdp() : 0;
  fglptz(p);
  fgbsat(p);
  if (p->ff == FG_MMFF || sh->terms[TM_BS].active) opMMFFbonded(bs, bb, to, af);
  return dp;
}

void fgfinish(const S_FGPASS* p, S_OB* ob, double G, double dp, double bs, double bb, double to, double af) {
  if (p->ff != FG_MMFF) optoblafbs(p->mask, &to, &bs, &bb, &af);
  const double rs = sh->terms[TM_RS].active ? opvars(p->mask) : 0;
  if (ob && ob->eqGroups) to += opdeva();
  fgtotals(p, G, dp, bs, bb, to, af, rs);
}

void fgtotals(const S_FGPASS* p, double G, double dp, double bs, double bb, double to, double af, double rs) {
  S_TERM* t = sh->terms;
  if (sh->vawt && sh->nfree > 0)
    for (int k = 0; k < sh->nvafe; k++) *sh->vafe[k].place *= sh->vafe[k].scale;
  t[TM_VW].val = p->vwWeight * p->V / 6;
  t[TM_14].val = p->F / 6;
  t[TM_EL].val = p->eel;
  t[TM_HB].val = p->ehb;
  t[TM_TO].val = to;
  t[TM_AF].val = af;
  t[TM_BB].val = bb;
  t[TM_BS].val = bs;
  t[TM_CN].val = p->ecn;
  t[TM_SS].val = p->ess;
  t[TM_TZ].val = p->etz;
  t[TM_TS].val = p->ets;
  t[TM_RS].val = rs;
  t[TM_MF].val = p->emf;
  t[TM_DP].val = dp;
  t[TM_PNLT].val = t[TM_CN].val + t[TM_TZ].val + t[TM_TS].val + t[TM_RS].val + t[TM_SS].val + t[TM_MF].val +
                   t[TM_DC].val + t[TM_XR].val;
  t[TM_ENER].val = t[TM_VW].val + t[TM_14].val + t[TM_EL].val + t[TM_HB].val + t[TM_TO].val + t[TM_BB].val +
                   t[TM_AF].val + t[TM_BS].val + G + t[TM_DP].val;
  t[TM_FUNC].val = t[TM_ENER].val + t[TM_PNLT].val;
}

S_AT* fgTreeHead(S_AT* first) {
  const S_AT* origins = sh->originAtoms;
  auto isOrigin = [origins](const S_AT* a) { return origins && a >= origins && a < origins + 3; };
  S_AT* a = first;
  while (a && a->vk && a->vk->orderPrev && a->vk->orderPrev->vk && !isOrigin(a->vk->orderPrev))
    a = a->vk->orderPrev;
  return a;
}
