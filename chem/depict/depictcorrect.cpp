// The depiction's correction passes: fragments still clashing after the
// search, smallest first, are swung about their base atoms with everything
// hanging below them until the clash goes or the trial angles run out; and
// where two atoms not bonded stay closer than half a bond, one side of a
// chain bond on the path between them is mirrored in the bond's line,
// which keeps every bond angle. Also the whole-chemical turns: orientation
// to fit a box, and a turn about a centre.
#include <algorithm>
#include <cmath>

#include "chem/depict/depictlayout.h"

namespace depict {

void Depictor::rotate_subtree(double cx, double cy, double a, MolFragment* f, const std::vector<MolFragment*>& list) {
  f->set_mask(c, kVisited);
  for (MolFragment* g : list)
    if (g->parent == f && g != f) rotate_subtree(cx, cy, a, g, list);
  rotate_group(f, cx, cy, a, kVisited);
}

void Depictor::post_placing(std::vector<MolFragment*>& list) {
  struct Mover {
    MolFragment* f;
    int size;
    int score;
  };
  std::vector<Mover> movers;
  auto sizeOf = [](const MolFragment* f) { return int(f->atoms.size() + f->satellites.size()); };
  for (MolFragment* f : list) {
    int s = check_frag(f, list);
    if (s <= 0) continue;
    MolFragment* m = f;
    if (f->type == FRAG_ATOM && f->parent && f->parent->type == FRAG_CHAIN && f->parent != list[0]) m = f->parent;
    movers.push_back({m, sizeOf(m), s});
  }
  // Satellites of a parent that moves with its children become movers of
  // their own; they go back to their parent when the pass ends.
  struct Made {
    MolFragment* f;
    MolFragment* parent;
    FragmentSatellite sat;
  };
  std::vector<Made> made;
  for (size_t i = 0; i < movers.size();) {
    MolFragment* mi = movers[i].f;
    MolFragment* P = nullptr;
    size_t pIndex = 0;
    for (size_t j = i + 1; j < movers.size() && !P; ++j) {
      if (mi->parent && movers[j].f == mi->parent) {
        P = mi->parent;
        pIndex = j;
      } else if (movers[j].f->parent == mi) {
        P = mi;
        pIndex = i;
      }
    }
    if (!P) {
      ++i;
      continue;
    }
    std::vector<FragmentSatellite> keep;
    for (const FragmentSatellite& s : P->satellites) {
      int score = 0;
      for (const MolFragment* g : list) score += check_atom(s.atom, g) + check_bond(s.atom, s.baseAtom, g);
      if (score <= 0) {
        keep.push_back(s);
        continue;
      }
      MolFragment* leaf = new MolFragment;
      leaf->type = FRAG_ATOM;
      leaf->firstAtom = s.atom;
      leaf->baseAtom = s.baseAtom;
      leaf->parent = P;
      leaf->level = P->level + 1;
      leaf->atoms.assign(1, s.atom);
      leaf->needsRebuild = true;
      make_bond_list(leaf);
      leaf->mpoint(c);
      made.push_back({leaf, P, s});
      list.push_back(leaf);
      movers.push_back({leaf, 1, score});
    }
    P->satellites = keep;
    movers.erase(movers.begin() + long(pIndex));
    if (pIndex < i) --i;
  }
  // The boxes of the fragments, kept for those a swing leaves where they
  // are: a swing moves the mover's subtree only.
  std::vector<Box> boxes(list.size());
  for (size_t k = 0; k < list.size(); ++k) boxes[k] = boxOf(c, list[k]);
  std::vector<size_t> subtree;
  auto reboxSubtree = [&] {
    for (size_t k : subtree) boxes[k] = boxOf(c, list[k]);
  };
  for (long d = 0; d < long(movers.size()); ++d) {
    for (size_t i = size_t(d); i + 1 < movers.size(); ++i)
      for (size_t j = movers.size() - 1; j > i; --j)
        if (movers[j].size < movers[j - 1].size) std::swap(movers[j], movers[j - 1]);
    Mover& m = movers[size_t(d)];
    MolFragment* f = m.f;
    subtree.clear();
    for (size_t k = 0; k < list.size(); ++k) {
      const MolFragment* g = list[k];
      while (g && g != f) g = g->parent;
      if (g) subtree.push_back(k);
    }
    double bx = at(f->baseAtom).x, by = at(f->baseAtom).y;
    bool aroundRing = f->type == FRAG_ATOM && f->parent &&
                      (f->parent->type == FRAG_RING || f->parent->type == FRAG_RING_SYSTEM);
    // A leaf on a ring swings at most 30 degrees either way: further, it
    // would fold onto a ring bond (under 90 degrees from it).
    int trials = aroundRing ? 7 : 72;
    double step = aroundRing ? kPi / 18 : kPi / 36;
    f->mpoint(c);
    double remembered = angleOf(f->centerX - bx, f->centerY - by);
    for (int t = 0; t < trials; ++t) {
      double turn = (t % 2 == 1 ? 1 : -1) * t * step;
      rotate_subtree(bx, by, turn, f, list);
      f->mpoint(c);
      reboxSubtree();
      int s = check_frag(f, list, boxes);
      if (s < m.score) {
        m.score = s;
        remembered = angleOf(f->centerX - bx, f->centerY - by);
        if (s == 0) break;
      }
    }
    f->mpoint(c);
    double now = angleOf(f->centerX - bx, f->centerY - by);
    rotate_subtree(bx, by, remembered - now, f, list);
    f->mpoint(c);
    reboxSubtree();
    for (long i = 0; i < long(movers.size());) {
      int s = check_frag(movers[size_t(i)].f, list, boxes);
      if (s == 0) {
        movers.erase(movers.begin() + i);
        if (i <= d) --d;
      } else {
        movers[size_t(i)].score = s;
        ++i;
      }
    }
  }
  for (const Made& m : made) {
    FragmentSatellite s = m.sat;
    s.refAtom = -1;  // keeps its corrected place; moves with its parent
    m.parent->satellites.push_back(s);
    list.erase(std::find(list.begin(), list.end(), m.f));
    delete m.f;
  }
}

// ---- flips about chain bonds

namespace {

// Sorts the points (x, index) by x and calls near(i, j) with the indexes of
// every two of them less than reach apart in x, in the sweep's order,
// until it returns true; true when one did.
template <class Near>
bool sweepInX(std::vector<std::pair<float, int>>& byX, double reach, Near near) {
  std::sort(byX.begin(), byX.end());
  for (size_t i = 0; i < byX.size(); ++i)
    for (size_t j = i + 1; j < byX.size() && double(byX[j].first) - byX[i].first < reach; ++j)
      if (near(byX[i].second, byX[j].second)) return true;
  return false;
}

// The drawing of one component as the flips see it: its atoms, which of
// them may move (not those of a kept group), its bonds, and the cost of
// what reads badly in it: two atoms not bonded closer than half a bond
// (more under 0.3 bonds, where they read as one) and two bonds that cross.
class FlipArea {
public:
  FlipArea(ChemicalData& c, const std::vector<int>& atoms, const std::vector<unsigned char>& moves);
  void run();

private:
  struct Edge {
    int a, b;
    bool flippable;  // a single bond in no ring: the drawing's sides of it part
  };
  // Work left, in pair and crossing tests: the flips of a large drawing
  // with many close pairs stop there, keeping what they bettered.
  long work = 300000;
  ChemicalData& c;
  std::vector<int> atoms;
  std::vector<int> slot;                 // atom -> place in atoms, -1 outside
  std::vector<unsigned char> movable;    // by atom
  std::vector<Edge> edges;
  // The bonds at each atom: (neighbour, edge) pairs from aroundFrom[slot]
  // to aroundFrom[slot + 1].
  std::vector<std::pair<int, int>> around;
  std::vector<int> aroundFrom;
  std::vector<unsigned char> inSide;     // by atom: on the side being flipped
  std::vector<unsigned char> seen;       // by slot: scratch of sideOf
  std::vector<float> keptX, keptY;       // the side's place before a trial
  std::vector<int> sideEdges, nearAtoms, nearEdges;  // scratch of costAcross
  std::vector<std::pair<float, int>> byX;            // scratch of closePairs
  std::vector<std::pair<int, int>> slots;
  mutable std::vector<int> via, queue;               // scratch of pathOf
  std::vector<int> one, two;                         // scratch of flipGain
  double close2 = 0, near2 = 0;

