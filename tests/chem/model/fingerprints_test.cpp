// Tests of the path fingerprints: the division of the bits by size and
// length range, the paths enumerated (both directions, ring closures,
// excluded atoms and bonds, fragments), the branching atoms and count bits,
// count mode, one fingerprint per query-list combination, the branch counts
// of all atoms, and the screening fingerprint of a substructure lying
// inside that of its superstructure over the NIBR filter examples.
#include "chem/model/fingerprints.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/chem/model/chemfixture.h"

namespace fingerprints_test {

Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_TRUE(error.isEmpty()) << text << ": " << error.c_str();
  return c;
}

struct Kind {
  AtomMapFn atom;
  BondMapFn bond;
};
const Kind kSim = {atom_sim_map1, bond_sim_map1};
const Kind kSss = {atom_sss_map, bond_sss_map};

std::set<int> bitsOf(const KivBitSet& fp) {
  std::set<int> out;
  for (int i = 0; i < fp.size(); ++i)
    if (fp[i]) out.insert(i);
  return out;
}

std::set<int> bitsIn(const std::set<int>& bits, int from, int to) {
  std::set<int> out;
  for (int b : bits)
    if (b >= from && b < to) out.insert(b);
  return out;
}

std::set<int> bitsOf(const std::vector<uint32_t>& words, int nbits) {
  std::set<int> out;
  for (int i = 0; i < nbits; ++i)
    if ((words[size_t(i) / 32] >> (i % 32)) & 1u) out.insert(i);
  return out;
}

// Words that a pass must leave alone after its nbits.
const uint32_t kCanary = 0xA5A5A5A5u;
const int kCanaryWords = 4;

// fingerprints_range into words (and counters when asked) laid out with
// canaries behind them; the canaries are checked.
struct Filled {
  std::vector<uint32_t> words;
  std::vector<int32_t> counters;
};
Filled runRange(unsigned options, const Kind& k, ChemicalData* c, int minLen, int maxLen,
             int nbits, bool withBits, bool withCounters, int cap = -1) {
  Filled r;
  int nw = (nbits + 31) / 32;
  // Copied from one block of canaries: filling each vector word by word
  // costs the test more than its fingerprints where tests run unoptimised.
  static std::vector<uint32_t> canaries;
  size_t need = size_t(std::max(nw, nbits) + kCanaryWords);
  if (canaries.size() < need) canaries.assign(need, kCanary);
  r.words.assign(canaries.begin(), canaries.begin() + (nw + kCanaryWords));
  r.counters.assign(reinterpret_cast<const int32_t*>(canaries.data()),
                    reinterpret_cast<const int32_t*>(canaries.data()) + nbits + kCanaryWords);
  fingerprints_range(options, k.atom, k.bond, c,
                     withBits ? reinterpret_cast<int32_t*>(r.words.data()) : nullptr, minLen,
                     maxLen, nbits, false, withCounters ? r.counters.data() : nullptr, cap);
  for (int i = 0; i < kCanaryWords; ++i) {
    EXPECT_EQ(kCanary, r.words[size_t(nw + i)]) << "word after the fingerprint " << i;
    EXPECT_EQ(int32_t(kCanary), r.counters[size_t(nbits + i)]) << "counter after the last " << i;
  }
  r.words.resize(size_t(nw));
  r.counters.resize(size_t(nbits));
  return r;
}

int64_t sum(const std::vector<int32_t>& v, int from, int to) {
  int64_t s = 0;
  for (int i = from; i < to; ++i) s += v[size_t(i)];
  return s;
}

// The code of a path of len carbons joined by single bonds in the
// screening kind: the element up to four atoms, the group code after.
std::vector<uint8_t> carbonChainCode(int len) {
  std::vector<uint8_t> code;
  for (int i = 0; i < len; ++i) {
    code.push_back(len <= 4 ? 6 : 4);
    code.push_back(i + 1 < len ? 1 : 0);
  }
  return code;
}

unsigned hashOf(const std::vector<uint8_t>& code, unsigned modulus, unsigned multiplier = 128) {
  return str_n_hash_sym(code.data(), int(code.size()), modulus, multiplier);
}

// ---- the division of the bits ----

