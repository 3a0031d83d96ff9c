// Replacement of pattern occurrences: through reaction application with
// R-group transfer (replace, round after round until no occurrence is
// left), in place when pattern and replacement have the same atoms
// (replaceExact, one untouched occurrence after the other), a group joined
// at one atom, the check of a pattern and replacement pair, and the
// insertion of a group between two atoms.
#include "chem/smiles/replacement.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/smiles/lsqfit.h"
#include "chem/smiles/matcher.h"
#include "chem/smiles/querytests.h"  // queryBondMatch
#include "engine/shell/interp/pagebudget.h"  // pageOutOfTime

namespace replacement_cpp {

// The match flags tried, in turn, to lay a replacement's atoms on the
// pattern's: charges ignored; then any atom; then bonds ignored; then both.
const unsigned kReorderFlags[] = {0x102, 0x200102, 0x4102, 0x204102};

// A deep copy of replacement whose atoms follow the pattern's order, or the
// plain copy when the replacement cannot be laid on the pattern.
Chemical reorderedCopy(ChemicalData* pattern, const Chemical& replacement) {
  Chemical copy = replacement.makeCopy();
  for (unsigned flags : kReorderFlags) {
    NumVector<int> onPattern, onCopy;
    if (pattern->match(0, copy.data(), flags, &onPattern, &onCopy) != 1) continue;
    GVector<int> order(copy->nAtoms(), -1);
    for (int d = 0; d < onCopy.size() && d < onPattern.size(); ++d)
      if (onCopy[d] >= 0 && onCopy[d] < order.size()) order.r(onCopy[d]) = onPattern[d];
    copy->setNewAtomOrder(&order);
    break;
  }
  return copy;
}

// The R number of a pattern atom: its label's (R1-R19) or its attachment
// number; 0 for neither.
int rNumber(const S_KIV_AT& a) {
  int e = a.element();
  if (e >= EL_R1 && e <= EL_R19) return e - 120;
  return a.common.rgroupNum;
}

// The first neighbour of fragment atom b other than skip, by the bonds; -1
// when there is none.
int bondedTo(const ChemicalData* f, int b, int skip) {
  for (int k = 0; k < f->nBonds(); ++k) {
    const S_BO& bo = f->bond(k);
    if (bo.atomA == b && bo.atomB != skip) return bo.atomB;
    if (bo.atomB == b && bo.atomA != skip) return bo.atomA;
  }
  return -1;
}

// A copy of the pattern whose atoms, but for R labels, attachment atoms and
// atoms with a degree query, may have no more heavy neighbours than drawn:
// only the R-group and attachment atoms take extra substituents.
Chemical asDrawnPattern(const Chemical& pattern) {
  Chemical p = pattern.makeCopy();
  for (int i = 0; i < p->nAtoms(); ++i) {
    S_KIV_AT_COMMON& m = p->atom(i).common;
    bool rLabel = m.element >= EL_R1 && m.element <= EL_R19;
    if (!rLabel && !m.rgroupNum && m.subst == 0) m.subst = -1;
  }
  return p;
}

// Whether target atom t passes the atom tests of the search for pattern
// atom q.
bool takes(ChemicalData* target, int t, ChemicalData* pattern, int q, unsigned flags) {
  const S_KIV_AT& qa = pattern->atom(q);
  return target->atom(t).nNbr >= qa.nNbr &&
         S_KIV_AT::match(&qa, &target->atom(t), flags, pattern, target);
}

// Whether bond k of c joins two atoms for the search: a bond type, two
// atoms of the chemical, and no other bond of the same pair (whose word
// the search might read instead).
bool joins(const ChemicalData* c, int k) {
  const S_BO& b = c->bond(k);
  int n = c->nAtoms();
  if (!b.type || b.atomA == b.atomB || b.atomA >= n || b.atomB >= n) return false;
  for (int j = 0; j < c->nBonds(); ++j) {
    const S_BO& o = c->bond(j);
    if (j != k && ((o.atomA == b.atomA && o.atomB == b.atomB) ||
                   (o.atomA == b.atomB && o.atomB == b.atomA)))
      return false;
  }
  return true;
}

// The element a pattern atom asks for, when its atom tests can pass no
// target atom of another element: a plain element code (not a list, not
// negated); 0 otherwise. Flag 0x200000 passes every atom.
int askedElement(const S_KIV_AT& qa, unsigned flags) {
  if ((flags & 0x200000) || qa.alsIndex || qa.common.negate) return 0;
  int e = qa.common.element;
  return e >= 2 && e <= 103 ? e : 0;
}

// The search's view of a target for the placement test: the answers of the
// atom tests already asked (0 not asked, 1 passes, 2 fails) pattern atom
// by pattern atom, and, made when first needed, each atom's bonds that
// join it to another atom of the chemical, in bond order.
struct Placement {
  // The arrays, kept from test to test: the normalising rules ask this of
  // every structure read.
  struct Buffers {
    std::vector<uint8_t> taken;
    std::vector<int> asked, start, bonds, fill, held;
    std::vector<std::pair<int, int>> around;
  };

