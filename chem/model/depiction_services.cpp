// Least forms of the 2D depiction, until the depiction family (layout of
// rings, substituents and fragments) is built and replaces this file:
// nice_form lays out every connected fragment as a spanning tree (a walk
// round its rings, else a radial tree) relaxed by springs, bonds scaled to
// the depiction bond length and no two atoms closer than half an angstrom
// (a layout that fails this is replaced by a safer one); fragments stand
// side by side.
// is_inside_ring is the even-odd test on the ring's polygon.
#include "chem/model/chemdata.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace depiction_services_cpp {

const double kBond = 1.4;     // the depiction bond length
const double kMinDist = 0.5;  // no two atoms closer than this
const double kRepel = 2.4;    // non-bonded atoms push apart below this
const int kRelaxSteps = 200;
const int kRelaxAtoms = 1000;
const double kPi = 3.14159265358979323846;

// The working record of one layout. nice_form keeps one per thread and
// refills it, so that the lists keep their room from call to call (a
// library enumeration lays out thousands of small products).
struct Layout {
  std::vector<std::vector<int>> nbr;  // from the bonds, so that stale lists do not matter
  std::vector<std::vector<char>> nbrInRing;  // per neighbour: the bond lies in a ring
  std::vector<double> x, y;
  std::vector<char> hydrogen;
  std::vector<int> ringSize;  // smallest ring of each atom, 0 outside rings
  std::vector<std::vector<int>> children;  // of the walk's tree (placeWalk)

  void reset(size_t n) {
    for (std::vector<std::vector<int>>* lists : {&nbr, &children}) {
      if (lists->size() < n) lists->resize(n);
      for (size_t a = 0; a < n; ++a) (*lists)[a].clear();
    }
    if (nbrInRing.size() < n) nbrInRing.resize(n);
    x.assign(n, 0);
    y.assign(n, 0);
    hydrogen.assign(n, 0);
    ringSize.assign(n, 0);
  }
  size_t size() const { return x.size(); }
};

// Ring bonds (the bonds that are no bridge, by the low points of a
// depth-first walk) and each ring atom's smallest ring (a breadth-first
// search over ring bonds from the atom, the shortest way back to it through
// another of its bonds), found from the bonds alone: the layout does not
// rest on a perception that may be stale after joins.
void findRings(Layout& L) {
  size_t n = L.size();
  for (size_t a = 0; a < n; ++a) L.nbrInRing[a].assign(L.nbr[a].size(), 0);
  L.ringSize.assign(n, 0);
  static thread_local std::vector<int> in, low, parent, stack, dist, branch, queue;
  static thread_local std::vector<size_t> next;
  in.assign(n, -1);
  low.assign(n, 0);
  parent.assign(n, -1);
  next.assign(n, 0);
  int clock = 0;
  bool anyRing = false;
  for (size_t root = 0; root < n; ++root) {
    if (in[root] >= 0) continue;
    stack.assign(1, int(root));
    in[root] = low[root] = clock++;
    while (!stack.empty()) {
      int a = stack.back();
      if (next[a] < L.nbr[a].size()) {
        int b = L.nbr[a][next[a]++];
        if (in[b] < 0) {
          parent[b] = a;
          in[b] = low[b] = clock++;
          stack.push_back(b);
        } else if (b != parent[a]) {
          low[a] = std::min(low[a], in[b]);
        }
        continue;
      }
      stack.pop_back();
      int p = parent[a];
      if (p < 0) continue;
      low[p] = std::min(low[p], low[a]);
      if (low[a] <= in[p]) {
        // The bond p-a closes on itself: a ring bond.
        anyRing = true;
        for (size_t k = 0; k < L.nbr[a].size(); ++k)
          if (L.nbr[a][k] == p) L.nbrInRing[a][k] = 1;
        for (size_t k = 0; k < L.nbr[p].size(); ++k)
          if (L.nbr[p][k] == a) L.nbrInRing[p][k] = 1;
      }
    }
  }
  if (!anyRing) return;
  // Back edges (not tree bonds) are ring bonds too.
  for (size_t a = 0; a < n; ++a)
    for (size_t k = 0; k < L.nbr[a].size(); ++k) {
      int b = L.nbr[a][k];
      if (parent[b] != int(a) && parent[a] != b) L.nbrInRing[a][k] = 1;
    }
  dist.assign(n, -1);
  branch.assign(n, -1);
  for (size_t a = 0; a < n; ++a) {
    bool ringAtom = false;
    for (char r : L.nbrInRing[a]) ringAtom = ringAtom || r;
    if (!ringAtom) continue;
    queue.assign(1, int(a));
    dist[a] = 0;
    int best = 0;
    for (size_t q = 0; q < queue.size(); ++q) {
      int u = queue[q];
      if (best && 2 * dist[u] + 1 >= best) break;
      for (size_t k = 0; k < L.nbr[u].size(); ++k) {
        if (!L.nbrInRing[u][k]) continue;
        int v = L.nbr[u][k];
        if (dist[v] < 0) {
          dist[v] = dist[u] + 1;
          branch[v] = u == int(a) ? v : branch[u];
          queue.push_back(v);
        } else if (v != int(a) && u != int(a) && branch[v] != branch[u]) {
          int len = dist[u] + dist[v] + 1;
          if (!best || len < best) best = len;
        }
      }
    }
    for (int u : queue) dist[u] = -1, branch[u] = -1;
    L.ringSize[a] = best;
  }
}

