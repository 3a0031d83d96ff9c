// Atom ranks of a chemical: the initial codes of every atom (element,
// neighbour count, charge, isotope, ...), the refinement of tied classes by
// the ranks of their neighbours until no class splits, and, for a canonical
// order, tie breaking until every atom has its own rank. Also the neighbour
// list of a stereocentre sorted by rank and the comparisons of rank sorts.
//
// Sorts are stable: members of one class stay in atom order from pass to
// pass, so the tie break always lowers the same atom and canonical orders
// do not change between runs.
//
// A canonical order that does not depend on atom order (assignCIPSearch)
// replaces the tie break by a search: each member of the first tied class
// is lowered in turn, refined and searched further; the caller judges the
// leaves. An equal leaf that an automorphism maps onto the best one shows
// that the rest of its subtree repeats one already searched, so symmetric
// structures cost about one leaf per member of each tied class.
//
// Two refinement paths give the order the passes define. Without tie
// breaking, every pass rebuilds the codes of all tied classes from the
// dense ranks 1, 2, 3, ... (an aromatic neighbour's halved rank depends on
// the rank's value, not only on its order). With tie breaking (flag 0x2)
// the codes depend only on the order of the neighbours' classes, so the
// classes are kept as an ordered list with spaced labels: a pass re-codes
// only the members of classes that have a neighbour in a class created by
// the pass before, and the untouched members of a class stay in place. A
// long symmetric chain then costs work along the chain, not its square.
#include "chem/model/cipranks.h"

