// Tests of the Sequence value: construction and sharing, codes from text,
// composition, pair counts and their names, one-hot codes and their names,
// weights, comparison, the edit distance against a full-matrix reference
// and the pair-count similarity; codes outside the alphabet are not
// counted.
#include "engine/sequence/align/sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/sparsevector.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "tests/engine/sequence/align/testsequence.h"

namespace sequence_test {

using testsequence::lettersOf;
using testsequence::sequenceOf;
using testsequence::str;

// Builds a code vector directly, without going through text, so that it can hold values no letter
// produces. Each int is narrowed to a char, so -1 becomes the byte 255.
NumVector<char> rawCodes(std::initializer_list<int> codes) {
  NumVector<char> v(static_cast<int>(codes.size()));
  int i = 0;
  for (int c : codes) v.setAt(i++, static_cast<char>(c));
  return v;
}

// The textbook full matrix, for comparison.
int referenceDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<int> > m(a.size() + 1, std::vector<int>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) m[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= b.size(); ++j) m[0][j] = static_cast<int>(j);
  // Rows run downwards and columns to the right, so the three neighbours a cell reads are already
  // final. For "A" against "B", m[1][1] is the least of 0 + 1, 1 + 1 and 1 + 1, which is 1.
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j)
      m[i][j] = std::min({m[i - 1][j - 1] + (a[i - 1] != b[j - 1]), m[i - 1][j] + 1, m[i][j - 1] + 1});
  return m[a.size()][b.size()];
}

TEST(Sequence, DefaultIsNullOverTheGenericAlphabet) {
  Sequence s;
  EXPECT_EQ(s.alphabet, &AlphabetU26::a());
  EXPECT_EQ(s.alphabet->size(), 26);
  EXPECT_TRUE(s.codes.isNull());
  EXPECT_TRUE(s.sites.isNull());
  EXPECT_TRUE(s.texts.isNull());
  EXPECT_EQ(s.length(), 0);
  EXPECT_TRUE(s.text(Sequence::TextName).isNull());
  EXPECT_EQ(s.countContent(), NumVector<int>(26, 0));
  EXPECT_EQ(s.bitCodes().size(), 0);
  EXPECT_FALSE(s.bitCodes().isNull());
}

TEST(Sequence, CopiesShareCodesSitesAndTexts) {
  Sequence s = sequenceOf("ACGT");
  s.addSite(testsequence::siteOver(0, 1));
  s.texts.append(KivString("P1"));
  Sequence c(s);
  EXPECT_EQ(c.codes.data(), s.codes.data());
  EXPECT_EQ(s.codes.refCount(), 2);
  EXPECT_EQ(s.sites.refCount(), 2);
  EXPECT_EQ(s.texts.refCount(), 2);
  Sequence d(&AlphabetAmino::a(), s.codes);
  EXPECT_EQ(d.alphabet, &AlphabetAmino::a());
  EXPECT_EQ(s.codes.refCount(), 3);
  d = Sequence();
  EXPECT_EQ(s.codes.refCount(), 2);
}

TEST(Sequence, FromStringAndAlphabetChanges) {
  Sequence s = sequenceOf("ac-gt 12 *x");
  EXPECT_EQ(lettersOf(s), "ACGTX");
  // The site and the text are set before the codes are replaced, to show that fromString touches
  // neither. The site then lies beyond the empty sequence; dropping it is a separate step,
  // removeIncorrectSites.
  s.addSite(testsequence::siteOver(0, 2));
  s.texts.append(KivString("name"));
  EXPECT_TRUE(s.fromString(KivString("--")));  // no letters: empty, not null
  EXPECT_EQ(s.length(), 0);
  EXPECT_FALSE(s.codes.isNull());
  EXPECT_EQ(s.sites.size(), 1);  // sites and texts stay
  EXPECT_EQ(str(s.text(Sequence::TextName)), "name");

  Sequence t = sequenceOf("MKV");
  t.setAlphabet(nullptr);
  EXPECT_EQ(t.alphabet, &AlphabetU26::a());
  t.setAlphabet(&AlphabetAmino::a());
  EXPECT_EQ(t.alphabet, &AlphabetAmino::a());
  EXPECT_EQ(lettersOf(t), "MKV");  // not re-encoded

  // Clearing leaves null codes, unlike fromString with no letters, which leaves empty ones; the
  // alphabet survives.
  t.clearSequenceData();
  EXPECT_TRUE(t.codes.isNull());
  EXPECT_TRUE(t.sites.isNull());
  EXPECT_TRUE(t.texts.isNull());
  EXPECT_EQ(t.alphabet, &AlphabetAmino::a());
}

