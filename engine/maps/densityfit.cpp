// The density-fit energy term "dc" (exact correlation, fugdMapDC, and the
// unnormalized overlap with a fixed model sigma, fugdMapDN), the overlap
// gradient of the X-ray term (fugdMap) and the force field's call of the
// term before an evaluation (fugdDensity).
#include "engine/maps/densityfit.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/forcefield/energy/energy.h"  // TM_DC
#include "engine/maps/densitymodel.h"
#include "engine/maps/densitywalk.h"
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/shell/vars/vkvars.h"
#include "engine/util/mapheader.h"
#include "engine/util/matrix.h"       // gensym0
#include "engine/util/vkalloc.h"

namespace densityfit {

// Message numbers of one routine's checks.
struct Numbers {
  int noMap, nonVek, order, cell;
};
const Numbers kExact = {3019, 3021, 3022, 3023};
const Numbers kUnnormalized = {3032, 3033, 3034, 3036};
const Numbers kOverlap = {3026, 3027, 3028, 3029};

// Header words (from 0): AMEAN and RMS.
enum { W_AMEAN = 21, W_RMS = 54 };

// What the atom loops need of the map and the selection.
struct Fit {
  S_DFRAME f;
  const float* E;  // map values of the current layer
  long long n;     // points of one layer
  double mE, sE;   // map mean and RMS
  uint32_t bit;    // selection slot's bit
  bool hydrogens;
};

// The checks every routine makes before touching an atom; 1 with fit
// filled, 0 after the routine's message (or silently without operators).
int prepare(S_VAMP* m, int slot, const Numbers& no, bool needRms, Fit* fit) {
  if (vknoob()) return 0;
  S_OB* ob = sh->cuob;
  if (!ob) return wrer("[2764] object not found. Command skipped");
  if (!m || !m->fi || !m->grid) return wrer("[%d] no map", no.noMap);
  fit->mE = mapHeaderReal(m->fi, W_AMEAN);
  fit->sE = mapHeaderReal(m->fi, W_RMS);
  // Both "dc" methods divide by the map's RMS.
  if (needRms && !(fit->sE > 0))
    return wrer("[3020] fugdMap: selected map has non-positive Sigma=%f", fit->sE);
  if (ob->type != 0) return wrer("[%d] current object is non-VEK", no.nonVek);
  if (!densityFrame(m->fi, mapSpaceGroup(m->fi), &fit->f, no.order, no.cell)) return 0;
  // A header whose counts exceed the values its block holds (a page's or
  // project's map) is no map to walk: the walkers index by the counts.
  const long long room = (m->bytes - (reinterpret_cast<char*>(m->grid) - static_cast<char*>(m->fi))) / 4;
  const double points = static_cast<double>(fit->f.count[0]) * fit->f.count[1] * fit->f.count[2];
  if (!(points <= static_cast<double>(room))) return wrer("[%d] no map", no.noMap);
  fit->E = m->grid;
  fit->n = static_cast<long long>(points);
  fit->bit = slot >= 0 && slot < VK_SLOTS ? 1u << slot : 0;
  fit->hydrogens = settingOn("l_xrUseHydrogen");
  initTableExp();
  return 1;
}

// The scale of fractional z gradients: mapResolutionFactorZ when it is
// neither 1 nor below or equal to 0, else 1.
double zScale() {
  const double z = settingReal("mapResolutionFactorZ", 1.0);
  return z != 1 && z > 0 ? z : 1;
}

// True when the walk should stop: the user interrupted or the page's time
// is over.
bool stopped() { return sh->userInterrupt || pageOutOfTime(); }

// The work block of one layer, made when missing; 0 after the allocation
// message.
float* workBlock(S_VAMP* m, long long n) {
  if (m->buffer1) return static_cast<float*>(m->buffer1);
  m->buffer1 = vkNNew(sizeof(float), n, "float", __FILE__, __LINE__);
  return static_cast<float*>(m->buffer1);
}

// One atom's sums over an operator: its images' gradient of sum_p w_p V_p
// (Cartesian, in the atom's frame) and the overlap sum_p w_p V_p.
struct OpSums {
  double g[3];
  double overlap;
};

// Calls each(op index, sums) for every operator of the group with the sums
// of atom a under weights w(index); zf scales fractional z components.
template <class Weight, class Each>
void atomOperators(const Fit& fit, const S_AT* a, int row, double R, double zf, Weight&& w, Each&& each) {
  const S_DFRAME& f = fit.f;
  S_DPROF p;
  double x[3];
  densityAtomProfile(f, a, row, R, &p, x);
  for (int o = 0; o < f.nops; o++) {
    double s1[3] = {0, 0, 0}, s2[3] = {0, 0, 0}, o1 = 0, o2 = 0;
    const double* op = f.ops + 12 * o;
    densityImages(f, op, x, p, 0, [&](long long index, double r2, double dx, double dy, double dz) {
      double E[2], dE[2];
      densityTerms(p, r2, E, dE);
      const double wp = w(index);
      const double a1 = wp * dE[0], a2 = wp * dE[1];
      s1[0] += a1 * dx, s1[1] += a1 * dy, s1[2] += a1 * dz;
      s2[0] += a2 * dx, s2[1] += a2 * dy, s2[2] += a2 * dz;
      o1 += wp * E[0];
      o2 += wp * E[1];
    });
    double v[3];
    for (int i = 0; i < 3; i++) v[i] = 2 * p.k[0] * p.A[0] * s1[i] + 2 * p.k[1] * p.A[1] * s2[i];
    v[2] *= zf;
    double gv[3];
    for (int i = 0; i < 3; i++) gv[i] = f.G[i][0] * v[0] + f.G[i][1] * v[1] + f.G[i][2] * v[2];
    // The image moves by R dx when the atom moves by dx: back by R^T.
    double u[3];
    gensym0(op, &u[0], &u[1], &u[2], gv[0], gv[1], gv[2]);
    OpSums sums;
    for (int j = 0; j < 3; j++) sums.g[j] = f.F[0][j] * u[0] + f.F[1][j] * u[1] + f.F[2][j] * u[2];
    sums.overlap = p.A[0] * o1 + p.A[1] * o2;
    each(o, sums);
  }
}

// Walks the atoms of the fit; for each one that has a density row calls
// atom(a, row, R). 0 when interrupted.
template <class Atom>
int eachAtom(const Fit& fit, Atom&& atom) {
  const S_RE* last = nullptr;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (a->re != last) {
      last = a->re;
      if (stopped()) return 0;
    }
    if (!densityAtom(a, fit.bit, fit.hydrogens)) continue;
    int row;
    double R;
    if (defrad(a, &row, &R) < 0) {
      wrou(" ...skipping %s\n", atst(a));
      continue;
    }
    atom(a, row, R);
  }
  return 1;
}

