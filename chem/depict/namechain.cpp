// Parent-chain choice and numbering of the name generator: chain summaries,
// their comparison, the open-chain search from a start atom, the candidate
// numberings of spiro and fused or bridged two-ring systems and the choice
// among them.
#include "chem/depict/namechain.h"

#include <cstring>
#include <vector>

#include "base/values/kivbitset.h"
#include "chem/depict/namerecognisers.h"
#include "chem/depict/namingtables.h"
#include "chem/model/chemdata.h"
#include "chem/model/rings.h"

namespace namechain_cpp {

// Row numbers of the group table that can be principal groups.
const int kPrincipalRows = 51;
// A one-based row number like principalGroup, so it stands for groups[47].
const int kAmineRow = 48;

// Does no bounds check of its own; the loops here test endRow(r) first.
const S_UPAC_GROUP& row(int r) { return groups[r]; }
// The range tests come first so that groups[r] is not read outside the table. A row of kind 0 ends
// the table early.
bool endRow(int r) { return r < 0 || r >= kUpacGroupRows || groups[r].kind == 0; }

int multipleBonds(const S_CHAIN_INFO& c) { return c.bondCount[2] + c.bondCount[3]; }
int substituents(const S_CHAIN_INFO& c) { return c.prefixCount + c.branchCount; }

// The larger value wins: 1 for a, -1 for b, 0 equal.
int more(int a, int b) { return a > b ? 1 : (a < b ? -1 : 0); }

// A result above 0 means the element is listed. heteroPhase treats the smaller index as the more
// senior.
int heteroIndexOf(const S_KIV_AT* a) { return heteroIndex(a->element()); }

// The answers of the group recognisers for the atoms of the chemical being
// named, by atom and row: bit 0 computed, bits 1-3 roles 1, 2 and 0. The
// chain search asks the same atoms again for every candidate path; the
// answers depend on the structure only, which naming does not change.
struct RecogniserCache {
  const S_KIV_AT* first = nullptr;  // the chemical's atom block; null outside a naming
  int atoms = 0;
  // One byte per atom and row, laid out atom by atom: atom i, row r is at i * kUpacGroupRows + r.
  std::vector<uint8_t> bits;
  // Compared with kNameChainBudget by nameChainOverBudget; get_chain_info adds the length of each
  // chain it is given.
  long long work = 0;  // path atoms summarised for this chemical
};
RecogniserCache cache;

// The index of b in the chemical being named; -1 for any other atom.
int cachedIndex(const S_KIV_AT* b) {
  if (!cache.first || b < cache.first || b >= cache.first + cache.atoms) return -1;
  return int(b - cache.first);
}

// Atoms outside the cached chemical are put to the recogniser directly, so the answer is the same
// with or without a cache, just slower.
bool accepts(S_KIV_AT* b, int r, int role) {
  int i = cachedIndex(b);
  if (i < 0 || i >= cache.atoms || r < 0 || r >= kUpacGroupRows) return groups[r].recognise(b, role);
  uint8_t& v = cache.bits[size_t(i) * kUpacGroupRows + size_t(r)];
  // The first question about a pair settles the three roles together. An atom accepted in roles 1
  // and 0 but not 2 is stored as 1 + 2 + 8 = 11; a pair refused in each role is stored as 1, which
  // still differs from the 0 of an unasked pair.
  if (!(v & 1)) {
    v = 1;
    if (groups[r].recognise(b, 1)) v |= 2;
    if (groups[r].recognise(b, 2)) v |= 4;
    if (groups[r].recognise(b, 0)) v |= 8;
  }
  return (v & (role == 1 ? 2 : role == 2 ? 4 : 8)) != 0;
}

// The tallies one neighbour b adds to a chain summary: they depend on b
// alone, so each atom's are found once per chemical and replayed. Entries
// are (field, index, amount) with field 0 groupCount, 1 groupInChainCount,
// 2 branchCount, 3 prefixCount.
struct Tally {
  uint8_t field;
  uint8_t index;
  int16_t amount;
};

// Reads the state, ig_min and ig_max that nameCensus sets, so the census must have run before the
// first chain is summarised. A tally list cached earlier would keep the old row states until the
// next nameChainReset.
void findTallies(S_KIV_AT* b, std::vector<Tally>& out) {
  for (int r = ig_min < 0 ? 0 : ig_min; r <= ig_max && !endRow(r); ++r) {
    const S_UPAC_GROUP& g = row(r);
    if (g.state == 0 || !g.recognise) continue;
    int number = r + 1;
    // groupCount has slots up to 51. Later rows can add branches or prefixes but have no slot of
    // their own, so they must not reach the indexed arrays.
    bool indexed = number <= kPrincipalRows;
    uint8_t at = uint8_t(indexed ? number : 0);
    if (g.kind == 1 || g.kind == 2) {
      if (indexed && g.recognise(b, 1)) out.push_back({0, at, 1});
      // Tested separately from role 1, so one atom can add to both counts of the same row.
      if (indexed && b->element() != EL_C && g.recognise(b, 2)) out.push_back({1, at, 1});
      continue;
    }
    if (!g.recognise(b, 0)) continue;
    switch (g.kind) {
      case 3:
      case 6:
        if (indexed) out.push_back({0, at, 1});
        break;
      case 7:
      case 9:
        out.push_back({2, 0, 1});
        break;
      case 8:
        // The bond back to the chain atom is not a branch: an atom with three neighbours adds 2.
        out.push_back({2, 0, int16_t(b->nNbr - 1)});
        break;
      case 10:
        // One neighbour fewer than for kind 8, so an atom with three neighbours adds 1.
        out.push_back({2, 0, int16_t(b->nNbr - 2)});
        break;
      case 100:
        out.push_back({3, 0, 1});
        break;
      default:
        break;
    }
  }
}

struct TallyCache {
  std::vector<std::vector<Tally>> atoms;
  // Kept apart from the lists because an empty list is a valid answer: an atom without tallies
  // must not be searched again.
  std::vector<char> known;
};
TallyCache tallies;

// Counts the neighbour b of a chain atom into the group tallies.
void countGroups(S_KIV_AT* b, S_CHAIN_INFO& info) {
  // Holds the result for an atom outside the cache; list points either here or into the cache, so
  // the replay below serves both.
  std::vector<Tally> own;
  const std::vector<Tally>* list = &own;
  int i = cachedIndex(b);
  if (i >= 0 && i < int(tallies.known.size())) {
    if (!tallies.known[size_t(i)]) {
      findTallies(b, tallies.atoms[size_t(i)]);
      tallies.known[size_t(i)] = 1;
    }
    list = &tallies.atoms[size_t(i)];
  } else {
    findTallies(b, own);
  }
  for (const Tally& t : *list) {
    switch (t.field) {
      case 0:
        info.groupCount[t.index] += t.amount;
        break;
      case 1:
        info.groupInChainCount[t.index] += t.amount;
        break;
      case 2:
        info.branchCount += t.amount;
        break;
      default:
        info.prefixCount += t.amount;
        break;
    }
  }
}

// A pair without a bond goes to bondCount[0]. Types above 4 are left out, as the array has five
// slots.
void countBond(S_KIV_AT* a, S_KIV_AT* b, S_CHAIN_INFO& info) {
  int t = bondBetween(a, b);
  if (t >= 0 && t <= 4) ++info.bondCount[t];
}

// Takes the first row in table order that the chain has, so the order of the table is the order of
// seniority. Needs the final group counts and info.cyclic.
void principal(S_CHAIN_INFO& info) {
  info.principalGroup = 0;
  info.principalMode = 0;
  for (int number = 1; number <= kPrincipalRows; ++number) {
    int r = number - 1;
    if (endRow(r)) break;
    int k = row(r).kind;
    int gc = info.groupCount[number], ic = info.groupInChainCount[number];
    if (k == 1 || k == 2) {
      if (gc <= 0 && ic <= 0) continue;
      info.principalGroup = number;
      // Modes 1 and 2 need an open chain with at most two groups: gc = 2 and ic = 2 give mode 2.
      // With three groups, or in a ring, a non-zero ic gives 4 instead.
      if (gc > 2 || info.cyclic)
        info.principalMode = ic != 0 ? 4 : 0;
      else
        info.principalMode = ic == 1 ? 1 : (ic == 2 ? 2 : 0);
      return;
    }
    if (gc > 0) {
      info.principalGroup = number;
      return;
    }
  }
}

// The first row on which the counts differ decides, before length or rings are looked at: a short
// chain with one more group of a senior row beats a long one. Later criteria are reached when the
// earlier ones tie.
int parentCompare(const S_CHAIN_INFO& a, const S_CHAIN_INFO& b) {
  for (int number = 1; number <= kPrincipalRows && !endRow(number - 1); ++number) {
    int ca = a.groupCount[number], cb = b.groupCount[number];
    if (ca != cb) return more(ca, cb);
    if (ca == 0) continue;
    int k = row(number - 1).kind;
    if ((k == 1 || k == 2) && a.principalMode != b.principalMode) {
      // The wanted mode is the one in which each of one or two groups is counted in
      // groupInChainCount too. With ca = 2, mode 2 beats mode 1. If neither side has the wanted
      // mode, the comparison goes on.
      int wanted = ca == 1 ? 1 : (ca == 2 ? 2 : 0);
      if (a.principalMode == wanted) return 1;
      if (b.principalMode == wanted) return -1;
    }
    // Runs inside the row loop, so once both have the same number of a group, length outranks ring
    // against chain. Two hetero rings skip this and are settled by their heteroatoms below.
    if (!(a.heteroRing && b.heteroRing) && a.length != b.length) return more(a.length, b.length);
  }
  // Without a shared group, a ring beats an open chain of whatever length: three ring atoms win
  // over ten chain atoms.
  if (a.cyclic != b.cyclic) return a.cyclic ? 1 : -1;
  if (a.cyclic) {
    if (a.heteroRing != b.heteroRing) return a.heteroRing ? 1 : -1;
    if (a.heteroRing) {
      // Nitrogen is compared first and then skipped in the loop; the other heteroatoms follow by
      // ascending index. Index 0 stands for no listed heteroatom.
      int nIndex = heteroIndex(EL_N);
      int d = more(a.heteroCount[nIndex], b.heteroCount[nIndex]);
      if (d) return d;
      for (int h = 1; h < 16; ++h) {
        if (h == nIndex) continue;
        d = more(a.heteroCount[h], b.heteroCount[h]);
        if (d) return d;
      }
    }
    // For rings the substituents come before multiple bonds and length; for open chains, below,
    // the order is length, multiple bonds, substituents.
    int d = more(substituents(a), substituents(b));
    if (d) return d;
    d = more(multipleBonds(a), multipleBonds(b));
    if (d) return d;
    return more(a.length, b.length);
  }
  int d = more(a.length, b.length);
  if (d) return d;
  d = more(multipleBonds(a), multipleBonds(b));
  if (d) return d;
  d = more(substituents(a), substituents(b));
  // Reversed for amines: with length and multiple bonds equal, the chain with fewer substituents
  // wins.
  if (a.principalGroup == kAmineRow && b.principalGroup == kAmineRow) return -d;
  return d;
}

// Groups have no seniority here; they count just as further substituents in the last sum. Rings
// and heteroatoms are not looked at.
int substituentCompare(const S_CHAIN_INFO& a, const S_CHAIN_INFO& b) {
  int d = more(a.length, b.length);
  if (d) return d;
  d = more(multipleBonds(a), multipleBonds(b));
  if (d) return d;
  auto all = [](const S_CHAIN_INFO& c) {
    int s = c.prefixCount + c.branchCount;
    for (int number = 1; number <= kPrincipalRows; ++number) s += c.groupCount[number];
    return s;
  };
  return more(all(a), all(b));
}

// ---- numbering choice ----

// The survivors of a phase; phases stop once one is left.
struct Survivors {
  // Borrowed from the caller and not changed; dropping a candidate clears its entry in alive.
  Array<S_KIV_AT*>* cand;
  int count;
  GVector<char> alive;
  int left;