// True when a and b are bonded through a ring bond.
bool ringBond(const Layout& L, int a, int b) {
  for (size_t k = 0; k < L.nbr[a].size(); ++k)
    if (L.nbr[a][k] == b) return L.nbrInRing[a][k] != 0;
  return false;
}

// Atoms of one fragment in breadth-first order from start, with parents.
std::vector<int> fragmentFrom(const Layout& L, int start, std::vector<int>& parent,
                              std::vector<char>& seen) {
  std::vector<int> order{start};
  seen[start] = 1;
  parent[start] = -1;
  for (size_t q = 0; q < order.size(); ++q)
    for (int m : L.nbr[order[q]])
      if (!seen[m]) {
        seen[m] = 1;
        parent[m] = order[q];
        order.push_back(m);
      }
  return order;
}

// Atoms of one fragment in depth-first preorder from start, with parents:
// a ring is walked round before its substituents branch off.
std::vector<int> depthFirstFrom(const Layout& L, int start, std::vector<int>& parent,
                                std::vector<char>& seen) {
  std::vector<int> order, stack{start};
  parent[start] = -1;
  std::vector<int> from(L.x.size(), -1);
  while (!stack.empty()) {
    int a = stack.back();
    stack.pop_back();
    if (seen[a]) continue;
    seen[a] = 1;
    parent[a] = from[a];
    order.push_back(a);
    // Neighbours through ring bonds pushed last, so that a ring is walked round before
    // the walk branches off into a substituent; each kind reversed, so that
    // the first neighbour is walked first.
    for (int ringPass = 0; ringPass < 2; ++ringPass)
      for (size_t k = L.nbr[a].size(); k-- > 0;) {
        int m = L.nbr[a][k];
        if (!seen[m] && (L.nbrInRing[a][k] != 0) == (ringPass == 1)) from[m] = a, stack.push_back(m);
      }
  }
  return order;
}

