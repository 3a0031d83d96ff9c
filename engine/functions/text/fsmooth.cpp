// Smooth and Laplacian: moving-window and kernel smoothing of real arrays,
// Gaussian smoothing of matrices and of residue properties over space, seven-point smoothing of maps, gap
// widening of alignments, and the discrete Laplacian of a map with its
// faces extrapolated.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/functions/objects/aligndidi.h"  // smoothAli
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/objloops.h"  // fuatdisq
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, settingInteger
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"  // mapSizes, mapValueCount
#include "engine/shell/vars/vkvars.h"
#include "engine/util/matrix.h"  // clpamp

double laplInterpolate(double* values, int count, double t) {
  for (int i = 0; i < count - 1; i++)
    for (int k = count - 1; k > i; k--) values[k] -= values[k - 1];
  if (count < 2) return values[0];
  for (int i = 2; i <= count; i++)
    for (int k = i; k < count; k++) values[k] /= i;
  double r = values[0];
  double p = 1.;
  for (int k = 1; k < count; k++) {
    p *= t - (k - 1);
    r += values[k] * p;
  }
  return r;
}

namespace fsmooth {

const char* const kSmoothSyntax =
    "Syntax:\n Smooth(<R> [<i_windowSize>] ) => <R>\n Smooth(<M> [<i_halfwindow>(1) [<r_gaussian_radius>(1.)]] ) => "
    "<M>\n Smooth(<R>  <R_windowWeights>) => <R>\n Smooth(<rs> <R> <r_Radius>)    => <R> # uses res.label atoms\n "
    "Smooth(<m> [\"expand\"] )     => <m>\n Smooth(<ali> [<i_expandGapsBy>(1)])-> <ali_with_larger_loops>\n";
const char* const kLaplacianSyntax = "Syntax:\n Laplacian( <m> ) => <m_transition_areas>\n";

int smoothWrong() { return wrer("[1625] wrong arguments. %s", kSmoothSyntax); }
int laplacianWrong() { return wrer("[1625] wrong arguments. %s", kLaplacianSyntax); }

// x[i] with the ends repeated beyond the array.
inline double padded(const double* x, long long n, long long i) { return x[i < 0 ? 0 : i >= n ? n - 1 : i]; }

// An even window or kernel acts as the odd one a position longer whose
// two ends weigh one half: averaged in pairs from the end, the first
// element mended by the half of the first position minus the far one.
void evenEnds(double* out, long long n, double firstFix) {
  for (long long i = n - 1; i >= 1; i--) out[i] = (out[i - 1] + out[i]) * 0.5;
  if (n > 0) out[0] += firstFix;
}

int windowMean(S_CMWD* w, const S_VADBAY* x, int m) {
  const long long n = x->size;
  S_VADBAY* r = mkbfdbay1(x->size, 0, x);
  if (!r) return smoothWrong();
  if (n == 0) {
    w->value = r;
    return 1;
  }
  const long long lo = (m - 1) / 2;
  const long long hi = m / 2;
  const double* v = x->pt;
  if (hi + lo + 1 > 2 * n + 2) {
    // A window far wider than the array: count the copies of the ends.
    for (long long i = 0; i < n; i++) {
      const long long a = i - lo, b = i + hi;
      double t = 0.;
      for (long long j = std::max(a, 0LL); j <= std::min(b, n - 1); j++) t += v[j];
      const long long before = a < 0 ? -a : 0;
      const long long after = b >= n ? b - n + 1 : 0;
      r->pt[i] = (t + before * v[0] + after * v[n - 1]) / m;
    }
  } else {
    // A running sum over the window, the ends repeated beyond the array.
    double s = 0.;
    for (long long j = -lo; j <= hi; j++) s += padded(v, n, j);
    for (long long i = 0; i < n; i++) {
      r->pt[i] = s / m;
      s += padded(v, n, i + hi + 1) - padded(v, n, i - lo);
    }
  }
  if (m % 2 == 0) evenEnds(r->pt, n, (v[0] - padded(v, n, hi)) * 0.5 / m);
  w->value = r;
  return 1;
}

int kernelSmooth(S_CMWD* w, const S_VADBAY* x, const S_VADBAY* k) {
  const long long n = x->size;
  const int nk = k->size;
  S_VADBAY* r = mkbfdbay1(x->size, 0, x);
  if (!r) return smoothWrong();
  if (n == 0 || nk == 0) {
    for (long long i = 0; i < n; i++) r->pt[i] = x->pt[i];
    w->value = r;
    return 1;
  }
  double sum = 0.;
  for (int j = 0; j < nk; j++) sum += k->pt[j];
  double norm = 1.;
  if (sum == 0.) {
    if (settingOn("l_warn")) wrwarn(" Warning> [169] norm of the smoothing Rarray iz zero. Normalization skipped\n");
  } else {
    norm = 1. / sum;
  }
  const int lo = (nk - 1) / 2;
  const int hi = nk - 1 - lo;
  const double* v = x->pt;
  const double* kw = k->pt;
  for (long long i = 0; i < n; i++) {
    double s = 0.;
    if (i - lo >= 0 && i + hi < n) {
      const double* p = v + i - lo;
      for (int j = 0; j < nk; j++) s += kw[j] * p[j];
    } else {
      for (int j = -lo; j <= hi; j++) s += kw[lo + j] * padded(v, n, i + j);
    }
    r->pt[i] = norm * s;
  }
  if (nk % 2 == 0) evenEnds(r->pt, n, (kw[0] * v[0] - kw[nk - 1] * padded(v, n, nk / 2)) * 0.5 * norm);
  w->value = r;
  return 1;
}

int gaussMatrix(S_CMWD* w, const S_VAMT* m, int h, double radius) {
  if (h < 0 || !(radius > 0.)) return smoothWrong();
  S_VAMT* r = mkbfmt(m->rows, m->cols);
  if (!r) return smoothWrong();
  std::vector<double> weight(static_cast<size_t>(2 * h + 1) * (2 * h + 1));
  for (int i = -h; i <= h; i++)
    for (int j = -h; j <= h; j++)
      weight[(i + h) * (2 * h + 1) + j + h] = std::exp(-(i * i + j * j) / (radius * radius));
  for (int a = 0; a < m->rows; a++)
    for (int b = 0; b < m->cols; b++) {
      double s = 0., ws = 0.;
      for (int i = std::max(-h, -a); i <= std::min(h, m->rows - 1 - a); i++)
        for (int j = std::max(-h, -b); j <= std::min(h, m->cols - 1 - b); j++) {
          const double g = weight[(i + h) * (2 * h + 1) + j + h];
          s += g * m->mt[a + i][b + j];
          ws += g;
        }
      r->mt[a][b] = static_cast<float>(ws > 0. ? s / ws : m->mt[a][b]);
    }
  w->value = r;
  return 1;
}

// A map of the source's grid and header; null when the grid does not
// fill the map's values.
S_VAMP* sameMap(const S_VAMP* m, int* nx, int* ny, int* nz, long long* layers) {
  mapSizes(m, nx, ny, nz);
  if (*nx <= 0 || *ny <= 0 || *nz <= 0) return nullptr;
  const long long plane = static_cast<long long>(*nx) * *ny * *nz;
  *layers = m->layers > 1 ? m->layers : 1;
  if (mapValueCount(m) != plane * *layers) return nullptr;
  S_VAMP* r = mkbfmp(m->bytes, m->layers);
  if (!r) return nullptr;
  std::memcpy(r->fi, m->fi, 1024);
  r->bytes = m->bytes;
  return r;
}

int smoothMap(S_CMWD* w, const S_VAMP* m, bool expand) {
  int nx, ny, nz;
  long long layers;
  S_VAMP* r = sameMap(m, &nx, &ny, &nz, &layers);
  if (!r) return smoothWrong();
  const long long sx = 1, sy = nx, sz = static_cast<long long>(nx) * ny;
  for (long long l = 0; l < layers; l++) {
    const float* g = m->grid + l * sz * nz;
    float* o = r->grid + l * sz * nz;
    for (int z = 0; z < nz; z++)
      for (int y = 0; y < ny; y++)
        for (int x = 0; x < nx; x++) {
          const long long p = z * sz + y * sy + x;
          const double c = g[p];
          const double nb[6] = {x > 0 ? g[p - sx] : c,      x < nx - 1 ? g[p + sx] : c,
                                y > 0 ? g[p - sy] : c,      y < ny - 1 ? g[p + sy] : c,
                                z > 0 ? g[p - sz] : c,      z < nz - 1 ? g[p + sz] : c};
          if (expand) {
            double v = c;
            for (double q : nb) v = std::min(v, q);
            o[p] = static_cast<float>(v);
          } else {
            double s = 6. * c;
            for (double q : nb) s += q;
            o[p] = static_cast<float>(s * 0.08333333333333333);
          }
        }
  }
  clpamp(r);
  w->value = r;
  return 1;
}

// The grid step along an axis: the diagonal of the skew matrix of an
// orthogonal grid, the cell edge over its intervals for a skewed one (the
// sum of a column of a skewed matrix is no length: for a monoclinic angle
// of 140 degrees it falls to a tenth of the step). A zero diagonal (files
// that leave the matrix empty) also takes the cell edge.
double gridStep(const S_VAMP* m, int axis) {
  const int* hi = static_cast<const int*>(m->fi);
  const float* hf = static_cast<const float*>(m->fi);
  const float* skew = hf + 25;
  double s = hi[24] == 0 ? skew[axis * 4] : 0.;
  if (s == 0. && hi[7 + axis] > 0) s = hf[10 + axis] / hi[7 + axis];
  return s;
}

// The neighbour beyond a face: the line through the point and its inner
// neighbour, so the second difference vanishes there.
inline double beyond(double c, double inner, bool farFace) {
  double v[2] = {farFace ? inner : c, farFace ? c : inner};
  return laplInterpolate(v, 2, farFace ? 2. : -1.);
}

// The Laplacian along a row of points with a neighbour on every side. Each
// neighbour's term is its value over the squared step, which is also that
// point's own quotient (the centre's -2c/s2 is -2 times it, exactly): the
// quotients of a row (qa), of the plane (qb) and of the planes before, at
// and after it (qc) are formed once, the sums made in the order of the
// general case.
__attribute__((target_clones("avx2", "default"))) void laplacianRow(float* __restrict out, const double* __restrict qa,
                  const double* __restrict qb, const double* __restrict below, const double* __restrict qc,
                  const double* __restrict above, int nx, long long sy) {
  for (int x = 1; x < nx - 1; x++) {
    float cell = static_cast<float>(-2. * qa[x]);
    cell = static_cast<float>(cell - 2. * qb[x]);
    cell = static_cast<float>(cell - 2. * qc[x]);
    cell = static_cast<float>(cell + qa[x + 1]);
    cell = static_cast<float>(cell + qa[x - 1]);
    cell = static_cast<float>(cell + qb[x + sy]);
    cell = static_cast<float>(cell + qb[x - sy]);
    cell = static_cast<float>(cell + above[x]);
    cell = static_cast<float>(cell + below[x]);
    out[x] = cell;
  }
}

// q[k] = src[k] / s2 for n values.
__attribute__((target_clones("avx2", "default"))) void quotients(double* __restrict q, const float* __restrict src,
                                                                  long long n, double s2) {
  for (long long k = 0; k < n; k++) q[k] = static_cast<double>(src[k]) / s2;
}

int laplacian(S_CMWD* w, const S_VAMP* m) {
  int nx, ny, nz;
  long long layers;
  S_VAMP* r = sameMap(m, &nx, &ny, &nz, &layers);
  if (!r) return laplacianWrong();
  const double u = gridStep(m, 0), v = gridStep(m, 1), t = gridStep(m, 2);
  if (u == 0. || v == 0. || t == 0.) return laplacianWrong();
  const double uu = u * u, vv = v * v, ww = t * t;
  const long long n[3] = {nx, ny, nz};
  const long long stride[3] = {1, nx, static_cast<long long>(nx) * ny};
  const double d2[3] = {uu, vv, ww};
  const float* g = m->grid;
  // Any point of a face, with its neighbours beyond extrapolated.
  auto at = [&](int x, int y, int z) {
    const long long p = z * stride[2] + y * stride[1] + x;
    const long long index[3] = {x, y, z};
    const double c = g[p];
    float cell = static_cast<float>(-2. * c / uu);
    cell = static_cast<float>(cell - 2. * c / vv);
    cell = static_cast<float>(cell - 2. * c / ww);
    for (int a = 0; a < 3; a++) {
      const long long i = index[a], s = stride[a];
      double up, down;
      if (n[a] == 1) {
        up = down = c;
      } else {
        up = i + 1 < n[a] ? g[p + s] : beyond(c, g[p - s], true);
        down = i > 0 ? g[p - s] : beyond(c, g[p + s], false);
      }
      cell = static_cast<float>(cell + up / d2[a]);
      cell = static_cast<float>(cell + down / d2[a]);
    }
    r->grid[p] = cell;
  };
  // The quotients over the y and z steps of three planes (rolling), over
  // the x step of the current row.
  const long long plane = stride[2];
  std::vector<double> byY(static_cast<size_t>(plane)), byZ(static_cast<size_t>(3 * plane)), byX(static_cast<size_t>(nx));
  auto fillZ = [&](int z) {
    if (z < 0 || z >= nz) return;
    quotients(byZ.data() + (z % 3) * plane, g + z * plane, plane, ww);
  };
  if (nz > 2) fillZ(0), fillZ(1);
  for (int z = 0; z < nz; z++) {
    const bool innerPlane = z > 0 && z < nz - 1 && ny > 2 && nx > 2;
    if (innerPlane) {
      fillZ(z + 1);
      quotients(byY.data(), g + z * plane, plane, vv);
    }
    for (int y = 0; y < ny; y++) {
      if (!innerPlane || y == 0 || y == ny - 1) {
        for (int x = 0; x < nx; x++) at(x, y, z);
        continue;
      }
      const long long row = z * plane + y * stride[1];
      const long long inPlane = y * stride[1];
      quotients(byX.data(), g + row, nx, uu);
      at(0, y, z);
      laplacianRow(r->grid + row, byX.data(), byY.data() + inPlane,
                   byZ.data() + ((z - 1) % 3) * plane + inPlane, byZ.data() + (z % 3) * plane + inPlane,
                   byZ.data() + ((z + 1) % 3) * plane + inPlane, nx, stride[1]);
      at(nx - 1, y, z);
    }
  }
  w->value = r;
  return 1;
}

// The selected residues in tree order with the object of each.
struct S_SMRES {
  const S_RE* re;
  const S_OB* ob;
};

std::vector<S_SMRES> selectedResidues(int slot) {
  const uint32_t bit = slotBit(slot);
  std::vector<S_SMRES> r;
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      for (const S_RE* re = ml->firstRes; re; re = re->next)
        if (re->selMask & bit) r.push_back({re, ob});
    }
  }
  return r;
}

