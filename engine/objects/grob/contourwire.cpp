// make grob <map> [wire|solid]: the target object and its comment, the
// staging shared with the solid walker, and the wire isosurface (marching
// squares over every unit square of the three families of grid planes).
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "engine/forcefield/energy/bem.h"  // mkPotentialLayer
#include "engine/functions/objects/vekname.h"
#include "engine/objects/grob/contour.h"
#include "engine/objects/grob/contourwalk.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/coloroptions.h"
#include "engine/shell/interp/grobnormal.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varfree.h"  // freeGrob
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace contourwalk {

Staging st;

// About 4000 values per buffer: a few dozen KiB, so the walk holds little
// beyond the output; the flushes are cheap copies into arrays that grow
// geometrically or were reserved.
size_t stageValues = 4094;

void beginStaging(S_VAGROB* g, size_t ptValues, size_t llValues, size_t trValues) {
  st = Staging{};
  st.grob = g;
  st.capPt = 3LL * g->npoints, st.capLl = 2LL * g->nll, st.capTr = 3LL * g->ntr;
  st.ptStore.resize(std::max(stageValues, ptValues));
  st.llStore.resize(std::max(stageValues, llValues));
  if (trValues) st.trStore.resize(std::max(stageValues, trValues));
  st.pt = st.ptStore.data(), st.ptEnd = st.pt + st.ptStore.size();
  st.ll = st.llStore.data(), st.llEnd = st.ll + st.llStore.size();
  st.tr = st.trStore.data(), st.trEnd = st.tr + st.trStore.size();
}

void endStaging() { st = Staging{}; }

void Frame::set(const void* h) {
  header = h;
  const int* w = static_cast<const int*>(h);
  const float* f = static_cast<const float*>(h);
  // Only an order of the three axes fills every coordinate; anything
  // else is left to grtocof, which reports bad axis words.
  int seen = 0;
  for (int s = 0; s < 3; s++)
    if (w[16 + s] >= 1 && w[16 + s] <= 3) seen |= 1 << w[16 + s];
  direct = seen == 14;
  if (!direct) return;
  // Section, row and column coordinates go to the Cartesian axes MAPS,
  // MAPR and MAPC, offset by their start indices.
  axis[0] = w[18] - 1, axis[1] = w[17] - 1, axis[2] = w[16] - 1;
  start[0] = w[6], start[1] = w[5], start[2] = w[4];
  skewed = w[24] != 0;
  m00 = f[25], m01 = f[26], m02 = f[27], m11 = f[29], m12 = f[30], m22 = f[33];
}

bool Values::section(int i) {
  const int* h = static_cast<const int*>(r->map->fi);
  nc = h[0];
  plane = static_cast<long long>(h[0]) * h[1];
  if (contour::vxPotential) {
    prev = cur;
    cur = mkPotentialLayer(r->map->fi, i);
    return cur != nullptr;
  }
  cur = r->map->grid + plane * i;
  prev = i > 0 ? cur - plane : cur;
  return true;
}

namespace {
// Grows one array of the object for the staged values (by half again its
// capacity at least, so the appends cost linear time) and appends them.
// Point numbers leave the staging 1-based and reach the object 0-based
// (shift 1), so no later pass over the object is needed.
template <typename T>
bool append(T*& array, int& count, long long& cap, int per, T* start, T*& next, const char* what, T shift) {
  const long long staged = next - start;
  if (!staged) return true;
  const long long n = static_cast<long long>(count) * per + staged;
  if (n / per > 0x7FFFFFFF) {
    wrer(" %s: too many values (%lld)", what, n);
    sh->noMemory = 1;
    return false;
  }
  if (n > cap || !array) {
    const long long grown = std::max(n, std::min(cap + cap / 2, 0x7FFFFFFFLL * per));
    T* p = static_cast<T*>(vkRenew(array, sizeof(T), grown, what, std::is_same<T, float>::value ? "float" : "int",
                                   __FILE__, __LINE__));
    if (!p) return false;
    array = p, cap = grown;
  }
  T* to = array + static_cast<long long>(count) * per;
  if (shift == 0) std::memcpy(to, start, staged * sizeof(T));
  else
    for (long long m = 0; m < staged; m++) to[m] = start[m] - shift;
  count += static_cast<int>(staged / per);
  next = start;
  return true;
}

// Cuts an array to its n values (shrinking keeps the block in place).
template <typename T>
void cut(T*& array, long long& cap, long long n) {
  if (!array || cap <= n || n == 0) return;
  if (T* p = static_cast<T*>(std::realloc(array, n * sizeof(T)))) array = p, cap = n;
}

// Makes an array hold n values; false after the allocation message.
template <typename T>
bool take(T*& array, long long& cap, long long n, const char* what) {
  if (n <= cap) return true;
  T* p = static_cast<T*>(vkRenew(array, sizeof(T), n, what, std::is_same<T, float>::value ? "float" : "int", __FILE__,
                                 __LINE__));
  if (!p) return false;
  array = p, cap = n;
  return true;
}
}  // namespace

int flushbf() {
  // The walks make room before each row; writing past a buffer is a bug.
  assert(st.pt <= st.ptEnd && st.ll <= st.llEnd && st.tr <= st.trEnd);
  S_VAGROB* g = st.grob;
  if (!append(g->points, g->npoints, st.capPt, 3, st.ptStore.data(), st.pt, "grob->points", 0.f)) return 0;
  if (!append(g->ll, g->nll, st.capLl, 2, st.llStore.data(), st.ll, "grob->ll", 1)) return 0;
  if (!append(g->tr, g->ntr, st.capTr, 3, st.trStore.data(), st.tr, "grob->tr", 1)) return 0;
  return 1;
}

int reserve(long long ptValues, long long llValues, long long trValues) {
  S_VAGROB* g = st.grob;
  return take(g->points, st.capPt, ptValues, "grob->points") && take(g->ll, st.capLl, llValues, "grob->ll") &&
         take(g->tr, st.capTr, trValues, "grob->tr");
}

void trim() {
  S_VAGROB* g = st.grob;
  cut(g->points, st.capPt, 3LL * g->npoints);
  cut(g->ll, st.capLl, 2LL * g->nll);
  cut(g->tr, st.capTr, 3LL * g->ntr);
}

int addBox(const ContourRequest& r) {
  if (r.atoms || !contour::vxBox) return 1;
  if (!room(8, 12, 0)) return 0;
  const int first = st.count + 1;
  for (int m = 0; m < 8; m++) {
    grtocof(r.map->fi, st.pt, m & 4 ? r.i1 + 1 : r.i0, m & 2 ? r.j1 + 1 : r.j0, m & 1 ? r.k1 + 1 : r.k0);
    st.pt += 3;
    st.count++;
  }
  static const int kEdges[12][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {4, 5}, {4, 6},
                                    {5, 7}, {6, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : kEdges) seg(first + e[0], first + e[1]);
  return 1;
}

}  // namespace contourwalk

namespace contourwire {

namespace cw = contourwalk;

// Marching squares on one face: e1 .. e4 in cyclic order from the two
// edges at the highest corner P.
inline void face(int p1, int p2, int p3, int p4, bool above) {
  if (!(p1 | p2 | p3 | p4)) return;
  if (p1 && p2) {
    if (p3 && p4) {
      if (above) cw::seg(p1, p2), cw::seg(p3, p4);
      else cw::seg(p1, p4), cw::seg(p2, p3);
    } else {
      cw::seg(p1, p2);
    }
  } else if (p2) {
    if (p4) cw::seg(p4, p2);
    else if (p3) cw::seg(p2, p3);
  } else if (!p1) {
    if (p3 && p4) cw::seg(p4, p3);
  } else if (p3) {
    cw::seg(p1, p3);
  } else if (p4) {
    cw::seg(p1, p4);
  }
}

// Segments of a face by how many of its edges are crossed: any two give
// one, all four two.
inline int faceSegments(int crossed) { return crossed == 4 ? 2 : crossed >= 2; }

// Point numbers of the x- and y-edges ending at each node of a section
// plane, overwritten in place as the walk moves from the previous section
// to the current one, and of the z-edges of one row. A plane value is the
// number less the count at the start of its row (0: no point), so it fits
// T; each row keeps that count for both sections.
template <typename T>
struct Edges {
  int nk = 0;
  std::vector<T> x, y;
  std::vector<int> z;
  std::vector<int> base[2];  // per row: the count at its start, current and previous section
  int cur = 0;
  void resize(int nj, int k) {
    nk = k;
    x.assign(static_cast<size_t>(nj) * nk, 0), y.assign(static_cast<size_t>(nj) * nk, 0), z.assign(nk, 0);
    base[0].assign(nj, 0), base[1].assign(nj, 0);
  }
};

template <typename T>
struct Walk {
  const ContourRequest& r;
  cw::Values v;
  cw::Crossings c;
  Edges<T> e;
  int i = 0;

  int jj(int j) const { return j - r.j0; }
  int kk(int k) const { return k - r.k0; }
  // The x-, y- and z-edges ending at P = (i, j, k).
  int xEdge(const float* row, int j, int k) const {
    const int a[3] = {0, j, k}, b[3] = {0, j, k - 1};
    return c.edge(i, a, row[k], b, row[k - 1]);
  }
  int yEdge(const float* row, const float* below, int j, int k) const {
    const int a[3] = {0, j, k}, b[3] = {0, j - 1, k};
    return c.edge(i, a, row[k], b, below[k]);
  }
  int zEdge(const float* row, const float* back, int j, int k) const {
    const int a[3] = {0, j, k}, b[3] = {-1, j, k};
    return c.edge(i, a, row[k], b, back[k]);
  }
  T pack(int n, int base) const { return static_cast<T>(n ? n - base : 0); }
  static int unpack(T n, int base) { return n ? n + base : 0; }
  const float* row(const float* s, int j) const { return s + j * v.nc; }
  // Room for the points and segments of one row of nodes.
  bool rowRoom() const { return cw::room(3LL * (r.k1 - r.k0 + 1), 6LL * (r.k1 - r.k0 + 1), 0); }

  bool firstSection() {
    const float* c0 = row(v.cur, r.j0);
    int* base = e.base[e.cur].data();
    if (!rowRoom()) return false;
    base[0] = cw::st.count;
    for (int k = r.k0 + 1; k <= r.k1; k++) e.x[kk(k)] = pack(xEdge(c0, r.j0, k), base[0]);
    for (int j = r.j0 + 1; j <= r.j1; j++) {
      if (!rowRoom()) return false;
      const int J = jj(j), bj = base[J] = cw::st.count, bu = base[J - 1];
      const float *cr = row(v.cur, j), *cu = row(v.cur, j - 1);
      T *x = e.x.data() + static_cast<size_t>(J) * e.nk, *y = e.y.data() + static_cast<size_t>(J) * e.nk;
      const T* xu = x - e.nk;
      int left = yEdge(cr, cu, j, r.k0);
      y[0] = pack(left, bj);
      for (int k = r.k0 + 1; k <= r.k1; k++) {
        const int K = kk(k);
        const int py = yEdge(cr, cu, j, k), px = xEdge(cr, j, k);
        y[K] = pack(py, bj), x[K] = pack(px, bj);
        face(py, px, left, unpack(xu[K], bu), cr[k] >= r.level);
        left = py;
      }
    }
    return true;
  }
  bool laterSection() {
    const int now = e.cur, was = 1 - e.cur;
    int *base = e.base[now].data(), *old = e.base[was].data();
    int* z = e.z.data();
    {
      if (!rowRoom()) return false;
      const float *cr = row(v.cur, r.j0), *pr = row(v.prev, r.j0);
      const int b0 = base[0] = cw::st.count, o0 = old[0];
      T* x = e.x.data();
      int zl = z[0] = zEdge(cr, pr, r.j0, r.k0);
      for (int k = r.k0 + 1; k <= r.k1; k++) {
        const int K = kk(k), xo = unpack(x[K], o0);
        const int px = xEdge(cr, r.j0, k), pz = zEdge(cr, pr, r.j0, k);
        x[K] = pack(px, b0), z[K] = pz;
        face(px, pz, xo, zl, cr[k] >= r.level);
        zl = pz;
      }
    }
    for (int j = r.j0 + 1; j <= r.j1; j++) {
      if (!rowRoom()) return false;
      const int J = jj(j), bj = base[J] = cw::st.count, bu = base[J - 1], oj = old[J];
      const float *cr = row(v.cur, j), *cu = row(v.cur, j - 1), *pr = row(v.prev, j);
      T *x = e.x.data() + static_cast<size_t>(J) * e.nk, *y = e.y.data() + static_cast<size_t>(J) * e.nk;
      const T* xu = x - e.nk;
      const float level = r.level;
      const int yo0 = unpack(y[0], oj);
      int yl = yEdge(cr, cu, j, r.k0);
      int zl = zEdge(cr, pr, j, r.k0);
      y[0] = pack(yl, bj);
      face(yl, zl, yo0, z[0], cr[r.k0] >= level);
      z[0] = zl;
      for (int k = r.k0 + 1; k <= r.k1; k++) {
        const int K = kk(k);
        const int yo = unpack(y[K], oj), xo = unpack(x[K], oj), zu = z[K];
        const int py = yEdge(cr, cu, j, k), px = xEdge(cr, j, k), pz = zEdge(cr, pr, j, k);
        y[K] = pack(py, bj), x[K] = pack(px, bj), z[K] = pz;
        const bool above = cr[k] >= level;
        face(py, px, yl, unpack(xu[K], bu), above);  // section plane
        face(py, pz, yo, zu, above);                 // column plane
        face(px, pz, xo, zl, above);                 // row plane
        yl = py, zl = pz;
      }
    }
    return true;
  }

  // The points and segments the walk makes without an atom filter, so
  // the output arrays are reserved once and never regrow. Row by row in
  // byte arrays the compiler vectorises: per node whether it lies above
  // (a) or below (b) the level, per edge whether it is crossed, per face
  // how many of its edges are.
  // The crossings of the previous section's x- and y-edges are kept in
  // the walk's own x plane, which is cleared afterwards, so the count adds
  // no plane of its own to the walk's memory.
  void count(long long* points, long long* segments) {
    const int nk = r.k1 - r.k0 + 1, nj = r.j1 - r.j0 + 1;
    typedef unsigned char B;
    std::vector<B> store(static_cast<size_t>(nk) * 11, 0);
    B *a = store.data(), *b = a + nk, *au = b + nk, *bu = au + nk, *ap = bu + nk, *bp = ap + nk;
    B *cx = bp + nk, *cy = cx + nk, *cz = cy + nk, *czu = cz + nk, *n = czu + nk;
    static_assert(sizeof(T) >= 2, "the x plane holds two byte planes");
    B *xPlane = reinterpret_cast<B*>(e.x.data()), *yPlane = xPlane + static_cast<size_t>(nj) * nk;
    long long pts = 0, segs = 0;
    const float level = r.level;
    cw::Values w{&r};
    for (int i = r.i0; i <= r.i1; i++) {
      w.section(i);
      const bool later = i > r.i0;
      for (int j = r.j0; j <= r.j1; j++) {
        const float *cr = w.cur + j * w.nc + r.k0, *pr = w.prev + j * w.nc + r.k0;
        std::swap(a, au), std::swap(b, bu);
        for (int k = 0; k < nk; k++) a[k] = cr[k] > level, b[k] = cr[k] < level;
        cx[0] = 0;
        for (int k = 1; k < nk; k++) cx[k] = static_cast<B>((a[k - 1] & (a[k] ^ 1)) | (b[k - 1] & (b[k] ^ 1)));
        const bool inner = j > r.j0;
        for (int k = 0; k < nk; k++) cy[k] = static_cast<B>(inner & ((au[k] & (a[k] ^ 1)) | (bu[k] & (b[k] ^ 1))));
        std::swap(cz, czu);
        if (later) {
          for (int k = 0; k < nk; k++) ap[k] = pr[k] > level, bp[k] = pr[k] < level;
          for (int k = 0; k < nk; k++) cz[k] = static_cast<B>((ap[k] & (a[k] ^ 1)) | (bp[k] & (b[k] ^ 1)));
        } else {
          std::fill(cz, cz + nk, B(0));
        }
        B* xs = xPlane + static_cast<size_t>(j - r.j0) * nk;
        B* ys = yPlane + static_cast<size_t>(j - r.j0) * nk;
        const B* xu = xs - nk;
        int sum = 0;
        for (int k = 0; k < nk; k++) sum += cx[k] + cy[k] + cz[k];
        // Segments: one for two crossed edges, two for four.
        auto faces = [&](int from) {
          int s2 = 0;
          for (int k = from; k < nk; k++) s2 += (n[k] >= 2) + (n[k] == 4);
          return s2;
        };
        if (inner) {
          for (int k = 1; k < nk; k++) n[k] = static_cast<B>(cy[k] + cx[k] + cy[k - 1] + xu[k]);
          segs += faces(1);
        }
        if (later) {
          for (int k = 1; k < nk; k++) n[k] = static_cast<B>(cx[k] + cz[k] + xs[k] + cz[k - 1]);
          segs += faces(1);
          if (inner) {
            for (int k = 0; k < nk; k++) n[k] = static_cast<B>(cy[k] + cz[k] + ys[k] + czu[k]);
            segs += faces(0);
          }
        }
        std::copy(cx, cx + nk, xs), std::copy(cy, cy + nk, ys);
        pts += sum;
      }
    }
    *points = pts, *segments = segs;
    std::fill(e.x.begin(), e.x.end(), T(0));
  }
};

template <typename T>
int walk(const ContourRequest& r) {
  Walk<T> w{r, cw::Values{&r}, cw::Crossings{}, Edges<T>{}, 0};
  w.c.r = &r;
  w.c.frame.set(r.map->fi);
  const int nj = r.j1 - r.j0 + 1, nk = r.k1 - r.k0 + 1;
  const size_t rowNeed = 3 * static_cast<size_t>(nk) * 3 + 64;
  cw::beginStaging(cw::st.grob, rowNeed, 2 * rowNeed, 0);
  w.e.resize(nj, nk);
  // A map's output is counted first (a potential's layers come one by
  // one, and with an atom filter the count may lie far above it).
  if (!contour::vxPotential && !r.atoms) {
    long long points = 0, segments = 0;
    w.count(&points, &segments);
    if (!cw::reserve(3 * (points + 8 * contour::vxBox), 2 * (segments + 12 * contour::vxBox), 0)) return 1;
  }
  w.i = r.i0;
  if (!w.v.section(r.i0)) return 0;
  bool ok = w.firstSection();
  for (int i = r.i0 + 1; ok && i <= r.i1; i++) {
    if (sh->interruptRequest) break;
    w.e.cur = 1 - w.e.cur;
    w.i = i;
    if (!w.v.section(i)) break;
    ok = w.laterSection();
  }
  if (ok) ok = cw::addBox(r) && cw::flushbf();
  cw::trim();
  return 1;
}

// The wire isosurface. A plane value is at most three per node of its
// row: 16 bits hold it for rows up to 21000 nodes.
int wire(const ContourRequest& r) {
  return r.k1 - r.k0 + 1 < 21000 ? walk<unsigned short>(r) : walk<int>(r);
}

// The target: a graphics-object argument (reused), else a named one.
S_VAGROB* target(const ContourRequest& r, bool* reused) {
  S_VAGROB* g = gecmgrob();
  *reused = g != nullptr;
  if (g) {
    const unsigned int display = g->display[0];
    freeGrob(g);
    g->display[0] = display;
    return g;
  }
  const char* given = geopst(cm_name);
  if (!given) given = gecmst(nullptr);
  char text[140];
  if (given) {
    std::snprintf(text, sizeof text, "%s", given);
  } else {
    const char* m = r.map->name;
    if (!std::strncmp(m, "m_", 2)) m += 2;
    std::snprintf(text, sizeof text, "g_%.120s", m);
  }
  const char* name = makeVekName(text, -1, MKNAME_VALID | MKNAME_UNIQUE);
  int index = -1;
  if (!mkshva(name, WD_GROB, &index) || index < 0) return nullptr;
  g = &sh->vagrob[index];
  freeGrob(g);
  return g;
}

void writeComment(S_VAGROB* g, const ContourRequest& r) {
  char text[400];
  std::snprintf(text, sizeof text, "Map: %s {%d,%d,%d,%d,%d,%d} %s MR: %.2f Sigma: %.2f",
                r.map->name, r.i0, r.j0, r.k0, r.i1, r.j1, r.k1,
                r.flags & CONTOUR_EXACT ? "Exact" : "", r.level, settingReal("mapSigmaLevel", 1.5));
  std::free(g->comment);
  g->comment = msncpy(text, -1);
}

// The first colour of the command's colour words for every
// representation. 0 for words that are no colour.
int color(S_VAGROB* g) {
  S_VAIIAY* kr = nullptr;
  if (!vkKrOptions(&kr, 0)) return wrer(" colour options not understood");
  if (kr && kr->size > 0 && kr->pt[0] >= 0)
    g->krsolid = g->krwire = g->krdot = static_cast<unsigned char>(kr->pt[0]);
  return 1;
}

}  // namespace contourwire

int grContour(int headerFlag) {
  namespace cw = contourwalk;
  ContourRequest r;
  if (!vkContourArgs(&r)) return 0;
  bool reused = false;
  S_VAGROB* g = contourwire::target(r, &reused);
  if (!g) return 0;
  g->flags |= VA_MODIFIED;
  if ((headerFlag | r.flags) & CONTOUR_ADD) contourwire::writeComment(g, r);
  cw::st = cw::Staging{};
  cw::st.grob = g;
  sh->noMemory = 0;
  const bool solid = gecmop(cm_solid);
  if (!solid) gecmop(cm_wire);
  if (n_cmar(-1) > 0 && !contourwire::color(g)) return 0;
  if (solid) {
    const int made = grContourSolid(r);
    if (g->npoints > 0 && !mkGrobNormal(g)) return 0;
    return made;
  }
  const int made = contourwire::wire(r);
  cw::endStaging();
  if (!made) return wrer(" no potential layer for section %d", r.i0);
  if (sh->noMemory) wrer("[563] forced to stop. Incomplete grob returned");
  if (settingOn("l_info"))
    wrou(" Info> grob \"%s\" created (wire model: %d points, %d lines)\n", g->name, g->npoints, g->nll);
  return 1;
}