// Offsets and sizes of the length blocks, by hand from the weights 1, 2,
// 4, 8, 16, 32, 16, 16: a chain of eight carbons has one path code per
// length in the screening kind, so each block holds exactly one bit, at
// its offset plus the hash modulo its size; nothing else is set.
TEST(FingerprintLayout, EachLengthHasItsBlock) {
  struct Case {
    int nbits, minLen, maxLen;
    std::vector<int> offsets, sizes;  // lengths minLen .. maxLen
  };
  const Case cases[] = {
      {1536, 1, 6, {0, 19, 58, 139, 300, 625}, {19, 39, 81, 161, 325, 654}},
      {2048, 1, 6, {0, 27, 80, 189, 408, 845}, {27, 53, 109, 219, 437, 882}},
      {1024, 1, 8, {0, 7, 24, 59, 128, 267, 546, 685}, {7, 17, 35, 69, 139, 279, 139, 146}},
      {1536, 3, 5, {0, 181, 546}, {181, 365, 733}},
      {128, 1, 6, {0, 1, 4, 11, 26, 57}, {1, 3, 7, 15, 31, 70}},
  };
  Chemical c = smiles("CCCCCCCC");
  for (const Case& k : cases) {
    std::set<int> expected;
    for (int len = k.minLen; len <= k.maxLen; ++len) {
      int i = len - k.minLen;
      expected.insert(k.offsets[size_t(i)] + int(hashOf(carbonChainCode(len), unsigned(k.sizes[size_t(i)]))));
    }
    Filled r = runRange(0, kSss, c.data(), k.minLen, k.maxLen, k.nbits, true, false);
    EXPECT_EQ(expected, bitsOf(r.words, k.nbits)) << k.nbits << " bits, " << k.minLen << "-" << k.maxLen;
  }
}

TEST(FingerprintLayout, MethaneSetsOneBitInTheFirstBlock) {
  Chemical c = smiles("C");
  KivBitSet fp = c->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1536);
  ASSERT_EQ(1536, fp.size());
  // The sp3 carbon's code at length 1 is 4; the code bytes are 4, 0.
  std::set<int> expected = {int(hashOf({4, 0}, 19))};
  EXPECT_EQ(expected, bitsOf(fp));
}

TEST(FingerprintLayout, EmptyAndNullChemicalsGiveZeros) {
  Chemical empty(new ChemicalData());
  for (int nbits : {128, 1536, 2048, 4096}) {
    KivBitSet fp = empty->get_fp(0, atom_sim_map1, bond_sim_map1, 6, nbits);
    EXPECT_EQ(nbits, fp.size());
    EXPECT_TRUE(fp.isEmptySet()) << nbits;
  }
  // Bits and counters are cleared even when there is nothing to code.
  for (ChemicalData* c : {empty.data(), static_cast<ChemicalData*>(nullptr)}) {
    Filled r = runRange(0, kSim, c, 1, 6, 1536, true, true);
    EXPECT_TRUE(bitsOf(r.words, 1536).empty());
    EXPECT_EQ(0, sum(r.counters, 0, 1536));
  }
}

// Below 256 bits there are no branch or count bits: a molecule with rings,
// aromatic, double and triple bonds and branching atoms sets path bits
// only, never the top one, and no counter outside the path blocks.
TEST(FingerprintLayout, SmallSizesHaveOnlyPathBits) {
  Chemical c = smiles("CC(C)(C)c1ccc(C#N)cc1C=CC1CC1");
  for (int nbits : {128, 200}) {
    Filled r = runRange(0, kSim, c.data(), 1, 6, nbits, true, true);
    std::set<int> bits = bitsOf(r.words, nbits);
    EXPECT_FALSE(bits.empty());
    EXPECT_EQ(0u, bits.count(nbits - 1)) << nbits;
    EXPECT_EQ(0, r.counters[size_t(nbits - 1)]) << nbits;
  }
  // Every counted item is a path: the totals agree at both sizes.
  Filled a = runRange(0, kSim, c.data(), 1, 6, 128, false, true);
  Filled b = runRange(0, kSim, c.data(), 1, 6, 200, false, true);
  EXPECT_EQ(sum(a.counters, 0, 128), sum(b.counters, 0, 200));
}

// ---- the paths ----

