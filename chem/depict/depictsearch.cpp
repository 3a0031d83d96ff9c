// The depiction's directions and search: candidate directions at each
// branch point from the bonds drawn there, the greedy placement heaviest
// subtree first, the clash score between fragments, and the bounded search
// over direction assignments and mirror states that keeps the best layout.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "chem/depict/depictlayout.h"

namespace depict {

namespace {

// Upper limit on steps, the count build_nice_form raises at every level of its recursion. Once it
// is reached the search stops and the best layout saved so far stands.
const int kStepBudget = 1000;

// Sector k runs from direction k to the next one, and the last wraps round to the first.
// Directions must be sorted and not empty: 0, 90 and 180 degrees give widths of 90, 90 and 180.
// With a single direction the difference is zero, so callers treat that case themselves.
double sectorWidth(const std::vector<double>& d, size_t k) {
  size_t c = d.size();
  return normAngle(d[(k + 1) % c] - d[k]);
}

// Bond a-b lengthened by ext beyond each end.
void lengthened(const S_KIV_AT& a, const S_KIV_AT& b, double ext, double* out) {
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double r = std::sqrt(dx * dx + dy * dy);
  // Two atoms drawn on the same spot give a zero direction instead of a division by zero; both
  // ends then stay on the atoms.
  double ux = r > 0 ? dx / r : 0, uy = r > 0 ? dy / r : 0;
  out[0] = a.x - ux * ext;
  out[1] = a.y - uy * ext;
  out[2] = b.x + ux * ext;
  out[3] = b.y + uy * ext;
}

// Bond a-b lengthened, and the box a bond must touch to cross it: a
// lengthened bond lies in its atoms' box widened by the lengthening, and
// segments whose boxes are apart do not cross, so such bonds are passed
// over before their lengthening (the margin is far above the rounding of
// the side tests).
struct Reach {
  double p[4];
  double x0, x1, y0, y1;
};
Reach reachOf(const ChemicalData& c, int a, int b) {
  Reach r;
  lengthened(c.atom(a), c.atom(b), 0.3, r.p);
  // The box starts from the already lengthened ends and is widened by the lengthening once more,
  // because the bonds tested against it are first compared by their plain, unlengthened boxes.
  const double reach = 0.3 + 1e-6;
  r.x0 = std::min(r.p[0], r.p[2]) - reach;
  r.x1 = std::max(r.p[0], r.p[2]) + reach;
  r.y0 = std::min(r.p[1], r.p[3]) - reach;
  r.y1 = std::max(r.p[1], r.p[3]) + reach;
  return r;
}

// The record of a packed bond: its ends and its box, not lengthened.
void nearBond(const ChemicalData& c, unsigned long bond, NearBond& n) {
  MolFragment::unpack_bond(bond, n.x, n.y);
  const S_KIV_AT& u = c.atom(n.x);
  const S_KIV_AT& v = c.atom(n.y);
  n.x0 = std::min(double(u.x), double(v.x));
  n.x1 = std::max(double(u.x), double(v.x));
  n.y0 = std::min(double(u.y), double(v.y));
  n.y1 = std::max(double(u.y), double(v.y));
  // Marks the stored lengthened ends as stale. Whoever refills a record after atoms have moved
  // depends on this, or a crossing would be tested on the old position.
  n.lengthened = false;
}

}  // namespace

// ---- directions and sectors

void Depictor::made_list_of_directions(int atom, std::vector<double>& dirs) const {
  dirs.clear();
  const S_KIV_AT& a = c.atom(atom);
  for (int k = 0; k < a.nNbr; ++k) {
    const S_KIV_AT& b = *a.nbr[k];
    // An atom not yet placed has no drawn position worth reading, so its bond takes up no
    // direction.
    if (!(b.flags & kPlaced)) continue;
    double d = angleFrom(a, b);
    // Inserting at the upper bound keeps the list ascending, which the sector functions rely on.
    // Equal angles are both kept and form a sector of width zero.
    auto it = std::upper_bound(dirs.begin(), dirs.end(), d);
    dirs.insert(it, d);
  }
}

// Blocks, for every fully placed ring through the atom, the sector that holds the ring's centre,
// so that substituents are led out of the ring. The result runs parallel to dirs: blocked[k]
// speaks for the sector from dirs[k] to its successor.
void Depictor::mask_dirs_by_rings(int atom, const std::vector<double>& dirs, SectorSet& blocked) const {
  size_t n = dirs.size();
  blocked.assign(n, 0);
  if (n == 0) return;
  for (int r = 0; r < c.rings.size(); ++r) {
    if (!ringHolds(r, atom)) continue;
    bool all = true;
    for (int k = 0; k < ringSize(r) && all; ++k) all = (c.atom(ring(r)[k]).flags & kPlaced) != 0;
    if (!all) continue;
    double cx, cy;
    ringCentre(r, cx, cy);
    double a = angleOf(cx - c.atom(atom).x, cy - c.atom(atom).y);
    for (size_t k = 0; k < n; ++k) {
      double lo = normAngle(dirs[k]), hi = normAngle(dirs[(k + 1) % n]);
      // A sector crossing zero is unrolled by a full turn, and the centre's angle is then tried
      // both as it is and a turn higher. For a sector from 300 to 60 degrees hi becomes 420; a
      // centre at 10 fails as 10 but fits as 370.
      if (hi < lo) hi += kTwoPi;
      if ((lo < a && a <= hi) || (lo < a + kTwoPi && a + kTwoPi <= hi)) {
        blocked[k] = 1;
        break;
      }
    }
  }
}

// Probes the point one bond length out along each sector's bisector and blocks the sector if an
// atom of f, or a placed satellite of f, lies within 0.3 of a bond length of it.
void Depictor::mask_dirs_by_subj(int atom, const std::vector<double>& dirs, const MolFragment* f,
                                 SectorSet& blocked) const {
  size_t n = dirs.size();
  blocked.assign(n, 0);
  const double L = bondLength(), close = 0.3 * L;
  const S_KIV_AT& x = c.atom(atom);
  for (size_t k = 0; k < n; ++k) {
    double lo = dirs[k], hi = dirs[(k + 1) % n];
    if (hi < lo) hi += kTwoPi;
    double mid = (lo + hi) / 2;
    double cm, sm;
    cosSin(mid, cm, sm);
    // The sine is subtracted, so a positive angle leads towards smaller y.
    double px = x.x + L * cm, py = x.y - L * sm;
    auto near = [&](int i) {
      double dx = c.atom(i).x - px, dy = c.atom(i).y - py;
      return std::sqrt(dx * dx + dy * dy) < close;
    };
    bool hit = false;
    for (int i : f->atoms) hit = hit || near(i);
    if (!hit)
      for (const FragmentSatellite& s : f->satellites)
        hit = hit || ((c.atom(s.atom).flags & kPlaced) && near(s.atom));
    blocked[k] = hit;
  }
}

// Finds the widest (mode 0) or narrowest (mode 1) open sector, stores its index in sector and
// returns its bisector. No directions give 0; a single one gives the direction opposite to it.
double Depictor::extremum_sector(const std::vector<double>& dirs, int& sector, int mode,
                                 const SectorSet& blocked) const {
  size_t n = dirs.size();
  sector = 0;
  if (n == 0) return 0;
  if (n == 1) return normAngle(dirs[0] + kPi);
  // Both starting values lie outside any width in radians, so the first open sector is accepted in
  // either mode.
  double best = mode == 0 ? -100 : 100;
  bool found = false;
  for (size_t k = 0; k < n; ++k) {
    if (k < blocked.size() && blocked[k]) continue;
    double w = sectorWidth(dirs, k);
    // Ties go to the first sector in mode 0 and to the last in mode 1. Three open sectors of 120
    // degrees thus give indices 0 and 2, and init_dirs_list can take equal indices to mean that
    // one sector is left to choose from.
    if ((mode == 0 && w > best) || (mode == 1 && w <= best)) {
      best = w;
      sector = int(k);
      found = true;
    }
  }
  // With every sector blocked the answer falls back to sector 0.
  if (!found) best = sectorWidth(dirs, 0);
  return normAngle(dirs[size_t(sector)] + best / 2);
}

// Fills the point's list of candidate directions for its children. They are stored relative to the
// bond towards refAtom, so they stay usable when the parent is turned; absoluteAngle is the way
// back.
void Depictor::init_dirs_list(DirectionList* p) {
  const MolFragment* parent = p->parent;
  int x = p->atom;
  bool chainEnd = parent->type == FRAG_ATOM || (parent->type == FRAG_CHAIN && !parent->atoms.empty() &&
                                                x == parent->atoms.back()) ||
                  (parent->type == FRAG_FIXED && !inRing(x));
  auto small = [](const MolFragment* f) { return f->type == FRAG_ATOM || f->type == FRAG_CHAIN; };
  size_t n = p->children.size();
  p->directions.clear();
  // One small child at such an end, or two of which at least one is small, gets the two bends of
  // 120 degrees either side of the reference bond. A single child receives both, which leaves the
  // search an alternative.
  if (chainEnd && ((n == 1 && small(p->children[0])) ||
                   (n == 2 && (small(p->children[0]) || small(p->children[1]))))) {
    p->directions.push_back(kTwoPi / 3);
    p->directions.push_back(-kTwoPi / 3);
    return;
  }
  double ref = p->refAtom == -1 ? 0 : angleFrom(c.atom(x), c.atom(p->refAtom));
  std::vector<double>& D = w->dirs;
  made_list_of_directions(x, D);
  std::vector<double>& absolute = w->absolute;
  absolute.clear();
  SectorSet& blocked = w->dirsBlocked;
  // m counts the children still without a direction. Each round picks the widest open sector, puts
  // k directions in it and takes k off.
  size_t m = n;
  for (int guard = 0; m > 0 && guard < 64; ++guard) {
    mask_dirs_by_rings(x, D, blocked);
    bool all = !blocked.empty();
    for (unsigned char b : blocked) all = all && b;
    // If the rings close every sector the mask is dropped, since the children must go somewhere. A
    // template parent ignores the mask altogether.
    if (all || parent->type == FRAG_TEMPLATE) blocked.assign(blocked.size(), 0);
    double W, V, s;
    size_t k;
    if (D.empty()) {
      // With nothing drawn at the atom the full turn is shared out at once: two children land at
      // 120 and 240 degrees.
      W = V = kTwoPi;
      s = 0;
      k = m;
    } else {
      int wide = 0, narrow = 0;
      extremum_sector(D, wide, 0, blocked);
      extremum_sector(D, narrow, 1, blocked);
      W = D.size() == 1 ? 0 : sectorWidth(D, size_t(wide));
      V = D.size() == 1 ? 0 : sectorWidth(D, size_t(narrow));
      // A lone direction has a sector of zero computed width but in fact leaves the whole turn
      // free, so zero is read as a full turn.
      if (W == 0) W = kTwoPi;
      if (V == 0) V = kTwoPi;
      s = D[size_t(wide)];
      if (wide == narrow) {
        k = m;
      } else {
        // The widest sector takes about as many directions as it is times wider than the
        // narrowest, at most the m still needed. Open sectors of 240 and 120 degrees give k = 2
        // when two or more children wait.
        k = size_t(W / V + 0.5);
        if (k > m) k = m;
        if (std::fabs(W - V) < 0.001 * V) k = 1;
      }
      // A narrowest sector of width zero was counted as a full turn above, so the ratio can round
      // to 0: 120 / 360 + 0.5 is cut to 0. Without at least one direction a round would make no
      // progress.
      if (k == 0) k = 1;
    }
    for (size_t j = 1; j <= k; ++j) {
      // k directions cut the sector into k + 1 equal parts, so none falls on a bond already there.
      // In a sector of 240 degrees one child takes the bisector and two stand 80 degrees apart.
      double d = normAngle(s + double(j) * W / double(k + 1));
      absolute.push_back(d);
      D.push_back(d);
    }
    // The new directions count as occupied in the next round, and the sector functions need them
    // in order.
    std::sort(D.begin(), D.end());
    m -= k;
  }
  // A mirrored parent stores the angle with its sign turned, matching absoluteAngle. With the
  // reference at 30 and a direction of 150 degrees, state 0 stores 120 and a mirrored state stores
  // 240; both lead back to 150 as long as the state stays the same, and changing the state flips
  // the child across the reference bond.
  for (double d : absolute) p->directions.push_back(normAngle(parent->state == 0 ? d - ref : ref - d));
}

double Depictor::absoluteAngle(DirectionList* p, double d) const {
  if (p->atom == p->refAtom || p->refAtom < 0) return 0;
  // The search turns child after child at a point whose bond stays put.
  const S_KIV_AT& a = c.atom(p->atom);
  const S_KIV_AT& b = c.atom(p->refAtom);
  // The angle of the reference bond is kept on the point together with the exact bits of the four
  // coordinates it came from. Any movement of either atom changes the bits and forces a new angle,
  // so no caller has to announce that atoms moved.
  uint32_t bits[4];
  std::memcpy(&bits[0], &a.x, 4);
  std::memcpy(&bits[1], &a.y, 4);
  std::memcpy(&bits[2], &b.x, 4);
  std::memcpy(&bits[3], &b.y, 4);
  if (!p->refKnown || std::memcmp(bits, p->refBits, sizeof bits) != 0) {
    p->refAngle = angleFrom(a, b);
    std::memcpy(p->refBits, bits, sizeof bits);
    p->refKnown = true;
  }
  double ref = p->refAngle;
  return normAngle(ref + (p->parent->state == 0 ? d : normAngle(kTwoPi - d)));
}

// Linear search for the point that lists f as a child; null if no point does, which
// preliminary_placing checks before it uses the result.
DirectionList* Depictor::point_by_frag(const MolFragment* f) const {
  for (DirectionList* p : points)
    if (std::find(p->children.begin(), p->children.end(), f) != p->children.end()) return p;
  return nullptr;
}

// ---- greedy placement

int Depictor::preliminary_placing(MolFragment* root) {
  // The part of order before pos is placed; the rest are candidates whose parent is already
  // placed. The heaviest candidate is taken each time, and equal weights keep the one found first.
  std::vector<MolFragment*> order{root};
  add_syblings(root, order);
  for (size_t pos = 1; pos < order.size(); ++pos) {
    size_t heaviest = pos;
    for (size_t i = pos + 1; i < order.size(); ++i)
      if (order[i]->weight > order[heaviest]->weight) heaviest = i;
    MolFragment* f = order[heaviest];
    DirectionList* P = point_by_frag(f);
    if (P) {
      if (P->assignment.empty()) P->init_d2s(-1);
      f->state = 0;
      f->angle = 0;
      rebuild_fragment(f);
      size_t ci = size_t(std::find(P->children.begin(), P->children.end(), f) - P->children.begin());
      int nd = int(P->directions.size());
      // Stays -1 when the other children hold every direction; f then keeps the angle 0 and state
      // 0 it was just rebuilt with.
      int pick = -1;
      double best = -1e30;
      for (int j = 0; j < nd; ++j) {
        bool taken = false;
        for (size_t o = 0; o < P->children.size() && o < P->assignment.size(); ++o)
          if (o != ci && P->assignment[o] == j) taken = true;
        if (taken) continue;
        const std::vector<double>& d = P->directions;
        double v = normAngle((d[size_t(j)] - d[size_t((j + 1) % nd)]) / 2) +
                   normAngle((d[size_t((j + nd - 1) % nd)] - d[size_t(j)]) / 2);
        if (v > best) {
          best = v;
          pick = j;
        }
      }
      if (pick >= 0) {
        f->angle = absoluteAngle(P, P->directions[size_t(pick)]);
        f->state = 0;
        rebuild_fragment(f);
        // assignment runs parallel to children, with -1 for a child that has no direction yet.
        if (ci >= P->assignment.size()) P->assignment.resize(ci + 1, -1);
        P->assignment[ci] = pick;
      }
    }
    // Moves f into the placed part before its own children are added as candidates.
    std::swap(order[pos], order[heaviest]);
    add_syblings(f, order);
  }
  for (MolFragment* f : order) {
    f->needsRebuild = false;
    // The greedy state becomes the one build_nice_form returns to whenever it has run through a
    // fragment's states.
    f->startState = f->state;
  }
  // Clears the request for a reset, so the search begins from the directions chosen here instead
  // of starting each point's enumeration afresh.
  for (DirectionList* p : points) p->needsReset = false;
  return evaluate_tree(order, order.size());
}

// ---- clash score

int Depictor::check_atom(int atom, const MolFragment* g) const {
  // Cost of one atom against all atoms and satellites of g. A pair closer than 0.3 of a bond
  // length adds 300 and one closer than 0.5 adds 10, against 30 for a crossing of bonds. With a
  // bond length of 10, distances of 2, 4 and 6 cost 300, 10 and 0. An atom shared by both
  // fragments is not tested against itself.
  const double close = 0.3 * bondLength(), near = 0.5 * bondLength();
  const S_KIV_AT& a = c.atom(atom);
  int s = 0;
  auto test = [&](int b) {
    if (b == atom) return;
    double dx = c.atom(b).x - a.x, dy = c.atom(b).y - a.y;
    const double d2 = dx * dx + dy * dy;
    // Atoms that nearly touch read as one: a small cost, below a crossing.
    if (d2 < close * close) s += 300;
    else if (d2 < near * near) s += 10;
  };
  for (int b : g->atoms) test(b);
  for (const FragmentSatellite& sat : g->satellites) test(sat.atom);
  return s;
}

// Adds 30 for every bond of g that crosses bond a-b once both are lengthened. The lengthening
// makes bonds that nearly touch count as crossing.
int Depictor::check_bond(int a, int b, const MolFragment* g) const {
  const Reach r = reachOf(c, a, b);
  const double *p = r.p, px0 = r.x0, px1 = r.x1, py0 = r.y0, py1 = r.y1;
  int s = 0;
  for (unsigned long bond : g->bonds) {
    int x, y;
    MolFragment::unpack_bond(bond, x, y);
    // Bonds with a common atom meet there by nature and are no clash.
    if (x == a || x == b || y == a || y == b) continue;
    const S_KIV_AT& u = c.atom(x);
    const S_KIV_AT& v = c.atom(y);
    if (std::min(double(u.x), double(v.x)) > px1 || std::max(double(u.x), double(v.x)) < px0 ||
        std::min(double(u.y), double(v.y)) > py1 || std::max(double(u.y), double(v.y)) < py0)
      continue;
    double q[4];
    lengthened(c.atom(x), c.atom(y), 0.3, q);
    if (segmentsCross(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3])) s += 30;
  }
  return s;
}