#include <algorithm>  // for std::stable_sort
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace cipranks_cpp {

enum : int { EL_P = 15 };

// An oxygen with one neighbour other than hydrogen.
bool terminalOxygen(const S_KIV_AT& a) {
  return a.element() == EL_O && int(a.nNbr) - int(a.nHNbr) == 1;
}

// The oxygens of a carboxylate or nitro group rank alike whatever charges
// were drawn: a terminal oxygen on C, N, P or S that carries exactly two.
bool chargeLeftOut(const S_KIV_AT& a) {
  if (!terminalOxygen(a) || !a.nbr || !a.nbr[0]) return false;
  const S_KIV_AT& x = *a.nbr[0];
  int e = x.element();
  if (e != EL_C && e != EL_N && e != EL_P && e != EL_S) return false;
  int n = 0;
  for (int k = 0; k < x.nNbr; ++k)
    if (terminalOxygen(*x.nbr[k])) ++n;
  return n == 2;
}

bool isRGroupAtom(const S_KIV_AT& a) {
  return (a.element() >= EL_R1 && a.element() <= EL_R19) || a.common.rgroupNum != 0;
}

// Appends the neighbour codes of a refined atom: rankOf gives a neighbour's
// rank, typed packs (bond type, rank) into one code, push appends a code.
template <class RankOf, class Typed, class Push>
void neighbourCodes(const S_KIV_AT& a, unsigned flags, unsigned mask, RankOf rankOf,
                    Typed typed, Push push) {
  bool countH = (flags & (CIP_CANONICAL | CIP_COUNT_H | CIP_H_NUMBERS)) != 0;
  int aromatic = 0;
  for (int k = 0; k < a.nNbr; ++k) {
    const S_KIV_AT* nb = a.nbr[k];
    if (mask && !(nb->flags & mask)) continue;
    if (nb->element() == EL_H && !countH) continue;
    auto r = rankOf(nb);
    int bt = a.nbrType(k);
    if (flags & CIP_PLAIN_RANKS) {
      push(r);
    } else if (flags & (CIP_CANONICAL | CIP_BOND_TYPES)) {
      push(typed(bt, r));
    } else if (bt == BT_DOUBLE) {
      push(r);
      push(r);
    } else if (bt == BT_TRIPLE) {
      push(r);
      push(r);
      push(r);
    } else if (bt >= BT_AROMATIC && bt <= BT_SINGLE_OR_AROMATIC) {
      if (flags & CIP_AROMATIC_HALF) {
        push(r >> 1);
        push(r);
      } else {
        // Alternating weights read the ring as one Kekule structure.
        push(r);
        if (aromatic++ % 2 == 0) push(r);
      }
    } else {
      push(r);
    }
  }
  if (!mask && (flags & CIP_CANONICAL) && a.nNbr == 2 && a.nbr[0]->isConnectedTo(a.nbr[1]))
    push(1);
}

// ---- the canonical refinement over an ordered list of classes ----

// Labels of classes lie in [2, 2^48): the three-ring code 1 sorts below
// every neighbour code, and a bond type fits above a label.
const uint64_t kLabelTop = uint64_t(1) << 48;
const int kLabelShift = 48;

// The state of a search over tie breaks: the caller's leaf test, the path
// of individualised records to the present node and to the best leaf, the
// best leaf's ranks, and the initial class and bonds of every atom for the
// check that two leaves differ by an automorphism.
const size_t kMaxAutos = 256;

class Canon;

struct CipSearch {
  CipLeafTest* test = nullptr;
  std::vector<int> path, bestPath;        // records lowered, by depth
  std::vector<int> pathAtoms;             // their atoms
  std::vector<std::vector<int>> autos;    // automorphisms found, atom -> atom
  std::vector<S_KIV_AT*> bestByRank, byRank;
  std::vector<uint32_t> bestRanks;
  std::vector<int> initClass;
  S_KIV_AT* base = nullptr;
  int n = 0;
  bool haveBest = false;
  long leaves = 0;
  // The children of the nodes on the path, one per depth: a child is
  // assigned from its parent, so its arrays keep their storage.
  std::vector<std::unique_ptr<Canon>> nodes;
};

class Canon {
public:
  Canon(int count, unsigned flags, S_PRI_AT* recs, unsigned mask)
      : n_(count), flags_(flags), mask_(mask), recs_(recs) {}
  void run();
  // Tries every way of breaking the ties (see CipSearch); the ranks of the
  // least leaf end in the atoms' cipRank.
  void search(CipSearch& s);

private:
  struct Cls {
    uint64_t label = 0;
    int prev = -1, next = -1;   // neighbours in rank order
    int head = -1, tail = -1;   // members in record order
    int size = 0;
    int stamp = -1;             // pass that put it on the work list
    int workPos = -1;           // its place on that list
  };
  struct Coded {
    int rec, off, len;
  };
  // The class of a pass and its touched members' codes, coded_[begin, end).
  struct Job {
    int cls = -1;
    size_t begin = 0, end = 0;
    Coded rest{-1, 0, 0};
    bool hasRest = false;
  };

  int n_;
  unsigned flags_, mask_;
  S_PRI_AT* recs_;
  S_KIV_AT* base_ = nullptr;
  std::vector<int> recOf_;               // atom offset from base_ -> record
  std::vector<Cls> cls_;
  std::vector<int> clsOf_, mPrev_, mNext_;
  int headCls_ = -1, nClasses_ = 0, pass_ = 0;
  std::vector<int> changed_, work_;
  std::vector<char> touched_;
  // The touched records of this pass as (place of their class on the work
  // list, record): one flat list, sorted when the pass begins.
  std::vector<std::pair<int, int>> touchedRecs_;
  std::vector<uint64_t> pool_;
  // A pass's work, emptied when it ends (so copies of a node carry none).
  std::vector<Job> jobs_;
  std::vector<Coded> coded_;

  int recOfAtom(const S_KIV_AT* a) const {
    long d = long(a - base_);
    return d >= 0 && d < long(recOf_.size()) ? recOf_[size_t(d)] : -1;
  }
  uint64_t labelOf(const S_KIV_AT* a) const {
    int r = recOfAtom(a);
    return r < 0 ? 0 : cls_[size_t(clsOf_[size_t(r)])].label;
  }
  void buildClasses();
  void relabel();
  int newClassBefore(int c);
  int newClassAfter(int c);
  void unlinkMember(int c, int r);
  void appendMember(int c, int r);
  void insertMemberInOrder(int c, int r);
  Coded code(int r);
  int cmpCoded(const Coded& a, const Coded& b) const;
  void touchAll();
  void touchFromChanged();
  bool pass();
  void codeClass(int c, const std::pair<int, int>* touched, size_t count, Job& job);
  size_t takeGroup(const Coded* coded, size_t count, size_t i, int g);
  void splitClass(Job& job);
  bool breakTie(int& anchorPrev);
  void writeBack();
  void refine();
  void leafRanks() const;
  int descend(CipSearch& s, int depth);
};

void Canon::buildClasses() {
  S_KIV_AT* lo = nullptr;
  S_KIV_AT* hi = nullptr;
  for (int i = 0; i < n_; ++i) {
    S_KIV_AT* a = recs_[i].atom;
    if (!a) continue;
    if (!lo || a < lo) lo = a;
    if (!hi || a > hi) hi = a;
  }
  base_ = lo;
  if (lo) recOf_.assign(size_t(hi - lo) + 1, -1);
  for (int i = 0; i < n_; ++i)
    if (recs_[i].atom) recOf_[size_t(recs_[i].atom - lo)] = i;
  clsOf_.assign(size_t(n_), -1);
  mPrev_.assign(size_t(n_), -1);
  mNext_.assign(size_t(n_), -1);
  touched_.assign(size_t(n_), 0);
  int last = -1;
  for (int i = 0; i < n_; ++i) {
    if (i == 0 || !S_PRI_AT::sameClass(recs_[i - 1], recs_[i])) {
      int c = last < 0 ? -1 : newClassAfter(last);
      if (c < 0) {
        cls_.push_back(Cls());
        c = int(cls_.size()) - 1;
        headCls_ = c;
        ++nClasses_;
      }
      last = c;
    }
    appendMember(last, i);
  }
  relabel();
}

// Spreads the labels evenly again once a gap has closed.
void Canon::relabel() {
  uint64_t step = (kLabelTop - 2) / uint64_t(nClasses_ + 1);
  uint64_t v = 2;
  for (int c = headCls_; c >= 0; c = cls_[size_t(c)].next) {
    v += step;
    cls_[size_t(c)].label = v;
  }
}

int Canon::newClassAfter(int c) {
  Cls x;
  x.prev = c;
  x.next = cls_[size_t(c)].next;
  cls_.push_back(x);
  int id = int(cls_.size()) - 1;
  if (x.next >= 0) cls_[size_t(x.next)].prev = id;
  cls_[size_t(c)].next = id;
  ++nClasses_;
  uint64_t lo = cls_[size_t(c)].label;
  uint64_t hi = x.next >= 0 ? cls_[size_t(x.next)].label : kLabelTop;
  if (hi - lo < 2) relabel();
  else cls_[size_t(id)].label = lo + (hi - lo) / 2;
  return id;
}

int Canon::newClassBefore(int c) {
  Cls x;
  x.next = c;
  x.prev = cls_[size_t(c)].prev;
  cls_.push_back(x);
  int id = int(cls_.size()) - 1;
  if (x.prev >= 0) cls_[size_t(x.prev)].next = id;
  else headCls_ = id;
  cls_[size_t(c)].prev = id;
  ++nClasses_;
  uint64_t lo = x.prev >= 0 ? cls_[size_t(x.prev)].label : 2;
  uint64_t hi = cls_[size_t(c)].label;
  if (hi - lo < 2) relabel();
  else cls_[size_t(id)].label = lo + (hi - lo) / 2;
  return id;
}

void Canon::appendMember(int c, int r) {
  Cls& k = cls_[size_t(c)];
  mPrev_[size_t(r)] = k.tail;
  mNext_[size_t(r)] = -1;
  if (k.tail >= 0) mNext_[size_t(k.tail)] = r;
  else k.head = r;
  k.tail = r;
  ++k.size;
  clsOf_[size_t(r)] = c;
}

void Canon::unlinkMember(int c, int r) {
  Cls& k = cls_[size_t(c)];
  int p = mPrev_[size_t(r)], q = mNext_[size_t(r)];
  if (p >= 0) mNext_[size_t(p)] = q;
  else k.head = q;
  if (q >= 0) mPrev_[size_t(q)] = p;
  else k.tail = p;
  --k.size;
}

// Members stay in record order, which is atom order within a class.
void Canon::insertMemberInOrder(int c, int r) {
  Cls& k = cls_[size_t(c)];
  int q = k.head;
  while (q >= 0 && q < r) q = mNext_[size_t(q)];
  if (q < 0) {
    appendMember(c, r);
    return;
  }
  int p = mPrev_[size_t(q)];
  mPrev_[size_t(r)] = p;
  mNext_[size_t(r)] = q;
  mPrev_[size_t(q)] = r;
  if (p >= 0) mNext_[size_t(p)] = r;
  else k.head = r;
  ++k.size;
  clsOf_[size_t(r)] = c;
}

// The codes of record r after its own rank, from the present labels, in
// the pool: at most CIP_MAX_CODES - 1, then sorted larger first.
Canon::Coded Canon::code(int r) {
  Coded c{r, int(pool_.size()), 0};
  const S_KIV_AT* a = recs_[r].atom;
  if (!a) return c;
  int room = CIP_MAX_CODES - 1;
  neighbourCodes(
      *a, flags_, mask_, [this](const S_KIV_AT* nb) { return labelOf(nb); },
      [](int bt, uint64_t v) { return (uint64_t(bt & 15) << kLabelShift) | v; },
      [&](uint64_t v) {
        if (c.len < room) {
          pool_.push_back(v);
          ++c.len;
        }
      });
  // With the rank in front, more than two codes means more than one here.
  if (c.len > 1)
    std::sort(pool_.begin() + c.off, pool_.begin() + c.off + c.len,
              [](uint64_t x, uint64_t y) { return x > y; });
  return c;
}

int Canon::cmpCoded(const Coded& a, const Coded& b) const {
  int m = std::min(a.len, b.len);
  for (int i = 0; i < m; ++i) {
    uint64_t x = pool_[size_t(a.off + i)], y = pool_[size_t(b.off + i)];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.len == b.len ? 0 : (a.len < b.len ? -1 : 1);
}

void Canon::touchAll() {
  work_.clear();
  for (int c = headCls_; c >= 0; c = cls_[size_t(c)].next) {
    if (cls_[size_t(c)].size < 2) continue;
    cls_[size_t(c)].stamp = pass_;
    cls_[size_t(c)].workPos = int(work_.size());
    work_.push_back(c);
    for (int r = cls_[size_t(c)].head; r >= 0; r = mNext_[size_t(r)]) {
      touched_[size_t(r)] = 1;
      touchedRecs_.emplace_back(cls_[size_t(c)].workPos, r);
    }
  }
}

// A record is re-coded when one of its counted neighbours changed class.
void Canon::touchFromChanged() {
  work_.clear();
  bool countH = (flags_ & (CIP_CANONICAL | CIP_COUNT_H | CIP_H_NUMBERS)) != 0;
  for (int x : changed_) {
    const S_KIV_AT* a = recs_[x].atom;
    if (!a) continue;
    if (mask_ && !(a->flags & mask_)) continue;
    if (a->element() == EL_H && !countH) continue;
    for (int k = 0; k < a->nNbr; ++k) {
      int r = recOfAtom(a->nbr[k]);
      if (r < 0 || touched_[size_t(r)]) continue;
      int c = clsOf_[size_t(r)];
      if (cls_[size_t(c)].size < 2) continue;
      touched_[size_t(r)] = 1;
      if (cls_[size_t(c)].stamp != pass_) {
        cls_[size_t(c)].stamp = pass_;
        cls_[size_t(c)].workPos = int(work_.size());
        work_.push_back(c);
      }
      touchedRecs_.emplace_back(cls_[size_t(c)].workPos, r);
    }
  }
  changed_.clear();
}

// One refinement pass over the work list; true when a class split. All
// codes of the pass are taken from the labels before any class splits.
bool Canon::pass() {
  int before = nClasses_;
  jobs_.assign(work_.size(), Job());
  // Each class's touched members together, in record order.
  std::sort(touchedRecs_.begin(), touchedRecs_.end());
  for (size_t j = 0, t = 0; j < work_.size(); ++j) {
    size_t e = t;
    while (e < touchedRecs_.size() && touchedRecs_[e].first == int(j)) ++e;
    codeClass(work_[j], touchedRecs_.data() + t, e - t, jobs_[j]);
    t = e;
  }
  touchedRecs_.clear();
  for (Job& job : jobs_) splitClass(job);
  jobs_.clear();
  coded_.clear();
  pool_.clear();
  ++pass_;
  return nClasses_ != before;
}

// The codes of a class's touched members, in record order, and of one
// untouched member standing for the rest.
void Canon::codeClass(int c, const std::pair<int, int>* touched, size_t count, Job& job) {
  job.cls = c;
  job.begin = coded_.size();
  for (size_t k = 0; k < count; ++k) coded_.push_back(code(touched[k].second));
  job.end = coded_.size();
  job.hasRest = int(count) < cls_[size_t(c)].size;
  if (job.hasRest) {
    int u = cls_[size_t(c)].head;
    while (u >= 0 && touched_[size_t(u)]) u = mNext_[size_t(u)];
    job.rest = code(u);
  }
  for (size_t k = 0; k < count; ++k) touched_[size_t(touched[k].second)] = 0;
}

// Moves the records from coded[i] with equal codes into class g.
size_t Canon::takeGroup(const Coded* coded, size_t count, size_t i, int g) {
  size_t e = i;
  while (e < count && cmpCoded(coded[e], coded[i]) == 0) {
    appendMember(g, coded[e].rec);
    changed_.push_back(coded[e].rec);
    ++e;
  }
  return e;
}

void Canon::splitClass(Job& job) {
  int c = job.cls;
  Coded* coded = coded_.data() + job.begin;
  const size_t count = job.end - job.begin;
  stableSortSmall(coded, coded + count, [this](const Coded& a, const Coded& b) { return cmpCoded(a, b) < 0; });
  size_t i = 0;
  if (!job.hasRest) {
    // Every member re-coded: the largest group stays in the class, so
    // that its members do not count as changed.
    size_t keep = 0, keepEnd = 0;
    for (size_t j = 0; j < count;) {
      size_t e = j;
      while (e < count && cmpCoded(coded[e], coded[j]) == 0) ++e;
      if (e - j > keepEnd - keep) {
        keep = j;
        keepEnd = e;
      }
      j = e;
    }
    if (keepEnd - keep == count) return;
    for (size_t j = 0; j < count; ++j)
      if (j < keep || j >= keepEnd) unlinkMember(c, coded[j].rec);
    while (i < keep) i = takeGroup(coded, count, i, newClassBefore(c));
    i = keepEnd;
  } else {
    for (size_t j = 0; j < count; ++j) unlinkMember(c, coded[j].rec);
    // Groups below the untouched members go before the class, in code
    // order; members coded like the rest go back among them.
    while (i < count && cmpCoded(coded[i], job.rest) < 0) i = takeGroup(coded, count, i, newClassBefore(c));
    while (i < count && cmpCoded(coded[i], job.rest) == 0) insertMemberInOrder(c, coded[i++].rec);
  }
  int after = c;
  while (i < count) {
    after = newClassAfter(after);
    i = takeGroup(coded, count, i, after);
  }
}

// Lowers the first atom of the lowest tied class into a class of its own
// just below; false when every atom has its own class. Classes before
// anchorPrev are single and never split again.
bool Canon::breakTie(int& anchorPrev) {
  int c = anchorPrev < 0 ? headCls_ : cls_[size_t(anchorPrev)].next;
  while (c >= 0 && cls_[size_t(c)].size == 1) {
    anchorPrev = c;
    c = cls_[size_t(c)].next;
  }
  if (c < 0) return false;
  int r = cls_[size_t(c)].head;
  unlinkMember(c, r);
  int g = newClassBefore(c);
  appendMember(g, r);
  changed_.push_back(r);
  return true;
}

// Final ranks 10, 20, 30, ... in class order; records sorted to match.
void Canon::writeBack() {
  std::vector<S_PRI_AT> out;
  out.reserve(size_t(n_));
  int rank = 0;
  for (int c = headCls_; c >= 0; c = cls_[size_t(c)].next) {
    rank += 10;
    for (int r = cls_[size_t(c)].head; r >= 0; r = mNext_[size_t(r)]) {
      S_PRI_AT p = recs_[r];
      p.nCodes = 1;
      p.codes[0] = rank;
      if (p.atom) p.atom->cipRank = uint32_t(rank);
      out.push_back(p);
    }
  }
  std::copy(out.begin(), out.end(), recs_);
}

void Canon::refine() {
  while (!work_.empty()) {
    pass();
    touchFromChanged();
  }
}

// Ranks 10, 20, 30, ... in class order into the atoms.
void Canon::leafRanks() const {
  uint32_t rank = 0;
  for (int c = headCls_; c >= 0; c = cls_[size_t(c)].next) {
    rank += 10;
    for (int r = cls_[size_t(c)].head; r >= 0; r = mNext_[size_t(r)])
      if (recs_[r].atom) recs_[r].atom->cipRank = rank;
  }
}

// The map from the best leaf to the present one, rank for rank, keeps the
// initial classes and every bond with its type: an automorphism.
bool leavesAutomorphic(CipSearch& s) {
  const int n = s.n;
  std::vector<int> to(static_cast<size_t>(n), -1);
  for (size_t k = 0; k < s.byRank.size(); ++k) {
    S_KIV_AT* a = s.bestByRank[k];
    S_KIV_AT* b = s.byRank[k];
    if (!a || !b) return false;
    to[size_t(a - s.base)] = int(b - s.base);
  }
  for (int i = 0; i < n; ++i) {
    int j = to[size_t(i)];
    if (j < 0 || s.initClass[size_t(i)] != s.initClass[size_t(j)]) return false;
    const S_KIV_AT& a = s.base[i];
    const S_KIV_AT& b = s.base[j];
    if (a.nNbr != b.nNbr) return false;
    for (int k = 0; k < a.nNbr; ++k) {
      int t = to[size_t(a.nbr[k] - s.base)];
      bool found = false;
      for (int q = 0; q < b.nNbr && !found; ++q)
        found = b.nbr[q] == s.base + t && b.nbrType(q) == a.nbrType(k);
      if (!found) return false;
    }
  }
  if (s.autos.size() < kMaxAutos) s.autos.push_back(std::move(to));
  return true;
}

// Orbits of the cell's members under the automorphisms found so far that
// fix every atom of the path: members of one orbit have equal subtrees.
void orbitsOf(const CipSearch& s, std::vector<int>& root) {
  const int n = s.n;
  root.resize(size_t(n));
  for (int i = 0; i < n; ++i) root[size_t(i)] = i;
  auto find = [&root](int x) {
    while (root[size_t(x)] != x) x = root[size_t(x)] = root[size_t(root[size_t(x)])];
    return x;
  };
  for (const std::vector<int>& g : s.autos) {
    bool fixes = true;
    for (int a : s.pathAtoms) fixes = fixes && g[size_t(a)] == a;
    if (!fixes) continue;
    for (int i = 0; i < n; ++i) {
      int x = find(i), y = find(g[size_t(i)]);
      if (x != y) root[size_t(std::max(x, y))] = std::min(x, y);
    }
  }
  for (int i = 0; i < n; ++i) root[size_t(i)] = find(i);
}

// One node of the search: refine, then a leaf is tested, otherwise every
// member of the first tied class is lowered in turn. Returns the depth to
// go back to (the node whose later children remain), or -1 to go on.
int Canon::descend(CipSearch& s, int depth) {
  refine();
  if (nClasses_ == n_) {
    ++s.leaves;
    leafRanks();
    int cmp = s.haveBest ? s.test->compare() : -1;
    if (cmp < 0) {
      s.test->keep();
      s.haveBest = true;
      s.bestPath = s.path;
      for (int i = 0; i < s.n; ++i) s.bestRanks[size_t(i)] = s.base[i].cipRank;
      for (int i = 0; i < s.n; ++i) s.bestByRank[s.base[i].cipRank / 10 - 1] = s.base + i;
      return -1;
    }
    if (cmp > 0) return -1;
    // An equal leaf: when an automorphism maps the best leaf here, the
    // subtree that holds this leaf is an image of one already searched.
    for (int i = 0; i < s.n; ++i) s.byRank[s.base[i].cipRank / 10 - 1] = s.base + i;
    if (!leavesAutomorphic(s)) return -1;
    size_t common = 0;
    while (common < s.path.size() && common < s.bestPath.size() &&
           s.path[common] == s.bestPath[common])
      ++common;
    return int(common);
  }
  int c = headCls_;
  while (c >= 0 && cls_[size_t(c)].size == 1) c = cls_[size_t(c)].next;
  std::vector<int> members, tried, root;
  members.reserve(size_t(cls_[size_t(c)].size));
  tried.reserve(size_t(cls_[size_t(c)].size));
  for (int r = cls_[size_t(c)].head; r >= 0; r = mNext_[size_t(r)]) members.push_back(r);
  size_t known = size_t(-1);
  for (int r : members) {
    if (s.leaves >= s.test->maxLeaves()) return -1;
    int atomOf = int(recs_[r].atom - s.base);
    if (!tried.empty()) {
      if (known != s.autos.size()) {
        orbitsOf(s, root);
        known = s.autos.size();
      }
      bool seen = false;
      for (int t : tried) seen = seen || root[size_t(t)] == root[size_t(atomOf)];
      if (seen) continue;
    }
    tried.push_back(atomOf);
    if (s.nodes.size() <= size_t(depth))
      s.nodes.push_back(std::make_unique<Canon>(*this));
    else
      *s.nodes[size_t(depth)] = *this;
    Canon& child = *s.nodes[size_t(depth)];
    child.unlinkMember(c, r);
    int g = child.newClassBefore(c);
    child.appendMember(g, r);
    child.changed_.push_back(r);
    child.touchFromChanged();
    s.path.push_back(r);
    s.pathAtoms.push_back(atomOf);
    int back = child.descend(s, depth + 1);
    s.path.pop_back();
    s.pathAtoms.pop_back();
    if (back >= 0 && back < depth) return back;
  }
  return -1;
}

void Canon::search(CipSearch& s) {
  buildClasses();
  touchAll();
  descend(s, 0);
  if (!s.haveBest) return;
  for (int i = 0; i < s.n; ++i) s.base[i].cipRank = s.bestRanks[size_t(i)];
}

void Canon::run() {
  buildClasses();
  touchAll();
  int anchorPrev = -1;
  for (;;) {
    while (!work_.empty()) {
      pass();
      touchFromChanged();
    }
    if (nClasses_ == n_ || !breakTie(anchorPrev)) break;
    touchFromChanged();
  }
  writeBack();
}

}  // namespace cipranks_cpp

// ---- the record and its sort ----

template <class T>
int S_PRI<T>::cmp_cip(const void* pa, const void* pb) {
  const S_PRI* a = static_cast<const S_PRI*>(pa);
  const S_PRI* b = static_cast<const S_PRI*>(pb);
  if (a->group != b->group) return a->group < b->group ? -1 : 1;
  int m = a->nCodes < b->nCodes ? a->nCodes : b->nCodes;
  for (int i = 0; i < m; ++i)
    if (a->codes[i] != b->codes[i]) return a->codes[i] < b->codes[i] ? -1 : 1;
  if (a->nCodes != b->nCodes) return a->nCodes < b->nCodes ? -1 : 1;
  if (a->key != b->key) return a->key < b->key ? -1 : 1;
  return 0;
}

template <class T>
bool S_PRI<T>::sameClass(const S_PRI& a, const S_PRI& b) {
  // Mostly a single code after a renumbering: a plain loop beats a call.
  if (a.group != b.group || a.nCodes != b.nCodes) return false;
  for (int k = 0; k < a.nCodes; ++k)
    if (a.codes[k] != b.codes[k]) return false;
  return true;
}

// The records are large: their indices are sorted, then each record moves once.
template <class T>
void S_PRI<T>::sort(int count, S_PRI* recs) {
  if (count < 2) return;
  // Sorted records stay where they are: the order equal records keep is theirs.
  int sorted = 1;
  while (sorted < count && cmp_cip(&recs[sorted - 1], &recs[sorted]) <= 0) ++sorted;
  if (sorted == count) return;
  // The enumeration of numberings sorts at every step: the buffers are kept.
  thread_local std::vector<int> idx;
  thread_local std::vector<S_PRI> out;
  idx.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) idx[size_t(i)] = i;
  // Equal records keep their order: the index decides between them.
  std::sort(idx.begin(), idx.end(), [recs](int a, int b) {
    int r = cmp_cip(&recs[a], &recs[b]);
    return r != 0 ? r < 0 : a < b;
  });
  int i = 0;
  while (i < count && idx[size_t(i)] == i) ++i;
  if (i == count) return;
  out.clear();
  for (int k = i; k < count; ++k) out.push_back(recs[idx[size_t(k)]]);
  std::copy(out.begin(), out.end(), recs + i);
}

