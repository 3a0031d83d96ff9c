// Tests of fingerprint dictionaries: collection over a small set of
// chemicals with counts and molecule frequencies worked by hand,
// finalisation with pruning order and free bits, near matches, the weight
// range, the stored form (byte-exact round trip, the version ladder,
// damaged forms refused, also from a stream) and the readable names of
// the bits.
#include "chem/fingerprints/fpdefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivstringvector.h"
#include "chem/fingerprints/propmaps.h"
#include "chem/model/chemdata.h"

namespace fpdictionary_test {

typedef std::vector<unsigned short> Letters;

Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

// Collects the chemicals in the documented order: clear, then fp with no outputs.
void collect(S_FP_STAT& def, const std::vector<const char*>& set) {
  for (const char* s : set) {
    Chemical c = smiles(s);
    def.clear_fpstat_molfreqflag();
    def.fp(c.data(), nullptr, nullptr, -1, 0, 0);
  }
}

const mol_fpchain_stat_t* record(const S_FP_STAT& def, int bucket, int k) {
  const S_FP_BUCKET* b = def.buckets[bucket];
  return b && k < b->count ? b->block[k] : nullptr;
}

Letters lettersOf(const mol_fpchain_stat_t* r) { return Letters(r->block, r->block + r->nLetters()); }

// Chains of at most two atoms, element and bond type, over 64 bits
// (modulus 63): C lands in 6, O in 8, C-C in 4 and C-O also in 6 (the
// smaller of 6 and 33), after the carbon.
std::vector<const char*> kSet = {"CC", "CO", "C", "CCO", "O"};

struct RecordCase {
  int bucket, k;
  Letters letters;
  int count, molCount, finalCount;
};
// Atoms are met twice and bonds from both ends: CC gives C 4, C-C 2; CO
// gives C 2, O 2, C-O 2; C gives C 2; CCO C 4, O 2, C-C 2, C-O 2; O O 2.
const RecordCase kRecords[] = {
    {4, 0, {6, 1, 6}, 4, 2, 2},
    {6, 0, {6}, 12, 4, 6},
    {6, 1, {6, 1, 8}, 4, 2, 2},
    {8, 0, {8}, 6, 3, 3},
};

TEST(FpDictionary, CollectionCountsOccurrencesAndMolecules) {
  S_FP_STAT def(64, 1, 2, "cd", "bt", "", 0);
  collect(def, kSet);
  EXPECT_EQ(def.used_sz(), 4);
  for (const RecordCase& t : kRecords) {
    const mol_fpchain_stat_t* r = record(def, t.bucket, t.k);
    ASSERT_NE(r, nullptr) << t.bucket;
    EXPECT_EQ(lettersOf(r), t.letters) << t.bucket;
    EXPECT_EQ(r->count, t.count) << t.bucket;
    EXPECT_EQ(r->molCount, t.molCount) << t.bucket;
    EXPECT_EQ(r->flags & 2, 0);
  }
  def.process_fpstat(int(kSet.size()), 0);
  for (const RecordCase& t : kRecords) EXPECT_EQ(record(def, t.bucket, t.k)->count, t.finalCount);
  // C-O, second in its bucket, takes the highest free bit.
  EXPECT_EQ(record(def, 6, 1)->bit, 63);
  EXPECT_EQ(record(def, 6, 0)->bit, -1);
  EXPECT_EQ(def.collisions, 0);
  EXPECT_EQ(def.emptyBits, 60);
  std::vector<float> counts(64, -1.f);
  def.fp(smiles("CCO").data(), counts.data(), nullptr, -1, 0, 0);
  std::map<int, float> got;
  for (int i = 0; i < 64; ++i)
    if (counts[size_t(i)] != 0) got[i] = counts[size_t(i)];
  EXPECT_EQ(got, (std::map<int, float>{{4, 1.f}, {6, 2.f}, {8, 1.f}, {63, 1.f}}));
}

TEST(FpDictionary, SecondRecordWithoutBitHasNone) {
  S_FP_STAT def(64, 1, 2, "cd", "bt", "", 0);
  collect(def, kSet);
  // Not finalised: C-O owns no bit yet, and no near match is looked for.
  def.fuzzyMask = 0x8;
  const unsigned short co[] = {8, 1, 6};
  EXPECT_EQ(def.frag_pos(co, 3, 63, 0, false), -1);
  const unsigned short c[] = {6};
  EXPECT_EQ(def.frag_pos(c, 1, 63, 0, false), 6);
}

// Records of single letters (modulus nbits - 1): over 10 bits letter l
// lands in bucket l mod 9, in the order added.
void addMolecules(S_FP_STAT& def, const std::vector<std::vector<unsigned short>>& molecules) {
  for (const auto& m : molecules) {
    def.clear_fpstat_molfreqflag();
    for (unsigned short l : m) def.add_chain(&l, 1, unsigned(def.nbits() - 1), 0, false);
  }
}

TEST(FpDictionary, PruningTakesRarestAndCommonestBucketByBucket) {
  S_FP_STAT def(10, 1, 1, "cd", "bt", "", 0);
  // Four molecules; molecule counts: 0 and 6 once, 1 in all four,
  // 10, 4 and 7 in three, the others in two.
  addMolecules(def, {{0, 1, 9, 18, 2, 3, 5, 8, 4, 7, 10},
                     {1, 9, 18, 2, 3, 5, 8, 4, 7, 10},
                     {1, 4, 7, 10},
                     {1, 6}});
  ASSERT_EQ(def.used_sz(), 12);
  def.process_fpstat(4, 0);
  // Two records too many: 0 (bucket 0) and then 1 (bucket 1) go; 6, as
  // rare as 0, is reached only later and stays.
  EXPECT_EQ(def.used_sz(), 10);
  struct Case {
    int bucket;
    Letters firsts;
  };
  const Case cases[] = {{0, {9, 18}}, {1, {10}}, {6, {6}}, {9, {}}};
  for (const Case& t : cases) {
    Letters got;
    for (int k = 0; record(def, t.bucket, k); ++k) got.push_back(record(def, t.bucket, k)->block[0]);
    EXPECT_EQ(got, t.firsts) << t.bucket;
  }
  EXPECT_EQ(def.buckets[9], nullptr);
  EXPECT_EQ(record(def, 0, 1)->bit, 9);
  EXPECT_EQ(def.collisions, 0);
  EXPECT_EQ(def.emptyBits, 0);
}

TEST(FpDictionary, PruningRaisesTheLevelUntilTheDictionaryFits) {
  S_FP_STAT def(2, 1, 1, "cd", "bt", "", 0);
  // Modulus 1: every record in bucket 0, molecule counts 1, 2, 3, 2.
  addMolecules(def, {{5, 6, 7, 8}, {6, 7, 8}, {7}});
  def.process_fpstat(3, 0);
  // Level 0 takes 1 and 3 (5 and 7): two left, both fit.
  ASSERT_EQ(def.used_sz(), 2);
  EXPECT_EQ(record(def, 0, 0)->block[0], 6);
  EXPECT_EQ(record(def, 0, 1)->bit, 1);
  // Counts no level reaches (from a stored form) end the pruning.
  S_FP_STAT odd(2, 1, 1, "cd", "bt", "", 0);
  addMolecules(odd, {{5, 6, 7}});
  for (int k = 0; k < 3; ++k) odd.buckets[0]->block[k]->molCount = 0;
  odd.process_fpstat(-1, 0);
  EXPECT_EQ(odd.used_sz(), 3);
  EXPECT_EQ(odd.collisions, 1);
}

TEST(FpDictionary, NearMatchesBorrowTheBitOfTheClosestChain) {
  S_FP_STAT def(64, 1, 3, "cd,h*", "bt", "", 0);
  ASSERT_NE(def.fuzzyMask, 0u);
  collect(def, {"CCC"});
  def.process_fpstat(1, 0);
  Chemical propane = smiles("CCC"), isobutane = smiles("CC(C)C");
  auto L = [&](const Chemical& c, int i, int k) {
    return (unsigned short)atpropmap(&c.data()->atom(i), def.atomMasks[k - 1]);
  };
  const Letters exact = {L(propane, 0, 3), 1, L(propane, 1, 3), 1, L(propane, 2, 3)};
  const Letters branched = {L(isobutane, 0, 3), 1, L(isobutane, 1, 3), 1, L(isobutane, 2, 3)};
  const Letters pair = {L(isobutane, 0, 2), 1, L(isobutane, 1, 2)};
  ASSERT_NE(exact, branched);
  int own = def.frag_pos(exact.data(), 5, 63, 0, true);
  ASSERT_GE(own, 0);
  struct Case {
    Letters letters;
    bool noNear;
    int bit;
  };
  const Case cases[] = {
      {exact, false, own},
      // One of three atoms differs in its hydrogens: 1/2 matches.
      {branched, false, own},
      {branched, true, -1},
      // One of two atoms differs: (1 + 0)/1 = 1 does not.
      {pair, false, -1},
      // A different element is outside the fuzzy selection.
      {{L(isobutane, 0, 3), 1, L(isobutane, 1, 3), 1, (unsigned short)(L(propane, 2, 3) + 1)}, false, -1},
  };
  for (const Case& t : cases)
    EXPECT_EQ(def.frag_pos(t.letters.data(), int(t.letters.size()), 63, 0, t.noNear), t.bit)
        << t.letters.size() << " " << t.noNear;
  mol_fpchain_stat_t r;
  for (unsigned short l : exact) r.append(l);
  EXPECT_DOUBLE_EQ(def.chain_dist(&r, branched.data(), 5), 0.5);
  EXPECT_EQ(def.chain_dist(&r, pair.data(), 3), 3.4028234663852885e36);
  mol_fpchain_stat_t one;
  one.append(exact[0]);
  EXPECT_EQ(def.chain_dist(&one, &exact[0], 1), 3.4028234663852885e36);
}

TEST(FpDictionary, WeightRangeOfASet) {
  S_FP_STAT def(64, 1, 2, "cd", "bt", "", FP_HASHED);
  std::vector<double> weights(64, 1.0);
  // Ethane: each carbon twice (1 + 1) and its half of C-C twice: 3 each;
  // methane 2.
  Chemical ethane = smiles("CC"), methane = smiles("C");
  ChemicalData* set[] = {ethane.data(), methane.data(), nullptr};
  struct Case {
    bool trim;
    int n;
    double lo, hi;
  };
  const Case cases[] = {{false, 3, 2, 3}, {true, 3, 2, 3}, {false, 0, 0, 0}};
  for (const Case& t : cases) {
    def.calc_weight_range(set, t.n, weights.data(), t.trim);
    EXPECT_EQ(def.weightMin, t.lo) << t.trim << t.n;
    EXPECT_EQ(def.weightMax, t.hi) << t.trim << t.n;
  }
}

std::string bytes(const KivString& s) { return std::string(s.data(), size_t(s.length())); }

int32_t int32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[at + size_t(i)]);
  return int32_t(v);
}

