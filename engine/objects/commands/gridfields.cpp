// The pair-sum kinds of the grid potential maps: atom density, Coulomb
// q/r, the screened electrostatic field, the van der Waals fields of the
// hydrogen, carbon and sulfur probes, and the atomic-property fields.
// Each packs its source atoms once, in cell order, with what its sum
// needs, so that a node reads contiguous records of its 27 cells.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/energy.h"  // TM_GH, TM_GC
#include "engine/forcefield/energy/gridterms.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/commands/gridframe.h"
#include "engine/objects/commands/gridpotential.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace gridfields {

using gridframe::Call;

// A source atom with one weight (charge, or the density's width and reach).
struct Point {
  double x, y, z;
  double a, b;
};

double dist2(const Point& q, const double* p) {
  const double dx = q.x - p[0], dy = q.y - p[1], dz = q.z - p[2];
  return dx * dx + dy * dy + dz * dz;
}

// f(point, squared distance) over the packed points of the cells around p.
template <class F>
void eachNeighbour(const gridframe::Cells& cells, const std::vector<Point>& points, const double* p, F f) {
  long long b[9], e[9];
  const int n = cells.ranges(p, b, e);
  for (int r = 0; r < n; ++r)
    for (long long i = b[r]; i < e[r]; ++i) f(points[static_cast<size_t>(i)], dist2(points[static_cast<size_t>(i)], p));
}

std::vector<Point> pack(const gridframe::Cells& cells, double (*a)(const S_AT*, const Call&),
                        double (*b)(const S_AT*, const Call&), const Call& c) {
  std::vector<Point> points(cells.atoms.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const S_AT* at = cells.atoms[i];
    points[i] = {at->x, at->y, at->z, a ? a(at, c) : 0, b ? b(at, c) : 0};
  }
  return points;
}

double clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// ---- atom density

const int kExcluded = 321;  // excluded-volume point: its B-factor is its width

// The density of an ordinary atom: width Rvw, reach min(3.5, 1.5 width).
double widthOf(const S_AT* a, const Call&) { return gridframe::rvw(gridframe::vdwTypeOf(a)); }
double reachOf(const S_AT* a, const Call&) {
  const double s = gridframe::rvw(gridframe::vdwTypeOf(a));
  return std::fmin(12.25, 2.25 * s * s);
}

}  // namespace gridfields

