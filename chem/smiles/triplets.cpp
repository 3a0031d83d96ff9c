// Atom triplets: topology triplets (degrees and distances capped at 10,
// counted into a hashed array), similarity triplets (donor/acceptor classes
// and binned distances with a ring bit, as sorted keys or per distance
// shape), and the distances between triplet descriptions.
#include "chem/smiles/triplets.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/kivmap.h"
#include "chem/model/chemdata.h"
#include "chem/smiles/graphmatrix.h"

namespace triplets_cpp {

// The six orders of three atoms.
const int triple_comb[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// The distance matrix of c (bond count of the shortest path, 255 apart)
// and F: whether a ring bond lies on the shortest path found.
struct PathMatrices {
  int n = 0;
  std::vector<unsigned char> d, f;
  explicit PathMatrices(ChemicalData* c) : n(c->nAtoms()) {
    d.assign(static_cast<size_t>(n) * n, 255);
    f.assign(static_cast<size_t>(n) * n, 0);
    for (int i = 0; i < n; i++) d[i * n + i] = 0;
    for (int k = 0; k < c->nBonds(); k++) {
      const S_BO& b = c->bond(k);
      // Skipping a bond from an atom to itself keeps the diagonal at 0, which the path search
      // below relies on.
      if (b.atomA >= n || b.atomB >= n || b.atomA == b.atomB) continue;
      // A bond of type 0 has length 0, so it adds nothing to longer paths, and a pair joined by it
      // alone fails a minimum distance of 1.
      d[b.atomA * n + b.atomB] = d[b.atomB * n + b.atomA] = b.type ? 1 : 0;
      f[b.atomA * n + b.atomB] = f[b.atomB * n + b.atomA] = b.inRing ? 1 : 0;
    }
    // Floyd-Warshall: the intermediate atom v must be the outermost loop, or paths through several
    // intermediates would be missed. The work grows with the cube of the atom count.
    for (int v = 0; v < n; v++)
      for (int i = 0; i < n; i++) {
        int iv = d[i * n + v];
        if (iv == 255) continue;
        for (int j = 0; j < n; j++) {
          int s = iv + d[v * n + j];
          // The sum is taken as int, so 255 plus a length cannot wrap. The bound s < 255 keeps 255
          // free to mean "apart", and the strict comparison keeps the ring flag of the first path
          // found among equally short ones.
          if (s < d[i * n + j] && s < 255) {
            d[i * n + j] = static_cast<unsigned char>(s);
            f[i * n + j] = f[i * n + v] | f[v * n + j];
          }
        }
      }
  }
  int at(int i, int j) const { return d[i * n + j]; }
  int ring(int i, int j) const { return f[i * n + j]; }
};

// The required degree of a list atom: the last non-zero degree among the
// list's entries, or 0.
int listDegree(const ChemicalData* c, const S_KIV_AT& a) {
  // alsIndex counts from 1, with 0 for no list, hence the - 1 below. An index past the table
  // yields 0, which makes map_atom_topology drop the atom.
  if (!a.alsIndex || !c->atomLists || a.alsIndex > c->atomLists->count) return 0;
  const S_ALS& l = (*c->atomLists)[a.alsIndex - 1];
  int d = 0;
  for (int k = 0; k < l.count && k < 16; k++)
    if (l.items[k].subst) d = l.items[k].subst;
  return d;
}

// An atom's value in topology keys: its degree (or required degree), kept
// within one nibble; 0 drops its triples.
int map_atom_topology(const ChemicalData* c, const S_KIV_AT& a, bool useQueryDegree, bool& ok) {
  int v;
  if (useQueryDegree)
    v = (a.flags & AT_IS_LIST) ? listDegree(c, a) : a.common.subst;
  else
    v = a.nNbr;
  if (v < 0) v = 0;  // "as drawn" names no number
  // topologyTriplets shifts this value into a four-bit field, and a 16 would spill into the
  // distance field next to it.
  if (v > 15) v = 15;
  ok = v != 0;
  return v;
}

// The smallest of the six orders of (i, j, k) as six tuple bytes.
struct Tuple {
  unsigned char b[6];
  // memcmp makes b[0] the most significant byte, whereas the packed keys hold b[0] in their lowest
  // nibble. The smallest tuple is therefore not necessarily the smallest packed integer.
  bool operator<(const Tuple& o) const { return std::memcmp(b, o.b, 6) < 0; }
};

// Trying all six orders makes the result independent of atom numbering. With classes 1, 2, 3 and
// every mapped distance 4, the result is {1, 4, 2, 4, 3, 4}, whichever atom comes first in the
// array.
template <class Map>
Tuple smallestTuple(const int atoms[3], const unsigned char* classes, const PathMatrices& m, Map map,
                    int cap, bool useRing) {
  Tuple best{};
  for (int o = 0; o < 6; o++) {
    int a0 = atoms[triple_comb[o][0]], a1 = atoms[triple_comb[o][1]], a2 = atoms[triple_comb[o][2]];
    auto md = [&](int x, int y) {
      return static_cast<unsigned char>(map(m.at(x, y), cap, useRing && m.ring(x, y) ? 1 : 0));
    };
    // Classes and distances alternate around the triangle, and the last distance closes it from
    // the third atom back to the first. Code that packs or unpacks the nibbles depends on this
    // layout.
    Tuple t{{classes[a0], md(a0, a1), classes[a1], md(a1, a2), classes[a2], md(a2, a0)}};
    if (o == 0 || t < best) best = t;
  }
  return best;
}

// Whether i, k, l qualify: classes set, distances in [minDistance, 100).
bool qualifies(const int atoms[3], const unsigned char* classes, const PathMatrices& m, int minDistance) {
  for (int x = 0; x < 3; x++) {
    if (!classes[atoms[x]]) return false;
    // The modulus walks the pairs 0-1, 1-2 and 2-0. Atoms in separate parts have distance 255 and
    // fail the upper bound, so a triple lies within one connected part.
    int d = m.at(atoms[x], atoms[(x + 1) % 3]);
    if (d < minDistance || d >= 100) return false;
  }
  return true;
}

// Class 0 excludes an atom, since qualifies rejects its triples. Computing the classes also writes
// to the chemical: flag 0x100 is cleared on every atom before its class is asked for.
std::vector<unsigned char> classesOf(ChemicalData* c, int classMode) {
  std::vector<unsigned char> classes(static_cast<size_t>(c->nAtoms()));
  for (int i = 0; i < c->nAtoms(); i++) {
    c->atom(i).flags &= ~0x100u;
    classes[i] = static_cast<unsigned char>(c->atom(i).dabe(classMode));
  }
  return classes;
}

// Calls f(atoms, classes, matrices) for every unordered triple i < k < l
// whose atoms have classes and whose distances qualify.
template <class F>
void eachTriple(ChemicalData* c, int classMode, int minDistance, F f) {
  const int n = c->nAtoms();
  if (n < 3) return;
  PathMatrices m(c);
  std::vector<unsigned char> classes = classesOf(c, classMode);
  for (int i = 0; i < n; i++)
    for (int k = i + 1; k < n; k++)
      for (int l = k + 1; l < n; l++) {
        const int atoms[3] = {i, k, l};
        if (qualifies(atoms, classes.data(), m, minDistance)) f(atoms, classes.data(), m);
      }
}

}  // namespace triplets_cpp

S_TRIPLET_KEYS::~S_TRIPLET_KEYS() {
  delete[] keys;
  delete[] counts;
}

S_TRIPLET_SHAPES::~S_TRIPLET_SHAPES() {
  // S_TRIPLET has no destructor of its own, so the word and count arrays of each shape must be
  // released here, before the array that holds their pointers.
  for (int k = 0; k < count; k++) {
    delete[] shapes[k].words;
    delete[] shapes[k].counts;
  }
  delete[] shapes;
}

int map_dist_topology(int distance, int cap, int) { return distance < cap ? distance : cap; }

// Distances are binned in pairs and the freed lowest bit carries the ring flag. With cap 8,
// distance 5 on a ring path gives 1 + 2 * 2 = 5, distance 4 off a ring gives 4, and anything from
// 8 up gives 8 or 9, which still fits a nibble.
int map_dist_similog(int distance, int cap, int ring) {
  int d = distance < cap ? distance : cap;
  return ring + 2 * (d / 2);
}

// The three outputs share one malloc block, laid out as D (n * n), classes (n), R (n * n). Only D
// may be passed to free, and that releases all three. All of them are null when n is not positive
// or the allocation fails. The classes are left at zero for the caller to fill.
void ChemicalData::prep_triplets_mt(int n, int nBonds, unsigned char*& D, unsigned char*& R,
                                    unsigned char*& classes) {
  D = R = classes = nullptr;
  if (n <= 0) return;
  size_t nn = static_cast<size_t>(n) * n;
  unsigned char* block = static_cast<unsigned char*>(std::malloc(nn * 2 + static_cast<size_t>(n)));
  if (!block) return;
  D = block;
  classes = block + nn;
  R = classes + n;
  std::memset(D, 255, nn);
  std::memset(R, 255, nn);
  std::memset(classes, 0, static_cast<size_t>(n));
  for (int i = 0; i < n; i++) D[i * n + i] = R[i * n + i] = 0;
  // The parameter nBonds hides the method of that name, hence this->. The loop stops at the
  // smaller of the two counts.
  for (int k = 0; k < nBonds && k < this->nBonds(); k++) {
    const S_BO& b = bond(k);
    if (b.atomA >= n || b.atomB >= n || b.atomA == b.atomB) continue;
    D[b.atomA * n + b.atomB] = D[b.atomB * n + b.atomA] = b.type ? 1 : 0;
    R[b.atomA * n + b.atomB] = R[b.atomB * n + b.atomA] = b.inRing ? 1 : 0;
  }
  mkdmt(n, D, nullptr);
  mkdmt(n, R, nullptr);
}

// Unordered triples are taken as i < j < k, so each is counted once at any
// atom count.
void ChemicalData::topologyTriplets(unsigned* counts, int size, bool useQueryDegree) {
  using namespace triplets_cpp;
  const int n = nAtoms();
  // The slot is taken modulo size - 1, so a size of 1 would divide by zero. Counts are added to
  // what the array already holds; clearing it is up to the caller.
  if (n < 3 || size < 2 || !counts) return;
  PathMatrices m(this);
  std::vector<int> value(static_cast<size_t>(n));
  std::vector<char> ok(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    bool good = false;
    value[i] = map_atom_topology(this, atom(i), useQueryDegree, good);
    ok[i] = good;
  }
  auto near = [&](int a, int b) { return m.at(a, b) >= 1 && m.at(a, b) <= 99; };
  for (int i = 0; i < n; i++) {
    if (!ok[i]) continue;
    for (int j = i + 1; j < n; j++) {
      if (!ok[j] || !near(i, j)) continue;
      for (int k = j + 1; k < n; k++) {
        if (!ok[k] || !near(j, k) || !near(k, i)) continue;
        const int atoms[3] = {i, j, k};
        unsigned best = 0;
        for (int o = 0; o < 6; o++) {
          int a0 = atoms[triple_comb[o][0]], a1 = atoms[triple_comb[o][1]], a2 = atoms[triple_comb[o][2]];
          // Each field fits its nibble because values stop at 15 and distances at 10. For a chain
          // of three atoms with degrees 1, 2, 1 the six orders give 0x211211, 0x121121 and
          // 0x112112, each twice, and 0x112112 is counted.
          unsigned key = static_cast<unsigned>(value[a0]) | map_dist_topology(m.at(a0, a1), 10, 0) << 4 |
                         static_cast<unsigned>(value[a1]) << 8 | map_dist_topology(m.at(a1, a2), 10, 0) << 12 |
                         static_cast<unsigned>(value[a2]) << 16 | map_dist_topology(m.at(a2, a0), 10, 0) << 20;
          if (o == 0 || key < best) best = key;
        }
        // With size 1024 the slots used are 0 to 1022; the last element is never touched.
        // Different keys may share a slot.
        counts[best % static_cast<unsigned>(size - 1)]++;
      }
    }
  }
}

// The ring bit of a pair is whether a ring bond lies on its shortest path
// (for every connected pair the least ring-bond count is defined, so that
// count would set the bit always).
S_TRIPLET_KEYS* ChemicalData::triplets(int (*mapDistance)(int, int, int), int classMode, int minDistance,
                                       int cap, bool useRing, unsigned** keys, unsigned** counts, int* count) {
  using namespace triplets_cpp;
  KivMap<unsigned, int> found;
  eachTriple(this, classMode, minDistance, [&](const int* atoms, const unsigned char* classes, const PathMatrices& m) {
    Tuple t = smallestTuple(atoms, classes, m, mapDistance, cap, useRing);
    unsigned key = 0;
    // Byte 0 goes to the lowest nibble, so {1, 4, 2, 4, 3, 4} becomes 0x434241. Only the low four
    // bits of a class or mapped distance survive.
    for (int b = 0; b < 6; b++) key |= static_cast<unsigned>(t.b[b] & 0xf) << (4 * b);
    found[key]++;
  });
  int nKeys = found.count();
  // At least one element is allocated, so both pointers are valid for delete[] even when no triple
  // qualified.
  unsigned* ks = new unsigned[nKeys > 0 ? nKeys : 1];
  unsigned* cs = new unsigned[nKeys > 0 ? nKeys : 1];
  int at = 0;
  for (auto it = found.begin(); it != found.end(); ++it, ++at) {
    ks[at] = it.key();
    cs[at] = static_cast<unsigned>(it.value());
  }
  // The arrays are handed over only if all three outputs are given; the caller must then delete[]
  // both, and the null return is no failure. Otherwise the outputs stay untouched and the returned
  // object owns the arrays.
  if (keys && counts && count) {
    *keys = ks;
    *counts = cs;
    *count = nKeys;
    return nullptr;
  }
  S_TRIPLET_KEYS* r = new S_TRIPLET_KEYS;
  r->count = nKeys;
  r->keys = ks;
  r->counts = cs;
  return r;
}

S_TRIPLET_KEYS* ChemicalData::similogTriplets(unsigned** keys, unsigned** counts, int* count) {
  // The minimum distance of 2 leaves out triples with directly bonded atoms, and the cap of 8
  // makes the mapped distances run from 2 to 9.
  return triplets(map_dist_similog, 0, 2, 8, true, keys, counts, count);
}

S_TRIPLET_SHAPES* ChemicalData::similogTriplets1(int classMode, int minDistance, int cap) {
  using namespace triplets_cpp;
  KivMap<unsigned, KivMap<unsigned, int>> shapes;
  eachTriple(this, classMode, minDistance, [&](const int* atoms, const unsigned char* classes, const PathMatrices& m) {
    // The smallest packed integer is chosen here, not the smallest tuple as in triplets, so the
    // two can settle on different orders of the same triple. Classes 1, 2, 3 with all distances 4
    // give 0x414243 here.
    unsigned best = 0;
    for (int o = 0; o < 6; o++) {
      int a0 = atoms[triple_comb[o][0]], a1 = atoms[triple_comb[o][1]], a2 = atoms[triple_comb[o][2]];
      auto md = [&](int x, int y) { return static_cast<unsigned>(map_dist_similog(m.at(x, y), cap, m.ring(x, y)) & 0xf); };
      unsigned v = (classes[a0] & 0xfu) | md(a0, a1) << 4 | (classes[a1] & 0xfu) << 8 | md(a1, a2) << 12 |
                   (classes[a2] & 0xfu) << 16 | md(a2, a0) << 20;
      if (o == 0 || v < best) best = v;
    }
    // The odd nibbles form the shape and the even ones the class word: 0x414243 splits into shape
    // 0x444 and word 0x123.
    unsigned shape = (best >> 4 & 0xf) | (best >> 12 & 0xf) << 4 | (best >> 20 & 0xf) << 8;
    unsigned word = (best & 0xf) | (best >> 8 & 0xf) << 4 | (best >> 16 & 0xf) << 8;
    shapes[shape][word]++;
  });
  S_TRIPLET_SHAPES* r = new S_TRIPLET_SHAPES;
  r->count = shapes.count();
  r->shapes = new S_TRIPLET[r->count > 0 ? r->count : 1];
  int at = 0;
  for (auto it = shapes.begin(); it != shapes.end(); ++it, ++at) {
    S_TRIPLET& t = r->shapes[at];
    const KivMap<unsigned, int>& words = it.value();
    t.key = it.key();
    t.count = words.count();
    // A shape enters the map only together with a counted word, so t.count is at least 1 here.
    t.words = new uint32_t[t.count];
    t.counts = new int32_t[t.count];
    int w = 0;
    for (auto jt = words.begin(); jt != words.end(); ++jt, ++w) {
      t.words[w] = jt.key();
      t.counts[w] = jt.value();
    }
  }
  return r;
}

// For a = {1: 2, 2: 1} and b = {1: 1, 3: 2} the sums are 3 and 3 and the shared count is 1, giving
// 1 - 1 / 5 = 0.8. Two empty maps give 0.
double tanimoto_sparse(const KivMap<unsigned, short>& a, const KivMap<unsigned, short>& b) {
  double sa = 0, sb = 0, common = 0;
  for (auto it = a.begin(); it != a.end(); ++it) {
    sa += it.value();
    auto jt = b.find(it.key());
    if (jt != b.end()) common += it.value() < jt.value() ? it.value() : jt.value();
  }
  for (auto it = b.begin(); it != b.end(); ++it) sb += it.value();
  double u = sa + sb - common;
  return u == 0 ? 0 : 1 - common / u;
}

// The measure is not symmetric: b's counts are never read, and swapping the arguments can change
// the result. If a has counts 3 and 1 whose nearest words lie at 0 and 0.5, the result is 0.5 / 4
// = 0.125.
double at_triplet_distance(const S_TRIPLET* a, const S_TRIPLET* b) {
  double sum = 0, weight = 0;
  for (int i = 0; i < a->count; i++) {
    // The starting value 1 stands when b has no words.
    double best = 1;
    for (int j = 0; j < b->count; j++) {
      double d = TanimotoDistance32(a->words[i], b->words[j]);
      if (j == 0 || d < best) best = d;
    }
    sum += best * a->counts[i];
    weight += a->counts[i];
  }
  return weight > 0 ? sum / weight : 0;
}

double triplet_distance(const S_TRIPLET* a, int na, const S_TRIPLET* b, int nb) {
  if (na <= 0 && nb <= 0) return 0;
  double sum = 0;
  // This merge needs both lists in ascending key order, as similogTriplets1 delivers them; in
  // unsorted lists equal shapes could be passed over.
  for (int i = 0, j = 0; i < na && j < nb;) {
    if (a[i].key < b[j].key) {
      i++;
    } else if (b[j].key < a[i].key) {
      j++;
    } else {
      sum += at_triplet_distance(a + i, b + j);
      i++;
      j++;
    }
  }
  return sum / (na > nb ? na : nb);
}