  ChemicalData* target;
  ChemicalData* pattern;
  unsigned flags;
  int n;
  std::vector<uint8_t>& taken;     // pattern atom q, target atom t at q * n + t
  std::vector<int>& asked;         // askedElement of each pattern atom
  std::vector<int>&start, &bonds;  // atom t's bonds: bonds[start[t]] to bonds[start[t + 1]]
  std::vector<int>& fill;

  Placement(ChemicalData* t, ChemicalData* p, unsigned f, Buffers& b)
      : target(t), pattern(p), flags(f), n(t->nAtoms()), taken(b.taken), asked(b.asked), start(b.start),
        bonds(b.bonds), fill(b.fill) {
    taken.assign(size_t(p->nAtoms()) * size_t(n), 0);
    asked.resize(size_t(p->nAtoms()));
    start.clear();
    for (int q = 0; q < p->nAtoms(); ++q) asked[size_t(q)] = askedElement(p->atom(q), f);
  }

  bool usable(const S_BO& b) const {
    return b.type && b.atomA != b.atomB && b.atomA < n && b.atomB < n;
  }

  void makeBonds() {
    if (!start.empty()) return;
    start.assign(size_t(n) + 1, 0);
    const int m = target->nBonds();
    for (int j = 0; j < m; ++j) {
      const S_BO& b = target->bond(j);
      if (!usable(b)) continue;
      ++start[size_t(b.atomA) + 1];
      ++start[size_t(b.atomB) + 1];
    }
    for (int i = 0; i < n; ++i) start[size_t(i) + 1] += start[size_t(i)];
    bonds.resize(size_t(start[size_t(n)]));
    fill.assign(start.begin(), start.end() - 1);
    for (int j = 0; j < m; ++j) {
      const S_BO& b = target->bond(j);
      if (!usable(b)) continue;
      bonds[size_t(fill[size_t(b.atomA)]++)] = j;
      bonds[size_t(fill[size_t(b.atomB)]++)] = j;
    }
  }