namespace gridkinds {

using gridframe::Call;
namespace gf = gridfields;

int density(Call& c) {
  const unsigned bit = slotBit(c.slot);
  // Ordinary atoms reach 3.5 A at most and come from the cells (edge 5);
  // excluded-volume points may reach any distance and are walked apart.
  gridframe::takeSources(&c.cells, [bit](const S_AT* a) {
    return (a->selMask & bit) && (a->selMask & 1u) && atomCode(a) != gf::kExcluded && !isVirtual(a);
  });
  std::vector<gf::Point> points = gf::pack(c.cells, gf::widthOf, gf::reachOf, c);
  std::vector<gf::Point> excluded;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if ((a->selMask & bit) && atomCode(a) == gf::kExcluded)
      excluded.push_back({a->x, a->y, a->z, a->bfac, 2.25 * a->bfac * a->bfac});
  float* v = c.g.v;
  auto add = [](double* sum, const gf::Point& q, double d2) {
    if (d2 < q.b) *sum += std::exp(-d2 / (q.a * q.a));
  };
  gridframe::eachNode(c.s, c.g, c.map->name, [&](long long node, const double* p) {
    double sum = 0;
    gf::eachNeighbour(c.cells, points, p, [&](const gf::Point& q, double d2) { add(&sum, q, d2); });
    for (const gf::Point& q : excluded) add(&sum, q, gf::dist2(q, p));
    v[node] = static_cast<float>(gf::clamp(sum, -100, 100));
  });
  gridframe::doneLine(c.s, c.map->name);
  return 1;
}

int coulomb(Call& c) {
  const unsigned bit = slotBit(c.slot);
  gridframe::takeSources(&c.cells, [bit](const S_AT* a) { return gridframe::isSource(a, bit); });
  std::vector<gf::Point> points = gf::pack(c.cells, [](const S_AT* a, const Call&) { return double(a->charge); }, nullptr, c);
  const double reach = 2 * c.s.cutoff, shift = 1 / reach;
  float* v = c.g.v;
  gridframe::eachNode(c.s, c.g, "m_ge", [&](long long node, const double* p) {
    double sum = 0;
    gf::eachNeighbour(c.cells, points, p, [&](const gf::Point& q, double d2) {
      if (d2 > reach * reach) return;
      const double r = d2 < 3 ? std::sqrt(3.0) : std::sqrt(d2);
      sum += q.a * (1 / r - shift);
    });
    v[node] = static_cast<float>(332 * sum);
  });
  gridframe::doneLine(c.s, "m_el");
  return 1;
}

int electrostatic(Call& c) {
  const unsigned bit = slotBit(c.slot);
  gridframe::takeSources(&c.cells, [bit](const S_AT* a) { return gridframe::isSource(a, bit); });
  // The charge, with the induced boundary charge under the boundary-element
  // method, and the occupancy factor.
  std::vector<gf::Point> points = gf::pack(c.cells, [](const S_AT* a, const Call& k) {
    double q = a->charge;
    if (k.s.electro == 3) q += a->brad;
    return k.flags & GP_OCCUPANCY ? q * a->occ : q;
  }, nullptr, c);
  const double reach2 = 4 * c.s.cutoff * c.s.cutoff, shift = 1 / reach2;
  float* v = c.g.v;
  gridframe::eachNode(c.s, c.g, "m_ge", [&](long long node, const double* p) {
    double sum = 0;
    gf::eachNeighbour(c.cells, points, p, [&](const gf::Point& q, double d2) {
      if (d2 <= reach2) sum += q.a * (1 / std::fmax(d2, 2.0) - shift);
    });
    v[node] = static_cast<float>(gf::clamp(332 * sum, c.s.minEl, c.s.maxEl));
  });
  gridframe::doneLine(c.s, "m_ge");
  return 1;
}

}  // namespace gridkinds

