// The X-ray energy term "xr" (fugdRF) and the force field's call of it
// (fugdXray): the model map of the atoms in a work grid of the term's own,
// its structure factors, the weighted correlation of their amplitudes with
// the observed ones, and the gradient map handed to the overlap gradient.
#include "engine/maps/xrayterm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/values/kivstring.h"
#include "engine/forcefield/energy/energy.h"  // TM_XR
#include "engine/maps/densityfit.h"    // fugdMap
#include "engine/maps/densitymodel.h"  // clMap
#include "engine/maps/mkfactor.h"     // mkNewCol
#include "engine/maps/sftransforms.h"
#include "engine/objects/commands/settable.h"  // currentFactorTable
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/shell/vars/vkvars.h"
#include "engine/util/mapheader.h"
#include "engine/util/matrix.h"       // clpamp
#include "engine/util/vkalloc.h"

namespace xrayterm {

// Header words (from 0).
enum { W_NC = 0, W_NCSTART = 4, W_NX = 7, W_MAPC = 16, W_ISPG = 22 };
enum { HEADER_BYTES = 1024 };

// The grid of the current map as the term uses it.
struct Grid {
  int count[3];  // NC, NR, NS
  int axis[3];   // MAPC, MAPR, MAPS
  int start[3];
  int N[3];      // NX, NY, NZ
  int group;
};

Grid gridOf(const void* fi) {
  Grid g;
  for (int i = 0; i < 3; i++) {
    g.count[i] = mapHeaderWord(fi, W_NC + i);
    g.start[i] = mapHeaderWord(fi, W_NCSTART + i);
    g.N[i] = mapHeaderWord(fi, W_NX + i);
    g.axis[i] = mapHeaderWord(fi, W_MAPC + i);
  }
  g.group = mapHeaderWord(fi, W_ISPG);
  return g;
}

// Group 1: a whole cell, each stored axis holding as many points as the
// cell has intervals along it, in whatever order the map is sectioned
// (the transforms follow the map's own order).
bool wholeCell(const Grid& g) {
  bool seen[3] = {false, false, false};
  for (int s = 0; s < 3; s++) {
    const int a = g.axis[s] - 1;
    if (a < 0 || a > 2 || seen[a]) return false;
    seen[a] = true;
    if (g.N[a] < 1 || g.count[s] != g.N[a]) return false;
  }
  return true;
}

// Group 19: the "yxz" quarter map from the origin, NZ/4 + 1 sections of z.
bool quarterCell(const Grid& g) {
  if (g.axis[0] != 3 || g.axis[1] != 1 || g.axis[2] != 2) return false;
  for (int i = 0; i < 3; i++)
    if (g.N[i] < 1 || g.start[i] != 0) return false;
  return g.count[0] == g.N[2] / 4 + 1 && g.count[1] == g.N[0] && g.count[2] == g.N[1];
}

// The columns of the factor table the term reads and writes.
struct Columns {
  const int *h, *k, *l, *test;
  const double *fo, *w;
  S_VADBAY *fc, *ac, *bc;  // found in the table, or null
  double *fcv, *acv, *bcv;  // their values, made by mkNewCol when missing
  const S_VAIIAY* hkl;  // the header HKL, or null
};

// The column's own name: what follows the table's name and its point.
const char* ownName(const S_VATB* t, const char* name) {
  const size_t n = std::strlen(t->name);
  if (!std::strncmp(name, t->name, n) && name[n] == '.') return name + n + 1;
  const char* p = std::strchr(name, '.');
  return p ? p + 1 : name;
}

int scanColumns(S_VATB* t, Columns* c) {
  *c = Columns{};
  for (int i = 0; i < t->nCol; i++) {
    const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[i]);
    if (!a) continue;
    const int kind = t->tbty[i] & ~1;
    const char* own = ownName(t, a->name);
    if (kind == WD_IARRAYCONST) {
      if (a->size != t->nRow) return wrer("[3072] Nof(%s) != Nof(%s)", a->name, t->name);
      const int* v = static_cast<const S_VAIIAY*>(t->tb[i])->pt;
      if (!std::strcmp(own, "h")) c->h = v;
      else if (!std::strcmp(own, "k")) c->k = v;
      else if (!std::strcmp(own, "l")) c->l = v;
      else if (!std::strcmp(own, "test")) c->test = v;
    } else if (kind == WD_RARRAYCONST) {
      if (a->size != t->nRow) return wrer("[3073] Nof(%s) != Nof(%s)", a->name, t->name);
      S_VADBAY* r = static_cast<S_VADBAY*>(t->tb[i]);
      if (!std::strcmp(own, "fo")) c->fo = r->pt;
      else if (!std::strcmp(own, "w")) c->w = r->pt;
      else if (!std::strcmp(own, "fc")) c->fc = r;
      else if (!std::strcmp(own, "ac")) c->ac = r;
      else if (!std::strcmp(own, "bc")) c->bc = r;
    }
  }
  for (int i = t->nCol; i < t->nCol + t->nHeader; i++) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(t->tb[i]);
    if (a && (t->tbty[i] & ~1) == WD_IARRAYCONST && !std::strcmp(ownName(t, a->name), "HKL") && a->size == 3)
      c->hkl = a;
  }
  if (!c->h || !c->k || !c->l) return wrer("[3074] h, k, and/or l columns not found in the table  %s", t->name);
  if (!c->fo) return wrer("[3075] couldn't find Fobs data  %s.fo", t->name);
  return 1;
}