template <class T>
void S_PRI<T>::reassign_priorities(int count, S_PRI* recs, bool tieBreak, int step) {
  int run = 0;
  for (int i = 0; i < count;) {
    int e = i + 1;
    while (e < count && sameClass(recs[i], recs[e])) ++e;
    if (tieBreak && e - i > 1) {
      recs[i].codes[0] -= 1;
      if (recs[i].atom) recs[i].atom->cipRank = uint32_t(recs[i].codes[0]);
      return;
    }
    int rank = ++run * step;
    for (int j = i; j < e; ++j) {
      recs[j].nCodes = 1;
      recs[j].codes[0] = rank;
      if (recs[j].atom) recs[j].atom->cipRank = uint32_t(rank);
    }
    i = e;
  }
}

namespace cipranks_cpp {

template <class T>
int countClasses(int count, const S_PRI<T>* recs) {
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (i == 0 || !S_PRI<T>::sameClass(recs[i - 1], recs[i])) ++n;
  return n;
}

}  // namespace cipranks_cpp

template <class T>
void S_PRI<T>::assignCIP(int count, unsigned flags, S_PRI* recs, unsigned mask) {
  using namespace cipranks_cpp;
  if (count <= 0 || !recs) return;
  if (flags & CIP_CANONICAL) {
    Canon(count, flags, recs, mask).run();
    return;
  }
  // Tied runs as [start, end) pairs; after a renumbering every record holds
  // only its rank, so a run's records sort among themselves only.
  // Kept between calls: the enumeration of numberings refines at every step.
  thread_local std::vector<std::pair<int, int>> runs;
  int classes = countClasses(count, recs);
  for (bool first = true;; first = false) {
    runs.clear();
    for (int i = 0; i < count;) {
      int e = i + 1;
      while (e < count && sameClass(recs[i], recs[e])) ++e;
      if (e - i > 1) runs.emplace_back(i, e);
      i = e;
    }
    for (const auto& run : runs)
      for (int i = run.first; i < run.second; ++i) {
        S_PRI& r = recs[i];
        if (!r.atom) continue;
        r.nCodes = 1;
        neighbourCodes(
            *r.atom, flags, mask, [](const T* nb) { return int32_t(nb->cipRank); },
            [](int bt, int32_t v) { return int32_t((bt & 15) << CIP_BOND_TYPE_SHIFT) | v; },
            [&r](int32_t v) { r.push(v); });
        if (r.nCodes > 2)
          std::sort(r.codes + 1, r.codes + r.nCodes, [](int32_t x, int32_t y) { return x > y; });
      }
    // The caller's records may hold more than ranks before the first pass.
    if (first) sort(count, recs);
    else
      for (const auto& run : runs) sort(run.second - run.first, recs + run.first);
    reassign_priorities(count, recs, false, 1);
    int now = countClasses(count, recs);
    if (now == classes) break;
    classes = now;
  }
}