  Survivors(Array<S_KIV_AT*>* c, int n) : cand(c), count(n), alive(n, 1), left(n) {}
  bool on(int i) const { return alive[i] != 0; }
  void drop(int i) {
    // Dropping a candidate twice must not lower left twice, since the phases stop on that count.
    if (alive[i]) {
      alive.r(i) = 0;
      --left;
    }
  }
  // Null past the end of a shorter candidate, so the phases test the atom before using it.
  S_KIV_AT* at(int i, int k) const { return k < cand[i].count ? cand[i][k] : nullptr; }
  // Candidates still tied after the phases are settled by their position in the list, so the order
  // in which they were generated matters.
  int first() const {
    for (int i = 0; i < count; ++i)
      if (alive[i]) return i;
    return 0;
  }
  // Keeps only the survivors whose score is the best, when it is above 0.
  void keepBest(const GVector<int>& score) {
    int best = 0;
    for (int i = 0; i < count; ++i)
      if (alive[i] && score[i] > best) best = score[i];
    // With no positive score nobody is dropped; the position simply does not distinguish the
    // candidates.
    if (best <= 0) return;
    for (int i = 0; i < count; ++i)
      if (alive[i] && score[i] != best) drop(i);
  }
};

int bondTypeAt(S_KIV_AT* a, S_KIV_AT* b) { return a && b ? bondBetween(a, b) : 0; }

// Compares position by position, so an early heteroatom outweighs a senior one further on. At one
// position the smallest index wins: nitrogen at position 1 in one candidate and carbon there in
// the others leaves the first alone.
void heteroPhase(Survivors& s, int length) {
  for (int k = 0; k < length && s.left > 1; ++k) {
    int best = 0, element = 0;
    for (int i = 0; i < s.count; ++i) {
      S_KIV_AT* a = s.on(i) ? s.at(i, k) : nullptr;
      if (!a || a->element() == EL_C) continue;
      int h = heteroIndexOf(a);
      if (h > 0 && (best == 0 || h < best)) {
        best = h;
        element = a->element();
      }
    }
    if (best == 0) continue;
    for (int i = 0; i < s.count; ++i) {
      S_KIV_AT* a = s.on(i) ? s.at(i, k) : nullptr;
      if (s.on(i) && (!a || a->element() != element)) s.drop(i);
    }
  }
}

// Finds the lowest position at which a survivor has the attachment atom and keeps those that have
// it there: positions 2, 4 and 2 leave the first and third. If no survivor contains the atom,
// nothing is dropped.
void attachmentPhase(Survivors& s, int length, S_KIV_AT* atom) {
  for (int k = 0; k < length; ++k) {
    bool any = false;
    for (int i = 0; i < s.count; ++i)
      if (s.on(i) && s.at(i, k) == atom) any = true;
    if (!any) continue;
    for (int i = 0; i < s.count; ++i)
      if (s.on(i) && s.at(i, k) != atom) s.drop(i);
    return;
  }
}

void multipleBondPhase(Survivors& s, int length) {
  GVector<int> score(s.count, 0);
  for (int k = 0; k < length && s.left > 1; ++k) {
    for (int i = 0; i < s.count; ++i) {
      score.r(i) = 0;
      if (!s.on(i)) continue;
      auto count = [&](int p, int q) {
        if (bondTypeAt(s.at(i, p), s.at(i, q)) >= 2) ++score.r(i);
      };
      // The remainder closes the ring: for the last position this is the bond back to position 0.
      count(k, (k + 1) % length);
      // Position 0 of a two-ring numbering also has bonds to atoms further on. Such a bond is
      // credited to its higher position k.
      if (k >= 2 && k != length - 1) count(0, k);
      // The last atom can be bonded to the far bridgehead or the spiro atom. With length 6 this
      // tests positions 1 to 3 against 5; 4 was paired with 5 a step earlier, and 0 just above.
      if (k == length - 1 && length > 3)
        for (int p = 1; p <= length - 3; ++p) count(p, length - 1);
    }
    s.keepBest(score);
  }
}

void groupPhase(Survivors& s, int length) {
  GVector<int> score(s.count, 0);
  for (int r = ig_min < 0 ? 0 : ig_min; r <= ig_max && !endRow(r) && s.left > 1; ++r) {
    const S_UPAC_GROUP& g = row(r);
    // Stops at the first row without seniority, so rows after it have no say in the numbering.
    if (g.seniority == 0) break;
    if (g.state == 0 || !g.recognise) continue;
    // Positions are run within one row, so a senior group at a low position is settled before a
    // junior group is considered.
    for (int k = 0; k < length && s.left > 1; ++k) {
      for (int i = 0; i < s.count; ++i) {
        score.r(i) = 0;
        S_KIV_AT* a = s.on(i) ? s.at(i, k) : nullptr;
        if (!a) continue;
        for (int q = 0; q < a->nNbr; ++q) {
          S_KIV_AT* b = a->nbr[q];
          // Ring neighbours are passed over: the search is for groups attached to the ring system,
          // not for its own atoms.
          if (nameRingCount(b) == 0 && accepts(b, r, 0)) ++score.r(i);
        }
      }
      s.keepBest(score);
    }
  }
}

void substituentPhase(Survivors& s, int length) {
  Array<S_KIV_AT*>& c0 = s.cand[0];
  // The candidates are orders of the same atoms, so the first one serves as the member set even if
  // it has been dropped.
  auto inC0 = [&](S_KIV_AT* b) {
    for (int p = 0; p < c0.count; ++p)
      if (c0[p] == b) return true;
    return false;
  };
  GVector<int> score(s.count, 0);
  for (int k = 0; k < length && s.left > 1; ++k) {
    for (int i = 0; i < s.count; ++i) {
      score.r(i) = 0;
      S_KIV_AT* a = s.on(i) ? s.at(i, k) : nullptr;
      if (!a) continue;
      for (int q = 0; q < a->nNbr; ++q)
        if (!inC0(a->nbr[q])) ++score.r(i);
    }
    s.keepBest(score);
  }
}

// ---- candidate numberings ----

typedef Array<S_KIV_AT*> Chain;

void add(Chain& to, const Chain& from, bool reversed) {
  for (int i = 0; i < from.count; ++i) to.append(from[reversed ? from.count - 1 - i : i]);
}

bool bonded(S_KIV_AT* a, S_KIV_AT* b) { return bondBetween(a, b) != 0; }

// Reorders list into a path: each element followed by the first later
// element bonded to it.
void makePath(Chain& list) {
  // Works in place and leaves the first element where it is, so the caller must put an end of the
  // path there; started in the middle, one side would be lost. With a bonded to b and b to c, the
  // list a, c, b becomes a, b, c.
  for (int i = 0; i + 1 < list.count; ++i)
    for (int j = i + 1; j < list.count; ++j)
      if (bonded(list[i], list[j])) {
        S_KIV_AT* t = list[i + 1];
        list[i + 1] = list[j];
        list[j] = t;
        break;
      }
}

// Leaves the list as it is when it is empty or no element is bonded to a.
void frontBondedTo(Chain& list, S_KIV_AT* a) {
  for (int j = 0; j < list.count; ++j)
    if (bonded(list[j], a)) {
      S_KIV_AT* t = list[0];
      list[0] = list[j];
      list[j] = t;
      return;
    }
}

// The atoms of ring r in ring order from the one after b to the one
// before b.
Chain aroundFrom(ChemicalData* c, int r, S_KIV_AT* b) {
  Chain out;
  const GVector<uint16_t>& ring = c->rings[r];
  int n = ring.size(), at = -1;
  for (int p = 0; p < n; ++p)
    if (&c->atom(ring[p]) == b) at = p;
  // An empty chain tells that b is not in ring r.
  if (at < 0) return out;
  // Starting at 1 leaves b itself out. With n = 5 and b at 3, the places taken are 4, 0, 1, 2.
  for (int q = 1; q < n; ++q) out.append(&c->atom(ring[(at + q) % n]));
  return out;
}

// Numbers through one ring, then the shared atom b, then the other ring, with the smaller ring
// first.
void spiroCandidates(ChemicalData* c, S_KIV_AT* b, std::vector<Chain>& cands) {
  NumVector<int> rs = c->findAtomRings(b);
  if (rs.size() < 2) return;
  Chain A = aroundFrom(c, rs[0], b), B = aroundFrom(c, rs[1], b);
  auto one = [&](const Chain& x, bool rx, const Chain& y, bool ry) {
    Chain k;
    add(k, x, rx);
    k.append(b);
    add(k, y, ry);
    cands.push_back(k);
  };
  // The two bits of m give the four combinations of directions. Rings of equal size satisfy both
  // tests, so either may come first and eight candidates result.
  if (A.count <= B.count)
    for (int m = 0; m < 4; ++m) one(A, m >= 2, B, m & 1);
  if (A.count >= B.count)
    for (int m = 0; m < 4; ++m) one(B, m >= 2, A, m & 1);
}

bool inRings(ChemicalData* c, S_KIV_AT* a, int r1, int r2) {
  if (nameRingCount(a) != 2) return false;
  NumVector<int> rs = c->findAtomRings(a);
  return rs.size() == 2 && ((rs[0] == r1 && rs[1] == r2) || (rs[0] == r2 && rs[1] == r1));
}

// True for an end of the shared path: one neighbour continues along it, and the two others each
// lie in just one of the two rings. An atom inside the path has two shared neighbours and fails.
bool firstBridgehead(ChemicalData* c, S_KIV_AT* a, int r1, int r2) {
  int shared = 0, single = 0;
  for (int q = 0; q < a->nNbr; ++q) {
    S_KIV_AT* m = a->nbr[q];
    if (inRings(c, m, r1, r2)) {
      ++shared;
    } else if (nameRingCount(m) == 1) {
      int r = c->findAtomRing(m);
      if (r == r1 || r == r2) ++single;
    }
  }
  return shared == 1 && single == 2;
}

// Treats the system as two bridgeheads w and L joined by three paths: W1 from one ring, W2 from
// the other, and Z, the shared atoms between the bridgeheads.
void bicyclicCandidates(ChemicalData* c, S_KIV_AT* b, std::vector<Chain>& cands) {
  NumVector<int> rs = c->findAtomRings(b);
  if (rs.size() < 2) return;
  int r1 = rs[0], r2 = rs[1];
  Chain W0, W1, W2;
  const GVector<uint16_t>& R1 = c->rings[r1];
  const GVector<uint16_t>& R2 = c->rings[r2];
  for (int p = 0; p < R1.size(); ++p) {
    S_KIV_AT* a = &c->atom(R1[p]);
    int rc = nameRingCount(a);
    if (rc == 2) W0.append(a);
    if (rc == 1) W1.append(a);
  }
  for (int p = 0; p < R2.size(); ++p) {
    S_KIV_AT* a = &c->atom(R2[p]);
    if (nameRingCount(a) == 1) W2.append(a);
  }
  if (W0.count < 2) return;
  // A bridgehead must be first before makePath runs, as the path is built outward from the first
  // element.
  for (int i = 0; i < W0.count; ++i)
    if (firstBridgehead(c, W0[i], r1, r2)) {
      S_KIV_AT* t = W0[0];
      W0[0] = W0[i];
      W0[i] = t;
      break;
    }
  makePath(W0);
  // W1 and W2 must start beside w; each then runs from w to L, as Z does. The directions used in
  // pair depend on this.
  frontBondedTo(W1, W0[0]);
  makePath(W1);
  frontBondedTo(W2, W0[0]);
  makePath(W2);
  S_KIV_AT* w = W0[0];
  S_KIV_AT* L = W0[W0.count - 1];
  Chain Z;
  for (int i = 1; i + 1 < W0.count; ++i) Z.append(W0[i]);
  // Z can be empty: two six-membered rings sharing one bond give n = 4, s = 4, z = 0.
  int n = W1.count, s = W2.count, z = Z.count;
  // Gives two numberings, from w and from L: out along X, back along Y, then V starting beside the
  // first atom. For paths of 3, 2 and 1 atoms the far bridgehead is at position 4 of 0 to 7.
  auto pair = [&](const Chain& X, const Chain& Y, const Chain& V) {
    Chain S1;
    S1.append(w);
    add(S1, X, false);
    S1.append(L);
    add(S1, Y, true);
    add(S1, V, false);
    cands.push_back(S1);
    Chain M;
    M.append(L);
    add(M, X, true);
    M.append(w);
    add(M, Y, false);
    add(M, V, true);
    cands.push_back(M);
  };
  // This and the next three tests pick the arrangements with X no shorter than Y and Y no shorter
  // than V. Equal lengths pass several tests: 4, 4 and 0 give the pairs with W1 first and with W2
  // first, four candidates.
  if (n >= s && z <= s) pair(W1, W2, Z);
  if (n >= z && z >= s) pair(W1, Z, W2);
  if (s >= n && n >= z) pair(W2, W1, Z);
  if (s >= z && z >= n) pair(W2, Z, W1);
  if (z >= n && n >= s) {
    pair(Z, W1, W2);
    pair(Z, W2, W1);
  }
}

// The atoms of ring r that lie in two or more rings; b gets the last.
int sharedAtoms(ChemicalData* c, int r, S_KIV_AT** b) {
  const GVector<uint16_t>& ring = c->rings[r];
  int shared = 0;
  for (int p = 0; p < ring.size(); ++p) {
    S_KIV_AT* a = &c->atom(ring[p]);
    if (nameRingCount(a) >= 2) {
      ++shared;
      // Left untouched when no atom is shared. With exactly one, this is the spiro atom; with
      // more, any shared atom will do, as it leads to both rings.
      if (b) *b = a;
    }
  }
  return shared;
}

}  // namespace namechain_cpp

