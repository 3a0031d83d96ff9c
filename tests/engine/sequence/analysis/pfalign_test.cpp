// Tests of the generalized-profile alignment on small profiles built here:
// the best score and its early stop at the cut-off, the disjoint
// alignments around the protected region, insert paths with the restart
// row after a match, the illegal alignment that deletes the region, the
// one-residue sequence and the floor of the combined begin and end scores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sequence/analysis/pfalign.h"
#include "engine/sequence/analysis/pfprofile.h"
#include "tests/engine/sequence/align/allocwatch.h"
#include "tests/engine/testscript.h"

namespace pfalign_test {

using pf::kImpossible;

const char kAlphabet[] = "ACDEFGHIKLMNPQRSTVWY";

// A profile of the reader's defaults with one match position per motif
// letter: +10 for that letter, -10 for any other, deletion -10. Begin and
// end are free at every insert position (local in both), transitions the
// defaults (M to M and D to D only, no insertion path).
S_PFPROF motifProfile(const std::string& motif, int n1, int n2) {
  S_PFPROF p{};
  p.abc[0] = '-';
  p.nabc = static_cast<int>(sizeof kAlphabet - 1);
  for (int j = 0; j < p.nabc; j++) p.abc[j + 1] = kAlphabet[j];
  p.length = static_cast<int>(motif.size());
  p.disjoint = pf::PROTECT;
  p.n1 = n1;
  p.n2 = n2;
  const size_t w = static_cast<size_t>(p.length) + 1;
  p.ins.assign(w * pf::kInsertScores, 0);
  p.mat.assign(w * pf::kMatchScores, 0);
  for (int k = 0; k <= p.length; k++) {
    int32_t* s = p.insertAt(k);
    for (int idx : {pf::BI, pf::BD, pf::BE, pf::MI, pf::MD, pf::IM, pf::ID, pf::IE, pf::DM, pf::DI, pf::DE})
      s[idx] = kImpossible;
  }
  for (int k = 1; k <= p.length; k++) {
    int32_t* m = p.matchAt(k);
    for (int c = 0; c <= p.nabc; c++) m[c] = p.abc[c] == motif[k - 1] ? 10 : -10;
    m[pf::D] = -10;
  }
  return p;
}

// Codes seq[1 .. n] of the letters in the profile's alphabet.
std::vector<int> codes(const S_PFPROF& p, const std::string& text) {
  std::vector<int> seq(1, 0);
  for (char c : text) {
    int code = 0;
    for (int j = 1; j <= p.nabc; j++)
      if (p.abc[j] == c) code = j;
    seq.push_back(code);
  }
  return seq;
}

// The profile with the PROTECT begin and end limits the scan applies.
void protect(S_PFPROF& p) {
  for (int k = p.n2; k <= p.length; k++) p.insertAt(k)[pf::B0] = p.insertAt(k)[pf::B1] = kImpossible;
  for (int k = 0; k < p.n1; k++) p.insertAt(k)[pf::E0] = p.insertAt(k)[pf::E1] = kImpossible;
}

struct Found {
  std::vector<S_PFALI> list;
  int irc = 0;
};

// Every field of every alignment of the list.
std::string fieldsOf(const std::vector<S_PFALI>& list) {
  std::string s;
  for (const S_PFALI& a : list)
    s += std::to_string(a.score) + ":" + std::to_string(a.first) + "," + std::to_string(a.pin) + "," +
         std::to_string(a.pout) + "," + std::to_string(a.last) + " ";
  return s;
}

class PfalignTest : public testscript::ScriptTest {
protected:
  int best(const S_PFPROF& p, const std::string& text, int cutoff, int unique) {
    std::vector<int32_t> comb(static_cast<size_t>(p.length + 1) * pf::kCombined);
    pfcomb(&p, comb.data());
    std::vector<int> seq = codes(p, text);
    const int n = static_cast<int>(text.size());
    const int score = xali1_(&p, comb.data(), seq.data(), n, cutoff, unique);
    // The rows as the scan lays them out give the same score.
    S_PFROWS rows;
    pfrows(&p, comb.data(), &rows);
    EXPECT_EQ(xali1_(&p, comb.data(), rows, seq.data(), n, cutoff, unique), score) << text;
    return score;
  }
  Found all(const S_PFPROF& p, const std::string& text, int cutoff) {
    std::vector<int32_t> comb(static_cast<size_t>(p.length + 1) * pf::kCombined);
    pfcomb(&p, comb.data());
    std::vector<int> seq = codes(p, text);
    Found f;
    f.list.resize(pf::kMaxAlignments);
    int n = 0;
    printed = shown([&] {
      xalip_(&p, comb.data(), seq.data(), static_cast<int>(text.size()), cutoff, f.list.data(), &n, &f.irc);
      return 1;
    });
    f.list.resize(static_cast<size_t>(n));
    // The laid-out rows give the same alignments and messages.
    S_PFROWS rows;
    pfrows(&p, comb.data(), &rows);
    Found laid;
    laid.list.resize(pf::kMaxAlignments);
    int m = 0;
    const std::string message = shown([&] {
      xalip_(&p, comb.data(), &rows, seq.data(), static_cast<int>(text.size()), cutoff, laid.list.data(), &m,
             &laid.irc);
      return 1;
    });
    laid.list.resize(static_cast<size_t>(m));
    EXPECT_EQ(message, printed) << text;
    EXPECT_EQ(laid.irc, f.irc) << text;
    EXPECT_EQ(fieldsOf(laid.list), fieldsOf(f.list)) << text;
    return f;
  }
};

std::string bounds(const Found& f) {
  std::string s;
  for (const S_PFALI& a : f.list)
    s += std::to_string(a.score) + ":" + std::to_string(a.first) + "-" + std::to_string(a.last) + " ";
  return s;
}

// Every field of every alignment: "score:first,pin,pout,last ".
std::string fields(const Found& f) {
  std::string s;
  for (const S_PFALI& a : f.list)
    s += std::to_string(a.score) + ":" + std::to_string(a.first) + "," + std::to_string(a.pin) + "," +
         std::to_string(a.pout) + "," + std::to_string(a.last) + " ";
  return s;
}

// WC with the protected region at the W and the gap between W and C open:
// M to I and I to M free, each inserted residue -1.
S_PFPROF gappedProfile() {
  S_PFPROF p = motifProfile("WC", 1, 1);
  protect(p);
  int32_t* gap = p.insertAt(1);
  for (int c = 0; c <= p.nabc; c++) gap[c] = -1;
  gap[pf::MI] = gap[pf::IM] = 0;
  return p;
}

TEST_F(PfalignTest, SearchAfterAMatchStartsAtTheRestartRow) {
  // The checkpoints fall on every row (L / 2 = 1). W1 with four residues
  // inserted reaches C6 for 16, but at residue 3 the W there takes over
  // every state (10 against 8), so the rows from 3 on hold no path from
  // residue 1: at the checkpoint of row 5 the restart row becomes 2 (the
  // earliest first residue recorded at row 4 was 3). The first match,
  // W3..C6 (18), is final at residue 11 where the W there leaves no path
  // that entered the region at 3; residue 3 is marked and the search goes
  // on from row 2, so the path from W1, which W3 no longer beats, is not
  // reported; W11..C14 is. Searching again from row 0 would add 16:1-6.
  S_PFPROF p = gappedProfile();
  p.insertAt(2)[pf::MM] = kImpossible;  // nothing follows the C: the last states are all begins
  Found f = all(p, "WAWAACAAAAWAAC", 16);
  EXPECT_EQ(f.irc, 0);
  EXPECT_EQ(fields(f), "18:3,3,3,6 18:11,11,11,14 ");
  EXPECT_EQ(printed, "");
}

TEST_F(PfalignTest, AMatchFromTheStartRowEndsItsRegionAtItsFirstResidue) {
  // A second match whose W is the first residue after the start row: its
  // region is that one residue. From row 0 (WWAAC) and from the restart
  // row 1 (AWWAAC: the W at 2 was beaten by the W at 3 until the first
  // match marked residue 3).
  S_PFPROF p = gappedProfile();
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"WWAAC", "18:2,2,2,5 17:1,1,1,5 "},
      {"AWWAAC", "18:3,3,3,6 17:2,2,2,6 "},
  };
  for (const auto& c : cases) {
    Found f = all(p, c.text, 15);
    EXPECT_EQ(f.irc, 0) << c.text;
    EXPECT_EQ(fields(f), c.expected) << c.text;
    EXPECT_EQ(printed, "") << c.text;
  }
}

