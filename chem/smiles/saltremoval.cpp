// Counting a pattern's occurrences in a chemical (count-all searches over
// the atoms still available, at every start depth) and removing salt
// fragments by a dictionary of salt chemicals.
#include <algorithm>
#include <memory>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/smiles/matcher.h"
#include "chem/smiles/querytests.h"  // SubQueryMemoScope

namespace saltremoval_cpp {

// Pattern atoms that are R-group labels or carry an attachment number.
int countRAtoms(ChemicalData* p) {
  int n = 0;
  for (int i = 0; i < p->nAtoms(); ++i) {
    const S_KIV_AT& a = p->atom(i);
    if ((a.element() >= 121 && a.element() <= 139) || a.common.rgroupNum) ++n;
  }
  return n;
}

// Whether a count-all run of p leaves on the target no mark that outlasts
// the next run: no stereo check (it may refuse mappings), and no pattern
// atom that is an R label, carries a text or flags its atoms as from the
// query (those go onto the atoms matched and stay).
bool leavesNoMarks(ChemicalData* p, unsigned flags) {
  if (flags & MT_STEREO) return false;
  for (int i = 0; i < p->nAtoms(); ++i) {
    const S_KIV_AT& a = p->atom(i);
    if ((a.flags & AT_FROM_QUERY) || p->isRgroup(&a) || !a.text.isEmpty()) return false;
  }
  return true;
}

// Available: exactly the atoms of the set (all without set storage), and
// every bond; the atoms' bits of clear go in the same pass.
void makeAvailable(ChemicalData* c, const KivBitSet& set, uint32_t clear = 0) {
  bool all = set.size() == 0;
  for (int k = 0; k < c->nBonds(); ++k) c->bond(k).flags |= BO_AVAILABLE;
  for (int i = 0; i < c->nAtoms(); ++i) {
    S_KIV_AT& a = c->atom(i);
    const uint32_t f = a.flags & ~clear;
    a.flags = all || (i < set.size() && set[i]) ? f | AT_AVAILABLE : f & ~AT_AVAILABLE;
  }
}

// markBits on the atoms of the occurrences the last search accepted (they
// keep the mapped flag), off the others.
void applyMarks(ChemicalData* c, uint32_t markBits) {
  if (!markBits) return;
  for (int i = 0; i < c->nAtoms(); ++i) {
    S_KIV_AT& a = c->atom(i);
    if (a.flags & AT_MAPPED)
      a.flags |= markBits;
    else
      a.flags &= ~markBits;
  }
}

// The pattern's as-drawn degree queries for the time of a count, taken
// back on every way out.
struct DrawnDegrees {
  ChemicalData* p = nullptr;
  void apply(ChemicalData* pattern) {
    if (pattern->autoDegreeAsDrawn(false)) p = pattern;
  }
  ~DrawnDegrees() {
    if (p) p->restoreDegreeAsDrawn(AT_R_NEIGHBOUR);
  }
};

// The query states kept while a PatternCountScope is open: each pattern's
// tables and codes made once for all the chemicals it is counted in. An
// entry holds a reference to its pattern, so that no other pattern can
// take its address while it is kept.
struct KeptPattern {
  Chemical pattern;
  mt_data_t state;
  ~KeptPattern() { free_mt_data(&state); }
};
int countScopes = 0;
std::vector<std::unique_ptr<KeptPattern>> keptPatterns;
const size_t kMostKeptPatterns = 64;

// The kept state of p, allocated on first use; null outside a scope, with
// too many patterns kept, or while a count of p runs on it.
mt_data_t* keptState(ChemicalData* p) {
  if (countScopes == 0) return nullptr;
  for (const std::unique_ptr<KeptPattern>& k : keptPatterns)
    if (k->pattern.data() == p) return k->state.scratchByte ? nullptr : &k->state;
  if (keptPatterns.size() >= kMostKeptPatterns) return nullptr;
  std::unique_ptr<KeptPattern> k(new KeptPattern);
  if (!alloc_mt_data(&k->state, p->nAtoms())) return nullptr;
  ++p->refCount;
  k->pattern = Chemical(p);
  keptPatterns.push_back(std::move(k));
  return &keptPatterns.back()->state;
}

// The match states of one count's passes. A small target searches on its
// own cached state (kept from one pattern to the next: the tables and the
// pruning codes of a chemical are made once for every pattern counted in
// it), on its top level unless a search of it is running there; a large
// one, a pattern counted in itself, or options that make other codes, on
// a state of the count. Both states are filled once and pinned: the passes
// edit no atom or bond, only flags, so the structure is not checked again
// before each.
struct CountStates {
  mt_data_t* target = nullptr;
  mt_data_t* query = nullptr;
  mt_data_t local, pattern;
  bool pushed = false, held = false, keptQuery = false;