  // takes() of target atom t for pattern atom q, asked once.
  bool admits(int t, int q) {
    uint8_t& a = taken[size_t(q) * size_t(n) + size_t(t)];
    if (!a) {
      const int e = asked[size_t(q)];
      a = (e && target->atom(t).element() != e) || !takes(target, t, pattern, q, flags) ? 2 : 1;
    }
    return a == 1;
  }
};

// Whether the pattern neighbours of q from index k on each find a
// different neighbour of target atom t, across a bond their pattern bond
// admits (the search maps them to distinct atoms so bonded).
bool neighboursPlaced(Placement& pl, int t, const std::vector<std::pair<int, int>>& around, size_t k,
                      std::vector<int>& held) {
  if (k == around.size()) return true;
  const S_BO* qb = &pl.pattern->bond(around[k].second);
  for (int s = pl.start[size_t(t)]; s < pl.start[size_t(t) + 1]; ++s) {
    S_BO& b = pl.target->bond(pl.bonds[size_t(s)]);
    int other = b.atomA == t ? b.atomB : b.atomA;
    if (std::find(held.begin(), held.end(), other) != held.end()) continue;
    if (!queryBondMatch(qb, &b, pl.flags) || !pl.admits(other, around[k].first)) continue;
    held.push_back(other);
    bool placed = neighboursPlaced(pl, t, around, k + 1, held);
    held.pop_back();
    if (placed) return true;
  }
  return false;
}

// Whether every pattern atom has a target atom that passes the atom tests
// of the search and whose neighbours take the pattern atom's neighbours:
// every mapping of the search is such a placement, so without one it
// finds nothing. The test is cheap beside the search's preparation (the
// environment codes of every target atom), and most patterns of a fixed
// table ask for an element, a charge or a group the chemical does not
// have: the atom tests alone go first, and the neighbours are asked only
// when every pattern atom has some target atom. Asked with the pattern's
// bracket hydrogens and atom lists as the search sets them.
bool everyPatternAtomPlaced(ChemicalData* target, ChemicalData* pattern, unsigned flags) {
  BracketHydrogens hydrogens(pattern, false);
  pattern->init_linum();
  static thread_local Placement::Buffers buffers;
  // The arrays of a large structure are not held on to.
  struct Trim {
    Placement::Buffers& b;
    int n;
    ~Trim() {
      if (n > 4096) b = Placement::Buffers();
    }
  } trim{buffers, target->nAtoms()};
  Placement pl(target, pattern, flags, buffers);
  const int n = pl.n, np = pattern->nAtoms();
  for (int q = 0; q < np; ++q) {
    bool any = false;
    for (int t = 0; t < n && !any; ++t) any = pl.admits(t, q);
    if (!any) return false;
  }
  pl.makeBonds();
  std::vector<std::pair<int, int>>& around = buffers.around;  // neighbour atom, bond
  std::vector<int>& held = buffers.held;
  for (int q = 0; q < np; ++q) {
    around.clear();
    for (int k = 0; k < pattern->nBonds(); ++k) {
      const S_BO& b = pattern->bond(k);
      if ((b.atomA == q || b.atomB == q) && joins(pattern, k))
        around.emplace_back(b.atomA == q ? b.atomB : b.atomA, k);
    }
    bool found = false;
    for (int t = 0; t < n && !found; ++t) {
      if (!pl.admits(t, q)) continue;
      held.clear();
      found = neighboursPlaced(pl, t, around, 0, held);
    }
    if (!found) return false;
  }
  return true;
}

// Whether replaceExact tests, before its search, whether pattern p can be
// placed on chemical c at all (its options and the page's time allow it).
bool screened(const ChemicalData* c, const ChemicalData* p, unsigned options) {
  return p != c && p->components.size() == 0 && !(options & (MT_COUNT_ALL | MT_MAIN_FRAGMENT | MT_NO_BONDS)) &&
         !pageOutOfTime();
}

// Whether a pattern atom that asks for an element also asks for a charge
// (S_KIV_AT_COMMON::match, unless flag 0x100 leaves charges out).
bool asksCharge(const S_KIV_AT& qa, unsigned flags) {
  return !(flags & 0x100) && (qa.common.charge != 0 || (qa.flags & AT_CHARGE_GIVEN));
}

// The elements of a chemical's atoms, each with the most neighbours an
// atom of it has (-1 for none), and the same by element and searched
// charge: a pattern atom that asks for an element (askedElement) and
// perhaps a charge finds no atom unless one of that element and charge
// has at least its own neighbours (takes).
struct ElementCensus {
  struct Charged {
    int element, charge, most;
  };
  int most[256];
  std::vector<Charged> charged;

  explicit ElementCensus(const ChemicalData* c) {
    std::fill(most, most + 256, -1);
    for (int i = 0; i < c->nAtoms(); ++i) {
      const S_KIV_AT& a = c->atom(i);
      int e = a.element(), charge = searchedCharge(&a), d = a.nNbr;
      if (e >= 0 && e < 256 && d > most[e]) most[e] = d;
      auto it = std::find_if(charged.begin(), charged.end(),
                             [&](const Charged& k) { return k.element == e && k.charge == charge; });
      if (it == charged.end()) charged.push_back({e, charge, d});
      else it->most = std::max(it->most, d);
    }
  }