// Turtle drawing of the depth-first tree. Along a ring the walk turns by
// the ring's outer angle, always the same way, so that a ring walked round
// closes on itself; a ring entered from outside turns the other way first,
// so that it lies away from the atom it was entered from; a chain zigzags.
// The other children of an atom share evenly the free arc: for a ring atom
// the outside of the ring, for a chain atom the side away from the first
// child (a 120 degree fork for two children).
void placeWalk(Layout& L, const std::vector<int>& order, const std::vector<int>& parent) {
  size_t n = L.x.size();
  std::vector<std::vector<int>>& children = L.children;
  std::vector<int> depth(n, 0);
  for (int a : order)
    if (parent[a] >= 0) children[parent[a]].push_back(a), depth[a] = depth[parent[a]] + 1;
  // The largest branch of a chain atom goes first and carries the zigzag
  // on, away from where the chain came from; a ring's next atom stays first.
  std::vector<int> size(n, 1);
  for (size_t k = order.size(); k-- > 1;) size[parent[order[k]]] += size[order[k]];
  for (int a : order) {
    std::vector<int>& kids = children[a];
    size_t from = !kids.empty() && L.ringSize[a] > 0 && ringBond(L, a, kids[0]) ? 1 : 0;
    // Insertion sort, stable: the lists are short.
    for (size_t i = from + 1; i < kids.size(); ++i)
      for (size_t j = i; j > from && size[kids[j - 1]] < size[kids[j]]; --j)
        std::swap(kids[j - 1], kids[j]);
  }
  L.x[order[0]] = L.y[order[0]] = 0;
  std::vector<double> angles, heading(n, 0);  // heading: the direction of the bond from the parent
  for (int a : order) {
    const std::vector<int>& kids = children[a];
    int c = int(kids.size());
    if (c == 0) continue;
    int p = parent[a];
    double dir = p >= 0 ? heading[a] : 0;
    // The first child goes on round a ring when it is bonded through a ring bond.
    bool ringNext = L.ringSize[a] > 0 && ringBond(L, a, kids[0]);
    double t = ringNext ? 2 * kPi / L.ringSize[a] : 0;
    int rest = ringNext ? c - 1 : c;
    angles.assign(size_t(c), 0);
    if (ringNext && p < 0) {
      // Ring root: the ring from angle 0, its closing bond at the inner
      // angle, the rest outside.
      angles[0] = 0;
      for (int k = 1; k < c; ++k) angles[k] = (kPi - t) + (kPi + t) * k / c;
    } else if (ringNext && ringBond(L, p, a)) {
      // Along the ring: the rest between the next ring bond and the parent.
      angles[0] = dir + t;
      for (int k = 1; k < c; ++k) angles[k] = dir + t - (kPi + t) * k / c;
    } else if (ringNext) {
      // Entering the ring: its two bonds on both sides of the way in, half
      // the inner angle off it, the rest between the closing bond and the
      // parent.
      double half = (kPi - t) / 2;
      angles[0] = dir - half;
      for (int k = 1; k < c; ++k) angles[k] = dir + half + (kPi - half) * k / c;
    } else if (p < 0) {
      for (int k = 0; k < c; ++k) angles[k] = 2 * kPi * k / c;
    } else if (L.ringSize[a] > 0 && ringBond(L, p, a)) {
      // A ring atom whose ring neighbours are placed already (the last of
      // the walk round): its children outside, between the bond closing the
      // ring and the parent.
      double r = 2 * kPi / L.ringSize[a];
      for (int k = 0; k < c; ++k) angles[k] = dir + r - (kPi + r) * (k + 1) / (rest + 1);
    } else {
      double turn = depth[a] % 2 ? kPi / 3 : -kPi / 3, side = turn >= 0 ? 1 : -1;
      for (int k = 0; k < c; ++k) angles[k] = dir + turn - side * (kPi + kPi / 3) * k / c;
    }
    for (int k = 0; k < c; ++k) {
      int b = kids[k];
      L.x[b] = L.x[a] + kBond * std::cos(angles[k]);
      L.y[b] = L.y[a] + kBond * std::sin(angles[k]);
      heading[b] = angles[k];
    }
  }
}

