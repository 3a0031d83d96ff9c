// The 2D depiction's driver: a chemical of several molecules is laid out
// piece by piece and joined left to right; one molecule is cut into a
// fragment tree per connected component, placed greedily, searched within a
// step budget when fragments clash, and corrected when clashes remain or
// atoms stay closer than half a bond.
// Also the angle and line conventions and the records' own members.
#include "chem/depict/depictlayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "chem/depict/ringspattern.h"
#include "chem/shell/depict2d.h"  // RingTemplates

namespace depict {

bool isBigRing(int type) { return (type >= 10 && type <= 16) || type == 18 || type == 20; }

double bondLength() { return S_BO::defBondLength_; }

double angleOf(double dx, double dy) {
  double r = std::sqrt(dx * dx + dy * dy);
  if (r <= 2.220446049250313e-15) return kPi / 3;
  double c = dx / r;
  c = c > 1 ? 1 : c < -1 ? -1 : c;
  double a = std::acos(c);
  return dy > 0 ? kTwoPi - a : a;
}

double angleFrom(const S_KIV_AT& a, const S_KIV_AT& b) { return angleOf(double(b.x) - a.x, double(b.y) - a.y); }

double normAngle(double a) {
  if (a > kTwoPi + 0.0001) a -= kTwoPi;
  else if (a < 0) a += kTwoPi;
  return a;
}

Turn::Turn(double a) : ca(std::cos(a)), sa(std::sin(a)) {}

void rotatePoint(double& x, double& y, double cx, double cy, double a) { Turn(a).apply(x, y, cx, cy); }

int sideOf(double px, double py, double x1, double y1, double x2, double y2) {
  double v = px * (y1 - y2) + py * (x2 - x1) - x1 * (y1 - y2) - y1 * (x2 - x1);
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

bool segmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  return sideOf(x3, y3, x1, y1, x2, y2) != sideOf(x4, y4, x1, y1, x2, y2) &&
         sideOf(x1, y1, x3, y3, x4, y4) != sideOf(x2, y2, x3, y3, x4, y4);
}

// ---- records

void MolFragment::reset() {
  firstAtom = baseAtom = state = 0;
  angle = 0;
  parent = nullptr;
  type = FRAG_ATOM;
  atoms.clear();
  rings.clear();
  centerX = centerY = 0;
  weight = level = startState = 0;
  isLeaf = needsRebuild = true;
  points.clear();
  bonds.clear();
  satellites.clear();
  pattern = nullptr;
  ringOrder.clear();
  atomMap.clear();
  crowdKnown = false;
  crowdedAtom = -1;
  crowdedSum = 0;
  scored.clear();
  scoredVersion = 0;
  scoreSlot = -1;
  scoredPoints.clear();
  scoredBonds.clear();
  scoredBox = Box();
}

void MolFragment::mpoint(const ChemicalData& c) {
  double sx = 0, sy = 0;
  for (int a : atoms) {
    sx += c.atom(a).x;
    sy += c.atom(a).y;
  }
  centerX = float(atoms.empty() ? NAN : sx / atoms.size());
  centerY = float(atoms.empty() ? NAN : sy / atoms.size());
}

void MolFragment::set_mask(ChemicalData& c, unsigned mask) const {
  for (int a : atoms) c.atom(a).flags |= mask;
  for (const FragmentSatellite& s : satellites) c.atom(s.atom).flags |= mask;
}

void MolFragment::clear_mask(ChemicalData& c, unsigned mask) const {
  for (int a : atoms) c.atom(a).flags &= ~mask;
  for (const FragmentSatellite& s : satellites) c.atom(s.atom).flags &= ~mask;
}

bool MolFragment::next_state() {
  if (type == FRAG_ATOM) return false;
  state ^= 1;
  return state != startState;
}

int MolFragment::has_big_ring(const ChemicalData& c) const {
  for (int r : rings)
    if (c.rings[r].size() > 9) return r;
  return -1;
}

float MolFragment::extremum_x(const ChemicalData& c, int mode) const {
  float m = mode == 1 ? 1e30f : -1e30f;
  for (int a : atoms) m = mode == 1 ? std::min(m, c.atom(a).x) : std::max(m, c.atom(a).x);
  return m;
}

bool MolFragment::holds(int atom) const { return std::find(atoms.begin(), atoms.end(), atom) != atoms.end(); }

unsigned long MolFragment::pack_bond(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<unsigned long>(a) << 16) | static_cast<unsigned long>(b);
}

