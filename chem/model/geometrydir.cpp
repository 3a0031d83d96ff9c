// Directions at an atom and the rings under a point: where a new bond or an
// attachment-point mark leaves an atom (findDirFor, apo_pos), the third point
// that fixes a plane for a bond (findBestPlane), the perceived ring under a
// drawn point and the rings holding an atom.
#include <cmath>
#include <cstdlib>

#include "chem/model/chemdata.h"

namespace geometrydir_cpp {

// Finds free directions around an atom from the vectors to its neighbours, and answers ring
// questions from the stored rings, which hold atom indices. The general search, findDir, takes the
// opposite of the vector sum when that is long enough, and otherwise scores pairs of neighbours by
// where their branches lie. That scoring walks the molecule with selectFromAtom and uses the
// AT_VISITED flag of all its atoms as scratch space. S_KIV_AT::apo_pos works from the neighbours
// alone, and the ChemicalData overload turns to findDir from three neighbours on.
const double kPi = 3.14159265358979323846;

// Work record of findDirFor: one pair of consecutive neighbours.
struct S_DIR_INFO {
  bool ringA, ringB;
  float scoreA, scoreB;
  int first;
};

int cmp_dir_info(const void* p, const void* q) {
  const S_DIR_INFO* a = static_cast<const S_DIR_INFO*>(p);
  const S_DIR_INFO* b = static_cast<const S_DIR_INFO*>(q);
  // Lower sums sort first. A ring bond scores pi and a branch a cosine from -1 to 1, so two
  // branches reach at most 2, one ring bond gives at least 2.14 and two give 6.28: pairs with
  // fewer ring bonds always come first.
  double sa = double(a->scoreA) + a->scoreB, sb = double(b->scoreA) + b->scoreB;
  return sa < sb ? -1 : sa > sb ? 1 : 0;
}

struct Vec {
  double x = 0, y = 0, z = 0;
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  WPoint point() const { return WPoint(float(x), float(y), float(z)); }
};

Vec diff(const S_KIV_AT* to, const S_KIV_AT* from) {
  return Vec{double(to->x) - from->x, double(to->y) - from->y, double(to->z) - from->z};
}

// The neighbours actually listed (the count saturates, the list ends in null).
int neighbourCount(const S_KIV_AT* a) {
  if (!a->nbr) return 0;
  int n = 0;
  while (n < a->nNbr && a->nbr[n]) ++n;
  return n;
}

Vec neighbourSum(const S_KIV_AT* a, int n) {
  Vec s;
  for (int k = 0; k < n; ++k) {
    Vec d = diff(a->nbr[k], a);
    s.x += d.x;
    s.y += d.y;
    s.z += d.z;
  }
  return s;
}

Vec scaledTo(Vec d, double length) {
  double l = d.length();
  // A zero vector has no direction to scale and is returned as it is, which avoids dividing by
  // zero.
  if (l == 0) return d;
  return Vec{d.x * length / l, d.y * length / l, d.z * length / l};
}

// The score of neighbour slot k of the atom against the bisector v: pi for
// a ring bond, else the cosine between v and the direction to the centroid
// of the neighbour's branch.
float branchScore(ChemicalData* c, S_KIV_AT* a, int k, const Vec& v) {
  if (a->nbrFlags(k) & 8) return float(kPi);
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags &= ~AT_VISITED;
  // The atom itself is marked as a barrier, so that the walk from the neighbour cannot pass back
  // through it. Otherwise every branch would take in the whole connected fragment and all
  // centroids would coincide.
  a->flags |= AT_VISITED;
  c->selectFromAtom(a->nbr[k], 0, AT_VISITED);
  // Unmarked again so that the centroid covers the branch alone. The branch atoms keep AT_VISITED
  // on return, so no caller may hold its own marks in that flag across this call.
  a->flags &= ~AT_VISITED;
  double sx = 0, sy = 0, sz = 0;
  int n = 0;
  for (int i = 0; i < c->nAtoms(); ++i) {
    const S_KIV_AT& b = c->atom(i);
    if (!(b.flags & AT_VISITED)) continue;
    sx += b.x;
    sy += b.y;
    sz += b.z;
    ++n;
  }
  Vec centre;
  if (n) centre = Vec{sx / n, sy / n, sz / n};
  Vec toCentre{centre.x - a->x, centre.y - a->y, centre.z - a->z};
  return float(WPoint::angleBetween(v.point(), toCentre.point()));
}

// The bond vectors are not normalised, so the longer bond pulls the result towards itself.
Vec bisector(const S_KIV_AT* a, int i, int j) {
  Vec p = diff(a->nbr[i], a), q = diff(a->nbr[j], a);
  return Vec{p.x + q.x, p.y + q.y, p.z + q.z};
}

Vec findDir(ChemicalData* c, S_KIV_AT* a) {
  int n = neighbourCount(a);
  Vec s = neighbourSum(a, n);
  // A long sum means that the neighbours crowd one side and the opposite side is free. Two bonds
  // of length 1 at 120 degrees sum to length 1 and pass; three at 120 degrees cancel to 0 and go
  // on to the pair scoring.
  if (s.length() >= 0.8 * c->bondLength(false)) return Vec{-s.x, -s.y, -s.z};
  if (n == 0) return s;
  GVector<S_DIR_INFO> info(n);
  for (int i = 0; i < n; ++i) {
    // The last neighbour pairs with the first: three give (0,1), (1,2) and (2,0). Only the first
    // slot is stored, and the second is worked out again after sorting.
    int j = (i + 1) % n;
    Vec v = bisector(a, i, j);
    S_DIR_INFO& r = info.r(i);
    r.first = i;
    r.ringA = (a->nbrFlags(i) & 8) != 0;
    r.ringB = (a->nbrFlags(j) & 8) != 0;
    r.scoreA = branchScore(c, a, i, v);
    r.scoreB = branchScore(c, a, j, v);
  }
  S_DIR_INFO* block = info.refData();
  std::qsort(block, size_t(n), sizeof(S_DIR_INFO), cmp_dir_info);
  return bisector(a, block[0].first, (block[0].first + 1) % n);
}

int ringSizeOf(const ChemicalData* c, int r) { return c->rings[r].size(); }

}  // namespace geometrydir_cpp