// Refills the shared workspace list with g's bonds at their present positions. The records hold
// until the next call or until atoms move, so crossings has to be run on them before either.
void Depictor::readNearBonds(const MolFragment* g) const {
  std::vector<NearBond>& nearBonds = w->nearBonds;
  nearBonds.resize(g->bonds.size());
  for (size_t k = 0; k < g->bonds.size(); ++k) nearBond(c, g->bonds[k], nearBonds[k]);
}

// Same score as check_bond, taken from records read beforehand. The list is not const because a
// record's lengthened ends are worked out on first need and kept for the following calls.
int Depictor::crossings(int a, int b, std::vector<NearBond>& others) const {
  const Reach r = reachOf(c, a, b);
  const double *p = r.p, px0 = r.x0, px1 = r.x1, py0 = r.y0, py1 = r.y1;
  int s = 0;
  for (NearBond& n : others) {
    if (n.x == a || n.x == b || n.y == a || n.y == b) continue;
    if (n.x0 > px1 || n.x1 < px0 || n.y0 > py1 || n.y1 < py0) continue;
    if (!n.lengthened) {
      lengthened(c.atom(n.x), c.atom(n.y), 0.3, n.q);
      n.lengthened = true;
    }
    if (segmentsCross(p[0], p[1], p[2], p[3], n.q[0], n.q[1], n.q[2], n.q[3])) s += 30;
  }
  return s;
}

