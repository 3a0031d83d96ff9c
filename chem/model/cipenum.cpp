// Symmetry numberings and stereoisomers. enumerateCIP lists the numberings
// of the atoms under which equivalent atoms change places: each member of
// a tied class is raised above all others in turn, the rest refined, and
// the search goes on in the next tied class until every atom has a rank of
// its own. The set of rank vectors drops repeats; the numberings come out
// as permutations relative to the first. enumerateEnantiomers builds one
// chemical per R/S assignment of the undefined stereocentres.
#include "chem/model/cipenum.h"

#include <algorithm>
#include <vector>

namespace cipenum_cpp {

// Refinement flags of the enumeration: hydrogens count as neighbours and
// aromatic neighbours give their halved rank and rank; no tie is broken.
const unsigned kInitFlags = 0x201;
const unsigned kRefineFlags = 0xa01;

// Records in the order of the rank engine, renumbered 1, 2, 3, ... (also
// into the atoms' cipRank).
void renumber(GVector<S_PRI_AT>& recs) {
  S_PRI_AT::reassign_priorities(recs.size(), recs.refData(), false, 1);
}

void addNumbering(const ChemicalData& c, CipNumberings& found) {
  found.insert(c.cip_list(nullptr), true);
}

// The enumeration of enumerateCIP_ over lean state: the records there are
// sorted and renumbered at every step, so a step is wholly given by the
// atoms in record order and each atom's rank (its record's only code).
// The walk keeps just these, and the codes of a refinement pass in a pool
// per atom; every rank, order and numbering equals that of the records.
class Walk {
public:
  Walk(ChemicalData& c, unsigned flags, int limit)
      : c_(c), n_(c.nAtoms()), flags_(flags), limit_(limit), base_(&c.atom(0)) {
    pool_.resize(size_t(n_) * CIP_MAX_CODES);
    len_.assign(size_t(n_), 1);
    slots_.assign(64, -1);
  }

  // The numberings found, in the order of CipNumberings (lexicographic),
  // appended to out.
  void append(Array<int>& out) const {
    std::vector<int> order(static_cast<size_t>(count_));
    for (int k = 0; k < count_; ++k) order[size_t(k)] = k;
    std::sort(order.begin(), order.end(), [this](int a, int b) {
      return std::lexicographical_compare(keyOf(a), keyOf(a) + n_, keyOf(b), keyOf(b) + n_);
    });
    for (int k : order)
      for (int j = 0; j < n_; ++j) out.append(int(keyOf(k)[j]));
  }

  // From sorted, renumbered records: raises the one at position.
  void start(const S_PRI_AT* recs, int position) {
    if (states_.empty()) states_.resize(1);
    State& s = states_[0];
    s.order.resize(size_t(n_));
    s.rank.resize(size_t(n_));
    for (int p = 0; p < n_; ++p) {
      const int a = c_.atomIndex(recs[p].atom);
      s.order[size_t(p)] = a;
      s.rank[size_t(a)] = recs[p].codes[0];
    }
    step(0, position);
  }

private:
  struct State {
    std::vector<int> order;     // atoms in record order
    std::vector<int32_t> rank;  // per atom
  };
  ChemicalData& c_;
  int n_;
  unsigned flags_;
  int limit_;
  const S_KIV_AT* base_;
  std::vector<State> states_;  // one per depth, kept between steps
  std::vector<int32_t> pool_;  // codes, CIP_MAX_CODES per atom
  std::vector<int> len_;
  std::vector<std::pair<int, int>> runs_, next_;  // tied runs of positions, [first, end)
  // The distinct numberings, n_ each, and an open hash of their indices.
  std::vector<uint16_t> keys_;
  std::vector<int> slots_;  // -1 empty
  int count_ = 0;