// Must run before a chemical is summarised, and its atoms must not move until the next reset,
// because the cache recognises them by address. Passing null empties the cache, and recognisers
// are then asked directly.
void nameChainReset(const ChemicalData* chem) {
  using namespace namechain_cpp;
  cache.atoms = chem ? chem->nAtoms() : 0;
  cache.first = cache.atoms > 0 ? &chem->atom(0) : nullptr;
  cache.bits.assign(size_t(cache.atoms) * kUpacGroupRows, 0);
  cache.work = 0;
  tallies.atoms.assign(size_t(cache.atoms), std::vector<Tally>());
  tallies.known.assign(size_t(cache.atoms), 0);
}

// Polled by the search loops; a search stopped by it returns its best path so far, and
// ChemicalData::chains then discards the name.
bool nameChainOverBudget() { return namechain_cpp::cache.work > kNameChainBudget; }

void ringNumberings(ChemicalData* chem, S_KIV_AT* start, std::vector<Array<S_KIV_AT*>>& out) {
  using namespace namechain_cpp;
  out.clear();
  int r = chem->findAtomRing(start);
  // No ring leaves out empty, as does a ring without shared atoms.
  if (r < 0 || r >= chem->rings.size()) return;
  S_KIV_AT* b = nullptr;
  int shared = sharedAtoms(chem, r, &b);
  if (shared == 1)
    spiroCandidates(chem, b, out);
  else if (shared >= 2)
    bicyclicCandidates(chem, b, out);
}

