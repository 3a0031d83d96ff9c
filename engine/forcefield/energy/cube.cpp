// The cube grid (cube.h). A cell's capacity comes from the edge (about one
// atom per 6 cubic Angstrom, with room for fluctuation); the grid is laid
// along x, y, z when it fits in the scratch area, else along the object's
// own longest direction, with the longest empty stretch left out, then as
// one row, and for very sparse objects as one cell holding every atom. A
// cell that overflows restarts the fill with a larger capacity.
#include "engine/forcefield/energy/cube.h"

#include <climits>
#include <cmath>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"

namespace cubegrid {

struct V {
  double x, y, z;
};
double dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V scale(const V& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
V cross(const V& a, const V& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V unit(const V& a) {
  const double l = std::sqrt(dot(a, a));
  return l > 0 ? scale(a, 1 / l) : V{1, 0, 0};
}
V pos(const S_AT* a) { return {a->x, a->y, a->z}; }

// Bytes the main scratch area can still hand out in one aligned block.
long long scratchRoom() {
  if (!sh || !sh->scratch) return 0;
  const long long used = sh->scratchTop - sh->scratch;
  return sh->BufferSpace - used - 16;
}

// Whether nx x ny x nz cells of natcb words fit: the word count in 31 bits
// and the bytes in the scratch area.
bool fits(long long cells, long long natcb) {
  if (cells <= 0 || cells > INT_MAX / natcb) return false;
  const long long words = cells * natcb;
  return 2 * words <= 2147483647LL && words * 8 <= scratchRoom();
}

struct Extent {
  double lo[3], hi[3];  // of the coordinates
  const S_AT* at[3][2]; // the atom at each extreme
  long long atoms = 0;
};

// 0 for a coordinate that is not a number.
int boundingBox(const S_OB* ob, Extent& e) {
  for (int k = 0; k < 3; ++k) e.lo[k] = HUGE_VAL, e.hi[k] = -HUGE_VAL, e.at[k][0] = e.at[k][1] = nullptr;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; ++k) {
      if (std::isnan(p[k])) return wrer(" Cube: some atom coordinates are NaN");
      if (p[k] < e.lo[k]) e.lo[k] = p[k], e.at[k][0] = a;
      if (p[k] > e.hi[k]) e.hi[k] = p[k], e.at[k][1] = a;
    }
    ++e.atoms;
  }
  if (!e.atoms)
    for (int k = 0; k < 3; ++k) e.lo[k] = e.hi[k] = 0;
  return 1;
}

// The axes of the oriented grid: from the one extreme atom of the widest
// extent to the other, then towards the atom farthest from that line.
void orientedAxes(const S_OB* ob, const Extent& e, V* axis) {
  int w = 0;
  for (int k = 1; k < 3; ++k)
    if (e.hi[k] - e.lo[k] > e.hi[w] - e.lo[w]) w = k;
  const V from = pos(e.at[w][0]);
  axis[0] = unit(sub(pos(e.at[w][1]), from));
  V far{0, 0, 0};
  double most = 0;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const V r = sub(pos(a), from);
    const V off = sub(r, scale(axis[0], dot(r, axis[0])));
    const double d = dot(off, off);
    if (d > most) most = d, far = off;
  }
  if (!(most > 0)) {
    // All atoms on one line: any direction across it.
    const V t = std::fabs(axis[0].x) < 0.9 ? V{1, 0, 0} : V{0, 1, 0};
    far = sub(t, scale(axis[0], dot(t, axis[0])));
  }
  axis[1] = unit(far);
  axis[2] = unit(cross(axis[0], axis[1]));
}

struct Layout {
  long long n[3];
  double lo[3], hi[3];
  V axis[3];
  long long gapLength = 0, gapIndex = 0;
  long long natcb;
};