  int mostCharged(int e, int charge) const {
    for (const Charged& k : charged)
      if (k.element == e && k.charge == charge) return k.most;
    return -1;
  }

  // With the pattern's bracket hydrogens and atom lists as the test sets
  // them (and leaves them).
  bool rulesOut(ChemicalData* p, unsigned flags) const {
    BracketHydrogens hydrogens(p, false);
    p->init_linum();
    for (int q = 0; q < p->nAtoms(); ++q) {
      const S_KIV_AT& qa = p->atom(q);
      int e = askedElement(qa, flags), need = qa.nNbr;
      if (!e) continue;
      if (most[e] < need) return true;
      if (asksCharge(qa, flags) && mostCharged(e, qa.common.charge) < need) return true;
    }
    return false;
  }
};

// The search and writing of replaceExact once its test has passed: every
// untouched occurrence of p in c in turn takes the atoms of work.
int replaceUnscreened(ChemicalData& c, ChemicalData* p, const Chemical& work, unsigned flags) {
  const int n = c.nAtoms();
  // The matcher clears its mark bit and the R marks on every atom and
  // writes the replaced atoms' flags; what the other atoms and the bonds
  // held is put back at the end.
  // Kept from search to search: the normalising rules search many structures.
  static thread_local std::vector<uint32_t> atomFlags, bondFlags;
  static thread_local std::vector<uint8_t> apoMarks, touched;
  atomFlags.resize(static_cast<size_t>(n));
  bondFlags.resize(static_cast<size_t>(c.nBonds()));
  apoMarks.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    atomFlags[size_t(i)] = c.atom(i).flags;
    apoMarks[size_t(i)] = c.atom(i).apoMark;
    c.atom(i).flags |= AT_AVAILABLE;
  }
  for (int k = 0; k < c.nBonds(); ++k) bondFlags[size_t(k)] = c.bond(k).flags;

  // 0 untouched, 1 written by the replacement, 2 matched only (beyond the
  // replacement's atoms). Every round takes at least one atom out, so the
  // atom count bounds the rounds.
  touched.assign(static_cast<size_t>(n), 0);
  int rounds = 0;
  while (rounds < n && !pageOutOfTime()) {
    int found = fnsbuu(flags, AT_MARKED, &c, p, nullptr, nullptr, false, nullptr, nullptr, false,
                       -1, -1, work.data(), -1);
    if (found == 0) break;
    ++rounds;
    for (int i = 0; i < n; ++i) {
      S_KIV_AT& a = c.atom(i);
      if (touched[size_t(i)]) continue;
      if (a.flags & AT_MARKED) {
        touched[size_t(i)] = 2;
        a.flags &= ~(AT_AVAILABLE | AT_MARKED);
      } else if (!(a.flags & AT_AVAILABLE)) {
        touched[size_t(i)] = 1;
      }
    }
  }
  for (int i = 0; i < n; ++i)
    if (touched[size_t(i)] != 1) {
      c.atom(i).flags = atomFlags[size_t(i)];
      c.atom(i).apoMark = apoMarks[size_t(i)];
    }
  // Bonds keep their words; only the aromatic bit follows the new type.
  for (int k = 0; k < c.nBonds(); ++k)
    c.bond(k).flags = (bondFlags[size_t(k)] & ~BO_AROMATIC) | (c.bond(k).flags & BO_AROMATIC);
  if (rounds > 0) c.calcConnectivity(0);
  // The words of a large structure are not held on to.
  if (n > 4096 || c.nBonds() > 4096) {
    std::vector<uint32_t>().swap(atomFlags);
    std::vector<uint32_t>().swap(bondFlags);
    std::vector<uint8_t>().swap(apoMarks);
    std::vector<uint8_t>().swap(touched);
  }
  return rounds;
}

}  // namespace replacement_cpp