template struct S_PRI<S_KIV_AT>;

int cipNeighbourCodes(const S_KIV_AT& a, unsigned flags, const S_KIV_AT* base, int n, const int32_t* rank,
                      int32_t* out, int room) {
  using namespace cipranks_cpp;
  int len = 0;
  neighbourCodes(
      a, flags, 0,
      [base, n, rank](const S_KIV_AT* nb) {
        const ptrdiff_t k = nb - base;
        return k >= 0 && k < n ? rank[k] : int32_t(nb->cipRank);
      },
      [](int bt, int32_t v) { return int32_t((bt & 15) << CIP_BOND_TYPE_SHIFT) | v; },
      [&](int32_t v) {
        if (len < room) out[len++] = v;
      });
  return len;
}

// ---- the chemical's entry points ----

bool S_KIV_AT::isConnectedTo(const S_KIV_AT* b) const {
  for (int k = 0; k < nNbr; ++k)
    if (nbr[k] == b) return true;
  return false;
}

namespace cipranks_cpp {

// The number of each explicit hydrogen among the hydrogens of its heavy
// neighbour (0, 1, 2, ... in neighbour-list order), per atom.
std::vector<int> hydrogenNumbers(const ChemicalData& c) {
  int n = c.nAtoms();
  std::vector<int> out(size_t(n), 0);
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = c.atom(i);
    if (a.element() == EL_H) continue;
    int h = 0;
    for (int k = 0; k < a.nNbr; ++k)
      if (a.nbr[k]->element() == EL_H) out[size_t(c.atomIndex(a.nbr[k]))] = h++;
  }
  return out;
}