void MolFragment::unpack_bond(unsigned long bond, int& a, int& b) {
  a = int(bond >> 16);
  b = int(bond & 0xffff);
}

void DirectionList::reset() {
  atom = 0;
  refAtom = -1;
  parent = nullptr;
  needsReset = true;
  directions.clear();
  children.clear();
  assignment.clear();
  refKnown = false;
}

int DirectionList::natoms() const {
  int n = 0;
  for (const MolFragment* f : children) n += int(f->atoms.size());
  return n;
}

bool DirectionList::is_point_placed() const {
  if (assignment.size() < children.size()) return false;
  for (size_t i = 0; i < children.size(); ++i)
    if (assignment[i] == -1) return false;
  return true;
}

void DirectionList::init_d2s(int value) { assignment.assign(directions.size(), value); }

// ---- atoms

bool Depictor::bonded(int a, int b) const {
  const S_KIV_AT& x = c.atom(a);
  for (int k = 0; k < x.nNbr; ++k)
    if (c.atomIndex(x.nbr[k]) == b) return true;
  return false;
}

int Depictor::non_hydrogen(int i) const {
  int n = 0;
  for (int k = 0; k < nbrCount(i); ++k)
    if (!isH(nbrAt(i, k))) ++n;
  return n;
}

double Depictor::leafDistance(int i) const { return isH(i) ? 2 * bondLength() / 3 : bondLength(); }

// ---- the driver

Workspace::~Workspace() {
  for (MolFragment* f : owned) delete f;
  for (DirectionList* p : points) delete p;
  for (MolFragment* f : spareFragments) delete f;
  for (DirectionList* p : sparePoints) delete p;
}

namespace {

// The workspace of this thread while no layout holds it; a layout within
// a layout (none calls another today) makes a private one.
thread_local std::unique_ptr<Workspace> threadWorkspace;

Workspace* takeWorkspace() {
  if (threadWorkspace) return threadWorkspace.release();
  return new Workspace;
}

}  // namespace

Depictor::Depictor(ChemicalData& chem, GVector<RingsPattern>* t)
    : c(chem), templates(t), w(takeWorkspace()), inter(w->inter), owned(w->owned), points(w->points),
      pairScores(w->pairScores), slotRoom(w->slotRoom), scoredBondLength(w->scoredBondLength) {}

// What a workspace keeps past a layout: a very large molecule's fragments
// and table of pair scores would stay with the thread long after it.
const size_t kKeptRecords = 512;
const int kKeptSlots = 256;

void Workspace::trim() {
  auto drop = [](auto& spare) {
    for (size_t k = kKeptRecords; k < spare.size(); ++k) delete spare[k];
    if (spare.size() > kKeptRecords) spare.resize(kKeptRecords);
  };
  drop(spareFragments);
  drop(sparePoints);
  if (slotRoom > kKeptSlots) {
    std::vector<PairScore>().swap(pairScores);
    slotRoom = 0;
  }
  if (chains.size() > 4 * kKeptRecords) std::vector<std::vector<int>>().swap(chains);
}

Depictor::~Depictor() {
  clearComponent();
  inter.clear();
  w->trim();
  if (threadWorkspace) delete w;
  else threadWorkspace.reset(w);
}

void Depictor::cosSin(double a, double& ca, double& sa) const {
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  Workspace::SinCos& e = w->sinCos[size_t((bits * 0x9E3779B97F4A7C15ull) >> 55)];
  if (!e.known || e.bits != bits) {
    e.bits = bits;
    e.known = true;
    e.c = std::cos(a);
    e.s = std::sin(a);
  }
  ca = e.c;
  sa = e.s;
}

namespace {

// A record the workspace kept from an earlier layout, or a new one.
template <class T>
T* fromSpares(std::vector<T*>& spares) {
  if (spares.empty()) return new T;
  T* x = spares.back();
  spares.pop_back();
  return x;
}

}  // namespace