// Counts up to four sizes and stops at the first zero.
int nameRingCount(const S_KIV_AT* a) {
  int k = 0;
  while (k < 4 && a->ringSize(k) != 0) ++k;
  return k;
}

void get_chain_info(ChemicalData* chem, Array<S_KIV_AT*>& chain, S_CHAIN_INFO& info) {
  using namespace namechain_cpp;
  (void)chem;
  memset(info.bondCount, 0, sizeof info.bondCount);
  memset(info.groupCount, 0, sizeof info.groupCount);
  memset(info.groupInChainCount, 0, sizeof info.groupInChainCount);
  memset(info.heteroCount, 0, sizeof info.heteroCount);
  info.prefixCount = 0;
  info.branchCount = 0;
  info.length = 0;
  int n = chain.count;
  // An empty chain leaves with zero counts and length, but the ring fields and principal group
  // keep what the caller had in them.
  if (n == 0) return;
  cache.work += n;
  info.length = n;
  info.ringCode = 0;
  // Assumed cyclic until an atom outside rings appears; from then on no atom counts as a ring
  // atom. Heteroatoms already counted are disregarded by clearing heteroRing at the end.
  info.cyclic = 1;
  info.heteroRing = 0;
  int fused = 0;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT* a = chain[i];
    int rc = nameRingCount(a);
    bool ringAtom = false;
    if (info.cyclic) {
      if (rc == 0) {
        info.cyclic = 0;
      } else {
        ringAtom = true;
        // Atoms in two rings tell the systems apart: none is a single ring, one a spiro system,
        // two or more a fused or bridged one.
        if (rc == 2) ++fused;
      }
    }
    if (a->element() != EL_C && ringAtom) {
      int h = heteroIndexOf(a);
      // Keeps the index inside heteroCount and leaves unlisted elements out.
      if (h > 0 && h < 16) {
        info.heteroRing = 1;
        ++info.heteroCount[h];
      }
    }
    int subs = 0, branch = 0;
    for (int q = 0; q < a->nNbr; ++q) {
      S_KIV_AT* b = a->nbr[q];
      if (b->element() == EL_C) {
        if (rc != 0) {
          if (a->nNbr >= 3) ++branch;
        } else if (nameRingCount(b) == 1) {
          ++subs;
        } else if (a->nNbr >= 3) {
          ++branch;
        }
      }
      // Neighbours within the chain are counted as well, and an atom bonded to two chain atoms is
      // counted for both.
      countGroups(b, info);
    }
    info.branchCount += subs;
    // Two of the carbon neighbours are taken to be the chain's own: three give one branch, four
    // give two.
    if (branch > 2) info.branchCount += branch - 2;
  }
  if (info.cyclic)
    info.ringCode = fused == 0 ? 1 : (fused == 1 ? 2 : 3);
  else
    info.heteroRing = 0;
  if (n >= 2) {
    for (int l = 0; l <= n - 2; ++l) {
      countBond(chain[l], chain[l + 1], info);
      // Adds the possible closing bonds of a fused or bridged numbering: first atom to the others,
      // last atom to the inner ones. Six atoms give 5 + 4 + 3 = 12 pairs; those without a bond go
      // to bondCount[0].
      if (info.ringCode == 3) {
        if (l == 0 && n > 2)
          for (int p = 2; p <= n - 1; ++p) countBond(chain[0], chain[p], info);
        else if (l > 0 && l != n - 2)
          countBond(chain[l], chain[n - 1], info);
      }
    }
    if (info.ringCode != 3 && n > 2) countBond(chain[0], chain[n - 1], info);
  }
  // Comes last because it reads the finished group counts and cyclic.
  principal(info);
}