// Appends the initial codes of atom a under flags; the first one, which
// becomes its cipRank at once, is returned.
template <class Push>
int initialCodes(const S_KIV_AT& a, unsigned flags, int hNumber, Push push) {
  bool canonical = (flags & CIP_CANONICAL) != 0;
  bool blind = (flags & CIP_ELEMENT_BLIND) != 0;
  int first = blind ? 1 : a.element();
  if (!blind && (flags & CIP_RGROUPS_ALIKE) && isRGroupAtom(a)) first = EL_RGROUP;
  push(first);
  if (canonical) push(a.nNbr);
  if (!blind && !chargeLeftOut(a)) push(a.common.charge);
  if (canonical && !blind) push((a.flags & AT_ARO_DONOR) ? 1 : 0);
  if (!blind) push(a.massDiff);
  if (canonical && (flags & CIP_STEREO_LABEL)) {
    uint32_t l = a.flags & (AT_CHIR_S | AT_CHIR_R);
    push(l == AT_CHIR_S ? 1 : l == AT_CHIR_R ? 2 : 0);
  }
  if (canonical) push((a.flags & AT_APO) ? 1 : 0);
  if (flags & CIP_SMILES_CHIRALITY) push(a.smilesChirality);
  if (flags & CIP_H_NUMBERS) push(hNumber);
  return first;
}