// The index limits: the header HKL, else the largest absolute indices.
void indexLimits(const S_VATB* t, const Columns& c, int mx[3]) {
  if (c.hkl) {
    for (int i = 0; i < 3; i++) mx[i] = c.hkl->pt[i] > 0 ? c.hkl->pt[i] : 0;
    return;
  }
  long long m[3] = {0, 0, 0};
  const int* col[3] = {c.h, c.k, c.l};
  for (int r = 0; r < t->nRow; r++)
    for (int i = 0; i < 3; i++) m[i] = std::max(m[i], std::llabs(static_cast<long long>(col[i][r])));
  for (int i = 0; i < 3; i++) mx[i] = m[i] > INT32_MAX ? INT32_MAX : static_cast<int>(m[i]);
}

// Clamps the limits to the grid: 2 max < N along each axis.
void clampLimits(const Grid& g, int mx[3]) {
  if (2LL * mx[0] < g.N[0] && 2LL * mx[1] < g.N[1] && 2LL * mx[2] < g.N[2]) return;
  const int was[3] = {mx[0], mx[1], mx[2]};
  for (int i = 0; i < 3; i++) mx[i] = std::min(mx[i], (g.N[i] - 1) / 2);
  wrwarn(" Warning> [369] MaxHKL corrected from {%d,%d,%d} to {%d,%d,%d}\n", was[0], was[1], was[2], mx[0], mx[1],
         mx[2]);
}

// The weight store, one entry per row of the largest table seen.
double* weights = nullptr;
long long weightRoom = 0;

double* weightStore(int rows) {
  if (rows <= weightRoom) return weights;
  if (!NRENEW(weights, double, rows)) return nullptr;
  weightRoom = rows;
  return weights;
}

// a * b, or -1 when either is negative or the product leaves 62 bits.
long long times(long long a, long long b) {
  if (a < 0 || b < 0) return -1;
  if (a != 0 && b > (INT64_MAX / 4) / a) return -1;
  return a * b;
}

// The floats the work grid needs past its header: the analysis and the
// synthesis of the group, both in place; -1 when it cannot be had.
long long workFloats(const Grid& g) {
  const long long nx = g.N[0], ny = g.N[1], nz = g.N[2];
  if (g.group == 19) return times(times(nx, ny + 2), nz / 4 + 1);
  return times(times(nx, ny), nz + 2);
}

// The work map: the current map's header over a block of the term's own.
struct Work {
  S_VAMP m;
  Work() : m() {}
  ~Work() { std::free(m.fi); }
  int make(const S_VAMP* from, long long floats) {
    m.fi = vkNNew(4, floats < 0 ? -1 : floats + HEADER_BYTES / 4, "float", __FILE__, __LINE__);
    if (!m.fi) return 0;
    std::memcpy(m.fi, from->fi, HEADER_BYTES);
    std::memcpy(m.name, from->name, sizeof m.name);
    m.layers = 1;
    m.bytes = 4 * (floats + HEADER_BYTES / 4);
    m.grid = reinterpret_cast<float*>(static_cast<char*>(m.fi) + HEADER_BYTES);
    return 1;
  }
  // Floats of the grid the block holds now (the transforms may move it).
  long long room() const { return (m.bytes - HEADER_BYTES) / 4; }
  void refresh() { m.grid = reinterpret_cast<float*>(static_cast<char*>(m.fi) + HEADER_BYTES); }
};

