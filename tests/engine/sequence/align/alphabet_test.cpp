// Tests of the alphabets: letter coding on all three, the instances by type
// (also from a static initialiser), the frequency and property tables,
// random codes by uniform and by running sums, and the alphabet byte.
#include "engine/sequence/align/alphabet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "tests/engine/sequence/align/testsequence.h"

namespace alphabet_test {

using testsequence::str;

// Read while the program is loaded, before main: the instances must be
// made on first use, whatever the order of initialisation.
const int kAminoSizeAtLoad = Alphabet::findByType(SequenceAmino)->size();
const double kAminoLastSumAtLoad = AlphabetAmino::a().cumulativeFreq()[25];

const Alphabet* const kAll[] = {&AlphabetU26::a(), &AlphabetAmino::a(), &AlphabetNucl::a()};

std::string codesOf(const NumVector<char>& codes) {
  if (codes.isNull()) return "null";
  std::string out;
  for (int i = 0; i < codes.size(); ++i) out += (i ? " " : "") + std::to_string(codes[i]);
  return out;
}

TEST(Alphabet, FromStringKeepsOnlyLetters) {
  const char high[] = {'a', static_cast<char>(0xC1), 'b', static_cast<char>(0x80), 0};
  struct Case {
    const char* text;
    int length;
    const char* codes;
  } cases[] = {
      {"ac-gt 12 *x", -1, "0 2 6 19 23"},
      {"ACGT", 2, "0 2"},
      {"Zz", -1, "25 25"},
      {high, -1, "0 1"},
      {"", -1, ""},
      {"12 -*.", -1, ""},
      {"AC", -2, "null"},
      {nullptr, -1, "null"},
  };
  for (const Alphabet* a : kAll) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(a->type) + " " + (c.text ? c.text : "(null)"));
      EXPECT_EQ(codesOf(a->fromString(c.text, c.length)), c.codes);
    }
  }
}