// The refinement without tie breaking when no caller holds the records:
// only the atoms' ranks remain, and a rank depends on its class alone, not
// on the order of the members. So the classes are runs of one order of atom
// indices, split in place, and the codes of a pass lie in a pool of
// CIP_MAX_CODES per atom, instead of whole records being sorted and moved.
// The ranks equal those of initCIP followed by S_PRI::assignCIP.
class Refiner {
public:
  static constexpr int kByChangesFrom = 100;  // atoms
  static constexpr int kKeptAtoms = 1024;     // largest structure whose arrays are kept

  // The arrays of one refinement, kept from structure to structure:
  // perception ranks every structure it reads.
  struct Buffers {
    std::vector<int32_t> pool;
    std::vector<int> len, order;
    std::vector<char> start;
    std::vector<std::pair<int, int>> runs;
    std::vector<uint64_t> key;
  };

  Refiner(ChemicalData& c, unsigned flags, unsigned mask, Buffers& b)
      : c_(c), n_(c.nAtoms()), flags_(flags), mask_(mask), key_(b.key), pool_(b.pool), len_(b.len),
        order_(b.order), start_(b.start), runs_(b.runs) {}

  void run() {
    base_ = &c_.atom(0);
    // Codes are read only up to their length: the pool needs no clearing.
    if (pool_.size() < size_t(n_) * CIP_MAX_CODES) pool_.resize(size_t(n_) * CIP_MAX_CODES);
    len_.assign(size_t(n_), 0);
    key_.resize(size_t(n_));
    order_.resize(size_t(n_));
    start_.assign(size_t(n_), 0);
    std::vector<int> hNumber;
    if (flags_ & CIP_H_NUMBERS) hNumber = hydrogenNumbers(c_);
    for (int i = 0; i < n_; ++i) {
      order_[size_t(i)] = i;
      S_KIV_AT& a = base_[i];
      // An atom outside the mask keeps no codes: it sorts first.
      if (mask_ && !(a.flags & mask_)) continue;
      int32_t* codes = codesOf(i);
      int& len = len_[size_t(i)];
      a.cipRank = uint32_t(initialCodes(a, flags_, hNumber.empty() ? 0 : hNumber[size_t(i)], [&](int32_t v) {
        if (len < CIP_MAX_CODES) codes[len++] = v;
      }));
    }
    sortRun(0, n_);
    // Small structures refine in few passes: the plain passes cost less
    // than the bookkeeping.
    if (n_ >= kByChangesFrom && valuesNeedNoDenseRanks()) {
      refineByChanges();
      return;
    }
    int classes = renumber();
    // Once every atom is a class of its own a pass recodes nothing and
    // renumbers to the same ranks.
    while (classes < n_) {
      runs_.clear();
      for (int p = 0; p < n_;) {
        int e = p + 1;
        while (e < n_ && !start_[size_t(e)]) ++e;
        if (e - p > 1) runs_.emplace_back(p, e);
        p = e;
      }
      // Every code of a pass comes from the ranks before it.
      keyed_ = true;
      for (const auto& run : runs_)
        for (int p = run.first; p < run.second; ++p) recode(order_[size_t(p)]);
      for (const auto& run : runs_) {
        if (keyed_)
          std::sort(order_.begin() + run.first, order_.begin() + run.second,
                    [this](int i, int j) { return key_[size_t(i)] < key_[size_t(j)]; });
        else
          sortRun(run.first, run.second);
      }
      int now = renumber();
      keyed_ = false;
      if (now == classes) break;
      classes = now;
    }
  }

private:
  ChemicalData& c_;
  int n_;
  unsigned flags_, mask_;
  S_KIV_AT* base_ = nullptr;
  // The codes after the first of a pass packed into one word, when every
  // atom's fit: a class's codes begin with its rank, so the words order
  // the atoms of one class as their codes do (see pack).
  std::vector<uint64_t>& key_;
  bool keyed_ = false;
  std::vector<int32_t>& pool_;
  std::vector<int>&len_, &order_;
  std::vector<char>& start_;  // position begins a class
  std::vector<std::pair<int, int>>& runs_;

  int32_t* codesOf(int i) { return pool_.data() + size_t(i) * CIP_MAX_CODES; }

  // ---- refinement by changes ----
  // A pass splits classes by codes that only compare ranks: any values
  // that grow with the position of their class give the same splits as the
  // dense ranks. So a class is named by one position inside its range, and
  // a split keeps that name for the piece holding it (mostly the large
  // remainder): only atoms whose own or neighbours' names changed need new
  // codes, and a class is sorted only by its atoms with new codes, the others
  // all sharing one code. The dense ranks are written at the end.
  std::vector<int> pos_, name_, begin_, end_, dirty_, next_;
  std::vector<int> mark_;   // pass stamp: the atom is on the list of that pass
  std::vector<int> coded_;  // pass stamp: the atom got new codes in that pass
  std::vector<char> tag_;  // 1 below, 2 above the clean atoms' code
  int pass_ = 0;

  // Halved ranks (aromatic neighbours under CIP_AROMATIC_HALF) mean more
  // than their order: those refinements keep the dense ranks of every pass.
  bool valuesNeedNoDenseRanks() const {
    if (!(flags_ & CIP_AROMATIC_HALF) || (flags_ & CIP_PLAIN_RANKS) ||
        (flags_ & (CIP_CANONICAL | CIP_BOND_TYPES)))
      return true;
    for (int i = 0; i < n_; ++i)
      for (int k = 0; k < base_[i].nNbr; ++k) {
        int bt = base_[i].nbrType(k);
        if (bt >= BT_AROMATIC && bt <= BT_SINGLE_OR_AROMATIC) return false;
      }
    return true;
  }

  void markForNextPass(int i) {
    if (mark_[size_t(i)] == pass_ + 1) return;
    mark_[size_t(i)] = pass_ + 1;
    next_.push_back(i);
  }

