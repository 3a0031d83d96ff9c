// Wildcard patterns as database queries: the chance score of patterns
// against the shell's background frequencies, the searched form of a
// query, the first match and hit of a pattern in one entry, and the pattern
// scan over databases the test writer makes from swsmall.fasta
// (emboss-test) and globins45.fa (hmmer-examples), and from small entries.
#include "engine/sequence/analysis/dbpattern.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence/analysis/dbscan.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/analysis/dbscanfixture.h"

namespace dbpattern_test {

using seqdbwriter::Entry;

using dbscanfixture::realEntries;

class DbPatternTest : public dbscanfixture::ScanTest {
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
  REQUIRE_REAL_ENTRIES();
  std::vector<size_t> found, holding;
  for (size_t i = 0; i < realEntries().size(); i++) {
    const std::string& r = realEntries()[i].residues;
    size_t at = r.find("HGKKV");
    if (at != std::string::npos) holding.push_back(i);
    int start = -1, matched = -1;
    int k = dbpnCompare("HGKKV*", 5, r.c_str(), static_cast<int>(r.size()), 0, &start, &matched);
    ASSERT_GE(k, 0) << realEntries()[i].id;
    if (k == 1) {
      found.push_back(i);
      EXPECT_EQ(static_cast<size_t>(start), at) << realEntries()[i].id;
      EXPECT_EQ(matched, 5) << realEntries()[i].id;
    }
  }
  EXPECT_EQ(found, holding);
  EXPECT_EQ(found.size(), 29u);
}

// ---- the pattern scan over databases

// One pattern query of a scan: its record, searched text and length.
struct Query {
  S_VAANY record{};
  std::vector<char> searched;
  int length = 0;
};

class DbPatternScanTest : public DbPatternTest {
protected:
  // The database of the entries, read as letters as the pattern search
  // reads it: codes to the alphabet's letters, the separator to 0, any
  // other byte to X.
  void database(const std::vector<Entry>& es) {
    DbPatternTest::database(es);
    if (HasFatalFailure()) return;
    std::memset(aa_btoa, 'X', sizeof aa_btoa);
    aa_btoa[0] = 0;
    for (int k = 0; db->alphabet[k]; k++) aa_btoa[k + 1] = static_cast<unsigned char>(db->alphabet[k]);
  }
  // The queries for the patterns as the user writes them, named pat1,
  // pat2, ...; invalid ones get their pn_len (-1).
  void patterns(const std::vector<const char*>& ps) {
    queries.assign(ps.size(), Query());
    records.clear();
    texts.clear();
    lengths.clear();
    for (size_t i = 0; i < ps.size(); i++) {
      Query& q = queries[i];
      std::snprintf(q.record.name, sizeof q.record.name, "pat%zu", i + 1);
      q.searched.assign(std::strlen(ps[i]) + 2, 0);
      q.length = dbpnSearched(ps[i], q.searched.data());
    }
    for (Query& q : queries) {
      records.push_back(&q.record);
      texts.push_back(q.searched.data());
      lengths.push_back(q.length);
    }
    seli = records.data();
    pafida_se1 = texts.data();
    pafida_l1 = lengths.data();
    pafida_nse = static_cast<int>(queries.size());
  }
  // Runs the scan with a new list of capacity records, the entry threshold
  // and the margin.
  int scan(int capacity = 50, float threshold = 0, int margin = 0) {
    dbhitsFree();
    nnhits = 0;
    list(capacity, threshold);
    marginFiDa = margin;
    return ScanTest::scan(pafidapn);
  }
  // The hits as "query:entry:MI-MX:subsequence" in list order.
  std::vector<std::string> found() const {
    std::vector<std::string> v;
    for (int k = 0; k < nnhits; k++) {
      const S_DBHIT& h = hits[k];
      v.push_back(std::string(h.query->name) + ":" + std::to_string(h.entry) + ":" + std::to_string(h.MI) + "-" +
                  std::to_string(h.MX) + ":" + (h.subsequence ? h.subsequence : "(none)"));
    }
    return v;
  }
  std::vector<Query> queries;
  std::vector<char*> texts;
};


TEST_F(DbPatternScanTest, HgkkvFindsTheEntriesHoldingItBestFirst) {
  REQUIRE_REAL_ENTRIES();
  database(realEntries());
  patterns({"HGKKV"});
  ASSERT_EQ(scan(), 1) << said;
  // The entries holding it and their pP, best first (shorter entries).
  const double score = pn_probability("HGKKV");
  std::vector<std::pair<float, int>> want;
  for (size_t i = 0; i < realEntries().size(); i++) {
    const std::string& r = realEntries()[i].residues;
    if (r.find("HGKKV") != std::string::npos)
      want.push_back({static_cast<float>(static_cast<float>(score) - std::log10(double(r.size()))), int(i)});
  }
  ASSERT_EQ(want.size(), 29u);
  ASSERT_EQ(nnhits, 29);
  std::vector<int> got;
  for (int k = 0; k < nnhits; k++) {
    const S_DBHIT& h = hits[k];
    const std::string& r = realEntries()[static_cast<size_t>(h.entry)].residues;
    got.push_back(h.entry);
    EXPECT_STREQ(h.subsequence, "HGKKV");
    EXPECT_EQ(static_cast<size_t>(h.MI), r.find("HGKKV") + 1);
    EXPECT_EQ(h.MX, h.MI + 4);
    EXPECT_EQ(h.query, seli[0]);
    if (k > 0) {
      EXPECT_GE(hits[k - 1].pP, h.pP);
    }
  }
  std::vector<int> holding;
  for (auto& w : want) holding.push_back(w.second);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, holding);
  // A shorter list keeps the best; its last record is the threshold.
  std::sort(want.begin(), want.end(), [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
    return a.first > b.first;
  });
  for (int capacity : {5, 1}) {
    ASSERT_EQ(scan(capacity), 1) << said;
    ASSERT_EQ(nnhits, capacity);
    for (int k = 0; k < capacity; k++) EXPECT_FLOAT_EQ(hits[k].pP, want[static_cast<size_t>(k)].first) << k;
  }
}