  // The bonds at atom i.
  const std::pair<int, int>* aroundBegin(int i) const { return around.data() + aroundFrom[size_t(slot[size_t(i)])]; }
  const std::pair<int, int>* aroundEnd(int i) const { return around.data() + aroundFrom[size_t(slot[size_t(i)]) + 1]; }
  bool bonded(int i, int j) const;
  int pairCost(int i, int j) const;
  int crossCost(const Edge& e, const Edge& g) const;
  void closePairs(std::vector<std::pair<int, int>>& pairs, size_t most);
  bool pathOf(int from, int to, std::vector<int>& path) const;
  bool sideOf(int edge, int from, std::vector<int>& side);
  int costAcross(const std::vector<int>& side);
  void reflect(const std::vector<int>& side, int a, int b);
  int flipGain(int edge, std::vector<int>& best);
};

FlipArea::FlipArea(ChemicalData& chem, const std::vector<int>& all, const std::vector<unsigned char>& moves)
    : c(chem) {
  const int n = c.nAtoms();
  slot.assign(size_t(n), -1);
  movable.assign(size_t(n), 0);
  inSide.assign(size_t(n), 0);
  for (size_t k = 0; k < all.size(); ++k) {
    const int a = all[k];
    if (slot[size_t(a)] >= 0) continue;
    slot[size_t(a)] = int(atoms.size());
    atoms.push_back(a);
    movable[size_t(a)] = moves[k];
  }
  seen.assign(atoms.size(), 0);
  aroundFrom.assign(atoms.size() + 1, 0);
  for (int k = 0; k < c.nBonds(); ++k) {
    const S_BO& b = c.bond(k);
    if (slot[b.atomA] < 0 || slot[b.atomB] < 0) continue;
    edges.push_back({b.atomA, b.atomB, b.type == BT_SINGLE && !b.inRing});
    ++aroundFrom[size_t(slot[b.atomA]) + 1];
    ++aroundFrom[size_t(slot[b.atomB]) + 1];
  }
  for (size_t k = 0; k < atoms.size(); ++k) aroundFrom[k + 1] += aroundFrom[k];
  around.resize(size_t(aroundFrom.back()));
  std::vector<int> fill(aroundFrom.begin(), aroundFrom.end() - 1);
  for (size_t e = 0; e < edges.size(); ++e) {
    around[size_t(fill[size_t(slot[size_t(edges[e].a)])]++)] = {edges[e].b, int(e)};
    around[size_t(fill[size_t(slot[size_t(edges[e].b)])]++)] = {edges[e].a, int(e)};
  }
  const double L = bondLength();
  close2 = 0.09 * L * L;
  near2 = 0.25 * L * L;
}

bool FlipArea::bonded(int i, int j) const {
  for (const auto* nb = aroundBegin(i); nb != aroundEnd(i); ++nb)
    if (nb->first == j) return true;
  return false;
}

int FlipArea::pairCost(int i, int j) const {
  const double dx = double(c.atom(i).x) - c.atom(j).x, dy = double(c.atom(i).y) - c.atom(j).y;
  const double d2 = dx * dx + dy * dy;
  if (d2 >= near2 || bonded(i, j)) return 0;
  return d2 < close2 ? 1000 : 100;
}

int FlipArea::crossCost(const Edge& e, const Edge& g) const {
  if (e.a == g.a || e.a == g.b || e.b == g.a || e.b == g.b) return 0;
  const S_KIV_AT &p = c.atom(e.a), &q = c.atom(e.b), &u = c.atom(g.a), &v = c.atom(g.b);
  // Bonds whose boxes are apart do not cross.
  if (std::max(p.x, q.x) < std::min(u.x, v.x) || std::max(u.x, v.x) < std::min(p.x, q.x) ||
      std::max(p.y, q.y) < std::min(u.y, v.y) || std::max(u.y, v.y) < std::min(p.y, q.y))
    return 0;
  return segmentsCross(p.x, p.y, q.x, q.y, u.x, u.y, v.x, v.y) ? 1000 : 0;
}

// The first close pairs (at most `most`, in the order of the atoms' places)
// with an atom that may move, found by a sweep in the order of x.
void FlipArea::closePairs(std::vector<std::pair<int, int>>& pairs, size_t most) {
  byX.resize(atoms.size());
  for (size_t k = 0; k < atoms.size(); ++k) byX[k] = {c.atom(atoms[k]).x, int(k)};
  slots.clear();
  sweepInX(byX, std::sqrt(near2), [&](int i, int j) {
    const int x = std::min(i, j), y = std::max(i, j);
    const int p = atoms[size_t(x)], q = atoms[size_t(y)];
    if ((movable[size_t(p)] || movable[size_t(q)]) && pairCost(p, q)) slots.push_back({x, y});
    return false;
  });
  work -= long(atoms.size() + slots.size());
  std::sort(slots.begin(), slots.end());
  if (slots.size() > most) slots.resize(most);
  pairs.clear();
  for (const auto& s : slots) pairs.push_back({atoms[size_t(s.first)], atoms[size_t(s.second)]});
}

// The edges of a shortest path between two atoms of the component.
bool FlipArea::pathOf(int from, int to, std::vector<int>& path) const {
  via.assign(atoms.size(), -2);  // edge reaching the slot; -1 at the start
  queue.assign(1, from);
  via[size_t(slot[size_t(from)])] = -1;
  for (size_t k = 0; k < queue.size() && via[size_t(slot[size_t(to)])] == -2; ++k)
    for (const auto* nb = aroundBegin(queue[k]); nb != aroundEnd(queue[k]); ++nb)
      if (via[size_t(slot[size_t(nb->first)])] == -2) {
        via[size_t(slot[size_t(nb->first)])] = nb->second;
        queue.push_back(nb->first);
      }
  path.clear();
  if (via[size_t(slot[size_t(to)])] == -2) return false;
  for (int at = to; at != from;) {
    const int e = via[size_t(slot[size_t(at)])];
    path.push_back(e);
    at = edges[size_t(e)].a == at ? edges[size_t(e)].b : edges[size_t(e)].a;
  }
  return true;
}

// The atoms reached from `from` without crossing edge; false when the
// edge's other atom is reached too (the edge closes a cycle) or a kept
// atom is.
bool FlipArea::sideOf(int edge, int from, std::vector<int>& side) {
  const Edge& e = edges[size_t(edge)];
  const int other = e.a == from ? e.b : e.a;
  side.assign(1, from);
  seen[size_t(slot[size_t(from)])] = 1;
  bool parts = true;
  for (size_t k = 0; k < side.size() && parts; ++k) {
    parts = movable[size_t(side[k])] != 0;
    for (const auto* nb = aroundBegin(side[k]); nb != aroundEnd(side[k]); ++nb) {
      if (nb->second == edge) continue;
      if (nb->first == other) parts = false;
      if (!seen[size_t(slot[size_t(nb->first)])]) {
        seen[size_t(slot[size_t(nb->first)])] = 1;
        side.push_back(nb->first);
      }
    }
  }
  for (int m : side) seen[size_t(slot[size_t(m)])] = 0;
  return parts;
}

// The cost between the side and the rest: pairs and crossings within the
// side, or within the rest, are the same after a flip. Only the atoms and
// bonds of the rest near the box of the side's bonds can add to it.
int FlipArea::costAcross(const std::vector<int>& side) {
  Box box;
  sideEdges.clear();
  for (size_t k = 0; k < edges.size(); ++k) {
    const Edge& e = edges[k];
    if (!inSide[size_t(e.a)] && !inSide[size_t(e.b)]) continue;
    sideEdges.push_back(int(k));
    box.add(c.atom(e.a));
    box.add(c.atom(e.b));
  }
  for (int m : side) box.add(c.atom(m));
  const double reach = std::sqrt(near2);
  auto within = [&](const S_KIV_AT& a, double r) {
    return a.x >= box.x0 - r && a.x <= box.x1 + r && a.y >= box.y0 - r && a.y <= box.y1 + r;
  };
  nearAtoms.clear();
  for (int o : atoms)
    if (!inSide[size_t(o)] && within(c.atom(o), reach)) nearAtoms.push_back(o);
  nearEdges.clear();
  for (size_t k = 0; k < edges.size(); ++k) {
    const Edge& g = edges[k];
    if (inSide[size_t(g.a)] || inSide[size_t(g.b)]) continue;
    const S_KIV_AT &u = c.atom(g.a), &v = c.atom(g.b);
    if (std::max(u.x, v.x) < box.x0 || std::min(u.x, v.x) > box.x1 || std::max(u.y, v.y) < box.y0 ||
        std::min(u.y, v.y) > box.y1)
      continue;
    nearEdges.push_back(int(k));
  }
  int s = 0;
  for (int m : side)
    for (int o : nearAtoms) s += pairCost(m, o);
  for (int e : sideEdges)
    for (int g : nearEdges) s += crossCost(edges[size_t(e)], edges[size_t(g)]);
  work -= long(atoms.size() + 2 * edges.size() + side.size() * nearAtoms.size() +
               sideEdges.size() * nearEdges.size());
  return s;
}

// Mirrors the side's atoms in the line through atoms a and b.
void FlipArea::reflect(const std::vector<int>& side, int a, int b) {
  const double ax = c.atom(a).x, ay = c.atom(a).y;
  double ux = double(c.atom(b).x) - ax, uy = double(c.atom(b).y) - ay;
  const double r = std::sqrt(ux * ux + uy * uy);
  if (r <= 0) return;
  ux /= r;
  uy /= r;
  for (int m : side) {
    const double px = c.atom(m).x - ax, py = c.atom(m).y - ay, t = px * ux + py * uy;
    c.atom(m).x = float(ax + 2 * t * ux - px);
    c.atom(m).y = float(ay + 2 * t * uy - py);
  }
}

// How much the cost falls when the smaller side of the edge that may move
// is mirrored in the edge's line (0 when it does not); that side in best.
// A mirror keeps every bond angle and length of the drawing.
int FlipArea::flipGain(int edge, std::vector<int>& best) {
  const Edge& e = edges[size_t(edge)];
  const bool first = sideOf(edge, e.b, one), second = sideOf(edge, e.a, two);
  work -= long(one.size() + two.size());
  if (!first && !second) return 0;
  std::vector<int>& side = first && (!second || one.size() <= two.size()) ? one : two;
  for (int m : side) inSide[size_t(m)] = 1;
  keptX.clear();
  keptY.clear();
  for (int m : side) keptX.push_back(c.atom(m).x), keptY.push_back(c.atom(m).y);
  const int before = costAcross(side);
  reflect(side, e.a, e.b);
  const int after = costAcross(side);
  for (size_t k = 0; k < side.size(); ++k) c.atom(side[k]).x = keptX[k], c.atom(side[k]).y = keptY[k];
  for (int m : side) inSide[size_t(m)] = 0;
  if (after >= before) return 0;
  best.swap(side);
  return before - after;
}

// Each round takes the close pairs in turn and mirrors, of the chain bonds
// on the shortest path between the two atoms, the side that lowers the
// cost most; the rounds end when no close pair is left, no mirror helps
// or the work runs out.
void FlipArea::run() {
  const size_t kPairsPerRound = 4;
  const int kRounds = 24;
  std::vector<std::pair<int, int>> pairs;
  std::vector<int> side, trial, path;
  for (int round = 0; round < kRounds && work > 0; ++round) {
    int gain = 0, edge = -1;
    closePairs(pairs, kPairsPerRound);
    for (size_t k = 0; k < pairs.size() && gain == 0 && work > 0; ++k) {
      if (!pathOf(pairs[k].first, pairs[k].second, path)) continue;
      for (int e : path) {
        if (!edges[size_t(e)].flippable || work <= 0) continue;
        const int g = flipGain(e, trial);
        if (g > gain) {
          gain = g;
          edge = e;
          side.swap(trial);
        }
      }
    }
    if (edge < 0) return;
    reflect(side, edges[size_t(edge)].a, edges[size_t(edge)].b);
  }
}

}  // namespace

void Depictor::flip_close_sides(const std::vector<MolFragment*>& list) {
  std::vector<int>& all = w->flipAtoms;
  std::vector<unsigned char>& moves = w->flipMoves;
  all.clear();
  moves.clear();
  for (const MolFragment* f : list) {
    all.insert(all.end(), f->atoms.begin(), f->atoms.end());
    for (const FragmentSatellite& s : f->satellites) all.push_back(s.atom);
    moves.resize(all.size(), f->type != FRAG_FIXED);
  }
  // Most drawings have no close pair: they are passed over before the
  // flips' records are made, by a sweep of the points in the order of x
  // that tests only those less than half a bond apart in x.
  std::vector<std::pair<float, int>>& byX = w->byX;
  byX.resize(all.size());
  for (size_t k = 0; k < all.size(); ++k) byX[k] = {at(all[k]).x, int(k)};
  const double reach = 0.5 * bondLength(), near2 = reach * reach;
  const bool any = sweepInX(byX, reach, [&](int i, int j) {
    const size_t a = size_t(i), b = size_t(j);
    const double dx = double(at(all[a]).x) - at(all[b]).x, dy = double(at(all[a]).y) - at(all[b]).y;
    return dx * dx + dy * dy < near2 && (moves[a] || moves[b]) && !bonded(all[a], all[b]);
  });
  if (any) FlipArea(c, all, moves).run();
}

}  // namespace depict

