// Tests of the fragment comparison: chain scores of hand-made texts (the
// diagonal threshold, letters without word entries, bytes above 'Z'), the
// column maps of chains with every kind of gap between fragments, the
// failure messages, the alignment record of two shell sequences, the
// nearest member of a group, and random bytes checked against the map
// invariants.
#include "engine/sequence/align/wordcmp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/sequence/align/seqdistance.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testshell.h"

namespace wordcmp_test {

namespace ev = exprvalues;

class WordCompareTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    ev::freeSequenceTexts();
    ShellOutputTest::TearDown();
  }
  // What the call reported on either error channel.
  template <class F>
  std::string reportOf(F f) {
    std::string said = testshell::errorsOf(f);
    return said + testshell::drain(err) + testshell::drain(out);
  }
};

// Columns as "i:j" pairs, "-" for a gap.
std::string mapText(const int* m1, const int* m2, int width) {
  std::string t;
  for (int k = 0; k < width; k++) {
    if (k) t += ' ';
    t += (m1[k] < 0 ? "-" : std::to_string(m1[k])) + ":" + (m2[k] < 0 ? "-" : std::to_string(m2[k]));
  }
  return t;
}

// "a:a b:b ..." for the paired columns from..to.
std::string diagonal(int from1, int from2, int n) {
  std::string t;
  for (int k = 0; k < n; k++) {
    if (k) t += ' ';
    t += std::to_string(from1 + k) + ":" + std::to_string(from2 + k);
  }
  return t;
}

const char kTen[] = "ABCDEFGHIJ";
const char kOther[] = "MNOPQRSTUV";

TEST_F(WordCompareTest, ChainScores) {
  std::string w100(89, 'W'), y100(89, 'Y');
  struct {
    std::string a, b;
    float want;
    const char* why;
  } cases[] = {
      {kTen, kOther, 2.0f, "no common letter"},
      {kTen, kTen, 10, "ten identical letters on the main diagonal"},
      {"A", "A", 2.0f, "one pair never exceeds the threshold of 2"},
      {"AB", "AB", 2.0f, "two pairs do not either"},
      {"ABQR", "ABWY", 2.0f, "two identical pairs on a diagonal are not enough"},
      {"ABCQ", "ABCW", 3, "three are"},
      {"", kTen, 2.0f, "empty first text"},
      {kTen, "", 2.0f, "empty second text"},
      // 100 x 100: the threshold is 10, so 11 pairs on a diagonal are needed.
      {std::string("ABCDEFGHIJK") + w100, std::string("ABCDEFGHIJK") + y100, 11, "11 pairs over a threshold of 10"},
      {std::string("ABCDEFGHIJ") + w100 + "W", std::string("ABCDEFGHIJ") + y100 + "Y", 2.0f, "10 pairs are not"},
      // Gap symbols, digits and blanks have no word entry but keep their
      // positions.
      {"A-B-C-D", "A-B-C-D", 4, "gap symbols are not matched"},
      {"1234 567", "1234 567", 2.0f, "digits and blanks are not letters"},
      // Letters above 'Z', lower case and bytes read unsigned, count as X.
      {"abcd", "XXXX", 4, "lower case is X"},
      {"abcd", "ABCD", 2.0f, "lower case is not its capital"},
      {"\xC1\xC2\xC3", "XXX", 3, "high bytes are X, not skipped as negative"},
      // A second block two residues further on the first text: the change
      // of diagonal costs 2 (10 - 2 + 1 for its first pair, then 9 more).
      {std::string(kTen) + "KL" + kOther, std::string(kTen) + kOther, 17, "diagonal change"},
      // A sparse diagonal (5 pairs, threshold 10) five from a dense one is
      // searched with it: 11, then 9 to 13; six away it is not.
      {"ABCDEFGHIJK" + std::string(5, 'W') + "LMNOP" + std::string(79, 'W'), "ABCDEFGHIJKLMNOP" + std::string(84, 'Y'), 13,
       "a sparse diagonal five from a dense one"},
      {"ABCDEFGHIJK" + std::string(6, 'W') + "LMNOP" + std::string(78, 'W'), "ABCDEFGHIJKLMNOP" + std::string(84, 'Y'), 11,
       "a sparse diagonal six from a dense one"},
  };
  for (const auto& t : cases) {
    float score = -1;
    int count = 7;
    EXPECT_EQ(WL_di(t.a.c_str(), t.b.c_str(), &score, &count), 1) << t.why;
    EXPECT_FLOAT_EQ(score, t.want) << t.why;
    EXPECT_EQ(count, 0) << t.why;
  }
  float score = -1;
  int count = 7;
  EXPECT_EQ(WL_di(nullptr, kTen, &score, &count), 1);
  EXPECT_FLOAT_EQ(score, 2.0f);
}