TEST_F(DbPatternScanTest, ThresholdsEndsAndShortEntries) {
  const std::string w50 = std::string(20, 'G') + "W" + std::string(29, 'G');
  database(dbscanfixture::entriesOf({w50, std::string(13, 'A'), "GGGGGGGGABC", "GGGGGGGGGABC", "ABCGGGGGGGGGGG"}));
  patterns({"W", "A", "ABC$", "ABC"});
  ASSERT_EQ(scan(), 1) << said;
  // ABC: 4.0103 - log10(12 or 14); A in 12 letters: 0.0259; W in 50: 0.1367.
  // The 11 letters of entry 2 are never searched; A in 13 or 14 is below 0.
  EXPECT_EQ(found(), (std::vector<std::string>{"pat4:3:10-12:ABC", "pat3:3:10-12:ABC", "pat4:4:1-3:ABC",
                                               "pat1:0:21-21:W", "pat2:3:10-10:A"}));
  EXPECT_NEAR(hits[3].pP, 0.1367, 5e-5);
  EXPECT_NEAR(hits[4].pP, 0.0259, 5e-5);
  // Above a higher threshold only the ABC hits are left.
  ASSERT_EQ(scan(50, 2.0f), 1) << said;
  EXPECT_EQ(nnhits, 3);
}

TEST_F(DbPatternScanTest, LetterCaseFollowsTheSetting) {
  REQUIRE_REAL_ENTRIES();
  database(realEntries());
  patterns({"hgKKV"});
  setLogical("l_caseSensitivity", 0);
  ASSERT_EQ(scan(), 1) << said;
  EXPECT_EQ(nnhits, 29);
  setLogical("l_caseSensitivity", 1);
  ASSERT_EQ(scan(), 1) << said;
  EXPECT_EQ(nnhits, 0);
}

TEST_F(DbPatternScanTest, MarginsStayInsideTheEntry) {
  database(dbscanfixture::entriesOf({"GGWGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGAA"}));
  patterns({"W"});
  struct Case {
    int margin;
    const char* hit;
  } cases[] = {
      {0, "pat1:0:3-3:W"},
      {1, "pat1:0:2-4:GWG"},
      {4, "pat1:0:1-7:GGWGGGG"},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(scan(50, 0, k.margin), 1) << said;
    EXPECT_EQ(found(), std::vector<std::string>{k.hit}) << k.margin;
  }
  ASSERT_EQ(scan(50, 0, 999999), 1) << said;
  ASSERT_EQ(nnhits, 1);
  EXPECT_EQ(hits[0].MI, 1);
  EXPECT_EQ(hits[0].MX, 50);
  EXPECT_EQ(std::strlen(hits[0].subsequence), 50u);
}

