// The substructure matcher: the match state (levels, tables or neighbour
// lists), the pruning codes, the search of query atoms over target atoms
// in most-neighbours-first chain order with backtracking, count-all passes
// over the atoms and bonds still available, marking of matched atoms and
// bonds, replacement copying, the stereo check, the public entries
// ChemicalData::match and matchFromAtom, the structure key, and small atom
// and bond routines.
#include "chem/smiles/matcher.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chem/model/cipranks.h"
#include "chem/model/elements.h"
#include "chem/model/labels.h"
#include "chem/smiles/lsqfit.h"
#include "chem/smiles/querytests.h"
#include "chem/smiles/smileswriter.h"  // permutationParity
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagebudget.h"  // pageOutOfTime

namespace matcher_cpp {

// Steps of every search, nested ones included, so that a page's time is
// asked after as many steps however the work is spread over the levels.
unsigned matchSteps = 0;

// mt_adjacency, kept here where the search can inline it: it answers each
// pair test of every candidate.
inline uint8_t adjacencyOf(const mt_data_t* m, int a, int b, S_BO** bondOut) {
  if (a == b) {
    if (bondOut) *bondOut = nullptr;
    return 0;
  }
  if (m->adjacency) {
    size_t k = size_t(a) * size_t(m->size) + size_t(b);
    if (bondOut) *bondOut = m->bondPtrs[k];
    return m->adjacency[k];
  }
  S_BO* found = nullptr;
  if (m->nbrAtom) {
    // The neighbours are in ascending order, a pair's bonds in bond order.
    const bool last = m->size <= kMtLastBondAtoms;
    for (int32_t p = m->nbrStart[a]; p < m->nbrStart[a + 1]; ++p)
      if (m->nbrAtom[p] == b) {
        found = m->nbrBond[p];
        if (!last) break;
      } else if (found || m->nbrAtom[p] > b) {
        break;
      }
  }
  if (bondOut) *bondOut = found;
  return found && found->type ? 1 : 255;
}

// A query atom whose bonds count as R-group bonds: an R label (121-139)
// or an attachment number.
bool rgroupBondEnd(const S_KIV_AT& a) {
  return (a.element() >= 121 && a.element() <= 139) || a.common.rgroupNum != 0;
}

// A level's arrays, freed together.
void freeLevel(mt_data_t* m, int k) {
  delete[] m->maps[k];
  delete[] m->used[k];
  m->maps[k] = nullptr;
  m->used[k] = nullptr;
}


// The stereo code of an atom from its two chirality labels.
int stereoCode(const S_KIV_AT& a) {
  bool s = (a.flags & AT_CHIR_S) != 0, r = (a.flags & AT_CHIR_R) != 0;
  return s && r ? 3 : s ? 1 : r ? 2 : 0;
}

// Whether the mapping Y -> T keeps the query's labelled centres (the
// stereo check); restores ranks and labels of the target afterwards.
bool stereoAccepts(unsigned flags, ChemicalData* target, ChemicalData* query, uint16_t* Y,
                   const uint16_t* T, int nQ, bool countAll) {
  int nT = target->nAtoms();
  for (int i = 0; i < nT; ++i) target->atom(i).flags &= ~AT_IN_MATCH;
  for (int i = 0; i < nQ; ++i) {
    target->atom(T[i]).flags |= AT_IN_MATCH;
    if (countAll) target->atom(T[i]).flags &= ~AT_AVAILABLE;
  }
  std::vector<uint32_t> rank(nT);
  std::vector<int> code(nT);
  for (int i = 0; i < nT; ++i) {
    rank[i] = target->atom(i).cipRank;
    code[i] = stereoCode(target->atom(i));
  }
  target->assignCIP(0, nullptr, AT_IN_MATCH);
  bool coords = (target->flags & (4 | 8)) != 0;
  std::vector<int> now(code);
  if (coords) {
    std::vector<uint32_t> labels(nT);
    for (int i = 0; i < nT; ++i) labels[i] = target->atom(i).flags & (AT_CHIR_S | AT_CHIR_R);
    target->autoAssignChirality(nullptr, nullptr, AT_IN_MATCH, 0);
    for (int i = 0; i < nT; ++i) {
      int c = stereoCode(target->atom(i));
      if (c == 1 || c == 2) now[i] = c;
    }
    for (int i = 0; i < nT; ++i)
      target->atom(i).flags = (target->atom(i).flags & ~(AT_CHIR_S | AT_CHIR_R)) | labels[i];
  } else {
    for (int i = 0; i < nT; ++i) {
      const S_KIV_AT& a = target->atom(i);
      if (!(a.flags & AT_IN_MATCH) || (code[i] != 1 && code[i] != 2)) continue;
      int newRanks[50], oldRanks[50], n = 0;
      for (int k = 0; k < a.nNbr && a.nbr[k] && n < 50; ++k)
        if (a.nbr[k]->flags & AT_IN_MATCH) {
          int j = target->atomIndex(a.nbr[k]);
          newRanks[n] = int(target->atom(j).cipRank);
          oldRanks[n++] = int(rank[j]);
        }
      if (n > 2)
        now[i] = permutationParity(n, newRanks) == permutationParity(n, oldRanks)
                     ? code[i]
                     : (code[i] == 1 ? 2 : 1);
      else
        now[i] = 0;
    }
  }
  // The query atom of each depth, directly or through a symmetry
  // numbering of the query (alt: nQ entries, entry j standing for atom j).
  auto passes = [&](const int* alt) {
    for (int d = 0; d < nQ; ++d) {
      int qi = alt ? alt[Y[d]] : Y[d];
      if (qi < 0 || qi >= nQ) return false;
      const S_KIV_AT& q = query->atom(qi);
      int qc = stereoCode(q);
      if (qc != 1 && qc != 2) continue;
      bool wild = false;
      for (int k = 0; k < q.nNbr && q.nbr[k]; ++k)
        if (q.nbr[k]->element() == 0 || q.nbr[k]->element() == 104) wild = true;
      if (wild) continue;
      int tc = now[T[d]];
      if ((flags & MT_STEREO_UNKNOWN) && (tc == 0 || tc == 3)) continue;
      if (tc != qc) return false;
    }
    return true;
  };
  bool ok = passes(nullptr);
  if (!ok) {
    GVector<int> alt = query->enumerateCIP(0x7fffffff, 0);
    int m = nQ ? alt.size() / nQ : 0;
    for (int a = 1; a < m && !ok; ++a)
      if (passes(&alt[a * nQ])) {
        ok = true;
        for (int d = 0; d < nQ; ++d) Y[d] = uint16_t(alt[a * nQ + Y[d]]);
      }
  }
  for (int i = 0; i < nT; ++i) target->atom(i).cipRank = rank[i];
  return ok;
}

// Copies the replacement's attributes onto the target atoms and bonds of
// one mapping (q2t: target atom of each query atom).
void copyReplacement(ChemicalData* target, ChemicalData* repl, const std::vector<int>& q2t,
                     int nQueryBonds) {
  int nR = repl->nAtoms() < int(q2t.size()) ? repl->nAtoms() : int(q2t.size());
  for (int j = 0; j < nR; ++j) {
    if (q2t[j] < 0) continue;
    S_KIV_AT& t = target->atom(q2t[j]);
    const S_KIV_AT& r = repl->atom(j);
    uint32_t kept = r.flags & (AT_AROMATIC | AT_ARO_DONOR);
    if (r.flags & AT_KEEP_TARGET) {
      t.flags = kept;
    } else {
      bool copied = false;
      if (r.element() != 104) {
        int degree = t.common.subst, rings = t.common.ringCount, hyb = t.common.hybQuery;
        t.common = r.common;
        t.common.subst = int8_t(degree);
        t.common.ringCount = int8_t(rings);
        t.common.hybQuery = uint8_t(hyb);
        t.massDiff = r.massDiff;
        copied = true;
      }
      if (r.flags & AT_CHARGE_GIVEN) {
        t.common.charge = r.common.charge;
        copied = true;
      }
      if (r.common.subst) t.common.subst = int8_t(t.nNbr - t.nHNbr);
      if (r.common.ringCount) {
        int n = 0;
        while (n < 4 && t.ringSize(n)) ++n;
        t.common.ringCount = int8_t(n + 1);
      }
      if (r.common.hybQuery) t.common.hybQuery = uint8_t(t.hyb & 15);
      t.flags = kept | (copied ? uint32_t(AT_CHARGE_GIVEN) : 0u);
    }
    t.flags = (t.flags & ~AT_APO) | (r.flags & AT_APO);
  }
  for (int k = 0; k < nQueryBonds && k < repl->nBonds(); ++k) {
    const S_BO& rb = repl->bond(k);
    if (rb.atomA >= q2t.size() || rb.atomB >= q2t.size()) continue;
    int a = q2t[rb.atomA], b = q2t[rb.atomB];
    if (a < 0 || b < 0) continue;
    for (int m = 0; m < target->nBonds(); ++m) {
      S_BO& tb = target->bond(m);
      if (!((tb.atomA == a && tb.atomB == b) || (tb.atomA == b && tb.atomB == a))) continue;
      if ((tb.flags & BO_AROMATIC) && rb.type == 4) continue;
      tb.type = rb.type;
      tb.flags = (tb.flags & ~BO_AROMATIC) | (rb.flags & BO_AROMATIC);
    }
  }
}

// The target bonds of a mapping (Y -> T) that stand for query bonds are
// no longer available to later occurrences.
void consumeBonds(ChemicalData* target, const mt_data_t* qs, const uint16_t* Y, const uint16_t* T,
                  int nQ) {
  std::vector<int> t2q(size_t(target->nAtoms()), -1);
  for (int i = 0; i < nQ; ++i) t2q[T[i]] = Y[i];
  for (int m = 0; m < target->nBonds(); ++m) {
    S_BO& b = target->bond(m);
    if (b.atomA >= t2q.size() || b.atomB >= t2q.size()) continue;
    int a = t2q[b.atomA], c = t2q[b.atomB];
    if (a >= 0 && c >= 0 && adjacencyOf(qs, a, c, nullptr) == 1) b.flags &= ~BO_AVAILABLE;
  }
}

// The number of connected pieces of the query (a small union-find over
// its bonds), piece the room it works in.
int queryPieces(const ChemicalData* query, int nQ, std::vector<int>& piece) {
  piece.resize(static_cast<size_t>(nQ));
  for (int i = 0; i < nQ; ++i) piece[i] = i;
  auto root = [&piece](int i) {
    while (piece[i] != i) i = piece[i] = piece[piece[i]];
    return i;
  };
  int pieces = nQ;
  for (int k = 0; k < query->nBonds(); ++k) {
    const S_BO& b = query->bond(k);
    if (b.atomA >= nQ || b.atomB >= nQ) continue;
    int a = root(b.atomA), c = root(b.atomB);
    if (a != c) {
      piece[a] = c;
      --pieces;
    }
  }
  return pieces;
}

// The query atom a search without a fixed pair starts from: the first of
// the most neighbours.
int firstQueryAtom(const S_KIV_AT* qa, int nQ) {
  int first = 0;
  for (int q = 1; q < nQ; ++q)
    if (qa[q].nNbr > qa[first].nNbr) first = q;
  return first;
}

// The query atom of each depth of a search from query atom first: the
// first unused one bonded to the atom of the depth before, else the first
// unused one. taken: room for nQ marks.
void searchOrder(const mt_data_t* qs, int nQ, int first, std::vector<int>& order, std::vector<uint8_t>& taken) {
  order.assign(size_t(nQ), 0);
  taken.assign(size_t(nQ), 0);
  order[0] = first;
  taken[size_t(first)] = 1;
  for (int k = 1; k < nQ; ++k) {
    int q = -1;
    for (int c = 0; c < nQ && q < 0; ++c)
      if (!taken[size_t(c)] && adjacencyOf(qs, order[size_t(k - 1)], c, nullptr) == 1) q = c;
    for (int c = 0; c < nQ && q < 0; ++c)
      if (!taken[size_t(c)]) q = c;
    order[size_t(k)] = q;
    taken[size_t(q)] = 1;
  }
}

// Whether every query atom but the fixed start one (startQuery, -1 none)
// may find a target atom whose code holds its code bits and whose degree
// is at least its own, the first tests any candidate passes at every depth
// and in a part's own placement: false when one's bits are missing from
// every target code together, or its degree exceeds every target degree
// (it is placed nowhere).
bool everyAtomHasACode(const mt_data_t* ts, int nT, const S_KIV_AT* ta, int nQ, const S_KIV_AT* qa,
                       const int32_t* tcode, const int32_t* qcode, int startQuery) {
  int32_t all = 0;
  uint8_t degree = 0;
  if (ts->filled && nT == ts->size) {
    all = ts->codesAll;
    degree = ts->degreeMost;
  } else {
    for (int t = 0; t < nT; ++t) {
      all |= tcode[t];
      if (ta[t].nNbr > degree) degree = ta[t].nNbr;
    }
  }
  for (int q = 0; q < nQ; ++q) {
    if (q == startQuery) continue;
    const int32_t qc = qa[q].element() == 0 ? 0 : qcode[q];
    if ((all & qc) != qc || qa[q].nNbr > degree) return false;
  }
  return true;
}

// Whether every query atom has some target atom that passes the candidate
// tests of the search. Only asked for a query of several pieces: there the
// search tries every placement of the earlier pieces before it finds that
// a later one fits nowhere, which for a few pieces in a large target is
// more placements than can be tried.
bool everyAtomHasACandidate(unsigned flags, int nT, ChemicalData* target, int nQ,
                            ChemicalData* query, const mt_data_t* ts, const mt_data_t* qs) {
  for (int q = 0; q < nQ; ++q) {
    const S_KIV_AT& qa = query->atom(q);
    int32_t qc = qa.element() == 0 ? 0 : qs->codes[q];
    bool found = false;
    for (int t = 0; t < nT && !found; ++t)
      found = (ts->codes[t] & qc) == qc && target->atom(t).nNbr >= qa.nNbr &&
              S_KIV_AT::match(&qa, &target->atom(t), flags, query, target);
    if (!found) return false;
  }
  return true;
}

// The parts of the search that earlier depths only take target atoms from.
// The query atom of each depth is fixed by the query alone (the first
// unused one bonded to the atom before, else the first unused one), so is
// every depth whose atom and all later ones have no bond to an earlier
// depth: an independent part, a piece of the query searched after others.
// Its candidates then differ with the earlier depths only by the atoms
// those hold; when they run out without one refused for being held by an
// earlier depth, no other placement of those can help; nor when the part
// has no placement even with the earlier depths left out (the search's
// partFits).
struct SearchParts {
  bool any = false;              // a depth after the first opens a part
  std::vector<uint8_t> opens;    // per depth: opens an independent part
  std::vector<int> innermost;    // per depth: the last opening depth at or before it
  std::vector<int> low;          // per opening depth: earliest depth holding a refused atom
  std::vector<int> depthOf;      // per target atom: its depth in the mapping, -1 none
  std::vector<int> order;        // the query atom of each depth
  std::vector<int8_t> fits;      // per opening depth: its part fits alone 1, not 0, unknown -1

