// The depiction's fragment tree: ring systems, chains and single atoms cut
// from a component and grown breadth first from the root, terminal atoms
// merged into their parents as satellites, the branch points where
// children hang, and the placement of one fragment from its base atom, its
// direction and its mirror state.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chem/depict/depictlayout.h"

namespace depict {

// A ring is chosen only when it holds both base and first, so a chain that reaches a ring stops on
// the ring atom, and the ring is cut later as a child whose base is that shared atom. The new
// fragment's atoms leave here marked kPlaced, which keeps build_tree_frag from cutting them again.
MolFragment* Depictor::create_fragment(int base, int first) {
  MolFragment* f = newFragment();
  f->baseAtom = base;
  f->firstAtom = first;
  int ringIndex = -1;
  for (int r = 0; r < c.rings.size() && ringIndex < 0; ++r)
    if (ringHolds(r, first) && ringHolds(r, base)) ringIndex = r;
  if (ringIndex < 0) {
    std::vector<int>& chain = f->atoms;
    best_of_chains(first, 0, chain);
    if (chain.empty()) chain.push_back(first);
    // A whole component of two atoms counts as FRAG_ATOM: rebuild_fragment moves its first atom
    // and leaves the second where it is. A two-atom piece hanging from another fragment has base
    // != first and stays a chain.
    f->type = chain.size() == 1 || (chain.size() == 2 && base == first) ? FRAG_ATOM : FRAG_CHAIN;
  } else {
    init_ring_system(ringIndex, f->rings, f->atoms);
    if (f->rings.size() > 1) {
      f->type = FRAG_RING_SYSTEM;
      std::vector<int>& match = w->match;
      // The result is an index into templates, negative when none fits; match lists positions in
      // f->rings, which become ring numbers in ringOrder.
      int t = templates && templates->size() ? has_sly_rings(f->rings, match) : -1;
      if (t >= 0) {
        f->type = FRAG_TEMPLATE;
        f->pattern = &(*templates)[t];
        f->ringOrder.clear();
        for (int k : match) f->ringOrder.push_back(f->rings[k]);
        // Without an atom mapping the template cannot be used, so everything set for it is taken
        // back and the fragment is laid out as a plain ring system.
        if (!build_atoms_relation(f)) {
          f->type = FRAG_RING_SYSTEM;
          f->pattern = nullptr;
          f->ringOrder.clear();
          f->atomMap.clear();
        }
      }
    } else {
      int size = ringSize(ringIndex);
      // For a big ring the type is the ring size itself, so 12 means a 12-membered ring; sizes
      // such as 9 or 17 fall to FRAG_RING.
      f->type = isBigRing(size) ? size : FRAG_RING;
    }
  }
  // best_of_chains leaves its visited marks on every branch it tried, also those not chosen; they
  // must go before the next search.
  for (int i = 0; i < c.nAtoms(); ++i) at(i).flags &= ~kVisited;
  for (int a : f->atoms) at(a).flags |= kPlaced;
  f->mpoint(c);
  make_bond_list(f);
  return f;
}

// The deepest path through unplaced acyclic atoms, ending on the first ring
// atom it meets; a final hydrogen gains a quarter only, so heavy atoms win.
double Depictor::best_of_chains(int s, int depth, std::vector<int>& chain) {
  // The paths below are kept a depth each: a path holds distinct atoms.
  std::vector<std::vector<int>>& chains = w->chains;
  // The table grows at depth 0 only, since deeper calls hold references into it that a resize
  // would leave dangling.
  if (depth == 0 && chains.size() < size_t(c.nAtoms()) + 2) chains.resize(size_t(c.nAtoms()) + 2);
  at(s).flags |= kVisited;
  chain.assign(1, s);
  // The half point lets a path ending on a ring atom beat one of equal depth: 2.5 against 2, but
  // not against 3.
  if (inRing(s)) return depth + 0.5;
  double score = depth;
  std::vector<int>& sub = chains[size_t(depth) + 1];
  for (int k = 0; k < nbrCount(s); ++k) {
    int nb = nbrAt(s, k);
    if (at(nb).flags & (kVisited | kPlaced)) continue;
    double f = best_of_chains(nb, depth + 1, sub);
    // From depth 0, a first hydrogen gives 0.25 and a second 0.25 + 0.75 * 0.25 = 0.4375, so the
    // later one replaces it; a carbon at depth 1 scores at least 1 and beats both.
    double gain = isH(nb) ? score + (f - score) * 0.25 : f;
    if (gain > score) {
      score = gain;
      chain.assign(1, s);
      chain.insert(chain.end(), sub.begin(), sub.end());
    }
  }
  return score;
}

void Depictor::init_ring_system(int r, std::vector<int>& rings, std::vector<int>& atoms) {
  rings.assign(1, r);
  // Passes repeat until one adds nothing, because a ring skipped early may touch a ring found
  // later. If ring 0 meets 2 and 2 meets 1, the first pass adds 2 and the second adds 1.
  for (bool added = true; added;) {
    added = false;
    for (int q = 0; q < c.rings.size(); ++q) {
      if (std::find(rings.begin(), rings.end(), q) != rings.end()) continue;
      for (size_t i = 0; i < rings.size(); ++i)
        if (intersected(rings[i], q)) {
          rings.push_back(q);
          added = true;
          break;
        }
    }
  }
  atoms.clear();
  for (int q : rings)
    for (int k = 0; k < ringSize(q); ++k) {
      int a = ring(q)[k];
      // An atom shared by fused rings is kept once, so two six-rings sharing a bond give 10 atoms
      // and the centre is not pulled towards the shared ones.
      if (std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
    }
}

void Depictor::build_tree_frag(std::vector<MolFragment*>& list) {
  // The list grows while it is walked, hence the index. Appending at the end keeps each level in
  // one unbroken run, which build_points_list depends on.
  for (size_t i = 0; i < list.size(); ++i) {
    MolFragment* f = list[i];
    for (size_t k = 0; k < f->atoms.size(); ++k) {
      int a = f->atoms[k];
      for (int j = 0; j < nbrCount(a); ++j) {
        int nb = nbrAt(a, j);
        if (at(nb).flags & kPlaced) continue;
        MolFragment* g = create_fragment(a, nb);
        g->parent = f;
        g->level = f->level + 1;
        f->isLeaf = false;
        list.push_back(g);
        rebuild_fragment(g);
      }
    }
  }
}

// The group takes the atoms without the mask, those whose drawing is kept. With none left,
// firstAtom and baseAtom stay as they were and the caller drops the fragment.
void Depictor::form_placed_group(MolFragment* f, unsigned mask) {
  f->atoms.clear();
  for (int i = 0; i < c.nAtoms(); ++i)
    if (!(at(i).flags & mask)) f->atoms.push_back(i);
  if (!f->atoms.empty()) f->firstAtom = f->baseAtom = f->atoms[0];
  make_bond_list(f);
}

void Depictor::make_bond_list(MolFragment* f) {
  f->bonds.clear();
  // The bonds between the fragment's atoms, in the order of their places
  // in the fragment: from each atom's neighbours, those placed after it.
  const std::vector<int>& atoms = f->atoms;
  // Between calls every entry of slotOf is -1; the loop near the end restores this for the atoms
  // marked here, and a stale slot would look like a repeated atom in the next fragment.
  std::vector<int>& slotOf = w->slotOf;
  if (slotOf.size() < size_t(c.nAtoms())) slotOf.resize(size_t(c.nAtoms()), -1);
  bool distinct = true;
  size_t marked = 0;
  for (; marked < atoms.size() && distinct; ++marked) {
    int& slot = slotOf[size_t(atoms[marked])];
    distinct = slot < 0;
    if (distinct) slot = int(marked);
  }
  if (distinct) {
    std::vector<int>& later = w->later;
    for (size_t i = 0; i < atoms.size(); ++i) {
      later.clear();
      const S_KIV_AT& a = c.atom(atoms[i]);
      for (int k = 0; k < a.nNbr; ++k) {
        const int j = slotOf[size_t(c.atomIndex(a.nbr[k]))];
        if (j > int(i)) later.push_back(j);
      }
      // Sorting by place gives the same order as the pairwise scan below: for atoms {4, 7, 9} with
      // 4 bonded to 9 and 7, the bonds come out as 4-7, 4-9.
      std::sort(later.begin(), later.end());
      for (int j : later) f->bonds.push_back(MolFragment::pack_bond(atoms[i], atoms[size_t(j)]));
    }
  } else {
    for (size_t i = 0; i < atoms.size(); ++i)
      for (size_t j = i + 1; j < atoms.size(); ++j)
        if (bonded(atoms[i], atoms[j])) f->bonds.push_back(MolFragment::pack_bond(atoms[i], atoms[j]));
  }
  for (size_t k = 0; k < marked; ++k) slotOf[size_t(atoms[k])] = -1;
  // The bond to a base outside the fragment belongs to the child; for a leaf it is the bond later
  // handed to the parent.
  if (!f->holds(f->baseAtom) && f->baseAtom != f->firstAtom)
    f->bonds.push_back(MolFragment::pack_bond(f->baseAtom, f->firstAtom));
}

// Merges the terminal atoms hanging from x into p, or none of them: one larger fragment at x is
// enough to return false. On success the leaves are gone from list, so the caller looks at the
// same index again instead of advancing.
bool Depictor::subjigate_frags(MolFragment* p, int x, std::vector<MolFragment*>& list) {
  std::vector<MolFragment*>& leaves = w->leaves;
  leaves.clear();
  for (size_t i = 1; i < list.size(); ++i)
    if (list[i]->baseAtom == x) {
      if (!(list[i]->isLeaf && list[i]->type == FRAG_ATOM)) return false;
      leaves.push_back(list[i]);
    }
  if (leaves.empty() || !p) return false;
  p->set_mask(c, kPlaced);
  at(x).flags |= kPlaced;
  // A chain is laid out from the atom it hangs from: that atom's bond is
  // one of the directions the leaves must keep clear of.
  const int base = p->baseAtom;
  const bool baseToo = p->type == FRAG_CHAIN && base >= 0 && base != x && bonded(base, x) && !(at(base).flags & kPlaced);
  if (baseToo) at(base).flags |= kPlaced;
  std::vector<double>& dirs = w->leafDirs;
  made_list_of_directions(x, dirs);
  // The base is not among p's atoms, so clear_mask would not remove this temporary mark.
  if (baseToo) at(base).flags &= ~kPlaced;
  if (dirs.empty()) {
    p->clear_mask(c, kPlaced);
    return false;
  }
  SectorSet& crowd = w->crowd;
  mask_dirs_by_subj(x, dirs, p, crowd);
  SectorSet& blocked = w->blocked;
  blocked = crowd;
  if (p->type != FRAG_TEMPLATE) {
    SectorSet& rings = w->ringSectors;
    mask_dirs_by_rings(x, dirs, rings);
    for (size_t k = 0; k < blocked.size(); ++k) blocked[k] |= rings[k];
  }
  bool all = !blocked.empty();
  for (unsigned char b : blocked) all = all && b;
  // When crowding and rings together block every sector, the rings are disregarded so that a
  // choice remains.
  if (all) blocked = crowd;
  int sector = 0;
  extremum_sector(dirs, sector, 0, blocked);
  size_t nd = dirs.size();
  double s = dirs[size_t(sector) % nd];
  double w = normAngle(dirs[(size_t(sector) + 1) % nd] - s);
  if (nd == 1) w = 0;
  size_t n = leaves.size();
  // With a single direction the gap is the full turn: three leaves stand 90, 180 and 270 degrees
  // from it.
  if (w == 0) {
    distribute_in_range(p, leaves, 0, n, s, kTwoPi);
  } else if (std::fabs(w - kPi) <= 0.01 && nd == 2) {
    // Two opposite bonds leave two equal sides, and the leaves are shared between them. Three
    // leaves give two on the first side, at 60 and 120 degrees, and one at 90 on the other.
    size_t half = n - n / 2;
    distribute_in_range(p, leaves, 0, half, s, w);
    double next = dirs[(size_t(sector) + 1) % nd];
    distribute_in_range(p, leaves, half, n, next, w);
  } else {
    distribute_in_range(p, leaves, 0, n, s, w);
  }
  // This drops the pointers alone; the records stay in owned until the component is cleared.
  for (MolFragment* leaf : leaves) list.erase(std::find(list.begin(), list.end(), leaf));
  p->clear_mask(c, kPlaced);
  return true;
}

void Depictor::distribute_in_range(MolFragment* p, const std::vector<MolFragment*>& leaves, size_t from, size_t to,
                                   double s, double w) {
  size_t n = to - from;
  if (n == 0) return;
  // Dividing by n + 1 keeps leaves off both bounding bonds: two leaves in a 240 degree gap stand
  // at 80 and 160.
  double step = w / double(n + 1);
  for (size_t i = 0; i < n; ++i) {
    MolFragment* leaf = leaves[from + i];
    double dir = s + double(i + 1) * step;
    int atom = leaf->firstAtom, base = leaf->baseAtom;
    const S_KIV_AT& b = at(base);
    double d = leafDistance(atom), cd, sd;
    cosSin(dir, cd, sd);
    at(atom).x = float(b.x + d * cd);
    at(atom).y = float(b.y - d * sd);
    FragmentSatellite sat;
    sat.atom = atom;
    sat.baseAtom = base;
    sat.refAtom = next_to_base(p, base);
    double ref = angleFrom(b, at(sat.refAtom));
    // The angle is measured against the mirror state, so that rebuild_fragment, which adds it or
    // its complement to a full turn, finds the same direction again in either state.
    sat.angle = normAngle(p->state == 0 ? dir - ref : ref - dir);
    p->satellites.push_back(sat);
    p->bonds.insert(p->bonds.end(), leaf->bonds.begin(), leaf->bonds.end());
  }
}

void Depictor::build_points_list(std::vector<MolFragment*>& list) {
  size_t parentsFrom = 0, parentsTo = 1;
  for (int level = 1;; ++level) {
    size_t from = parentsTo, to = from;
    while (to < list.size() && list[to]->level == level) ++to;
    if (from == to) break;
    for (size_t i = from; i < to; ++i) {
      MolFragment* child = list[i];
      MolFragment* parent = child->parent;
      bool ofPrevious = false;
      for (size_t k = parentsFrom; k < parentsTo && !ofPrevious; ++k) ofPrevious = list[k] == parent;
      // A child is hung only if its parent lies in the run of the level before.
      if (!ofPrevious) continue;
      DirectionList* point = nullptr;
      // Children with the same base atom share one branch point.
      for (DirectionList* q : points)
        if (q->atom == child->baseAtom) point = q;
      if (!point) {
        point = newPoint();
        point->atom = child->baseAtom;
        point->refAtom = next_to_base(parent, child->baseAtom);
        point->parent = parent;
        parent->points.push_back(point);
      }
      point->children.push_back(child);
    }
    parentsFrom = from;
    parentsTo = to;
  }
}

void Depictor::add_syblings(MolFragment* f, std::vector<MolFragment*>& list) {
  for (DirectionList* p : f->points) list.insert(list.end(), p->children.begin(), p->children.end());
}

// Needs the branch points built. Satellites are not counted, and a ring's shared base atom counts
// twice: a three-atom chain ending on a six-ring weighs 3 + 6 = 9.
int Depictor::place_weights(MolFragment* f) {
  int w = int(f->atoms.size());
  for (DirectionList* p : f->points)
    for (MolFragment* g : p->children) w += place_weights(g);
  f->weight = w;
  return w;
}

int Depictor::next_to_base(const MolFragment* f, int atom) const {
  for (int a : f->atoms)
    if (a != atom && bonded(a, atom)) return a;
  return f->baseAtom;
}

void Depictor::rebuild_fragment(MolFragment* f) {
  f->clear_mask(c, kVisited | kPlaced);
  const S_KIV_AT& base = at(f->baseAtom);
  // The base position is copied because a ring's base is one of the atoms about to move.
  double bx = base.x, by = base.y, a = f->angle;
  int sign = f->state == 0 ? 1 : -1;
  switch (f->type) {
    case FRAG_CHAIN:
      place_chain(bx, by, a, f, sign);
      break;
    case FRAG_RING:
    case FRAG_RING_SYSTEM:
      place_ring_system(f->baseAtom, sign, f);
      if (f->type == FRAG_RING_SYSTEM) make_3D(f->rings);
      rotate_group(f, bx, by, a, 0);
      break;
    case FRAG_TEMPLATE:
      place_sly_rings(f->baseAtom, f);
      break;
    case FRAG_FIXED:
      break;
    default:
      if (isBigRing(f->type)) {
        place_big_ring(f->rings.empty() ? -1 : f->rings[0], f);
      } else if (f->firstAtom == f->baseAtom) {
        double d = leafDistance(f->firstAtom), ca, sa;
        cosSin(a, ca, sa);
        at(f->firstAtom).x = float(d * ca);
        at(f->firstAtom).y = float(-d * sa);
      } else {
        double d = leafDistance(f->firstAtom), ca, sa;
        cosSin(a, ca, sa);
        const S_KIV_AT& first = at(f->firstAtom);
        translate_group(f, bx + d * ca - first.x, by - d * sa - first.y);
      }
      break;
  }
  // Satellites come after the atoms, since their directions are taken from the new position of
  // refAtom.
  for (const FragmentSatellite& s : f->satellites) {
    if (s.refAtom == -1) continue;
    const S_KIV_AT& b = at(s.baseAtom);
    double ref = angleFrom(b, at(s.refAtom));
    double dir = normAngle(ref + (f->state == 0 ? s.angle : kTwoPi - s.angle));
    double d = leafDistance(s.atom), cd, sd;
    cosSin(dir, cd, sd);
    at(s.atom).x = float(b.x + d * cd);
    at(s.atom).y = float(b.y - d * sd);
  }
  f->mpoint(c);
  f->set_mask(c, kPlaced);
  f->needsRebuild = false;
}

void Depictor::place_chain(double x, double y, double a, MolFragment* f, int sign) {
  double L = bondLength();
  for (int atom : f->atoms) {
    double ca, sa;
    cosSin(a, ca, sa);
    x += L * ca;
    y -= L * sa;
    at(atom).x = float(x);
    at(atom).y = float(y);
    // Each turn is 60 degrees with alternating sign: from 30 the bonds run 30, -30, 30, or 30, 90,
    // 30 when mirrored. An atom failing this test is passed straight through and the pending turn
    // keeps its side.
    if (at(atom).hyb != 1 && non_hydrogen(atom) != 4) {
      a -= sign * kPi / 3;
      sign = -sign;
    }
  }
}

// Moves neither the satellites nor the stored centre; rebuild_fragment recomputes both afterwards.
void Depictor::translate_group(MolFragment* f, double dx, double dy) {
  for (int a : f->atoms) {
    at(a).x = float(at(a).x + dx);
    at(a).y = float(at(a).y + dy);
  }
}

void Depictor::rotate_group(MolFragment* f, double cx, double cy, double a, unsigned mask) {
  const Turn t = turn(a);
  auto turnAtom = [&](int i) {
    double x = at(i).x, y = at(i).y;
    t.apply(x, y, cx, cy);
    at(i).x = float(x);
    at(i).y = float(y);
  };
  for (int i : f->atoms) {
    if (mask == 0) {
      turnAtom(i);
    } else if (at(i).flags & mask) {
      turnAtom(i);
      // Clearing the mark makes an atom shared by two fragments turn once when both are rotated
      // with the same mask.
      at(i).flags &= ~mask;
    }
  }
  double x = f->centerX, y = f->centerY;
  t.apply(x, y, cx, cy);
  f->centerX = float(x);
  f->centerY = float(y);
  // With mask 0 the satellites stay behind, to be placed anew by rebuild_fragment.
  if (mask)
    for (const FragmentSatellite& s : f->satellites) turnAtom(s.atom);
}

}  // namespace depict
