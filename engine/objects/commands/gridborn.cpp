// The solvent-accessibility map "m_ga" (the free fraction of a spherical
// shell around each node among painted atom cells) and, under the
// generalized-Born method, the screened electrostatic map "m_ge" with the
// desolvation map "m_gd" (a smoothed square gradient of a Coulomb field
// outside the atoms).
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/forcefield/energy/energy.h"  // TM_GE
#include "engine/forcefield/energy/gridterms.h"
#include "engine/objects/commands/gridframe.h"
#include "engine/objects/commands/gridpotential.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace gridborn {

using gridframe::Call;
using gridframe::Geometry;

const char kModule[] = "vkmake";  // the source the allocation messages name

// A byte grid of painted cells, the map's grid widened by pad cells on
// every side; heap, freed with the record.
struct Paint {
  long long w = 0, h = 0, l = 0;
  long long pad = 0;
  unsigned char* cell = nullptr;
  ~Paint() { std::free(cell); }
  long long at(long long c, long long r, long long s) const { return c + w * (r + h * s); }
};

// The product of three counts, LLONG_MAX when it would not fit.
long long product(long long a, long long b, long long c) {
  long long n = 0;
  if (__builtin_mul_overflow(a, b, &n) || __builtin_mul_overflow(n, c, &n)) return LLONG_MAX;
  return n;
}

int makePaint(const Geometry& g, long long pad, Paint* p) {
  p->pad = pad;
  p->w = g.nc + 2 * pad, p->h = g.nr + 2 * pad, p->l = g.ns + 2 * pad;
  p->cell = static_cast<unsigned char*>(vkNNew0(1, product(p->w, p->h, p->l), "char", kModule, __LINE__));
  return p->cell != nullptr;
}

// Marks every cell within rho grid units of the atom's exact grid position
// (searched within +-ceil(rho) of its rounded one) when that position lies
// strictly inside the painted grid.
void paintAtom(const Geometry& g, const S_AT* a, double rho, Paint* p) {
  const double xyz[3] = {a->x, a->y, a->z};
  double gc[3];
  gridframe::gridCoordinates(g, xyz, static_cast<double>(p->pad), gc);
  const long long size[3] = {p->w, p->h, p->l};
  for (int k = 0; k < 3; ++k)
    if (!(gc[k] > 0 && gc[k] < static_cast<double>(size[k]))) return;
  if (!(rho > 0)) return;
  const long long n = static_cast<long long>(std::ceil(rho));
  long long lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    const long long m = static_cast<long long>(std::rint(gc[k]));
    lo[k] = m - n < 0 ? 0 : m - n;
    hi[k] = m + n > size[k] - 1 ? size[k] - 1 : m + n;
  }
  for (long long s = lo[2]; s <= hi[2]; ++s)
    for (long long r = lo[1]; r <= hi[1]; ++r)
      for (long long c = lo[0]; c <= hi[0]; ++c) {
        const double dc = c - gc[0], dr = r - gc[1], ds = s - gc[2];
        if (dc * dc + dr * dr + ds * ds < rho * rho) p->cell[p->at(c, r, s)] = 1;
      }
}

// The first-octant offsets of one shell pass with their weights 1/w.
struct Shell {
  std::vector<long long> delta[3];  // per offset: i, j * W, k * W * H
  std::vector<double> weight;       // 1 / w
  long long points = 0;             // N, the distinct shell cells
};

// The offsets (i, j, k), 0 <= i, j, k <= n, with (0.8 R)^2 < i^2 + j^2 +
// k^2 < R^2; w is 1, 2 or 4 for none, one or two zero components. 0 after
// the allocation message of the offset list.
int makeShell(double radius, long long n, const Paint& p, const gridframe::Settings& s, Shell* sh) {
  const long long side = n + 1;
  int* list = static_cast<int*>(vkNNew(sizeof(int), 4 * product(side, side, side), "int", kModule, __LINE__));
  if (!list) return 0;
  std::free(list);  // the offsets are kept below; the list only has to fit
  const double inner = 0.8 * radius * 0.8 * radius, outer = radius * radius;
  for (long long k = 0; k <= n; ++k)
    for (long long j = 0; j <= n; ++j)
      for (long long i = 0; i <= n; ++i) {
        const double r2 = static_cast<double>(i * i + j * j + k * k);
        if (!(r2 > inner && r2 < outer)) continue;
        const int zeros = (i == 0) + (j == 0) + (k == 0);
        const int w = zeros == 0 ? 1 : zeros == 1 ? 2 : 4;
        sh->delta[0].push_back(i);
        sh->delta[1].push_back(j * p.w);
        sh->delta[2].push_back(k * p.w * p.h);
        sh->weight.push_back(1.0 / w);
        sh->points += 8 / w;
      }
  if (s.bug)
    wrou(" mnspdo=%d nspdo=%d\n", static_cast<int>(std::ceil(M_PI * radius * radius)),
         static_cast<int>(sh->weight.size()));
  return 1;
}

