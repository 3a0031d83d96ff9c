// Covalent, torsion and phase-angle energies on the free internal
// variables of the current object's rigid bodies (optoblafbs), with the
// torsion potentials of one variable: the Fourier series (opeyto) and the
// classic cosine folds, two-dimensional wells and tabulated maps
// (opeyto_old). Derivatives go to the bodies' places (S_RB::place: torsion,
// angle, bond).
#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/covalent.h"
#include "engine/forcefield/energy/energy.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace bondedterms {

const double kTwoPi = 2 * M_PI;
const double kHalfPi = 1.5707963267948701;
const double kDeg170 = 2.96705972839031;
const int kMapTypes = TO_EXTRA_END;  // first tabulated torsion type
enum { FF_ECEPP = 0, FF_MMFF = 1, FF_VXFF = 2, FF_VEKFF = 3 };

// Free (slot 0) and not marked '~' (bit 2).
inline bool freeUnmarked(uint32_t mask) { return (mask & 1) && !(mask & 4); }

inline S_RB* bodyOf(const S_VK* v) { return static_cast<S_RB*>(v->varEntry); }

// The torsion a variable's energy sees: its own, plus its master's for a
// phase angle.
double effectiveTorsion(const S_AT* a) {
  const S_VK* v = a->vk;
  double phi = v->torsion;
  if (v->tKind == 0 && v->phaseBase && v->phaseBase != a && v->phaseBase->vk) phi += v->phaseBase->vk->torsion;
  return phi;
}

// Adds g to the torsion derivative of the bond atom's body, when the bond
// atom's torsion is a free variable.
void addBoatTorsion(const S_VK* v, double g) {
  S_AT* boat = v->parent;
  if (!boat || !boat->vk || !freeUnmarked(boat->vk->tMask)) return;
  S_RB* rb = bodyOf(boat->vk);
  if (rb) rb->place[0] += g;
}

// Lowest cos(f x) at which an f-fold two-dimensional well is non-zero.
double wellThreshold(int f) {
  switch (f) {
  case 1: return -1.0;
  case 2: return 0.0;
  case 3: return 0.5;
  default: return 0.707107;
  }
}

// Entries of a parameter table: its classic part at least.
inline int tableSize(int end, int classic) { return end > classic ? end : classic; }

// The cosine folds and wells (types below the maps).
void cosineTorsion(S_VK* v, int type, double* e, double* g) {
  const S_TOTY& t = sh->toty[type];
  const int f = t.fold;
  const double a = t.a, delta = std::atan2(t.t2, t.t1), phi = std::atan2(v->stor, v->ctor);
  if (f >= 1 && f <= 4) {
    double x = phi + delta;
    *e = a * (1 + t.sign * std::cos(f * x));
    *g = -a * f * t.sign * std::sin(f * x);
  } else if (f >= 101 && f <= 104) {
    // The sum of this torsion and the bond atom's.
    const int n = f - 100;
    double x = phi + (v->parent && v->parent->vk ? effectiveTorsion(v->parent) : 0) + delta;
    *e = a * (1 + t.sign * std::cos(n * x));
    *g = -a * n * t.sign * std::sin(n * x);
    addBoatTorsion(v, *g);
  } else if (f >= 201 && f <= 204) {
    const double a16 = a / 16;
    if (a16 == 0) return;
    const int f1 = f - 200;
    const double x = phi + delta;
    if (std::cos(f1 * x) < wellThreshold(f1)) return;
    const int partner = t.link;
    const int pf = partner > 0 && partner < TO_EXTRA_END ? sh->toty[partner].fold : 0;
    if (pf <= 200 || pf > 204) {
      wrer("two-dimentional torsion well incorrectly defined %d %d", f, pf);
      return;
    }
    const S_TOTY& p = sh->toty[partner];
    const int f2 = pf - 200;
    const double y = (v->parent && v->parent->vk ? effectiveTorsion(v->parent) : 0) + std::atan2(p.t2, p.t1);
    if (std::cos(f2 * y) < wellThreshold(f2)) return;
    const double cx = 1 + std::cos(f1 * x), cy = 1 + std::cos(f2 * y);
    *e = a16 * cx * cx * cy * cy;
    *g = -2 * a16 * f1 * std::sin(f1 * x) * cx * cy * cy;
    addBoatTorsion(v, -2 * a16 * f2 * std::sin(f2 * y) * cy * cx * cx);
  } else if (a != 0) {
    wrer("[3014] multiplicity of the torsion potential is neither 2 nor 3\n   Correct the vek.tot file: type, "
         "fold= %4d,%3.0f",
         type, static_cast<double>(f));
  }
}