Box boxOf(const ChemicalData& c, const MolFragment* f) {
  Box b;
  for (int a : f->atoms) b.add(c.atom(a));
  for (const FragmentSatellite& s : f->satellites) b.add(c.atom(s.atom));
  // Bond ends are added too, since a bond may reach an atom that is in neither of the fragment's
  // lists.
  for (unsigned long bond : f->bonds) {
    int x, y;
    MolFragment::unpack_bond(bond, x, y);
    b.add(c.atom(x));
    b.add(c.atom(y));
  }
  return b;
}

// Fragments farther apart than a close pair (atoms under half a bond) or
// two lengthened bonds can reach score nothing: their pairwise tests are
// skipped. A screen of less than half a bond let pairs between 0.3 and
// 0.5 bonds go unscored, and the correction pass took them for clear.
static bool apart(const Box& a, const Box& b) {
  // The 0.6 covers 0.3 of lengthening on each of two bonds, the 0.01 leaves room for rounding.
  // This must not fall below the reaches in closeScore and scoredScore, or pairs that cost
  // something would be dropped.
  double reach = std::max(0.5 * bondLength(), 0.6) + 0.01;
  return a.x0 > b.x1 + reach || b.x0 > a.x1 + reach || a.y0 > b.y1 + reach || b.y0 > a.y1 + reach;
}