TEST_F(WordCompareTest, ColumnMaps) {
  std::string ten(kTen), other(kOther);
  struct {
    std::string a, b;
    std::string want;
    const char* why;
  } cases[] = {
      {ten, ten, diagonal(0, 0, 10), "identical texts: ten paired columns"},
      {"WWWW" + ten, ten, diagonal(4, 0, 10), "a leading unmatched stretch is left out"},
      {ten + "WWWW", "YY" + ten + "YYY", diagonal(0, 2, 10), "unmatched ends of both texts are left out"},
      {ten + "KL" + other, ten + other, diagonal(0, 0, 10) + " 10:- 11:- " + diagonal(12, 10, 10),
       "first-text residues between the fragments"},
      {ten + other, ten + "KL" + other, diagonal(0, 0, 10) + " -:10 -:11 " + diagonal(10, 12, 10),
       "second-text residues between the fragments"},
      {ten + "WX" + other, ten + "KL" + other, diagonal(0, 0, 22), "equal stretches are paired"},
      // One first-text residue against three: none paired before the two
      // second-text residues, one after.
      {ten + "K" + other, ten + "WXY" + other, diagonal(0, 0, 10) + " -:10 -:11 10:12 " + diagonal(11, 13, 10),
       "fewer in the first text"},
      // Four against two: one paired, two first-text residues, one paired.
      {ten + "WXYZ" + other, ten + "KL" + other,
       diagonal(0, 0, 10) + " 10:10 11:- 12:- 13:11 " + diagonal(14, 12, 10), "fewer in the second text"},
      // Two chains of 5 on either side of the main diagonal, then a block on
      // it: of the equal predecessors the newer (the second-made chain) is
      // taken.
      {ten + "KLMNOPQ", "FGHIJABCDE" + std::string("KLMNOPQ"),
       diagonal(5, 0, 5) + " -:5 -:6 -:7 -:8 -:9 " + diagonal(10, 10, 7), "equal scores: the newest first"},
  };
  for (const auto& t : cases) {
    int* maps[2] = {nullptr, nullptr};
    int width = -1;
    std::string said = reportOf([&] { EXPECT_EQ(WL_al(t.a.c_str(), t.b.c_str(), maps, &width), 1) << t.why; });
    EXPECT_EQ(said, "") << t.why;
    if (!maps[0]) continue;
    EXPECT_EQ(mapText(maps[0], maps[1], width), t.want) << t.why;
  }
}

TEST_F(WordCompareTest, Refusals) {
  int* maps[2] = {nullptr, nullptr};
  int width = -1;
  struct {
    const char *a, *b, *message;
  } cases[] = {
      {kTen, kOther, "[504] no best fragment found"},
      {"AB", "AB", "[504] no best fragment found"},
      {"", kTen, "[501] sequence has zero length"},
      {kTen, "", "[501] sequence has zero length"},
      {nullptr, kTen, "[501] sequence has zero length"},
  };
  for (const auto& t : cases) {
    std::string said = reportOf([&] { EXPECT_EQ(WL_al(t.a, t.b, maps, &width), 0) << t.message; });
    EXPECT_NE(said.find(t.message), std::string::npos) << said;
    EXPECT_EQ(width, -1);
  }
  // The scratch must hold 5 x (len1 + len2) integers: 400 bytes here.
  char* kept = sh->scratchTop;
  char line[] = "compare a b";
  char* keptLine = sh->rawLine;
  sh->rawLine = line;
  sh->scratchTop = sh->scratch + sh->BufferSpace - 392;
  std::string said = reportOf([&] { EXPECT_EQ(WL_al(kTen, kTen, maps, &width), 0); });
  EXPECT_NE(said.find("[502] out of buffer space in compare a b"), std::string::npos) << said;
  sh->scratchTop = sh->scratch + sh->BufferSpace - 400;
  said = reportOf([&] { EXPECT_EQ(WL_al(kTen, kTen, maps, &width), 1); });
  EXPECT_EQ(said, "");
  EXPECT_EQ(width, 10);
  sh->scratchTop = kept;
  sh->rawLine = keptLine;
  // A user interrupt stops the chaining before the first row: no alignment,
  // and the score of the fragments made so far (none).
  sh->userInterrupt = 1;
  width = -1;
  EXPECT_EQ(WL_al(kTen, kTen, maps, &width), 0);
  EXPECT_EQ(width, -1);
  float score = -1;
  int count = -1;
  EXPECT_EQ(WL_di(kTen, kTen, &score, &count), 1);
  EXPECT_FLOAT_EQ(score, 2.0f);
  sh->userInterrupt = 0;
}

