// Tests of fingerprint definitions: the letter hash, mask slots and
// distance bins, hand-worked count vectors of chains, star fragments and
// triplets on tiny molecules (directed and undirected, strict and loose
// walks, length limits, excluded atoms), 3D triplets with fuzzy distances,
// per-atom weight shares, the dictionary collection and fingerprints of
// fewer than two bits.
#include "chem/fingerprints/fpdefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "base/values/kivmap.h"
#include "chem/model/chemdata.h"

namespace fpdefinition_test {

typedef std::vector<unsigned short> Letters;

Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

// The bit of a letter sequence under def (hashed, modulus nbits - 1).
int bitOf(const S_FP_STAT& def, const Letters& l) {
  return int(def.chain_hash_sym(l.data(), int(l.size()), unsigned(def.nbits() - 1), 37));
}

// The non-zero counts of one fp call, by bit.
std::map<int, float> countsOf(S_FP_STAT& def, const Chemical& c, int focus = -1) {
  std::vector<float> counts(size_t(def.nbits()), -1.f);
  def.fp(c.data(), counts.data(), nullptr, focus, 0, 0);
  std::map<int, float> out;
  for (int i = 0; i < def.nbits(); ++i)
    if (counts[size_t(i)] != 0) out[i] = counts[size_t(i)];
  return out;
}

// The expected counts of letter sequences, by bit.
std::map<int, float> expected(const S_FP_STAT& def, const std::vector<std::pair<Letters, float>>& e) {
  std::map<int, float> out;
  for (const auto& p : e) out[bitOf(def, p.first)] += p.second;
  return out;
}

const Letters kC = {6}, kO = {8}, kCC = {6, 1, 6}, kOC = {8, 1, 6}, kCCC = {6, 1, 6, 1, 6};

TEST(FpDefinition, HashOfLetterSequences) {
  S_FP_STAT undirected(64, 1, 2, "cd", "bt", "", FP_HASHED);
  S_FP_STAT directed(64, 1, 2, "cd", "bt", "", FP_HASHED | FP_DEPTH_MASKS);
  struct Case {
    Letters letters;
    unsigned plain, depth;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{6}, 6, 6},
      {{6, 1, 6}, 4, 4},
      // Odd sequences take the smaller of both directions unless directed.
      {{1, 2, 3}, 24, 60},
      {{3, 2, 1}, 24, 24},
      // Even sequences (triplets) are read one way only.
      {{1, 2}, 39, 39},
  };
  for (const Case& t : cases) {
    int n = int(t.letters.size());
    EXPECT_EQ(undirected.chain_hash_sym(t.letters.data(), n, 63, 37), t.plain) << n;
    EXPECT_EQ(directed.chain_hash_sym(t.letters.data(), n, 63, 37), t.depth) << n;
  }
  // Long sequences of large letters: the remainder of every step, both
  // ways for the undirected one, whatever the modulus (one that lets the
  // 32-bit steps wrap included).
  Letters longer;
  for (int i = 0; i < 201; ++i) longer.push_back((unsigned short)(0xffff - (i * 7919) % 0x10000));
  for (unsigned modulus : {1u, 63u, 1535u, 65521u, 116078426u, 116078427u, 0xFFFFFFFFu}) {
    uint32_t forward = 0, backward = 0;
    for (int i = 0; i < 201; ++i) forward = (forward * 37u + longer[size_t(i)]) % modulus;
    for (int i = 200; i >= 0; --i) backward = (backward * 37u + longer[size_t(i)]) % modulus;
    EXPECT_EQ(directed.chain_hash_sym(longer.data(), 201, modulus, 37), forward) << modulus;
    EXPECT_EQ(undirected.chain_hash_sym(longer.data(), 201, modulus, 37), std::min(forward, backward)) << modulus;
  }
}

TEST(FpDefinition, MaskSlotsAndDistanceBins) {
  S_FP_STAT plain(64, 1, 8, "cd", "bt", "", 0), depth(64, 1, 8, "cd", "bt", "", FP_DEPTH_MASKS);
  const int k5[] = {1, 2, 3, 2, 1}, k4[] = {1, 2, 2, 1};
  for (int p = 1; p <= 5; ++p) {
    EXPECT_EQ(plain.LV(5, p), 5);
    EXPECT_EQ(depth.LV(5, p), k5[p - 1]) << p;
  }
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(depth.LV(4, p), k4[p - 1]) << p;

  const int bins2D[20] = {0, 1, 2, 3, 4, 4, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15, 18, 18};
  for (int d = 0; d < 20; ++d) EXPECT_EQ(dist_2D_map(d), bins2D[d]) << d;
  const std::pair<double, int> bins3D[] = {{0, 0}, {0.1, 1}, {1.0, 5}, {1.01, 6}, {99.9, 500},
                                           {100, 500}, {1e9, 500}, {std::nan(""), 500}};
  for (const auto& b : bins3D) EXPECT_EQ(dist_3D_map(b.first), b.second) << b.first;
}