  const uint16_t* keyOf(int k) const { return keys_.data() + size_t(k) * size_t(n_); }
  size_t slotOf(const uint16_t* key) const {
    uint64_t h = 1469598103934665603ull;
    for (int j = 0; j < n_; ++j) h = (h ^ key[j]) * 1099511628211ull;
    return size_t(h ^ (h >> 29)) & (slots_.size() - 1);
  }
  // Keeps the numbering at the end of keys_ unless it is there already.
  void keepLast() {
    const uint16_t* key = keyOf(count_);
    size_t i = slotOf(key);
    for (; slots_[i] >= 0; i = (i + 1) & (slots_.size() - 1))
      if (std::equal(key, key + n_, keyOf(slots_[i]))) {
        keys_.resize(size_t(count_) * size_t(n_));
        return;
      }
    slots_[i] = count_++;
    if (2 * size_t(count_) <= slots_.size()) return;
    slots_.assign(2 * slots_.size(), -1);
    for (int k = 0; k < count_; ++k) {
      size_t j = slotOf(keyOf(k));
      while (slots_[j] >= 0) j = (j + 1) & (slots_.size() - 1);
      slots_[j] = k;
    }
  }

  const int32_t* codesOf(int a) const { return &pool_[size_t(a) * CIP_MAX_CODES]; }

  // The order of S_PRI::cmp_cip between two records of group 0, key 0.
  bool less(int a, int b) const {
    const int32_t* x = codesOf(a);
    const int32_t* y = codesOf(b);
    const int la = len_[size_t(a)], lb = len_[size_t(b)];
    for (int k = 0, m = std::min(la, lb); k < m; ++k)
      if (x[k] != y[k]) return x[k] < y[k];
    return la < lb;
  }
  bool same(int a, int b) const {
    const int la = len_[size_t(a)];
    if (la != len_[size_t(b)]) return false;
    const int32_t* x = codesOf(a);
    const int32_t* y = codesOf(b);
    for (int k = 0; k < la; ++k)
      if (x[k] != y[k]) return false;
    return true;
  }

  int classes(const State& s) const {
    int k = 0;
    for (int p = 0; p < n_; ++p)
      if (p == 0 || s.rank[size_t(s.order[size_t(p - 1)])] != s.rank[size_t(s.order[size_t(p)])]) ++k;
    return k;
  }

  // S_PRI::assignCIP with the refinement flags on records that hold their
  // rank alone.
  // Only the atoms of tied runs get codes: any other one differs from its
  // neighbours in record order by its rank already, and so do two runs.
  void refine(State& s) {
    const unsigned flags = kRefineFlags | (flags_ & CIP_H_NUMBERS);
    int before = classes(s);
    runs_.clear();
    for (int p = 0; p < n_;) {
      int e = p + 1;
      const int32_t r = s.rank[size_t(s.order[size_t(p)])];
      while (e < n_ && s.rank[size_t(s.order[size_t(e)])] == r) ++e;
      if (e - p > 1) runs_.emplace_back(p, e);
      p = e;
    }
    for (;;) {
      for (const auto& run : runs_)
        for (int p = run.first; p < run.second; ++p) {
          const int a = s.order[size_t(p)];
          int32_t* codes = &pool_[size_t(a) * CIP_MAX_CODES];
          codes[0] = s.rank[size_t(a)];
          const int m = cipNeighbourCodes(base_[a], flags, base_, n_, s.rank.data(), codes + 1, CIP_MAX_CODES - 1);
          len_[size_t(a)] = 1 + m;
          if (m > 1) std::sort(codes + 1, codes + 1 + m, [](int32_t x, int32_t y) { return x > y; });
        }
      for (const auto& run : runs_)
        stableSortSmall(s.order.data() + run.first, s.order.data() + run.second,
                        [this](int a, int b) { return less(a, b); });
      // Dense ranks by position; the runs still tied come out of the old ones.
      next_.clear();
      int rank = 0;
      size_t k = 0;
      for (int p = 0; p < n_; ++p) {
        const int a = s.order[size_t(p)];
        while (k < runs_.size() && runs_[k].second <= p) ++k;
        const bool tied = k < runs_.size() && runs_[k].first < p && same(s.order[size_t(p - 1)], a);
        if (!tied) {
          ++rank;
        } else if (next_.empty() || next_.back().second != p) {
          next_.emplace_back(p - 1, p + 1);
        } else {
          next_.back().second = p + 1;
        }
        s.rank[size_t(a)] = rank;
      }
      if (rank == before) break;
      before = rank;
      runs_.swap(next_);
    }
  }

