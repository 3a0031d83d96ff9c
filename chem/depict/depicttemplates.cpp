// Ring-system templates of the 2D depiction: a pattern of ring sizes and
// shared runs made from each template chemical, the ring-by-ring match of a
// molecule's ring system against the patterns (first template wins), the
// map of template atoms onto molecule atoms, and the placement that copies
// the template's coordinates.
#include <algorithm>

#include "chem/depict/depictlayout.h"
#include "chem/depict/ringspattern.h"

// Pairs are stored as an upper triangle, row by row: three rings give (0,1), (0,2), (1,2). The
// lookups through pos() depend on that order. A pair that shares nothing still gets a 0 in both
// lists, which keeps them parallel.
RingsPattern::RingsPattern(const Chemical& c) : chemical(c) {
  if (c.isNull()) return;
  const ChemicalData& d = *c.data();
  ringCount = d.rings.size();
  for (int i = 0; i < ringCount; ++i) sizes.push_back(d.rings[i].size());
  for (int i = 0; i < ringCount; ++i)
    for (int j = i + 1; j < ringCount; ++j) {
      int start = 0;
      int k = depict::ringsIntersection(d, i, j, &start);
      crossings.push_back(k);
      begins.push_back(k > 0 ? start : 0);
    }
}

namespace depict {

namespace {

// The remainder of a negative number is negative in C++, hence the second addition: wrapPos(-1, 6)
// goes -1, 5, 5. n must not be 0.
int wrapPos(int p, int n) { return ((p % n) + n) % n; }

}  // namespace

// match has meaning only when the result is 0 or more, since failed attempts write to it too.
int Depictor::has_sly_rings(const std::vector<int>& rings, std::vector<int>& match) const {
  if (!templates) return -1;
  for (int t = 0; t < templates->size(); ++t)
    if (has_sly_rings(rings, (*templates)[t], match)) return t;
  return -1;
}

// Backtracking search. match[i] becomes the index into rings, not the ring number itself, of the
// ring taken for pattern ring i. A pattern with fewer rings than the system can match and leaves
// the others out.
bool Depictor::has_sly_rings(const std::vector<int>& rings, const RingsPattern& p, std::vector<int>& match) const {
  int n = p.ringCount, K = int(rings.size());
  if (n < 1 || n > K || p.chemical.isNull()) return false;
  match.assign(size_t(n), -1);
  auto fits = [&](int i, int k) {
    if (ringSize(rings[size_t(k)]) != p.sizes[size_t(i)]) return false;
    for (int j = 0; j < i; ++j) {
      if (match[size_t(j)] == k) return false;
      int shared = intersection(rings[size_t(match[size_t(j)])], rings[size_t(k)], nullptr);
      // Zero counts as well: rings that are apart in the template must be apart in the molecule.
      if (shared != p.crossings[size_t(p.pos(j, i))]) return false;
    }
    return true;
  };
  int i = 0;
  int k = 0;
  while (i >= 0 && i < n) {
    while (k < K && !fits(i, k)) ++k;
    if (k < K) {
      match[size_t(i)] = k;
      ++i;
      k = 0;
    } else {
      // No candidate is left for ring i, so the previous ring gives up its choice and tries the
      // next one: if ring 0 held 2, the search resumes with i = 0, k = 3. When ring 0 runs out, i
      // reaches -1 and the match fails.
      --i;
      if (i < 0) break;
      k = match[size_t(i)] + 1;
      match[size_t(i)] = -1;
    }
  }
  return i == n;
}

// Lays template ring 0 on its molecule ring, starting at the run shared with a seed ring, then
// spreads to the other rings across shared bonds. ringOrder must list the molecule's rings in
// pattern order. If ring 0 shares no bond, the result is true with a map of -1 throughout, which
// place_sly_rings skips.
bool Depictor::build_atoms_relation(MolFragment* f) const {
  const RingsPattern& p = *f->pattern;
  const ChemicalData& t = *p.chemical.data();
  int n = p.ringCount;
  for (int orientation = 0; orientation < 2; ++orientation) {
    f->atomMap.assign(size_t(t.nAtoms()), -1);
    int seedRing = -1;
    for (int i = 1; i < n && seedRing < 0; ++i)
      if (p.crossings[size_t(p.pos(0, i))] > 1) seedRing = i;
    if (seedRing < 0) return true;
    int M0 = f->ringOrder[0], Mi = f->ringOrder[size_t(seedRing)];
    int s = 0;
    int k = intersection(Mi, M0, &s);  // the run's start in M0
    if (k < 2) continue;
    int size0 = ringSize(M0);
    // The second try starts from the other end of the run: s = 5, k = 2 in a six-ring gives
    // wrapPos(6, 6) = 0.
    if (orientation == 1) s = wrapPos(s + k - 1, size0);
    int molDir = traverse_direction(M0, s, Mi);
    const GVector<uint16_t>& t0 = t.rings[0];
    int tsize = t0.size();
    if (tsize != size0) continue;
    int q = p.begins[size_t(p.pos(0, seedRing))];
    auto inTemplateRing = [&](int r, int atom) {
      for (int x = 0; x < t.rings[r].size(); ++x)
        if (t.rings[r][x] == atom) return true;
      return false;
    };
    // The walk has to enter the shared run first, as it does in the molecule, so the direction
    // depends on which neighbour of q also lies in the seed ring.
    int tDir = inTemplateRing(seedRing, t0[wrapPos(q + 1, tsize)]) ? 1 : -1;
    for (int step = 0; step < tsize; ++step)
      f->atomMap[t0[wrapPos(q + step * tDir, tsize)]] = ring(M0)[wrapPos(s + step * molDir, size0)];
    std::vector<int> listed{0};
    bool failed = false;
    // listed is both the queue and the record of mapped rings. It grows inside the loop, so it is
    // walked by index.
    for (size_t d = 0; d < listed.size() && !failed; ++d) {
      int D = f->ringOrder[size_t(listed[d])];
      for (int j = 0; j < n && !failed; ++j) {
        if (std::find(listed.begin(), listed.end(), j) != listed.end()) continue;
        int Mj = f->ringOrder[size_t(j)];
        int sj = 0;
        int kj = intersection(D, Mj, &sj);  // start in Mj
        if (kj <= 1) continue;
        int nj = ringSize(Mj);
        const GVector<uint16_t>& tj = t.rings[j];
        if (tj.size() != nj) {
          failed = true;
          break;
        }
        int molAtom = ring(Mj)[wrapPos(sj, nj)];
        int w = -1;
        for (int x = 0; x < tj.size() && w < 0; ++x)
          if (f->atomMap[tj[x]] == molAtom) w = x;
        // No atom of this template ring is mapped to the shared atom, so this orientation
        // contradicts the molecule and is given up.
        if (w < 0) {
          failed = true;
          break;
        }
        int nextMol = ring(Mj)[wrapPos(sj + 1, nj)];
        int dir = f->atomMap[tj[wrapPos(w + 1, nj)]] == nextMol ? 1 : -1;
        for (int step = 0; step < nj; ++step) {
          int ta = tj[wrapPos(w + step * dir, nj)];
          // Atoms mapped through an earlier ring keep their partner.
          if (f->atomMap[ta] == -1) f->atomMap[ta] = ring(Mj)[wrapPos(sj + step, nj)];
        }
        listed.push_back(j);
      }
    }
    if (!failed) return true;
  }
  return false;
}

void Depictor::place_sly_rings(int base, MolFragment* f) {
  // The base may be a template atom itself and get overwritten below, so its position is saved
  // first; the translation then brings it back there.
  double bx = at(base).x, by = at(base).y;
  const std::vector<int>& atoms = f->atoms;
  std::vector<int> placedBy(atoms.size(), 100);
  const ChemicalData& t = *f->pattern->chemical.data();
  for (size_t i = 0; i < f->atomMap.size() && int(i) < t.nAtoms(); ++i) {
    int m = f->atomMap[i];
    if (m < 0 || m >= c.nAtoms()) continue;
    at(m).x = t.atom(int(i)).x;
    at(m).y = t.atom(int(i)).y;
  }
  std::vector<int> placed;
  for (int r : f->ringOrder) {
    make_ring_unmovable(r, placedBy, atoms);
    placed.push_back(r);
  }
  ringSystemExtension(placed, placedBy, atoms, f->rings);
  translate_group(f, bx - at(base).x, by - at(base).y);
  // The bond the template hangs from takes the middle of the widest gap
  // between the base's bonds in the template, as a ring's exit bond does:
  // the template as drawn may leave it folded onto one of them.
  int from = -1;
  std::vector<double> dirs;
  for (int k = 0; k < nbrCount(base); ++k) {
    const int n = nbrAt(base, k);
    if (f->holds(n)) dirs.push_back(angleFrom(at(base), at(n)));
    else if (at(n).flags & kPlaced) from = n;
  }
  if (from < 0 || dirs.empty()) return;
  std::sort(dirs.begin(), dirs.end());
  double widest = -1, middle = 0;
  for (size_t k = 0; k < dirs.size(); ++k) {
    // The last gap wraps past the full turn. Bonds at 0 and 120 degrees leave gaps of 120 and 240,
    // so the middle is 240; a single bond gives the direction opposite to it.
    const double next = k + 1 < dirs.size() ? dirs[k + 1] : dirs[0] + kTwoPi;
    if (next - dirs[k] > widest) {
      widest = next - dirs[k];
      middle = dirs[k] + widest / 2;
    }
  }
  rotate_group(f, bx, by, angleFrom(at(base), at(from)) - middle, 0);
}

}  // namespace depict