MolFragment* Depictor::newFragment() {
  MolFragment* f = fromSpares(w->spareFragments);
  owned.push_back(f);
  return f;
}

DirectionList* Depictor::newPoint() {
  DirectionList* p = fromSpares(w->sparePoints);
  points.push_back(p);
  return p;
}

void Depictor::clearComponent() {
  for (MolFragment* f : owned) {
    f->reset();
    w->spareFragments.push_back(f);
  }
  for (DirectionList* p : points) {
    p->reset();
    w->sparePoints.push_back(p);
  }
  owned.clear();
  points.clear();
  // The slots of the pair scores were the component's fragments': the
  // entries between the slots it used are made as new.
  for (int i = 0; i < slotsUsed && i < slotRoom; ++i)
    std::fill_n(pairScores.begin() + long(i) * slotRoom, std::min(slotsUsed, slotRoom), PairScore());
  slotsUsed = 0;
}

void Depictor::run(unsigned mask) {
  int n = c.nAtoms();
  c.setDim(2, false);
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = at(i);
    if (mask == 0 || (a.flags & mask)) a.x = a.y = a.z = 0;
  }
  indexRings();
  int nr = c.rings.size();
  for (int i = 0; i < nr; ++i)
    for (int j = i + 1; j < nr; ++j) {
      int si = 0, sj = 0;
      int k = ringsIntersection(c, i, j, &si);
      if (k <= 0) continue;
      ringsIntersection(c, j, i, &sj);
      RingsIntersection r;
      r.ringA = j;
      r.ringB = i;
      r.startB = si;
      r.startA = sj;
      r.shared = k;
      inter.push_back(r);
    }
  for (int i = 0; i < n; ++i) at(i).flags &= ~(kScratch10 | kVisited | kPlaced);
  double previousRight = 0;
  bool first = true;
  for (;;) {
    bool any = false;
    for (int i = 0; i < n && !any; ++i) any = !(at(i).flags & kPlaced);
    if (!any) break;
    layoutComponent(mask, first, previousRight);
    first = false;
  }
  inter.clear();
  c.calcBoundaries(false);
  c.autoAssignChiralBonds2D(false);
  c.fixCisTrans();
  // The mirror of a double bond's side marks its atoms with the bit that is
  // the placed mark: every atom stands placed again.
  for (int i = 0; i < n; ++i) at(i).flags |= kPlaced;
}