void ChemicalData::rotate_all(double cx, double cy, double a) {
  translate(-cx, -cy, 0, false);
  applyMtx(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0, false);
  translate(cx, cy, 0, false);
}

void ChemicalData::orient_by_ratio(double W, double H) {
  int n = nAtoms();
  if (n == 0) return;
  double cx = 0, cy = 0;
  for (int i = 0; i < n; ++i) {
    cx += atom(i).x;
    cy += atom(i).y;
  }
  cx /= n;
  cy /= n;
  int best = 0;
  bool quarter = false;
  double bestFit = -1;
  for (int i = 0; i < 4; ++i) {
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int k = 0; k < n; ++k) {
      minX = std::min(minX, atom(k).x);
      maxX = std::max(maxX, atom(k).x);
      minY = std::min(minY, atom(k).y);
      maxY = std::max(maxY, atom(k).y);
    }
    double w = std::fabs(double(maxX) - minX), h = std::fabs(double(maxY) - minY);
    double plain = std::min(w > 0 ? W / w : 1e300, h > 0 ? H / h : 1e300);
    double turned = std::min(h > 0 ? W / h : 1e300, w > 0 ? H / w : 1e300);
    double fit = std::max(plain, turned);
    if (fit > bestFit) {
      bestFit = fit;
      best = i;
      quarter = turned >= plain;
    }
    rotate_all(cx, cy, depict::kPi / 12);
  }
  rotate_all(cx, cy, (best - 4) * depict::kPi / 12);
  if (quarter) rotate_all(cx, cy, depict::kPi / 2);
  calcBoundaries(false);
}
