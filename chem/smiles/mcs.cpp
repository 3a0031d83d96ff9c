// The maximum common substructure (MCES): working copies labelled or with
// their ring systems collapsed, the product graph of compatible atom or
// bond pairs, its largest clique by branch and bound over a smallest-
// degree-last order, and the connected pieces of the clique.
#include "chem/smiles/mcs.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/values/kivarray.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagebudget.h"

namespace mcs_cpp {

// The verdicts of atfrag_match by the two group texts, kept while one
// search runs (null outside).
thread_local std::map<std::pair<std::string, std::string>, bool>* groupVerdicts = nullptr;

// The automatic mode's second try without collapsed ring systems (see
// MCES): 0 outside, 1 while the collapsed search runs, 2 while the atoms
// are searched.
thread_local int autoTry = 0;

bool isGroupAtom(const S_KIV_AT* a) {
  return (a->element() >= 121 && a->element() <= 139) || a->common.rgroupNum;
}

bool inRing(const S_KIV_AT* a) { return a->ringSizes != 0; }
// The one ring size of an atom in exactly one ring, else 0.
int singleRingSize(const S_KIV_AT* a) { return (a->ringSizes >> 8) ? 0 : int(a->ringSizes & 0xff); }

double seconds() {
  struct timeval t;
  gettimeofday(&t, nullptr);
  return t.tv_sec + 1e-6 * t.tv_usec;
}

// Bits set in a word, without the library call the build's target
// would make of the builtin.
inline int bitCount(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// The product graph as one bit row per vertex (bit v of row u: u and v
// compatible; the diagonal 0).
struct Product {
  int n = 0, words = 0;
  std::vector<uint64_t> bits;
  const uint64_t* row(int u) const { return bits.data() + static_cast<size_t>(u) * words; }
  bool at(int u, int v) const { return (row(u)[v / 64] >> (v % 64)) & 1; }
  void link(int u, int v) {
    bits[static_cast<size_t>(u) * words + v / 64] |= uint64_t(1) << (v % 64);
    bits[static_cast<size_t>(v) * words + u / 64] |= uint64_t(1) << (u % 64);
  }
};

// The search runs over vertices renumbered by their place in the order,
// so that every candidate list (a subsequence of the order) is a bit set
// and its filtering a few word operations.
struct Search {
  int n, words;
  std::vector<uint64_t> adj;  // row per ordered vertex
  std::vector<int> order;     // ordered place -> vertex number
  int (*progress)(const char*, int);
  double start;
  int timeLimit;
  bool stopped = false;
  int returns = 0;  // recursive calls returned since the clock was read
  // The units of each ordered vertex, and the marks of the units seen in
  // the current set (a unit is seen when its mark equals stamp).
  std::vector<int> unitA, unitB;
  std::vector<uint32_t> seenA, seenB;
  uint32_t stamp = 0;
  VertexSet current, best;
  // Per depth the candidate set and the candidates left before the one
  // tried, made before the search (a clique has at most as many vertices
  // as the smaller side has units) so that none moves while in use.
  std::vector<std::vector<uint64_t>> levels, prefixes;

  Search(const Product& g, const std::vector<int>& ord, int depths, int (*prog)(const char*, int), int limit)
      : n(g.n), words(g.words), order(ord), progress(prog), start(seconds()), timeLimit(limit) {
    adj.assign(static_cast<size_t>(n) * words, 0);
    std::vector<int> place(static_cast<size_t>(n), 0);
    for (int a = 0; a < n; a++) place[order[a]] = a;
    for (int a = 0; a < n; a++) {
      const uint64_t* r = g.row(order[a]);
      uint64_t* out = adj.data() + static_cast<size_t>(a) * words;
      for (int w = 0; w < words; w++)
        for (uint64_t x = r[w]; x; x &= x - 1) {
          int b = place[w * 64 + __builtin_ctzll(x)];
          out[b / 64] |= uint64_t(1) << (b % 64);
        }
    }
    current.v.assign(static_cast<size_t>(n) + 1, 0);
    best.v.assign(static_cast<size_t>(n) + 1, 0);
    left.assign(static_cast<size_t>(words), 0);
    q.assign(static_cast<size_t>(words), 0);
    levels.assign(static_cast<size_t>(depths), std::vector<uint64_t>(static_cast<size_t>(words), 0));
    prefixes.assign(static_cast<size_t>(depths), std::vector<uint64_t>(static_cast<size_t>(words), 0));
  }
  const uint64_t* row(int a) const { return adj.data() + static_cast<size_t>(a) * words; }

  // The vertices of a clique pair distinct units on both sides: the lowest
  // vertex of set at which more than limit units of each side have
  // appeared, or -1 when one side never has that many.
  int beyondUnits(const uint64_t* set, int limit, int top) {
    if (++stamp == 0) {
      std::fill(seenA.begin(), seenA.end(), 0u);
      std::fill(seenB.begin(), seenB.end(), 0u);
      stamp = 1;
    }
    int a = 0, b = 0;
    for (int w = 0; w < top; w++)
      for (uint64_t x = set[w]; x; x &= x - 1) {
        int v = w * 64 + __builtin_ctzll(x);
        if (seenA[unitA[v]] != stamp) seenA[unitA[v]] = stamp, a++;
        if (seenB[unitB[v]] != stamp) seenB[unitB[v]] = stamp, b++;
        if (a > limit && b > limit) return v;
      }
    return -1;
  }

  void keep(int size, int last) {
    if (size <= best.n) return;
    for (int k = 0; k < size - (last >= 0 ? 1 : 0); k++) best.v[k] = current.v[k];
    if (last >= 0) best.v[size - 1] = order[last];
    best.n = size;
  }

  // The clock is read once every few returns: a second is all the limit
  // resolves.
  bool outOfTime() {
    if (stopped) return true;
    if (++returns < 64) return false;
    returns = 0;
    if (static_cast<long>(seconds() - start) > timeLimit || pageOutOfTime()) stopped = true;
    return stopped;
  }

  // A greedy sequential colouring of set (no two compatible vertices share
  // a colour; each class takes the lowest vertices it can): the lowest
  // vertex left after limit classes, or -1 when they hold every vertex.
  // The classes' lowest vertices ascend, so a clique among the vertices
  // below that one has at most limit of them. Words from top on are empty.
  int beyondColours(const uint64_t* set, int limit, int top) {
    for (int w = 0; w < top; w++) left[w] = set[w];
    int from = 0;  // words before it are empty in left
    for (int k = 0;; k++) {
      while (from < top && !left[from]) from++;
      while (top > from && !left[top - 1]) top--;
      if (from == top) return -1;
      if (k >= limit) return from * 64 + __builtin_ctzll(left[from]);
      int qtop = top;  // words from qtop on are empty in q
      for (int w = from; w < top; w++) q[w] = left[w];
      for (int w = from; w < qtop;) {
        if (!q[w]) {
          w++;
          continue;
        }
        int v = w * 64 + __builtin_ctzll(q[w]);
        const uint64_t* a = row(v);
        left[w] &= ~(uint64_t(1) << (v % 64));
        q[w] &= ~(uint64_t(1) << (v % 64));
        for (int x = w; x < qtop; x++) q[x] &= ~a[x];
        while (qtop > w && !q[qtop - 1]) qtop--;
      }
    }
  }
  std::vector<uint64_t> left, q;

  static int count(const uint64_t* s, int words) {
    int c = 0;
    for (int w = 0; w < words; w++) c += bitCount(s[w]);
    return c;
  }

  // Candidates (the set at levels[depth], in its words below top) of the
  // clique's depth-th vertex; bound b. The result counts as in the
  // ordered-list form: positions from the last candidate down to b, each
  // giving up when fewer than b candidates before it are compatible.
  int descend(int b, int depth, int top) {
    const uint64_t* c = levels[depth].data();
    const int m = count(c, top);
    if (m <= 1) {
      int first = -1;
      for (int w = 0; w < top && first < 0; w++)
        if (c[w]) first = w * 64 + __builtin_ctzll(c[w]);
      if (m == 1) {
        keep(depth, first);
        if (progress) progress(".", depth);
        return 0;
      }
      keep(depth - 1, -1);
      if (progress) progress(".", depth - 1);
      return -1;
    }
    // A greedy colouring of the candidates bounds the clique they can add:
    // a set that cannot beat the best clique so far is not searched, nor
    // are the positions below the first vertex beyond the colours the
    // best clique leaves (the first largest clique of the search order is
    // found all the same).
    const int need = best.n - (depth - 1);
    if (m <= need) return -1;
    const int lowUnits = beyondUnits(c, need, top);
    if (lowUnits < 0) return -1;
    const int lowColours = beyondColours(c, need, top);
    if (lowColours < 0) return -1;
    const int low = lowUnits > lowColours ? lowUnits : lowColours;
    int r = 0, h = b - 1 > 0 ? b - 1 : 0;
    uint64_t* next = levels[depth + 1].data();
    uint64_t* prefix = prefixes[depth].data();
    for (int w = 0; w < top; w++) prefix[w] = c[w];
    int pos = m - 1;
    for (int w = top - 1; w >= 0 && pos >= b; w--) {
      while (prefix[w] && pos >= b) {
        int bit = 63 - __builtin_clzll(prefix[w]);
        int v = w * 64 + bit;
        if (v < low) return r;
        prefix[w] &= ~(uint64_t(1) << bit);  // prefix: the candidates before v
        current.v[depth - 1] = order[v];
        const uint64_t* a = row(v);
        int compatible = 0;
        for (int x = 0; x <= w; x++) {
          next[x] = prefix[x] & a[x];
          compatible += bitCount(next[x]);
        }
        if (compatible >= b) {
          int s = descend(h, depth + 1, w + 1);
          if (s >= h) {
            h = s + 1;
            r = s + 1;
            b = s + 2;
          }
          if (outOfTime()) return r;
        }
        pos--;
      }
    }
    return r;
  }
};

// The vertices ordered so that each has the fewest neighbours among those
// before it: repeatedly the one with most non-neighbours goes last.
std::vector<int> smallestLastOrder(const Product& g) {
  const int n = g.n;
  std::vector<int> z(static_cast<size_t>(n), 0), order(static_cast<size_t>(n), 0);
  for (int v = 0; v < n; v++) z[v] = n - Search::count(g.row(v), g.words);
  for (int pos = n - 1; pos >= 0; pos--) {
    int pick = 0;
    for (int v = 1; v < n; v++)
      if (z[v] > z[pick]) pick = v;
    order[pos] = pick;
    z[pick] = -9;
    const uint64_t* r = g.row(pick);
    for (int w = 0; w < g.words; w++) {
      uint64_t apart = ~r[w];
      if (w == g.words - 1 && n % 64) apart &= (uint64_t(1) << (n % 64)) - 1;
      for (; apart; apart &= apart - 1) {
        int u = w * 64 + __builtin_ctzll(apart);
        if (z[u] != -9) z[u]--;
      }
    }
  }
  return order;
}

// The numbers of a label: a whole decimal number, or the comma list after
// its NUL.
std::vector<int> labelNumbers(const KivString& label) {
  std::vector<int> out;
  const char* s = label.data();
  int len = label.length();
  if (!s || len <= 0) return out;
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (end != s && end == s + len && v >= 0) {
    out.push_back(static_cast<int>(v));
    return out;
  }
  const char* nul = static_cast<const char*>(std::memchr(s, 0, static_cast<size_t>(len)));
  if (!nul) return out;
  for (const char* p = nul + 1; p < s + len;) {
    v = std::strtol(p, &end, 10);
    if (end == p) break;
    out.push_back(static_cast<int>(v));
    p = end;
    while (p < s + len && (*p == ',' || *p == ' ')) p++;
  }
  return out;
}

// Connected groups of the marked units: atoms joined by bonds between
// marked atoms (atom mode), or bonds sharing an atom (edge mode). Each
// group lists unit indices; groups ordered by size, largest first, then
// by their first unit.
std::vector<std::vector<int>> pieces(ChemicalData* c, const std::vector<int>& rank, bool edges) {
  const int n = edges ? c->nBonds() : c->nAtoms();
  std::vector<int> piece(static_cast<size_t>(n), -1);
  std::vector<std::vector<int>> out;
  for (int s = 0; s < n; s++) {
    if (!rank[s] || piece[s] >= 0) continue;
    std::vector<int> members{s};
    piece[s] = static_cast<int>(out.size());
    for (size_t k = 0; k < members.size(); k++) {
      int u = members[k];
      for (int w = 0; w < n; w++) {
        if (!rank[w] || piece[w] >= 0) continue;
        bool joined;
        if (edges) {
          const S_BO &a = c->bond(u), &b = c->bond(w);
          joined = a.atomA == b.atomA || a.atomA == b.atomB || a.atomB == b.atomA || a.atomB == b.atomB;
        } else {
          joined = false;
          for (int j = 0; j < c->nBonds() && !joined; j++) {
            const S_BO& b = c->bond(j);
            joined = (b.atomA == u && b.atomB == w) || (b.atomA == w && b.atomB == u);
          }
        }
        if (!joined) continue;
        piece[w] = piece[s];
        members.push_back(w);
      }
    }
    std::sort(members.begin(), members.end());
    out.push_back(members);
  }
  auto atomsOf = [&](const std::vector<int>& m) {
    if (!edges) return static_cast<int>(m.size());
    std::vector<char> seen(static_cast<size_t>(c->nAtoms()), 0);
    int count = 0;
    for (int k : m)
      for (int a : {int(c->bond(k).atomA), int(c->bond(k).atomB)})
        if (!seen[a]) seen[a] = 1, count++;
    return count;
  };
  std::stable_sort(out.begin(), out.end(),
                   [&](const std::vector<int>& a, const std::vector<int>& b) { return atomsOf(a) > atomsOf(b); });
  return out;
}

// Per bond pair of the product, the ways its bonds lie on each other:
// bit 1 first end on first end, bit 2 first end on second end.
std::vector<uint8_t> bondWays(ChemicalData* A, ChemicalData* B, const std::vector<uint32_t>& vertices, int flags) {
  std::vector<uint8_t> out(vertices.size(), 0);
  for (size_t u = 0; u < vertices.size(); u++) {
    const S_BO &p = A->bond(int(vertices[u] >> 16)), &q = B->bond(int(vertices[u] & 0xffff));
    const S_KIV_AT *p1 = &A->atom(p.atomA), *p2 = &A->atom(p.atomB);
    const S_KIV_AT *q1 = &B->atom(q.atomA), *q2 = &B->atom(q.atomB);
    if (atmatch(p1, q1, false, flags) && atmatch(p2, q2, false, flags)) out[u] |= 1;
    if (atmatch(p1, q2, false, flags) && atmatch(p2, q1, false, flags)) out[u] |= 2;
  }
  return out;
}

// The end (0 first, 1 second) of bond b that bond c shares.
int sharedEnd(const S_BO& b, const S_BO& c) { return (b.atomA == c.atomA || b.atomA == c.atomB) ? 0 : 1; }

// Bonds i1 and i2 of A meet, and k1 and k2 of B: whether the shared atoms
// pair with the bonds of each pair laid on each other in one of their ways.
bool meetAlike(ChemicalData* A, ChemicalData* B, int i1, int k1, uint8_t ways1, int i2, int k2, uint8_t ways2) {
  const S_BO &a1 = A->bond(i1), &a2 = A->bond(i2), &b1 = B->bond(k1), &b2 = B->bond(k2);
  auto lies = [](int endA, int endB, uint8_t ways) { return (ways & (endA == endB ? 1 : 2)) != 0; };
  return lies(sharedEnd(a1, a2), sharedEnd(b1, b2), ways1) && lies(sharedEnd(a2, a1), sharedEnd(b2, b1), ways2);
}

// The product of the vertex list: vertices u and v are linked when they
// pair distinct units on both sides that are alike related (both bonded or
// both not; for bonds: both meeting or both not), and, for bonds that meet,
// when their shared atoms pair with the bonds laid on each other in one of
// the ways of each vertex. False, with a warning, when it is too large.
bool productOf(Product* g, const std::vector<uint32_t>& vertices, const std::vector<uint8_t>& ways, bool edgeMode,
               const uint8_t* ma, int na, const uint8_t* mb, int nb, ChemicalData* A, ChemicalData* B) {
  const int n = static_cast<int>(vertices.size());
  if (n > MCS_MAX_VERTICES || !pageMayAllocate(static_cast<size_t>(n) * ((n + 63) / 64) * 8)) {
    wrwarn(" Warning> common substructure: %d unit pairs exceed the search's limit of %d\n", n,
           static_cast<int>(MCS_MAX_VERTICES));
    return false;
  }
  g->n = n;
  g->words = (n + 63) / 64;
  try {
    g->bits.assign(static_cast<size_t>(n) * g->words, 0);
  } catch (const std::bad_alloc&) {
    wrwarn(" Warning> no memory for a common substructure of %d unit pairs\n", n);
    return false;
  }
  for (int u = 0; u < n; u++) {
    int i1 = vertices[u] >> 16, k1 = vertices[u] & 0xffff;
    const uint8_t* ra = ma + static_cast<size_t>(i1) * na;
    const uint8_t* rb = mb + static_cast<size_t>(k1) * nb;
    for (int v = u + 1; v < n; v++) {
      int i2 = vertices[v] >> 16, k2 = vertices[v] & 0xffff;
      if (i1 == i2 || k1 == k2) continue;
      if (ra[i2] != rb[k2]) continue;
      if (edgeMode && ra[i2] && !meetAlike(A, B, i1, k1, ways[u], i2, k2, ways[v])) continue;
      g->link(u, v);
    }
  }
  return true;
}

// The largest clique of the product, by the search below.
VertexSet cliqueOf(const Product& g, const std::vector<uint32_t>& vertices, int na, int nb,
                   int (*progress)(const char*, int), int timeLimit) {
  const int n = g.n;
  if (progress) progress(" Common Substruture", 10);
  Search search(g, smallestLastOrder(g), (na < nb ? na : nb) + 3, progress, timeLimit);
  search.unitA.resize(static_cast<size_t>(n));
  search.unitB.resize(static_cast<size_t>(n));
  for (int a = 0; a < n; a++) {
    search.unitA[a] = static_cast<int>(vertices[search.order[a]] >> 16);
    search.unitB[a] = static_cast<int>(vertices[search.order[a]] & 0xffff);
  }
  search.seenA.assign(static_cast<size_t>(na), 0u);
  search.seenB.assign(static_cast<size_t>(nb), 0u);
  for (int v = 0; v < n; v++) search.levels[1][v / 64] |= uint64_t(1) << (v % 64);
  search.descend(1, 1, search.words);
  if (progress) progress("Done\n", -1);
  return search.best;
}

// Whether the bond pairs of a clique lay each atom of A on one atom of B:
// the atoms where its bonds meet take the images their meetings give, which
// must agree, and each bond's two ends must then lie on its partner's.
bool laysAtomsAlike(ChemicalData* A, ChemicalData* B, const std::vector<uint32_t>& vertices, const VertexSet& c,
                    const uint8_t* ma, int na) {
  std::vector<int> image(static_cast<size_t>(A->nAtoms()), -1);
  for (int x = 0; x < c.n; x++)
    for (int y = x + 1; y < c.n; y++) {
      const int i1 = vertices[c.v[x]] >> 16, i2 = vertices[c.v[y]] >> 16;
      if (!ma[static_cast<size_t>(i1) * na + i2]) continue;
      const S_BO &a1 = A->bond(i1), &a2 = A->bond(i2);
      const S_BO &b1 = B->bond(int(vertices[c.v[x]] & 0xffff)), &b2 = B->bond(int(vertices[c.v[y]] & 0xffff));
      const int at = sharedEnd(a1, a2) ? a1.atomB : a1.atomA, to = sharedEnd(b1, b2) ? b1.atomB : b1.atomA;
      if (image[at] >= 0 && image[at] != to) return false;
      image[at] = to;
    }
  for (int x = 0; x < c.n; x++) {
    const S_BO &a = A->bond(int(vertices[c.v[x]] >> 16)), &b = B->bond(int(vertices[c.v[x]] & 0xffff));
    const int p = image[a.atomA], q = image[a.atomB];
    if (p >= 0 && q >= 0 && !((p == b.atomA && q == b.atomB) || (p == b.atomB && q == b.atomA))) return false;
  }
  return true;
}

}  // namespace mcs_cpp

using namespace mcs_cpp;

bool atmatch(const S_KIV_AT* a, const S_KIV_AT* b, bool deep, int flags) {
  bool ga = isGroupAtom(a), gb = isGroupAtom(b);
  if (ga && gb) return atfrag_match(a, b);
  if (a->element() != b->element()) return false;
  if ((flags & 4) && (a->flags & AT_AROMATIC) != (b->flags & AT_AROMATIC)) return false;
  if ((flags & 1) && inRing(a) != inRing(b)) return false;
  if (flags & 2) {
    int sa = singleRingSize(a), sb = singleRingSize(b);
    if (sa && sb && sa != sb) return false;
  }
  if (deep && a->nNbr == 1 && b->nNbr == 1 && a->nbr && b->nbr) {
    if (a->nbrType(0) != b->nbrType(0)) return false;
    if (!atmatch(a->nbr[0], b->nbr[0], false, flags)) return false;
  }
  return true;
}

bool atfrag_match(const S_KIV_AT* a, const S_KIV_AT* b) {
  auto text = [](const S_KIV_AT* x) {
    const char* s = x->text.data();
    int len = 0;
    while (s && len < x->text.length() && s[len]) len++;
    return s ? std::string(s, static_cast<size_t>(len)) : std::string();
  };
  auto group = [](const S_KIV_AT* x, const std::string& t) {
    Chemical c;
    if (!x->text.data() || !c.fromSmarts(KivString(t.c_str(), static_cast<int>(t.size())), nullptr, 0))
      return Chemical();
    return c;
  };
  // The verdict depends on the two texts alone: within one search each
  // pair of texts is read and compared once.
  std::pair<std::string, std::string> key(text(a), text(b));
  if (groupVerdicts) {
    auto known = groupVerdicts->find(key);
    if (known != groupVerdicts->end()) return known->second;
  }
  Chemical ca = group(a, key.first), cb = group(b, key.second);
  bool same = !ca.isNull() && !cb.isNull() && ca->nAtoms() == cb->nAtoms() &&
              (ca->match(2, cb.data(), 0x80, nullptr, nullptr) > 0 || cb->match(2, ca.data(), 0x80, nullptr, nullptr) > 0);
  if (groupVerdicts) (*groupVerdicts)[key] = same;
  return same;
}

bool ChemicalData::at_match(S_KIV_AT* a, ChemicalData*, S_KIV_AT* b, int flags, bool (*atomTest)(S_KIV_AT*, S_KIV_AT*)) {
  if (!atmatch(a, b, true, flags)) return false;
  return !atomTest || atomTest(a, b);
}

bool ChemicalData::bo_match(const S_BO* p, ChemicalData* other, const S_BO* q, int flags) {
  if (!p->match(*q)) return false;
  const S_KIV_AT *p1 = &atom(p->atomA), *p2 = &atom(p->atomB);
  const S_KIV_AT *q1 = &other->atom(q->atomA), *q2 = &other->atom(q->atomB);
  return (atmatch(p1, q1, false, flags) && atmatch(p2, q2, false, flags)) ||
         (atmatch(p1, q2, false, flags) && atmatch(p2, q1, false, flags));
}

void ChemicalData::MCES(ChemicalData* other, GVector<Chemical>* result, Array<KivPair<int, int>>* pairs,
                        bool (*atomTest)(S_KIV_AT*, S_KIV_AT*), bool edgeMode, int mode, bool verbose,
                        int (*progress)(const char*, int), int minSize, int timeLimit) {
  if (!other) return;
  // A small part collapsed beside a large member loses its ring atoms to
  // one group atom that matches no ring system of the member's: when the
  // collapsed search keeps nothing, the atoms themselves are searched.
  const bool oneSmall = nAtoms() <= 29 || other->nAtoms() <= 29;
  if (mode == MCS_AUTO && autoTry == 0 && result && oneSmall && (nAtoms() > 29 || other->nAtoms() > 29)) {
    const int before = result->size();
    struct Reset {
      ~Reset() { autoTry = 0; }
    } reset;
    autoTry = 1;
    MCES(other, result, pairs, atomTest, edgeMode, mode, verbose, progress, minSize, timeLimit);
    if (result->size() > before) return;
    autoTry = 2;
    MCES(other, result, pairs, atomTest, edgeMode, mode, verbose, progress, minSize, timeLimit);
    return;
  }
  std::map<std::pair<std::string, std::string>, bool> verdicts;
  struct Verdicts {
    std::map<std::pair<std::string, std::string>, bool>* saved;
    ~Verdicts() { groupVerdicts = saved; }
  } restore{groupVerdicts};
  groupVerdicts = &verdicts;
  Chemical A = Chemical(new ChemicalData(*this)), B = Chemical(new ChemicalData(*other));
  bool collapse = mode == MCS_FAST || (mode == MCS_AUTO && autoTry != 2 && (A->nAtoms() > 29 || B->nAtoms() > 29));
  if (collapse) {
    A->removeRings(true);
    B->removeRings(true);
    // A side that collapses to one unit has no bond left for the edge
    // search to pair: the common part would be lost, so search the atoms.
    if (edgeMode && (A->nBonds() == 0 || B->nBonds() == 0)) {
      collapse = false;
      A = Chemical(new ChemicalData(*this));
      B = Chemical(new ChemicalData(*other));
    }
  }
  if (!collapse) {
    for (ChemicalData* c : {A.data(), B.data()})
      for (int i = 0; i < c->nAtoms(); i++) c->atom(i).text = KivString::number(static_cast<unsigned>(i));
  }
  int flags = 7;
  if (mode == MCS_AUTO) flags = A->nAtoms() > 15 && B->nAtoms() > 15 ? 7 : 0;
  if (mode == MCS_HEAVY) flags = 0;

  // Units and their matrices.
  const int na = edgeMode ? A->nBonds() : A->nAtoms(), nb = edgeMode ? B->nBonds() : B->nAtoms();
  if (na == 0 || nb == 0) return;
  uint8_t* ma = edgeMode ? A->L() : A->M(0, true, 0, 0);
  uint8_t* mb = edgeMode ? B->L() : B->M(0, true, 0, 0);
  struct Free {  // the graph matrices are malloc'ed
    uint8_t* p;
    ~Free() { std::free(p); }  // the graph matrices are malloc'ed
  } fa{ma}, fb{mb};
  if (!ma || !mb) return;

  // The product: compatible unit pairs, then their compatibility.
  std::vector<uint32_t> vertices;
  for (int i = 0; i < na; i++)
    for (int k = 0; k < nb; k++) {
      bool ok = edgeMode ? A->bo_match(&A->bond(i), B.data(), &B->bond(k), flags)
                         : A->at_match(&A->atom(i), B.data(), &B->atom(k), flags, atomTest);
      if (ok) vertices.push_back(static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(k));
    }
  if (verbose) std::printf("%d vs %d\n", static_cast<int>(vertices.size()), na * nb);
  if (vertices.empty()) return;
  const int n = static_cast<int>(vertices.size());
  // Bond pairs are first taken either way round, each pair of them that
  // meets checked on its own; three ring bonds laid on three bonds around
  // one atom pass that pair by pair, so a clique that does not lay atoms on
  // atoms throughout is searched again with every way of each bond pair a
  // vertex of its own.
  std::vector<uint8_t> ways = edgeMode ? bondWays(A.data(), B.data(), vertices, flags) : std::vector<uint8_t>();
  Product g;
  if (!productOf(&g, vertices, ways, edgeMode, ma, na, mb, nb, A.data(), B.data())) return;
  const double started = seconds();
  VertexSet best = cliqueOf(g, vertices, na, nb, progress, timeLimit);
  if (edgeMode && !laysAtomsAlike(A.data(), B.data(), vertices, best, ma, na)) {
    std::vector<uint32_t> oriented;
    std::vector<uint8_t> way;
    for (int u = 0; u < n; u++)
      for (uint8_t bit : {uint8_t(1), uint8_t(2)})
        if (ways[u] & bit) oriented.push_back(vertices[u]), way.push_back(bit);
    if (!productOf(&g, oriented, way, edgeMode, ma, na, mb, nb, A.data(), B.data())) return;
    const int left = timeLimit - static_cast<int>(seconds() - started);
    best = cliqueOf(g, oriented, na, nb, nullptr, left > 0 ? left : 0);
    vertices = oriented;
  }

  // Work fields: the 1-based clique position of each unit.
  std::vector<int> rankA(static_cast<size_t>(na), 0);
  for (int k = 0; k < best.n; k++) rankA[vertices[best.v[k]] >> 16] = k + 1;
  if (edgeMode)
    for (int i = 0; i < na; i++) A->bond(i).flags = rankA[i] ? A->bond(i).flags | 2 : A->bond(i).flags & ~2u;
  else
    for (int i = 0; i < na; i++) A->atom(i).flags = rankA[i] ? A->atom(i).flags | 2 : A->atom(i).flags & ~2u;
  if (best.n == 0) return;

  for (const std::vector<int>& piece : pieces(A.data(), rankA, edgeMode)) {
    // The piece as a chemical of A's units, marked with bit 8.
    for (int i = 0; i < A->nAtoms(); i++) A->atom(i).flags &= ~0x100u;
    for (int k = 0; k < A->nBonds(); k++) A->bond(k).flags &= ~0x100u;
    for (int u : piece) {
      if (edgeMode) {
        A->bond(u).flags |= 0x100u;
        A->atom(A->bond(u).atomA).flags |= 0x100u;
        A->atom(A->bond(u).atomB).flags |= 0x100u;
      } else {
        A->atom(u).flags |= 0x100u;
      }
    }
    Chemical chem = edgeMode ? A->bselection(0x100, true, false) : A->aselection(0x100, true, false, false, 0);
    if (chem.isNull()) continue;
    // A collapsed ring system stands for all its atoms: the size that
    // counts is that of the piece in this chemical, known once marked.
    const bool small = !chem->has_rpoints() && chem->nAtoms() < minSize;
    if (small && !collapse) continue;
    if (edgeMode && !collapse) {
      if (result) result->append(chem);
      continue;
    }
    for (int i = 0; i < nAtoms(); i++) atom(i).flags &= ~2u;
    auto mark = [&](int a) {
      if (a >= 0 && a < nAtoms()) atom(a).flags |= 2;
    };
    for (int u : piece) {
      int k = rankA[u];
      uint32_t vertex = vertices[best.v[k - 1]];
      if (edgeMode) {
        const S_BO& b = A->bond(vertex >> 16);
        for (int a : {int(b.atomA), int(b.atomB)})
          for (int x : labelNumbers(A->atom(a).text)) mark(x);
      } else {
        std::vector<int> la = labelNumbers(A->atom(vertex >> 16).text);
        std::vector<int> lb = labelNumbers(B->atom(vertex & 0xffff).text);
        for (size_t j = 0; j < la.size() && j < lb.size(); j++) {
          if (pairs) pairs->append(KivPair<int, int>(la[j], lb[j]));
          mark(la[j]);
        }
      }
    }
    if (small) {
      int marked = 0;
      for (int i = 0; i < nAtoms(); i++) marked += (atom(i).flags & 2) ? 1 : 0;
      if (marked < minSize) continue;
    }
    if (result) result->append(aselection(2, true, false, false, 0));
  }
  if (result) {
    std::vector<Chemical> sorted;
    for (int k = 0; k < result->size(); k++) sorted.push_back((*result)[k]);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Chemical& a, const Chemical& b) { return (a.isNull() ? 0 : a->nAtoms()) > (b.isNull() ? 0 : b->nAtoms()); });
    result->clear();
    for (const Chemical& c : sorted) result->append(c);
  }
}