TEST_F(DbPatternScanTest, InvalidAndEmptyPatternsAreSkipped) {
  REQUIRE_REAL_ENTRIES();
  database(realEntries());
  // A malformed class, a pattern of no fixed length, and a query whose
  // text was never made: the valid one still finds its hits.
  patterns({"[HG", "*", "HGKKV", "W"});
  texts[3] = nullptr;
  lengths[3] = 1;
  ASSERT_EQ(scan(), 1) << said;
  EXPECT_EQ(nnhits, 29);
  for (int k = 0; k < nnhits; k++) EXPECT_EQ(hits[k].query, seli[2]);
}

TEST_F(DbPatternScanTest, APatternTheMatcherRejectsIsReportedOnceAndDropped) {
  REQUIRE_REAL_ENTRIES();
  database(realEntries());
  // Its fixed length is 1, but the matcher finds no class before the ']'.
  patterns({"A]\\{0\\}", "HGKKV"});
  ASSERT_EQ(lengths[0], 1);
  ASSERT_EQ(scan(), 1) << said;
  size_t first = said.find("[3185]");
  ASSERT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("[3185]", first + 1), std::string::npos) << said;
  EXPECT_EQ(nnhits, 29);
}

TEST_F(DbPatternScanTest, EveryFirstMatchIsTheMatchersOwn) {
  REQUIRE_REAL_ENTRIES();
  database(realEntries());
  // Patterns the scan compiles and patterns it leaves to the matcher
  // (variable and zero counts, a star before a repeat), with letter case
  // both ways; a threshold no match misses keeps every first match.
  const std::vector<const char*> ps = {"H[GA]K\\{2\\}V", "C*C", "[DE]\\{2\\}?K", "^M?\\{3\\}L", "W$",
                                       "G\\{1,2\\}H",  "A\\{0\\}W", "P*P\\{2\\}", "[!ACDEFGHIKLMNPQRSTVWY]", "kk?y"};
  for (int ci = 0; ci <= 1; ci++) {
    patterns(ps);
    setLogical("l_caseSensitivity", !ci);
    ASSERT_EQ(scan(5000, -1e9f), 1) << said;
    std::vector<std::string> want;
    for (size_t q = 0; q < queries.size(); q++)
      for (size_t i = 0; i < realEntries().size(); i++) {
        const std::string& r = realEntries()[i].residues;
        int start = -1, matched = -1;
        int k = dbpnCompare(queries[q].searched.data(), queries[q].length, r.c_str(), static_cast<int>(r.size()),
                            ci, &start, &matched);
        ASSERT_GE(k, 0) << ps[q];
        if (k == 1)
          want.push_back(std::string(queries[q].record.name) + ":" + std::to_string(i) + ":" +
                         std::to_string(start + 1) + "-" + std::to_string(start + matched) + ":" +
                         r.substr(static_cast<size_t>(start), static_cast<size_t>(matched)));
      }
    std::vector<std::string> got = found();
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "ci " << ci;
    EXPECT_GT(want.size(), 200u);
  }
}

TEST_F(DbPatternScanTest, APatternTooCostlyForTheMatcherIsStillReportedAsTooComplex) {
  // 500 occurrences of a ten-letter class before a W at each of 20,000
  // starts: more steps than the matcher allows, which it says once.
  database(dbscanfixture::entriesOf({std::string(20000, 'A'), "GGGGGHGKKVGGGG"}));
  patterns({"[AAAAAAAAAA]\\{500\\}W", "HGKKV"});
  ASSERT_EQ(scan(50, -99), 1) << said;
  size_t first = said.find("[3183]");
  ASSERT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("[3183]", first + 1), std::string::npos) << said;
  EXPECT_EQ(found(), std::vector<std::string>{"pat2:1:6-10:HGKKV"});
}

TEST_F(DbPatternScanTest, NewHitsAreEchoedWithTheScoreColumns) {
  const std::string w50 = std::string(20, 'G') + "W" + std::string(29, 'G');
  const std::string w40 = std::string(39, 'G') + "W";
  database(dbscanfixture::entriesOf({w50, std::string(50, 'G'), w40}));
  patterns({"W"});
  setLogical("l_info", 1);
  sh->isTerminal = 1;
  ASSERT_EQ(scan(), 1) << said;
  // The heading with the first hit; W in 40 letters (pP 0.2336) then ranks first.
  EXPECT_EQ(said,
            "\r#> NA1          NU2       QMI   QMX    MI    MX  LMIN    LN     H      Ident  SC      pP   Rank \n"
            "pat1            0           1     1    21    21     1  0.000  0.020  100.0    0.14    0.14 1\n"
            "\rpat1            2           1     1    40    40     1  0.000  0.025  100.0    0.23    0.23 1\n");
}

}  // namespace dbpattern_test