int Depictor::compare_frags(const MolFragment* f, const MolFragment* g) const {
  if (apart(boxOf(c, f), boxOf(c, g))) return 0;
  return compareClose(f, g);
}

namespace {

// Whether f is the fragment compareClose walks (the larger), g the one
// whose box it tests against.
bool walksFirst(const MolFragment* f, const MolFragment* g) {
  size_t nf = f->atoms.size() + f->satellites.size() + f->bonds.size();
  size_t ng = g->atoms.size() + g->satellites.size() + g->bonds.size();
  return nf >= ng;
}

// The score of compareClose with the smaller fragment's box known. The
// smaller fragment's bonds are met once for each bond of the larger one
// near its box: their boxes are read once, and each bond is lengthened
// the first time a bond of the larger one comes near it (check_bond's
// tests on the same values).
int closeScore(const Depictor& d, const ChemicalData& c, const MolFragment* big, const MolFragment* small,
               const Box& near) {
  // Atoms matter up to half a bond length, bonds up to 0.6, so the two kinds are screened with
  // different reaches.
  double closeReach = 0.5 * bondLength() + 0.01, bondReach = 0.6 + 0.01;
  auto within = [&](double x, double y, double r) {
    return x >= near.x0 - r && x <= near.x1 + r && y >= near.y0 - r && y <= near.y1 + r;
  };
  int s = 0;
  for (int a : big->atoms)
    if (within(c.atom(a).x, c.atom(a).y, closeReach)) s += d.check_atom(a, small);
  for (const FragmentSatellite& sat : big->satellites)
    if (within(c.atom(sat.atom).x, c.atom(sat.atom).y, closeReach)) s += d.check_atom(sat.atom, small);
  std::vector<NearBond>& others = d.w->nearBonds;
  // The smaller fragment's bonds are read when the first bond of the larger one comes near; often
  // none does and the reading is saved.
  bool othersRead = false;
  for (unsigned long bond : big->bonds) {
    int a, b;
    MolFragment::unpack_bond(bond, a, b);
    const S_KIV_AT& p = c.atom(a);
    const S_KIV_AT& q = c.atom(b);
    double x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x), y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
    if (x0 > near.x1 + bondReach || x1 < near.x0 - bondReach || y0 > near.y1 + bondReach || y1 < near.y0 - bondReach)
      continue;
    if (!othersRead) {
      d.readNearBonds(small);
      othersRead = true;
    }
    s += d.crossings(a, b, others);
  }
  return s;
}

}  // namespace