TEST_F(PfalignTest, AlignmentDeletingTheWholeRegionIsIllegal) {
  // WH with the region at the H: W, then H deleted for free and the end
  // right after it scores 10, aligning no residue inside the region (it
  // would enter at 3 and leave at 2).
  S_PFPROF p = motifProfile("WH", 2, 2);
  protect(p);
  p.insertAt(1)[pf::MD] = 0;
  p.matchAt(2)[pf::D] = 0;
  p.insertAt(2)[pf::DE] = 0;
  Found f = all(p, "AWA", 10);
  EXPECT_EQ(f.irc, 1);
  EXPECT_EQ(printed, "Error: Illegal alignment found - no list produced.\n");
  EXPECT_EQ(fields(f), "10:2,3,2,2 ");
}

TEST_F(PfalignTest, BestScoreIsTheWholeMotifAndStopsEarlyAtTheCutOff) {
  S_PFPROF p = motifProfile("WCHW", 1, 4);
  protect(p);
  EXPECT_EQ(best(p, "AAWCHWAA", 0, 1), 40);
  EXPECT_EQ(best(p, "AAAAAAAA", 0, 1), -10);  // an alignment holds at least one residue
  // A partial motif early and the whole one late: the unique pass reads
  // every row, the cut-off pass stops at the first row reaching it.
  EXPECT_EQ(best(p, "WCHAAAAAWCHW", 0, 1), 40);
  EXPECT_EQ(best(p, "WCHAAAAAWCHW", 20, 0), 20);
}

