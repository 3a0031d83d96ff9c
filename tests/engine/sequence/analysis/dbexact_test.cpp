// The exact and near-exact subsequence scan on databases the test writer
// makes: placements and overhangs on small entries, the order by query
// record, the echo of new hits, and stretches of the 188 entries of
// swsmall.fasta (emboss-test) and globins45.fa (hmmer-examples) found
// where a plain text search finds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/sequence/analysis/dbscan.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/analysis/dbscanfixture.h"

namespace dbexact_test {

using dbscanfixture::entriesOf;
using dbscanfixture::realEntries;

// Sets up a whole scan in one call for the tests on small entries. The longer tests call the same
// steps themselves because they change something between them.
class ExactScanTest : public dbscanfixture::ScanTest {
protected:
  // Scans the entries for the queries with d differences allowed.
  int find(const std::vector<std::string>& entries, const std::vector<std::string>& letters, int d) {
    // The list and the scan work on what is already in place, so database and queries come first.
    // The allowed distance is the global nmutatFiDa, which must be set before scan reads it.
    database(entriesOf(entries));
    queries(letters);
    list();
    nmutatFiDa = d;
    return scan(pafidaex);
  }
};

// Each case has one query and one entry, so at most one hit, the best placement, is expected.
TEST_F(ExactScanTest, PlacementsAndOverhangs) {
  const struct {
    const char* what;
    const char* query;
    const char* entry;
    int d;
    // Positions count from 1 in the entry. Ident is the number of identical letters over the
    // shorter length: ABCD on XBCD gives 3 of 4, or 75, and ABC inside ZABCZ gives 3 of 3, or 100,
    // with the two hanging query letters used up as differences.
    int MI, MX;  // MI 0: no hit
    float Ident;
  } cases[] = {
      {"first exact occurrence", "ABC", "XABCABC", 0, 2, 4, 100},
      {"exact at the end", "ABC", "KKKKABC", 0, 5, 7, 100},
      {"no exact occurrence", "ABD", "XABCABC", 0, 0, 0, 0},
      {"query longer than the entry, exact", "ABCD", "ABC", 0, 0, 0, 0},
      {"full placement with one difference", "ABCD", "XBCD", 1, 1, 4, 75},
      {"overhang over the start", "ABCD", "BCDXXXX", 1, 1, 3, 75},
      {"overhang over the end", "ABCD", "XXXXABC", 1, 5, 7, 75},
      {"end overhang replaces an equal start overhang", "ABCD", "BCDKKABC", 1, 6, 8, 75},
      {"full placements come before overhangs", "ABCD", "BCDAXCD", 1, 4, 7, 75},
      {"an exact full placement ends the search", "ABCD", "ABCDXABCD", 2, 1, 4, 100},
      {"two differences, none allowed", "ABCD", "AKCK", 1, 0, 0, 0},
      {"entry inside the query", "ZABCZ", "ABC", 2, 1, 3, 100},
      {"entry hangs over the query's start", "ABCDE", "XABC", 3, 2, 4, 75},
      {"query longer than entry plus distance", "ABCDE", "ABC", 1, 0, 0, 0},
      {"an empty entry aligns nothing", "AB", "", 2, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(find({c.entry}, {c.query}, c.d), 1);
    EXPECT_EQ(said, "");
    if (!c.MI) {
      EXPECT_EQ(nnhits, 0);
      continue;
    }
    ASSERT_EQ(nnhits, 1);
    const S_DBHIT& h = hits[0];
    int lq = static_cast<int>(std::strlen(c.query)), len = static_cast<int>(std::strlen(c.entry));
    EXPECT_EQ(h.query, records[0]);
    EXPECT_EQ(h.entry, 0);
    EXPECT_EQ(h.QMI, 1);
    // The whole query is reported even where a part of it hangs over the entry's end; MI and MX
    // alone show the part that was covered.
    EXPECT_EQ(h.QMX, lq);
    EXPECT_EQ(h.MI, c.MI);
    EXPECT_EQ(h.MX, c.MX);
    EXPECT_EQ(h.LMIN, std::min(lq, len));
    EXPECT_FLOAT_EQ(h.Ident, c.Ident);
    // H is the covered share of the entry and LN the ratio of the logarithms of both lengths. For
    // ABC in XABCABC they are 3/7 = 0.429 and ln 3 / ln 7 = 0.565.
    EXPECT_FLOAT_EQ(h.H, static_cast<float>(c.MX - c.MI + 1) / static_cast<float>(len));
    EXPECT_FLOAT_EQ(h.LN, static_cast<float>(std::log(lq) / std::log(len)));
    // This scan computes no probability, score or aligned text, so these fields must stay zero or
    // null.
    EXPECT_EQ(h.pP, 0);
    EXPECT_EQ(h.SC, 0);
    EXPECT_EQ(h.subsequence, nullptr);
    dbhitsFree();
  }
}

// ABCE differs from the entry ABCD in one letter and has identity 75, ABCD has 100. The weaker hit
// must still come first, since q1 precedes q2 in the store.
TEST_F(ExactScanTest, HitsSortByTheQueryRecordsStoreOrderWhateverTheirIdentity) {
  database(entriesOf({"KKKK", "ABCD", "MMMM"}));
  queries({"ABCE", "ABCD"});
  // The loop meets q2 (identity 100) first; q1 comes first in the store.
  std::swap(records[0], records[1]);
  std::swap(codePointers[0], codePointers[1]);
  std::swap(lengths[0], lengths[1]);
  list();
  nmutatFiDa = 1;
  EXPECT_EQ(scan(pafidaex), 1);
  ASSERT_EQ(nnhits, 2);
  EXPECT_STREQ(hits[0].query->name, "q1");
  EXPECT_FLOAT_EQ(hits[0].Ident, 75);
  EXPECT_STREQ(hits[1].query->name, "q2");
  EXPECT_FLOAT_EQ(hits[1].Ident, 100);
  EXPECT_EQ(hits[0].entry, 1);
  EXPECT_EQ(hits[1].entry, 1);
}

TEST_F(ExactScanTest, NewHitsAreEchoedOnATerminal) {
  setLogical("l_info", 1);
  setLogical("l_warn", 1);
  // The echo depends on this flag. It is cleared right after the scan, before anything else is
  // printed.
  sh->isTerminal = 1;
  // The first entry holds ABC twice, but one line is expected for it, at 2 to 4, because the first
  // exact occurrence is the one reported.
  EXPECT_EQ(find({"XABCABC", "KKKK", "ABC"}, {"ABC"}, 0), 1);
  sh->isTerminal = 0;
  EXPECT_EQ(said,
            "\r#> NA1          NU2       QMI   QMX    MI    MX  LMIN    LN     H      Ident \n"
            "q1              0           1     3     2     4     3  0.565  0.429   100.0\n"
            "\rq1              2           1     3     1     3     3  1.000  1.000   100.0\n"
            "\r Searching : 2 hits         ... done!                      \n");
}

TEST_F(ExactScanTest, RealStretchesAreFoundWhereATextSearchFindsThem) {
  REQUIRE_REAL_ENTRIES();
  const std::vector<seqdbwriter::Entry>& all = realEntries();
  // Three stretches are cut from the middle, the start and the end of entries. The last query is
  // one letter longer than its source entry, so that entry cannot contain it.
  std::vector<std::string> letters = {all[50].residues.substr(10, 20), all[120].residues.substr(0, 15),
                                      all[187].residues.substr(all[187].residues.size() - 12), "HHHHHHHHHHHH",
                                      all[3].residues + "W"};
  std::set<std::tuple<int, int, int>> want;
  for (size_t q = 0; q < letters.size(); q++)
    for (size_t j = 0; j < all.size(); j++) {
      // find returns the first occurrence, the same one the scan reports. It counts from 0, hence
      // the 1 added for MI.
      size_t p = all[j].residues.find(letters[q]);
      if (p != std::string::npos) want.insert({static_cast<int>(q), static_cast<int>(j), static_cast<int>(p) + 1});
    }
  // Guards against an empty comparison: each of the three stretches occurs at least in the entry
  // it was cut from.
  EXPECT_GE(want.size(), 3u);
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "own layout" : "formatdb layout");
    database(all, own);
    queries(letters);
    list(500);
    EXPECT_EQ(scan(pafidaex), 1);
    EXPECT_EQ(said, "");
    std::set<std::tuple<int, int, int>> got;
    for (int k = 0; k < nnhits; k++) {
      // A hit points to its query record, so the query's number is found by searching the pointer
      // in records.
      int q = static_cast<int>(std::find(records.begin(), records.end(), hits[k].query) - records.begin());
      got.insert({q, hits[k].entry, hits[k].MI});
      EXPECT_EQ(hits[k].MX - hits[k].MI + 1, static_cast<int>(letters[q].size()));
      if (k > 0) {
        // The sets below ignore order, so the order of the hits is checked here, neighbour by
        // neighbour, with the comparison function itself.
        EXPECT_LE(cehi1(&hits[k - 1], &hits[k]), 0) << k;
      }
    }
    EXPECT_EQ(got, want);
  }
}