// The score is symmetric in the two fragments: the larger one is walked
// and only its atoms and bonds near the smaller one's box are tested.
int Depictor::compareClose(const MolFragment* f, const MolFragment* g) const {
  bool first = walksFirst(f, g);
  return closeScore(*this, c, first ? f : g, first ? g : f, boxOf(c, first ? g : f));
}

namespace {

// Reads fragment f's words into f->scored (the counts of its atoms,
// satellites and bonds, then each atom with the bits of its drawn
// position) and tells whether they differ from those held: everything the
// clash score reads of the fragment.
class ScoredReader {
public:
  ScoredReader(const ChemicalData& c, MolFragment* f) : c(c), w(f->scored) {
    // Three counts, then three words per point, and a bond has two points. Two atoms, one
    // satellite and one bond need 3 + 3 * (2 + 1 + 2) = 18 words.
    size_t size = 3 + 3 * (f->atoms.size() + f->satellites.size() + 2 * f->bonds.size());
    if (w.size() != size) {
      w.assign(size, 0);
      changed = true;
    }
    // The counts come first so that an atom passing from one list to another is noticed even if
    // the total size stays the same.
    put(uint32_t(f->atoms.size()));
    put(uint32_t(f->satellites.size()));
    put(uint32_t(f->bonds.size()));
    for (int a : f->atoms) point(a);
    for (const FragmentSatellite& s : f->satellites) point(s.atom);
    for (unsigned long bond : f->bonds) {
      int x, y;
      MolFragment::unpack_bond(bond, x, y);
      point(x);
      point(y);
    }
  }
  bool changed = false;

private:
  // Compares and overwrites in one pass, so after construction the fragment holds the new reading
  // whether or not it changed. A second reader on unmoved atoms reports no change.
  void put(uint32_t v) {
    uint32_t& h = w[k++];
    if (h != v) {
      h = v;
      changed = true;
    }
  }
  void point(int i) {
    const S_KIV_AT& a = c.atom(i);
    uint32_t x, y;
    std::memcpy(&x, &a.x, sizeof x);
    std::memcpy(&y, &a.y, sizeof y);
    put(uint32_t(i));
    put(x);
    put(y);
  }
  const ChemicalData& c;
  std::vector<uint32_t>& w;
  size_t k = 0;
};

// boxOf from the fragment's words just read: the same points in the same
// order.
Box boxOfScored(const std::vector<uint32_t>& w) {
  Box b;
  // Skips the three counts; each later group is an atom number followed by the bits of x and y.
  for (size_t k = 3; k + 2 < w.size(); k += 3) {
    float x, y;
    std::memcpy(&x, &w[k + 1], sizeof x);
    std::memcpy(&y, &w[k + 2], sizeof y);
    b.add(x, y);
  }
  return b;
}

// The fragment's reading laid out for the loops of scoredScore: the
// positions are those just read into f->scored.
void layOutScored(const ChemicalData& c, MolFragment* f) {
  f->scoredPoints.clear();
  for (int a : f->atoms) f->scoredPoints.push_back({a, c.atom(a).x, c.atom(a).y});
  for (const FragmentSatellite& s : f->satellites)
    f->scoredPoints.push_back({s.atom, c.atom(s.atom).x, c.atom(s.atom).y});
  f->scoredBonds.resize(f->bonds.size());
  // nearBond also discards the old lengthened ends, which is what makes lengthenedOnce work on the
  // new positions.
  for (size_t k = 0; k < f->bonds.size(); ++k) nearBond(c, f->bonds[k], f->scoredBonds[k]);
  f->scoredBox = boxOfScored(f->scored);
}

// The ends are computed from the atoms' current positions, so the record must have been laid out
// since they last moved. The pointer stays good while the list of records is not resized.
const double* lengthenedOnce(const ChemicalData& c, NearBond& n) {
  if (!n.lengthened) {
    lengthened(c.atom(n.x), c.atom(n.y), 0.3, n.q);
    n.lengthened = true;
  }
  return n.q;
}

// closeScore over the fragments' readings as laid out by layOutScored:
// the same tests on the same values, in loops over packed records.
int scoredScore(const ChemicalData& c, MolFragment* big, MolFragment* small) {
  // Both fragments need a current layout from layOutScored. They are not const because lengthened
  // bonds are stored in their records, where later pairs find them again.
  const Box& near = small->scoredBox;
  const double L = bondLength();
  const double closeReach = 0.5 * L + 0.01, bondReach = 0.6 + 0.01;
  const double close = 0.3 * L, nearer = 0.5 * L;
  auto within = [&](double x, double y, double r) {
    return x >= near.x0 - r && x <= near.x1 + r && y >= near.y0 - r && y <= near.y1 + r;
  };
  int s = 0;
  for (const MolFragment::ScoredPoint& a : big->scoredPoints) {
    if (!within(a.x, a.y, closeReach)) continue;
    // As check_atom.
    for (const MolFragment::ScoredPoint& b : small->scoredPoints) {
      if (b.atom == a.atom) continue;
      double dx = b.x - a.x, dy = b.y - a.y;
      const double d2 = dx * dx + dy * dy;
      if (d2 < close * close) s += 300;
      else if (d2 < nearer * nearer) s += 10;
    }
  }
  for (NearBond& e : big->scoredBonds) {
    if (e.x0 > near.x1 + bondReach || e.x1 < near.x0 - bondReach || e.y0 > near.y1 + bondReach ||
        e.y1 < near.y0 - bondReach)
      continue;
    // As check_bond.
    const double* p = lengthenedOnce(c, e);
    // The same box as reachOf builds, so the screening lets through the same bonds as check_bond.
    const double reach = 0.3 + 1e-6;
    const double px0 = std::min(p[0], p[2]) - reach, px1 = std::max(p[0], p[2]) + reach;
    const double py0 = std::min(p[1], p[3]) - reach, py1 = std::max(p[1], p[3]) + reach;
    for (NearBond& n : small->scoredBonds) {
      if (n.x == e.x || n.x == e.y || n.y == e.x || n.y == e.y) continue;
      if (n.x0 > px1 || n.x1 < px0 || n.y0 > py1 || n.y1 < py0) continue;
      const double* q = lengthenedOnce(c, n);
      if (segmentsCross(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3])) s += 30;
    }
  }
  return s;
}

}  // namespace