TEST(Alphabet, ToStringWritesLettersByCode) {
  const AlphabetU26& a = AlphabetU26::a();
  EXPECT_EQ(str(a.toString(a.fromString("ac-gt 12 *x", -1))), "ACGTX");
  KivString none = a.toString(NumVector<char>());
  EXPECT_FALSE(none.isNull());
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(str(a.printAlphabet()), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST(Alphabet, InstancesByType) {
  EXPECT_EQ(Alphabet::findByType(SequenceAmino), &AlphabetAmino::a());
  EXPECT_EQ(Alphabet::findByType(SequenceNucl), &AlphabetNucl::a());
  for (int type : {0, 3, 7, -1}) EXPECT_EQ(Alphabet::findByType(type), &AlphabetU26::a());
  EXPECT_EQ(AlphabetU26::a().type, SequenceGeneric);
  EXPECT_EQ(AlphabetAmino::a().type, SequenceAmino);
  EXPECT_EQ(AlphabetNucl::a().type, SequenceNucl);
  for (const Alphabet* a : kAll) EXPECT_EQ(a->size(), 26);
  EXPECT_EQ(kAminoSizeAtLoad, 26);
  EXPECT_NEAR(kAminoLastSumAtLoad, 99.45, 1e-9);
}

TEST(Alphabet, FrequenciesAreRunningSums) {
  NumVector<double> u = AlphabetU26::a().cumulativeFreq();
  ASSERT_EQ(u.size(), 26);
  for (int k = 0; k < 26; ++k) EXPECT_NEAR(u[k], (k + 1) / 26.0, 1e-12);
  NumVector<double> n = AlphabetNucl::a().cumulativeFreq();
  EXPECT_NEAR(n[12], 13 / 26.0, 1e-12);

  NumVector<double> am = AlphabetAmino::a().cumulativeFreq();
  ASSERT_EQ(am.size(), 26);
  EXPECT_NEAR(am[0], 7.85, 1e-12);
  EXPECT_NEAR(am[1], 7.85, 1e-12);  // B adds nothing
  EXPECT_NEAR(am[2], 10.4, 1e-12);
  EXPECT_NEAR(am[25], 99.45, 1e-9);
  // Shared, not rebuilt per call.
  EXPECT_EQ(AlphabetAmino::a().cumulativeFreq().data(), am.data());
}

TEST(Alphabet, AminoPropertyTables) {
  const AlphabetAmino& a = AlphabetAmino::a();
  ASSERT_EQ(a.properties.size(), 4);
  EXPECT_TRUE(a.properties[3].isNull());
  struct Case {
    char letter;
    double hydropathy, flexibility, mass;
  } cases[] = {
      {'A', 1.8, 1.2, 71.079},   {'I', 4.5, -1.02, 113.16}, {'R', -4.5, -0.6, 156.188},
      {'W', -0.9, -2.04, 186.213}, {'G', -0.4, 1.75, 57.052}, {'X', 0, 0, 0},
  };
  for (const Case& c : cases) {
    int code = c.letter - 'A';
    EXPECT_EQ(a.properties[AlphabetAmino::Hydropathy][code], c.hydropathy) << c.letter;
    EXPECT_EQ(a.properties[AlphabetAmino::Flexibility][code], c.flexibility) << c.letter;
    EXPECT_EQ(a.properties[AlphabetAmino::Mass][code], c.mass) << c.letter;
  }
}

TEST(Alphabet, RandomUniformCodes) {
  const Alphabet& a = AlphabetU26::a();
  EXPECT_TRUE(a.randomIndepUniform(-1).isNull());
  NumVector<char> none = a.randomIndepUniform(0);
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
  NumVector<char> codes = a.randomIndepUniform(5000);
  ASSERT_EQ(codes.size(), 5000);
  std::set<int> seen;
  for (int i = 0; i < codes.size(); ++i) {
    ASSERT_GE(codes[i], 0);
    ASSERT_LT(codes[i], 26);
    seen.insert(codes[i]);
  }
  EXPECT_EQ(seen.size(), 26u);
}

TEST(Alphabet, RandomCodesByFrequencyNeverDrawAbsentResidues) {
  const AlphabetAmino& a = AlphabetAmino::a();
  NumVector<char> codes = a.randomIndepByFreq(20000, a.cumulativeFreq());
  ASSERT_EQ(codes.size(), 20000);
  std::set<char> seen;
  for (int i = 0; i < codes.size(); ++i) seen.insert(static_cast<char>('A' + codes[i]));
  for (char absent : std::string("BJOUXZ")) EXPECT_EQ(seen.count(absent), 0u) << absent;
  EXPECT_EQ(seen.size(), 20u);
}

TEST(Alphabet, RandomCodesByFrequencyEdges) {
  const Alphabet& a = AlphabetU26::a();
  NumVector<double> sums = a.cumulativeFreq();
  EXPECT_TRUE(a.randomIndepByFreq(-1, sums).isNull());
  EXPECT_TRUE(a.randomIndepByFreq(3, NumVector<double>(20, 1.0)).isNull());
  EXPECT_TRUE(a.randomIndepByFreq(3, NumVector<double>()).isNull());
  // All weight on one code: only that code, also at either end.
  for (int only : {0, 11, 25}) {
    NumVector<double> one(26, 0.0);
    for (int k = only; k < 26; ++k) one.setAt(k, 1.0);
    NumVector<char> codes = a.randomIndepByFreq(200, one);
    for (int i = 0; i < codes.size(); ++i) ASSERT_EQ(codes[i], only);
  }
}

TEST(Alphabet, BinaryDescription) {
  for (const Alphabet* a : kAll) {
    OBinStream out;
    ASSERT_TRUE(a->describeBinary(&out));
    ASSERT_EQ(out.length(), 1);
    EXPECT_EQ(out.data()[0], a->type);
    IBinStream in(out);
    EXPECT_EQ(Alphabet::findByDescriptionBinary(&in), a);
  }
  const char seven = 7;
  IBinStream in(&seven, 1);
  EXPECT_EQ(Alphabet::findByDescriptionBinary(&in), &AlphabetU26::a());
  IBinStream empty(&seven, 0);
  EXPECT_EQ(Alphabet::findByDescriptionBinary(&empty), nullptr);
}

}  // namespace alphabet_test