// With counters and no cap every path adds one: the totals count the
// paths of each molecule, both directions, ring closures once per start
// and direction, and paths that run back into a ring after leaving it.
TEST(FingerprintPaths, EveryPathIsCountedInBothDirections) {
  struct Case {
    const char* smiles;
    int maxLen;
    int64_t paths;
  };
  const Case cases[] = {
      {"C", 6, 1},
      {"CC", 6, 4},
      {"CCC", 6, 9},      // 3 atoms, 4 of two, 2 of three
      {"CCC", 2, 7},
      {"CC(C)C", 6, 16},  // 4 + 6 + 6
      {"C1CC1", 3, 15},   // 3 + 6 + 6
      {"C1CC1", 4, 21},   // and six closures a0 a1 a2 a0
      {"C1CC1", 8, 21},   // a closed path is not extended
      {"CC1CC1", 4, 32},  // 6 from the methyl, 8 from its ring atom, 9 from each other
      {"C.C", 6, 1},      // the second fragment starts none
      {"[H]C([H])([H])[H]", 6, 1},
      {"*CC*", 6, 4},
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    c->markFragments(0);
    Filled r = runRange(0, kSim, c.data(), 1, k.maxLen, 128, false, true);
    EXPECT_EQ(k.paths, sum(r.counters, 0, 128)) << k.smiles << " up to " << k.maxLen;
  }
  // Fragments not yet numbered (0) all start paths.
  Chemical c = smiles("C.C");
  ASSERT_EQ(0, c->atom(1).frag);
  Filled r = runRange(0, kSim, c.data(), 1, 6, 128, false, true);
  EXPECT_EQ(2, sum(r.counters, 0, 128));
}

TEST(FingerprintPaths, CapLimitsEachPathCounter) {
  // All six carbons of cyclohexane code alike at each length.
  Chemical c = smiles("C1CCCCC1");
  for (int cap : {-1, 1, 3}) {
    Filled r = runRange(0, kSss, c.data(), 1, 1, 128, false, true, cap);
    int64_t total = sum(r.counters, 0, 128);
    EXPECT_EQ(cap == -1 ? 6 : cap, total) << cap;
  }
}

// A three-membered ring gives closure paths of four atoms whose bonds all
// carry the ring-closed flag (bond codes 1 + 128 in the screening kind);
// it has no open path of four atoms, so the block holds exactly that bit.
TEST(FingerprintPaths, ThreeRingClosurePathsAreFlagged) {
  Chemical c = smiles("C1CC1");
  KivBitSet fp = c->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536);
  std::vector<uint8_t> closed = {6, 129, 6, 129, 6, 129, 6, 0};
  std::vector<uint8_t> open = {6, 1, 6, 1, 6, 1, 6, 0};
  ASSERT_NE(hashOf(closed, 161), hashOf(open, 161));
  std::set<int> expected = {139 + int(hashOf(closed, 161))};
  EXPECT_EQ(expected, bitsIn(bitsOf(fp), 139, 300));
  EXPECT_TRUE(bitsIn(bitsOf(fp), 300, 1280).empty());
  // The open paths of up to three atoms are the plain ones.
  EXPECT_TRUE(fp[19 + int(hashOf({6, 1, 6, 0}, 39))]);
  EXPECT_TRUE(fp[58 + int(hashOf({6, 1, 6, 1, 6, 0}, 81))]);
}

// Atoms and bonds that never enter a path: the screening fingerprint is
// that of the molecule without them.
TEST(FingerprintPaths, ExcludedAtomsAndBondsStopPaths) {
  struct Case {
    const char* what;
    Chemical with, without;
  };
  Chemical negated = chemFrom({8, 6, 6}, {{0, 1, 1}, {1, 2, 1}});
  negated->atom(0).common.negate = 1;
  Chemical list = chemFrom({EL_LIST, 6, 6}, {{0, 1, 1}, {1, 2, 1}});
  list->atom(0).flags |= AT_IS_LIST;
  S_ALS l;
  l.atom = 1;
  l.items[l.count++].element = EL_O;
  list->addALS(l);
  list->init_linum();
  const Case cases[] = {
      {"explicit hydrogen", chemFrom({1, 8, 6, 6}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}}),
       chemFrom({8, 6, 6}, {{0, 1, 1}, {1, 2, 1}})},
      {"star atom", smiles("*CC"), smiles("CC")},
      {"aliphatic class", chemFrom({EL_ALIPHATIC, 6, 6}, {{0, 1, 1}, {1, 2, 1}}), smiles("CC")},
      {"hetero class", chemFrom({EL_HETERO, 6, 6}, {{0, 1, 1}, {1, 2, 1}}), smiles("CC")},
      {"negated atom", negated, smiles("CC")},
      {"list atom, lists not used", list, smiles("CC")},
      {"any bond", chemFrom({6, 6, 8}, {{0, 1, 1}, {1, 2, BT_ANY}}),
       chemFrom({6, 6, 8}, {{0, 1, 1}})},
      {"single-or-double bond", chemFrom({6, 6, 8}, {{0, 1, 1}, {1, 2, BT_SINGLE_OR_DOUBLE}}),
       chemFrom({6, 6, 8}, {{0, 1, 1}})},
  };
  for (const Case& k : cases) {
    KivBitSet a = k.with->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536);
    KivBitSet b = k.without->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536);
    EXPECT_EQ(bitsOf(b), bitsOf(a)) << k.what;
  }
}

