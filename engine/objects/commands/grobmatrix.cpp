// make grob M_matrix: a matrix drawn as a height surface (a grid of
// points, wire lines or triangles split along the less bent diagonal) or
// as a bar chart (a flat top per value, the steps between neighbours and,
// with box, the walls down to a base), optionally coloured by height.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/objects/commands/grobmake.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varfree.h"  // freeGrob
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace grobmatrix {

// The matrix M[i][j] with i < nx (its rows), j < ny, and the coordinates
// of grid line i and j (the rulers, or steps).
struct Plot {
  const S_VAMT* m;
  int nx, ny;
  const double* xr;  // nx values (nx + 1 for bars), or null
  const double* yr;
  double sx, sy, sz;
  bool bar, box;

  double x(int i) const { return xr ? xr[i] : i * sx; }
  double y(int j) const { return yr ? yr[j] : j * sy; }
  double z(int i, int j) const { return sz * m->mt[i][j]; }
  int at(int i, int j) const { return i * ny + j; }
  // Bars: the top of value (i, j) has corners top + 0 (i, j), + 1 (i, j+1),
  // + 2 (i+1, j), + 3 (i+1, j+1).
  int top(int i, int j) const { return 4 * at(i, j); }
  // Bars with box: the base point at grid corner (i, j) of the outline.
  int base(int i, int j) const {
    const int first = 4 * nx * ny;
    if (i == 0) return first + j;
    if (i == nx) return first + ny + 1 + j;
    if (j == 0) return first + 2 * (ny + 1) + i - 1;
    return first + 2 * (ny + 1) + nx - 1 + i - 1;
  }
  // Bars with box: the top corner over outline corner (i, j).
  int topOver(int i, int j) const {
    const int ci = i < nx ? i : nx - 1, cj = j < ny ? j : ny - 1;
    return top(ci, cj) + 2 * (i - ci) + (j - cj);
  }
};

// A real-array argument as a ruler of the expected length; any other
// length is reported and the ruler ignored.
const double* ruler(int expected, int count, const char* message) {
  S_VADBAY* a = gecmdbay();
  if (!a) return nullptr;
  if (a->size == expected && a->pt) return a->pt;
  wrer(message, a->size, count);
  return nullptr;
}

// The next integer or real argument, else def.
double number(double def) {
  S_CMWD* w = gecmnu();
  return w ? w->real : def;
}

void put(float* p, int k, double x, double y, double z) {
  p[3 * k] = static_cast<float>(x);
  p[3 * k + 1] = static_cast<float>(y);
  p[3 * k + 2] = static_cast<float>(z);
}

void fillPoints(const Plot& P, float* p) {
  for (int i = 0; i < P.nx; i++)
    for (int j = 0; j < P.ny; j++) {
      if (!P.bar) {
        put(p, P.at(i, j), P.x(i), P.y(j), P.z(i, j));
        continue;
      }
      const int t = P.top(i, j);
      const double h = P.z(i, j);
      put(p, t, P.x(i), P.y(j), h);
      put(p, t + 1, P.x(i), P.y(j + 1), h);
      put(p, t + 2, P.x(i + 1), P.y(j), h);
      put(p, t + 3, P.x(i + 1), P.y(j + 1), h);
    }
  if (!P.bar || !P.box) return;
  int k = 4 * P.nx * P.ny;
  for (int i : {0, P.nx})
    for (int j = 0; j <= P.ny; j++) put(p, k++, P.x(i), P.y(j), 0);
  for (int j : {0, P.ny})
    for (int i = 1; i < P.nx; i++) put(p, k++, P.x(i), P.y(j), 0);
}

// The colour of t in [-1, 1] under the rainbow style.
void rainbow(int style, double t, float* c) {
  double r, g, b;
  switch (style) {
    case 0: r = g = b = (t + 1) / 2; break;
    case 2:
      if (t >= 0) r = (2 - t) * t, g = 1 - t * t, b = 0;
      else r = 0, g = 1 - t * t, b = -t * (t + 2);
      break;
    case 3:
      if (t >= 0) r = (2 - t) * t, g = 1 - (1.3333 * t - 0.3333) * (1.3333 * t - 0.3333), b = 0;
      else r = -t, g = t * t + 0.888889 * (t + 1), b = -t * (t + 2);
      break;
    default:
      if (t >= 0) r = 1, g = 1 - t, b = 1 - t;
      else r = t + 1, g = t + 1, b = 1;
  }
  c[0] = static_cast<float>(r);
  c[1] = static_cast<float>(g);
  c[2] = static_cast<float>(b);
}

// Colours by height about the middle of the heights' range.
void fillColors(const float* p, int n, float* kr) {
  float lo = p[2], hi = p[2];
  for (int k = 1; k < n; k++) lo = std::fmin(lo, p[3 * k + 2]), hi = std::fmax(hi, p[3 * k + 2]);
  const double mid = (static_cast<double>(lo) + hi) / 2;
  const double f = hi > mid ? 1 / (hi - mid) : 1;
  const int style = settingChoice("PLOT.rainbowStyle", 1);
  for (int k = 0; k < n; k++) rainbow(style, (p[3 * k + 2] - mid) * f, kr + 3 * k);
}

// The counts of points, lines and triangles of the form.
long long pointCount(const Plot& P) {
  const long long nx = P.nx, ny = P.ny;
  return P.bar ? 4 * nx * ny + (P.box ? 2 * (nx + ny) : 0) : nx * ny;
}
long long lineCount(const Plot& P) {
  const long long nx = P.nx, ny = P.ny;
  if (!P.bar) return nx * (ny - 1) + (nx - 1) * ny;
  return 2 * (4 * nx * ny - nx - ny) + (P.box ? 2 * (nx + ny + 2) : 0);
}
long long triangleCount(const Plot& P) {
  const long long nx = P.nx, ny = P.ny;
  if (!P.bar) return 2 * (nx - 1) * (ny - 1);
  return 2 * (3 * nx * ny - nx - ny) + (P.box ? 4 * (nx + ny) : 0);
}

struct Out {
  int* v;
  int k = 0;
  void add(int a, int b) { v[k++] = a, v[k++] = b; }
  void add(int a, int b, int c) { v[k++] = a, v[k++] = b, v[k++] = c; }
};

void fillSurfaceLines(const Plot& P, Out& o) {
  for (int i = 0; i < P.nx; i++)
    for (int j = 1; j < P.ny; j++) o.add(P.at(i, j - 1), P.at(i, j));
  for (int j = 0; j < P.ny; j++)
    for (int i = 1; i < P.nx; i++) o.add(P.at(i - 1, j), P.at(i, j));
}

void fillBarLines(const Plot& P, Out& o) {
  for (int i = 0; i < P.nx; i++)
    for (int j = 0; j < P.ny; j++) {
      const int t = P.top(i, j);
      o.add(t, t + 1), o.add(t + 1, t + 3), o.add(t + 3, t + 2), o.add(t + 2, t);
      // The steps to the next top along i and along j.
      if (i + 1 < P.nx) {
        const int q = P.top(i + 1, j);
        o.add(t + 2, q), o.add(t + 3, q + 1);
      }
      if (j + 1 < P.ny) {
        const int q = P.top(i, j + 1);
        o.add(t + 1, q), o.add(t + 3, q + 2);
      }
    }
  if (!P.box) return;
  const int nx = P.nx, ny = P.ny;
  o.add(P.base(0, 0), P.base(0, ny)), o.add(P.base(0, ny), P.base(nx, ny));
  o.add(P.base(nx, ny), P.base(nx, 0)), o.add(P.base(nx, 0), P.base(0, 0));
  for (int i : {0, nx})
    for (int j = 0; j <= ny; j++) o.add(P.base(i, j), P.topOver(i, j));
  for (int j : {0, ny})
    for (int i = 1; i < nx; i++) o.add(P.base(i, j), P.topOver(i, j));
}

// The bending along a grid diagonal through corners 1 and 2 (the points
// one step beyond each, when inside the grid, judge how bent it is).
double bending(const Plot& P, int i1, int j1, int i2, int j2) {
  const int di = i2 - i1, dj = j2 - j1;
  auto inside = [&](int i, int j) { return i >= 0 && i < P.nx && j >= 0 && j < P.ny; };
  const bool before = inside(i1 - di, j1 - dj), after = inside(i2 + di, j2 + dj);
  const double z1 = P.z(i1, j1), z2 = P.z(i2, j2);
  if (before && after) return std::fabs(P.z(i1 - di, j1 - dj) + P.z(i2 + di, j2 + dj) - z1 - z2);
  if (before) return std::fabs(P.z(i1 - di, j1 - dj) + z2 - 2 * z1);
  if (after) return std::fabs(P.z(i2 + di, j2 + dj) + z1 - 2 * z2);
  return 0;
}

void fillSurfaceTriangles(const Plot& P, Out& o) {
  for (int i = 0; i + 1 < P.nx; i++)
    for (int j = 0; j + 1 < P.ny; j++) {
      const int a = P.at(i, j), b = P.at(i, j + 1), c = P.at(i + 1, j), d = P.at(i + 1, j + 1);
      if (bending(P, i, j + 1, i + 1, j) <= bending(P, i, j, i + 1, j + 1)) o.add(a, c, b), o.add(b, c, d);
      else o.add(a, c, d), o.add(b, a, d);
    }
}

// Two triangles over the quad p, q (one edge) and r, s (the facing one).
void quad(Out& o, int p, int q, int r, int s) { o.add(p, r, q), o.add(q, r, s); }

void fillBarTriangles(const Plot& P, Out& o) {
  for (int i = 0; i < P.nx; i++)
    for (int j = 0; j < P.ny; j++) {
      const int t = P.top(i, j);
      o.add(t, t + 2, t + 1), o.add(t + 1, t + 2, t + 3);
      if (i + 1 < P.nx) {
        const int q = P.top(i + 1, j);
        quad(o, t + 2, t + 3, q, q + 1);
      }
      if (j + 1 < P.ny) {
        const int q = P.top(i, j + 1);
        quad(o, t + 1, t + 3, q, q + 2);
      }
    }
  if (!P.box) return;
  const int nx = P.nx, ny = P.ny;
  for (int i : {0, nx})
    for (int j = 0; j < ny; j++) quad(o, P.topOver(i, j), P.topOver(i, j + 1), P.base(i, j), P.base(i, j + 1));
  for (int j : {0, ny})
    for (int i = 0; i < nx; i++) quad(o, P.topOver(i, j), P.topOver(i + 1, j), P.base(i, j), P.base(i + 1, j));
}

// The target: name=, a string argument, else "g_" and the matrix name.
S_VAGROB* target(const S_VAMT* m) {
  const char* given = geopst(cm_name);
  if (!given) given = gecmst(nullptr);
  char name[125];
  if (given) std::snprintf(name, sizeof name, "%s", given);
  else std::snprintf(name, sizeof name, "g_%.122s", m->name);  // at most 124 characters
  int index = -1;
  if (!mkshva(name, WD_GROB, &index) || index < 0) return nullptr;
  S_VAGROB* g = &sh->vagrob[index];
  freeGrob(g);
  return g;
}

}  // namespace grobmatrix