// Weighted sums of the correlation.
struct Sums {
  double w, x, y, xy, xx, yy;
};

// Whether (h, k, l) lies within the limits of the group's packed array.
bool within(int group, int h, int k, int l, const int mx[3]) {
  const int hmin = group == 19 ? 0 : -mx[0], kmin = group == 19 ? 0 : -mx[1];
  return h >= hmin && h <= mx[0] && k >= kmin && k <= mx[1] && l >= 0 && l <= mx[2];
}

long long element(int group, int h, int k, int l, const int mx[3]) {
  return group == 19 ? sfIndex019(h, k, l, mx[0], mx[2]) : sfIndex001(h, k, l, mx[0], mx[1], mx[2]);
}

}  // namespace xrayterm

double xrReflectionWeight(int group, int h, int k, int l) {
  if (group == 1) return l != 0 ? 2 : 1;
  if (group != 19) return 0;
  const int nonzero = (h != 0) + (k != 0) + (l != 0);
  if (nonzero == 1 && ((h & 1) || (k & 1) || (l & 1))) return 0;
  return static_cast<double>(1 << nonzero);
}

int fugdRF(double* energy) {
  namespace xr = xrayterm;
  const int method = settingChoice("xrMethod", 0);
  if (method == 2) return wrer("[3066] xrMethod = \"R-factor\" is not available yet");
  S_VAMP* m = sh->currentMap;
  if (!m || !m->fi || m->bytes < xr::HEADER_BYTES)
    return wrer("[3067] (current) map is necessary for XR energy term\n        Hint: use  make map a_!* "
                "[...cell/symmetry parameters...]");
  const xr::Grid g = xr::gridOf(m->fi);
  if (g.group != 1 && g.group != 19)
    return wrer("[3070] only sym.groups 1 and 19 (P1 and P212121) are supported currently.\n        Hint: "
                "downgrade to either, and set %s",
                "defSymGroup");
  if (g.group == 1 && !xr::wholeCell(g)) return wrer("[3068] in group P1 ZYX-ordered full map is needed");
  if (g.group == 19 && !xr::quarterCell(g)) return wrer("[3069] in group P212121 YXZ-ordered map (NC=Nz/4+1) is needed");
  S_VATB* t = currentFactorTable();
  if (!t || t->nRow < 2) return wrer("[3071] (current) str.factors are necessary for RF energy term");
  xr::Columns c;
  if (!xr::scanColumns(t, &c)) return 0;
  if (!(c.fcv = mkNewCol(t, c.fc, "%s.fc", "amplitude"))) return 0;
  if (!(c.acv = mkNewCol(t, c.ac, "%s.ac", "Real part"))) return 0;
  if (!(c.bcv = mkNewCol(t, c.bc, "%s.bc", "Im   part"))) return 0;
  int mx[3];
  xr::indexLimits(t, c, mx);
  if (mx[0] == 0 && static_cast<long long>(mx[1]) * mx[2] != 0)
    return wrer("[3076] maxh,maxk,maxl are supposed to be nonzero");
  xr::clampLimits(g, mx);
  const int rows = t->nRow;
  double* W = xr::weightStore(rows);
  if (!W) return 0;

  // The model map and its factors, in the term's own grid.
  xr::Work work;
  if (!work.make(m, xr::workFloats(g))) return 0;
  if (!clMap(work.m.fi, sh->slat1, work.m.grid)) return 0;
  const int ok = g.group == 19 ? map2factor019(&work.m, mx[0], mx[1], mx[2])
                               : map2factor001(&work.m, mx[0], mx[1], mx[2]);
  if (!ok) return 0;
  work.refresh();
  for (int r = 0; r < rows; r++) {
    W[r] = xrReflectionWeight(g.group, c.h[r], c.k[r], c.l[r]);
    if (c.w) W[r] *= c.w[r];
  }

  // The sums over the used rows; their factors into the table.
  const bool warn = settingOn("l_warn");
  const float* F = work.m.grid;
  xr::Sums s = {0, 0, 0, 0, 0, 0};
  int left = 0;
  for (int r = 0; r < rows; r++) {
    if (c.test && c.test[r]) {
      left++;
      continue;
    }
    if (!xr::within(g.group, c.h[r], c.k[r], c.l[r], mx)) {
      if (warn && left <= 1) wrwarn(" Warning> [370] reflection {%d,%d,%d} is out of MaxHKL\n", c.h[r], c.k[r], c.l[r]);
      left++;
      continue;
    }
    const long long e = xr::element(g.group, c.h[r], c.k[r], c.l[r], mx);
    const double A = F[e], B = F[e + 1], amp = std::sqrt(A * A + B * B);
    c.acv[r] = A;
    c.bcv[r] = B;
    c.fcv[r] = amp;
    const double x = method == 1 ? amp * amp : amp, y = method == 1 ? c.fo[r] * c.fo[r] : c.fo[r], w = W[r];
    s.w += w, s.x += w * x, s.y += w * y, s.xy += w * x * y, s.xx += w * x * x, s.yy += w * y * y;
  }
  if (s.w == 0) return wrer("[3079] zero sum of weights (within MaxHKL)");
  const double Cxy = s.xy - s.x * s.y / s.w, Cxx = s.xx - s.x * s.x / s.w, Cyy = s.yy - s.y * s.y / s.w;
  const double R = std::sqrt(Cyy * Cxx);
  // Amplitudes without spread give no correlation to speak of.
  if (!(Cxx > 0) || !(R > 0)) return wrer("zero spread of the calculated or observed amplitudes (within MaxHKL)");
  const double e = settingReal("xrWeight", 1.0) * (1 - Cxy / R);

  // The gradient coefficients. The synthesis expands each packed element
  // into the reflections it stands for (its Friedel mate in group 1, the
  // symmetry equivalents in group 19), whose count is the reflection's
  // weight: the element carries only the extra weight of the w column.
  const double b = Cxy / Cxx, xm = s.x / s.w, ym = s.y / s.w;
  const long long room = work.room();
  float* G = work.m.grid;
  std::memset(G, 0, static_cast<size_t>(room) * sizeof(float));
  for (int r = 0; r < rows; r++) {
    if ((c.test && c.test[r]) || !xr::within(g.group, c.h[r], c.k[r], c.l[r], mx) || W[r] == 0) continue;
    const double A = c.acv[r], B = c.bcv[r], amp = c.fcv[r];
    if (amp == 0) continue;
    const double x = method == 1 ? amp * amp : amp, y = method == 1 ? c.fo[r] * c.fo[r] : c.fo[r];
    double U = (y - ym) - b * (x - xm);
    if (method == 0) U /= amp;
    const double w = c.w ? c.w[r] : 1;
    const long long el = xr::element(g.group, c.h[r], c.k[r], c.l[r], mx);
    G[el] = static_cast<float>(w * U * A);
    G[el + 1] = static_cast<float>(w * U * B);
  }
  const int back = g.group == 19 ? factor2map019(&work.m, mx[0], mx[1], mx[2], 0)
                                 : factor2map001(&work.m, mx[0], mx[1], mx[2], 0);
  if (!back) return 0;
  work.refresh();
  // The quarter map's first and last sections lie on the borders its
  // symmetry images share: half of each belongs to it. The four images
  // cover the cell, so the quarter's sum stands for a fourth of the
  // cell's.
  double cells = 1;
  if (g.group == 19) {
    const long long nc = g.count[0], lines = static_cast<long long>(g.count[1]) * g.count[2];
    for (long long i = 0; i < lines; i++) {
      work.m.grid[i * nc] *= 0.5f;
      work.m.grid[i * nc + nc - 1] *= 0.5f;
    }
    cells = 4;
  }
  if (settingOn("l_bug")) clpamp(&work.m);
  if (!fugdMap(&work.m, -(method == 1 ? 2 : 1) * cells / R)) return 0;
  *energy = e;
  return 1;
}

void fugdXray() {
  S_TERM& t = sh->terms[TM_XR];
  if (!t.active) return;
  double e = 0;
  if (fugdRF(&e)) t.val = e;
}