void Depictor::layoutComponent(unsigned mask, bool first, double& previousRight) {
  int n = c.nAtoms();
  MolFragment* root = nullptr;
  // The fixed group holds the first component's unmasked atoms; masked
  // atoms it cannot reach are laid out as components of their own.
  if (mask && first) {
    root = newFragment();
    root->type = FRAG_FIXED;
    form_placed_group(root, mask);
    if (root->atoms.empty()) {
      owned.pop_back();
      root->reset();
      w->spareFragments.push_back(root);
      root = nullptr;
    } else {
      root->set_mask(c, kPlaced);
      root->mpoint(c);
    }
  }
  if (!root) {
    int pick = -1;
    for (int i = 0; i < n && pick < 0; ++i)
      if (!(at(i).flags & kPlaced) && inRing(i)) pick = i;
    for (int i = 0; i < n && pick < 0; ++i) {
      if (at(i).flags & kPlaced) continue;
      int best = i;
      for (int j = i + 1; j < n; ++j)
        if (!(at(j).flags & kPlaced) && nbrCount(j) < nbrCount(best)) best = j;
      pick = best;
    }
    root = create_fragment(pick, pick);
    rebuild_fragment(root);
  }
  std::vector<MolFragment*> list{root};
  build_tree_frag(list);
  for (MolFragment* f : list) f->clear_mask(c, kPlaced);
  for (size_t p = 1; p < list.size();) {
    MolFragment* f = list[p];
    if (f->type == FRAG_ATOM && f->isLeaf) {
      if (!subjigate_frags(f->parent, f->baseAtom, list)) ++p;
    } else {
      f->isLeaf = false;
      ++p;
    }
  }
  for (MolFragment* f : list) f->clear_mask(c, kPlaced);
  build_points_list(list);
  place_weights(root);
  for (DirectionList* p : points) {
    p->parent->set_mask(c, kPlaced);
    init_dirs_list(p);
    p->needsReset = true;
  }
  for (MolFragment* f : list) f->clear_mask(c, kVisited | kPlaced);
  root->set_mask(c, kPlaced);
  int score = preliminary_placing(root);
  if (score > 0) {
    std::vector<int> iv;
    std::vector<double> dv;
    save_tree_state(list, iv, dv);
    int best = score;
    steps = 0;
    build_nice_form(list, 1, 0, 1, iv, dv, best);
    if (best > 0) {
      restore_tree_state(list, iv, dv);
      // A mirror keeps every bond angle, a swing of the correction pass
      // does not: close pairs are parted by mirrors first, and what the
      // swings leave (or the clash score does not see, within one
      // fragment) by mirrors again.
      flip_close_sides(list);
      post_placing(list);
    }
  }
  flip_close_sides(list);
  for (MolFragment* f : list) f->set_mask(c, kPlaced);
  for (MolFragment* f : list) f->clear_mask(c, kVisited);
  if (!first) {
    double m = 1e30;
    for (MolFragment* f : list)
      if (!f->atoms.empty()) m = std::min(m, double(f->extremum_x(c, 1)));
    double dx = (previousRight - m) + bondLength();
    for (MolFragment* f : list) {
      std::vector<int> all = f->atoms;
      for (const FragmentSatellite& s : f->satellites) all.push_back(s.atom);
      for (int a : all) {
        S_KIV_AT& x = at(a);
        if (x.flags & kVisited) continue;
        x.x = float(x.x + dx);
        x.flags |= kVisited;
      }
    }
  }
  double right = -1e30;
  for (MolFragment* f : list)
    if (!f->atoms.empty()) right = std::max(right, double(f->extremum_x(c, 0)));
  previousRight = right;
  clearComponent();
}

}  // namespace depict

using namespace depict;

void ChemicalData::nice_formSingleFragment(unsigned mask, GVector<RingsPattern>* templates) {
  GVector<RingsPattern>* t = templates ? templates : RingTemplates.size() >= 1 ? &RingTemplates : nullptr;
  if (nAtoms() == 0) return;
  // Atoms to keep must have a drawing to keep: a chemical not yet in 2D is
  // laid out whole.
  if (mask && dim() != 2) mask = 0;
  Depictor d(*this, t);
  d.run(mask);
}

void ChemicalData::nice_form(unsigned mask, GVector<RingsPattern>* templates) {
  if (nFragments() < 2) {
    nice_formSingleFragment(mask, templates);
    return;
  }
  int n = nAtoms();
  std::vector<KivString> labels(n);
  for (int i = 0; i < n; ++i) {
    labels[i] = atom(i).text;
    atom(i).text = KivString::number(i);
  }
  GVector<Chemical> pieces = splitFragments(true);
  std::vector<Chemical> sorted;
  for (int i = 0; i < pieces.size(); ++i)
    if (!pieces[i].isNull()) sorted.push_back(pieces[i]);
  auto firstLabel = [](const Chemical& p) { return p->nAtoms() ? std::atoi(p->atom(0).text.c_str()) : 0; };
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const Chemical& a, const Chemical& b) { return firstLabel(a) < firstLabel(b); });
  int total = 0;
  for (const Chemical& p : sorted) total += p->nAtoms();
  bool done = false;
  if (total == n) {
    GVector<Chemical> list;
    for (Chemical& p : sorted) {
      p->nice_formSingleFragment(0, templates);
      list.append(p);
    }
    Chemical joined;
    Chemical::concat(joined, list, S_BO::defBondLength_);
    if (!joined.isNull() && joined->nAtoms() == n) {
      for (int i = 0; i < n; ++i) {
        const S_KIV_AT& src = joined->atom(i);
        int k = std::atoi(src.text.c_str());
        if (k < 0 || k >= n) continue;
        atom(k).x = src.x;
        atom(k).y = src.y;
      }
      calcBoundaries(false);
      setDim(2, false);
      done = true;
    }
  }
  for (int i = 0; i < n; ++i) atom(i).text = labels[i];
  if (!done) nice_formSingleFragment(mask, templates);
}