// The length of the result is not fixed, so callers must scale it, and an atom without neighbours
// gives a zero vector. The cast is needed because the search sets and clears flags on the atom.
WPoint ChemicalData::findDirFor(const S_KIV_AT* a) {
  return geometrydir_cpp::findDir(this, const_cast<S_KIV_AT*>(a)).point();
}

void S_KIV_AT::apo_pos(double length, double& px, double& py) const {
  using namespace geometrydir_cpp;
  int n = neighbourCount(this);
  Vec d;
  if (n == 0) {
    d = Vec{length, 0, 0};
  } else if (n == 1) {
    d = diff(this, nbr[0]);
    // A short mark continues the bond straight on, while a longer one bends to make 120 degrees
    // with it. With the neighbour at (-1, 0) and the atom at the origin, length 0.5 ends at (0.5,
    // 0) and length 1 at (0.5, 0.87).
    if (length > 0.75 * d.length()) {
      // Turned by +60 degrees about z, counter-clockwise.
      double c = 0.5, s = std::sqrt(3.0) / 2;
      d = Vec{c * d.x - s * d.y, s * d.x + c * d.y, d.z};
    }
  } else if (n == 2) {
    Vec p = diff(nbr[0], this), q = diff(nbr[1], this);
    // Two opposite bonds of equal length cancel, and the mark then falls on the atom itself.
    d = Vec{-(p.x + q.x), -(p.y + q.y), -(p.z + q.z)};
  } else {
    Vec s = neighbourSum(this, n);
    Vec p = diff(nbr[0], this), q = diff(nbr[1], this);
    // When the neighbours nearly balance, the opposite of their sum says little, so the mark goes
    // between the first two.
    if (s.length() >= p.length())
      d = Vec{-s.x, -s.y, -s.z};
    else
      d = Vec{p.x + q.x, p.y + q.y, p.z + q.z};
  }
  d = scaledTo(d, length);
  px = x + d.x;
  py = y + d.y;
}

WPoint ChemicalData::apo_pos(const S_KIV_AT* a, double length) {
  using namespace geometrydir_cpp;
  if (neighbourCount(a) < 3) {
    double px, py;
    a->apo_pos(length, px, py);
    return WPoint(float(px), float(py), 0);
  }
  Vec d = scaledTo(findDir(this, const_cast<S_KIV_AT*>(a)), length);
  return WPoint(float(a->x + d.x), float(a->y + d.y), float(a->z + d.z));
}