  // Nothing is kept for a query of one piece (several false).
  SearchParts(const ChemicalData* query, const mt_data_t* qs, int nQ, int nT, int first,
              bool several) {
    if (!several) return;
    order.assign(static_cast<size_t>(nQ), 0);
    std::vector<int> depth(static_cast<size_t>(nQ));
    std::vector<uint8_t> used(static_cast<size_t>(nQ), 0);
    for (int k = 0; k < nQ; ++k) {
      int q = -1;
      if (k == 0) q = first;
      for (int c = 0; c < nQ && k > 0 && q < 0; ++c)
        if (!used[c] && adjacencyOf(qs, order[k - 1], c, nullptr) == 1) q = c;
      for (int c = 0; c < nQ && q < 0; ++c)
        if (!used[c]) q = c;
      order[k] = q;
      depth[q] = k;
      used[q] = 1;
    }
    // The earliest depth bonded to each depth (itself when none).
    std::vector<int> earliest(static_cast<size_t>(nQ));
    for (int k = 0; k < nQ; ++k) earliest[k] = k;
    for (int b = 0; b < query->nBonds(); ++b) {
      const S_BO& bond = query->bond(b);
      if (bond.atomA >= nQ || bond.atomB >= nQ || bond.atomA == bond.atomB) continue;
      if (adjacencyOf(qs, bond.atomA, bond.atomB, nullptr) != 1) continue;
      int da = depth[bond.atomA], db = depth[bond.atomB];
      int hi = da > db ? da : db, lo = da > db ? db : da;
      if (lo < earliest[hi]) earliest[hi] = lo;
    }
    opens.assign(static_cast<size_t>(nQ), 0);
    innermost.assign(static_cast<size_t>(nQ), 0);
    int reach = nQ;  // the earliest depth bonded to any depth from k on
    for (int k = nQ - 1; k >= 0; --k) {
      if (earliest[k] < reach) reach = earliest[k];
      opens[k] = reach >= k;
      if (k > 0 && opens[k]) any = true;
    }
    for (int k = 0; k < nQ; ++k) innermost[k] = opens[k] ? k : innermost[k - 1];
    if (any) {
      low.assign(static_cast<size_t>(nQ), nQ);
      depthOf.assign(static_cast<size_t>(nT), -1);
      fits.assign(static_cast<size_t>(nQ), -1);
    }
  }
  // A new pass: the earlier depths free again, and a part that fitted may
  // not any more (availability only shrinks; one that did not, still not).
  void newPass() {
    if (!any) return;
    std::fill(depthOf.begin(), depthOf.end(), -1);
    for (int8_t& f : fits)
      if (f == 1) f = -1;
  }
  // A fresh start of depth k's candidates.
  void enter(int k) {
    if (any && opens[k]) low[k] = int(low.size());
  }
  // A candidate of depth k refused: depth b holds it.
  void refused(int k, int b) {
    int s = innermost[k];
    if (b < low[s]) low[s] = b;
  }
  // Depth k has no candidate left: true when the pass cannot succeed;
  // otherwise what the part learnt goes to the part around it.
  bool hopeless(int k) {
    if (!any || !opens[k]) return false;
    if (low[k] >= k) return true;
    if (k > 0) {
      int s = innermost[k - 1];
      if (low[k] < low[s]) low[s] = low[k];
    }
    return false;
  }
};

// The state's arrays for this many atoms: a local state freed on return.
// The work arrays of one search, kept with their room from one search to
// the next (a count runs several for each chemical). A search nested in
// another, a sub-query's, leases the next set.
struct SearchScratch {
  std::vector<uint8_t> kept, taken, partUsed;
  std::vector<int> t2q, q2t, order, targetOf, partT, piece;
  std::vector<uint16_t> lastT, lastY;
};
std::vector<std::unique_ptr<SearchScratch>> scratchPool;
size_t scratchInUse = 0;

struct ScratchLease {
  SearchScratch* s;
  ScratchLease() {
    if (scratchInUse == scratchPool.size()) scratchPool.emplace_back(new SearchScratch);
    s = scratchPool[scratchInUse++].get();
  }
  ~ScratchLease() { --scratchInUse; }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
};

struct LocalState {
  mt_data_t m;
  bool mine = false;
  ~LocalState() {
    if (mine) free_mt_data(&m);
  }
};

// The target atoms to try at depth k in ascending order from `from`: the
// neighbours of the target atom of a bonded earlier depth (the previous
// one first; depths from `first` on) when the state keeps neighbour lists
// (no other atom can pass the adjacency test), else every atom.
struct Candidates {
  const mt_data_t* ts;
  int nT;
  int32_t p = 0, pEnd = 0;
  bool listed = false;
  template <class QI, class TI>
  Candidates(const mt_data_t* qs, const mt_data_t* targetState, int nTarget, const QI* Y, const TI* T, int first,
             int k, int q, int from)
      : ts(targetState), nT(nTarget) {
    int anchor = -1;
    if (k > first && adjacencyOf(qs, Y[k - 1], q, nullptr) == 1)
      anchor = k - 1;
    else
      for (int j = first; j < k && anchor < 0; ++j)
        if (adjacencyOf(qs, Y[j], q, nullptr) == 1) anchor = j;
    if (anchor >= 0 && ts->nbrAtom) {
      listed = true;
      p = ts->nbrStart[T[anchor]];
      pEnd = ts->nbrStart[T[anchor] + 1];
      while (p < pEnd && ts->nbrAtom[p] < from) ++p;
    }
    start = from;
  }
  int start;
  // The first candidate, then the one after t; -1 when none is left.
  int first() { return listed ? next(-1) : (start < nT ? start : -1); }
  int next(int t) {
    if (!listed) return t + 1 < nT ? t + 1 : -1;
    while (p < pEnd) {
      int c = ts->nbrAtom[p++];
      if (c < nT) return c;
    }
    return -1;
  }
};

// Whether target atom t can stand for query atom q against the pairs of
// depths first..k-1: bonded pairs by the bond tests, others unbonded in the
// query (a target bond there is allowed: the match is not induced).
template <class QI, class TI>
bool pairsAgree(const mt_data_t* ts, const mt_data_t* qs, const TI* T, const QI* Y, int first, int k, int t, int q,
                unsigned flags) {
  for (int j = first; j < k; ++j) {
    S_BO* tb = nullptr;
    S_BO* qb = nullptr;
    uint8_t tv = adjacencyOf(ts, T[j], t, &tb);
    uint8_t qv = adjacencyOf(qs, Y[j], q, &qb);
    bool ok = tv == 1 && qv == 1 ? queryBondMatch(qb, tb, flags) : qv == 255 && (tv == 255 || tv == 1);
    if (!ok) return false;
  }
  return true;
}

}  // namespace matcher_cpp