// A finalised dictionary with triplets, weights and a fuzzy selection.
std::string storedForm() {
  S_FP_STAT def(64, 1, 2, "cd,h*", "bt", "cd", 0);
  collect(def, kSet);
  def.process_fpstat(int(kSet.size()), 0);
  def.weightMin = -1.25;
  def.weightMax = 7.5;
  return bytes(def.asBinString());
}

TEST(FpDictionary, StoredFormReadsBackByteForByte) {
  std::string form = storedForm();
  ASSERT_GT(form.size(), 121u);
  EXPECT_EQ(int32At(form, 0), int32_t(form.size() - 4));
  EXPECT_EQ(form[4], 6);
  EXPECT_EQ(int32At(form, 113), 64);
  S_FP_STAT copy(0, 0, 0, "", "", "", 0);
  EXPECT_EQ(copy.fromBinString(form.data(), int(form.size()), true), int(form.size()));
  EXPECT_EQ(bytes(copy.asBinString()), form);
  EXPECT_EQ(copy.nbits(), 64);
  EXPECT_EQ(copy.weightMin, -1.25);
  EXPECT_EQ(copy.kind, FP_KIND_CHAINS | FP_KIND_TRIPLETS);
  EXPECT_NE(copy.fuzzyMask, 0u);
  // Without the length the bytes start at the version.
  S_FP_STAT bare(0, 0, 0, "", "", "", 0);
  EXPECT_EQ(bare.fromBinString(form.data() + 4, int(form.size() - 4), false), int(form.size() - 4));
  EXPECT_EQ(bytes(bare.asBinString()), form);
  // From a stream: a new definition, then the next item.
  std::string stream = form + std::string("\0\0\0\0", 4);
  IBinStream is(stream.data(), int64_t(stream.size()));
  S_FP_STAT* read = S_FP_STAT::readBinary(&is);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(bytes(read->asBinString()), form);
  delete read;
  EXPECT_EQ(S_FP_STAT::readBinary(&is), nullptr);
  EXPECT_EQ(is.bytesLeft(), 0);
}

