// Wildcard patterns as database queries: the chance score of patterns
// against the shell's background frequencies, the searched form of a
// query, and the first match of a pattern in one entry, also over the
// entries of swsmall.fasta (emboss-test) and globins45.fa (hmmer-examples).
#include "engine/sequence/dbpattern.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/sequence/profscan.h"
#include "engine/shell/vkshell.h"
#include "tests/engine/sequence/seqdbwriter.h"
#include "tests/engine/testshell.h"

namespace dbpattern_test {

using seqdbwriter::Entry;

// swsmall's and globins45's entries, read once.
const std::vector<Entry>& entries() {
  static std::vector<Entry> all = [] {
    std::vector<Entry> a = seqdbwriter::readFasta(seqdbwriter::kSwsmall);
    std::vector<Entry> b = seqdbwriter::readFasta(seqdbwriter::kGlobins);
    if (a.empty() || b.empty()) return std::vector<Entry>();
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }();
  return all;
}

#define REQUIRE_ENTRIES()                                                                                    \
  ASSERT_EQ(access(seqdbwriter::kSwsmall, R_OK), 0) << seqdbwriter::kSwsmall << " is missing: install "     \
                                                    << seqdbwriter::kSwsmallPackage;                         \
  ASSERT_EQ(access(seqdbwriter::kGlobins, R_OK), 0) << seqdbwriter::kGlobins << " is missing: install "     \
                                                    << seqdbwriter::kGlobinsPackage;                         \
  ASSERT_EQ(entries().size(), 188u)

class DbPatternTest : public testshell::ShellOutputTest {
protected:
  // The first match of pattern (as the user writes it) in entry: start and
  // matched length, or the comparison's result when it is not 1.
  std::string first(const char* pattern, const std::string& entry, int ci = 0) {
    std::vector<char> searched(std::strlen(pattern) + 2);
    int length = dbpnSearched(pattern, searched.data());
    if (length < 0) return "invalid";
    int start = -7, matched = -7;
    int r = dbpnCompare(searched.data(), length, entry.c_str(), static_cast<int>(entry.size()), ci, &start,
                        &matched);
    if (r != 1) return std::to_string(r);
    return std::to_string(start) + "+" + std::to_string(matched);
  }
};

// ---- pn_probability

TEST_F(DbPatternTest, ProbabilityOfLettersClassesAndRepeats) {
  const double c = -std::log10(0.0255), w = -std::log10(0.0146);
  struct Case {
    const char* pattern;
    double score;
  } cases[] = {
      {"W", 1.8356},
      {"A", 1.1051},
      {"[DE]", 0.9165},
      {"[!DE]", -std::log10(1 - 0.1212)},
      {"[A-C]", -std::log10(0.0785 + 0.0488 + 0.0255)},  // B lies between the ends
      {"[C-A]", -std::log10(0.0255 + 0.0785)},           // nothing lies between
      {"[JO]", -999},
      {"[JO]W", -999 + w},
      {"J", -999},  // a letter that never occurs scores like a class that never does
      {"[A-Z]", 0},  // chances above 1 count as 1
      {"[!A-Z]", -999},
      {"C\\{3\\}", 3 * c},
      {"C\\{3,5\\}", 3 * c},
      {"C\\{1\\}", c},
      {"C\\{0,2\\}", c},
      {"C*", c},
      {"C?W", c + w},
      {"C?\\{4\\}W", c + w},  // a wildcard's repeat adds nothing
      {"[DE]\\{2\\}", 2 * 0.9165},
      {"C\\{3", 3 * c},         // a repeat left open ends the pattern
      {"C\\{2\\}W", 2 * c + w},  // the text after the repeat is read on
      {"CW\\", c + w},
      {"c[DEw]w1.", 0.9165},  // lower case, digits and points count nothing
      {"W]", w},        // a ']' outside a class counts nothing
      {"", 0},
  };
  for (const Case& k : cases) EXPECT_NEAR(pn_probability(k.pattern), k.score, 5e-5) << k.pattern;
}

TEST_F(DbPatternTest, ProbabilityFollowsTheShellsFrequencies) {
  sh->fqaa['W' - 'A'] = 0.1f;
  EXPECT_NEAR(pn_probability("W"), 1.0, 1e-6);
  sh->fqaa['W' - 'A'] = 0;
  EXPECT_EQ(pn_probability("W"), -999);
}

TEST_F(DbPatternTest, ProbabilityOfAHugeRepeatStaysFinite) {
  double s = pn_probability("C\\{99999999999999999999999\\}");
  EXPECT_TRUE(std::isfinite(s));
  EXPECT_GT(s, 1e8);
}

// ---- the searched form

TEST_F(DbPatternTest, SearchedFormAndFixedLength) {
  struct Case {
    const char* pattern;
    const char* searched;
    int length;
  } cases[] = {
      {"ABC", "ABC*", 3},       {"ABC$", "ABC", 3},         {"AB*", "AB*", 2},
      {"^A?C", "^A?C*", 3},     {"C\\{3\\}", "C\\{3\\}*", 3}, {"[DE]K", "[DE]K*", 2},
      {"[DE", "", -1},          {"C\\{3", "", -1},
  };
  for (const Case& k : cases) {
    char searched[32];
    EXPECT_EQ(dbpnSearched(k.pattern, searched), k.length) << k.pattern;
    EXPECT_STREQ(searched, k.searched) << k.pattern;
  }
}

// ---- the comparison of one pattern with one entry

TEST_F(DbPatternTest, FirstMatchInAnEntry) {
  struct Case {
    const char* pattern;
    const char* entry;
    const char* found;
  } cases[] = {
      {"ABC", "XXXXXXABCXXABC", "6+3"},   // the first of two
      {"ABC$", "XXXXXXABCXXABC", "11+3"},  // only at the end
      {"ABC$", "XXXXXXABCXXABCX", "0"},
      {"ABC*", "ABCXXXXXXXXX", "0+3"},
      {"^ABC", "XABCXXXXXXXX", "0"},
      {"^XAB", "XABCXXXXXXXX", "0+3"},
      {"A?C", "XXXXXXXXXAWC", "9+3"},      // ends on the last letter
      {"A?CW", "XXXXXXXXXAWC", "0"},       // would run past the end
      {"H[GA]K\\{2\\}V", "XXXXHAKKVXXX", "4+5"},
      {"[!X]", "XXXXXXXXXXXW", "11+1"},
      {"W", "XXXXXXXXXXW", "0"},            // 11 letters are never searched
      {"W", "XXXXXXXXXXXW", "11+1"},        // 12 are
      {"A*W", "AXXXXXXXXXXW", "0+12"},      // an inner star runs to the W
      {"abc", "XXXXXXABCXXX", "0"},         // letter case counts
  };
  for (const Case& k : cases) EXPECT_EQ(first(k.pattern, k.entry), k.found) << k.pattern << " in " << k.entry;
  EXPECT_EQ(first("abc", "XXXXXXABCXXX", 1), "6+3");
  EXPECT_EQ(first("AbC$", "XXXXXXABCXXABC", 1), "11+3");
}

TEST_F(DbPatternTest, AMatcherErrorIsReportedNotAMatch) {
  int start = -7, matched = -7;
  testing::internal::CaptureStderr();
  EXPECT_EQ(dbpnCompare("ABC*", -1, "XXXXXXABCXXX", 12, 0, &start, &matched), -1);
  std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(said.find("[3181]"), std::string::npos) << said;
  EXPECT_EQ(start, -7);
}

// ---- the hit of one pattern in one entry

// pattern's hit in entry with margin and threshold: the record's fields as
// text, or the result when it is not 1.
std::string hitOf(const char* pattern, const std::string& entry, int margin, double threshold) {
  char searched[64];
  int length = dbpnSearched(pattern, searched);
  S_DBHIT h{};
  int r = dbpnHit(searched, length, static_cast<float>(pn_probability(pattern)), entry.c_str(),
                  static_cast<int>(entry.size()), 0, margin, threshold, &h);
  if (r != 1) return std::to_string(r);
  char b[160];
  std::snprintf(b, sizeof b, "%d %d %d %d %d %.1f %.4f %.4f %.4f %.4f", h.QMI, h.QMX, h.MI, h.MX, h.LMIN,
                h.Ident, h.SC, h.pP, h.H, h.LN);
  return b;
}

TEST_F(DbPatternTest, HitRecordOfAPattern) {
  const std::string fifty = std::string(20, 'G') + "W" + std::string(29, 'G');
  const std::string thirteen(13, 'A'), twelve(12, 'A');
  const std::string wide = std::string(10, 'G') + "HAKKV" + std::string(10, 'G');
  struct Case {
    const char* pattern;
    const std::string& entry;
    int margin;
    double threshold;
    const char* hit;
  } cases[] = {
      // W: 1.8356 - log10(50) = 0.1367, the match at 21 covers 1/50
      {"W", fifty, 0, 0, "1 1 21 21 1 100.0 0.1367 0.1367 0.0200 0.0000"},
      {"W", fifty, 0, 0.1366, "1 1 21 21 1 100.0 0.1367 0.1367 0.0200 0.0000"},
      {"W", fifty, 0, 0.1367f, "0"},  // strictly above the threshold
      {"A", thirteen, 0, 0, "0"},     // 1.1051 - log10(13) < 0
      {"A", twelve, 0, 0, "1 1 1 1 1 100.0 0.0259 0.0259 0.0833 0.0000"},
      {"W", fifty, 5, 0, "1 1 16 26 1 100.0 0.1367 0.1367 0.0200 0.0000"},
      {"H[GA]K\\{2\\}V", wide, 3, -9, "1 5 8 18 5 100.0 4.8202 4.8202 0.2000 0.5000"},
      {"H[GA]K\\{2\\}V", wide, 999999, -9, "1 5 1 25 5 100.0 4.8202 4.8202 0.2000 0.5000"},
      {"GGGGGGGGGGGGGGGGGGGGGG*", wide, 0, -99, "0"},  // longer than the entry
  };
  for (const Case& k : cases)
    EXPECT_EQ(hitOf(k.pattern, k.entry, k.margin, k.threshold), k.hit) << k.pattern << " margin " << k.margin;
}

TEST_F(DbPatternTest, HgkkvIsFoundInTheEntriesHoldingIt) {
  REQUIRE_ENTRIES();
  std::vector<size_t> found, holding;
  for (size_t i = 0; i < entries().size(); i++) {
    const std::string& r = entries()[i].residues;
    size_t at = r.find("HGKKV");
    if (at != std::string::npos) holding.push_back(i);
    int start = -1, matched = -1;
    int k = dbpnCompare("HGKKV*", 5, r.c_str(), static_cast<int>(r.size()), 0, &start, &matched);
    ASSERT_GE(k, 0) << entries()[i].id;
    if (k == 1) {
      found.push_back(i);
      EXPECT_EQ(static_cast<size_t>(start), at) << entries()[i].id;
      EXPECT_EQ(matched, 5) << entries()[i].id;
    }
  }
  EXPECT_EQ(found, holding);
  EXPECT_EQ(found.size(), 29u);
}

}  // namespace dbpattern_test