BracketHydrogens::BracketHydrogens(ChemicalData* query, bool always) : q(query) {
  if (!always && !(q->flags & CH_FROM_SMILES)) {
    q = nullptr;
    return;
  }
  for (int i = 0; i < q->nAtoms(); ++i) {
    S_KIV_AT& a = q->atom(i);
    if (!(a.flags & AT_ARO_DONOR) && a.common.hCount == 0 && a.hStored) {
      a.common.hCount = a.hStored;
      a.flags |= AT_VISITED;
    } else {
      a.flags &= ~AT_VISITED;
    }
  }
}

BracketHydrogens::~BracketHydrogens() {
  if (!q) return;
  for (int i = 0; i < q->nAtoms(); ++i)
    if (q->atom(i).flags & AT_VISITED) {
      q->atom(i).common.hCount = 0;
      q->atom(i).flags &= ~AT_VISITED;
    }
}

// ---- match state ----

int push_mt_data(mt_data_t* m) {
  if (!m || m->depth > 4 || m->size <= 0) return 0;
  int n = m->size;
  uint16_t* map = new (std::nothrow) uint16_t[n]();
  uint8_t* used = new (std::nothrow) uint8_t[n]();
  if (!map || !used) {
    delete[] map;
    delete[] used;
    return 0;
  }
  m->maps[m->depth] = map;
  m->used[m->depth] = used;
  ++m->depth;
  return 1;
}

int pop_mt_data(mt_data_t* m) {
  if (!m || m->depth <= 0) return 0;
  --m->depth;
  matcher_cpp::freeLevel(m, m->depth);
  return 1;
}

int alloc_mt_data(mt_data_t* m, int n) {
  if (n <= 0) return 0;
  m->size = n;
  m->depth = 0;
  m->scratchWord = 0;
  m->scratchByte = 0;
  m->allocated = true;
  m->filled = false;
  bool ok;
  m->nbrStart = new (std::nothrow) int32_t[size_t(n) + 1];
  ok = m->nbrStart != nullptr;
  if (n <= kMtDenseAtoms) {
    size_t nn = size_t(n) * size_t(n);
    m->adjacency = new (std::nothrow) uint8_t[2 * nn];
    m->bondPtrs = new (std::nothrow) S_BO*[nn];
    ok = ok && m->adjacency && m->bondPtrs;
  }
  m->scratch = new (std::nothrow) uint8_t[n];
  m->codes = new (std::nothrow) int32_t[n];
  if (!ok || !m->scratch || !m->codes || !push_mt_data(m)) {
    free_mt_data(m);
    wrwarn("no memory for matching a chemical of %d atoms\n", n);
    return 0;
  }
  return 1;
}

void free_mt_data(mt_data_t* m) {
  if (!m || !m->allocated) return;
  delete[] m->adjacency;
  delete[] m->bondPtrs;
  delete[] m->scratch;
  delete[] m->codes;
  delete[] m->nbrStart;
  delete[] m->nbrAtom;
  delete[] m->nbrBond;
  m->adjacency = nullptr;
  m->bondPtrs = nullptr;
  m->scratch = nullptr;
  m->codes = nullptr;
  m->nbrStart = nullptr;
  m->nbrAtom = nullptr;
  m->nbrBond = nullptr;
  m->nbrRoom = 0;
  while (pop_mt_data(m)) {
  }
  m->allocated = false;
}