// Without the option only fragment 1 (the largest, once numbered) starts
// paths; with it every fragment adds its paths, while branch and count
// bits stay those of fragment 1.
TEST(FingerprintPaths, AllFragmentsOption) {
  struct Case {
    const char* mixture;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"CCCC.O", "CCCC", "O"},
      {"CC=O.c1ccccc1", "c1ccccc1", "CC=O"},
      {"CC(C)(C)O.CCN", "CC(C)(C)O", "CCN"},
  };
  for (const Case& k : cases) {
    Chemical mix = smiles(k.mixture), first = smiles(k.first), second = smiles(k.second);
    mix->markFragments(0);
    std::set<int> alone = bitsOf(first->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1536));
    EXPECT_EQ(alone, bitsOf(mix->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1536))) << k.mixture;
    std::set<int> all = bitsOf(mix->get_fp(FP_ALL_FRAGMENTS, atom_sim_map1, bond_sim_map1, 6, 1536));
    std::set<int> paths = bitsIn(alone, 0, 1280);
    for (int b : bitsIn(bitsOf(second->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1536)), 0, 1280))
      paths.insert(b);
    EXPECT_EQ(paths, bitsIn(all, 0, 1280)) << k.mixture;
    EXPECT_EQ(bitsIn(alone, 1280, 1536), bitsIn(all, 1280, 1536)) << k.mixture;
  }
}

// The fragment kind 7 records only paths holding a nitrogen or oxygen.
TEST(FingerprintPaths, KindSevenRecordsNitrogenAndOxygenPathsOnly) {
  struct Case {
    const char* smiles;
    int64_t paths;
  };
  const Case cases[] = {
      {"CCCC", 0},
      {"CCCN", 7},  // N alone, then 2 of each length 2 to 4 ending or starting at N
      {"OCCN", 12},  // all but the four of the two carbons
      {"CC(C)C", 0},
      {"CSC", 0},
  };
  const Kind k7 = {amapfunctions[6], bond_frag_map};
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    Filled r = runRange(0, k7, c.data(), 1, 6, 128, false, true);
    EXPECT_EQ(k.paths, sum(r.counters, 0, 128)) << k.smiles;
  }
  // At a size with branch counters, the branching carbon gives none either.
  Chemical c = smiles("CC(C)(C)C");
  Filled r = runRange(0, k7, c.data(), 1, 6, 1024, false, true);
  EXPECT_EQ(0, sum(r.counters, 0, 1024));
}

// ---- branching atoms and count bits ----

// The branch bit of a carbon with three methyls in the fragment codes of
// atom_frag_map3: c0 = 3 * 64 + 6 = 198, neighbours 64 + 6 = 70 each, so
// the hashed bytes 198, 210, 0, 3, 0 are negative as signed bytes.
int branchBitOf(uint8_t c0, uint16_t sum, uint16_t n, int reserve) {
  const uint8_t bytes[5] = {c0, uint8_t(sum & 255), uint8_t(sum >> 8), uint8_t(n & 255),
                            uint8_t(n >> 8)};
  uint32_t h = 0;
  for (uint8_t b : bytes) h = uint32_t(h * 128u + uint32_t(int32_t(int8_t(b)))) % uint32_t(reserve - 1);
  return int(h);
}

TEST(FingerprintBranches, BranchBitHashesSignedBytes) {
  struct Case {
    const char* what;
    uint32_t label;   // chirality label bits set on the centre
    bool anyBond;     // one branch bond of type 8
    int c0;           // expected code, -1 for no branch bit
  };
  const Case cases[] = {
      {"plain", 0, false, 198},
      {"label bit 18", AT_CHIR_S, false, 198 | 0x20},
      {"label bit 19", AT_CHIR_R, false, 198 | 0x40},
      {"both label bits", AT_CHIR_S | AT_CHIR_R, false, 198},
      {"bond of any type", 0, true, -1},
  };
  const Kind frag3 = {atom_frag_map3, bond_frag_map};
  for (const Case& k : cases) {
    Chemical c = chemFrom({6, 6, 6, 6}, {{0, 1, 1}, {0, 2, 1}, {0, 3, k.anyBond ? BT_ANY : 1}});
    c->atom(0).flags |= k.label;
    Filled r = runRange(0, frag3, c.data(), 1, 6, 1536, true, false);
    std::set<int> branch = bitsIn(bitsOf(r.words, 1536), 1280, 1472);
    std::set<int> expected;
    if (k.c0 >= 0) expected.insert(1280 + branchBitOf(uint8_t(k.c0), 210, 3, 192));
    EXPECT_EQ(expected, branch) << k.what;
  }
  // The unsigned reading of the same bytes would set another bit.
  EXPECT_NE(branchBitOf(198, 210, 3, 192), int(hashOf({198, 210, 0, 3, 0}, 191)));
}