int chaincmp(const S_CHAIN_INFO& a, const S_CHAIN_INFO& b, bool parent) {
  return parent ? namechain_cpp::parentCompare(a, b) : namechain_cpp::substituentCompare(a, b);
}

int chooseChain(Array<S_KIV_AT*>* candidates, int count, S_KIV_AT* atom, bool parent) {
  using namespace namechain_cpp;
  if (count < 1 || !candidates) return -1;
  if (count == 1) return 0;
  int length = candidates[0].count;
  Survivors s(candidates, count);
  // The phases run from the strongest criterion to the weakest, and each sees just the survivors
  // of those before. None of them drops the last survivor.
  heteroPhase(s, length);
  if (s.left > 1 && !parent) attachmentPhase(s, length, atom);
  if (s.left > 1) multipleBondPhase(s, length);
  // Skipped when the census found no group with a seniority.
  if (s.left > 1 && parent && structtype > 0) groupPhase(s, length);
  if (s.left > 1) substituentPhase(s, length);
  return s.first();
}

int cmp_at_nbo(const void* a, const void* b) {
  // The sort passes pointers to the array elements, which are themselves atom pointers, hence the
  // double indirection.
  const S_KIV_AT* x = *static_cast<S_KIV_AT* const*>(a);
  const S_KIV_AT* y = *static_cast<S_KIV_AT* const*>(b);
  return int(x->nNbr) - int(y->nNbr);
}