// The free fraction of the shell around padded cell b: (N - occupied) / N,
// each offset counting its eight mirror cells times 1/w.
double freeFraction(const Paint& p, const Shell& sh, long long b) {
  double occupied = 0;
  const unsigned char* m = p.cell;
  for (size_t o = 0; o < sh.weight.size(); ++o) {
    const long long i = sh.delta[0][o], j = sh.delta[1][o], k = sh.delta[2][o];
    const int marked = m[b + i + j + k] + m[b + i + j - k] + m[b + i - j + k] + m[b + i - j - k] +
                       m[b - i + j + k] + m[b - i + j - k] + m[b - i - j + k] + m[b - i - j - k];
    occupied += sh.weight[o] * marked;
  }
  return (static_cast<double>(sh.points) - occupied) / static_cast<double>(sh.points);
}

int badStep(double step) { return wrer("[] bad grid step %.f. Change it and run again", step); }

// The accessibility step into ga: kind 23 one pass that stores the free
// fraction, kind 16 pass 2 (0.2 of it) then pass 1 (plus 0.8 of it).
int accessibility(Call& c, float* ga, int kind) {
  const Geometry& g = c.g;
  const double step = g.step[0];
  if (!(step > 0) || !(5.6 / step < 1e15)) return badStep(step);
  Paint p;
  if (!makePaint(g, static_cast<long long>(std::ceil(5.6 / step)), &p)) return 0;
  for (const S_AT* a : c.cells.atoms) {
    const int t = gridframe::vdwTypeOf(a);
    const double r = kind == GP_ACCESS ? c.s.water - 0.5 + gridframe::rvw(t)
                     : (c.s.ecep ? gridframe::rvwel(t) : gridframe::rvw(t)) + 0.4999999999999999;
    paintAtom(g, a, r / step, &p);
  }
  for (int pass = kind == GP_ACCESS ? 1 : 2; pass >= 1; --pass) {
    double radius = pass * 2.8 / step;
    long long n = static_cast<long long>(std::ceil(radius));
    if (kind == GP_ACCESS) {
      radius = std::fmax(2 * c.s.water / step, 1.5);
      n = static_cast<long long>(std::ceil(2.8 / step));
    }
    // Offsets beyond the padding would leave the painted grid.
    if (n > p.pad) n = p.pad;
    Shell sh;
    if (!makeShell(radius, n, p, c.s, &sh)) return 0;
    if (!sh.points) return badStep(step);
    const double share = kind == GP_ACCESS ? 1 : pass == 2 ? 0.2 : 0.8;
    gridframe::eachNode(c.s, g, "m_ga", [&](long long node, const double*) {
      const long long col = node % g.nc, row = node / g.nc % g.nr, sec = node / g.nc / g.nr;
      const double f = share * freeFraction(p, sh, p.at(col + p.pad, row + p.pad, sec + p.pad));
      ga[node] = static_cast<float>(pass == 1 && kind != GP_ACCESS ? ga[node] + f : f);
    });
    if (c.s.info) wrou("\r m_ga... done [%dx%dx%d] %.1f\n", g.ns, g.nr, g.nc, static_cast<double>(g.v[0]));
  }
  return 1;
}

}  // namespace gridborn