int ChemicalData::replaceExactEach(const GVector<KivPair<Chemical, Chemical>>& rules, unsigned options) {
  using namespace replacement_cpp;
  const unsigned flags = (options | 0x2) & ~MT_AVAILABLE;  // as replaceExact's test asks
  int replaced = 0;
  std::unique_ptr<ElementCensus> census;
  // What the passed-over patterns owe this chemical: the atom codes that
  // replaceExact leaves when its test fails, the same for each, written
  // once before the next search and at the end.
  bool codesOwed = false;
  for (int r = 0; r < rules.size(); ++r) {
    const Chemical& pattern = rules[r].first;
    const Chemical& replacement = rules[r].second;
    ChemicalData* p = pattern.data();
    if (p && !replacement.isNull() && p->nAtoms() > 0 && nAtoms() > 0 && screened(this, p, options)) {
      if (!census) census.reset(new ElementCensus(this));
      // replaceExact's own test, asked here so that a failed one owes the
      // codes like the census does; a pattern that passes is searched
      // without asking it again.
      if (census->rulesOut(p, flags) || !everyPatternAtomPlaced(this, p, flags)) {
        if (nAtoms() >= p->nAtoms() && nBonds() >= p->nBonds()) {
          codesOwed = true;
          p->storeAtomMapping(0);
        }
        continue;
      }
      if (codesOwed) storeAtomMapping(0);
      codesOwed = false;
      int k = replaceUnscreened(*this, p, replacement, options | MT_AVAILABLE | 0x2);
      if (k > 0) census.reset();
      replaced += k;
      continue;
    }
    if (codesOwed) storeAtomMapping(0);
    codesOwed = false;
    int k = replaceExact(pattern, replacement, options, false);
    if (k > 0) census.reset();
    replaced += k;
  }
  if (codesOwed) storeAtomMapping(0);
  return replaced;
}

int ChemicalData::replace(const Chemical& pattern, const Chemical& replacement, int* count,
                          int* bounded, bool once) {
  using namespace replacement_cpp;
  if (count) *count = 0;
  if (bounded) *bounded = 0;
  if (pattern.isNull()) return 0;
  Reaction rule;
  rule.reactants.append(asDrawnPattern(pattern));
  rule.products.append(replacement.makeCopy());
  GVector<Chemical> molecules, products;
  molecules.append(Chemical(new ChemicalData(*this)));
  NumVector<int> noKeys;
  Chemical result;
  // A replacement may recreate its own pattern: the rounds end at the atom
  // count of this chemical, or with the page's time, and bounded tells that
  // an occurrence was left.
  int n = 0, bound = nAtoms() > 0 ? nAtoms() : 1;
  for (;;) {
    if (pageOutOfTime()) {
      if (bounded) *bounded = 1;
      break;
    }
    products = GVector<Chemical>();
    if (!rule.apply(molecules, noKeys, products, nullptr, nullptr, 1, 1)) {
      // An application cut short by the page's time is no end of the work.
      if (bounded && pageOutOfTime()) *bounded = 1;
      break;
    }
    if (products.size() == 0 || products[0].isNull()) break;
    if (n == bound) {
      if (bounded) *bounded = 1;
      break;
    }
    result = products[0];
    ++n;
    if (once) break;
    molecules = GVector<Chemical>();
    molecules.append(result);
  }
  if (n > 0) {
    freeData();
    copyFrom(result.data());
    clearStoredInfo();
  }
  if (count) *count = n;
  return n;
}

int ChemicalData::replace(int atomIndex, ChemicalData* group) {
  if (!group || atomIndex < 0 || atomIndex >= nAtoms() || group->nAtoms() == 0) return 0;
  int at = group->get_apo(-1);
  if (at < 0) at = 0;
  attachChemical(1, &atomIndex, &at, group, true, true, false);
  return 1;
}

Chemical Chemical::replace(const Chemical& pattern, const Chemical& replacement, int* count,
                           int* bounded) const {
  if (isNull()) {
    if (count) *count = 0;
    if (bounded) *bounded = 0;
    return Chemical();
  }
  Chemical copy = makeCopy();
  copy->replace(pattern, replacement, count, bounded, false);
  return copy;
}