// The layout search scores tree after tree that differ in the fragments
// one step moved: each fragment's reading is compared with the last, and
// the pairs of fragments that kept theirs take the score they had.
int Depictor::evaluate_tree(const std::vector<MolFragment*>& list, size_t n) const {
  // Scores the first n fragments, which lets build_nice_form judge a layout finished down to one
  // level.
  n = std::min(n, list.size());
  // The close distances scale with the bond length, so a new length discards all the held pair
  // scores.
  if (scoredBondLength != bondLength()) {
    scoredBondLength = bondLength();
    pairScores.assign(pairScores.size(), PairScore());
  }
  for (size_t i = 0; i < n; ++i) {
    MolFragment* f = list[i];
    // The reader has to stand first in the condition: it is what updates f->scored, and behind the
    // other test it could be passed over. A fragment without a slot is laid out even if its words
    // did not change.
    if (ScoredReader(c, f).changed || f->scoreSlot < 0) {
      // A new version makes every held score involving this fragment out of date without touching
      // the table.
      ++f->scoredVersion;
      layOutScored(c, f);
    }
    if (f->scoreSlot < 0) f->scoreSlot = slotsUsed++;
  }
  if (slotsUsed > slotRoom) {
    // The table is a square stored row by row, so a new width shifts the entries and they are
    // copied cell by cell. Going from 4 slots to a fifth gives max(8, 13) = 13, and the pair (1,
    // 2) moves from index 6 to index 15.
    int room = std::max(2 * slotRoom, slotsUsed + 8);
    std::vector<PairScore> grown(size_t(room) * size_t(room));
    for (int i = 0; i < slotRoom; ++i)
      for (int k = 0; k < slotRoom; ++k)
        grown[size_t(i) * size_t(room) + size_t(k)] = pairScores[size_t(i) * size_t(slotRoom) + size_t(k)];
    pairScores.swap(grown);
    slotRoom = room;
  }
  int s = 0;
  for (size_t i = 0; i < n; ++i)
    for (size_t k = i + 1; k < n; ++k) {
      MolFragment* f = list[i];
      MolFragment* g = list[k];
      PairScore& known = pairScores[size_t(f->scoreSlot) * size_t(slotRoom) + size_t(g->scoreSlot)];
      // A held score counts if both fragments still have the versions it was computed for. The
      // cell depends on the order of the pair, so the same two fragments listed the other way
      // round have an entry of their own.
      if (known.first != f->scoredVersion || known.second != g->scoredVersion) {
        int score = 0;
        if (!apart(f->scoredBox, g->scoredBox))
          score = walksFirst(f, g) ? scoredScore(c, f, g) : scoredScore(c, g, f);
        known.first = f->scoredVersion;
        known.second = g->scoredVersion;
        known.score = score;
      }
      s += known.score;
    }
  return s;
}