void put4(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
}

TEST(FpDictionary, OlderVersionsKeepTheFieldsTheyDoNotCarry) {
  // Version 1: four fields, seven mask pairs, two buckets, no fuzzy mask.
  std::string v1(1, char(1));
  for (int f : {3, 5, 1, 4}) put4(v1, uint32_t(f));
  for (int i = 0; i < 7; ++i) {
    put4(v1, 0x1u);
    put4(v1, 0x2u);
  }
  put4(v1, 2);
  put4(v1, 0);
  put4(v1, 1);
  put4(v1, 1);  // one record: letter 6, count 9, molCount 2, flags 0, bit -1
  v1 += std::string("\x06\0", 2);
  put4(v1, 9);
  put4(v1, 2);
  v1.push_back(0);
  put4(v1, 0xffffffffu);
  S_FP_STAT def(8, 1, 2, "cd", "bt", "cd", FP_STAR_FRAGMENTS);
  def.kind = 3;
  def.tripletMask = 5;
  def.fuzzyMask = 9;
  def.atomMasks[7] = 0x55;
  def.bondMasks[7] = 0x66;
  ASSERT_EQ(def.fromBinString(v1.data(), int(v1.size()), false), int(v1.size()));
  EXPECT_EQ(def.kind, 1);
  EXPECT_EQ(def.tripletMask, 0u);
  EXPECT_EQ(def.fuzzyMask, 0u);
  EXPECT_EQ(def.atomMasks[6], 0x1u);
  EXPECT_EQ(def.atomMasks[7], 0x55u);
  EXPECT_EQ(def.bondMasks[7], 0x66u);
  EXPECT_EQ(def.options, uint32_t(FP_STAR_FRAGMENTS));
  EXPECT_EQ(def.collisions, 3);
  EXPECT_EQ(def.maxLen, 4);
  ASSERT_EQ(def.nbits(), 2);
  EXPECT_EQ(def.buckets[0], nullptr);
  EXPECT_EQ(record(def, 1, 0)->count, 9);
  EXPECT_EQ(record(def, 1, 0)->bit, -1);
}