TEST_F(ExactScanTest, ARealStretchWithTwoChangesIsFoundWithDistanceTwo) {
  REQUIRE_REAL_ENTRIES();
  const std::vector<seqdbwriter::Entry>& all = realEntries();
  std::string query = all[60].residues.substr(20, 25);
  // W replaces the letter, or C where W already stands, so both positions really change and the
  // distance is exactly 2.
  for (size_t at : {size_t(3), size_t(17)}) query[at] = query[at] == 'W' ? 'C' : 'W';
  database(all);
  queries({query});
  list(500);
  const struct {
    int d;
    bool found;
  } cases[] = {{0, false}, {1, false}, {2, true}, {5, true}};
  for (const auto& c : cases) {
    nmutatFiDa = c.d;
    // The hits of the previous distance are released and the count reset, so each scan starts with
    // an empty list.
    dbhitsFree();
    nnhits = 0;
    EXPECT_EQ(scan(pafidaex), 1);
    const S_DBHIT* h = nullptr;
    // Other entries may also match at a larger distance, so just the entry the stretch was cut
    // from is examined.
    for (int k = 0; k < nnhits; k++)
      if (hits[k].entry == 60) h = &hits[k];
    ASSERT_EQ(h != nullptr, c.found) << c.d;
    if (!h) continue;
    // Offset 20 with 25 letters is positions 21 to 45, and 23 of 25 identical letters give 92. A
    // distance of 5 must find the same placement as 2.
    EXPECT_EQ(h->MI, 21) << c.d;
    EXPECT_EQ(h->MX, 45) << c.d;
    EXPECT_FLOAT_EQ(h->Ident, 92) << c.d;
  }
}

}  // namespace dbexact_test