TEST_F(WordCompareTest, AlignmentRecordOfTwoSequences) {
  std::string ten(kTen), other(kOther);
  S_VASE* a = ev::sequence("a", (ten + "WX" + other).c_str());
  S_VASE* b = ev::sequence("b", (ten + "KL" + other).c_str());
  S_VAAL* al = nullptr;
  ASSERT_EQ(WL_al_pp(a, b, &al), 1);
  ASSERT_NE(al, nullptr);
  EXPECT_TRUE(isbfcm(al));
  ASSERT_EQ(al->nseq, 2);
  EXPECT_EQ(al->se[0], a);
  EXPECT_EQ(al->se[1], b);
  ASSERT_EQ(al->length, 22);
  EXPECT_EQ(mapText(al->al[0], al->al[1], al->length), diagonal(0, 0, 22));
  // 20 of 22 paired residues identical.
  ASSERT_NE(al->m1, nullptr);
  EXPECT_FLOAT_EQ(al->m1[0][1], dayhoff_di(2 / 22.f));
  EXPECT_FLOAT_EQ(al->m1[1][0], al->m1[0][1]);
  EXPECT_FLOAT_EQ(al->m1[0][0], 0);

  // Nothing in common: WL_al's refusal, no record.
  S_VASE* c = ev::sequence("c", kOther);
  S_VASE* d = ev::sequence("d", kTen);
  S_VAAL* none = nullptr;
  std::string said = reportOf([&] { EXPECT_EQ(WL_al_pp(c, d, &none), 0); });
  EXPECT_NE(said.find("[504] no best fragment found"), std::string::npos) << said;
  EXPECT_EQ(none, nullptr);

  // A fragment expression is a scratch record: refused on either side.
  S_VASE* fragment = mkbfse(10);
  ASSERT_NE(fragment, nullptr);
  memcpy(fragment->se, kTen, 10);
  for (int side = 0; side < 2; side++) {
    said = reportOf([&] { EXPECT_EQ(side ? WL_al_pp(d, fragment, &none) : WL_al_pp(fragment, d, &none), 0); });
    EXPECT_NE(said.find("[655] can not create alignment for sequence fragments"), std::string::npos) << said;
    EXPECT_EQ(none, nullptr);
  }
}

TEST_F(WordCompareTest, NearestMember) {
  S_VASE* query = ev::sequence("q", kTen);
  S_VASE* same1 = ev::sequence("s1", kTen);
  S_VASE* same2 = ev::sequence("s2", kTen);
  S_VASE* far = ev::sequence("f", kOther);
  S_VASE* half = ev::sequence("h", "ABCDEWWWWW");
  S_VASE* one = ev::sequence("o", "A");
  S_VASE* empty = ev::sequence("e", "");
  struct {
    std::vector<S_VASE*> members;
    int want;
    const char* why;
  } cases[] = {
      {{far, same1, same2}, 1, "the first of equal distances"},
      {{far, half, same2}, 2, "0 beats 0.5"},
      {{far, half}, 1, "5 of 10 beats no fragment (1 - 2/10)"},
      {{far}, 0, "a single member"},
      {{same1, far}, 0, "the first member itself"},
      {{empty, far}, 1, "a member without residues has nothing in common"},
      // No fragment scores 2.0: over one residue that is a distance of -1.
      {{same1, one}, 1, "the no-fragment score over a one-letter member"},
  };
  int n = 0;
  for (const auto& t : cases) {
    std::vector<std::vector<int>> rows(t.members.size(), std::vector<int>{-1});
    S_VAAL* group = ev::alignment(("g" + std::to_string(n++)).c_str(), t.members, rows);
    EXPECT_EQ(nearest_pse(group, query, 0), t.want) << t.why;
  }
  S_VAAL* nobody = mkbfal(0);
  ASSERT_NE(nobody, nullptr);
  EXPECT_EQ(nearest_pse(nobody, query, 0), 0);
}

// Name and residues of each entry of a FASTA file.
std::vector<std::pair<std::string, std::string>> readFasta(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '>')
      entries.push_back({line.substr(1, line.find(' ') == std::string::npos ? std::string::npos : line.find(' ') - 1), ""});
    else if (!entries.empty())
      for (char c : line)
        if (c >= 'A' && c <= 'Z') entries.back().second += c;
  }
  return entries;
}