// Radial tree: each atom's children share its angular sector by their
// numbers of leaves, one bond length further out per tree level.
void placeRadial(Layout& L, const std::vector<int>& order, const std::vector<int>& parent) {
  size_t n = L.x.size();
  std::vector<int> leaves(n, 0), depth(n, 0);
  std::vector<double> from(n, 0), to(n, 0);
  std::vector<std::vector<int>> children(n);
  for (int a : order)
    if (parent[a] >= 0) children[parent[a]].push_back(a);
  for (size_t k = order.size(); k-- > 0;) {
    int a = order[k];
    if (leaves[a] == 0) leaves[a] = 1;
    if (parent[a] >= 0) leaves[parent[a]] += leaves[a];
  }
  to[order[0]] = 2 * kPi;
  L.x[order[0]] = L.y[order[0]] = 0;
  for (int a : order) {
    double start = from[a], width = to[a] - from[a];
    int total = 0;
    for (int c : children[a]) total += leaves[c];
    for (int c : children[a]) {
      double w = width * leaves[c] / total;
      from[c] = start;
      to[c] = start + w;
      start += w;
      depth[c] = depth[a] + 1;
      double angle = from[c] + w / 2;
      L.x[c] = kBond * depth[c] * std::cos(angle);
      L.y[c] = kBond * depth[c] * std::sin(angle);
    }
  }
}

// Fragments up to this size test every pair; larger ones go through a grid.
const size_t kAllPairs = 64;

// Pairs of the fragment closer than r with their distance: every pair of a
// small fragment, else the pairs found through a grid of cells of r.
// Distances are compared squared; the root is taken only for close pairs.
template <class F>
void forClosePairs(const Layout& L, const std::vector<int>& atoms, double r, F f) {
  const double r2 = r * r;
  auto visit = [&](int a, int b) {
    double dx = L.x[b] - L.x[a], dy = L.y[b] - L.y[a], d2 = dx * dx + dy * dy;
    if (d2 < r2) f(a, b, std::sqrt(d2));
  };
  if (atoms.size() <= kAllPairs) {
    for (size_t p = 0; p < atoms.size(); ++p)
      for (size_t q = p + 1; q < atoms.size(); ++q)
        if (atoms[p] < atoms[q]) visit(atoms[p], atoms[q]);
        else visit(atoms[q], atoms[p]);
    return;
  }
  std::unordered_map<unsigned long long, std::vector<int>> cells;
  auto key = [](long long cx, long long cy) {
    return (static_cast<unsigned long long>(cx) << 32) ^ (static_cast<unsigned long long>(cy) & 0xffffffffULL);
  };
  for (int a : atoms)
    cells[key(std::llround(std::floor(L.x[a] / r)), std::llround(std::floor(L.y[a] / r)))]
        .push_back(a);
  for (int a : atoms) {
    long long cx = std::llround(std::floor(L.x[a] / r)), cy = std::llround(std::floor(L.y[a] / r));
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy) {
        auto it = cells.find(key(cx + dx, cy + dy));
        if (it == cells.end()) continue;
        for (int b : it->second)
          if (b > a) visit(a, b);
      }
  }
}

bool bonded(const Layout& L, int a, int b) {
  for (int m : L.nbr[a])
    if (m == b) return true;
  return false;
}

// Springs pull bonds to the bond length; close non-bonded atoms push apart.
// The rounds stop early once no atom moves more than a thousandth of an
// angstrom: a start that is already good (the walk draws rings and chains
// with ideal bonds) needs few of them.
void relax(Layout& L, const std::vector<int>& atoms) {
  const double still2 = 1e-3 * 1e-3;
  std::vector<double> mx(L.x.size(), 0), my(L.x.size(), 0);
  for (int step = 0; step < kRelaxSteps; ++step) {
    for (int a : atoms) mx[a] = my[a] = 0;
    double rate = 0.5 * (1.0 - double(step) / kRelaxSteps) + 0.05;
    for (int a : atoms)
      for (int b : L.nbr[a]) {
        if (b <= a) continue;
        double dx = L.x[b] - L.x[a], dy = L.y[b] - L.y[a], d = std::sqrt(dx * dx + dy * dy);
        if (d < 1e-9) {
          dx = std::cos(a), dy = std::sin(a), d = 1;
        }
        double f = 0.5 * (d - kBond) / d;
        mx[a] += f * dx, my[a] += f * dy;
        mx[b] -= f * dx, my[b] -= f * dy;
      }
    forClosePairs(L, atoms, kRepel, [&](int a, int b, double d) {
      if (bonded(L, a, b)) return;
      double dx = L.x[b] - L.x[a], dy = L.y[b] - L.y[a];
      if (d < 1e-9) {
        dx = std::cos(b), dy = std::sin(b), d = 1;
      }
      double f = -0.25 * (kRepel - d) / d;
      mx[a] += f * dx, my[a] += f * dy;
      mx[b] -= f * dx, my[b] -= f * dy;
    });
    double moved2 = 0;
    for (int a : atoms) {
      double dx = mx[a] * rate, dy = my[a] * rate, d2 = dx * dx + dy * dy;
      if (d2 > 0.09) {
        double s = 0.3 / std::sqrt(d2);
        dx *= s, dy *= s, d2 = 0.09;
      }
      L.x[a] += dx;
      L.y[a] += dy;
      moved2 = std::fmax(moved2, d2);
    }
    if (moved2 < still2) return;
  }
}