const S_AT* labelOf(const S_RE* re) { return re->labelAtom ? re->labelAtom : re->firstAtom; }

// Each residue's property averaged over the residues of its object with
// Gaussian weights of their label atoms' distance.
int residueSmooth(S_CMWD* w, const S_VASLAT* sel, const S_VADBAY* p, double radius) {
  const int slot = fnSlotOf(sel);
  const int level = slot >= 0 && slot < 32 ? sh->slotLevel[slot] : 0;
  const int marked = level > 0 ? n_slat(level, slot) : 0;
  if (marked != p->size) {
    wrer("[1620] different number of atoms and components of property array (%d and %d)", marked, p->size);
    return smoothWrong();
  }
  if (level == 1) return wrer("[1621] invalid Smooth  selection at the Object level");
  if (level == 2) return wrer("[1622] invalid  Smooth  selection at the Molecular level");
  if (level == 4) return wrer("[1623] Smooth( rs R r_radius) requires residue selection");
  S_VADBAY* r = mkbfdbay(p->size);
  if (!r) return smoothWrong();
  if (level == 3) {
    const double s = radius * radius > 0. ? radius * radius : 1e-4;
    const std::vector<S_SMRES> res = selectedResidues(slot);
    const size_t n = std::min(res.size(), static_cast<size_t>(p->size));
    for (size_t c = 0; c < n; c++) {
      const S_AT* a = labelOf(res[c].re);
      double sum = 0., ws = 0.;
      for (size_t q = 0; q < n; q++) {
        const S_AT* b = labelOf(res[q].re);
        if (res[q].ob != res[c].ob || !a || !b) continue;
        const double g = std::exp(-fuatdisq(a, b) / s);
        sum += g * p->pt[q];
        ws += g;
      }
      r->pt[c] = ws > 0. ? sum / ws : p->pt[c];
    }
  }
  w->value = r;
  return 1;
}