// The oriented layout for capacity natcb; false when not even a single cell
// holding every atom fits (reported).
bool orientedLayout(const S_OB* ob, const Extent& ext, double e, Layout& L, const V* axis) {
  for (int k = 0; k < 3; ++k) L.axis[k] = axis[k];
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next)
    for (int k = 0; k < 3; ++k) {
      const double t = dot(pos(a), axis[k]);
      lo[k] = std::min(lo[k], t), hi[k] = std::max(hi[k], t);
    }
  for (int k = 0; k < 3; ++k) {
    L.lo[k] = lo[k] - e * 1e-6;
    const double c = std::ceil((hi[k] + 1.1754943508222875e-32 - L.lo[k]) / e);
    L.n[k] = c < 1 ? 1 : c > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(c);
    if (k > 0 && L.n[k] < 2) L.n[k] = 1, L.hi[k] = hi[k] + 0.01;
    else L.hi[k] = L.lo[k] + static_cast<double>(L.n[k]) * e;
  }
  L.gapLength = L.gapIndex = 0;
  if (L.n[0] * 1.0 * L.n[1] * L.n[2] < 1e15 && fits(L.n[0] * L.n[1] * L.n[2], L.natcb)) return true;
  // The longest run of empty slabs along axis 1 is left out.
  if (L.n[0] <= 100000000) {
    std::vector<unsigned char> held(static_cast<size_t>(L.n[0]), 0);
    for (const S_AT* a = obFirstAtom(ob); a; a = a->next) {
      long long s = static_cast<long long>((dot(pos(a), axis[0]) - L.lo[0]) / e);
      held[static_cast<size_t>(std::min(std::max(s, 0LL), L.n[0] - 1))] = 1;
    }
    long long best = 0, bestStart = 0;
    for (long long s = 0; s < L.n[0];) {
      if (held[static_cast<size_t>(s)]) {
        ++s;
        continue;
      }
      long long t = s;
      while (t < L.n[0] && !held[static_cast<size_t>(t)]) ++t;
      if (t - s > best) best = t - s, bestStart = s;
      s = t;
    }
    if (best > 0) L.gapLength = best, L.gapIndex = bestStart - 1;
  }
  const long long n1 = L.n[0] - L.gapLength;
  if (n1 * 1.0 * L.n[1] * L.n[2] < 1e15 && fits(n1 * L.n[1] * L.n[2], L.natcb)) return true;
  // One row of cells along axis 1 as deep as the rest of the scratch allows.
  for (int k = 1; k < 3; ++k) L.n[k] = 1, L.hi[k] = hi[k] + 0.01;
  const long long stride = n1 > 0 ? scratchRoom() / 8 / n1 : 0;
  if (stride >= 2 * L.natcb && n1 <= INT_MAX && 2 * n1 * stride <= 2147483647LL) {
    L.natcb = stride;
    return true;
  }
  if (settingOn("l_warn")) wrwarn(" Warning> [3] sparse object, bypassing cube list acceleration\n");
  L.gapLength = L.gapIndex = 0;
  for (int k = 0; k < 3; ++k) L.n[k] = 1, L.hi[k] = hi[k] + 0.01;
  L.natcb = ext.atoms + 1;
  if (L.natcb * 8 > scratchRoom()) return wrer("[569]  Out of buffer space in cube()"), false;
  return true;
}

}  // namespace cubegrid

long long cubeCell(const S_CUBE& g, const double* p, int* index) {
  long long cell = 0, stride = 1;
  for (int k = 0; k < 3; ++k) {
    const double t = p[0] * g.axis[k][0] + p[1] * g.axis[k][1] + p[2] * g.axis[k][2];
    const long long full = k == 0 ? g.n[0] + g.gapLength : g.n[k];
    const double width = g.hi[k] - g.lo[k];
    const double f = width > 0 ? std::floor((t - g.lo[k]) * static_cast<double>(full) / width) : 0;
    long long i = f < 0 ? 0 : f > static_cast<double>(full - 1) ? full - 1 : static_cast<long long>(f);
    if (k == 0 && g.gapLength && i > g.gapIndex) i = std::max(i - g.gapLength, static_cast<long long>(g.gapIndex) + 1);
    if (i >= g.n[k]) i = g.n[k] - 1;
    if (index) index[k] = static_cast<int>(i);
    cell += i * stride;
    stride *= g.n[k];
  }
  return cell;
}