namespace matcher_cpp {

// The bits a search sets and clears on the target's atoms and bonds for
// its own bookkeeping (availability, the mapped and copied marks, the
// selection bit it marks matches with, the substructure of a stereo
// check): they are no part of what the chemical is.
const uint32_t kScratchAtomBits = AT_MARKED | AT_IN_MATCH | AT_AVAILABLE | AT_MAPPED | AT_FROM_QUERY;
const uint32_t kScratchBondBits = BO_MARKED | BO_AVAILABLE;

// The open passes of content keys, the number of the outermost and the
// last number given; the keys of chemicals searched in it that have no
// cached state to keep theirs.
int keyPasses = 0;
uint64_t keyPass = 0, lastKeyPass = 0;
std::unordered_map<const ChemicalData*, uint64_t> passKeys;

}  // namespace matcher_cpp

uint64_t mt_shape(const ChemicalData* c) {
  using namespace matcher_cpp;
  // Four running hashes, alternate atoms and alternate bonds each on one of
  // their own, so that the multiplications do not wait on one another (a
  // count asks for the key of its chemical every time). Every field that a
  // search without the stereo check or its state reads goes in: elements,
  // charges, isotopes, hydrogen counts, the flags, degrees, ring sizes,
  // hybridisation, the query fields and list links, the neighbour slots,
  // chirality marks; bond ends, orders, flags, stereo and ring numbers. An
  // edit of any of them gives another key, not only one that rebonds atoms.
  // The search's scratch bits, the codes fill_mt_data stores into seq and
  // the R marks a search leaves in apoMark stay out, so that a search does
  // not change the key of the chemical it searched; so do the fields only a
  // stereo check, a fit, a writer or a depiction reads (coordinates, CIP
  // ranks, partial charges, labels, ring-closure orders): reading them
  // would cost a count more than a quarter of its time.
  constexpr uint64_t prime = 1099511628211ull;
  uint64_t h[4] = {1469598103934665603ull, 1469598103934665603ull ^ 1, 1469598103934665603ull ^ 2,
                   1469598103934665603ull ^ 3};
  auto mix = [&h](int lane, uint64_t v) { h[lane] = (h[lane] ^ v) * prime; };
  mix(0, uint64_t(uintptr_t(c->atoms ? c->atoms->block : nullptr)));
  mix(1, uint64_t(uintptr_t(c->bonds ? c->bonds->block : nullptr)));
  const int nA = c->nAtoms(), nB = c->nBonds();
  mix(2, uint64_t(nA) | uint64_t(c->flags) << 32);
  mix(3, uint64_t(nB) | uint64_t(uint32_t(c->rings.size())) << 32);
  mix(0, uint64_t(uintptr_t(c->atomLists)) ^ uint64_t(c->nFrags) << 48);
  mix(1, uint64_t(uint32_t(c->components.size())) | uint64_t(uint32_t(c->rgroups.size())) << 32);
  mix(2, uint64_t(uint32_t(c->atomKr.size())) | uint64_t(uint32_t(c->atomEx.size())) << 32);
  // The words of one record are folded by a sum of products with odd
  // constants, each independent of the others (a change of one word always
  // changes the sum), and only the sum goes through the running hash. An
  // atom is read as the seven words that hold the fields named above, the
  // other fields and the padding masked out, a bond as its first two: a
  // load and a mask a word, where field by field was a load and a shift
  // each.
  static_assert(sizeof(S_KIV_AT) == 104 && offsetof(S_KIV_AT, massDiff) == 20 && offsetof(S_KIV_AT, nNbr) == 21 &&
                    offsetof(S_KIV_AT, frag) == 22 && offsetof(S_KIV_AT, flags) == 24 &&
                    offsetof(S_KIV_AT, nbrBondTypes) == 40 && offsetof(S_KIV_AT, nbrBondFlags) == 48 &&
                    offsetof(S_KIV_AT, hyb) == 52 && offsetof(S_KIV_AT, alsIndex) == 54 &&
                    offsetof(S_KIV_AT, ringSizes) == 56 && offsetof(S_KIV_AT, bondOrderSum) == 60 &&
                    offsetof(S_KIV_AT, sybylType) == 63 && offsetof(S_KIV_AT, mapNum) == 88 &&
                    offsetof(S_KIV_AT, common) == 90 && sizeof(S_KIV_AT_COMMON) == 12,
                "the atom's word masks follow the record's layout");
  static_assert(offsetof(S_BO, atomA) == 0 && offsetof(S_BO, atomB) == 2 && offsetof(S_BO, type) == 4 &&
                    offsetof(S_BO, flags) == 8 && offsetof(S_BO, inRing) == 12 && offsetof(S_BO, chain) == 14,
                "the bond's word masks follow the record's layout");
  const uint64_t k[10] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                          0xD6E8FEB86659FD93ull, 0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull,
                          0x8EBC6AF09C88C6E3ull, 0x589965CC75374CC3ull, 0x1D8E4E27C47D124Full,
                          0xFF51AFD7ED558CCDull};
  // Bytes 20-23: massDiff, nNbr, frag; 24-27: flags; 40-47: nbrBondTypes;
  // 48-51 nbrBondFlags, 52 hyb, 54-55 alsIndex; 56-63: ringSizes,
  // bondOrderSum, the hydrogen, nibble, chirality and parity bits,
  // sybylType; 90-101: the common fields.
  constexpr uint64_t flagsWord = uint64_t(uint32_t(~kScratchAtomBits));
  constexpr uint64_t bondFlagsWord = uint64_t(uint32_t(~kScratchBondBits)) | uint64_t(0xFF) << 32;  // and inRing
  auto word = [](const char* p, int at) {
    uint64_t w;
    std::memcpy(&w, p + at, 8);
    return w;
  };
  // The fold of atom i and of bond j (the running hashes take them in
  // turn, even ones on the first lane, odd ones on the second).
  const char* atoms = nA ? reinterpret_cast<const char*>(&c->atom(0)) : nullptr;
  auto atomWord = [&k, &word, atoms](int i) {
    const char* a = atoms + size_t(i) * sizeof(S_KIV_AT);
    return (word(a, 16) & 0xFFFFFFFF00000000ull) * k[0] + (word(a, 24) & flagsWord) * k[1] + word(a, 40) * k[2] +
           (word(a, 48) & 0xFFFF00FFFFFFFFFFull) * k[3] + word(a, 56) * k[4] +
           (word(a, 88) & 0xFFFFFFFFFFFF0000ull) * k[5] + (word(a, 96) & 0x0000FFFFFFFFFFFFull) * k[6];
  };
  const char* bonds = nB ? reinterpret_cast<const char*>(&c->bond(0)) : nullptr;
  auto bondWord = [&k, &word, bonds](int j) {
    const char* b = bonds + size_t(j) * sizeof(S_BO);
    return (word(b, 0) & 0x0000FFFFFFFFFFFFull) * k[7] + (word(b, 8) & bondFlagsWord) * k[8];
  };
  // Two at a time, the lanes in registers: a lane picked by index would
  // go through memory, each step waiting on the store of the one before.
  uint64_t h0 = h[0], h1 = h[1], h2 = h[2], h3 = h[3];
  int i = 0;
  for (; i + 1 < nA; i += 2) {
    h0 = (h0 ^ atomWord(i)) * prime;
    h1 = (h1 ^ atomWord(i + 1)) * prime;
  }
  if (i < nA) h0 = (h0 ^ atomWord(i)) * prime;
  int j = 0;
  for (; j + 1 < nB; j += 2) {
    h2 = (h2 ^ bondWord(j)) * prime;
    h3 = (h3 ^ bondWord(j + 1)) * prime;
  }
  if (j < nB) h2 = (h2 ^ bondWord(j)) * prime;
  h[0] = h0;
  h[1] = h1;
  h[2] = h2;
  h[3] = h3;
  uint64_t out = h[0];
  for (int lane = 1; lane < 4; ++lane) out = (out ^ h[lane]) * prime;
  return out;
}

ContentKeyPass::ContentKeyPass() {
  using namespace matcher_cpp;
  if (keyPasses++ == 0) keyPass = ++lastKeyPass;
}

ContentKeyPass::~ContentKeyPass() {
  using namespace matcher_cpp;
  if (--keyPasses > 0) return;
  keyPass = 0;
  passKeys.clear();
}

bool mt_key_pass_open() { return matcher_cpp::keyPasses > 0; }