TEST_F(PfalignTest, OneBelowTheCutOffGivesNothingAndEqualGivesOne) {
  S_PFPROF p = motifProfile("WCHW", 1, 4);
  protect(p);
  const struct {
    int cutoff;
    const char* expected;
  } cases[] = {{41, ""}, {40, "40:3-6 "}};
  for (const auto& c : cases) {
    Found f = all(p, "AAWCHWAA", c.cutoff);
    EXPECT_EQ(f.irc, 0);
    EXPECT_EQ(bounds(f), c.expected) << c.cutoff;
    EXPECT_EQ(printed, "");
  }
}

TEST_F(PfalignTest, TwoMotifsFarApartGiveTwoAlignmentsInTheOrderFound) {
  S_PFPROF p = motifProfile("WCHW", 1, 4);
  protect(p);
  const std::string text = "WCHW" + std::string(30, 'A') + "WCHW";
  Found f = all(p, text, 40);
  EXPECT_EQ(f.irc, 0);
  EXPECT_EQ(bounds(f), "40:1-4 40:35-38 ");
  for (const S_PFALI& a : f.list) {
    EXPECT_EQ(a.pin, a.first);
    EXPECT_EQ(a.pout, a.last);
  }
}

TEST_F(PfalignTest, OverlapInsideTheProtectedRegionGivesOneAlignment) {
  // WCHWCHW holds WCHW at 1-4 and at 4-7, sharing residue 4.
  const struct {
    int n1, n2;
    const char* expected;
  } cases[] = {
      {1, 4, "40:1-4 "},          // the shared W lies in both protected stretches
      {2, 3, "40:1-4 40:4-7 "},   // only CH is protected: the W may be shared
  };
  for (const auto& c : cases) {
    S_PFPROF p = motifProfile("WCHW", c.n1, c.n2);
    protect(p);
    Found f = all(p, "WCHWCHW", 40);
    EXPECT_EQ(f.irc, 0);
    EXPECT_EQ(bounds(f), c.expected) << c.n1 << "-" << c.n2;
  }
}