int ChemicalData::chainFromAtom(S_KIV_AT* start, Array<S_KIV_AT*>& out, KivBitSet& mask,
                                bool parent, bool carbonOnly) {
  using namespace namechain_cpp;
  // The same bit as kAttachment in the name driver, which clears it before a naming starts.
  if (!parent) start->flags |= 0x100;
  out.count = 0;
  int n = nAtoms();
  if (mask.size() < n) mask.resizeDataSafe(n, false);
  if (nameRingCount(start) == 0) {
    mask.setBit(atomIndex(start));
    markSpecific(this, mask, parent);
    Array<S_AT_TREE_NODE*> nodes(0);
    treeFromAtom(100, start, nullptr, nodes, mask, 0, 0x10, true, carbonOnly);
    S_CHAIN_INFO best;
    // A zeroed record loses to every real chain, so the first path summarised is taken.
    memset(&best, 0, sizeof best);
    best.length = 0;
    S_AT_TREE_NODE* bestNode = nullptr;
    Chain path;
    for (int i = 0; i < nodes.count && !nameChainOverBudget(); ++i) {
      S_AT_TREE_NODE* node = nodes[i];
      if (!node) continue;
      if (node->findPathToRoot(this, &path, nullptr, carbonOnly, false) <= 0) continue;
      S_CHAIN_INFO info;
      get_chain_info(this, path, info);
      // On a tie the earlier node stays, so the order of nodes decides between equal paths.
      if (chaincmp(best, info, parent) == -1) {
        best = info;
        bestNode = node;
      }
    }
    // Only the winning node was remembered, so its path is built again here; this must happen
    // before the nodes are deleted.
    if (bestNode) bestNode->findPathToRoot(this, &out, nullptr, carbonOnly, false);
    for (int i = 0; i < nodes.count; ++i) delete nodes[i];
    return out.count;
  }
  int r = findAtomRing(start);
  if (r < 0 || r >= rings.size()) return 0;
  const GVector<uint16_t>& ring = rings[r];
  if (sharedAtoms(this, r, nullptr) == 0) {
    int at = 0, m = ring.size();
    for (int p = 0; p < m; ++p)
      if (&atom(ring[p]) == start) at = p;
    for (int q = 0; q < m; ++q) {
      S_KIV_AT* a = &atom(ring[(at + q) % m]);
      // Clears the driver's kUnnamed bit on the atoms of a single ring.
      a->flags &= ~0x10u;
      out.append(a);
    }
    return out.count;
  }
  // Unlike the single ring above, a two-ring numbering need not begin at start, and the flags of
  // its atoms are left alone.
  std::vector<Chain> cands;
  ringNumberings(this, start, cands);
  if (cands.empty()) return 0;
  int pick = chooseChain(cands.data(), int(cands.size()), start, parent);
  if (pick >= 0) out = cands[size_t(pick)];
  return out.count;
}