void mt_note_key(const ChemicalData* c, uint64_t key) {
  using namespace matcher_cpp;
  if (keyPasses == 0) return;
  if (mt_data_t* m = c->mtData) {
    if (m->keyPass != keyPass) {
      m->keyPass = keyPass;
      m->passKey = key;
    }
    return;
  }
  passKeys.emplace(c, key);
}

uint64_t chem_content_key(const ChemicalData* c) {
  using namespace matcher_cpp;
  if (keyPasses > 0 && c->nAtoms() > 0) {
    if (c->mtData && c->mtData->keyPass == keyPass) return c->mtData->passKey;
    auto found = passKeys.find(c);
    // Not noted: what the searches of the pass saw is not known.
    return found != passKeys.end() ? found->second : 0;
  }
  return mt_shape(c);
}

void makeveve(unsigned options, ChemicalData* c, int32_t* codes, int depth, bool full) {
  c->storeAtomMapping(0);
  if (options & 0x204000) {
    for (int i = 0; i < c->nAtoms(); ++i) codes[i] = 0;
    return;
  }
  atom_fingerprints(options, c, codes, depth, full);
}

void fill_mt_data(mt_data_t* m, ChemicalData* c, unsigned options) {
  int n = m->size;
  if (!m->allocated || n != c->nAtoms()) return;
  // The codes depend on these option bits only.
  uint32_t codeOptions = options & (0x204000 | 0x6000 | MT_QUERY_SIDE);
  if (m->filled && m->pinned && m->codeOptions == codeOptions) return;
  uint64_t shape = mt_shape(c);
  if (m->filled && m->shape == shape && m->codeOptions == codeOptions) return;
  if (m->adjacency) {
    size_t nn = size_t(n) * size_t(n);
    uint8_t* adjacency = m->adjacency;
    uint8_t* types = m->adjacency + nn;
    std::memset(adjacency, 255, nn);
    std::memset(types, 0, nn);
    for (size_t k = 0; k < nn; ++k) m->bondPtrs[k] = nullptr;
    for (int i = 0; i < n; ++i) adjacency[size_t(i) * n + i] = 0;
    for (int k = 0; k < c->nBonds(); ++k) {
      S_BO& b = c->bond(k);
      if (b.atomA >= n || b.atomB >= n || b.atomA == b.atomB) continue;
      size_t ab = size_t(b.atomA) * n + b.atomB, ba = size_t(b.atomB) * n + b.atomA;
      adjacency[ab] = adjacency[ba] = b.type ? 1 : 255;
      types[ab] = types[ba] = b.type;
      m->bondPtrs[ab] = m->bondPtrs[ba] = &b;
    }
  }
  {
    // Neighbour lists: each bond entered at both ends, each atom's
    // neighbours in ascending order (the order candidates are tried in).
    // The arrays of an earlier fill are kept when they have room: a state
    // reused row after row is filled for each.
    int nb = c->nBonds();
    const size_t room = size_t(2) * nb + 1;
    if (!m->nbrAtom || !m->nbrBond || size_t(m->nbrRoom) < room) {
      delete[] m->nbrAtom;
      delete[] m->nbrBond;
      m->nbrAtom = new (std::nothrow) int32_t[room];
      m->nbrBond = new (std::nothrow) S_BO*[room];
      m->nbrRoom = int32_t(room);
    }
    std::memset(m->nbrStart, 0, sizeof(int32_t) * (size_t(n) + 1));
    if (!m->nbrAtom || !m->nbrBond) {
      delete[] m->nbrAtom;
      delete[] m->nbrBond;
      m->nbrAtom = nullptr;
      m->nbrBond = nullptr;
      m->nbrRoom = 0;
    } else {
      for (int k = 0; k < nb; ++k) {
        const S_BO& b = c->bond(k);
        if (b.atomA >= n || b.atomB >= n || b.atomA == b.atomB) continue;
        ++m->nbrStart[b.atomA + 1];
        ++m->nbrStart[b.atomB + 1];
      }
      for (int i = 0; i < n; ++i) m->nbrStart[i + 1] += m->nbrStart[i];
      static thread_local std::vector<int32_t> fill;
      fill.assign(m->nbrStart, m->nbrStart + n);
      for (int k = 0; k < nb; ++k) {
        S_BO& b = c->bond(k);
        if (b.atomA >= n || b.atomB >= n || b.atomA == b.atomB) continue;
        int32_t p = fill[b.atomA]++, q = fill[b.atomB]++;
        m->nbrAtom[p] = b.atomB;
        m->nbrBond[p] = &b;
        m->nbrAtom[q] = b.atomA;
        m->nbrBond[q] = &b;
      }
      for (int i = 0; i < n; ++i)
        for (int32_t p = m->nbrStart[i] + 1; p < m->nbrStart[i + 1]; ++p)
          for (int32_t r = p; r > m->nbrStart[i] && m->nbrAtom[r - 1] > m->nbrAtom[r]; --r) {
            std::swap(m->nbrAtom[r - 1], m->nbrAtom[r]);
            std::swap(m->nbrBond[r - 1], m->nbrBond[r]);
          }
    }
  }
  makeveve(options, c, m->codes, 3, true);
  m->codesAll = 0;
  m->degreeMost = 0;
  for (int i = 0; i < n; ++i) {
    m->codesAll |= m->codes[i];
    if (c->atom(i).nNbr > m->degreeMost) m->degreeMost = c->atom(i).nNbr;
  }
  m->shape = shape;
  m->codeOptions = codeOptions;
  m->filled = true;
}

uint8_t mt_adjacency(const mt_data_t* m, int a, int b, S_BO** bondOut) {
  return matcher_cpp::adjacencyOf(m, a, b, bondOut);
}

// ---- the search ----

// Whether two of the mapped query atoms are bonded by a bond the search
// follows (adjacency 1).
template <class QI>
bool takesABond(const mt_data_t* qs, const QI* Y, int nQ) {
  for (int i = 0; i < nQ; ++i)
    for (int j = i + 1; j < nQ; ++j)
      if (mt_adjacency(qs, Y[i], Y[j], nullptr) == 1) return true;
  return false;
}