// The period of a torsion variable: 2 pi over its symmetry.
double periodOf(const S_VK* v) { return v->tKind > 1 ? kTwoPi / v->tKind : kTwoPi; }

// Cell index and fraction of value x (reduced into one period) on a
// periodic grid of n points; half is the offset of the grid's start.
int cellOf(double x, double period, int n, double half, double* frac) {
  double u = (std::remainder(x, period) / period + half) * (n - 1);
  int i = static_cast<int>(std::floor(u));
  if (i < 0) i = 0;
  if (i > n - 2) i = n - 2;
  *frac = u - i;
  return i;
}

// The tabulated maps (types from kMapTypes on), coefficients as
// mkInterpolQf lays them out.
void mapTorsion(S_VK* v, int type, double* e, double* g) {
  const S_VKSHELL_::S_TOMAP* maps = torsionMaps();
  const int k = type - kMapTypes;
  if (k < 0 || k > sh->ntomaps || !maps[k].v) return;
  const S_VKSHELL_::S_TOMAP& map = maps[k];
  const int rows = map.n, cols = map.m;
  if (cols < 2) return;
  const float* coef = map.v + static_cast<long long>(rows) * cols;
  const double period = periodOf(v);
  if (rows == 1) {
    double t = 0;
    const float* c = coef + 6 * cellOf(v->torsion, period, cols, 0.5, &t);
    *e = ((c[0] * t + c[1]) * t + c[2]) * t + c[3];
    *g = ((c[4] * t + c[5]) * t + c[2]) * (cols - 1) / period;
    return;
  }
  S_AT* boat = v->parent;
  if (rows < 2 || !boat || !boat->vk) return;
  double phi = v->torsion;
  if (v->phaseBase && !std::strcmp(v->phaseBase->name, "o")) phi += M_PI;
  double tu = 0, tv = 0;
  const double periodB = periodOf(boat->vk);
  const int i = cellOf(phi, period, cols, 0.49999999, &tu);
  const int j = cellOf(boat->vk->torsion, periodB, rows, 0.49999999, &tv);
  if (settingOn("l_bug")) wrou("n= %d, m= %d, i= %d, j=%d d1=%f d2=%f\n", rows, cols, i, j, tu, tv);
  // c[4a + b] multiplies tv^a tu^b: rows follow the bond atom's torsion.
  const float* c = coef + 16 * (static_cast<long long>(j) * cols + i);
  // Value and both partial derivatives of the bicubic patch.
  double val = 0, du = 0, dv = 0;
  double pv[4] = {1, tv, tv * tv, tv * tv * tv}, pu[4] = {1, tu, tu * tu, tu * tu * tu};
  for (int a = 0; a < 4; a++)
    for (int b = 0; b < 4; b++) {
      const double cab = c[4 * a + b];
      val += cab * pv[a] * pu[b];
      if (b) du += b * cab * pv[a] * pu[b - 1];
      if (a) dv += a * cab * pv[a - 1] * pu[b];
    }
  *e = val;
  *g = du * (cols - 1) / period;
  addBoatTorsion(v, dv * (rows - 1) / periodB);
}

// Torsion potentials of T from its type on along the chain of extra types;
// only types in the loop-tether set when onlyTether. A two-dimensional well
// takes its partner along.
void torsionChain(S_VK* t, S_RB* rb, bool onlyTether, double* to) {
  int type = t->tNum;
  if (onlyTether && type != 3 && type != 24 && type != 103 && type != 113) return;
  for (int guard = 0; type > 0 && guard < TO_EXTRA_END; guard++) {
    double e = 0, g = 0;
    opeyto_old(t, type, &e, &g);
    *to += e;
    rb->place[0] += g;
    if (type >= kMapTypes) break;
    const S_TOTY& ty = sh->toty[type];
    int next = ty.link;
    if (ty.fold > 200 && next > 0 && next < TO_EXTRA_END) next = sh->toty[next].link;
    type = next;
  }
}