  bool open(ChemicalData* c, ChemicalData* p, unsigned flags) {
    // Whether target->shape is the key of c as it is now: a state a running
    // search holds pinned is taken without its key.
    bool keyed = true;
    if (c->nAtoms() <= kMtCachedAtoms && p != c && !(flags & (0x204000 | 0x6000 | MT_QUERY_SIDE))) {
      keyed = !(c->mtData && c->mtData->pinned);
      target = c->init_mt_data(flags);
      if (!target) return false;
      if (target->scratchByte) {
        if (!push_mt_data(target)) {
          target = nullptr;
          return false;
        }
        pushed = true;
      } else {
        target->scratchByte = 1;
        held = true;
      }
      // init_mt_data has just matched the state to the structure.
      target->pinned = true;
    } else {
      if (!alloc_mt_data(&local, c->nAtoms())) return false;
      target = &local;
    }
    query = keptState(p);
    if (query) {
      query->scratchByte = 1;
      keptQuery = true;
    } else {
      if (!alloc_mt_data(&pattern, p->nAtoms())) return false;
      query = &pattern;
    }
    fill_mt_data(target, c, flags);
    fill_mt_data(query, p, flags | MT_QUERY_SIDE);
    if (mt_key_pass_open()) mt_note_key(c, keyed ? target->shape : mt_shape(c));
    target->pinned = query->pinned = true;
    return true;
  }
  ~CountStates() {
    if (target) target->pinned = false;
    if (keptQuery) query->scratchByte = 0;
    else if (query) query->pinned = false;
    if (pushed) pop_mt_data(target);
    if (held) target->scratchByte = 0;
    free_mt_data(&local);
    free_mt_data(&pattern);
  }
};

}  // namespace saltremoval_cpp

PatternCountScope::PatternCountScope() { ++saltremoval_cpp::countScopes; }

PatternCountScope::~PatternCountScope() {
  if (--saltremoval_cpp::countScopes == 0) saltremoval_cpp::keptPatterns.clear();
}