int chemMatch(unsigned flags, int nT, ChemicalData* target, int nQ, ChemicalData* query,
              mt_data_t* ts, mt_data_t* qs, bool countAll, uint32_t markBits, int startTarget,
              int startQuery, ChemicalData* replacement, int onlyDepth) {
  using namespace matcher_cpp;
  if (!target || !query || !ts || !qs || ts->depth < 1 || qs->depth < 1 || nQ <= 0 || nT <= 0)
    return 0;
  if (nT > ts->size || nQ > qs->size || nT > target->nAtoms() || nQ > query->nAtoms()) return 0;
  if (startQuery >= nQ || startTarget >= nT || (startQuery >= 0 && startTarget < 0)) return 0;
  S_KIV_AT* ta = target->atoms->block;
  S_KIV_AT* qa = query->atoms->block;
  uint16_t* Y = qs->maps[qs->depth - 1];
  uint8_t* usedQ = qs->used[qs->depth - 1];
  uint16_t* T = ts->maps[ts->depth - 1];
  uint8_t* usedT = ts->used[ts->depth - 1];
  const int32_t* qcode = qs->codes;
  const int32_t* tcode = ts->codes;

  // The target made ready in one pass over its atoms and one over its
  // bonds: the mapped flags of an earlier search go, the mark bits and R
  // marks unless they are to stay, and a count-all search makes every atom
  // and bond available.
  const bool marking = markBits || countAll;
  const bool clearMarks = marking && !(flags & MT_KEEP_MARKS);
  const bool makeAvailable = countAll && !(flags & MT_AVAILABLE);
  for (int i = 0; i < nT; ++i) {
    uint32_t f = ta[i].flags & ~AT_MAPPED;
    if (clearMarks) {
      f &= ~markBits;
      ta[i].apoMark = 0;
    }
    if (makeAvailable) f |= AT_AVAILABLE;
    ta[i].flags = f;
  }
  if (clearMarks || makeAvailable)
    for (int k = 0; k < target->nBonds(); ++k) {
      uint32_t f = target->bond(k).flags;
      if (clearMarks) f &= ~markBits;
      if (makeAvailable) f |= BO_AVAILABLE;
      target->bond(k).flags = f;
    }
  // Occurrences are bond-disjoint, or atom-disjoint for a query without
  // bonds.
  if (makeAvailable) flags |= query->nBonds() ? MT_BONDS_AVAILABLE : MT_AVAILABLE;
  if (flags & MT_MAIN_FRAGMENT) {
    if (nT && !target->nFrags) target->markFragments(0);
    for (int i = 0; i < nT; ++i) {
      if (ta[i].frag == 1)
        ta[i].flags |= AT_AVAILABLE;
      else
        ta[i].flags &= ~AT_AVAILABLE;
    }
    flags |= MT_AVAILABLE;
  }
  // Most counts find nothing: a query atom whose code bits or degree no
  // target atom has can be placed at no depth, and the search would only
  // find that the long way (the screen reads no flag: it comes before the
  // search's scratch is set up).
  if (!everyAtomHasACode(ts, nT, ta, nQ, qa, tcode, qcode, startQuery)) return 0;
  ScratchLease lease;
  SearchScratch& work = *lease.s;
  // Atoms of accepted mappings keep the mapped flag through later passes.
  std::vector<uint8_t>& kept = work.kept;
  kept.assign(size_t(nT), 0);
  std::vector<int>& t2q = work.t2q;
  std::vector<int>& q2t = work.q2t;
  t2q.clear();
  q2t.clear();
  if (marking) t2q.assign(size_t(nT), -1);
  if (replacement) q2t.assign(size_t(nQ), -1);

  const bool several = queryPieces(query, nQ, work.piece) > 1;
  if (several && !everyAtomHasACandidate(flags, nT, target, nQ, query, ts, qs)) return 0;
  const int firstQ = firstQueryAtom(qa, nQ);
  SearchParts parts(query, qs, nQ, nT, startQuery >= 0 ? startQuery : firstQ, several);
  // Whether the depths from s on (an independent part) have a placement of
  // their own, the earlier depths left out: the same candidates and tests
  // as the search's, on arrays of its own. Out of time it answers yes, so
  // that the search itself ends with the page's call.
  std::vector<int>& partT = work.partT;
  std::vector<uint8_t>& partUsed = work.partUsed;
  auto partFits = [&](int s) -> bool {
    if (parts.fits[s] >= 0) return parts.fits[s] == 1;
    partT.assign(size_t(nQ) + 1, 0);
    partUsed.assign(size_t(nT), 0);
    const std::vector<int>& Q = parts.order;
    int k = s;
    bool placed = false;
    while (k >= s && !placed) {
      if ((++matchSteps & 4095) == 0 && pageOutOfTime()) return true;
      int q = Q[k];
      const S_KIV_AT& qk = qa[q];
      int32_t qc = qk.element() == 0 ? 0 : qcode[q];
      Candidates cand(qs, ts, nT, Q.data(), partT.data(), s, k, q, partT[k]);
      int found = -1;
      for (int t = cand.first(); t >= 0; t = cand.next(t)) {
        if (partUsed[t]) continue;
        if ((tcode[t] & qc) != qc) continue;
        if (ta[t].nNbr < qk.nNbr) continue;
        if (!S_KIV_AT::match(&qk, &ta[t], flags, query, target)) continue;
        if (pairsAgree(ts, qs, partT.data(), Q.data(), s, k, t, q, flags)) {
          found = t;
          break;
        }
      }
      if (found >= 0) {
        partT[k] = found;
        partUsed[found] = 1;
        if (++k == nQ)
          placed = true;
        else
          partT[k] = 0;
        continue;
      }
      if (k == s) break;
      --k;
      partUsed[partT[k]] = 0;
      ++partT[k];
    }
    parts.fits[s] = placed ? 1 : 0;
    return placed;
  };
  // The query atom of each depth: the first unused one bonded to the atom
  // of the depth before, else the first unused one. The atoms in use at a
  // depth are always those of the depths before it, so the order is fixed
  // by the query and its first atom.
  std::vector<int>& order = work.order;
  searchOrder(qs, nQ, startQuery >= 0 ? startQuery : firstQ, order, work.taken);
  // The target atom of each query atom in use, for the bond tests of a
  // candidate: only the query bonds to atoms in use need a target bond
  // (the other pairs of the mapping pass whether bonded or not, the
  // candidate being none of the mapped atoms).
  std::vector<int>& targetOf = work.targetOf;
  targetOf.assign(size_t(nQ), 0);
  auto bondsAgree = [&](int t, int q, int k) {
    if (!qs->nbrAtom) return pairsAgree(ts, qs, T, Y, 0, k, t, q, flags);
    // The fixed start atom is no used one: it is held all the same.
    if (startQuery >= 0 && t == startTarget) return false;
    for (int32_t p = qs->nbrStart[q]; p < qs->nbrStart[q + 1]; ++p) {
      const int c = qs->nbrAtom[p];
      if (c == q || !usedQ[c]) continue;
      S_BO* qb = nullptr;
      if (adjacencyOf(qs, c, q, &qb) != 1) continue;
      S_BO* tb = nullptr;
      if (adjacencyOf(ts, targetOf[size_t(c)], t, &tb) != 1 || !queryBondMatch(qb, tb, flags)) return false;
    }
    return true;
  };
  int result = 0;
  // Counting all, the maps answer the last accepted mapping, not what a
  // later pass left in them.
  std::vector<uint16_t>& lastT = work.lastT;
  std::vector<uint16_t>& lastY = work.lastY;
  lastT.clear();
  lastY.clear();
  auto finish = [&]() {
    if (countAll && result == 1 && !lastT.empty()) {
      std::copy(lastT.begin(), lastT.end(), T);
      std::copy(lastY.begin(), lastY.end(), Y);
    }
    return result;
  };
  // A count-all pass starts its first atom where the last complete mapping
  // had it: every earlier candidate failed then, and availability only
  // shrinks, so it would fail again.
  int firstT = 0;
  for (;;) {
    // A pass: one complete mapping at most.
    std::memset(usedQ, 0, size_t(nQ));
    std::memset(usedT, 0, size_t(nT));
    int k = 0;
    bool fixed = startQuery >= 0;
    parts.newPass();
    if (!fixed) {
      Y[0] = uint16_t(firstQ);
      T[0] = uint16_t(firstT);
      parts.enter(0);
    } else {
      if (!S_KIV_AT::match(&qa[startQuery], &ta[startTarget], flags, query, target))
        return finish();
      Y[0] = uint16_t(startQuery);
      usedQ[startQuery] = 1;
      targetOf[size_t(startQuery)] = startTarget;
      T[0] = uint16_t(startTarget);
      ta[startTarget].flags |= AT_MAPPED;
      if (parts.any) parts.depthOf[startTarget] = 0;
      if (nQ > 1) {
        Y[1] = T[1] = 0;
        parts.enter(1);
      }
      k = 1;
    }
    bool complete = k == nQ;
    while (!complete) {
      // A page's search ends with its call's time: the atoms of the partial
      // mapping are given back, the occurrences found so far stand.
      if ((++matchSteps & 4095) == 0 && pageOutOfTime()) {
        for (int j = 0; j < k; ++j)
          if (!kept[T[j]]) ta[T[j]].flags &= ~AT_MAPPED;
        return finish();
      }
      // The query atom of depth k.
      const int q = order[size_t(k)];
      Y[k] = uint16_t(q);
      usedQ[q] = 1;
      const S_KIV_AT& qk = qa[q];
      int32_t qc = qk.element() == 0 ? 0 : qcode[q];
      Candidates cand(qs, ts, nT, Y, T, 0, k, q, T[k]);
      int found = -1;
      for (int t = cand.first(); t >= 0; t = cand.next(t)) {
        if (parts.any && parts.depthOf[t] >= 0) {
          // Held by an earlier depth (the fixed start atom too, which the
          // adjacency test would refuse).
          parts.refused(k, parts.depthOf[t]);
          continue;
        }
        if (usedT[t]) continue;
        if ((tcode[t] & qc) != qc) continue;
        if (ta[t].nNbr < qk.nNbr) continue;
        if (!S_KIV_AT::match(&qk, &ta[t], flags, query, target)) continue;
        if (bondsAgree(t, q, k)) {
          found = t;
          break;
        }
      }
      if (found >= 0) {
        T[k] = uint16_t(found);
        targetOf[size_t(q)] = found;
        usedT[found] = 1;
        ta[found].flags |= AT_MAPPED;
        if (parts.any) parts.depthOf[found] = k;
        ++k;
        if (k < nQ) {
          Y[k] = T[k] = 0;
          parts.enter(k);
        } else {
          complete = true;
        }
        continue;
      }
      // No candidate: back to the previous depth, or the pass is over.
      if (k == 0 || (k == 1 && fixed)) break;
      if (parts.hopeless(k) || (parts.any && parts.opens[k] && !partFits(k))) {
        // As if every earlier depth had run out: their atoms are given back.
        for (int j = fixed ? 1 : 0; j < k; ++j)
          if (!kept[T[j]]) ta[T[j]].flags &= ~AT_MAPPED;
        break;
      }
      usedQ[Y[k]] = 0;
      --k;
      usedT[T[k]] = 0;
      if (parts.any) parts.depthOf[T[k]] = -1;
      if (!kept[T[k]]) ta[T[k]].flags &= ~AT_MAPPED;
      ++T[k];
      usedQ[Y[k]] = 0;
    }
    if (!complete) break;
    firstT = T[0];
    // Counting all, an occurrence is told from the next by the target bonds
    // it takes. One that takes none (no two of its query atoms bonded by a
    // bond the search follows) would be found again at once, for ever: the
    // next pass starts past its first atom.
    if (countAll && !takesABond(qs, Y, nQ)) ++firstT;

    bool accepted = !(flags & MT_STEREO) || stereoAccepts(flags, target, query, Y, T, nQ, countAll);
    if (accepted) {
      ++result;
      if (countAll) {
        lastT.assign(T, T + nQ);
        lastY.assign(Y, Y + nQ);
      }
      for (int i = 0; i < nQ; ++i) kept[T[i]] = 1;
      if (marking) {
        std::fill(t2q.begin(), t2q.end(), -1);
        for (int i = 0; i < nQ; ++i) {
          if (onlyDepth >= 0 && i != onlyDepth) continue;
          S_KIV_AT& t = ta[T[i]];
          const S_KIV_AT& qi = qa[Y[i]];
          t2q[T[i]] = Y[i];
          t.flags |= qi.flags & AT_FROM_QUERY;
          if (markBits) {
            t.apoMark = 0;
            t.flags |= markBits;
            if (query->isRgroup(&qi) || !qi.text.isEmpty()) {
              t.apoMark = uint8_t(query->rlabel(&qi));
              t.text = qi.text;
              if (flags & MT_NO_RMARKS) t.flags &= ~markBits;
            }
          }
          if (countAll) t.flags &= ~AT_AVAILABLE;
        }
        if (onlyDepth < 0)
          for (int m = 0; m < target->nBonds(); ++m) {
            S_BO& b = target->bond(m);
            b.flags &= ~BO_RGROUP_RING;
            if (b.atomA >= nT || b.atomB >= nT) continue;
            int qa1 = t2q[b.atomA], qa2 = t2q[b.atomB];
            if (qa1 < 0 || qa2 < 0 || adjacencyOf(qs, qa1, qa2, nullptr) != 1) continue;
            b.flags |= markBits;
            if (rgroupBondEnd(qa[qa1]) || rgroupBondEnd(qa[qa2])) {
              if (b.inRing) b.flags |= BO_RGROUP_RING;
              if (flags & MT_NO_RMARKS) b.flags &= ~markBits;
            }
            if (countAll) b.flags &= ~BO_AVAILABLE;
          }
        else if (countAll)
          consumeBonds(target, qs, Y, T, nQ);
      }
      if (replacement) {
        std::fill(q2t.begin(), q2t.end(), -1);
        for (int i = 0; i < nQ; ++i) q2t[Y[i]] = T[i];
        copyReplacement(target, replacement, q2t, query->nBonds());
      }
    } else if (countAll) {
      // A rejected mapping is consumed too, or the next pass finds it again.
      consumeBonds(target, qs, Y, T, nQ);
      for (int i = 0; i < nQ; ++i) ta[T[i]].flags &= ~AT_AVAILABLE;
    }
    if (!countAll) break;
    if (!accepted)
      for (int i = 0; i < nQ; ++i)
        if (!kept[T[i]]) ta[T[i]].flags &= ~AT_MAPPED;
  }
  return finish();
}