TEST(FpDefinition, ConstructionFromTexts) {
  S_FP_STAT def(32, 1, 3, "cd,h*;cd", ";bt,r", "ph4", 0);
  EXPECT_EQ(def.nbits(), 32);
  EXPECT_EQ(def.kind, FP_KIND_CHAINS | FP_KIND_TRIPLETS);
  EXPECT_EQ(def.atomMasks[0], 0x9u);
  EXPECT_EQ(def.atomMasks[7], 0x1u);
  EXPECT_EQ(def.fuzzyMask, 0x8u);
  EXPECT_EQ(def.bondMasks[0], 0x3u);
  EXPECT_EQ(def.tripletMask, 0x1000000u);
  S_FP_STAT none(32, 0, 0, "", "", "", FP_HASHED);
  EXPECT_EQ(none.kind, 0);
}

struct CountCase {
  const char* smiles;
  int minLen, maxLen;
  uint32_t options;
  std::vector<std::pair<Letters, float>> counts;
};

// Chains of tiny molecules under "cd" and "bt", worked by hand: each
// undirected chain is met from both ends and halved.
TEST(FpDefinition, ChainCountsOfTinyMolecules) {
  const Letters ring4 = {6, 1, 6, 1, 6, 1, 6}, walk5 = {6, 1, 6, 1, 6, 1, 6, 1, 6};
  const Letters aro7 = {6, 4, 6, 4, 6, 4, 6, 4, 6, 4, 6, 4, 6};
  const CountCase cases[] = {
      {"CC", 1, 2, FP_HASHED, {{kC, 2}, {kCC, 1}}},
      {"CC", 1, 2, FP_HASHED | FP_DEPTH_MASKS, {{kC, 2}, {kCC, 2}}},
      {"CCC", 1, 3, FP_HASHED, {{kC, 3}, {kCC, 2}, {kCCC, 1}}},
      {"OCC", 1, 3, FP_HASHED, {{kC, 2}, {kO, 1}, {kCC, 1}, {kOC, 1}, {{8, 1, 6, 1, 6}, 1}}},
      {"CC=O", 2, 2, FP_HASHED, {{kCC, 1}, {{6, 2, 8}, 1}}},
      {"c1ccccc1", 1, 3, FP_HASHED, {{kC, 6}, {{6, 4, 6}, 6}, {{6, 4, 6, 4, 6}, 6}}},
      // The ring walk of seven atoms returns to its start.
      {"c1ccccc1", 7, 7, FP_HASHED | FP_STRICT_WALKS, {{aro7, 6}}},
      // Loose: from a4 on, each step may go either way (16 walks a start).
      {"c1ccccc1", 7, 7, FP_HASHED, {{aro7, 48}}},
      // a1 a2 a3 a1 is a four-atom chain and ends there.
      {"C1CC1", 4, 4, FP_HASHED, {{ring4, 3}}},
      {"C1CC1", 5, 5, FP_HASHED, {}},
      // Loose walks may step straight back from position 5 on.
      {"CCCC", 5, 5, FP_HASHED, {{walk5, 1}}},
      {"CCCC", 5, 5, FP_HASHED | FP_STRICT_WALKS, {}},
      {"CCCCCC", 7, 8, FP_HASHED | FP_STRICT_WALKS, {}},
      {"CCCCCCC", 7, 8, FP_HASHED | FP_STRICT_WALKS,
       {{{6, 1, 6, 1, 6, 1, 6, 1, 6, 1, 6, 1, 6}, 1}}},
      // Explicit hydrogens and "*" atoms stand on no chain.
      {"[H]C([H])([H])[H]", 1, 2, FP_HASHED, {{kC, 1}}},
      {"*CC", 1, 2, FP_HASHED, {{kC, 2}, {kCC, 1}}},
      {"CC", 1, 2, FP_HASHED | FP_BINARY, {{kC, 1}, {kCC, 1}}},
  };
  for (const CountCase& t : cases) {
    S_FP_STAT def(4096, t.minLen, t.maxLen, "cd", "bt", "", t.options);
    EXPECT_EQ(countsOf(def, smiles(t.smiles)), expected(def, t.counts))
        << t.smiles << " " << t.minLen << "-" << t.maxLen << " options " << t.options;
  }
}