namespace gridfields {

// ---- van der Waals probes

enum { kProbeH = 1, kProbeC = 8, kProbeS = 21, kChelated = 65 };

// A source atom with the pair coefficients of up to three probes.
struct VdwPoint {
  double x, y, z;
  double occ;
  double a[3], b[3];
};

// The pair (probe, type) of the ECEPP/2 table; zero outside it.
void pairOf(int probe, int type, double* a, double* b) {
  const S_VWSQ* pairs = vwsqPairs();
  const int n = sh->nvwty;
  *a = *b = 0;
  if (!pairs || probe <= 0 || probe >= n || type < 0 || type >= n) return;
  const S_VWSQ& q = pairs[probe * n + type];
  *a = q.a, *b = q.b;
}

bool isChelatable(int type) { return type == 51 || type == 52 || type == 56; }

// The maps of the pass: m_gh alone (kind 13), or m_gc with m_gl unless
// simple and m_gh with gh and gc both asked (kind 14).
struct VdwMaps {
  int n = 0;
  float* v[3];
  int probe[3];
  bool metalAsChelate[3];
};

int vdwMaps(int kind, Call& c, VdwMaps* m) {
  auto add = [m](float* v, int probe, bool chelate) {
    m->v[m->n] = v, m->probe[m->n] = probe, m->metalAsChelate[m->n] = chelate, ++m->n;
  };
  if (kind == TM_GH) {
    add(c.g.v, kProbeH, false);
    return 1;
  }
  add(c.g.v, kProbeC, true);
  S_VAMP* other = nullptr;
  gridframe::Geometry g{};
  if (!(c.flags & GP_SIMPLE)) {
    if (!gridframe::companion(GR_GC, 1, c.g, &other, &g)) return 0;
    if (other) add(g.v, kProbeS, true);
  }
  if (c.flags & GP_GHGC) {
    if (!gridframe::companion(GR_GH, 0, c.g, &other, &g)) return 0;
    if (other) add(g.v, kProbeH, false);
  }
  return 1;
}

std::vector<VdwPoint> packVdw(const gridframe::Cells& cells, const VdwMaps& m) {
  std::vector<VdwPoint> points(cells.atoms.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const S_AT* at = cells.atoms[i];
    VdwPoint& q = points[i];
    q.x = at->x, q.y = at->y, q.z = at->z, q.occ = at->occ;
    const int t = gridframe::vdwTypeOf(at);
    for (int k = 0; k < m.n; ++k)
      pairOf(m.probe[k], m.metalAsChelate[k] && isChelatable(t) ? kChelated : t, &q.a[k], &q.b[k]);
  }
  return points;
}

// The sums of one node: e = A/(d^12 + 1) - B/(d^6 + 1) per map, softened
// and weighted by occupancy with that option.
void vdwSums(const gridframe::Cells& cells, const std::vector<VdwPoint>& points, const double* p, int maps,
             double cut2, bool occupancy, double maxVw, double* sum) {
  long long b[9], e[9];
  const int n = cells.ranges(p, b, e);
  for (int r = 0; r < n; ++r)
    for (long long i = b[r]; i < e[r]; ++i) {
      const VdwPoint& q = points[static_cast<size_t>(i)];
      const double dx = q.x - p[0], dy = q.y - p[1], dz = q.z - p[2];
      const double d2 = dx * dx + dy * dy + dz * dz;
      if (d2 >= cut2) continue;
      const double d6 = d2 * d2 * d2, r12 = 1 / (d6 * d6 + 1), r6 = 1 / (d6 + 1);
      for (int k = 0; k < maps; ++k) {
        double en = q.a[k] * r12 - q.b[k] * r6;
        if (occupancy) {
          if (en > 0) en = en * 6 * maxVw / (6 * maxVw + en);
          en *= q.occ;
        }
        sum[k] += en;
      }
    }
}

// A hydrogen that the carbon pass leaves out: every one but MMFF type 5.
bool skippedHydrogen(const S_AT* a) { return a->name[0] == 'h' && !(a->code && a->code->mmffType == 5); }

void printMap(const gridframe::Geometry& g) {
  long long node = 0;
  for (int s = 0; s < g.ns; ++s)
    for (int r = 0; r < g.nr; ++r)
      for (int c = 0; c < g.nc; ++c, ++node) wrou("%d %d %d %f\n", s, r, c, static_cast<double>(g.v[node]));
}

}  // namespace gridfields

namespace gridkinds {

int vdw(int kind, Call& c) {
  if (kind == TM_GH && (c.flags & GP_GHGC)) return 1;  // made with m_gc
  gf::VdwMaps m;
  if (!gf::vdwMaps(kind, c, &m)) return 0;
  const unsigned bit = slotBit(c.slot);
  const bool carbonPass = kind == TM_GC;
  gridframe::takeSources(&c.cells, [bit, carbonPass](const S_AT* a) {
    return gridframe::isSource(a, bit) && !(carbonPass && gf::skippedHydrogen(a));
  });
  std::vector<gf::VdwPoint> points = gf::packVdw(c.cells, m);
  const double cut2 = c.s.cutoff * c.s.cutoff, maxVw = c.s.maxVw;
  const bool occupancy = (c.flags & GP_OCCUPANCY) != 0;
  const char* label = !carbonPass ? "m_gh" : (c.flags & GP_SIMPLE) ? "m_gc" : "m_gl,gc";
  gridframe::eachNode(c.s, c.g, label, [&](long long node, const double* p) {
    double sum[3] = {0, 0, 0};
    gf::vdwSums(c.cells, points, p, m.n, cut2, occupancy, maxVw, sum);
    for (int k = 0; k < m.n; ++k) {
      double v = sum[k] / 6;
      if (v > 0) v = v * maxVw / (maxVw + v);
      m.v[k][node] = static_cast<float>(v);
    }
  });
  gridframe::doneLine(c.s, !carbonPass ? "m_gh" : (c.flags & GP_SIMPLE) ? "m_gc" : "m_gl");
  if (c.s.bug) gf::printMap(c.g);
  return 1;
}

}  // namespace gridkinds