  // The class [s, e) named v; its members of changed names and their
  // neighbours get new codes in the next pass.
  void nameClass(int s, int e, int v) {
    begin_[size_t(v)] = s;
    end_[size_t(v)] = e;
    for (int p = s; p < e; ++p) {
      int i = order_[size_t(p)];
      if (name_[size_t(i)] == v) continue;
      name_[size_t(i)] = v;
      // The codes read names through the ranks.
      base_[i].cipRank = uint32_t(v);
      markForNextPass(i);
      const S_KIV_AT& a = base_[i];
      for (int k = 0; k < a.nNbr; ++k) markForNextPass(int(a.nbr[k] - base_));
    }
  }

  void swapPositions(int p, int q) {
    std::swap(order_[size_t(p)], order_[size_t(q)]);
    pos_[size_t(order_[size_t(p)])] = p;
    pos_[size_t(order_[size_t(q)])] = q;
  }

  void sortPositions(int s, int e) {
    sortRun(s, e);
    for (int p = s; p < e; ++p) pos_[size_t(order_[size_t(p)])] = p;
  }

  // Appends the pieces of equal codes of the sorted positions [s, e).
  void piecesOf(int s, int e, std::vector<std::pair<int, int>>& pieces) {
    for (int p = s; p < e;) {
      int q = p + 1;
      while (q < e && compare(order_[size_t(p)], order_[size_t(q)]) == 0) ++q;
      pieces.emplace_back(p, q);
      p = q;
    }
  }

  // Splits class v, whose atoms in changed hold new codes; true when it
  // splits.
  bool splitClass(int v, const std::vector<int>& changed, std::vector<std::pair<int, int>>& pieces) {
    int s = begin_[size_t(v)], e = end_[size_t(v)];
    pieces.clear();
    if (int(changed.size()) == e - s) {
      sortPositions(s, e);
      piecesOf(s, e, pieces);
    } else {
      // The clean atoms share one code: the changed ones below it go to
      // the front, those above it to the back, the rest stay between.
      int clean = -1;
      for (int p = s; clean < 0; ++p)
        if (coded_[size_t(order_[size_t(p)])] != pass_) clean = order_[size_t(p)];
      std::vector<int> below, above;
      for (int i : changed) {
        int c = compare(i, clean);
        if (c < 0) below.push_back(i), tag_[size_t(i)] = 1;
        else if (c > 0) above.push_back(i), tag_[size_t(i)] = 2;
      }
      if (below.empty() && above.empty()) return false;
      int f = s + int(below.size()), b = e - int(above.size());
      std::vector<int> out;
      for (int p = s; p < f; ++p)
        if (tag_[size_t(order_[size_t(p)])] != 1) out.push_back(p);
      size_t k = 0;
      for (int i : below)
        if (pos_[size_t(i)] >= f) swapPositions(out[k++], pos_[size_t(i)]);
      out.clear();
      for (int p = b; p < e; ++p)
        if (tag_[size_t(order_[size_t(p)])] != 2) out.push_back(p);
      k = 0;
      for (int i : above)
        if (pos_[size_t(i)] < b) swapPositions(out[k++], pos_[size_t(i)]);
      for (int i : below) tag_[size_t(i)] = 0;
      for (int i : above) tag_[size_t(i)] = 0;
      sortPositions(s, f);
      sortPositions(b, e);
      piecesOf(s, f, pieces);
      pieces.emplace_back(f, b);
      piecesOf(b, e, pieces);
    }
    if (pieces.size() < 2) return false;
    // The piece holding v keeps the name; the others are named by their
    // middle position.
    for (const auto& pc : pieces)
      nameClass(pc.first, pc.second, v >= pc.first && v < pc.second ? v : pc.first + (pc.second - pc.first - 1) / 2);
    return true;
  }

  void refineByChanges() {
    pos_.assign(size_t(n_), 0);
    name_.assign(size_t(n_), -1);
    begin_.assign(size_t(n_), 0);
    end_.assign(size_t(n_), 0);
    mark_.assign(size_t(n_), 0);
    coded_.assign(size_t(n_), 0);
    tag_.assign(size_t(n_), 0);
    for (int p = 0; p < n_; ++p) pos_[size_t(order_[size_t(p)])] = p;
    // The classes of the initial codes; every atom gets neighbour codes.
    std::vector<std::pair<int, int>> pieces;
    piecesOf(0, n_, pieces);
    next_.clear();
    for (const auto& pc : pieces) nameClass(pc.first, pc.second, pc.first + (pc.second - pc.first - 1) / 2);
    std::vector<int> touched;
    std::vector<std::vector<int>> changed(static_cast<size_t>(n_));
    for (bool split = true; split;) {
      ++pass_;
      dirty_.swap(next_);
      next_.clear();
      touched.clear();
      // Every code of a pass comes from the names before it.
      for (int i : dirty_) {
        int v = name_[size_t(i)];
        if (end_[size_t(v)] - begin_[size_t(v)] < 2) continue;
        if (changed[size_t(v)].empty()) touched.push_back(v);
        changed[size_t(v)].push_back(i);
        coded_[size_t(i)] = pass_;
        recode(i);
      }
      split = false;
      for (int v : touched) {
        if (splitClass(v, changed[size_t(v)], pieces)) split = true;
        changed[size_t(v)].clear();
      }
    }
    int rank = 0;
    for (int p = 0; p < n_;) {
      int v = name_[size_t(order_[size_t(p)])];
      ++rank;
      for (; p < end_[size_t(v)]; ++p) base_[order_[size_t(p)]].cipRank = uint32_t(rank);
    }
  }

  // The rank, then the neighbour codes sorted larger first.
  void recode(int i) {
    int32_t* codes = codesOf(i);
    int& len = len_[size_t(i)];
    codes[0] = int32_t(base_[i].cipRank);
    len = 1;
    neighbourCodes(
        base_[i], flags_, mask_, [](const S_KIV_AT* nb) { return int32_t(nb->cipRank); },
        [](int bt, int32_t v) { return int32_t((bt & 15) << CIP_BOND_TYPE_SHIFT) | v; },
        [&](int32_t v) {
          if (len < CIP_MAX_CODES) codes[len++] = v;
        });
    // Larger first by insertion: an atom has a few codes, and equal codes
    // are alike, so any sort gives the same codes.
    for (int k = 2; k < len; ++k) {
      int32_t v = codes[k];
      int j = k;
      for (; j > 1 && codes[j - 1] < v; --j) codes[j] = codes[j - 1];
      codes[j] = v;
    }
    if (keyed_) keyed_ = pack(codes, len, key_[size_t(i)]);
  }

  // Codes 1 to len - 1 as digits of kKeyBits bits, each code plus one, the
  // first the highest and missing ones 0: the words order as the codes
  // after the first do by compare (a code sequence that is the start of
  // another sorts first). False when they do not fit.
  static constexpr int kKeyBits = 10, kKeyDigits = 6;
  static bool pack(const int32_t* codes, int len, uint64_t& key) {
    if (len - 1 > kKeyDigits) return false;
    uint64_t k = 0;
    for (int d = 1; d <= kKeyDigits; ++d) {
      uint64_t digit = 0;
      if (d < len) {
        if (codes[d] < 0 || codes[d] >= (1 << kKeyBits) - 1) return false;
        digit = uint64_t(codes[d]) + 1;
      }
      k = (k << kKeyBits) | digit;
    }
    key = k;
    return true;
  }