TEST(Sequence, CountContent) {
  NumVector<int> n = sequenceOf("ABBAZ").countContent();
  ASSERT_EQ(n.size(), 26);
  EXPECT_EQ(n[0], 2);
  EXPECT_EQ(n[1], 2);
  EXPECT_EQ(n[25], 1);
  EXPECT_EQ(n[2], 0);
}

// A pair at distance d has d residues between its two letters and is counted at first * 26 +
// second, in a table of 26 * 26 = 676. In "AAA" the neighbours at 0, 1 and at 1, 2 are both AA,
// hence 2 at index 0.
TEST(Sequence, PairCounts) {
  NumVector<int> aaa = sequenceOf("AAA").pairCount(0);
  ASSERT_EQ(aaa.size(), 676);
  EXPECT_EQ(aaa[0], 2);
  EXPECT_EQ(sequenceOf("AAA").pairCount(5), NumVector<int>(676, 0));
  NumVector<int> gap = sequenceOf("ABCA").pairCount(1);  // A.C and B.A
  EXPECT_EQ(gap[0 * 26 + 2], 1);
  EXPECT_EQ(gap[1 * 26 + 0], 1);
  int total = 0;
  for (int i = 0; i < gap.size(); ++i) total += gap[i];
  EXPECT_EQ(total, 2);
  // A negative distance is refused with null, while a distance too long for the sequence, or a
  // null sequence, gives zeros.
  EXPECT_TRUE(sequenceOf("ABC").pairCount(-1).isNull());
  EXPECT_EQ(Sequence().pairCount(0), NumVector<int>(676, 0));
}

// The result joins one block of 676 counters per distance, so distances 0 to 3 give 4 * 676 =
// 2704, whatever the length of the sequence.
TEST(Sequence, PairCountRange) {
  SparseVector<int, int> v = sequenceOf("ABCA").pairCountRange(0, 3);
  EXPECT_EQ(v.dimension(), 2704);
  // d = 0: AB, BC, CA; d = 1: A.C, B.A; d = 2: A..A; only these are stored.
  ASSERT_EQ(v.count(), 6);
  // Stored indices start at 1, hence the final + 1, and rise through the vector. AB is at 0 * 26 +
  // 1 + 1 = 2, A.C at 676 + 2 + 1 = 679 and A..A at 1352 + 1 = 1353.
  EXPECT_EQ(v.indexAt(0), 0 * 26 + 1 + 1);
  EXPECT_EQ(v.indexAt(3), 676 + 0 * 26 + 2 + 1);
  EXPECT_EQ(v.indexAt(5), 2 * 676 + 0 + 1);
  for (int i = 0; i < v.count(); ++i) EXPECT_EQ(v.valueAt(i), 1);
  EXPECT_EQ(sequenceOf("AB").pairCountRange(2, 2).dimension(), 676);
  EXPECT_EQ(sequenceOf("AB").pairCountRange(2, 2).count(), 0);
  EXPECT_TRUE(sequenceOf("AB").pairCountRange(3, 2).isNull());
  EXPECT_TRUE(sequenceOf("AB").pairCountRange(-1, 2).isNull());
  EXPECT_TRUE(sequenceOf("AB").pairCountRange(0, 2147483647).isNull());  // dimension past int
}

// Counts are divided by the Euclidean norm over the whole range, so the squares of the results sum
// to 1: here 4/5 + 1/5.
TEST(Sequence, PairCountRangeNormalized) {
  SparseVector<int, double> v = sequenceOf("AAAB").pairCountRangeNormalized(0, 0);
  // AA twice, AB once: divided by sqrt(5).
  ASSERT_EQ(v.count(), 2);
  EXPECT_NEAR(v.valueAt(0), 2 / std::sqrt(5.0), 1e-12);
  EXPECT_NEAR(v.valueAt(1), 1 / std::sqrt(5.0), 1e-12);
  EXPECT_EQ(v.dimension(), 676);
  SparseVector<int, double> none = sequenceOf("A").pairCountRangeNormalized(0, 1);
  EXPECT_EQ(none.count(), 0);  // a zero norm leaves the vector unscaled
  EXPECT_EQ(none.dimension(), 1352);
  EXPECT_TRUE(sequenceOf("A").pairCountRangeNormalized(1, 0).isNull());
}

// 50,000 equal neighbours square to 2.5e9, past a 32-bit sum.
TEST(Sequence, PairCountRangeNormalizedSumsSquaresBeyondThirtyTwoBits) {
  Sequence s(&AlphabetU26::a(), NumVector<char>(50001, 0));
  SparseVector<int, double> v = s.pairCountRangeNormalized(0, 0);
  ASSERT_EQ(v.count(), 1);
  EXPECT_DOUBLE_EQ(v.valueAt(0), 1.0);
}