namespace gridfields {

// ---- atomic-property fields

enum { kAromatic = 317, kDirection = 322 };

// A source point with its code's seven weights and, for an aromatic
// point with a direction vector, the vector's end.
struct PropPoint {
  double x, y, z;
  double occ;
  float w[7];
  bool directed;
  double vx, vy, vz;
};

int firstBondedCode(const S_AT* a) { return a->nb && a->nb[0] ? atomCode(a->nb[0]) : -1; }

// Which points take part: real atoms, the pharmacophore points 315-320, and
// direction-vector points that do not direct an acceptor or aromatic point.
bool propertySource(const S_AT* a, unsigned bit) {
  if (!(a->selMask & bit)) return false;
  const int code = atomCode(a);
  if (code == kDirection) {
    const int f = firstBondedCode(a);
    return f != 315 && f != kAromatic;
  }
  if (!isVirtual(a)) return true;
  return code >= 315 && code <= 320;
}

std::vector<PropPoint> packProperty(const gridframe::Cells& cells, bool occupancy) {
  std::vector<PropPoint> points;
  points.reserve(cells.atoms.size());
  for (const S_AT* at : cells.atoms) {
    PropPoint q{};
    q.x = at->x, q.y = at->y, q.z = at->z;
    q.occ = occupancy ? at->occ : 1;
    if (at->code) std::memcpy(q.w, at->code->prop, sizeof q.w);
    if (atomCode(at) == kAromatic && firstBondedCode(at) == kDirection) {
      const S_AT* d = at->nb[0];
      q.directed = true, q.vx = d->x, q.vy = d->y, q.vz = d->z;
    }
    points.push_back(q);
  }
  return points;
}

// The squared distance of node p from point q: for a directed aromatic
// point less the squared cross product of (A - P) and (V - A), at most 2.
double propertyDist2(const PropPoint& q, const double* p) {
  const double ax = q.x - p[0], ay = q.y - p[1], az = q.z - p[2];
  double d2 = ax * ax + ay * ay + az * az;
  if (q.directed) {
    const double vx = q.vx - q.x, vy = q.vy - q.y, vz = q.vz - q.z;
    const double cx = ay * vz - az * vy, cy = az * vx - ax * vz, cz = ax * vy - ay * vx;
    d2 -= std::fmin(cx * cx + cy * cy + cz * cz, 2.0);
  }
  return d2;
}

}  // namespace gridfields

namespace gridkinds {

int property(Call& c) {
  float* v[7] = {c.g.v};
  for (int k = 1; k < 7; ++k) {
    S_VAMP* m = nullptr;
    gridframe::Geometry g{};
    if (!gridframe::companion(GR_GP, k, c.g, &m, &g)) return 0;
    v[k] = m ? g.v : nullptr;
  }
  const unsigned bit = slotBit(c.slot);
  gridframe::takeSources(&c.cells, [bit](const S_AT* a) { return gf::propertySource(a, bit); });
  std::vector<gf::PropPoint> points = gf::packProperty(c.cells, (c.flags & GP_OCCUPANCY) != 0);
  const double cut2 = c.s.cutoff * c.s.cutoff, sigma2 = c.s.gpRadius * c.s.gpRadius;
  gridframe::eachNode(c.s, c.g, "m_g1 - m_g7", [&](long long node, const double* p) {
    double sum[7] = {0, 0, 0, 0, 0, 0, 0};
    long long b[9], e[9];
    const int n = c.cells.ranges(p, b, e);
    for (int r = 0; r < n; ++r)
      for (long long i = b[r]; i < e[r]; ++i) {
        const gf::PropPoint& q = points[static_cast<size_t>(i)];
        const double d2 = gf::propertyDist2(q, p);
        if (!(d2 < cut2)) continue;
        const double g = (sigma2 > 0 ? std::exp(-d2 / sigma2) : 0) * q.occ;
        for (int k = 0; k < 7; ++k) sum[k] += q.w[k] * g;
      }
    for (int k = 0; k < 7; ++k)
      if (v[k]) v[k][node] = static_cast<float>(sum[k]);
  });
  char done[32];
  const S_GRTERM* t = grTermTable();
  const char* last = t ? t[GR_GP].names[n_gp_maps() - 1] : "m_g1";
  std::snprintf(done, sizeof done, "m_g1 - %s", last ? last : "m_g1");
  gridframe::doneLine(c.s, done);
  return 1;
}

}  // namespace gridkinds