// Scales the fragment about its first atom to a mean bond length of kBond,
// bonds to hydrogen left out as in the bond length of depictions (unless
// all bonds have a hydrogen).
void scaleBonds(Layout& L, const std::vector<int>& atoms) {
  double sum = 0;
  int n = 0;
  for (int pass = 0; pass < 2 && n == 0; ++pass)
    for (int a : atoms)
      for (int b : L.nbr[a])
        if (b > a && (pass == 1 || (!L.hydrogen[a] && !L.hydrogen[b])))
          sum += std::sqrt((L.x[b] - L.x[a]) * (L.x[b] - L.x[a]) +
                           (L.y[b] - L.y[a]) * (L.y[b] - L.y[a])),
              ++n;
  if (n == 0 || sum <= 0) return;
  double f = kBond * n / sum;
  int o = atoms[0];
  double ox = L.x[o], oy = L.y[o];
  for (int a : atoms) {
    L.x[a] = ox + (L.x[a] - ox) * f;
    L.y[a] = oy + (L.y[a] - oy) * f;
  }
}

bool crowded(const Layout& L, const std::vector<int>& atoms) {
  bool any = false;
  forClosePairs(L, atoms, kMinDist, [&](int, int, double) { any = true; });
  return any;
}

// The safe form: the fragment's atoms in breadth-first order on a square
// grid of bond-length spacing, row by row in alternating directions.
void placeGrid(Layout& L, const std::vector<int>& atoms) {
  int w = int(std::ceil(std::sqrt(double(atoms.size()))));
  for (size_t k = 0; k < atoms.size(); ++k) {
    int row = int(k) / w, col = int(k) % w;
    if (row % 2) col = w - 1 - col;
    L.x[atoms[k]] = kBond * col;
    L.y[atoms[k]] = kBond * row;
  }
}

// Pushes pairs closer than a little over the minimum apart along their
// line, for a bounded number of rounds: the few clashes left by the
// springs are local. True when a round found no such pair (the layout is
// then not crowded).
bool separate(Layout& L, const std::vector<int>& atoms) {
  const double want = kMinDist * 1.2;
  for (int round = 0; round < 50; ++round) {
    bool moved = false;
    forClosePairs(L, atoms, want, [&](int a, int b, double d) {
      double dx = L.x[b] - L.x[a], dy = L.y[b] - L.y[a];
      if (d < 1e-9) dx = std::cos(b), dy = std::sin(b), d = 1e-9;
      else dx /= d, dy /= d;
      double half = (want - d) / 2;
      L.x[a] -= dx * half, L.y[a] -= dy * half;
      L.x[b] += dx * half, L.y[b] += dy * half;
      moved = true;
    });
    if (!moved) return true;
  }
  return false;
}