// The globins: each sequence chains with itself over its whole length and
// is its own nearest member; the nearest other member of a myoglobin is a
// myoglobin; two myoglobins of equal length without indels pair on the
// main diagonal from their first to their last shared residue.
TEST_F(WordCompareTest, Globins) {
  const std::string path = "/usr/share/doc/hmmer/examples/tutorial/globins45.fa";
  auto entries = readFasta(path);
  ASSERT_EQ(entries.size(), 45u) << path << " missing: install hmmer-examples";
  std::vector<S_VASE*> members;
  for (const auto& e : entries) members.push_back(ev::sequence(e.first.c_str(), e.second.c_str()));
  std::vector<std::vector<int>> rows(members.size(), std::vector<int>{-1});
  S_VAAL* group = ev::alignment("globins", members, rows);
  for (size_t k = 0; k < members.size(); k++) {
    float score = 0;
    int count = -1;
    ASSERT_EQ(WL_di(members[k]->se, members[k]->se, &score, &count), 1);
    EXPECT_FLOAT_EQ(score, static_cast<float>(members[k]->length)) << entries[k].first;
    EXPECT_EQ(nearest_pse(group, members[k], 0), static_cast<int>(k)) << entries[k].first;
  }
  for (size_t k = 0; k < members.size(); k++) {
    if (entries[k].first.compare(0, 4, "MYG_")) continue;
    std::vector<S_VASE*> others(members);
    others.erase(others.begin() + static_cast<long>(k));
    S_VAAL* rest = ev::alignment(("rest" + std::to_string(k)).c_str(), others,
                                 std::vector<std::vector<int>>(others.size(), std::vector<int>{-1}));
    size_t nearest = static_cast<size_t>(nearest_pse(rest, members[k], 0));
    const std::string& name = entries[nearest < k ? nearest : nearest + 1].first;
    EXPECT_EQ(name.compare(0, 4, "MYG_"), 0) << entries[k].first << " nearest " << name;
  }
  ASSERT_EQ(entries[0].first, "MYG_ESCGI");
  ASSERT_EQ(entries[1].first, "MYG_HORSE");
  ASSERT_EQ(members[0]->length, members[1]->length);
  int* maps[2] = {nullptr, nullptr};
  int width = 0;
  ASSERT_EQ(WL_al(members[0]->se, members[1]->se, maps, &width), 1);
  // V against G first; both end in FQG.
  EXPECT_EQ(mapText(maps[0], maps[1], width), diagonal(1, 1, members[0]->length - 1));
}

// Random bytes, mostly from a small alphabet so that fragments exist: no
// crash, WL_di succeeds, and every WL_al map holds each position at most
// once in increasing order, no empty column, and starts and ends with a
// pair of the same word entry.
TEST_F(WordCompareTest, RandomBytes) {
  std::mt19937 rng(20261221);
  auto text = [&](int n) {
    std::string t;
    bool small = rng() % 4 != 0;
    for (int k = 0; k < n; k++)
      t += small ? "ACGT-a"[rng() % 6] : static_cast<char>(1 + rng() % 255);
    return t;
  };
  auto entry = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u > 'Z' ? 'X' : u;
  };
  int aligned = 0;
  for (int round = 0; round < 1500; round++) {
    std::string a = text(static_cast<int>(rng() % 90)), b = text(static_cast<int>(rng() % 90));
    float score = -1;
    int count = -1;
    ASSERT_EQ(WL_di(a.c_str(), b.c_str(), &score, &count), 1) << round;
    EXPECT_TRUE(score >= 1) << round;
    int* maps[2] = {nullptr, nullptr};
    int width = 0;
    char* top = sh->scratchTop;
    int ok = 0;
    reportOf([&] { ok = WL_al(a.c_str(), b.c_str(), maps, &width); });
    if (!ok) {
      // Without a fragment WL_di has nothing either.
      EXPECT_FLOAT_EQ(score, 2.0f) << round;
      continue;
    }
    aligned++;
    ASSERT_GE(width, 1);
    ASSERT_LE(width, static_cast<int>(a.size() + b.size()));
    int last1 = -1, last2 = -1;
    for (int k = 0; k < width; k++) {
      int p = maps[0][k], q = maps[1][k];
      EXPECT_FALSE(p < 0 && q < 0) << round << " column " << k;
      if (p >= 0) {
        if (last1 >= 0) {
          EXPECT_EQ(p, last1 + 1) << round;
        }
        ASSERT_LT(p, static_cast<int>(a.size()));
        last1 = p;
      }
      if (q >= 0) {
        if (last2 >= 0) {
          EXPECT_EQ(q, last2 + 1) << round;
        }
        ASSERT_LT(q, static_cast<int>(b.size()));
        last2 = q;
      }
    }
    for (int k : {0, width - 1}) {
      ASSERT_TRUE(maps[0][k] >= 0 && maps[1][k] >= 0) << round;
      EXPECT_EQ(entry(a[maps[0][k]]), entry(b[maps[1][k]])) << round;
      EXPECT_GE(static_cast<unsigned char>(a[maps[0][k]]), 'A') << round;
    }
    bfree(top);
  }
  EXPECT_GT(aligned, 300);
}

}  // namespace wordcmp_test