// Residue p with code c sets bit p * 26 + c, one bit in its block of 26. "ACB" has the codes 0, 2,
// 1 and sets bits 0, 28 and 53.
TEST(Sequence, BitCodesAndTheirNames) {
  KivBitSet bits = sequenceOf("ACB").bitCodes();
  ASSERT_EQ(bits.size(), 78);
  EXPECT_EQ(bits.weight(), 3);
  EXPECT_TRUE(bits[0]);
  EXPECT_TRUE(bits[26 + 2]);
  EXPECT_TRUE(bits[52 + 1]);

  const Alphabet* a = &AlphabetU26::a();
  // Names follow the bit order. The position counts from 1 and is padded with zeros to the width
  // of the largest one: two digits for 12, one for 5, three for 100. Index 311 is 11 * 26 + 25, so
  // position 12 and letter Z.
  KivStringVector twelve = Sequence::bitCodeNames(a, 12);
  ASSERT_EQ(twelve.size(), 312);
  EXPECT_EQ(str(twelve[0]), "01A");
  EXPECT_EQ(str(twelve[1]), "01B");
  EXPECT_EQ(str(twelve[25]), "01Z");
  EXPECT_EQ(str(twelve[26]), "02A");
  EXPECT_EQ(str(twelve[311]), "12Z");
  EXPECT_EQ(str(Sequence::bitCodeNames(a, 5)[0]), "1A");
  EXPECT_EQ(str(Sequence::bitCodeNames(a, 100)[0]), "001A");
  KivStringVector none = Sequence::bitCodeNames(a, 0);
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
  EXPECT_TRUE(Sequence::bitCodeNames(a, -1).isNull());
  EXPECT_TRUE(Sequence::bitCodeNames(nullptr, 3).isNull());
}

// The names follow the layout of pairCountRange, with d stars between the letters of a pair at
// distance d. Indices start at 0 here, so the name for a stored sparse index k is names[k - 1].
TEST(Sequence, PairCountRangeNames) {
  const Alphabet* a = &AlphabetAmino::a();
  KivStringVector names = Sequence::pairCountRangeNames(a, 0, 3);
  ASSERT_EQ(names.size(), 2704);
  EXPECT_EQ(str(names[0]), "AA");
  EXPECT_EQ(str(names[1]), "AB");
  EXPECT_EQ(str(names[2 * 676 + 0 * 26 + 22]), "A**W");
  EXPECT_EQ(str(names[2703]), "Z***Z");
  EXPECT_EQ(str(Sequence::pairCountRangeNames(a, 1, 1)[27]), "B*B");
  EXPECT_TRUE(Sequence::pairCountRangeNames(a, 2, 1).isNull());
  EXPECT_TRUE(Sequence::pairCountRangeNames(nullptr, 0, 0).isNull());
}

TEST(Sequence, WeightsAlong) {
  NumVector<double> w(26, 0.0);
  w.setAt(0, 1.5);
  w.setAt(2, -2.0);
  NumVector<double> along = sequenceOf("ACA").weightsAlong(w);
  ASSERT_EQ(along.size(), 3);
  EXPECT_EQ(along[0], 1.5);
  EXPECT_EQ(along[1], -2.0);
  EXPECT_EQ(along[2], 1.5);
  // The weight table is indexed by code and needs one entry per letter of the alphabet; 20 entries
  // for 26 letters are refused with null.
  EXPECT_TRUE(sequenceOf("ACA").weightsAlong(NumVector<double>(20, 1.0)).isNull());
  NumVector<double> none = Sequence().weightsAlong(w);
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
  NumVector<double> hydro =
      sequenceOf("IR", &AlphabetAmino::a()).weightsAlong(AlphabetAmino::a().properties[0]);
  EXPECT_EQ(hydro[0], 4.5);
  EXPECT_EQ(hydro[1], -4.5);
}