TEST(FingerprintBranches, WhichAtomsBranch) {
  struct Case {
    const char* smiles;
    int simBits;  // branch bits of the similarity kind
  };
  const Case cases[] = {
      {"CCC", 0},             // no atom with three heavy neighbours
      {"[H]C([H])(C)C", 0},   // hydrogens are not heavy neighbours
      {"CC(C)C", 1},
      {"CC(C)(C)C", 1},
      {"*C(C)C", 0},          // a "*" neighbour drops the atom
      {"CC(C)C.CC(C)(C)CC", 1},  // fragment 2 branches never
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    c->markFragments(0);
    std::set<int> sim = bitsOf(c->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1536));
    EXPECT_EQ(size_t(k.simBits), bitsIn(sim, 1280, 1472).size()) << k.smiles;
    std::set<int> all = bitsOf(c->get_fp(FP_ALL_FRAGMENTS, atom_sim_map1, bond_sim_map1, 6, 1536));
    EXPECT_EQ(bitsIn(sim, 1280, 1472), bitsIn(all, 1280, 1472)) << k.smiles;
    // The screening kind has no branch bits.
    std::set<int> sss = bitsOf(c->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536));
    EXPECT_TRUE(bitsIn(sss, 1280, 1472).empty()) << k.smiles;
  }
}

// Runs of count bits from 1472: aromatic 5-, 6- and other rings at 0, 4,
// 12; rings at 16, 20, 28; aromatic, double and triple bonds of fragment 1
// at 32, 48, 56, each run capped.
TEST(FingerprintCounts, RingAndBondRuns) {
  struct Case {
    const char* smiles;
    std::vector<int> runs;  // count-region bits set
  };
  std::vector<int> tetraceneBonds;
  for (int i = 0; i < 16; ++i) tetraceneBonds.push_back(32 + i);
  const Case cases[] = {
      {"CCO", {}},
      {"C=CC#N", {48, 56}},
      {"C=CC=CC=CC=CC=CC=CC=CC=CC=CC=C", {48, 49, 50, 51, 52, 53, 54, 55}},  // nine, capped at 8
      {"C1CCCC1", {16}},
      {"C1CC1", {28}},
      {"c1ccccc1", {4, 20, 32, 33, 34, 35, 36, 37}},
      {"c1cc[nH]c1", {0, 16, 32, 33, 34, 35, 36}},
      {"CC#C.c1ccccc1C=C", {4, 20, 32, 33, 34, 35, 36, 37, 48}},  // fragment 2's triple bond left out
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    std::set<int> expected;
    for (int b : k.runs) expected.insert(1472 + b);
    c->markFragments(0);
    std::set<int> bits = bitsOf(c->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536));
    EXPECT_EQ(expected, bitsIn(bits, 1472, 1536)) << k.smiles;
  }
  // Tetracene: four aromatic six-rings and 21 aromatic bonds, run capped at 16.
  Chemical t = smiles("c1ccc2cc3cc4ccccc4cc3cc2c1");
  std::set<int> bits = bitsIn(bitsOf(t->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536)), 1504, 1520);
  EXPECT_EQ(16u, bits.size());
  EXPECT_EQ(4, t->nAroRings6);
}

// A bond of a flat ring (bit 20 of its flags) counts as aromatic in every
// kind but the screening one, where its type decides.
TEST(FingerprintCounts, FlatRingBondsCountAsAromaticOutsideScreening) {
  Chemical c = smiles("CC=CC");
  for (int k = 0; k < c->nBonds(); ++k)
    if (c->bond(k).type == BT_DOUBLE) c->bond(k).flags |= BO_STEREO_EITHER;
  std::set<int> sim = bitsIn(bitsOf(c->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1536)), 1472, 1536);
  std::set<int> sss = bitsIn(bitsOf(c->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536)), 1472, 1536);
  EXPECT_EQ(std::set<int>({1472 + 32}), sim);
  EXPECT_EQ(std::set<int>({1472 + 48}), sss);
}

