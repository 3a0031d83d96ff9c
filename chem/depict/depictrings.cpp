// The depiction's rings: the ring queries of the layout, regular rings
// drawn beside an atom and fused onto rings already drawn, rings squeezed
// around a crowded metal, large rings from stored outlines (with the rings
// bridged onto them), coincident atoms pulled apart, and the point-in-ring
// test of the regio-isomer enumeration.
#include <algorithm>
#include <cmath>

#include "chem/depict/depictlayout.h"

namespace depict {

namespace {

// Outlines of large rings, one row per size 10 to 20 (17 and 19 unused):
// closed perimeters with concave corners where the rings bridged onto a
// large ring sit. Size 10 is the perimeter of two hexagons; the others are
// the perimeters of hexagon rows (14, 18) or of two regular rings fused.
double BigRingsCoords[11][20][2];

// The perimeter of two regular rings of na and nb atoms sharing one edge,
// walked round: na + nb - 2 points.
void twoRingOutline(int na, int nb, double (*out)[2]) {
  // The outline is drawn with edges of 1.4. Ring A gives na - 1 vertices, then (0,0), and ring B
  // its nb - 2 free vertices, so 6 and 7 atoms make 5 + 1 + 5 = 11 points.
  const double L = 1.4;
  std::vector<double> px, py;
  // ring A from the shared edge (0,0)-(0,L) round its far side
  auto polygon = [&](int n, int side, std::vector<double>& xs, std::vector<double>& ys) {
    // The interior angle of a regular n-gon. Turning the vertex before last about the last one by
    // it gives the next vertex; side mirrors the turn, so the two rings grow away from each other
    // across the shared edge.
    double b = kPi - kTwoPi / n;
    const Turn t(side * b);
    xs.assign(1, 0);
    ys.assign(1, 0);
    xs.push_back(0);
    ys.push_back(L);
    for (int i = 2; i < n; ++i) {
      double x = xs[i - 2], y = ys[i - 2];
      t.apply(x, y, xs[i - 1], ys[i - 1]);
      xs.push_back(x);
      ys.push_back(y);
    }
  };
  std::vector<double> ax, ay, bx, by;
  polygon(na, 1, ax, ay);
  polygon(nb, -1, bx, by);
  // A: (0,L) then its vertices 2..na-1 back towards (0,0); B: (0,0) then
  // its vertices from na-1 back to 2 reach (0,L) again.
  for (int i = 1; i < na; ++i) {
    px.push_back(ax[i]);
    py.push_back(ay[i]);
  }
  px.push_back(ax[0]);
  py.push_back(ay[0]);
  for (int i = nb - 1; i >= 2; --i) {
    px.push_back(bx[i]);
    py.push_back(by[i]);
  }
  // A table row has room for 20 points; the largest pair used, 11 and 11, fills it exactly.
  for (size_t i = 0; i < px.size() && i < 20; ++i) {
    out[i][0] = px[i];
    out[i][1] = py[i];
  }
}

// The perimeter of a row of k hexagons: 4k + 2 points.
void hexagonRowOutline(int k, double (*out)[2]) {
  // h is half the width of a hexagon standing on a corner, so neighbouring hexagons lie 2h apart.
  // Each edge of the row gives 2k + 1 points: 7 + 7 = 14 for three hexagons.
  const double L = 1.4, h = L * std::sqrt(3.0) / 2;
  std::vector<double> px, py;
  // lower edge left to right, upper edge right to left
  for (int i = 0; i <= k; ++i) {
    px.push_back(2 * h * i);
    py.push_back(0);
    if (i < k) {
      px.push_back(2 * h * i + h);
      py.push_back(-L / 2);
    }
  }
  for (int i = k; i >= 0; --i) {
    px.push_back(2 * h * i);
    py.push_back(L);
    if (i > 0) {
      px.push_back(2 * h * i - h);
      py.push_back(L + L / 2);
    }
  }
  for (size_t i = 0; i < px.size() && i < 20; ++i) {
    out[i][0] = px[i];
    out[i][1] = py[i];
  }
}

const double kTen[10][2] = {{-7.345, -7.252}, {-6.128, -6.553}, {-6.128, -5.156}, {-7.345, -4.457},
                            {-8.548, -5.156}, {-9.765, -4.457}, {-10.973, -5.156}, {-10.973, -6.553},
                            {-9.765, -7.252}, {-8.548, -6.553}};

// Fills the table on the first call and returns the row for size m. The index is m - 10 without a
// range check, so callers test isBigRing first.
const double (*outline(int m))[2] {
  static bool made = false;
  if (!made) {
    for (int i = 0; i < 10; ++i) {
      BigRingsCoords[0][i][0] = kTen[i][0];
      BigRingsCoords[0][i][1] = kTen[i][1];
    }
    twoRingOutline(6, 7, BigRingsCoords[1]);   // 11
    twoRingOutline(7, 7, BigRingsCoords[2]);   // 12
    twoRingOutline(7, 8, BigRingsCoords[3]);   // 13
    hexagonRowOutline(3, BigRingsCoords[4]);   // 14
    twoRingOutline(8, 9, BigRingsCoords[5]);   // 15
    twoRingOutline(9, 9, BigRingsCoords[6]);   // 16
    hexagonRowOutline(4, BigRingsCoords[8]);   // 18
    twoRingOutline(11, 11, BigRingsCoords[10]);  // 20
    made = true;
  }
  return BigRingsCoords[m - 10];
}

// The concave corners of the outline of size m.
std::vector<bool> concaveCorners(int m) {
  // A corner is concave when it lies on the same side of the line through its two neighbours as
  // the centroid does. In the outline of size 10 these are corners 4 and 9, where the two hexagons
  // meet.
  const double(*p)[2] = outline(m);
  double cx = 0, cy = 0;
  for (int i = 0; i < m; ++i) {
    cx += p[i][0];
    cy += p[i][1];
  }
  cx /= m;
  cy /= m;
  std::vector<bool> concave(size_t(m), false);
  for (int i = 0; i < m; ++i) {
    const double* a = p[(i + m - 1) % m];
    const double* b = p[(i + 1) % m];
    int sp = sideOf(p[i][0], p[i][1], a[0], a[1], b[0], b[1]);
    int sc = sideOf(cx, cy, a[0], a[1], b[0], b[1]);
    concave[size_t(i)] = sp == sc;
  }
  return concave;
}

// The second addition keeps negative places in range: wrap(-1, 6) is 5, where a plain remainder
// would give -1.
int wrap(int p, int n) { return ((p % n) + n) % n; }

// The normal of P1 P2 at its midpoint pointing to side s.
double placementDir(double x1, double y1, double x2, double y2, int s) {
  double a = angleOf(x2 - x1, y2 - y1);
  double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  double n1 = normAngle(a + kPi / 2);
  // Probes a point one unit along the first normal to learn which side it is on. With s == 0 no
  // side is preferred and the first normal stands.
  int side = sideOf(mx + std::cos(n1), my - std::sin(n1), x1, y1, x2, y2);
  return side == s || s == 0 ? n1 : normAngle(a - kPi / 2);
}

// Vertex 0 is the origin and vertex 1 lies at direction b / 2, half the interior angle, so the
// polygon's centre lies at direction 0 from vertex 0. Callers rely only on the order of the
// vertices, since they shift and turn the whole polygon.
void regularPolygon(int n, std::vector<double>& x, std::vector<double>& y) {
  const double L = bondLength();
  double b = kPi - kTwoPi / n;
  x.assign(1, 0);
  y.assign(1, 0);
  x.push_back(L * std::cos(b / 2));
  y.push_back(-L * std::sin(b / 2));
  const Turn t(b);
  for (int i = 2; i < n; ++i) {
    double px = x[size_t(i) - 2], py = y[size_t(i) - 2];
    t.apply(px, py, x[size_t(i) - 1], y[size_t(i) - 1]);
    x.push_back(px);
    y.push_back(py);
  }
}

// regularPolygon(n) into w.vx and w.vy, from the polygons made before at
// the same bond length.
void regularPolygonOf(Workspace& w, int n) {
  const double L = bondLength();
  // The kept polygons are valid for one bond length only; a changed length drops them all.
  if (w.polygonLength != L) {
    w.polygonX.clear();
    w.polygonY.clear();
    w.polygonLength = L;
  }
  if (w.polygonX.size() <= size_t(n)) {
    w.polygonX.resize(size_t(n) + 1);
    w.polygonY.resize(size_t(n) + 1);
  }
  std::vector<double>& x = w.polygonX[size_t(n)];
  std::vector<double>& y = w.polygonY[size_t(n)];
  if (x.empty()) regularPolygon(n, x, y);
  // Callers turn the vertices in place, so they get a copy and the kept polygon stays as made. The
  // next call overwrites vx and vy.
  w.vx = x;
  w.vy = y;
}

int indexIn(const std::vector<int>& atoms, int a) {
  auto it = std::find(atoms.begin(), atoms.end(), a);
  return it == atoms.end() ? -1 : int(it - atoms.begin());
}

}  // namespace

// ---- ring queries

bool Depictor::ringHolds(int r, int atom) const { return atom_pos_in_ring(r, atom) >= 0; }

// A counting sort by atom. Counts go two places up, so that after summing, from[i + 1] serves as
// the write position of atom i. With atom 0 in one ring and atom 1 in two, from is 0, 0, 1, 3
// before the fill and 0, 1, 3, 3 after it. It must run again when the rings or the atoms change,
// as atom_pos_in_ring trusts it.
void Depictor::indexRings() {
  const int n = c.nAtoms(), nr = c.rings.size();
  std::vector<int>& from = w->ringsFrom;
  std::vector<std::pair<int, int>>& entries = w->ringsAt;
  from.assign(size_t(n) + 2, 0);
  for (int r = 0; r < nr; ++r)
    for (int k = 0; k < ringSize(r); ++k)
      if (ring(r)[k] < n) ++from[size_t(ring(r)[k]) + 2];
  for (int i = 0; i < n; ++i) from[size_t(i) + 2] += from[size_t(i) + 1];
  entries.resize(size_t(from[size_t(n) + 1]));
  // from[i + 1] is where atom i's next entry goes; once all are in, it is
  // where atom i + 1's entries start.
  for (int r = 0; r < nr; ++r)
    for (int k = 0; k < ringSize(r); ++k)
      if (ring(r)[k] < n) entries[size_t(from[size_t(ring(r)[k]) + 1]++)] = {r, k};
}

// Returns -1 for an unknown ring or an atom outside the ring. An atom the index covers is looked
// up there; the walk through the ring's own list serves the rest.
int Depictor::atom_pos_in_ring(int r, int atom) const {
  if (r < 0 || r >= c.rings.size()) return -1;
  if (atom >= 0 && atom < c.nAtoms() && size_t(atom) + 1 < w->ringsFrom.size()) {
    // The entries of one ring are in the order of its places: the first
    // found is the first place.
    const std::pair<int, int>* e = w->ringsAt.data() + w->ringsFrom[size_t(atom)];
    // Entries ascend by ring number, so the search can stop as soon as a larger ring number comes
    // up.
    const std::pair<int, int>* end = w->ringsAt.data() + w->ringsFrom[size_t(atom) + 1];
    for (; e != end && e->first <= r; ++e)
      if (e->first == r) return e->second;
    return -1;
  }
  const GVector<uint16_t>& g = ring(r);
  for (int k = 0; k < g.size(); ++k)
    if (g[k] == atom) return k;
  return -1;
}

// The first run of ring i's atoms lying in ring j, walked cyclically.
int ringsIntersection(const ChemicalData& c, int i, int j, int* start) {
  const GVector<uint16_t>& ri = c.rings[i];
  const GVector<uint16_t>& rj = c.rings[j];
  int n = ri.size();
  auto inJ = [&](int a) {
    for (int k = 0; k < rj.size(); ++k)
      if (rj[k] == a) return true;
    return false;
  };
  // A run starts at an atom of ring j whose predecessor is not in j, so a run over the end of the
  // list is found whole: if places 5 and 0 of a six-ring are shared, the start is 5 and the length
  // 2. If all of ring i lies in ring j there is no such start and the result is 0.
  for (int p = 0; p < n; ++p) {
    if (!inJ(ri[p]) || inJ(ri[wrap(p - 1, n)])) continue;
    int k = 0;
    while (k < n && inJ(ri[wrap(p + k, n)])) ++k;
    if (start) *start = p;
    return k;
  }
  return 0;
}

// A pair is recorded in one order but may be asked for in either, so both are compared and the
// start belonging to q is handed out. When the rings share nothing, *startInQ keeps its old value.
int Depictor::intersection(int p, int q, int* startInQ) const {
  for (const RingsIntersection& r : inter) {
    if (r.ringA == q && r.ringB == p) {
      if (startInQ) *startInQ = r.startA;
      return r.shared;
    }
    if (r.ringA == p && r.ringB == q) {
      if (startInQ) *startInQ = r.startB;
      return r.shared;
    }
  }
  return 0;
}

// One shared atom, a spiro centre, does not count: fusing needs at least two to fix the direction.
bool Depictor::intersected(int p, int q) const { return intersection(p, q, nullptr) > 1; }

// Here p is a place in ring r, not a ring number: the result is +1 when the atom after that place
// is also in ring q, otherwise -1.
int Depictor::traverse_direction(int r, int p, int q) const {
  int n = ringSize(r);
  return ringHolds(q, ring(r)[wrap(p + 1, n)]) ? 1 : -1;
}

void Depictor::runCentre(int r, int start, int k, double& x, double& y) const {
  int n = ringSize(r);
  // k must be at least 1, because the sums are divided by it.
  x = y = 0;
  for (int i = 0; i < k; ++i) {
    x += c.atom(ring(r)[wrap(start + i, n)]).x;
    y += c.atom(ring(r)[wrap(start + i, n)]).y;
  }
  x /= k;
  y /= k;
}

void Depictor::ringCentre(int r, double& x, double& y) const {
  x = y = 0;
  int n = ringSize(r);
  for (int k = 0; k < n; ++k) {
    x += c.atom(ring(r)[k]).x;
    y += c.atom(ring(r)[k]).y;
  }
  x /= n;
  y /= n;
}

// ---- drawing

void Depictor::putAtom(int atom, double x, double y, int size, std::vector<int>& placedBy,
                       const std::vector<int>& atoms) {
  // placedBy holds the size of the ring that last placed an atom, 0 for a fixed atom and 100 for
  // an open one. A position is taken only from a smaller ring: a five-ring moves an atom set by a
  // six-ring, but a seven-ring or a second six-ring does not. Atoms outside the list are left
  // alone.
  int i = indexIn(atoms, atom);
  if (i < 0 || placedBy[size_t(i)] <= size) return;
  at(atom).x = float(x);
  at(atom).y = float(y);
  placedBy[size_t(i)] = size;
}

// Fixes the ring where it is drawn: with 0 in placedBy, putAtom refuses any later position for
// these atoms.
void Depictor::make_ring_unmovable(int r, std::vector<int>& placedBy, const std::vector<int>& atoms) {
  for (int k = 0; k < ringSize(r); ++k) {
    int a = ring(r)[k];
    at(a).flags |= kPlaced;
    int i = indexIn(atoms, a);
    if (i >= 0) placedBy[size_t(i)] = 0;
  }
}

// Draws ring r as a regular polygon from the atom start, with its centre at direction d; sign
// chooses which way round the ring's list is followed. Does nothing when start is not in the ring.
void Depictor::placeRingAlongDirection(int start, double d, int r, int sign, std::vector<int>& placedBy,
                                       const std::vector<int>& atoms) {
  int n = ringSize(r);
  int p = atom_pos_in_ring(r, start);
  if (p < 0 || n < 3) return;
  const double L = bondLength();
  double b = kPi - kTwoPi / n;
  double x0 = at(start).x, y0 = at(start).y;
  double cd, sd;
  // The first neighbour lies half an interior angle from d. For a six-ring and d = 0 that is 60
  // degrees, giving (L/2, -0.87L) from start and the centre at (L, 0).
  cosSin(d + b / 2, cd, sd);
  double x1 = x0 + L * cd, y1 = y0 - L * sd;
  putAtom(ring(r)[wrap(p + sign, n)], x1, y1, n, placedBy, atoms);
  const Turn t = turn(b);
  // The corners are carried in local variables, not read back from the atoms, because putAtom may
  // refuse one and the rest must still follow the regular polygon. The last pass, k = n, comes
  // back to start itself.
  for (int k = 2; k <= n; ++k) {
    double x = x0, y = y0;
    t.apply(x, y, x1, y1);
    x0 = x1;
    y0 = y1;
    x1 = x;
    y1 = y;
    putAtom(ring(r)[wrap(p + k * sign, n)], x1, y1, n, placedBy, atoms);
  }
}

// Draws ring r against placedRing, on the side away from that ring's centre. Shared atoms stay
// where they are and only the others are offered to putAtom. Returns false when the ring can't be
// attached here.
bool Depictor::placeAdjacentRing(int r, int placedRing, std::vector<int>& placed, std::vector<int>& placedBy,
                                 const std::vector<int>& atoms) {
  int n = ringSize(r);
  int t = 0;
  int k = intersection(placedRing, r, &t);
  if (k <= 0) return false;
  // Widens the shared run t..t + k - 1 by the runs r shares with other placed rings when they
  // overlap or touch it. Places 0-1 and 1-2 become 0-2, so k goes from 2 to 3. A wider run may
  // reach a further one, hence the repetition until nothing grows.
  for (bool grew = true; grew;) {
    grew = false;
    for (int q : placed) {
      if (q == placedRing || q == r) continue;
      int t2 = 0;
      int k2 = intersection(q, r, &t2);
      if (k2 < 2) continue;
      int e1 = t + k - 1, e2 = t2 + k2 - 1;
      if (t2 <= e1 + 1 && t <= e2 + 1) {
        int nt = std::min(t, t2), ne = std::max(e1, e2);
        if (nt != t || ne - nt + 1 != k) {
          t = nt;
          k = ne - nt + 1;
          grew = true;
        }
      }
    }
  }
  // With fewer than two shared atoms the orientation is open, and with k == n no atom is left to
  // draw.
  if (k < 2 || k >= n) return false;
  regularPolygonOf(*w, n);
  std::vector<double>& vx = w->vx;
  std::vector<double>& vy = w->vy;
  double mx, my;
  runCentre(r, t, k, mx, my);
  const S_KIV_AT& A = at(ring(r)[wrap(t, n)]);
  const S_KIV_AT& E = at(ring(r)[wrap(t + k - 1, n)]);
  double pcx, pcy;
  ringCentre(placedRing, pcx, pcy);
  // The minus sign in the next step sends the new ring to the other side of the line A-E from the
  // placed ring's centre.
  int centreSide = sideOf(pcx, pcy, A.x, A.y, E.x, E.y);
  double molNormal = placementDir(A.x, A.y, E.x, E.y, -centreSide);
  double gx = 0, gy = 0;
  for (int i = 0; i < k; ++i) {
    gx += vx[size_t(i)];
    gy += vy[size_t(i)];
  }
  gx /= k;
  gy /= k;
  // Vertices 0 to k - 1 stand for the shared run, so the last vertex tells on which side of their
  // chord the rest of the polygon lies. Turning that normal onto molNormal puts the new ring's
  // body outside.
  int bodySide = sideOf(vx[size_t(n) - 1], vy[size_t(n) - 1], vx[0], vy[0], vx[size_t(k) - 1], vy[size_t(k) - 1]);
  double polyNormal = placementDir(vx[0], vy[0], vx[size_t(k) - 1], vy[size_t(k) - 1], bodySide);
  const Turn turn(molNormal - polyNormal);
  for (int i = 0; i < n; ++i) {
    double x = vx[size_t(i)] - gx + mx, y = vy[size_t(i)] - gy + my;
    turn.apply(x, y, mx, my);
    vx[size_t(i)] = x;
    vy[size_t(i)] = y;
  }
  // A turn can't mirror, so vertex 0 may come to lie over A or over E. The side of the normal
  // through the run's middle decides it; in the second case the free vertices are handed out
  // backwards. With n = 6, k = 2, t = 0, vertices 2 to 5 go to places 5, 4, 3, 2.
  double lx = mx + std::cos(molNormal), ly = my - std::sin(molNormal);
  bool same = sideOf(vx[0], vy[0], mx, my, lx, ly) == sideOf(A.x, A.y, mx, my, lx, ly);
  for (int i = k; i < n; ++i) {
    int pos = same ? t + i : t - 1 - (i - k);
    putAtom(ring(r)[wrap(pos, n)], vx[size_t(i)], vy[size_t(i)], n, placedBy, atoms);
  }
  return true;
}

void Depictor::ringSystemExtension(std::vector<int>& placed, std::vector<int>& placedBy,
                                   const std::vector<int>& atoms, const std::vector<int>& rings) {
  // placed grows inside the loop and its size is read anew on each pass, so rings attached here
  // serve as anchors in their turn. An iterator would not survive the push_back.
  for (size_t i = 0; i < placed.size(); ++i)
    for (int q : rings) {
      if (std::find(placed.begin(), placed.end(), q) != placed.end()) continue;
      if (placeAdjacentRing(q, placed[i], placed, placedBy, atoms)) placed.push_back(q);
    }
}

// Goes depth first: the smallest ring fused to from is drawn, then everything reachable from it,
// before the next neighbour of from is considered.
void Depictor::ringSystemExtension(int from, std::vector<int>& placed, std::vector<int>& placedBy,
                                   const std::vector<int>& atoms, const std::vector<int>& rings) {
  for (;;) {
    int pick = -1;
    for (int q : rings) {
      if (std::find(placed.begin(), placed.end(), q) != placed.end()) continue;
      if (!intersected(from, q)) continue;
      if (pick < 0 || ringSize(q) < ringSize(pick)) pick = q;
    }
    if (pick < 0) return;
    placeAdjacentRing(pick, from, placed, placedBy, atoms);
    // The ring is listed even if placeAdjacentRing refused it; otherwise the loop would pick it
    // again without end.
    placed.push_back(pick);
    ringSystemExtension(pick, placed, placedBy, atoms, rings);
  }
}

int Depictor::check_sum_of_angles(const std::vector<int>& atoms, const std::vector<int>& rings, double& sum) {
  sum = 0;
  for (int a : atoms) {
    // Each ring's angle is below pi: an atom in two rings or fewer never
    // exceeds a full turn.
    if (a >= 0 && size_t(a) + 1 < w->ringsFrom.size() && w->ringsFrom[size_t(a) + 1] - w->ringsFrom[size_t(a)] <= 2)
      continue;
    for (int x : atoms) at(x).flags &= ~kVisited;
    sum = 0;
    for (int r : rings) {
      if (!ringHolds(r, a)) continue;
      // A ring whose atoms were all met in rings already counted adds no angle of its own and is
      // skipped.
      bool allVisited = true;
      for (int k = 0; k < ringSize(r); ++k) allVisited = allVisited && (at(ring(r)[k]).flags & kVisited);
      if (allVisited) continue;
      sum += kPi - kTwoPi / ringSize(r);
      for (int k = 0; k < ringSize(r); ++k) at(ring(r)[k]).flags |= kVisited;
    }
    // Three six-rings make exactly 360 degrees and must pass, hence the tolerance. Two six-rings
    // and a seven-ring give 120 + 120 + 128.6 = 368.6 degrees and mark the atom as crowded.
    if (sum > kTwoPi + 0.001) {
      for (int x : atoms) at(x).flags &= ~kVisited;
      return a;
    }
  }
  for (int x : atoms) at(x).flags &= ~kVisited;
  return -1;
}

// Arranges the rings around metal as a fan with the metal at the origin. The caller moves the
// result back to the base atom afterwards and fixes the rings listed in placed.
void Depictor::place_distorted_rings(double factor, int metal, std::vector<int>& placed, int sign,
                                     const std::vector<int>& rings, const std::vector<int>& atoms,
                                     std::vector<int>& placedBy) {
  int r0 = -1;
  for (int r : rings)
    if (r0 < 0 && ringHolds(r, metal)) r0 = r;
  if (r0 < 0) return;
  int N = ringSize(r0), p = atom_pos_in_ring(r0, metal);
  int a = ring(r0)[wrap(p + 1, N)], z = ring(r0)[wrap(p - 1, N)];
  const double L = bondLength();
  // q is the squeezed angle each ring gets at the metal, taken from the first ring's size. For
  // five five-rings the sum is 540 degrees, the factor 2/3 and q = 72 degrees.
  double q = factor * (kPi - kTwoPi / N);
  at(metal).x = at(metal).y = 0;
  double tx = L * std::sin(kPi - kTwoPi / N) / std::sin(q / 2), ty = 0;
  rotatePoint(tx, ty, 0, 0, q / 2);
  placeRingAlongDirection(metal, 0, r0, sign, placedBy, atoms);
  int ty0 = ty > 0 ? 1 : ty < 0 ? -1 : 0;
  int zy = at(z).y > 0 ? 1 : at(z).y < 0 ? -1 : 0;
  // Of the metal's two ring neighbours, the one on the same side of the x axis as the target point
  // is brought onto it by shifting the whole ring.
  int aligned = zy == ty0 ? z : a, other = aligned == z ? a : z;
  auto shiftRing = [&](int r, double dx, double dy) {
    for (int k = 0; k < ringSize(r); ++k) {
      S_KIV_AT& x = at(ring(r)[k]);
      x.x = float(x.x + dx);
      x.y = float(x.y + dy);
    }
  };
  shiftRing(r0, tx - at(aligned).x, ty - at(aligned).y);
  // The shift carried the metal along; it has to be at the origin again before the next ring is
  // drawn from it.
  at(metal).x = at(metal).y = 0;
  placed.push_back(r0);
  int ia = indexIn(atoms, a), iz = indexIn(atoms, z);
  // Reopens both neighbours, so that the next ring can place them whatever its size.
  if (ia >= 0) placedBy[size_t(ia)] = 100;
  if (iz >= 0) placedBy[size_t(iz)] = 100;
  int forward = aligned, backward = other;
  // g and h are the angles of the fan's two open edges. With q = 72 degrees the first ring spans
  // -36 to 36; the next forward ring is centred at 72 and moves g to 108.
  double g = q / 2, h = kTwoPi - q / 2;
  for (int guard = 0; guard < int(rings.size()); ++guard) {
    int pick = -1;
    bool fwd = true;
    for (int r : rings)
      if (pick < 0 && std::find(placed.begin(), placed.end(), r) == placed.end() && ringHolds(r, metal) &&
          ringHolds(r, forward))
        pick = r;
    if (pick < 0) {
      fwd = false;
      for (int r : rings)
        if (pick < 0 && std::find(placed.begin(), placed.end(), r) == placed.end() && ringHolds(r, metal) &&
            ringHolds(r, backward))
          pick = r;
    }
    if (pick < 0) return;
    int edge = fwd ? forward : backward;
    double dir, ref;
    if (fwd) {
      dir = normAngle(g + q / 2);
      ref = g;
      g = normAngle(g + q);
    } else {
      dir = normAngle(h - q / 2);
      ref = h;
      h = normAngle(h - q);
    }
    int n = ringSize(pick), pm = atom_pos_in_ring(pick, metal);
    int after = ring(pick)[wrap(pm + 1, n)], before = ring(pick)[wrap(pm - 1, n)];
    int s = after == edge ? 1 : -1;
    int next = after == edge ? before : after;
    if (ref < dir) s = -s;
    // placeRingAlongDirection puts its first neighbour on the larger-angle side of dir. If the
    // known edge lies on the smaller-angle side, the ring is walked the other way so that the edge
    // atom falls there.
    double ex = at(edge).x, ey = at(edge).y;
    // The edge atom is opened and its position remembered: the ring is drawn regularly, then
    // shifted as a whole until this atom is back where the previous ring had it.
    int ie = indexIn(atoms, edge);
    if (ie >= 0) placedBy[size_t(ie)] = 100;
    placeRingAlongDirection(metal, dir, pick, s, placedBy, atoms);
    shiftRing(pick, ex - at(edge).x, ey - at(edge).y);
    at(metal).x = at(metal).y = 0;
    placed.push_back(pick);
    if (fwd) forward = next;
    else backward = next;
  }
}

// Draws the large ring from its outline, turned so that the rings bridged onto it sit at concave
// corners, then attaches those rings. On false no atom has been moved and placed is empty, so the
// caller can take the regular way.
bool Depictor::big_rings_to_ring6(MolFragment* f, std::vector<int>& placed, std::vector<int>& placedBy,
                                  const std::vector<int>& atoms) {
  int R = f->has_big_ring(c);
  if (R < 0) return false;
  int m = ringSize(R);
  if (!isBigRing(m)) return false;
  std::vector<bool> concave = concaveCorners(m);
  int nConcave = int(std::count(concave.begin(), concave.end(), true));
  placed.push_back(R);
  std::vector<int> middles;
  for (const RingsIntersection& x : inter) {
    if (x.shared != 3 || (x.ringA != R && x.ringB != R)) continue;
    int other = x.ringA == R ? x.ringB : x.ringA;
    if (std::find(f->rings.begin(), f->rings.end(), other) == f->rings.end()) continue;
    int startInR = x.ringA == R ? x.startA : x.startB;
    placed.push_back(other);
    // A bridged ring shares three consecutive atoms, and the middle one is what has to lie in a
    // concave corner.
    int mid = ring(R)[wrap(startInR + 1, m)];
    if (std::find(middles.begin(), middles.end(), mid) == middles.end()) middles.push_back(mid);
  }
  if (middles.empty() || int(middles.size()) > nConcave) {
    placed.clear();
    return false;
  }
  // Tries each rotation of the outline and keeps the one with the most middle atoms in concave
  // corners, stopping early once all of them fit.
  int bestU = 0, bestCount = -1;
  for (int u = 0; u < m; ++u) {
    int count = 0;
    for (int i = 0; i < m; ++i)
      if (concave[size_t((u + i) % m)] &&
          std::find(middles.begin(), middles.end(), int(ring(R)[i])) != middles.end())
        ++count;
    if (count > bestCount) {
      bestCount = count;
      bestU = u;
    }
    if (count == int(middles.size())) break;
  }
  const double(*p)[2] = outline(m);
  for (int i = 0; i < m; ++i) {
    const double* pt = p[(bestU + i) % m];
    putAtom(ring(R)[i], pt[0], pt[1], m, placedBy, atoms);
  }
  // The outline must be fixed before the other rings are attached, or a smaller ring would pull
  // its atoms out of place.
  make_ring_unmovable(R, placedBy, atoms);
  for (size_t i = 1; i < placed.size(); ++i) {
    if (!intersected(R, placed[i])) continue;
    connect2Rings(R, placed[i], placedBy, atoms);
    make_ring_unmovable(placed[i], placedBy, atoms);
  }
  return true;
}

// Attaches ring S to the drawn ring R from outside: the polygon is laid with its shared run on the
// run in R and its centre away from R's centre.
void Depictor::connect2Rings(int R, int S, std::vector<int>& placedBy, const std::vector<int>& atoms) {
  int n = ringSize(S), nr = ringSize(R);
  int tR = 0;
  int k = intersection(S, R, &tR);  // the run's start in R
  if (k < 2) return;
  regularPolygonOf(*w, n);
  std::vector<double>& vx = w->vx;
  std::vector<double>& vy = w->vy;
  double gx, gy;
  runCentre(R, tR, k, gx, gy);
  double rcx, rcy;
  ringCentre(R, rcx, rcy);
  int firstShared = ring(R)[wrap(tR, nr)];
  int q = atom_pos_in_ring(S, firstShared);
  int afterInR = ring(R)[wrap(tR + 1, nr)];
  // o to e are the places of the shared run in S, in S's own order, which may run against R's.
  // They can leave the range 0 to n - 1, so each use goes through wrap.
  int o, e;
  if (ring(S)[wrap(q + 1, n)] == afterInR) {
    o = q;
    e = q + k - 1;
  } else {
    o = q - k + 1;
    e = q;
  }
  double px = 0, py = 0, cx = 0, cy = 0;
  for (int i = o; i <= e; ++i) {
    px += vx[size_t(wrap(i, n))];
    py += vy[size_t(wrap(i, n))];
  }
  px /= k;
  py /= k;
  for (int i = 0; i < n; ++i) {
    cx += vx[size_t(i)];
    cy += vy[size_t(i)];
  }
  cx /= n;
  cy /= n;
  // want points from the run to R's centre, have from the polygon's centre to its run. Making them
  // equal leaves the run between the two centres.
  double want = angleOf(rcx - gx, rcy - gy);
  double have = angleOf(px - cx, py - cy);
  const Turn t(want - have);
  for (int i = 0; i < n; ++i) {
    double x = vx[size_t(i)] - px + gx, y = vy[size_t(i)] - py + gy;
    t.apply(x, y, gx, gy);
    vx[size_t(i)] = x;
    vy[size_t(i)] = y;
  }
  bool agree = sideOf(vx[size_t(wrap(q, n))], vy[size_t(wrap(q, n))], gx, gy, rcx, rcy) ==
               sideOf(at(firstShared).x, at(firstShared).y, gx, gy, rcx, rcy);
  auto unplaced = [&](int atom) {
    int i = indexIn(atoms, atom);
    return i >= 0 && placedBy[size_t(i)] != 0 && !(at(atom).flags & kPlaced);
  };
  // If the polygon came out mirrored, places are counted down from before the run and vertices up
  // from after it. With n = 6 and the run at 0 to 2, places 5, 4, 3 get vertices 3, 4, 5. Fixed
  // atoms are passed over on both sides.
  for (int t = 0; t < n; ++t) {
    int pos = agree ? t : o - 1 - t;
    int vert = agree ? t : e + 1 + t;
    int atom = ring(S)[wrap(pos, n)];
    int own = ring(S)[wrap(vert, n)];
    if (unplaced(atom) && unplaced(own))
      putAtom(atom, vx[size_t(wrap(vert, n))], vy[size_t(wrap(vert, n))], n, placedBy, atoms);
  }
}

void Depictor::place_big_ring(int r, MolFragment* f) {
  if (r < 0) return;
  int m = ringSize(r);
  if (!isBigRing(m)) return;
  const double(*p)[2] = outline(m);
  double bx = at(f->baseAtom).x, by = at(f->baseAtom).y;
  for (int i = 0; i < m; ++i) {
    // State 0 walks the outline backwards and any other state forwards, which gives the two mirror
    // images.
    const double* pt = p[f->state == 0 ? (m - i) % m : i];
    at(ring(r)[i]).x = float(pt[0]);
    at(ring(r)[i]).y = float(pt[1]);
  }
  double dx = bx - at(f->baseAtom).x, dy = by - at(f->baseAtom).y;
  translate_group(f, dx, dy);
  double cx, cy;
  ringCentre(r, cx, cy);
  double toCentre = angleOf(cx - bx, cy - by);
  f->mpoint(c);
  // The turn is the wanted angle less the present direction from the base atom to the ring's
  // centre, so that the centre comes to lie along f->angle.
  rotate_group(f, bx, by, -toCentre + f->angle, 0);
}

// Where atoms of two different rings coincide, the one from the ring later in the list moves by a
// third of a bond along both axes. An atom shared by both rings is skipped.
void Depictor::make_3D(const std::vector<int>& rings) {
  double shift = bondLength() / 3;
  for (size_t i = 0; i < rings.size(); ++i)
    for (size_t j = i + 1; j < rings.size(); ++j)
      for (int p = 0; p < ringSize(rings[i]); ++p)
        for (int q = 0; q < ringSize(rings[j]); ++q) {
          int a = ring(rings[i])[p], b = ring(rings[j])[q];
          if (a == b) continue;
          if (std::fabs(at(a).x - at(b).x) < 0.0001 && std::fabs(at(a).y - at(b).y) < 0.0001) {
            at(b).x = float(at(b).x + shift);
            at(b).y = float(at(b).y + shift);
          }
        }
}

void Depictor::place_ring_system(int base, int sign, MolFragment* f) {
  const std::vector<int>& atoms = f->atoms;
  std::vector<int>& placedBy = w->placedBy;
  placedBy.resize(atoms.size());
  // Atoms already marked as placed start as fixed, the others as open.
  for (size_t i = 0; i < atoms.size(); ++i) placedBy[i] = (at(atoms[i]).flags & kPlaced) ? 0 : 100;
  // Kept because the squeezed and the outline drawings use coordinates of their own and are moved
  // back to this point at the end. The regular way starts at base and needs no shift.
  double bx = at(base).x, by = at(base).y;
  std::vector<int>& placed = w->placed;
  placed.clear();
  if (!f->crowdKnown) {
    f->crowdedAtom = check_sum_of_angles(atoms, f->rings, f->crowdedSum);
    f->crowdKnown = true;
  }
  const double sum = f->crowdedSum;
  const int crowded = f->crowdedAtom;
  int category = crowded >= 0 ? at(crowded).common.category() : 0;
  bool done = false;
  if (crowded >= 0 && (category == 3 || category == 4)) {
    // The sum exceeds a full turn here, so the factor is below 1 and the rings' angles at the
    // crowded atom shrink to fit.
    place_distorted_rings(kTwoPi / sum, crowded, placed, sign, f->rings, atoms, placedBy);
    for (int r : placed) make_ring_unmovable(r, placedBy, atoms);
    ringSystemExtension(placed, placedBy, atoms, f->rings);
    done = true;
  } else if (f->has_big_ring(c) >= 0 && big_rings_to_ring6(f, placed, placedBy, atoms)) {
    ringSystemExtension(placed, placedBy, atoms, f->rings);
    done = true;
  }
  if (done) {
    double dx = bx - at(base).x, dy = by - at(base).y;
    translate_group(f, dx, dy);
  } else if (!f->rings.empty()) {
    // The first ring has to contain base, since placeRingAlongDirection draws nothing otherwise.
    int first = f->rings[0];
    placeRingAlongDirection(base, 0, first, sign, placedBy, atoms);
    make_ring_unmovable(first, placedBy, atoms);
    placed.push_back(first);
    ringSystemExtension(first, placed, placedBy, atoms, f->rings);
  }
  for (int a : atoms) {
    // kPlaced served only to hold atoms during this drawing and is taken off again, even from
    // atoms that carried it on entry.
    at(a).flags |= kVisited;
    at(a).flags &= ~kPlaced;
  }
}

}  // namespace depict