TEST(FpDefinition, DeuteriumStandsOnChainsHydrogenDoesNot) {
  for (int e : {int(EL_DEUTERIUM), int(EL_H)}) {
    ChemicalData* d = new ChemicalData();
    S_KIV_AT a;
    a.common.element = EL_C;
    d->addAtom(a);
    a.common.element = int16_t(e);
    d->addAtom(a);
    d->addBond(S_BO(0, 1, BT_SINGLE));
    d->calcConnectivity(0);
    Chemical c(d);
    S_FP_STAT def(4096, 1, 2, "cd", "bt", "", FP_HASHED);
    Letters cd = {6, 1, (unsigned short)e};
    if (e == EL_H)
      EXPECT_EQ(countsOf(def, c), expected(def, {{kC, 1}}));
    else
      EXPECT_EQ(countsOf(def, c), expected(def, {{kC, 1}, {{(unsigned short)e}, 1}, {cd, 1}}));
  }
}

TEST(FpDefinition, EthaneOnSixtyFourBits) {
  S_FP_STAT def(64, 1, 2, "cd", "bt", "", FP_HASHED);
  EXPECT_EQ(countsOf(def, smiles("CC")), (std::map<int, float>{{4, 1.f}, {6, 2.f}}));
  EXPECT_EQ(def.nFragments, 6);
  S_FP_STAT depth(64, 1, 2, "cd", "bt", "", FP_HASHED | FP_DEPTH_MASKS);
  EXPECT_EQ(countsOf(depth, smiles("CC")), (std::map<int, float>{{4, 2.f}, {6, 2.f}}));
}

TEST(FpDefinition, LengthLimitsAreCorrected) {
  S_FP_STAT nine(64, 0, 9, "cd", "bt", "", FP_HASHED);
  countsOf(nine, smiles("CC"));
  EXPECT_EQ(nine.minLen, 1);
  EXPECT_EQ(nine.maxLen, 7);
  S_FP_STAT eight(64, 1, 8, "cd", "bt", "", FP_HASHED);
  countsOf(eight, smiles("CC"));
  EXPECT_EQ(eight.maxLen, 8);
}

TEST(FpDefinition, FocusStartsChainsAtOneAtom) {
  S_FP_STAT def(4096, 1, 2, "cd", "bt", "", FP_HASHED | FP_DEPTH_MASKS);
  EXPECT_EQ(countsOf(def, smiles("OCC"), 0), expected(def, {{kO, 1}, {kOC, 1}}));
  EXPECT_EQ(countsOf(def, smiles("OCC"), 1), expected(def, {{kC, 1}, {{6, 1, 8}, 1}, {kCC, 1}}));
}

TEST(FpDefinition, StarFragmentsSortTheirNeighbours) {
  const Letters star = {6, 1, 8, 1, 7, 1, 7};
  for (const char* s : {"OC(N)N", "NC(O)N", "NC(N)O"}) {
    S_FP_STAT def(4096, 1, 1, "cd", "bt", "", FP_HASHED | FP_STAR_FRAGMENTS);
    EXPECT_EQ(countsOf(def, smiles(s)), expected(def, {{kC, 1}, {kO, 1}, {{7}, 2}, {star, 1}}))
        << s;
  }
  // Two heavy neighbours make no centre.
  S_FP_STAT def(4096, 1, 1, "cd", "bt", "", FP_HASHED | FP_STAR_FRAGMENTS);
  EXPECT_EQ(countsOf(def, smiles("CCC")), expected(def, {{kC, 3}}));
  // A centre with twenty heavy neighbours keeps the first sixteen.
  ChemicalData* d = new ChemicalData();
  S_KIV_AT a;
  a.common.element = 16;
  d->addAtom(a);
  for (int i = 0; i < 20; ++i) {
    a.common.element = EL_C;
    d->addAtom(a);
    d->addBond(S_BO(0, i + 1, BT_SINGLE));
  }
  d->calcConnectivity(0);
  Chemical many(d);
  S_FP_STAT big(4096, 1, 1, "cd", "bt", "", FP_HASHED | FP_STAR_FRAGMENTS);
  Letters l = {16};
  for (int i = 0; i < 16; ++i) {
    l.push_back(1);
    l.push_back(6);
  }
  EXPECT_EQ(countsOf(big, many), expected(big, {{{16}, 1}, {kC, 20}, {l, 1}}));
}