// The phase-angle term of body head A.
void phaseAngle(S_VK* v, S_RB* rb, int ff, double* af) {
  const int type = v->tNum;
  if (ff == FF_ECEPP && type >= 91 && type <= 95) {
    const S_TOTY& t = sh->toty[type];
    double x = std::fmod(v->torsion - M_PI, kTwoPi);
    double s = x < 0 ? -1 : 1, a = std::fabs(x);
    if (a > M_PI) a = kTwoPi - a, s = -s;
    const double q = a * a;
    *af += (t.t1 * q + t.t2) * q + t.a;
    rb->place[0] += 2 * s * (2 * t.t1 * q + t.t2) * a;
    return;
  }
  if (!sh->bbty || type >= tableSize(sh->bbtyEnd, BB_CLASSIC)) return;
  const S_BBTY& b = sh->bbty[type];
  const double d = v->torsion - b.th0;
  *af += 0.5 * b.fc * d * d;
  rb->place[0] += b.fc * d;
}

}  // namespace bondedterms

void opeyto(const S_NWTOTY* type, const S_VK* v, double* e, double* g) {
  *e = *g = 0;
  if (!type || !v) return;
  // cos n phi and sin n phi by the angle-sum recurrence.
  const double c1 = v->ctor, s1 = v->stor;
  double c = 1, s = 0, sum = type->a0, d = 0;
  for (int n = 1; n <= 6; n++) {
    const double cn = c * c1 - s * s1, sn = s * c1 + c * s1;
    c = cn, s = sn;
    sum += type->a[n - 1] * c + type->b[n - 1] * s;
    d += n * (type->b[n - 1] * c - type->a[n - 1] * s);
  }
  *e = sum;
  *g = d;
}

void opeyto_old(S_VK* v, int type, double* e, double* g) {
  using namespace bondedterms;
  *e = *g = 0;
  if (!v || type <= 0 || !sh->toty) return;
  if (type >= kMapTypes) return mapTorsion(v, type, e, g);
  cosineTorsion(v, type, e, g);
}

void optoblafbs(uint32_t mask, double* to, double* bs, double* bb, double* af) {
  using namespace bondedterms;
  if (!sh->rbli || !sh->terms) return;
  const bool onBB = sh->terms[TM_BB].active, onBS = sh->terms[TM_BS].active;
  const bool onTO = sh->terms[TM_TO].active, onAF = sh->terms[TM_AF].active;
  const int ff = settingChoice("ffMethod", FF_ECEPP);
  const bool loopTethers = sh->lptz[0] != nullptr;
  for (S_RB* rb = sh->rbli + 1; rb->first; rb++) {
    S_AT* a = rb->first;
    S_VK* v = a->vk;
    if (!v || !(a->selMask & mask) || !(a->selMask & 1)) continue;
    if (onBB && freeUnmarked(v->aMask) && v->aNum && sh->bbty && v->aNum < tableSize(sh->bbtyEnd, BB_CLASSIC)) {
      const S_BBTY& t = sh->bbty[v->aNum];
      double d = v->angle - t.th0;
      // Type 52 bends freely between 90 and 170 degrees.
      if (v->aNum == 52)
        d = v->angle > kDeg170 ? v->angle - kDeg170 : v->angle >= kHalfPi ? 0 : v->angle - kHalfPi;
      *bb += 0.5 * t.fc * d * d;
      rb->place[1] += t.fc * d;
    }
    if (onBS && freeUnmarked(v->bMask) && v->bNum && sh->bsty && v->bNum < tableSize(sh->bstyEnd, BS_CLASSIC)) {
      const S_BSTY& t = sh->bsty[v->bNum];
      const double d = v->bond - t.r0;
      *bs += 0.5 * t.fc * d * d;
      rb->place[2] += t.fc * d;
    }
    const bool phase = v->tKind == 0, freePhase = phase && (v->tMask & 1);
    if (!freePhase) {
      S_AT* ta = a;
      if (!(v->tMask & 1) && !(v->aMask & 1) && !(v->bMask & 1) && v->phaseBase) ta = v->phaseBase;
      S_VK* t = ta->vk;
      if (t && t->tKind != 0 && bodyOf(t) == rb) {
        if (onTO && freeUnmarked(t->tMask)) {
          // MMFF94 torsions are Cartesian (opMMFFbonded).
          if (ff == FF_VXFF && t->nwty) {
            double e = 0, g = 0;
            opeyto(t->nwty, t, &e, &g);
            *to += e;
            rb->place[0] += g;
          } else if ((ff == FF_ECEPP || ff == FF_VEKFF) && t->tNum) {
            torsionChain(t, rb, false, to);
          }
        } else if (!onTO && loopTethers && (t->tMask & 1) && !(t->aMask & 4) && t->tNum) {
          torsionChain(t, rb, true, to);
        }
      }
    }
    if (onAF && freePhase && !(v->tMask & 4) && v->tNum) phaseAngle(v, rb, ff, af);
  }
}