int Depictor::check_frag(const MolFragment* f, const std::vector<MolFragment*>& list) const {
  std::vector<Box> boxes;
  return check_frag(f, list, boxes);
}

// boxes, if given, must run parallel to list and match the present positions. A list of any other
// length, such as the empty one passed by the shorter overload, makes the boxes be computed here.
int Depictor::check_frag(const MolFragment* f, const std::vector<MolFragment*>& list,
                         const std::vector<Box>& boxes) const {
  const bool known = boxes.size() == list.size();
  Box bf = boxOf(c, f);
  int s = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    const MolFragment* g = list[k];
    if (g == f) continue;
    const Box bg = known ? boxes[k] : boxOf(c, g);
    if (apart(bf, bg)) continue;
    // The box handed over has to belong to the smaller fragment, the one that is not walked.
    s += walksFirst(f, g) ? closeScore(*this, c, f, g, bg) : closeScore(*this, c, g, f, bf);
  }
  return s;
}

// ---- search

bool Depictor::point_next_state(DirectionList* p) {
  // Steps to the next assignment of different directions to the children, like an odometer whose
  // last child turns fastest. With two children and three directions, (0,1) is followed by (0,2),
  // (1,0), (1,2), (2,0) and (2,1); the call after that returns false and leaves both at -1.
  size_t n = p->children.size();
  int nd = int(p->directions.size());
  if (n == 0) return false;
  if (p->assignment.size() < n) p->assignment.resize(n, -1);
  size_t ci = p->assignment.empty() ? 0 : n - 1;
  bool increment = true;
  for (int guard = 0; guard < 100000; ++guard) {
    int v = increment ? p->assignment[ci] + 1 : std::max(p->assignment[ci], 0);
    for (;;) {
      bool used = false;
      for (size_t j = 0; j < ci; ++j) used = used || p->assignment[j] == v;
      // Directions held by earlier children are passed over. Later children need no check, as they
      // choose after this one.
      if (!used || v >= nd) break;
      ++v;
    }
    if (v < nd) {
      p->assignment[ci] = v;
      MolFragment* child = p->children[ci];
      child->angle = absoluteAngle(p, p->directions[size_t(v)]);
      // Turning a child carries along everything attached below it.
      reinit_subtree(child);
      if (ci + 1 == n) return true;
      ++ci;
      increment = false;
    } else {
      // This child has run out of directions: it gives up its own and the child before it moves
      // on.
      p->assignment[ci] = -1;
      if (ci == 0) return false;
      --ci;
      increment = true;
    }
  }
  return false;
}