int vkMkGrobMt(S_VAMT* m) {
  namespace gm = grobmatrix;
  if (!m || !m->mt || m->rows <= 0 || m->cols <= 0) return wrer(" empty matrix %s", m ? m->name : "");
  gm::Plot P{m, m->rows, m->cols, nullptr, nullptr, 1, 1, 1, false, false};
  P.bar = gecmop(cm_bar);
  P.box = gecmop(cm_box) && P.bar;
  const bool color = gecmop(cm_color), solid = gecmop(cm_solid);
  const int extra = P.bar ? 1 : 0;
  P.xr = gm::ruler(P.nx + extra, P.nx,
                   "[1940] R_Xruler disregarded; its length(%d) differs from number of columns in matrix(%d)");
  P.yr = gm::ruler(P.ny + extra, P.ny,
                   "[1941] R_Yruler disregarded; its length(%d) differs from number of rows in matrix(%d)");
  if (!P.xr) P.sx = gm::number(1);
  if (!P.yr) P.sy = gm::number(1);
  P.sz = gm::number(1);
  const long long n = gm::pointCount(P), lines = solid ? 0 : gm::lineCount(P),
                  triangles = solid ? gm::triangleCount(P) : 0;
  // Every index array must stay within 32-bit counts.
  if (3 * n > 0x7FFFFFFF || 3 * triangles > 0x7FFFFFFF || 2 * lines > 0x7FFFFFFF)
    return wrer(" matrix %s too large for a graphics object", m->name);
  S_VAGROB* g = gm::target(m);
  if (!g) return 0;
  if (!(g->points = NNEW(float, 3 * n))) return 0;
  g->npoints = static_cast<int>(n);
  gm::fillPoints(P, g->points);
  if (color) {
    if (!(g->kr = NNEW(float, 3 * n))) return 0;
    gm::fillColors(g->points, g->npoints, g->kr);
  }
  g->flags |= VA_MODIFIED;
  const bool info = settingOn("l_info");
  if (!solid) {
    if (lines > 0 && !(g->ll = NNEW(int, 2 * lines))) return 0;
    gm::Out o{g->ll};
    if (P.bar) gm::fillBarLines(P, o);
    else gm::fillSurfaceLines(P, o);
    g->nll = o.k / 2;
    if (info) wrou(" Info> grob \"%s\" created (wire model: %d points, %d lines)\n", g->name, g->npoints, g->nll);
    return 1;
  }
  if (triangles > 0 && !(g->tr = NNEW(int, 3 * triangles))) return 0;
  gm::Out o{g->tr};
  if (P.bar) gm::fillBarTriangles(P, o);
  else gm::fillSurfaceTriangles(P, o);
  g->ntr = o.k / 3;
  if (info) wrou(" Info> grob \"%s\" created (solid model: %d points, %d triangles)\n", g->name, g->npoints, g->ntr);
  return 1;
}