// Count mode: one counter per branching atom from avail on, the six ring
// counts stored at nbits - 22 to nbits - 17, no count bits.
TEST(FingerprintCounts, CountModeBranchesAndRingCounts) {
  struct Case {
    const char* smiles;
    int64_t branches;
    int rings[6];  // aromatic 5, 6, other; all 5, 6, other
  };
  const Case cases[] = {
      {"CC(C)C", 1, {0, 0, 0, 0, 0, 0}},
      {"CC(C)(C)c1ccc(C(C)C)cc1", 4, {0, 1, 0, 0, 1, 0}},
      {"c1ccc2[nH]ccc2c1", 2, {1, 1, 0, 1, 1, 0}},
      {"C1CC1C1CCCCCCC1", 2, {0, 0, 0, 0, 0, 2}},
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    Filled r = runRange(0, kSim, c.data(), 1, 6, 1536, true, true);
    EXPECT_EQ(k.branches, sum(r.counters, 1280, 1472)) << k.smiles;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(k.rings[i], r.counters[size_t(1514 + i)]) << k.smiles << " " << i;
    EXPECT_EQ(0, sum(r.counters, 1472, 1514) + sum(r.counters, 1520, 1536)) << k.smiles;
    // The bit words get the count bits as in bit mode, but no branch bits.
    std::set<int> bits = bitsOf(r.words, 1536);
    EXPECT_EQ(bitsIn(bitsOf(c->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1536)), 1472, 1536),
              bitsIn(bits, 1472, 1536)) << k.smiles;
    EXPECT_TRUE(bitsIn(bits, 1280, 1472).empty()) << k.smiles;
  }
  // A neighbour whose code is not worth recording drops the atom.
  const Kind k7 = {amapfunctions[6], bond_frag_map};
  struct Drop {
    const char* smiles;
    int64_t branches;
  };
  const Drop drops[] = {{"CN(C)C", 0}, {"NN(N)N", 1}, {"ON(O)O", 1}};
  for (const Drop& d : drops) {
    Chemical c = smiles(d.smiles);
    Filled r = runRange(0, k7, c.data(), 1, 6, 1024, false, true);
    EXPECT_EQ(d.branches, sum(r.counters, 832, 960)) << d.smiles;
  }
}

// ---- query combinations ----

TEST(FingerprintQueries, OneFingerprintPerListCombination) {
  // N-C-C whose first atom is a list of N, O and H, and an S-C list atom.
  Chemical q = chemFrom({EL_LIST, 6, 6, EL_LIST}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  q->atom(0).flags |= AT_IS_LIST;
  q->atom(3).flags |= AT_IS_LIST;
  S_ALS first, last;
  first.atom = 1;
  for (int e : {EL_N, EL_O, EL_H}) first.items[first.count++].element = int16_t(e);
  last.atom = 4;
  for (int e : {EL_S, EL_C}) last.items[last.count++].element = int16_t(e);
  q->addALS(first);
  q->addALS(last);
  ASSERT_EQ(6, q->num_keys());
  std::vector<uint32_t> words(size_t(6 * 48 + kCanaryWords), kCanary);
  int n = all_fingerprints(0, atom_sss_map, bond_sss_map, q.data(),
                           reinterpret_cast<int32_t*>(words.data()), 1, 6, 1536);
  ASSERT_EQ(6, n);
  for (int i = 0; i < kCanaryWords; ++i) EXPECT_EQ(kCanary, words[size_t(6 * 48 + i)]);
  // The first list turns fastest; the hydrogen entry has no plain molecule.
  const char* plain[6] = {"NCCS", "OCCS", nullptr, "NCCC", "OCCC", nullptr};
  for (int i = 0; i < 6; ++i) {
    std::vector<uint32_t> fp(words.begin() + 48 * i, words.begin() + 48 * (i + 1));
    if (plain[i]) {
      KivBitSet ref = smiles(plain[i])->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536);
      EXPECT_EQ(bitsOf(ref), bitsOf(fp, 1536)) << plain[i];
    }
  }
  // A hydrogen entry takes part (code 1), unlike a hydrogen atom.
  std::vector<uint32_t> withH(words.begin() + 96, words.begin() + 144);
  KivBitSet noList = smiles("CCS")->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536);
  EXPECT_TRUE(bitsOf(withH, 1536).count(int(hashOf({1, 0}, 19))));
  EXPECT_NE(bitsOf(noList), bitsOf(withH, 1536));
  // Without the lists in use, list atoms take no part.
  KivBitSet none = q->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536);
  EXPECT_EQ(bitsOf(smiles("CC")->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536)), bitsOf(none));
}