  // The order of S_PRI::cmp_cip for records of one group and key.
  int compare(int i, int j) {
    const int32_t* a = codesOf(i);
    const int32_t* b = codesOf(j);
    int la = len_[size_t(i)], lb = len_[size_t(j)];
    for (int k = 0, m = std::min(la, lb); k < m; ++k)
      if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
  }

  void sortRun(int s, int e) {
    std::sort(order_.begin() + s, order_.begin() + e, [this](int i, int j) { return compare(i, j) < 0; });
  }

  // Dense ranks 1, 2, 3, ... by class; the number of classes. Positions
  // of different classes stay apart (their first codes, the old ranks,
  // differ), so only neighbours within a class are compared.
  int renumber() {
    int rank = 0;
    for (int p = 0; p < n_; ++p) {
      int i = order_[size_t(p)];
      if (p == 0 || start_[size_t(p)] ||
          (keyed_ ? key_[size_t(order_[size_t(p - 1)])] != key_[size_t(i)] : compare(order_[size_t(p - 1)], i) != 0)) {
        start_[size_t(p)] = 1;
        ++rank;
      }
      base_[i].cipRank = uint32_t(rank);
    }
    return rank;
  }
};

}  // namespace cipranks_cpp

void ChemicalData::initCIP(unsigned flags, S_PRI<S_KIV_AT>* recs, unsigned mask) {
  using namespace cipranks_cpp;
  int n = nAtoms();
  if (n == 0 || !recs) return;
  std::vector<int> hNumber;
  if (flags & CIP_H_NUMBERS) hNumber = hydrogenNumbers(*this);
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    S_PRI_AT& r = recs[i];
    r.atom = &a;
    if (mask && !(a.flags & mask)) continue;
    r.nCodes = 0;
    a.cipRank =
        uint32_t(initialCodes(a, flags, hNumber.empty() ? 0 : hNumber[size_t(i)], [&r](int32_t v) { r.push(v); }));
  }
  S_PRI_AT::sort(n, recs);
  S_PRI_AT::reassign_priorities(n, recs, false, 1);
}

long ChemicalData::assignCIP(unsigned flags, S_PRI<S_KIV_AT>* recs, unsigned mask) {
  int n = nAtoms();
  if (n == 0 || nBonds() == 0) return 0;
  if (recs) {
    S_PRI_AT::assignCIP(n, flags, recs, mask);
    return 0;
  }
  if (!(flags & CIP_CANONICAL)) {
    static thread_local cipranks_cpp::Refiner::Buffers buffers;
    cipranks_cpp::Refiner(*this, flags, mask, buffers).run();
    // The arrays of a large structure are not held on to.
    if (n > cipranks_cpp::Refiner::kKeptAtoms) buffers = cipranks_cpp::Refiner::Buffers();
    return 0;
  }
  // One block for all records; the codes need no clearing.
  std::vector<S_PRI_AT> own(static_cast<size_t>(n));
  initCIP(flags, own.data(), mask);
  S_PRI_AT::assignCIP(n, flags, own.data(), mask);
  return 0;
}

long assignCIPSearch(ChemicalData& c, unsigned flags, CipLeafTest& test) {
  int n = c.nAtoms();
  if (n == 0) return 0;
  std::vector<S_PRI_AT> own(static_cast<size_t>(n));
  c.initCIP(flags | CIP_CANONICAL, own.data(), 0);
  cipranks_cpp::CipSearch s;
  s.test = &test;
  s.n = n;
  s.base = &c.atom(0);
  s.initClass.resize(size_t(n));
  for (int i = 0; i < n; ++i) s.initClass[size_t(i)] = int(c.atom(i).cipRank);
  s.bestRanks.assign(size_t(n), 0);
  s.bestByRank.assign(size_t(n), nullptr);
  s.byRank.assign(size_t(n), nullptr);
  cipranks_cpp::Canon(n, flags | CIP_CANONICAL, own.data(), 0).search(s);
  return s.leaves;
}

GVector<uint16_t> ChemicalData::cip_list(S_PRI<S_KIV_AT>*) const {
  int n = nAtoms();
  GVector<uint16_t> out(n, 0);
  for (int i = 0; i < n; ++i) {
    uint32_t r = atom(i).cipRank;
    // The list holds 16 bits: larger ranks saturate.
    out.r(i) = uint16_t(r == 0 ? 0 : (r - 1 > 0xffff ? 0xffff : r - 1));
  }
  return out;
}

// ---- neighbour lists and comparisons ----

int mk_nei_list(S_KIV_AT* a, S_CHI_NEI* out, unsigned mask) {
  if (!a || !out) return 0;
  int n = 0;
  for (int k = 0; k < a->nNbr && n < CIP_MAX_NEIGHBOURS; ++k) {
    S_KIV_AT* nb = a->nbr[k];
    if (mask && !(nb->flags & mask)) continue;
    int f = a->nbrFlags(k);
    S_CHI_NEI& t = out[n++];
    t.atom = nb;
    t.wedge = (f & 3) == 1 ? 1 : (f & 3) == 2 ? 6 : 0;
    t.ringBond = int16_t((f >> 3) & 1);
  }
  std::stable_sort(out, out + n,
                   [](const S_CHI_NEI& x, const S_CHI_NEI& y) { return cmp_nei_CIP(&x, &y) < 0; });
  return n;
}

int cmp_pri_int(const void* a, const void* b) {
  int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
  return x == y ? 0 : (x > y ? -1 : 1);
}

int cmp_nei_CIP(const void* a, const void* b) {
  uint32_t x = static_cast<const S_CHI_NEI*>(a)->atom->cipRank;
  uint32_t y = static_cast<const S_CHI_NEI*>(b)->atom->cipRank;
  return x == y ? 0 : (x > y ? -1 : 1);
}

int cmp_nei_tmp(const void* a, const void* b) {
  unsigned x = static_cast<const S_CHI_NEI*>(a)->atom->seq;
  unsigned y = static_cast<const S_CHI_NEI*>(b)->atom->seq;
  return x == y ? 0 : (x < y ? -1 : 1);
}

namespace cipranks_cpp {

int rgroupNumber(const S_KIV_AT* a) {
  int e = a->element();
  return e >= EL_R1 && e <= EL_R19 ? e - EL_RGROUP : a->common.rgroupNum;
}

}  // namespace cipranks_cpp

int cmp_at_rnum(const void* a, const void* b) {
  int x = cipranks_cpp::rgroupNumber(*static_cast<S_KIV_AT* const*>(a));
  int y = cipranks_cpp::rgroupNumber(*static_cast<S_KIV_AT* const*>(b));
  return x == y ? 0 : (x < y ? -1 : 1);
}