TEST(FpDictionary, ReadingALargerFormRemakesTheTripletCounts) {
  const std::string form = storedForm();
  Chemical c = smiles("OCCN");
  // A definition that has counted triplets over 16 bits reads a 64-bit form.
  S_FP_STAT def(16, 1, 2, "cd", "bt", "cd", 0);
  std::vector<float> small(16);
  def.fp(c.data(), small.data(), nullptr, -1, 0, 0);
  ASSERT_EQ(def.fromBinString(form.data(), int(form.size()), true), int(form.size()));
  S_FP_STAT fresh(0, 0, 0, "", "", "", 0);
  ASSERT_EQ(fresh.fromBinString(form.data(), int(form.size()), true), int(form.size()));
  std::vector<float> got(64), want(64);
  def.fp(c.data(), got.data(), nullptr, -1, 0, 0);
  fresh.fp(c.data(), want.data(), nullptr, -1, 0, 0);
  EXPECT_EQ(got, want);
}

// Overwrites the int32 at offset at.
std::string with4(std::string s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
  return s;
}

TEST(FpDictionary, DamagedStoredFormsAreRefused) {
  const std::string form = storedForm();
  // The first bucket entry, at 117 (a record count), and the first record.
  size_t at = 117;
  while (int32At(form, at) == 0) at += 4;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"length past the end", with4(form, 0, uint32_t(form.size()))},
      {"negative length", with4(form, 0, 0x80000000u)},
      {"version 0", std::string(form).replace(4, 1, 1, char(0))},
      {"version 7", std::string(form).replace(4, 1, 1, char(7))},
      {"more than 2^20 buckets", with4(form, 113, (1u << 20) + 1)},
      {"more buckets than bytes", with4(form, 113, 65)},
      {"negative bucket count", with4(form, 113, 0xffffffffu)},
      {"negative record count", with4(form, at, 0xfffffffeu)},
      {"more records than bytes", with4(form, at, 0x10000000u)},
      {"negative letter count", with4(form, at + 4, 0xffffffffu)},
      {"letters past the end", with4(form, at + 4, 0x7fffffffu)},
  };
  for (const Case& t : cases) {
    S_FP_STAT def(16, 1, 2, "cd", "bt", "", 0);
    collect(def, {"CC"});
    EXPECT_EQ(def.fromBinString(t.bytes.data(), int(t.bytes.size()), true), 0) << t.what;
    EXPECT_EQ(def.nbits(), 0) << t.what;
  }
  // Every cut short of the whole form is refused, with or without length.
  for (size_t n = 0; n < form.size(); ++n) {
    S_FP_STAT def(0, 0, 0, "", "", "", 0);
    std::string cut = with4(form.substr(0, n < 4 ? 4 : n), 0, uint32_t(n < 4 ? 0 : n - 4));
    ASSERT_EQ(def.fromBinString(cut.data(), int(n), true), 0) << n;
    ASSERT_EQ(def.fromBinString(form.data() + 4, int(n < 4 ? 0 : n - 4), false), 0) << n;
  }
  IBinStream is(form.data(), int64_t(form.size() - 1));
  EXPECT_EQ(S_FP_STAT::readBinary(&is), nullptr);
}