TEST(FingerprintQueries, WithoutListsOneFingerprint) {
  Chemical c = smiles("c1ccccc1O");
  std::vector<uint32_t> words(48 * 2, kCanary);
  EXPECT_EQ(1, all_fingerprints(0, atom_sim_map1, bond_sim_map1, c.data(),
                                reinterpret_cast<int32_t*>(words.data()), 1, 6, 1536));
  std::vector<uint32_t> fp(words.begin(), words.begin() + 48);
  EXPECT_EQ(bitsOf(c->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1536)), bitsOf(fp, 1536));
  EXPECT_EQ(kCanary, words[48]);
  EXPECT_EQ(0, all_fingerprints(0, atom_sim_map1, bond_sim_map1, nullptr,
                                reinterpret_cast<int32_t*>(words.data()), 1, 6, 1536));
}

// ---- branch counts of all atoms ----

TEST(FingerprintNonLinear, CountsAtomsByDegree) {
  struct Case {
    const char* smiles;
    int minDegree;
    int64_t counted;
  };
  const Case cases[] = {
      {"CC(C)C", 3, 1}, {"CC(C)C", 1, 4}, {"CC(C)C", 4, 0},
      {"[H]C([H])([H])[H]", 0, 1},  // hydrogens are never counted
      {"C.O", 0, 2},                 // every fragment
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    std::vector<int32_t> counters(64 + kCanaryWords, int32_t(kCanary));
    fingerprints_non_linear(atom_sim_map1, bond_sim_map1, c.data(), nullptr, 64, k.minDegree,
                            counters.data());
    for (int i = 0; i < kCanaryWords; ++i) EXPECT_EQ(int32_t(kCanary), counters[size_t(64 + i)]);
    counters.resize(64);
    EXPECT_EQ(k.counted, sum(counters, 0, 64)) << k.smiles << " " << k.minDegree;
  }
  // Equal neighbourhoods share their counter: the methyls of isobutane.
  Chemical c = smiles("CC(C)C");
  std::vector<int32_t> counters(64, 7);
  fingerprints_non_linear(atom_sim_map1, bond_sim_map1, c.data(), nullptr, 64, 1, counters.data());
  int used = 0;
  for (int32_t v : counters) used += v != 0;
  EXPECT_EQ(2, used);
}

// ---- independence of the numbering ----

// The same perceived chemical with atom i moved to perm[i] and the bonds
// in shuffled order with their ends swapped at random: the neighbour
// lists, and so the order of the paths, change; nothing else does.
Chemical renumbered(const Chemical& c, std::mt19937& rng) {
  int n = c->nAtoms();
  std::vector<int> perm(static_cast<size_t>(n)), inv(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) perm[size_t(i)] = i;
  std::shuffle(perm.begin(), perm.end(), rng);
  for (int i = 0; i < n; ++i) inv[size_t(perm[size_t(i)])] = i;
  ChemicalData* d = new ChemicalData();
  for (int k = 0; k < n; ++k) {
    S_KIV_AT a;
    a.fullCopyFrom(c->atom(inv[size_t(k)]));
    d->addAtom(a)->fullCopyFrom(a);
  }
  std::vector<int> order(static_cast<size_t>(c->nBonds()));
  for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
  std::shuffle(order.begin(), order.end(), rng);
  for (int k : order) {
    S_BO b = c->bond(k);
    int x = perm[size_t(b.atomA)], y = perm[size_t(b.atomB)];
    if (rng() & 1) std::swap(x, y);
    b.atomA = uint16_t(x);
    b.atomB = uint16_t(y);
    d->addBond(b);
  }
  d->calcConnectivity(0);
  d->nRings5 = c->nRings5;
  d->nRings6 = c->nRings6;
  d->nRingsOther = c->nRingsOther;
  d->nAroRings5 = c->nAroRings5;
  d->nAroRings6 = c->nAroRings6;
  d->nAroRingsOther = c->nAroRingsOther;
  return Chemical(d);
}

// At most eight neighbour slots have flags: beyond them a ring bond reads
// as a chain bond, so the codes of such an atom follow its neighbour order.
bool slotsHoldFlags(const Chemical& c) {
  for (int i = 0; i < c->nAtoms(); ++i)
    if (c->atom(i).nNbr > 8) return false;
  return true;
}