TEST_F(PfalignTest, ProtectedRegionReportsItsFirstAndLastResidue) {
  // Region CH (positions 2 .. 3) of the motif found at residues 5 .. 8.
  S_PFPROF p = motifProfile("WCHW", 2, 3);
  protect(p);
  Found f = all(p, "AAAAWCHWAAAA", 40);
  ASSERT_EQ(f.list.size(), 1u);
  const S_PFALI& a = f.list[0];
  EXPECT_EQ(a.first, 5);
  EXPECT_EQ(a.pin, 6);
  EXPECT_EQ(a.pout, 7);
  EXPECT_EQ(a.last, 8);
}

TEST_F(PfalignTest, ProtectLimitsKeepAlignmentsOffTheRegionOut) {
  // Under PROTECT an alignment begins before N2 and ends at N1 or later:
  // WCH alone misses a region at position 4, CHW one at position 1; the
  // open profile takes either for 30.
  const struct {
    int n1, n2;
    const char* text;
    int protectedBest;
  } cases[] = {
      {4, 4, "WCHA", 20},
      {1, 1, "ACHW", 20},
  };
  for (const auto& c : cases) {
    S_PFPROF open = motifProfile("WCHW", c.n1, c.n2);
    EXPECT_EQ(best(open, c.text, 0, 1), 30) << c.text;
    S_PFPROF p = motifProfile("WCHW", c.n1, c.n2);
    protect(p);
    EXPECT_EQ(best(p, c.text, 0, 1), c.protectedBest) << c.text;
  }
}

TEST_F(PfalignTest, OneResidueUsesOnlyTheStartRowAndTheEndExits) {
  S_PFPROF p = motifProfile("W", 1, 1);
  protect(p);
  EXPECT_EQ(best(p, "W", 0, 1), 10);
  EXPECT_EQ(best(p, "A", 0, 1), -10);
  EXPECT_EQ(bounds(all(p, "W", 10)), "10:1-1 ");
  EXPECT_EQ(bounds(all(p, "A", -9)), "");
  // The end after the last residue takes E0, not E1.
  p.insertAt(1)[pf::E0] = -3;
  EXPECT_EQ(best(p, "W", 0, 1), 7);
}

TEST_F(PfalignTest, BeginBeforeTheFirstResidueTakesB0) {
  S_PFPROF p = motifProfile("WCHW", 1, 4);
  protect(p);
  p.insertAt(0)[pf::B0] = -7;  // begin before residue 1
  p.insertAt(0)[pf::B1] = -2;  // begin inside the sequence
  EXPECT_EQ(best(p, "WCHWA", 0, 1), 33);
  EXPECT_EQ(best(p, "AWCHW", 0, 1), 38);
  EXPECT_EQ(bounds(all(p, "AWCHW", 38)), "38:2-5 ");
}

TEST_F(PfalignTest, CombinedScoresAreRaisedToTheFloor) {
  S_PFPROF p = motifProfile("WC", 1, 2);
  p.insertAt(1)[pf::B1] = kImpossible;  // B1 + BM and B1 + BI, BD below the floor
  p.insertAt(1)[pf::ME] = 5;
  p.insertAt(1)[pf::E1] = 7;
  std::vector<int32_t> comb(3 * pf::kCombined);
  pfcomb(&p, comb.data());
  const int32_t* e = &comb[pf::kCombined];
  EXPECT_EQ(e[0], pf::kCombinedFloor);  // B1 + BM
  EXPECT_EQ(e[1], pf::kCombinedFloor);  // B1 + BI, both impossible
  EXPECT_EQ(e[3], 0);                   // B0 + BM
  EXPECT_EQ(e[6], 12);                  // ME + E1
  EXPECT_EQ(e[8], pf::kCombinedFloor);  // DE + E1
}