  void step(size_t depth, int position) {
    if (count_ >= limit_) return;
    State& s = states_[depth];
    const int raised = s.order[size_t(position)];
    s.rank[size_t(raised)] += n_;
    std::rotate(s.order.begin() + position, s.order.begin() + position + 1, s.order.end());
    refine(s);
    int first = -1, end = -1;
    for (int p = 0; p < n_ && first < 0;) {
      int e = p + 1;
      const int32_t r = s.rank[size_t(s.order[size_t(p)])];
      while (e < n_ && s.rank[size_t(s.order[size_t(e)])] == r) ++e;
      if (e - p > 1) first = p, end = e;
      p = e;
    }
    if (first < 0) {
      // The numbering as cip_list gives it.
      keys_.resize(size_t(count_ + 1) * size_t(n_));
      uint16_t* key = keys_.data() + size_t(count_) * size_t(n_);
      for (int a = 0; a < n_; ++a) {
        const uint32_t r = uint32_t(s.rank[size_t(a)]);
        key[a] = uint16_t(r == 0 ? 0 : (r - 1 > 0xffff ? 0xffff : r - 1));
      }
      keepLast();
      return;
    }
    if (states_.size() < depth + 2) states_.resize(depth + 2);
    for (int p = first; p < end && count_ < limit_; ++p) {
      // The vector may have grown deeper down: the state is looked up again.
      states_[depth + 1] = states_[depth];
      step(depth + 1, p);
    }
  }
};

}  // namespace cipenum_cpp

void getEquivalents(int count, S_PRI_AT* recs, Array<int>& out, unsigned) {
  int cls = 0;
  bool first = true;
  for (int i = 0; i < count;) {
    int e = i + 1;
    while (e < count && S_PRI_AT::sameClass(recs[i], recs[e])) ++e;
    int k = e - i > 1 ? ++cls : 0;
    for (int j = i; j < e; ++j) {
      recs[j].equivClass = k;
      recs[j].group = 0;
      if (k && first) out.append(j);
    }
    if (k) first = false;
    i = e;
  }
}

void enumerateCIP_(unsigned flags, ChemicalData& c, GVector<S_PRI_AT> recs, int position,
                   CipNumberings& found, int limit) {
  using namespace cipenum_cpp;
  if (found.count() >= limit) return;
  const int n = recs.size();
  S_PRI_AT* r = recs.refData();
  S_PRI_AT& p = r[position];
  int raised = n + p.codes[0];
  p.nCodes = 1;
  p.codes[0] = raised;
  if (p.atom) p.atom->cipRank = uint32_t(raised);
  // The renumbered ranks run from 1 to n: the raised record sorts last, so
  // it moves there at once and the sort finds the records in order.
  std::rotate(r + position, r + position + 1, r + n);
  S_PRI_AT::sort(n, r);
  c.assignCIP(kRefineFlags | (flags & CIP_H_NUMBERS), r, 0);
  Array<int> tied;
  getEquivalents(n, r, tied, flags);
  if (tied.count == 0) {
    S_PRI_AT::sort(n, r);
    renumber(recs);
    addNumbering(c, found);
    return;
  }
  for (int i = 0; i < tied.count && found.count() < limit; ++i) {
    renumber(recs);
    enumerateCIP_(flags, c, recs, tied[i], found, limit);
  }
}