int smoothAlignment(S_CMWD* w, const S_VAAL* a, int n) {
  S_VAAL* r = mkbfal(a->nseq);
  if (!r) return smoothWrong();
  const int ok = smoothAli(r, a, n);
  w->value = r;
  return ok;
}

}  // namespace fsmooth

int f_sMOOTH(S_CMWD* w) {
  using namespace fsmooth;
  S_VADBAY* x = nullptr;
  S_VADBAY* k = nullptr;
  S_VAMT* mt = nullptr;
  S_VAMP* mp = nullptr;
  S_VAAL* al = nullptr;
  S_VASLAT* sel = nullptr;
  const char* s = nullptr;
  int i = 0;
  double d = 0.;
  if (gefuar(0, "D(D)", &x)) {
    const long long m = settingInteger("windowSize", 7);
    if (m < 1 || m > 2147483647) return smoothWrong();
    return windowMean(w, x, static_cast<int>(m));
  }
  if (gefuar(0, "D(Di!)", &x, &i, 1, 2147483647)) return windowMean(w, x, i);
  if (gefuar(0, "M(M)", &mt)) return gaussMatrix(w, mt, 1, 1.);
  if (gefuar(0, "M(Mi!)", &mt, &i, 0, 2147483647)) return gaussMatrix(w, mt, i, 1.);
  if (gefuar(0, "M(Mid)", &mt, &i, &d)) return gaussMatrix(w, mt, i, d);
  if (gefuar(0, "D(DD)", &x, &k)) return kernelSmooth(w, x, k);
  if (gefuar(0, "D(aDd)", &sel, &x, &d)) return residueSmooth(w, sel, x, d);
  if (gefuar(0, "m(m)", &mp)) return smoothMap(w, mp, false);
  if (gefuar(0, "m(ms)", &mp, &s) && s && std::strcmp(s, "expand") == 0) return smoothMap(w, mp, true);
  if (gefuar(0, "A(A)", &al)) return smoothAlignment(w, al, 1);
  if (gefuar(0, "A(Ai!)", &al, &i, 1, 2147483647)) return smoothAlignment(w, al, i);
  return smoothWrong();
}

int f_lAPLACIAN(S_CMWD* w) {
  using namespace fsmooth;
  S_VAMP* mp = nullptr;
  if (gefuar(0, "m(m)", &mp)) return laplacian(w, mp);
  return laplacianWrong();
}