void addTo(S_AT* a, const double* g, double c) {
  if (!a->vk) return;
  for (int k = 0; k < 3; k++) a->vk->grad[k] += c * g[k];
}

}  // namespace densityfit

int fugdMapDC(S_VAMP* m, int slot, double* energy) {
  namespace df = densityfit;
  df::Fit fit;
  if (!df::prepare(m, slot, df::kExact, true, &fit)) return 0;
  const double zf = df::zScale();
  if (!m->buffer1)
    wrer("[3024] vek-absurd in fugdMap: no work space allocated for current map, doing it now");
  float* V = df::workBlock(m, fit.n);
  if (!V) return 0;
  if (!clMap(m->fi, slot, V)) return 0;
  const long long n = fit.n;
  double S1 = 0, S2 = 0, C = 0;
  for (long long i = 0; i < n; i++) {
    S1 += V[i];
    S2 += static_cast<double>(V[i]) * V[i];
    C += static_cast<double>(V[i]) * fit.E[i];
  }
  S2 -= S1 * S1 / n;
  C -= fit.mE * S1;
  if (!(S2 > 0)) return wrer("[3025] fugdMap: generated map has zero Sigma");
  const double sV = std::sqrt(S2 / n);
  m->modelSigma = sV;
  const bool bug = settingOn("l_bug");
  if (bug) wrou(" gd_dc> NewMap: Mean=%f, Sigma=%f, S2=%f, S1=%f\n", S1 / n, sV, S2, C);
  const double weight = settingReal("dcWeight", 1.0);
  const double beta = weight / (n * sV * fit.sE);
  // The residual of the map's regression on the model: the gradient then
  // carries the dependence of sV, the slope and the mean.
  const double k = C / S2, b = fit.mE - k * S1 / n;
  const float* E = fit.E;
  auto w = [E, V, k, b](long long i) { return E[i] - k * V[i] - b; };
  const int last = fit.f.nops - 1;
  if (!df::eachAtom(fit, [&](S_AT* a, int row, double R) {
        df::atomOperators(fit, a, row, R, zf, w, [&](int o, const df::OpSums& s) {
          df::addTo(a, s.g, -beta);
          if (bug && o == last && a->vk)
            wrou(" gd_dc> gd(%s) = { %f,%f,%f }\n", atst(a), a->vk->grad[0], a->vk->grad[1], a->vk->grad[2]);
        });
      }))
    return 0;
  *energy = weight - C * beta;
  return 1;
}