// The walk relaxed and separated, else the radial tree relaxed and
// separated, else the radial tree as it is (bonds longer), else the grid.
// Fragments above kRelaxAtoms skip the relaxed forms: a large layout that
// starts badly crowds the springs' cells and costs seconds.
void layFragment(Layout& L, const std::vector<int>& atoms, const std::vector<int>& parent,
                 const std::vector<int>& walk, const std::vector<int>& walkParent) {
  bool small = atoms.size() <= size_t(kRelaxAtoms);
  if (small) {
    placeWalk(L, walk, walkParent);
    relax(L, atoms);
    scaleBonds(L, atoms);
    if (separate(L, atoms) || !crowded(L, atoms)) return;
  }
  placeRadial(L, atoms, parent);
  std::vector<double> x0, y0;
  for (int a : atoms) x0.push_back(L.x[a]), y0.push_back(L.y[a]);
  if (small) {
    relax(L, atoms);
    scaleBonds(L, atoms);
    if (separate(L, atoms) || !crowded(L, atoms)) return;
    for (size_t k = 0; k < atoms.size(); ++k) L.x[atoms[k]] = x0[k], L.y[atoms[k]] = y0[k];
  }
  if (crowded(L, atoms)) placeGrid(L, atoms);
}

}  // namespace depiction_services_cpp

void ChemicalData::nice_form(unsigned, GVector<RingsPattern>*) {
  using namespace depiction_services_cpp;
  int n = nAtoms();
  static thread_local Layout L;
  L.reset(size_t(n));
  for (int i = 0; i < n; ++i) L.hydrogen[size_t(i)] = atom(i).element() == EL_H;
  for (int k = 0; k < nBonds(); ++k) {
    const S_BO& b = bond(k);
    if (b.atomA >= n || b.atomB >= n || b.atomA == b.atomB) continue;
    if (bonded(L, b.atomA, b.atomB)) continue;
    L.nbr[b.atomA].push_back(b.atomB);
    L.nbr[b.atomB].push_back(b.atomA);
  }
  findRings(L);
  std::vector<int> parent(size_t(n), -1);
  std::vector<char> seen(size_t(n), 0);
  double right = 0;
  bool first = true;
  for (int i = 0; i < n; ++i) {
    if (seen[i]) continue;
    std::vector<int> atoms = fragmentFrom(L, i, parent, seen);
    std::vector<char> seen2(size_t(n), 0);
    std::vector<int> walkParent(size_t(n), -1);
    std::vector<int> walk = depthFirstFrom(L, i, walkParent, seen2);
    layFragment(L, atoms, parent, walk, walkParent);
    // Each fragment one bond length to the right of the previous ones,
    // vertical middles on the x axis.
    double lo = 1e300, hi = -1e300, bottom = 1e300, top = -1e300;
    for (int a : atoms) {
      lo = std::fmin(lo, L.x[a]), hi = std::fmax(hi, L.x[a]);
      bottom = std::fmin(bottom, L.y[a]), top = std::fmax(top, L.y[a]);
    }
    double dx = (first ? 0 : right + kBond) - lo, dy = -(bottom + top) / 2;
    for (int a : atoms) L.x[a] += dx, L.y[a] += dy;
    right = hi + dx;
    first = false;
  }
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    a.x = float(L.x[i]);
    a.y = float(L.y[i]);
    a.z = 0;
  }
  setDim(2, false);
  calcBoundaries(false);
  // [Wedges for the stereocentres from the new coordinates go here once the
  // wedge family is built.]
  // Double bonds drawn against their stored configuration are mirrored.
  fixCisTrans();
}

bool ChemicalData::is_inside_ring(int r, double x, double y) const {
  if (r < 0 || r >= rings.size()) return false;
  const GVector<uint16_t>& ring = rings[r];
  int m = ring.size();
  bool inside = false;
  for (int p = 0, q = m - 1; p < m; q = p++) {
    if (ring[p] >= nAtoms() || ring[q] >= nAtoms()) return false;
    const S_KIV_AT& a = atom(ring[p]);
    const S_KIV_AT& b = atom(ring[q]);
    // Edges crossing the horizontal through the point, left of it, toggle.
    if ((a.y > y) != (b.y > y) && x < (double(b.x) - a.x) * (y - a.y) / (double(b.y) - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}