int ChemicalData::enumerateCIP(Array<int>& out, int limit, unsigned flags) {
  using namespace cipenum_cpp;
  const int n = nAtoms();
  // Without atoms there is nothing to number.
  if (n == 0) return 0;
  // The ranks of the perception are restored at the end: stereo labels
  // and later readers of cipRank refer to them.
  std::vector<uint32_t> ranks(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    atom(i).seq = uint32_t(i);
    ranks[size_t(i)] = atom(i).cipRank;
  }
  // Every record starts empty: nCodes, group, equivClass and key 0.
  GVector<S_PRI_AT> recs(n, S_PRI_AT());
  S_PRI_AT* r = recs.refData();
  initCIP(flags | kInitFlags, r, 0);
  assignCIP(flags | kRefineFlags, r, 0);
  CipNumberings found;
  Array<int> tied;
  const int start = out.count;
  getEquivalents(n, r, tied, flags);
  if (tied.count == 0) {
    S_PRI_AT::sort(n, r);
    renumber(recs);
    addNumbering(*this, found);
  } else if (nBonds() > 0) {
    Walk walk(*this, flags, limit);
    for (int i = 0; i < tied.count; ++i) {
      renumber(recs);
      walk.start(r, tied[i]);
    }
    walk.append(out);
  } else {
    for (int i = 0; i < tied.count; ++i) {
      renumber(recs);
      enumerateCIP_(flags, *this, recs, tied[i], found, limit);
    }
  }
  for (int i = 0; i < n; ++i) atom(i).cipRank = ranks[size_t(i)];
  for (CipNumberings::ConstIterator it = found.begin(); it != found.end(); ++it) {
    const GVector<uint16_t>& v = it.key();
    for (int j = 0; j < n; ++j) out.append(int(v[j]));
  }
  if (out.count == start) return 0;
  // Every numbering relative to the first: entry j becomes the atom that
  // atom j stands for.
  std::vector<int> inv(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j) {
    int v = out[start + j];
    if (v >= 0 && v < n) inv[size_t(v)] = j;
  }
  for (int k = start; k < out.count; ++k) {
    int v = out[k];
    if (v >= 0 && v < n) out[k] = inv[size_t(v)];
  }
  return (out.count - start) / n;
}

GVector<int> ChemicalData::enumerateCIP(int limit, unsigned flags) {
  Array<int> flat;
  enumerateCIP(flat, limit, flags);
  GVector<int> out(flat.count, 0);
  for (int i = 0; i < flat.count; ++i) out.r(i) = flat[i];
  return out;
}

bool ChemicalData::enumerateEnantiomers(GVector<Chemical>& out, int limit) {
  using namespace cipenum_cpp;
  const uint32_t both = AT_CHIR_S | AT_CHIR_R;
  std::vector<int> centres;
  if (dim() == 0) {
    // Without coordinates the labels come from the text and are all there
    // is: reading them again from zero coordinates would call every centre
    // undefined.
    for (int i = 0; i < nAtoms(); ++i)
      if ((atom(i).flags & both) == both) centres.push_back(i);
  } else {
    Array<int> undefined;
    autoAssignChirality(nullptr, &undefined, 0, 0);
    for (int i = 0; i < undefined.count; ++i)
      if ((atom(undefined[i]).flags & both) == both) centres.push_back(undefined[i]);
  }
  const int c = int(centres.size());
  if (c == 0) return true;
  // The counter runs over at most limit assignments; 2^c is never formed
  // for many centres.
  bool complete = c < 31 && (1L << c) <= long(limit);
  long total = complete ? (1L << c) : long(limit);
  std::vector<char> digit(static_cast<size_t>(c), 0);
  for (long k = 0; k < total; ++k) {
    Chemical copy(new ChemicalData(*this));
    ChemicalData& d = *copy.data();
    for (int j = 0; j < c; ++j) {
      S_KIV_AT& a = d.atom(centres[size_t(j)]);
      a.flags = (a.flags & ~both) | (digit[size_t(j)] ? AT_CHIR_S : AT_CHIR_R);
    }
    // A drawing gets wedges for its labels, which the perception reads
    // back; chemicals without a drawing get their labels set again after it.
    if (d.dim() == 2) d.autoAssignChiralBonds2D(false);
    d.processChemical_new(true);
    for (int j = 0; j < c; ++j) {
      S_KIV_AT& a = d.atom(centres[size_t(j)]);
      a.flags = (a.flags & ~both) | (digit[size_t(j)] ? AT_CHIR_S : AT_CHIR_R);
    }
    // Every centre is now defined: the copy is no racemate; it is chiral
    // unless it is a meso form (which the test reads with the bit clear).
    d.flags &= ~(CH_CHIRAL | CH_RACEMIC);
    if (!d.isMesoForm()) d.flags |= CH_CHIRAL;
    out.append(copy);
    // The next assignment: the first centre changes fastest.
    for (int j = 0; j < c; ++j) {
      digit[size_t(j)] = char(!digit[size_t(j)]);
      if (digit[size_t(j)]) break;
    }
  }
  return complete;
}