// Codes from outside (a record, the constructor) may lie beyond the
// alphabet: they index no counter.
TEST(Sequence, CodesOutsideTheAlphabetAreNotCounted) {
  // Of these only 0 and 1 lie in 0 to 25; 26 is the first code past the end, and -3 tries the
  // lower bound.
  Sequence s(&AlphabetU26::a(), rawCodes({0, 30, -3, 1, 26}));
  NumVector<int> n = s.countContent();
  int total = 0;
  for (int i = 0; i < n.size(); ++i) total += n[i];
  EXPECT_EQ(total, 2);
  EXPECT_EQ(s.bitCodes().weight(), 2);
  NumVector<int> pairs = s.pairCount(2);  // (0,1) only
  EXPECT_EQ(pairs[1], 1);
  // A code outside the alphabet weighs 0.0 but keeps its place, so index 3 of the result still
  // belongs to residue 3.
  NumVector<double> w = s.weightsAlong(NumVector<double>(26, 1.0));
  EXPECT_EQ(w[1], 0.0);
  EXPECT_EQ(w[3], 1.0);
}

// Length decides first, and the codes only between equal lengths, which is why "AC" comes after
// "B". A null and an empty sequence compare equal.
TEST(Sequence, CmpSequence) {
  struct Case {
    Sequence a, b;
    int sign;
  } cases[] = {
      {sequenceOf("AC"), sequenceOf("B"), 1},
      {sequenceOf("B"), sequenceOf("AC"), -1},
      {sequenceOf("AC"), sequenceOf("AB"), 1},
      {sequenceOf("AB"), sequenceOf("AC"), -1},
      {sequenceOf("AC"), sequenceOf("AC"), 0},
      {Sequence(), Sequence(), 0},
      {Sequence(), sequenceOf(""), 0},
      // Unsigned bytes: code -1 is 255.
      {Sequence(&AlphabetU26::a(), rawCodes({-1})), sequenceOf("Z"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lettersOf(c.a) + " " + lettersOf(c.b));
    int r = Sequence::cmpSequence(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  // For different lengths the result is the difference in length, 3 - 1 = 2.
  EXPECT_EQ(Sequence::cmpSequence(sequenceOf("ACG"), sequenceOf("A")), 2);
}

TEST(Sequence, EditDistance) {
  struct Case {
    const char *a, *b;
    int distance;
  } cases[] = {
      {"FLAW", "LAWN", 2}, {"", "ABC", 3}, {"ABC", "", 3},   {"", "", 0},
      {"KITTEN", "SITTING", 3}, {"AAAA", "AAAA", 0}, {"A", "B", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Sequence::distanceAlignedMismatch(sequenceOf(c.a), sequenceOf(c.b)), c.distance)
        << c.a << " " << c.b;
  EXPECT_EQ(Sequence::distanceAlignedMismatch(Sequence(), sequenceOf("ABC")), 3);
}

// Changing lengths between calls, long against short.
TEST(Sequence, EditDistanceMatchesTheFullMatrix) {
  std::mt19937 random(7);
  const int lengths[][2] = {{40, 3}, {3, 40}, {17, 17}, {60, 55}, {1, 30}, {25, 0}};
  for (const auto& l : lengths) {
    std::string a, b;
    // Drawing from four letters makes chance matches frequent, so matches, substitutions and gaps
    // all compete for the minimum.
    for (int i = 0; i < l[0]; ++i) a += static_cast<char>('A' + random() % 4);
    for (int i = 0; i < l[1]; ++i) b += static_cast<char>('A' + random() % 4);
    EXPECT_EQ(Sequence::distanceAlignedMismatch(sequenceOf(a.c_str()), sequenceOf(b.c_str())),
              referenceDistance(a, b))
        << a << " " << b;
  }
  // The answer follows without a matrix: both B of "BAB" match, its A is replaced, and 200,000 - 3
  // letters are left over, which makes 199,997 + 1.
  Sequence longOne(&AlphabetU26::a(), NumVector<char>(200000, 1));
  EXPECT_EQ(Sequence::distanceAlignedMismatch(longOne, sequenceOf("BAB")), 199998);
}

TEST(Sequence, FastSimilarity) {
  // AAB with itself: AA and AB at d = 0, A.B at d = 1.
  EXPECT_EQ(Sequence::fastSimilarity(sequenceOf("AAB"), sequenceOf("AAB")), 3.0);
  EXPECT_EQ(Sequence::fastSimilarity(sequenceOf("AAB"), sequenceOf("CC")), 0.0);
  // 70,000 neighbour pairs squared pass 32 bits.
  Sequence s(&AlphabetU26::a(), NumVector<char>(70001, 0));
  // The similarity sums the products of equal pairs' counts over distances 0 to 3. With N = 70,000
  // the counts are N, N - 1, N - 2 and N - 3, whose squares add up to 4 * N * N - 12 * N + 14.
  EXPECT_EQ(Sequence::fastSimilarity(s, s), 4.0 * 70000.0 * 70000.0 - 12.0 * 70000.0 + 14.0);
}

}  // namespace sequence_test