bool Depictor::reset_state(DirectionList* p) {
  p->assignment.clear();
  return point_next_state(p);
}

// Redraws f and all that hangs on it after its angle or state changed. Parents are redrawn before
// children, because a child's angle is measured from a bond of the parent in its new position.
void Depictor::reinit_subtree(MolFragment* f) {
  rebuild_fragment(f);
  f->clear_mask(c, kPlaced);
  for (DirectionList* p : f->points) {
    // Asks build_nice_form to restart this point's enumeration when it next reaches the level
    // below.
    p->needsReset = true;
    for (size_t i = 0; i < p->children.size(); ++i) {
      MolFragment* child = p->children[i];
      if (i < p->assignment.size() && p->assignment[i] >= 0 && p->assignment[i] < int(p->directions.size()))
        child->angle = absoluteAngle(p, p->directions[size_t(p->assignment[i])]);
      reinit_subtree(child);
    }
  }
}

void Depictor::save_tree_state(const std::vector<MolFragment*>& list, std::vector<int>& iv,
                               std::vector<double>& dv) const {
  iv.clear();
  dv.clear();
  // The first fragment is left out here and in restore_tree_state alike. One entry goes to each
  // fragment and one to each of its satellites, so iv and dv stay the same length.
  for (size_t i = 1; i < list.size(); ++i) {
    iv.push_back(list[i]->state);
    dv.push_back(list[i]->angle);
    for (const FragmentSatellite& s : list[i]->satellites) {
      iv.push_back(s.refAtom);
      dv.push_back(s.angle);
    }
  }
}

void Depictor::restore_tree_state(std::vector<MolFragment*>& list, const std::vector<int>& iv,
                                  const std::vector<double>& dv) {
  if (list.size() < 2) return;
  size_t k = 0;
  // Reads the entries in the order they were saved, so list must have the same order and the same
  // satellites as then. The points' assignments are not restored; the angles alone carry the
  // layout.
  for (size_t i = 1; i < list.size() && k < iv.size(); ++i) {
    list[i]->state = iv[k];
    list[i]->angle = dv[k];
    ++k;
    for (FragmentSatellite& s : list[i]->satellites) {
      if (k >= iv.size()) break;
      s.refAtom = iv[k];
      s.angle = dv[k];
      ++k;
    }
  }
  // Positions are rebuilt after all states and angles are back, the first fragment included.
  for (size_t i = 0; i < list.size(); ++i) rebuild_fragment(list[i]);
}

bool Depictor::build_nice_form(std::vector<MolFragment*>& list, size_t a, size_t b, int level, std::vector<int>& iv,
                               std::vector<double>& dv, int& best) {
  // The fragments a to e form this level, and the points b to g are those they hang on. Both lists
  // must be sorted by level, as the ranges are found by walking forward. True is returned for a
  // layout without clashes; otherwise best, iv and dv hold the best complete one found, which is
  // not necessarily the one left drawn.
  size_t e = a;
  while (e < list.size() && list[e]->level <= level) ++e;
  size_t g = b;
  while (g < points.size() && points[g]->parent->level < level) ++g;
  if (a >= e || b >= g) return false;
  for (size_t i = b; i < g; ++i)
    if (points[i]->needsReset) {
      points[i]->needsReset = false;
      reset_state(points[i]);
    }
  // Best partial score that was followed deeper in this call. A partial layout is pursued if it is
  // free of clashes or beats both this and the best complete one: with 30 here and 60 in best, 0
  // and 10 are followed, 30 is not.
  int localBest = 10000000;
  for (;;) {
    for (size_t i = a; i < e; ++i)
      if (list[i]->needsRebuild) rebuild_fragment(list[i]);
    for (;;) {
      int score = evaluate_tree(list, e);
      if (e == list.size()) {
        if (score == 0) {
          best = 0;
          return true;
        }
        if (score < best) {
          best = score;
          save_tree_state(list, iv, dv);
        }
      } else if (score == 0 || (score < localBest && score < best)) {
        if (build_nice_form(list, e, g, level + 1, iv, dv, best)) return true;
        localBest = score;
      }
      // Steps the mirror states like an odometer: the first fragment with a state left advances,
      // and those before it return to their start state. Two fragments with two states each pass
      // through four combinations before carry stays true.
      bool carry = true;
      for (size_t i = a; i < e && carry; ++i) {
        MolFragment* f = list[i];
        if (f->type == FRAG_ATOM) continue;
        if (f->next_state()) {
          reinit_subtree(f);
          carry = false;
        } else {
          f->state = f->startState;
          reinit_subtree(f);
        }
      }
      // Every level shares this count, so when a deeper call gives up the callers stop at their
      // own next check.
      if (steps >= kStepBudget) return false;
      ++steps;
      if (carry) break;
    }
    // When the mirror states are used up, the first point with another assignment moves on and the
    // exhausted ones before it start over. If none is left, this level is done.
    size_t i = b;
    while (i < g && !point_next_state(points[i])) {
      reset_state(points[i]);
      ++i;
    }
    if (i == g) return false;
  }
}

}  // namespace depict