TEST_F(PfalignTest, ImpossibleStepsDoNotOverflowOverLongSequences) {
  S_PFPROF p = motifProfile("WCHW", 1, 4);
  protect(p);
  std::string text(5000, 'A');
  text.replace(2500, 4, "WCHW");
  EXPECT_EQ(best(p, text, 0, 1), 40);
  EXPECT_EQ(bounds(all(p, text, 40)), "40:2501-2504 ");
}

TEST_F(PfalignTest, FullListStopsWithTheWarningAndKeepsIt) {
  S_PFPROF p = motifProfile("W", 1, 1);
  protect(p);
  Found f = all(p, std::string(2100, 'W'), 10);
  EXPECT_EQ(f.irc, -1);
  EXPECT_EQ(f.list.size(), static_cast<size_t>(pf::kMaxAlignments));
  EXPECT_EQ(printed, "Warning: Too many alingments found - list may be imcomplete.\n");
  EXPECT_EQ(f.list[0].first, 1);
  EXPECT_EQ(f.list[1999].last, 2000);
}

// Profiles whose every score is drawn at random (insertions, every
// transition, begin and end, some impossible), over random sequences with
// residues outside the alphabet: the laid-out rows give the score of the
// profile's own, with and without the stop at the cut-off, and its
// disjoint alignments.
TEST_F(PfalignTest, LaidOutRowsGiveTheSameScores) {
  unsigned state = 12345;
  auto next = [&](int range) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<unsigned>(range));
  };
  for (int trial = 0; trial < 40; trial++) {
    std::string motif;
    for (int k = 0, L = 1 + next(30); k < L; k++) motif += kAlphabet[next(20)];
    S_PFPROF p = motifProfile(motif, 1 + next(static_cast<int>(motif.size())), static_cast<int>(motif.size()));
    for (int k = 0; k <= p.length; k++) {
      int32_t* s = p.insertAt(k);
      for (int j = 0; j < pf::kInsertScores; j++) s[j] = next(10) == 0 ? kImpossible : next(41) - 30;
      if (k > 0)
        for (int j = 0; j < pf::kMatchScores; j++) p.matchAt(k)[j] = next(10) == 0 ? kImpossible : next(61) - 30;
    }
    p.n2 = p.n2 < p.n1 ? p.n1 : p.n2;
    protect(p);
    std::string text;
    for (int r = 0, n = 1 + next(80); r < n; r++) text += next(15) == 0 ? 'X' : kAlphabet[next(20)];
    for (int unique : {0, 1})
      for (int cutoff : {-50, 0, 20, 60}) best(p, text, cutoff, unique);
    for (int cutoff : {0, 20, 60}) all(p, text, cutoff);
  }
}

TEST_F(PfalignTest, RowsAreReusedAcrossSearches) {
  S_PFPROF p = motifProfile("WCHW", 2, 3);
  protect(p);
  std::string text(3000, 'A');
  for (size_t at : {100u, 1500u, 2990u}) text.replace(at, 4, "WCHW");
  std::vector<int32_t> comb(static_cast<size_t>(p.length + 1) * pf::kCombined);
  pfcomb(&p, comb.data());
  std::vector<int> seq = codes(p, text);
  std::vector<S_PFALI> list(pf::kMaxAlignments);
  int n = 0, irc = 0;
  const int len = static_cast<int>(text.size());
  xali1_(&p, comb.data(), seq.data(), len, 40, 1);
  xalip_(&p, comb.data(), seq.data(), len, 40, list.data(), &n, &irc);
  ASSERT_EQ(n, 3);
  // Once the rows have grown to this size, neither pass asks for memory.
  allocwatch::reset();
  EXPECT_EQ(xali1_(&p, comb.data(), seq.data(), len, 40, 1), 40);
  xalip_(&p, comb.data(), seq.data(), len, 40, list.data(), &n, &irc);
  EXPECT_EQ(allocwatch::largest(), 0u);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(list[2].first, 2991);
}

}  // namespace pfalign_test