// A model file's definition read from its stream: a length the stream
// cannot hold or contents the memory reader refuses give no definition.
TEST(FpDictionary, StreamReaderRefusesHostileForms) {
  const std::string form = storedForm();
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"zero length", with4(form, 0, 0)},
      {"negative length", with4(form, 0, 0xfffffffcu)},
      {"length past the end", with4(form, 0, uint32_t(form.size() - 3))},
      {"more than 2^20 buckets", with4(form, 113, (1u << 20) + 1)},
      {"more buckets than bytes", with4(form, 113, 0x7fffffffu)},
      {"version 7", std::string(form).replace(4, 1, 1, char(7))},
      {"three bytes", form.substr(0, 3)},
  };
  for (const Case& t : cases) {
    IBinStream is(t.bytes.data(), int64_t(t.bytes.size()));
    EXPECT_EQ(S_FP_STAT::readBinary(&is), nullptr) << t.what;
  }
}

TEST(FpDictionary, BitsAreNamedByTheirFragments) {
  S_FP_STAT def(64, 1, 2, "cd", "bt", "", 0);
  collect(def, kSet);
  def.process_fpstat(int(kSet.size()), 0);
  KivStringVector fpstr = def.build_fpstr(), names = def.chain_names();
  ASSERT_EQ(fpstr.size(), 64);
  ASSERT_EQ(names.size(), 64);
  const std::map<int, const char*> expected = {
      {4, "[#6]-[#6]"}, {6, "[#6]"}, {8, "[#8]"}, {63, "[#6]-[#8]"}};
  for (int i = 0; i < 64; ++i) {
    auto e = expected.find(i);
    EXPECT_STREQ(fpstr[i].c_str(), e == expected.end() ? "" : e->second) << i;
    EXPECT_STREQ(names[i].c_str(), e == expected.end() ? "" : e->second) << i;
  }
  // A record sharing a bit: appended after a comma (bucket 6 comes
  // first), or taking the name.
  def.buckets[6]->block[1]->bit = 8;
  EXPECT_STREQ(def.build_fpstr()[8].c_str(), "[#6]-[#8],[#8]");
  EXPECT_STREQ(def.chain_names()[8].c_str(), "[#6]-[#8]");
  EXPECT_STREQ(def.build_fpstr()[63].c_str(), "");
}

TEST(FpDictionary, FragmentTexts) {
  S_FP_STAT def(64, 1, 3, "cd", "bt", "cd", 0);
  mol_fpchain_stat_t star;
  for (unsigned short l : {6, 1, 8, 1, 7, 1, 7}) star.append(l);
  star.flags = 2;
  struct Case {
    const mol_fpchain_stat_t* r;
    Letters letters;
    const char* text;
  };
  const Case cases[] = {
      {nullptr, {8, 4, 7, 6, 6, 4}, "{[#8]4[#7]6[#6]4}"},
      {&star, {6, 1, 8, 1, 7, 1, 7}, "[#6]-([#8])-([#7])-([#7])"},
      {nullptr, {6, 2, 8}, "[#6]=[#8]"},
      {nullptr, {7}, "[#7]"},
  };
  for (const Case& t : cases)
    EXPECT_STREQ(def.print_fpstat_chain(t.r, t.letters.data(), int(t.letters.size())).c_str(), t.text);
  EXPECT_STREQ(def.print_fpstat_chain(&star).c_str(), "[#6]-([#8])-([#7])-([#7])");
  S_FP_STAT two(64, 1, 2, "cd,h;cd", "bt", "", 0);
  KivStringVector ms = two.print_fpms();
  ASSERT_EQ(ms.size(), 3);
  EXPECT_STREQ(ms[0].c_str(), "cd,h;cd;cd");
  EXPECT_STREQ(ms[1].c_str(), "bt;bt;bt");
  EXPECT_STREQ(ms[2].c_str(), "");
}

TEST(FpDictionary, ListingOfTheDictionary) {
  S_FP_STAT def(64, 1, 2, "cd", "bt", "", 0);
  collect(def, kSet);
  def.process_fpstat(int(kSet.size()), 0);
  testing::internal::CaptureStdout();
  def.print_fpstat(6);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "7    : [#6] 4 (-1) , [#6]-[#8] 2 (63)\n");
}

}  // namespace fpdictionary_test
