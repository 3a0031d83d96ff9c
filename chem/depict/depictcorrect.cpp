// The depiction's correction pass: fragments still clashing after the
// search, smallest first, are swung about their base atoms with everything
// hanging below them until the clash goes or the trial angles run out.
// Also the whole-chemical turns: orientation to fit a box, and a turn about
// a centre.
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
  for (long d = 0; d < long(movers.size()); ++d) {
    for (size_t i = size_t(d); i + 1 < movers.size(); ++i)
      for (size_t j = movers.size() - 1; j > i; --j)
        if (movers[j].size < movers[j - 1].size) std::swap(movers[j], movers[j - 1]);
    Mover& m = movers[size_t(d)];
    MolFragment* f = m.f;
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
      int s = check_frag(f, list);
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
    for (long i = 0; i < long(movers.size());) {
      int s = check_frag(movers[size_t(i)].f, list);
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