TEST(FpDefinition, HydrogenCandidatePassesOverTheNextCentre) {
  // Whole-chemical stars skip the atom after a hydrogen in index order:
  // the centre of [H]C(C)(C)C has no star, that of CC([H])(C)C has one.
  const Letters star = {6, 1, 6, 1, 6, 1, 6};
  S_FP_STAT def(4096, 1, 1, "cd", "bt", "", FP_HASHED | FP_STAR_FRAGMENTS);
  EXPECT_EQ(countsOf(def, smiles("[H]C(C)(C)C")), expected(def, {{kC, 4}}));
  EXPECT_EQ(countsOf(def, smiles("CC([H])(C)C")), expected(def, {{kC, 4}, {star, 1}}));
}

TEST(FpDefinition, PresenceMarksCarryNoTripletBits) {
  const Letters ends = {6, 2, 6, 2, 6, 2};
  S_FP_STAT counted(4096, 1, 1, "cd", "bt", "cd", FP_HASHED);
  EXPECT_EQ(countsOf(counted, smiles("CC(C)C")), expected(counted, {{kC, 4}, {ends, 1}}));
  S_FP_STAT binary(4096, 1, 1, "cd", "bt", "cd", FP_HASHED | FP_BINARY);
  EXPECT_EQ(countsOf(binary, smiles("CC(C)C")), expected(binary, {{kC, 1}}));
  // The triplets stay in their own buffer, undivided.
  EXPECT_EQ(binary.tripletCounts[bitOf(binary, ends)], 6.f);
}

TEST(FpDefinition, TopologicalTripletsInCanonicalOrder) {
  // The three ends of isobutane, two bonds apart from each other; the
  // centre is one bond from each and pairs with none.
  S_FP_STAT same(4096, 0, 0, "", "", "cd", FP_HASHED);
  EXPECT_EQ(countsOf(same, smiles("CC(C)C")), expected(same, {{{6, 2, 6, 2, 6, 2}, 1}}));
  EXPECT_EQ(same.nFragments, 6);
  // The largest letter goes last, the smallest first.
  for (const char* s : {"OC(N)C", "NC(O)C", "CC(N)O"}) {
    S_FP_STAT def(4096, 0, 0, "", "", "cd", FP_HASHED);
    EXPECT_EQ(countsOf(def, smiles(s)), expected(def, {{{6, 2, 7, 2, 8, 2}, 1}})) << s;
  }
  S_FP_STAT none(4096, 0, 0, "", "", "cd", FP_HASHED);
  EXPECT_TRUE(countsOf(none, smiles("CCC")).empty());
  EXPECT_EQ(none.nFragments, 0);
  // O and N are four bonds apart: that pair binds the first and last
  // positions, the larger letter last.
  S_FP_STAT chain(4096, 0, 0, "", "", "cd", FP_HASHED);
  EXPECT_EQ(countsOf(chain, smiles("OCCCN")), expected(chain, {{{7, 2, 6, 2, 8, 4}, 1}}));
}

// Unordered atom triples with all three bond distances in 2 to 19, counted
// over RDKit's topological distance matrix.
TEST(FpDefinition, TripletCountsAgreeWithAReferenceDistanceMatrix) {
  const std::pair<const char*, int> cases[] = {
      {"CC(=O)Oc1ccccc1C(=O)O", 160},
      {"CN1C=NC2=C1C(=O)N(C(=O)N2C)C", 207},
      {"c1ccc2ccccc2c1", 46},
      {"CCCCCCCCCCCCCCCCCCCCCCCC", 1360},
      {"OC1CCC(CC1)N", 18},
      {"CCO.OCC", 0},
  };
  for (const auto& t : cases) {
    S_FP_STAT def(1024, 0, 0, "", "", "any", FP_HASHED);
    def.bits = KivBitSet(1024);
    def.fp(smiles(t.first).data(), nullptr, nullptr, -1, 0, 0);
    EXPECT_EQ(def.nFragments, 6 * t.second) << t.first;
  }
}

TEST(FpDefinition, ThreeDimensionalTripletsWithFuzzyDistances) {
  // Three unbonded carbons 1.17 A apart from each other: bin 6, and 7
  // when shifted up; shifted down the bin stays.
  ChemicalData* d = new ChemicalData();
  const float pts[3][3] = {{0, 0, 0}, {1.17f, 0, 0}, {0.585f, float(1.17 * std::sqrt(0.75)), 0}};
  for (const auto& p : pts) {
    S_KIV_AT a;
    a.common.element = EL_C;
    a.x = p[0];
    a.y = p[1];
    a.z = p[2];
    d->addAtom(a);
  }
  d->calcConnectivity(0);
  Chemical c(d);
  for (bool fuzzy : {false, true}) {
    S_FP_STAT def(4096, 0, 0, "", "", "cd", FP_HASHED | (fuzzy ? uint32_t(FP_FUZZY_DISTANCES) : 0u));
    def.kind = FP_KIND_TRIPLETS_3D;
    def.bits = KivBitSet(4096);
    def.fp(c.data(), nullptr, nullptr, -1, 0, 0);
    std::vector<Letters> want = {{6, 6, 6, 6, 6, 6}};
    if (fuzzy) {
      want.push_back({6, 6, 6, 6, 6, 7});
      want.push_back({6, 6, 6, 7, 6, 7});
      want.push_back({6, 7, 6, 7, 6, 7});
    }
    KivBitSet expect(4096);
    for (const Letters& l : want) expect.setBit(bitOf(def, l));
    EXPECT_TRUE(def.bits == expect) << fuzzy;
    EXPECT_EQ(def.nFragments, fuzzy ? 6 * 27 : 6);
  }
}