int ChemicalData::chain_info(Array<S_KIV_AT*>& chain, NumVector<int>* bondTypes, int* counts) {
  for (int t = 0; t < 5; ++t) counts[t] = 0;
  int n = chain.count;
  if (bondTypes) *bondTypes = NumVector<int>(n, 0);
  for (int k = 0; k + 1 < n; ++k) {
    int t = bondBetween(chain[k], chain[k + 1]);
    if (t >= 0 && t <= 4) ++counts[t];
    if (bondTypes) bondTypes->r(k) = t;
  }
  // The return value has two meanings: below three atoms it is n - 1 (-1, 0 or 1), otherwise the
  // type of the bond from last to first, 0 if they are not bonded.
  if (n < 3) return n - 1;
  int t = bondBetween(chain[n - 1], chain[0]);
  if (t >= 0 && t <= 4) ++counts[t];
  if (bondTypes) bondTypes->r(n - 1) = t;
  return t;
}

// Length dominates, and multiple or type 4 bonds, including a closing one, break ties: six ring
// atoms with three double bonds weigh 603.
int ChemicalData::chain_weight(Array<S_KIV_AT*>& chain) {
  int counts[5];
  chain_info(chain, nullptr, counts);
  return 100 * chain.count + counts[2] + counts[3] + counts[4];
}

// An atom in several rings gets the first that findAtomRings lists; -1 means none, so callers test
// before indexing rings.
int ChemicalData::findAtomRing(S_KIV_AT* a) const {
  NumVector<int> list = findAtomRings(a);
  return list.size() > 0 ? list[0] : -1;
}