// Splits the ring into triangles from its centre to each bond and looks for one that has the point
// on the same side of all three edges. A bad ring number, an empty ring or an atom number out of
// range gives false.
bool ChemicalData::is_inside_ring(int r, double x, double y) const {
  if (r < 0 || r >= rings.size()) return false;
  const GVector<uint16_t>& g = rings[r];
  int n = g.size();
  if (n == 0) return false;
  for (int k = 0; k < n; ++k)
    if (g[k] >= nAtoms()) return false;
  double cx = 0, cy = 0;
  for (int k = 0; k < n; ++k) {
    cx += atom(g[k]).x;
    cy += atom(g[k]).y;
  }
  cx /= n;
  cy /= n;
  // The centre is a corner of each triangle, where two of the side tests give 0, so it is answered
  // beforehand.
  if (std::fabs(x - cx) < 0.0001 && std::fabs(y - cy) < 0.0001) return true;
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = atom(g[(i + n - 1) % n]);
    const S_KIV_AT& b = atom(g[i]);
    int s1 = depict::sideOf(x, y, a.x, a.y, cx, cy);
    int s2 = depict::sideOf(x, y, cx, cy, b.x, b.y);
    int s3 = depict::sideOf(x, y, b.x, b.y, a.x, a.y);
    if (s1 == s2 && s2 == s3) return true;
  }
  return false;
}