TEST(FpDefinition, WeightsAreSharedOverTheAtomsOfEachFragment) {
  Chemical c = smiles("CC");
  std::vector<double> weights(64, 1.0);
  std::vector<float> counts(64);
  S_FP_STAT def(64, 1, 2, "cd", "bt", "", FP_HASHED);
  def.weightMin = 0;
  def.weightMax = 6;
  def.fp(c.data(), counts.data(), weights.data(), -1, 0, 0);
  ASSERT_EQ(def.nAtoms, 2);
  // Two single-atom records of 1 each and two chain records of 1/2 each.
  EXPECT_DOUBLE_EQ(def.atomAcc[0], 3.0);
  EXPECT_FLOAT_EQ(def.atomValue[1], 1.5f);
  EXPECT_EQ(def.atomLevel[0], 32767);
  def.fp(c.data(), counts.data(), weights.data(), -1, 0, FP_MODE_RAW_WEIGHTS);
  EXPECT_DOUBLE_EQ(def.atomAcc[0], 4.0);
  EXPECT_EQ(def.atomLevel[0], int(4.0 / 6 * 65532 + 1));
  // Nothing recorded: no share to scale, level 0.
  Chemical star = smiles("*");
  def.fp(star.data(), counts.data(), weights.data(), -1, 0, FP_MODE_RAW_WEIGHTS);
  EXPECT_EQ(def.nFragments, 0);
  EXPECT_EQ(def.atomLevel[0], 0);
}

TEST(FpDefinition, CollectionFillsTheDictionary) {
  Chemical c = smiles("CC");
  S_FP_STAT def(64, 1, 2, "cd", "bt", "", 0);
  def.clear_fpstat_molfreqflag();
  def.fp(c.data(), nullptr, nullptr, -1, 0, 0);
  // One record for the carbon and one for C-C, met from both ends.
  EXPECT_EQ(def.used_sz(), 2);
  const S_FP_BUCKET* cc = def.buckets[4];
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->block[0]->count, 2);
  def.clear_fpstat_molfreqflag();
  def.fp(c.data(), nullptr, nullptr, -1, 0, 0);
  EXPECT_EQ(cc->block[0]->molCount, 2);
  def.fp(c.data(), nullptr, nullptr, -1, 0, 0);
  EXPECT_EQ(cc->block[0]->molCount, 2);
  EXPECT_EQ(cc->block[0]->count, 6);
  // The learned fragments find their bits again.
  EXPECT_EQ(countsOf(def, c), (std::map<int, float>{{4, 1.f}, {6, 2.f}}));
  // A fragment not in the dictionary has none; an attached map counts it.
  S_FP_UNKNOWN unknown;
  def.unknownFragments = &unknown;
  EXPECT_EQ(countsOf(def, smiles("O")), (std::map<int, float>{}));
  EXPECT_EQ(def.nFragments, 2);
  GVector<uint16_t> oxygen(1, 8);
  EXPECT_EQ(unknown.count(), 1);
  EXPECT_EQ(unknown[oxygen], 2);
}

TEST(FpDefinition, FingerprintsOfFewerThanTwoBits) {
  Chemical c = smiles("CC");
  S_FP_STAT one(1, 1, 2, "cd", "bt", "", FP_HASHED);
  float count = -1;
  one.fp(c.data(), &count, nullptr, -1, 0, 0);
  EXPECT_EQ(count, 3.f);
  S_FP_STAT none(0, 1, 2, "cd", "bt", "cd", FP_HASHED);
  none.fp(c.data(), nullptr, nullptr, -1, 0, 0);
  EXPECT_EQ(none.nFragments, 6);
  none.fp(nullptr, nullptr, nullptr, -1, 0, 0);
  EXPECT_EQ(none.nFragments, 0);
}

}  // namespace fpdefinition_test