int fugdMapDN(S_VAMP* m, int slot, double* energy) {
  namespace df = densityfit;
  df::Fit fit;
  if (!df::prepare(m, slot, df::kUnnormalized, true, &fit)) return 0;
  const long long n = fit.n;
  const bool bug = settingOn("l_bug");
  double sV = m->modelSigma;
  if (!(sV > 0)) {
    float* V = df::workBlock(m, n);
    if (!V) return 0;
    if (!clMap(m->fi, slot, V)) return 0;
    double S1 = 0, S2 = 0;
    for (long long i = 0; i < n; i++) {
      S1 += V[i];
      S2 += static_cast<double>(V[i]) * V[i];
    }
    S2 -= S1 * S1 / n;
    if (!(S2 > 0)) return wrer("[3035] fugdMap: generated map has zero Sigma");
    sV = std::sqrt(S2 / n);
    m->modelSigma = sV;
    if (bug) wrou(" gd_dc> NewMap: Mean=%f, Sigma=%f, S2=%f\n", S1 / n, sV, S2);
  }
  const double weight = settingReal("dcWeight", 1.0);
  const double beta = weight / (n * sV * fit.sE);
  const float* E = fit.E;
  const double mE = fit.mE;
  auto w = [E, mE](long long i) { return E[i] - mE; };
  double overlap = 0;
  if (!df::eachAtom(fit, [&](S_AT* a, int row, double R) {
        double g[3] = {0, 0, 0};
        df::atomOperators(fit, a, row, R, 1.0, w, [&](int, const df::OpSums& s) {
          for (int j = 0; j < 3; j++) g[j] += s.g[j];
          overlap += s.overlap;
        });
        df::addTo(a, g, -beta);
        if (bug && a->vk)
          wrou(" gd_dn> %s ~~ %f %f %f\n", atst(a), a->vk->grad[0], a->vk->grad[1], a->vk->grad[2]);
      }))
    return 0;
  *energy = weight - beta * overlap;
  return 1;
}

int fugdMap(S_VAMP* m, double weight) {
  namespace df = densityfit;
  df::Fit fit;
  if (!df::prepare(m, sh->slat1, df::kOverlap, false, &fit)) return 0;
  const double zf = df::zScale();
  const S_DFRAME& f = fit.f;
  // The cell volume is the square root of the metric's determinant.
  const double det = f.G[0][0] * (f.G[1][1] * f.G[2][2] - f.G[1][2] * f.G[2][1]) -
                     f.G[0][1] * (f.G[1][0] * f.G[2][2] - f.G[1][2] * f.G[2][0]) +
                     f.G[0][2] * (f.G[1][0] * f.G[2][1] - f.G[1][1] * f.G[2][0]);
  const double cells = static_cast<double>(f.N[0]) * f.N[1] * f.N[2];
  const double voxel = det > 0 && cells > 0 ? std::sqrt(det) / cells : 0;
  const double c = weight * settingReal("xrWeight", 1.0) * voxel;
  const bool bug = settingOn("l_bug");
  const float* E = fit.E;
  auto w = [E](long long i) { return static_cast<double>(E[i]); };
  return df::eachAtom(fit, [&](S_AT* a, int row, double R) {
    df::atomOperators(fit, a, row, R, zf, w, [&](int, const df::OpSums& s) { df::addTo(a, s.g, c); });
    if (bug && a->vk) wrou(" gdMap> gd(%s) = { %f,%f,%f }\n", atst(a), a->vk->grad[0], a->vk->grad[1], a->vk->grad[2]);
  });
}

void fugdDensity() {
  S_TERM& t = sh->terms[TM_DC];
  S_VAMP* m = sh->currentMap;
  if (!t.active || !m) return;
  double e = 0;
  const bool unnormalized = settingChoice("dcMethod", 0) == 1;
  if (unnormalized ? fugdMapDN(m, sh->slat1, &e) : fugdMapDC(m, sh->slat1, &e)) t.val = e;
}