int cubeGrid(const S_OB_* ob, float edge, S_CUBE* g) {
  using namespace cubegrid;
  double e = edge;
  double n = std::ceil(e * e * e / 6);
  if (!(n <= 29490.3)) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [3822] locally adapting vwCutoff for fast interaction list calculations to %.1f\n", 55.0);
    e = 55, n = 27730;
  }
  Extent ext;
  V axis[3];
  bool oriented = false, axesMade = false;
  for (;;) {
    const long long natcb = static_cast<long long>(n + 2 * std::sqrt(n) + 3);
    if (natcb >= 32768) return wrer("[568] vek-absurd in cube(), natcb=%lld is too big (>%d)", natcb, 32767);
    if (!axesMade) {
      if (!boundingBox(ob, ext)) return 0;
      axesMade = true;
    }
    Layout L;
    L.natcb = natcb;
    if (!oriented) {
      double cells = 1;
      for (int k = 0; k < 3; ++k) {
        L.lo[k] = ext.lo[k] - e * 1e-6;
        const double c = std::ceil((ext.hi[k] + 1.1754943508222875e-32 - L.lo[k]) / e);
        L.n[k] = c < 1 ? 1 : c > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(c);
        L.hi[k] = L.lo[k] + static_cast<double>(L.n[k]) * e;
        L.axis[k] = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
        cells *= static_cast<double>(L.n[k]);
      }
      if (!(cells < 1e15 && fits(L.n[0] * L.n[1] * L.n[2], natcb))) {
        oriented = true;
        orientedAxes(ob, ext, axis);
      }
    }
    if (oriented && !orientedLayout(ob, ext, e, L, axis)) return 0;
    g->n[0] = static_cast<int>(L.n[0] - L.gapLength);
    g->n[1] = static_cast<int>(L.n[1]);
    g->n[2] = static_cast<int>(L.n[2]);
    g->natcb = static_cast<int>(L.natcb);
    g->gapLength = static_cast<int>(L.gapLength);
    g->gapIndex = static_cast<int>(L.gapIndex);
    for (int k = 0; k < 3; ++k) {
      g->axis[k][0] = L.axis[k].x, g->axis[k][1] = L.axis[k].y, g->axis[k][2] = L.axis[k].z;
      g->lo[k] = L.lo[k], g->hi[k] = L.hi[k];
    }
    const long long cells = static_cast<long long>(g->n[0]) * g->n[1] * g->n[2];
    void** w = static_cast<void**>(banew(static_cast<size_t>(cells * L.natcb) * sizeof(void*)));
    if (!w) return wrer("[569]  Out of buffer space in cube()");
    for (long long c = 0; c < cells; ++c) w[c * L.natcb] = nullptr;
    bool full = false;
    for (S_AT* a = obFirstAtom(ob); a && !full; a = a->next) {
      const double p[3] = {a->x, a->y, a->z};
      void** cell = w + cubeCell(*g, p, nullptr) * L.natcb;
      const long long k = cubeCount(cell);
      if (k + 1 >= L.natcb) {
        full = true;
        break;
      }
      cell[k + 1] = a;
      cell[0] = reinterpret_cast<void*>(k + 1);
    }
    if (!full) {
      g->cells = w;
      return 1;
    }
    // A crowded cell: a larger capacity, the layout chosen anew.
    bfree(w);
    n = static_cast<double>(natcb);
  }
}

int cube(const S_OB_* ob, float edge, int* nx, int* ny, int* nz, int* natcb, void*** cells, int* gapLength,
         int* gapIndex, double* axis1, double* min1, double* max1, double* axis2, double* min2, double* max2,
         double* axis3, double* min3, double* max3) {
  S_CUBE g;
  if (!cubeGrid(ob, edge, &g)) return 0;
  *nx = g.n[0], *ny = g.n[1], *nz = g.n[2], *natcb = g.natcb, *cells = g.cells;
  *gapLength = g.gapLength, *gapIndex = g.gapIndex;
  double* axes[3] = {axis1, axis2, axis3};
  double* lo[3] = {min1, min2, min3};
  double* hi[3] = {max1, max2, max3};
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) axes[k][c] = g.axis[k][c];
    *lo[k] = g.lo[k], *hi[k] = g.hi[k];
  }
  return 1;
}