int fnsbuu(unsigned flags, uint32_t markBits, ChemicalData* target, ChemicalData* query,
           mt_data_t* targetState, mt_data_t* queryState, bool queryStatePrepared,
           double* matrix, double* deviation, bool countAll, int startTarget, int startQuery,
           ChemicalData* replacement, int onlyDepth) {
  using namespace matcher_cpp;
  if (!target || !query) return 0;
  int nT = target->nAtoms(), nQ = query->nAtoms();
  if (nQ == 0) return nT == 0 ? 1 : 0;
  if (nT == 0 || nT < nQ || target->nBonds() < query->nBonds()) return 0;
  if (flags & MT_COUNT_ALL) countAll = true;
  BracketHydrogens hydrogens(query, false);
  // Replacement copying changes target atoms during the search, so their
  // sub-query answers are kept only without it.
  std::optional<SubQueryMemoScope> memo;
  if (!replacement) memo.emplace();
  LocalState lt, lq;
  if (!targetState) {
    if (!alloc_mt_data(&lt.m, nT)) return 0;
    lt.mine = true;
    targetState = &lt.m;
  }
  if (!targetState->allocated || targetState->size != nT || targetState->depth < 1) return 0;
  fill_mt_data(targetState, target, flags);
  bool prepared = queryState && queryStatePrepared;
  if (!queryState) {
    if (!alloc_mt_data(&lq.m, nQ)) return 0;
    lq.mine = true;
    queryState = &lq.m;
  }
  if (!queryState->allocated || queryState->size != nQ || queryState->depth < 1) return 0;
  if (!prepared) fill_mt_data(queryState, query, flags | MT_QUERY_SIDE);
  query->init_linum();
  int n = chemMatch(flags, nT, target, nQ, query, targetState, queryState, countAll, markBits,
                    startTarget, startQuery, replacement, onlyDepth);
  if (n == 1 && matrix && deviation) {
    // The fit carries the matched target atoms onto their query atoms.
    const uint16_t* Y = queryState->maps[queryState->depth - 1];
    const uint16_t* T = targetState->maps[targetState->depth - 1];
    std::vector<float*> reference(static_cast<size_t>(nQ)), moving(static_cast<size_t>(nQ));
    for (int i = 0; i < nQ; ++i) {
      reference[i] = &query->atom(Y[i]).x;
      moving[i] = &target->atom(T[i]).x;
    }
    if (!kiv_superimpose(reference.data(), moving.data(), nQ, matrix, deviation))
      for (int i = 0; i < 16; ++i) matrix[i] = 0;
  }
  return n;
}

void mt_depth_bounds(const ChemicalData* target, const mt_data_t* ts, const ChemicalData* query,
                     const mt_data_t* qs, unsigned flags, std::vector<int>& bounds) {
  using namespace matcher_cpp;
  const int nT = target->nAtoms(), nQ = query->nAtoms();
  bounds.assign(size_t(nQ > 0 ? nQ : 0), 0);
  if (nT <= 0 || nQ <= 0 || !ts->codes || !qs->codes || ts->size != nT || qs->size != nQ) return;
  const S_KIV_AT* ta = &target->atom(0);
  const S_KIV_AT* qa = &query->atom(0);
  // Occurrences that take their bonds from the available ones: each takes
  // a target bond for every bonded pair of query atoms, one its query
  // bond admits, and none is taken twice.
  int most = nT;
  if (flags & MT_BONDS_AVAILABLE) {
    int pairs = 0;
    for (int a = 0; a < nQ; ++a)
      for (int b = a + 1; b < nQ; ++b) pairs += adjacencyOf(qs, a, b, nullptr) == 1;
    int admitted = 0;
    const unsigned test = flags & ~unsigned(MT_BONDS_AVAILABLE);
    for (int j = 0; j < target->nBonds(); ++j) {
      const S_BO& tb = target->bond(j);
      bool any = false;
      for (int k = 0; k < query->nBonds() && !any; ++k) {
        const S_BO& qb = query->bond(k);
        any = qb.type && qb.atomA != qb.atomB && queryBondMatch(&qb, &tb, test);
      }
      admitted += any;
    }
    if (pairs > 0) most = admitted / pairs;
  }
  std::vector<int> order;
  std::vector<uint8_t> taken;
  searchOrder(qs, nQ, firstQueryAtom(qa, nQ), order, taken);
  for (int k = 0; k < nQ; ++k) {
    const int q = order[size_t(k)];
    const int32_t qc = qa[q].element() == 0 ? 0 : qs->codes[q];
    int n = 0;
    for (int t = 0; t < nT; ++t) n += (ts->codes[t] & qc) == qc && ta[t].nNbr >= qa[q].nNbr;
    bounds[size_t(k)] = n < most ? n : most;
  }
}