// Paths are taken from every start in both directions, so the bits, and
// in count mode every counter, are those of any other numbering (for
// atoms whose neighbour slots all hold flags). Fragments are left
// unnumbered, as the reader leaves them.
TEST(FingerprintNumbering, First5KUnderRandomRenumbering) {
  std::vector<std::string> smilesSet = readSmilesColumn(kFirst5K);
  ASSERT_FALSE(smilesSet.empty()) << kFirst5K << " is missing: install rdkit-data";
  std::mt19937 rng(20261220);
  const Kind kinds[] = {kSim, kSss, {atom_sim_map2, bond_sim_map}};
  for (const std::string& text : smilesSet) {
    Chemical c = smiles(text.c_str());
    if (c.isNull() || !slotsHoldFlags(c)) continue;
    Chemical r = renumbered(c, rng);
    for (const Kind& k : kinds) {
      Filled a = runRange(0, k, c.data(), 1, 6, 2048, true, false);
      Filled b = runRange(0, k, r.data(), 1, 6, 2048, true, false);
      ASSERT_EQ(a.words, b.words) << text;
    }
    Filled a = runRange(0, kSim, c.data(), 1, 7, 1536, false, true);
    Filled b = runRange(0, kSim, r.data(), 1, 7, 1536, false, true);
    ASSERT_EQ(a.counters, b.counters) << text;
  }
}

// ---- screening ----

// Splits a line of comma-separated fields, quoted fields allowed.
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char ch = line[i];
    if (ch == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') out.back() += line[++i];
      else quoted = !quoted;
    } else if (ch == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += ch;
    }
  }
  return out;
}

// A pattern read as a molecule without query atoms, attributes or lists.
bool plainMolecule(const std::string& text, Chemical& out) {
  KivString error;
  Chemical c{KivString(text.c_str()), &error};
  if (!error.isEmpty() || c.isNull() || c->nAtoms() == 0 || c->hasSearchFields() ||
      (c->flags & CH_SEARCH_ATTRS))
    return false;
  for (int i = 0; i < c->nAtoms(); ++i) {
    const S_KIV_AT& a = c->atom(i);
    if (a.element() < 1 || a.element() > 103 || a.common.negate) return false;
    // Lower-case atoms outside rings ("N#CccC#N") are SMARTS, not SMILES.
    if ((a.flags & AT_SMILES_AROMATIC) && a.ringSizes == 0) return false;
  }
  out = c;
  return true;
}

// Pairs that are not substructures as plain molecules here (an empty CID:
// every example of the filter), with the reason.
struct NotPlainPair {
  const char* filter;
  const char* cid;
  const char* why;
};
const NotPlainPair kNotPlain[] = {
    {"perchlorates", "", "the filter has four single Cl-O bonds, the examples double ones"},
    {"thiobenzothiazole_1", "", "the examples' ring sulphur is hypervalent, the ring not aromatic"},
    {"phenanthren ", "100976229", "the charged Kekule form is not perceived aromatic"},
    {"labile_ester_2", "123762977", "the example's ring is an imidazolone, not aromatic"},
};

bool notPlain(const std::string& filter, const std::string& cid) {
  for (const NotPlainPair& p : kNotPlain)
    if (filter == p.filter && (!*p.cid || cid == p.cid)) return true;
  return false;
}

// The NIBR substructure filters with up to five PubChem molecules matching
// each: every filter that reads as a plain molecule and each of its
// examples make a pair (but those of kNotPlain), and the pattern's
// screening fingerprint lies inside the example's.
TEST(FingerprintScreening, SubstructureBitsAreASubsetOfTheMolecule) {
  const char* path =
      "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/SubstructureFilter_HitTriaging_wPubChemExamples.csv";
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path << " is missing: install rdkit-data";
  std::string line;
  std::getline(in, line);
  std::vector<std::string> head = csvFields(line);
  ASSERT_GE(head.size(), 23u);
  ASSERT_EQ("SMARTS", head[2]);
  ASSERT_EQ("EX1", head[13]);
  int pairs = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f = csvFields(line);
    Chemical pattern;
    if (f.size() < 23 || !plainMolecule(f[2], pattern)) continue;
    KivBitSet p = pattern->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536);
    for (size_t col = 13; col < 23; col += 2) {
      if (f[col].empty() || notPlain(f[1], f[col + 1])) continue;
      KivString error;
      Chemical target{KivString(f[col].c_str()), &error};
      ASSERT_TRUE(error.isEmpty() && !target.isNull()) << f[col] << ": " << error.c_str();
      KivBitSet t = target->get_fp(0, atom_sss_map, bond_sss_map, 6, 1536);
      ++pairs;
      std::set<int> missing;
      for (int b : bitsOf(p))
        if (!t[b]) missing.insert(b);
      EXPECT_TRUE(missing.empty()) << f[1] << ": " << f[2] << " in " << f[col] << ", "
                                   << missing.size() << " bits missing, first " << *missing.begin();
    }
  }
  EXPECT_GT(pairs, 0);
}

}  // namespace fingerprints_test