KivBitSet ChemicalData::atomRingMask(const S_KIV_AT* a) const {
  // A null mask stands for no rings at all; findBestPlane tests for it before combining two masks.
  if (rings.isEmpty()) return KivBitSet();
  KivBitSet mask(rings.size());
  int index = atomIndex(a);
  for (int r = 0; r < rings.size(); ++r) {
    const GVector<uint16_t>& ring = rings[r];
    for (int k = 0; k < ring.size(); ++k)
      if (ring[k] == index) {
        mask.setBit(r);
        break;
      }
  }
  return mask;
}

WPoint ChemicalData::findBestPlane(const S_KIV_AT* a, const S_KIV_AT* b) const {
  using geometrydir_cpp::ringSizeOf;
  KivBitSet common = atomRingMask(b);
  if (!common.isNull()) common &= atomRingMask(a);
  int chosen = -1, nCommon = 0;
  bool chosenAromatic = false;
  for (int r = 0; r < common.size(); ++r) {
    if (!common[r]) continue;
    ++nCommon;
    bool aromatic = false;
    ringInfo(rings[r], nullptr, nullptr, nullptr, nullptr, &aromatic, nullptr, nullptr);
    if (chosen < 0) {
      chosen = r;
      chosenAromatic = aromatic;
      continue;
    }
    int have = ringSizeOf(this, chosen), size = ringSizeOf(this, r);
    // A six-membered ring gives way only to an aromatic one of the same size, and a five-membered
    // ring displaces nothing. So 7 then 6 takes the 6, 5 then 6 takes the 6, and 7 then 5 keeps
    // the 7.
    bool take = (size < have && have != 6 && size != 5) || (size == 6 && have == 5) ||
                (size == 6 && have == 6 && aromatic && !chosenAromatic);
    if (take) {
      chosen = r;
      chosenAromatic = aromatic;
    }
  }
  // With a single common ring its centre is the answer. With several, a neighbour within the
  // chosen ring is used instead.
  if (nCommon == 1) {
    float cx, cy, cz;
    ringInfo(rings[chosen], &cx, &cy, &cz, nullptr, nullptr, nullptr, nullptr);
    return WPoint(cx, cy, cz);
  }
  auto inChosen = [&](const S_KIV_AT* n) {
    if (chosen < 0) return false;
    const GVector<uint16_t>& ring = rings[chosen];
    int index = atomIndex(n);
    for (int k = 0; k < ring.size(); ++k)
      if (ring[k] == index) return true;
    return false;
  };
  // First neighbour of from (other than skip) that passes the test, or null.
  auto firstNeighbour = [&](const S_KIV_AT* from, const S_KIV_AT* skip, bool ringOnly) {
    int n = geometrydir_cpp::neighbourCount(from);
    for (int k = 0; k < n; ++k) {
      const S_KIV_AT* m = from->nbr[k];
      if (m != skip && (!ringOnly || inChosen(m))) return m;
    }
    return static_cast<const S_KIV_AT*>(nullptr);
  };
  // Neighbours in the chosen ring come before others, and the side of a before that of b. Without
  // a common ring the first two picks are null, so any other neighbour serves.
  const S_KIV_AT* picks[4] = {firstNeighbour(a, b, true), firstNeighbour(b, a, true),
                              firstNeighbour(a, b, false), firstNeighbour(b, a, false)};
  for (const S_KIV_AT* p : picks)
    if (p) return WPoint(p->x, p->y, p->z);
  return WPoint();
}

int ChemicalData::findRingContainingPoint(float x, float y) const {
  for (int r = 0; r < rings.size(); ++r) {
    const GVector<uint16_t>& ring = rings[r];
    int n = ring.size();
    if (n == 0) continue;
    bool inside = false;
    for (int i = 0, p = n - 1; i < n; p = i++) {
      if (ring[i] >= nAtoms() || ring[p] >= nAtoms()) continue;
      double xi = atom(ring[i]).x, yi = atom(ring[i]).y;
      double xp = atom(ring[p]).x, yp = atom(ring[p]).y;
      // Counts the edges crossed by a ray towards larger x; an odd number means inside. The
      // half-open y ranges count a corner shared by a rising and a falling edge consistently and
      // skip horizontal edges. Cross-multiplying avoids a division, and the second case swaps
      // sides because yp - yi is negative. In the square from (0, 0) to (2, 2), the point (1, 1)
      // crosses only the edge at x = 2.
      if ((yi <= y && y < yp && (xp - xi) * (y - yi) > (x - xi) * (yp - yi)) ||
          (yp <= y && y < yi && (x - xi) * (yp - yi) > (xp - xi) * (y - yi)))
        inside = !inside;
    }
    // Where rings overlap, the first in the list wins.
    if (inside) return r;
  }
  return -1;
}