namespace gridkinds {

int access(gridframe::Call& c) {
  namespace gb = gridborn;
  S_VAMP* ga = nullptr;
  gridframe::Geometry g{};
  if (!gridframe::companion(GR_GE, 1, c.g, &ga, &g)) return 0;
  const unsigned bit = slotBit(c.slot);
  gridframe::takeSources(&c.cells, [bit](const S_AT* a) { return gridframe::isSource(a, bit); });
  return gb::accessibility(c, ga ? g.v : c.g.v, GP_ACCESS);
}

}  // namespace gridkinds

namespace gridborn {

// A source atom with its charge and Born radius.
struct Charge {
  double x, y, z, q, born;
};

// The generalized-Born field and the Coulomb field that becomes the
// desolvation map, over the atoms within 2 vwCutoff.
void bornFields(const Call& c, const float* ga, float* ge, float* gd) {
  std::vector<Charge> atoms;
  atoms.reserve(c.cells.atoms.size());
  for (const S_AT* a : c.cells.atoms) atoms.push_back({a->x, a->y, a->z, a->charge, a->brad});
  const double cut = c.s.cutoff, reach2 = 4 * cut * cut, shift = 1 / (2 * cut);
  const double eps = (c.s.dielExtern - c.s.diel) / c.s.dielExtern;
  gridframe::eachNode(c.s, c.g, "m_ge", [&](long long node, const double* p) {
    const double rp = 1 / (0.3125 * (ga[node] + 0.01));
    double e = 0, d = 0;
    long long b[9], en[9];
    const int n = c.cells.ranges(p, b, en);
    for (int r = 0; r < n; ++r)
      for (long long i = b[r]; i < en[r]; ++i) {
        const Charge& q = atoms[static_cast<size_t>(i)];
        const double dx = q.x - p[0], dy = q.y - p[1], dz = q.z - p[2];
        const double d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > reach2) continue;
        const double dist = std::sqrt(d2), k = q.born * rp;
        // F(x) = sqrt(x^2 + K exp(-x^2 / 4K)); no screening term without a radius.
        auto f = [k](double x) { return k > 0 ? std::sqrt(x * x + k * std::exp(-x * x / (4 * k))) : x; };
        d += q.q * (1 / std::fmax(dist, 1.2) - shift);
        const double rr = dist >= 2 ? dist : 2;
        e += q.q * (1 / rr - shift) - eps * q.q * (1 / f(rr) - 1 / f(2 * cut));
      }
    gd[node] = static_cast<float>(498 * d);
    ge[node] = static_cast<float>(332 * e);
  });
  gridframe::doneLine(c.s, "m_ge");
}

// The square gradient of gd at every unpainted node, times kappa; beyond a
// face a neighbour is the node itself.
void squareGradient(const Call& c, const Paint& p, const float* gd, double kappa, float* G) {
  const Geometry& g = c.g;
  gridframe::eachNode(c.s, g, "m_gd", [&](long long node, const double*) {
    if (p.cell[node]) return;
    const long long col = node % g.nc, row = node / g.nc % g.nr, sec = node / g.nc / g.nr;
    const long long plane = static_cast<long long>(g.nc) * g.nr;
    const double v = gd[node];
    double sum = 0;
    auto add = [&](bool inside, long long other) {
      if (!inside) return;
      const double dv = gd[other] - v;
      sum += dv * dv;
    };
    add(col > 0, node - 1), add(col < g.nc - 1, node + 1);
    add(row > 0, node - g.nc), add(row < g.nr - 1, node + g.nc);
    add(sec > 0, node - plane), add(sec < g.ns - 1, node + plane);
    G[node] = static_cast<float>(kappa * sum);
  }, 0, 50);
}

// A painted node inside the box takes the mean G of its unpainted
// neighbours among the six axis ones and the eight that differ in x and
// in one of y, z.
void fillPainted(const Call& c, const Paint& p, float* G) {
  const Geometry& g = c.g;
  static const int kNeighbours[14][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},  {0, -1, 0}, {0, 0, 1},
                                         {0, 0, -1}, {1, 1, 0},  {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0},
                                         {1, 0, 1},  {1, 0, -1}, {-1, 0, 1}, {-1, 0, -1}};
  gridframe::eachNode(c.s, g, "m_gd", [&](long long node, const double*) {
    if (!p.cell[node]) return;
    const long long col = node % g.nc, row = node / g.nc % g.nr, sec = node / g.nc / g.nr;
    if (col == 0 || row == 0 || sec == 0 || col == g.nc - 1 || row == g.nr - 1 || sec == g.ns - 1) return;
    double sum = 0;
    int n = 0;
    for (const auto& d : kNeighbours) {
      const long long other = p.at(col + d[0], row + d[1], sec + d[2]);
      if (p.cell[other]) continue;
      sum += G[other], ++n;
    }
    if (n) G[node] = static_cast<float>(sum / n);
  }, 0, 50);
}