int ChemicalData::replaceExact(const Chemical& pattern, const Chemical& replacement,
                               unsigned options, bool reorder) {
  using namespace replacement_cpp;
  ChemicalData* p = pattern.data();
  int n = nAtoms();
  // An empty pattern would match an empty chemical in every round.
  if (!p || replacement.isNull() || p->nAtoms() == 0 || n == 0) return 0;
  Chemical work = reorder ? reorderedCopy(p, replacement) : replacement;
  const unsigned flags = options | MT_AVAILABLE | 0x2;
  // A pattern that cannot be placed leaves the chemical as the first
  // search would: every atom is available to it, so the test goes without
  // the availability bit. Options that widen the search or change what is
  // available leave the test out, as do sub-queries, whose searches keep
  // states on the chemical.
  if (screened(this, p, options) && !everyPatternAtomPlaced(this, p, flags & ~MT_AVAILABLE)) {
    // What the search's preparation would have left on the atoms.
    if (n >= p->nAtoms() && nBonds() >= p->nBonds()) {
      storeAtomMapping(0);
      p->storeAtomMapping(0);
    }
    return 0;
  }

  return replaceUnscreened(*this, p, work, flags);
}

int ChemicalData::checkReplace(ChemicalData* pattern, ChemicalData* replacement,
                               KivString* message) {
  using namespace replacement_cpp;
  if (!replacement) return 0;
  if (pattern && pattern->has_rpoints()) {
    uint64_t seen = 0;
    for (int i = 0; i < pattern->nAtoms(); ++i) {
      int r = rNumber(pattern->atom(i));
      if (r <= 0 || r >= 38) continue;
      if (seen & (uint64_t(1) << r)) {
        if (message) *message = KivString::printf("duplicate R%d label in pattern", r);
        return 0;
      }
      seen |= uint64_t(1) << r;
    }
    return 1;
  }
  if ((pattern ? pattern->nAtoms() : 0) == replacement->nAtoms()) return 1;
  if (message)
    *message = "expecting the same topology for pattern and replacement if no R-groups are in pattern";
  return 0;
}

int ChemicalData::insertChemical(int a1, int a2, ChemicalData* fragment, int b1, int b2) {
  using namespace replacement_cpp;
  int n = nAtoms();
  if (!fragment || a1 < 0 || a2 < 0 || a1 >= n || a2 >= n || a1 == a2) return 0;
  int m = fragment->nAtoms();
  if (b1 < 0 || b2 < 0 || b1 >= m || b2 >= m || b1 == b2) return 0;
  double mtx[16], deviation = 0;
  float* reference[2] = {&atom(a1).x, &atom(a2).x};
  float* moving[2] = {&fragment->atom(b1).x, &fragment->atom(b2).x};
  if (!kiv_superimpose(reference, moving, 2, mtx, &deviation)) return 0;
  int near1 = bondedTo(fragment, b1, b2), near2 = bondedTo(fragment, b2, b1);
  // The new index of every fragment atom but the two attachment atoms,
  // wherever these stand in the fragment's order.
  std::vector<int> at(static_cast<size_t>(m), -1);
  for (int i = 0; i < m; ++i) {
    if (i == b1 || i == b2) continue;
    S_KIV_AT a(fragment->atom(i));
    S_KIV_AT moved = apply3DMtx(a, mtx);
    a.x = moved.x;
    a.y = moved.y;
    a.z = moved.z;
    at[size_t(i)] = nAtoms();
    addAtom(a);
  }
  for (int k = 0; k < fragment->nBonds(); ++k) {
    S_BO b = fragment->bond(k);
    if (b.atomA >= m || b.atomB >= m || at[b.atomA] < 0 || at[b.atomB] < 0) continue;
    b.atomA = uint16_t(at[b.atomA]);
    b.atomB = uint16_t(at[b.atomB]);
    addBond(b);
  }
  if (near1 >= 0 && at[size_t(near1)] >= 0) addBond(S_BO(a1, at[size_t(near1)], BT_SINGLE));
  if (near2 >= 0 && at[size_t(near2)] >= 0) addBond(S_BO(a2, at[size_t(near2)], BT_SINGLE));
  processChemical_new(false);
  return 1;
}

void mt_replace(int n, uint8_t* matrix, uint8_t from, uint8_t to) {
  if (!matrix || n <= 0) return;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j)
      if (matrix[size_t(i) * size_t(n) + j] == from) {
        matrix[size_t(i) * size_t(n) + j] = to;
        matrix[size_t(j) * size_t(n) + i] = to;
      }
}
