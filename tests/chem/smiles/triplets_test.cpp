// Tests of atom triplets: the topology key of propane, triples dropped by a
// missing degree, independence of atom order over corpus molecules, the
// minimum distance of similarity triplets, the agreement of the key list
// with the per-shape records, and the sparse and triplet distances.
#include "chem/smiles/triplets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace triplets_test {

Chemical smiles(const char* text) { return Chemical(KivString(text), nullptr); }

std::vector<unsigned> topology(const Chemical& c, bool queryDegree, int size = 4099) {
  std::vector<unsigned> counts(static_cast<size_t>(size), 0);
  c->topologyTriplets(counts.data(), size, queryDegree);
  return counts;
}

std::map<unsigned, unsigned> similog(const Chemical& c) {
  unsigned *keys = nullptr, *counts = nullptr;
  int n = -1;
  EXPECT_EQ(c->similogTriplets(&keys, &counts, &n), nullptr);
  std::map<unsigned, unsigned> m;
  for (int i = 0; i < n; i++) {
    if (i) {
      EXPECT_LT(keys[i - 1], keys[i]);
    }
    m[keys[i]] = counts[i];
  }
  delete[] keys;
  delete[] counts;
  return m;
}

// (shape << 12 | class word) -> count of similogTriplets1, shapes and
// words checked ascending.
std::map<unsigned, unsigned> shapes(const Chemical& c) {
  S_TRIPLET_SHAPES* r = c->similogTriplets1(0, 2, 8);
  std::map<unsigned, unsigned> got;
  for (int i = 0; i < r->count; i++) {
    const S_TRIPLET& t = r->shapes[i];
    if (i) {
      EXPECT_LT(r->shapes[i - 1].key, t.key);
    }
    for (int j = 0; j < t.count; j++) {
      if (j) {
        EXPECT_LT(t.words[j - 1], t.words[j]);
      }
      got[t.key << 12 | t.words[j]] += static_cast<unsigned>(t.counts[j]);
    }
  }
  delete r;
  return got;
}

TEST(Triplets, PropaneHasOneTopologyKey) {
  // Degrees 1, 2, 1 and distances 1, 1, 2: the smallest of the six orders
  // starts at the middle atom (2 | 1 << 4 | 1 << 8 | 2 << 12 | 1 << 16 | 1 << 20).
  std::vector<unsigned> counts = topology(smiles("CCC"), false, 1025);
  EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0u), 1u);
  EXPECT_EQ(counts[0x112112u % 1024], 1u);
  EXPECT_EQ(counts[1024], 0u);  // the last position is never used
}

TEST(Triplets, FewAtomsOrMissingDegreesGiveNothing) {
  for (const char* s : {"", "C", "CC", "C.C.C"}) {
    std::vector<unsigned> counts = topology(smiles(s), false);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0u), 0u) << s;
    EXPECT_TRUE(similog(smiles(s)).empty()) << s;
  }
  // Plain atoms carry no required degree.
  std::vector<unsigned> counts = topology(smiles("CCCC"), true);
  EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0u), 0u);
  // A neighbourless atom next to a chain drops only its own triples.
  counts = topology(smiles("CCC.[Na+]"), false);
  EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0u), 1u);
}

TEST(Triplets, KeysDoNotDependOnAtomOrder) {
  std::vector<std::string> lines = readSmilesColumn(kFirst5K);
  ASSERT_FALSE(lines.empty()) << "rdkit-data is not installed";
  std::mt19937 rng(7);
  int checked = 0;
  for (size_t i = 0; i < lines.size() && checked < 40; i += 97) {
    Chemical c = smiles(lines[i].c_str());
    if (c.isNull() || c->nAtoms() < 3) continue;
    std::vector<int> perm(static_cast<size_t>(c->nAtoms()));
    std::iota(perm.begin(), perm.end(), 0);
    std::shuffle(perm.begin(), perm.end(), rng);
    Chemical r = renumbered(c, perm, rng);
    r->processChemical_new(false);  // atom types and classes perceived again
    EXPECT_EQ(topology(c, false), topology(r, false)) << lines[i];
    EXPECT_EQ(similog(c), similog(r)) << lines[i];
    EXPECT_EQ(shapes(c), shapes(r)) << lines[i];
    checked++;
  }
  EXPECT_GE(checked, 30);
}

TEST(Triplets, SimilarityPairsAreNeverBonded) {
  for (const char* s : {"NCCC(=O)O", "OCCCCCCO", "c1ccncc1CCN", "OC(=O)c1ccccc1O"}) {
    std::map<unsigned, unsigned> keys = similog(smiles(s));
    EXPECT_FALSE(keys.empty()) << s;
    for (const auto& k : keys)
      for (int nibble : {1, 3, 5}) EXPECT_GE(k.first >> (4 * nibble) & 0xf, 2u) << s << std::hex << k.first;
  }
}

// Every qualifying triple is counted once in both forms.
TEST(Triplets, ShapeRecordsCountEveryTriple) {
  for (const char* s : {"NCCC(=O)O", "c1ccncc1CCN", "OC(=O)c1ccccc1O", "CC(=O)Nc1ccc(O)cc1"}) {
    Chemical c = smiles(s);
    unsigned keyed = 0;
    for (const auto& k : similog(c)) keyed += k.second;
    std::map<unsigned, unsigned> shaped = shapes(c);
    unsigned total = 0;
    for (const auto& k : shaped) total += k.second;
    EXPECT_GT(total, 0u) << s;
    EXPECT_EQ(total, keyed) << s;
  }
}

TEST(Triplets, SparseTanimoto) {
  KivMap<unsigned, short> empty, a, b;
  EXPECT_EQ(tanimoto_sparse(empty, empty), 0.0);
  a.insert(1, 2);
  a.insert(2, 1);
  EXPECT_EQ(tanimoto_sparse(a, a), 0.0);
  EXPECT_EQ(tanimoto_sparse(a, empty), 1.0);
  b.insert(1, 1);
  b.insert(3, 1);
  EXPECT_DOUBLE_EQ(tanimoto_sparse(a, b), 0.75);  // sums 3 and 2, shared 1
}

TEST(Triplets, TripletDistances) {
  uint32_t wa[] = {0x3}, wb[] = {0x1, 0x3};
  int32_t ca[] = {2}, cb[] = {1, 1};
  S_TRIPLET a{5, 1, wa, ca}, b{5, 1, wb, cb}, b2{5, 2, wb, cb}, other{9, 1, wb, cb};
  EXPECT_DOUBLE_EQ(at_triplet_distance(&a, &b), 0.5);   // 0x3 against 0x1
  EXPECT_DOUBLE_EQ(at_triplet_distance(&a, &b2), 0.0);  // an equal word
  S_TRIPLET listB[] = {b, other};
  EXPECT_DOUBLE_EQ(triplet_distance(&a, 1, listB, 2), 0.25);  // one shared shape over two
  EXPECT_DOUBLE_EQ(triplet_distance(nullptr, 0, nullptr, 0), 0.0);
  EXPECT_DOUBLE_EQ(triplet_distance(&a, 1, &other, 1), 0.0);
}

}  // namespace triplets_test