// gd becomes the mean of G over the nodes of the box within 1.4 A.
void smooth(const Call& c, const float* G, float* gd) {
  const Geometry& g = c.g;
  const double reach = 1.4 / g.step[0];
  const long long n = static_cast<long long>(std::floor(reach));
  std::vector<long long> offsets;  // i, j, k triples
  for (long long k = -n; k <= n; ++k)
    for (long long j = -n; j <= n; ++j)
      for (long long i = -n; i <= n; ++i)
        if (static_cast<double>(i * i + j * j + k * k) <= reach * reach) offsets.insert(offsets.end(), {i, j, k});
  gridframe::eachNode(c.s, g, "m_gd", [&](long long node, const double*) {
    const long long col = node % g.nc, row = node / g.nc % g.nr, sec = node / g.nc / g.nr;
    double sum = 0;
    long long count = 0;
    for (size_t o = 0; o < offsets.size(); o += 3) {
      const long long x = col + offsets[o], y = row + offsets[o + 1], z = sec + offsets[o + 2];
      if (x < 0 || y < 0 || z < 0 || x >= g.nc || y >= g.nr || z >= g.ns) continue;
      sum += G[x + g.nc * (y + static_cast<long long>(g.nr) * z)], ++count;
    }
    gd[node] = static_cast<float>(count ? sum / static_cast<double>(count) : 0);
  }, 50, 50);
}

// The desolvation map from the Coulomb field in gd: painted atoms, the
// square gradient outside them, carried into them, smoothed, capped.
int desolvation(const Call& c, float* gd, float* ge) {
  const Geometry& g = c.g;
  const double step = g.step[0];
  Paint p;
  if (!makePaint(g, 0, &p)) return 0;
  for (const S_AT* a : c.cells.atoms) paintAtom(g, a, gridframe::rvw(gridframe::vdwTypeOf(a)) / step, &p);
  float* G = static_cast<float*>(vkNNew0(sizeof(float), g.nodes, "float", kModule, __LINE__));
  if (!G) return 0;
  const double eps = (c.s.dielExtern - c.s.diel) / c.s.dielExtern;
  const double kappa = eps / (2 * step * step) * 0.00011984558967763203;
  squareGradient(c, p, gd, kappa, G);
  fillPainted(c, p, G);
  smooth(c, G, gd);
  std::free(G);
  for (long long i = 0; i < g.nodes; ++i) {
    if (gd[i] > c.s.maxEl) gd[i] = static_cast<float>(c.s.maxEl);
    if (ge[i] > c.s.maxEl) ge[i] = static_cast<float>(c.s.maxEl);
    if (ge[i] < c.s.minEl) ge[i] = static_cast<float>(c.s.minEl);
  }
  gridframe::doneLine(c.s, "m_gd");
  return 1;
}

}  // namespace gridborn

namespace gridkinds {

int bornElectrostatic(gridframe::Call& c) {
  namespace gb = gridborn;
  S_VAMP *ga = nullptr, *gd = nullptr;
  gridframe::Geometry a{}, d{};
  if (!gridframe::companion(GR_GE, 1, c.g, &ga, &a) || !gridframe::companion(GR_GE, 2, c.g, &gd, &d)) return 0;
  if (!ga || !gd) return wrer("[1960] vek-absurd in mkGridPotential: term=%s", "ge");
  const unsigned bit = slotBit(c.slot);
  gridframe::takeSources(&c.cells, [bit](const S_AT* x) { return gridframe::isSource(x, bit); });
  if (!gb::accessibility(c, a.v, TM_GE)) return 0;
  gb::bornFields(c, a.v, c.g.v, d.v);
  return gb::desolvation(c, d.v, c.g.v);
}

}  // namespace gridkinds