int ChemicalData::match(uint32_t markBits, ChemicalData* pattern, unsigned options,
                        NumVector<int>* target, NumVector<int>* patternAtoms) {
  if (!pattern) return 0;
  return matchFromAtom(-1, markBits, pattern, options, target, patternAtoms);
}

int ChemicalData::matchFromAtom(int startAtom, uint32_t markBits, ChemicalData* pattern,
                                unsigned options, NumVector<int>* target,
                                NumVector<int>* patternAtoms) {
  using namespace matcher_cpp;
  if (!pattern) return 0;
  int nT = nAtoms(), nQ = pattern->nAtoms();
  if (nQ == 0) return nT == 0 ? 1 : 0;
  if (nT == 0 || nT < nQ || nBonds() < pattern->nBonds()) return 0;
  if (startAtom >= nT) return 0;
  bool countAll = (options & MT_COUNT_ALL) != 0;
  if (countAll) options &= ~(MT_SUPERIMPOSE | MT_QUERY_COORDS);
  // A small target searches on a level of its own cached state, whose
  // tables and codes are kept from one pattern to the next (screening many
  // patterns) and are those the recursive sub-query tests read. A large
  // one, a chemical matched against itself, or options that make other
  // codes search on a state of this call, so that no large tables outlive
  // the match and the cached codes never change under a running search.
  LocalState lt, lq;
  mt_data_t* ts = nullptr;
  // The cached state's top level is taken unless a search of this entry
  // is already running on it (scratchByte), which then keeps its maps on
  // the level below; nested sub-queries push levels of their own.
  struct Level {
    mt_data_t* m = nullptr;
    bool pushed = false;
    ~Level() {
      if (!m) return;
      if (pushed)
        pop_mt_data(m);
      else
        m->scratchByte = 0;
    }
  } level;
  if (nT <= kMtCachedAtoms && pattern != this && !(options & (0x204000 | 0x6000 | MT_QUERY_SIDE))) {
    ts = init_mt_data(options);
    if (!ts) return 0;
    if (ts->scratchByte) {
      if (!push_mt_data(ts)) return 0;
      level.pushed = true;
    } else {
      ts->scratchByte = 1;
    }
    level.m = ts;
  } else {
    if (!alloc_mt_data(&lt.m, nT)) return 0;
    lt.mine = true;
    ts = &lt.m;
  }
  if (!alloc_mt_data(&lq.m, nQ)) return 0;
  lq.mine = true;
  double matrix[16] = {}, deviation = 0;
  bool fit = (options & MT_SUPERIMPOSE) != 0;
  int n = fnsbuu(options, markBits, this, pattern, ts, &lq.m, false, fit ? matrix : nullptr,
                 fit ? &deviation : nullptr, countAll, startAtom < 0 ? 0 : startAtom,
                 startAtom < 0 ? -1 : 0, nullptr, -1);
  if (n == 1 && fit) {
    apply3DMtx(matrix, false);
    if (options & MT_QUERY_COORDS) {
      const uint16_t* T = ts->maps[ts->depth - 1];
      const uint16_t* Y = lq.m.maps[lq.m.depth - 1];
      for (int i = 0; i < nQ; ++i) {
        S_KIV_AT& t = atom(T[i]);
        const S_KIV_AT& q = pattern->atom(Y[i]);
        t.x = q.x;
        t.y = q.y;
        t.z = q.z;
      }
    }
  }
  if (n == 1) {
    const uint16_t* T = ts->maps[ts->depth - 1];
    const uint16_t* Y = lq.m.maps[lq.m.depth - 1];
    if (target) target->clear();
    if (patternAtoms) patternAtoms->clear();
    for (int i = 0; i < nQ; ++i) {
      if (target) target->append(T[i]);
      if (patternAtoms) patternAtoms->append(Y[i]);
    }
  }
  return n;
}

// ---- small atom and bond routines ----

bool S_BO::match(const S_BO& other) const {
  int a = (flags & BO_AROMATIC) ? 4 : type, b = (other.flags & BO_AROMATIC) ? 4 : other.type;
  return a == b;
}

int mkatnei(S_KIV_AT* a, S_PAT_NEI* out) {
  if (!a || a->nNbr == 0 || !a->nbr) return 0;
  int n = 0;
  for (int k = 0; k < a->nNbr && a->nbr[k]; ++k) {
    out[n].atom = a->nbr[k];
    out[n].code = a->nbrType(k);
    ++n;
  }
  qsort(out, size_t(n), sizeof(S_PAT_NEI), cmp_nei_cd);
  return n;
}

int S_KIV_AT::dabe(int kind) const {
  int e = element();
  bool donor = e != EL_C && e != EL_H && common.charge >= 0 && H(true) > 0;
  int total = nNbr + H(false);
  bool acceptor = e == EL_O || (e == EL_S && total <= 3) ||
                  (e == EL_N && ((hyb == 1 && total < 2) || (hyb == 2 && total < 3) ||
                                 (hyb == 3 && total < 4)));
  int base = (donor ? 1 : 0) | (acceptor ? 2 : 0);
  int organic = e >= 0 && e < 183 ? Elements[e].organicClass : 0;
  switch (kind) {
    case 1: return base + (donor || acceptor ? 0 : 4);
    case 2:
    case 3: return base + ((flags & AT_AROMATIC) ? 4 : 8);
    case 4: return organic;
    case 5: return organic + (ringSizes ? 8 : 0);
    case 6: return 1;
    case 7: return hyb + 1;
    default: break;
  }
  auto row = [](const S_KIV_AT* x) -> const S_SYBYL_TYPE& {
    return SybylDataTable[x->sybylType < kSybylTypes ? x->sybylType : 0];
  };
  double r3 = 0;
  bool small = true;
  const S_KIV_AT* self = this;
  for (int k = -1; k < nNbr; ++k) {
    const S_KIV_AT* x = k < 0 ? self : nbr ? nbr[k] : nullptr;
    if (!x) break;
    double r = row(x).r1;
    r3 += r * r * r;
    if (row(x).r2 > 2.5) small = false;
  }
  return base + (r3 > 10 ? 4 : 0) + (small ? 8 : 0);
}

void print_mt(FILE* f, const uint8_t* matrix, int n) {
  fprintf(f, "#define SZ %d\n", n);
  fprintf(f, "static int mt[SZ][SZ] = {\n");
  for (int i = 0; i < n; ++i) {
    fprintf(f, "{");
    for (int j = 0; j < n; ++j) fprintf(f, j + 1 < n ? "%d, " : "%d ", matrix[size_t(i) * n + j]);
    fprintf(f, i + 1 < n ? "},\n" : "}\n");
  }
  fprintf(f, "};\n");
}

void prconn(FILE* f, ChemicalData* c) {
  for (int i = 0; i < c->nAtoms(); ++i) {
    S_KIV_AT& a = c->atom(i);
    std::vector<S_PAT_NEI> nei(size_t(a.nNbr) + 1);
    int n = mkatnei(&a, nei.data());
    for (int k = 0; k < n; ++k)
      if (nei[k].atom->element() != EL_H) fprintf(f, "%d ", nei[k].code);
    fprintf(f, "\n");
  }
}

KivString dabe2str(int code) {
  char s[5] = {char(code & 1 ? '1' : '0'), char(code & 2 ? '1' : '0'), char(code & 4 ? '1' : '0'),
               char(code & 8 ? '1' : '0'), 0};
  return KivString(s);
}

void structkey(ChemicalData* c, int32_t* key, ChemicalData** patterns) {
  for (int w = 0; w < 7; ++w) key[w] = 0;
  if (!c || !patterns || c->nAtoms() == 0) return;
  matcher_cpp::LocalState ps, cs;
  if (!alloc_mt_data(&ps.m, 50)) return;
  ps.mine = true;
  if (!alloc_mt_data(&cs.m, c->nAtoms())) return;
  cs.mine = true;
  for (int i = 0; i < 213; ++i) {
    ChemicalData* p = patterns[i];
    if (!p || p->nAtoms() > 50) continue;
    // The pattern's tables are built for its own size in a state of 50.
    ps.m.size = p->nAtoms() ? p->nAtoms() : 50;
    int found = p->nAtoms() == 0 ? (c->nAtoms() == 0)
                                 : fnsbuu(2, 0, c, p, &cs.m, &ps.m, false, nullptr, nullptr,
                                          false, 0, -1, nullptr, -1);
    ps.m.size = 50;
    if (found > 0) key[i / 32] |= int32_t(1u << (i % 32));
  }
}