int ChemicalData::countFragment(ChemicalData* pattern, uint32_t markBits, int* best,
                                const KivBitSet& atoms, bool exhaustive, unsigned flags) {
  using namespace saltremoval_cpp;
  if (!pattern) return 0;
  if (best) *best = 0;
  int nP = pattern->nAtoms();
  DrawnDegrees degrees;
  if (!exhaustive) degrees.apply(pattern);
  int nR = countRAtoms(pattern);
  bool byRounds = exhaustive && nR != nP;
  // Every pass below answers sub-queries on all atoms available, so their
  // answers hold from one pass to the next.
  SubQueryMemoScope memo;
  CountStates states;
  if (nAtoms() && nP && !states.open(this, pattern, flags)) return 0;
  mt_data_t* tsp = states.target;
  mt_data_t* psp = states.query;
  flags |= MT_COUNT_ALL;
  // The marks of an earlier search go with the first making available.
  makeAvailable(this, atoms, AT_MAPPED | AT_FROM_QUERY);
  int result = 0;
  if (byRounds) {
    // Rounds of count-all searches; atoms matched by R-group atoms stay
    // available to later rounds.
    for (;;) {
      for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_MARKED;
      int n = fnsbuu(flags | 0x22, AT_MARKED, this, pattern, tsp, psp, false, nullptr, nullptr,
                     false, 0, -1, nullptr, -1);
      // The count-all search took the availability of every matched atom;
      // those an R-group atom matched are given it back.
      for (int i = 0; i < nAtoms(); ++i) {
        S_KIV_AT& a = atom(i);
        if (!(a.flags & AT_MARKED)) continue;
        if (a.apoMark)
          a.flags |= AT_AVAILABLE;
        else
          a.flags &= ~AT_AVAILABLE;
      }
      if (n <= 0) break;
      result += n;
    }
    if (best)
      for (int i = 0; i < nP; ++i) {
        const S_KIV_AT& a = pattern->atom(i);
        if (!((a.element() >= 121 && a.element() <= 139) || a.common.rgroupNum)) {
          *best = i;
          break;
        }
      }
  } else {
    bool withSet = atoms.size() != 0;
    if (!withSet) {
      result = fnsbuu(flags | 0x2, AT_MARKED, this, pattern, tsp, psp, false, nullptr, nullptr,
                      true, 0, -1, nullptr, -1);
      applyMarks(this, markBits);
      // Found nowhere with every atom and bond available, and no mapping
      // refused (only the stereo check refuses one, and a refused one
      // would be consumed), no later pass finds one either.
      if (result == 0 && !(flags & MT_STEREO)) return 0;
    }
    // The count of bond-disjoint occurrences can depend on the order the
    // search takes them in: runs that consume the atom of one depth (and
    // the bonds matched) may find more.
    unsigned disjoint = pattern->nBonds() ? unsigned(MT_BONDS_AVAILABLE) : 0u;
    // A run that cannot find more than the count so far is left out: its
    // depth has no more candidates than that. The last run is made all the
    // same, so that the target's marks are those it leaves, as they would
    // be (each run clears what the one before left, when no pattern atom
    // writes its query flags, label or text onto the atom it matches).
    std::vector<int> bounds;
    if (nAtoms() && nP > 1 && leavesNoMarks(pattern, flags))
      mt_depth_bounds(this, tsp, pattern, psp, flags | 0x22 | disjoint, bounds);
    // A pattern of one atom and no bond: the one run is the run above again
    // (the same atoms available, the same marks cleared, each occurrence
    // taking its atom), so it finds what that found and leaves what it left.
    const bool runAgain = !(nP == 1 && pattern->nBonds() == 0 && !withSet && leavesNoMarks(pattern, flags));
    for (int i = 0; i < nP && runAgain; ++i) {
      if (i + 1 < nP && i < int(bounds.size()) && bounds[size_t(i)] <= result) continue;
      makeAvailable(this, atoms);
      int n = fnsbuu(flags | 0x22 | disjoint, AT_MARKED, this, pattern, tsp, psp, false, nullptr, nullptr,
                     true, 0, -1, nullptr, i);
      if (n > result) {
        result = n;
        if (best) *best = i;
        applyMarks(this, markBits);
      }
    }
  }
  return result;
}

bool ChemicalData::removeSalts(const GVector<Chemical>& dictionary, NumVector<int>* matched) {
  if (matched) matched->clear();
  if (!nFrags) markFragments(0);
  int nf = nFrags;
  if (nf <= 1) return false;
  std::vector<int> salts, found;
  if (dictionary.size() == 0) {
    for (int f = 2; f <= nf; ++f) salts.push_back(f);
  } else {
    for (int f = 1; f <= nf; ++f) {
      int size = 0;
      for (int i = 0; i < nAtoms(); ++i) {
        S_KIV_AT& a = atom(i);
        if (a.frag == f) {
          a.flags |= AT_AVAILABLE;
          ++size;
        } else {
          a.flags &= ~AT_AVAILABLE;
        }
      }
      for (int e = 0; e < dictionary.size(); ++e) {
        ChemicalData* entry = dictionary[e].data();
        if (!entry || entry->nAtoms() != size) continue;
        if (match(0, entry, MT_NO_CHARGE | MT_AVAILABLE, nullptr, nullptr) > 0) {
          salts.push_back(f);
          found.push_back(e);
          break;
        }
      }
    }
    if (int(salts.size()) == nf) {
      salts.erase(salts.begin());
      found.erase(found.begin());
    }
  }
  if (salts.empty()) return false;
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (matched)
    for (int e : found) matched->append(e);
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    a.flags &= ~(AT_VISITED | AT_MAPPED);
    if (std::find(salts.begin(), salts.end(), int(a.frag)) == salts.end()) a.flags |= AT_VISITED;
  }
  aselection(AT_VISITED, true, true, true, 0);
  return true;
}
