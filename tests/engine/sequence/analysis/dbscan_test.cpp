// The database scan frame and its hit list: insertion by the three orders
// (capacity 1, ties, the early stop of the bisection, the threshold in the
// last record), fnix, and the frame run over the 188 entries of
// swsmall.fasta (emboss-test) and globins45.fa (hmmer-examples) with a
// recording comparison: parts within maxMemory ending on entry
// boundaries, translations, interrupts, damaged offsets and files.
#include "engine/sequence/analysis/dbscan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/analysis/dbscanfixture.h"

namespace dbscan_test {

using dbscanfixture::realEntries;

// ---- the hit list

S_DBHIT hit(float pP, float SC = 0, float Ident = 100, float LN = 1, int entry = 0) {
  // The zeroed record leaves its pointers null, so a test hit owns no memory unless the test gives
  // it some.
  S_DBHIT h{};
  h.pP = pP;
  h.SC = SC;
  h.Ident = Ident;
  h.LN = LN;
  h.entry = entry;
  return h;
}

class HitListTest : public dbscanfixture::ScanTest {
protected:
  // The entry numbers of the valid records in list order.
  std::vector<int> order() {
    // Tests number their hits through the entry field, so this shows where each insertion ended
    // up.
    std::vector<int> out;
    for (int k = 0; k < nnhits; k++) out.push_back(hits[k].entry);
    return out;
  }
};

TEST_F(HitListTest, CehiKeepsTheBestHitsInOrder) {
  std::vector<float> values;
  // Gives 0 to 9.75 in steps of a quarter. The values are distinct and exact in binary, which
  // allows the comparisons for equality below.
  for (int i = 0; i < 40; i++) values.push_back(static_cast<float>(i) * 0.25f);
  // The fixed seed repeats the same insertion order on each run.
  std::shuffle(values.begin(), values.end(), std::mt19937(7));
  // A threshold of -100 lies below the values, so only the capacity drops hits: the seven kept are
  // 9.75 down to 8.25.
  list(7, -100.0f);
  for (size_t i = 0; i < values.size(); i++) dbhitInsert(hit(values[i], 0, 100, 1, static_cast<int>(i)), cehi);
  std::vector<float> best = values;
  std::sort(best.begin(), best.end(), [](float a, float b) { return a > b; });
  ASSERT_EQ(nnhits, 7);
  for (int k = 0; k < 7; k++) EXPECT_EQ(hits[k].pP, best[k]) << k;
  EXPECT_EQ(hits[6].pP, best[6]);  // the threshold is the worst kept hit
}

TEST_F(HitListTest, ThresholdStaysInTheLastRecordUntilTheListIsFull) {
  list(4, 1.5f);
  // The three hits fill places 0 to 2. Record 3 is still unused and carries the threshold that new
  // hits must beat.
  for (int i = 0; i < 3; i++) {
    dbhitInsert(hit(5.0f + static_cast<float>(i), 0, 100, 1, i), cehi);
    EXPECT_EQ(hits[3].pP, 1.5f) << i;
  }
  // The fourth hit beats 1.5 and takes the last record, so from now on 2.0, the worst kept hit, is
  // the value to beat.
  EXPECT_EQ(dbhitInsert(hit(2.0f, 0, 100, 1, 3), cehi), 3);
  EXPECT_EQ(hits[3].pP, 2.0f);
  EXPECT_EQ(nnhits, 4);
}

TEST_F(HitListTest, CapacityOneKeepsTheCurrentBestAndFreesWhatFallsOff) {
  list(1, 2.0f);
  EXPECT_EQ(hits[0].pP, 2.0f);
  const struct {
    float pP;
    int place;
    float best;
  } steps[] = {{3, 0, 3}, {5, 0, 5}, {4, -1, 5}, {5, -1, 5}, {7, 0, 7}};
  // 3 beats the threshold of 2 and 5 beats 3. Then 4 is refused with -1, and so is a second 5,
  // because a tie does not displace the hit in a full list. 7 replaces 5.
  for (const auto& s : steps) {
    S_DBHIT r = hit(s.pP);
    // Ownership passes to the list with the insertion, also when the record is refused, so the
    // test must not free the string itself.
    r.subsequence = strdup("KLM");  // freed by the list when dropped or pushed off
    EXPECT_EQ(dbhitInsert(r, cehi), s.place) << s.pP;
    EXPECT_EQ(nnhits, 1);
    EXPECT_EQ(hits[0].pP, s.best);
  }
}

TEST_F(HitListTest, TiesGoByTheNextFieldsThenAfterTheirEquals) {
  // A full tie depends on where it happens: equal to the first record goes before it, equal to the
  // last goes behind it, and equal to inner records goes behind the last of them. For pP 9, 5, 5,
  // 1 a third 5 lands at place 3.
  const struct {
    const char* what;
    std::vector<S_DBHIT> before;
    S_DBHIT r;
    int place;
  } cases[] = {
      {"equal pP and SC, higher Ident", {hit(5, 2, 80, 1, 1)}, hit(5, 2, 90, 1, 2), 0},
      {"equal pP and SC, lower Ident", {hit(5, 2, 80, 1, 1)}, hit(5, 2, 70, 1, 2), 1},
      {"equal pP, higher SC", {hit(9, 0, 50, 1, 1), hit(5, 2, 80, 1, 2), hit(1, 0, 50, 1, 3)}, hit(5, 3, 10, 1, 4), 1},
      {"equal pP, SC and Ident, higher LN", {hit(5, 2, 80, 1, 1)}, hit(5, 2, 80, 2, 2), 0},
      {"all equal to the first", {hit(5, 2, 80, 1, 1), hit(3, 0, 50, 1, 2)}, hit(5, 2, 80, 1, 3), 0},
      {"all equal to the last", {hit(5, 2, 80, 1, 1), hit(3, 0, 50, 1, 2)}, hit(3, 0, 50, 1, 3), 2},
      {"all equal to two inside", {hit(9, 0, 1, 1, 1), hit(5, 0, 1, 1, 2), hit(5, 0, 1, 1, 3), hit(1, 0, 1, 1, 4)},
       hit(5, 0, 1, 1, 5), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    list(10, -100.0f);
    for (const S_DBHIT& h : c.before) {
      int p = dbhitInsert(h, cehi);
      // The earlier hits are listed in their final order, so each must be appended. Otherwise the
      // place expected for the next hit would mean nothing.
      ASSERT_EQ(p, nnhits - 1);
    }
    EXPECT_EQ(dbhitInsert(c.r, cehi), c.place);
    EXPECT_EQ(hits[c.place].entry, c.r.entry);
  }
}

TEST_F(HitListTest, Cehi1BisectionStopsAtItsFirstProbeOfEqualPp) {
  // Exact hits all have pP 0: a hit that belongs between the fourth and
  // the fifth record is placed before the fourth.
  list(10);
  // cehi1 orders hits by the place of their query in the sequence store, so the queries must point
  // at real records there.
  ASSERT_GE(sh->MnSequences, 2);
  S_VAANY* q = reinterpret_cast<S_VAANY*>(&sh->vase[0]);
  // The identities are 100, 90, 80, 70 and 60 under one query, so identity alone decides the
  // order.
  for (int i = 0; i < 5; i++) {
    S_DBHIT h = hit(0, 0, 100.0f - 10.0f * static_cast<float>(i), 1, i);
    h.query = q;
    dbhitInsert(h, cehi1);
  }
  S_DBHIT r = hit(0, 0, 65, 1, 9);
  r.query = q;
  // By its identity of 65 the hit would belong at place 4, between 70 and 60. The bisection's
  // first probe with equal pP ends the search, which gives place 3, before the 70.
  EXPECT_EQ(dbhitInsert(r, cehi1), 3);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 9, 3, 4}));
}

TEST_F(HitListTest, OrderRelationsCompareFieldByField) {
  // A comparison with not-a-number yields 1 whichever side it is on, as two of the cases below
  // show.
  const float nan = std::nanf("");
  ASSERT_GE(sh->MnSequences, 2);
  S_VAANY* first = reinterpret_cast<S_VAANY*>(&sh->vase[0]);
  S_VAANY* second = reinterpret_cast<S_VAANY*>(&sh->vase[1]);
  // Takes the hit by value, so the query can be set on a temporary inside the table of cases.
  auto with = [](S_DBHIT h, S_VAANY* q) {
    h.query = q;
    return h;
  };
  const struct {
    const char* what;
    int (*cmp)(const S_DBHIT*, const S_DBHIT*);
    S_DBHIT a, b;
    int sign;
  } cases[] = {
      {"cehi pP descending", cehi, hit(5), hit(3), -1},
      {"cehi pP before SC", cehi, hit(3, 9), hit(5, 0), 1},
      {"cehi SC after equal pP", cehi, hit(3, 9), hit(3, 1), -1},
      {"cehi tie", cehi, hit(3, 1, 50, 2), hit(3, 1, 50, 2), 0},
      {"cehi not a number sorts b first", cehi, hit(nan), hit(3), 1},
      {"cehi not a number either way", cehi, hit(3), hit(nan), 1},
      {"cehi1 store order before identity", cehi1, with(hit(0, 0, 50), first), with(hit(0, 0, 100), second), -1},
      {"cehi1 later record second", cehi1, with(hit(0, 0, 100), second), with(hit(0, 0, 50), first), 1},
      {"cehi1 identity descending", cehi1, with(hit(0, 0, 100), first), with(hit(0, 0, 75), first), -1},
      {"cehi1 ignores pP", cehi1, with(hit(9, 0, 75), first), with(hit(0, 0, 75, 1), first), 0},
      {"cehi1 LN descending", cehi1, with(hit(0, 0, 75, 0.5f), first), with(hit(0, 0, 75, 0.9f), first), 1},
      {"cehinu entry ascending", cehinu, hit(9, 0, 100, 1, 4), hit(1, 0, 100, 1, 7), -1},
      {"cehinu equal entries", cehinu, hit(9, 0, 100, 1, 4), hit(1, 0, 100, 1, 4), 0},
  };
  for (const auto& c : cases) {
    int r = c.cmp(&c.a, &c.b);
    // Only the sign is part of the contract, so the result is reduced to -1, 0 or 1 before
    // comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.what;
  }
}

TEST(FnixTest, FindsTheLastBoundaryWithinTheLimit) {
  // The limit counts bytes from the first boundary, not from 0. From boundary 3 at 30, a limit of
  // 71 just reaches 101 at boundary 5, and 70 stops at 100, boundary 4. If not even one entry
  // fits, as with limit 5 from 0, the first boundary itself comes back.
  const int32_t offsets[] = {0, 10, 20, 30, 100, 101, 102, 200};
  bfix = offsets;
  const struct {
    int first, last;
    long long limit;
    int k;
  } cases[] = {
      {0, 7, 25, 2},  {0, 7, 30, 3}, {0, 7, 99, 3},   {0, 7, 100, 4}, {0, 7, 5, 0},
      {3, 7, 71, 5},  {3, 7, 70, 4}, {0, 7, 1000, 7}, {4, 4, 9, 4},   {5, 7, 97, 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fnix(c.first, c.last, c.limit), c.k) << c.first << " " << c.last << " " << c.limit;
  // The offsets are a local array, so the global must not keep pointing at them.
  bfix = nullptr;
}

// ---- the frame

// One entry as the comparison saw it.
struct Seen {
  // The length leaves out the separator, while bytes holds it as the last character.
  int j, len;
  std::string bytes;
};

// A comparison that records every entry, inserts one hit per entry
// (pP = its number) and raises the interrupt flag after entry stopAfter.
struct Recorder {
  std::vector<Seen> seen;
  // No entry has the number -1, so by default the scan is never interrupted.
  int stopAfter = -1;
  static int compare(const unsigned char* entry, int len, int j, void* data) {
    Recorder* r = static_cast<Recorder*>(data);
    // Copies one byte beyond the entry to record the separator too, in whatever translation the
    // routine applied.
    r->seen.push_back(Seen{j, len, std::string(reinterpret_cast<const char*>(entry), static_cast<size_t>(len) + 1)});
    S_DBHIT h = hit(static_cast<float>(j), 0, 100, 1, j);
    dbhitInsert(h, cehi);
    // Raised after the insertion, so the entry that triggers the interrupt still counts among the
    // hits.
    if (j == r->stopAfter) sh->userInterrupt = 1;
    return 1;
  }
};

class FrameTest : public dbscanfixture::ScanTest {
protected:
  void SetUp() override {
    ScanTest::SetUp();
    if (HasFatalFailure()) return;
    REQUIRE_REAL_ENTRIES();
    database(realEntries());
    // Room for more than the 188 entries, and a threshold below the pP of 0 that entry 0 gets, so
    // a full run keeps one hit per entry.
    list(500, -1.0f);
  }
  int run(int routine, Recorder& r) {
    S_DBSCANNER s{};
    s.routine = routine;
    s.compare = Recorder::compare;
    s.data = &r;
    return scan([&] { return dbscanRun(s); });
  }
  // The entry's residues as sequence-file codes (the database's own bytes).
  std::string codesOf(int j) {
    // The database image is a temporary that lives until the end of this statement, by which time
    // the string has been copied out of it. The range runs to the next offset and so includes the
    // separator.
    return std::string(reinterpret_cast<const char*>(seqdbwriter::build(realEntries(), {}).sequences.data()) + bfix[j],
                       static_cast<size_t>(bfix[j + 1] - bfix[j]));
  }
  // The first offset is subtracted because the entries need not begin at byte 0 of the file.
  long long total() { return static_cast<long long>(bfix[ndbse]) - bfix[0]; }
  // The debug lines of parts of at most limit bytes, each part ending at
  // the last entry boundary within it.
  std::string partLines(long long limit) {
    // Works out the expected parts independently of fnix, one entry at a time. The limit must hold
    // the longest entry; with a smaller one end would stay at i and the loop would not advance.
    std::string out;
    char line[64];
    for (int i = 0; i < ndbse;) {
      int end = i;
      while (end < ndbse && bfix[end + 1] - bfix[i] <= limit) end++;
      std::snprintf(line, sizeof line, " debug> reading %9d:%9d\n", bfix[i], bfix[end] - 1);
      out += line;
      i = end;
    }
    return out;
  }
};

TEST_F(FrameTest, SmallMaxMemoryReadsThreePartsEndingOnEntryBoundaries) {
  setLogical("l_bug", 1);
  // Two parts of at most two fifths cover at most four fifths of the bytes, so at least a third
  // part is needed.
  long long limit = total() * 2 / 5;
  // maxMemory is in units of 1048576 bytes. Dividing by a power of two loses nothing, so the scan
  // gets back exactly this limit.
  setReal("maxMemory", static_cast<double>(limit) / 1048576.0);
  Recorder r;
  EXPECT_EQ(run(DBSCAN_EXACT, r), 1);
  std::string lines = partLines(limit);
  // Checks the expectation itself, so the test cannot pass with a division into fewer parts.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;
  EXPECT_EQ(said, lines);
  ASSERT_EQ(r.seen.size(), 188u);
  const std::string all = seqdbwriter::build(realEntries(), {}).sequences;
  for (int j = 0; j < 188; j++) {
    EXPECT_EQ(r.seen[j].j, j);
    EXPECT_EQ(r.seen[j].len, static_cast<int>(realEntries()[j].residues.size())) << j;
    EXPECT_EQ(r.seen[j].bytes, all.substr(bfix[j], bfix[j + 1] - bfix[j])) << j;
  }
  EXPECT_EQ(nnhits, 188);
}

TEST_F(FrameTest, MaxMemoryIsMultipliedIn64Bits) {
  // 2048 and 4096 megabytes wrap to 0 or below in 32 bits.
  setLogical("l_bug", 1);
  char whole[64];
  std::snprintf(whole, sizeof whole, " debug> reading %9d:%9d\n", bfix[0], bfix[ndbse] - 1);
  // 2048 * 1048576 is 2^31, negative as a 32-bit integer, and 4096 gives 2^32, which wraps to 0.
  // Both must read the database in one part, as 8 does, while a setting of 0 or below reads
  // nothing.
  const struct {
    double mb;
    const char* lines;
    size_t seen;
  } cases[] = {{2048, whole, 188}, {4096, whole, 188}, {8, whole, 188}, {0, "", 0}, {-1, "", 0}};
  for (const auto& c : cases) {
    setReal("maxMemory", c.mb);
    Recorder r;
    run(DBSCAN_EXACT, r);
    EXPECT_EQ(said, c.lines) << c.mb;
    EXPECT_EQ(r.seen.size(), c.seen) << c.mb;
  }
}

TEST_F(FrameTest, APartHoldsAWholeEntryWhenMaxMemoryIsBelowIt) {
  // The command keeps maxMemory at twice the longest entry; below that
  // every part still holds one entry, so none is lost.
  setReal("maxMemory", 100.0 / 1048576.0);
  Recorder r;
  EXPECT_EQ(run(DBSCAN_EXACT, r), 1);
  EXPECT_EQ(said, "");
  EXPECT_EQ(r.seen.size(), 188u);
}

TEST_F(FrameTest, EachRoutineSeesItsTranslationAndSeparator) {
  // Profiles get letter indexes with the separator as 23; patterns get
  // letters ending in NUL; the exact scan raw codes.
  const char* letters = SQDB_FORMATDB_LETTERS;
  unsigned char index[256], text[256];
  // Builds both tables from the format's letters: code b stands for letters[b - 1], and codes
  // outside 1 to 25 stand for no letter.
  for (int b = 0; b < 256; b++) {
    char l = b >= 1 && b <= 25 ? letters[b - 1] : 0;
    index[b] = l >= 'A' && l <= 'Z' ? static_cast<unsigned char>(l - 'A') : 23;
    text[b] = b == 0 ? 0 : l ? static_cast<unsigned char>(l) : 'X';
  }
  const struct {
    int routine;
    const unsigned char* table;
  } cases[] = {{DBSCAN_PROFILE, index}, {DBSCAN_PATTERN, text}};
  for (const auto& c : cases) {
    std::memcpy(aa_btoa, c.table, 256);
    Recorder r;
    EXPECT_EQ(run(c.routine, r), 1) << c.routine;
    EXPECT_EQ(said, "") << c.routine;
    ASSERT_EQ(r.seen.size(), 188u) << c.routine;
    // Samples 12 entries, 0 to 187 in steps of 17, which includes the first and the last one.
    for (int j = 0; j < 188; j += 17) {
      std::string want;
      // codesOf includes the separator, so its translation, 23 or NUL, is compared as well.
      for (unsigned char b : codesOf(j)) want += static_cast<char>(c.table[b]);
      EXPECT_EQ(r.seen[j].bytes, want) << c.routine << " " << j;
    }
  }
}

TEST_F(FrameTest, InterruptBeforeTheFirstEntryPrintsNothingFound) {
  sh->userInterrupt = 1;
  Recorder r;
  EXPECT_EQ(run(DBSCAN_EXACT, r), 0);
  EXPECT_EQ(said, "Interrupted: 0 hits after 0.0% done (0 entries)        \n");
  EXPECT_TRUE(r.seen.empty());
  EXPECT_EQ(nnhits, 0);
  // The scan must take the flag back, or the next one would stop before its first entry as well.
  EXPECT_EQ(sh->userInterrupt, 0);
}

TEST_F(FrameTest, InterruptDuringTheScanKeepsTheHitsFound) {
  // Splits the database into several parts, so the interrupt falls in a scan that reads more than
  // once.
  setReal("maxMemory", static_cast<double>(total() / 3) / 1048576.0);
  Recorder r;
  // Entries 0 to 99 are compared, 100 in number. The percentage goes by bytes, not by entries, so
  // it need not be 100 / 188, about 53.2.
  r.stopAfter = 99;
  EXPECT_EQ(run(DBSCAN_EXACT, r), 0);
  char want[128];
  std::snprintf(want, sizeof want, "Interrupted: 100 hits after %.1f%% done (100 entries)        \n",
                static_cast<double>(bfix[100] - bfix[0]) * 100.0 / static_cast<double>(total()));
  EXPECT_EQ(said, want);
  EXPECT_EQ(r.seen.size(), 100u);
  EXPECT_EQ(nnhits, 100);
}

TEST_F(FrameTest, OffsetsPastASeparatorStopAtThatEntry) {
  // Entry 4 made one byte longer: its last byte is entry 5's first code.
  std::vector<int32_t> moved(bfix, bfix + ndbse + 1);
  // Entry 4 has to stay within lemx when it grows by a byte, so that the wrong end is the only
  // thing out of order.
  ASSERT_LT(moved[5] - moved[4], lemx);
  moved[5]++;
  // The global now leads into a local vector, which must live until the last run of this test.
  bfix = moved.data();
  const struct {
    int routine;
    const char* message;
  } cases[] = {{DBSCAN_EXACT, "BLASTDB format violated. Rerun setdb (or formatdb)! (files "},
               {DBSCAN_PATTERN, "[1304] .bsq/.ahd discrepancy!"}};
  for (const auto& c : cases) {
    // The pattern scan looks at translated bytes: only the separator may become NUL. The 'X' found
    // at the false end of entry 4 is what reveals the discrepancy.
    if (c.routine == DBSCAN_PATTERN) {
      aa_btoa[0] = 0;
      for (int b = 1; b < 256; b++) aa_btoa[b] = 'X';
    }
    list(500, -1.0f);
    Recorder r;
    EXPECT_EQ(run(c.routine, r), 0);
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    if (c.routine == DBSCAN_EXACT) {
      EXPECT_NE(said.find(path + ".psq and index do not correspond, sequence #4)"), std::string::npos) << said;
    }
    // Entries 0 to 3 were compared before the bad one, and their hits stay in the list.
    EXPECT_EQ(r.seen.size(), 4u);
    EXPECT_EQ(nnhits, 4);
  }
}

TEST_F(FrameTest, EachRoutineNamesAMissingSequenceFile) {
  std::string gone = home + "/gone.psq";
  // The global borrows the characters of gone, so the string must not change or end before the
  // last run.
  fbsq = gone.c_str();
  const struct {
    int routine;
    const char* number;
  } cases[] = {{DBSCAN_PROFILE, "[1285]"}, {DBSCAN_EXACT, "[1295]"}, {DBSCAN_PATTERN, "[1299]"}};
  for (const auto& c : cases) {
    Recorder r;
    EXPECT_EQ(run(c.routine, r), 0);
    EXPECT_NE(said.find(std::string(c.number) + " can not open file " + gone + " for mode \"rb\""), std::string::npos)
        << said;
    EXPECT_TRUE(r.seen.empty());
  }
}

TEST_F(FrameTest, AShortReadComparesOnlyTheEntriesRead) {
  // The file cut after the sequence offsets were checked: the part holds
  // entries 0 .. 9 wholly and a piece of entry 10.
  long long keep = bfix[10] + 3;
  // Offsets are positions in the file, so the cut leaves 3 bytes of entry 10.
  ASSERT_EQ(truncate(fbsq, keep), 0);
  Recorder r;
  EXPECT_EQ(run(DBSCAN_EXACT, r), 0);
  char want[256];
  std::snprintf(want, sizeof want, "[1298] could only read %d/%d bytes from file %s (proc.#0)",
                static_cast<int>(keep - bfix[0]), static_cast<int>(total()), fbsq);
  // Nothing else: the piece of entry 10 is neither compared nor checked.
  EXPECT_EQ(said, std::string(" Error> ") + want + "\n");
  // The run reports failure, yet the ten complete entries were still compared.
  EXPECT_EQ(r.seen.size(), 10u);
}

// A comparison that inserts one pattern-like hit for entries 0 and 2 of
// query q, the second better than the first.
int twoHits(const unsigned char*, int, int j, void* q) {
  // Entries without a hit return 1 as well, which lets the scan go on.
  if (j != 0 && j != 2) return 1;
  S_DBHIT h = hit(j == 0 ? 1.5f : 2.5f, j == 0 ? 1.5f : 2.5f, 100, 0.5f, j);
  h.query = static_cast<S_VAANY*>(q);
  h.QMI = 1;
  h.QMX = 3;
  h.MI = 2;
  h.MX = 4;
  h.LMIN = 3;
  h.H = 0.25f;
  dbhitInsert(h, cehi);
  return 1;
}

TEST_F(FrameTest, NewHitsAreEchoedWithTheRoutinesColumns) {
  // The heading comes once, before the first new hit. The carriage returns move back to the line
  // start, over any progress line shown there.
  const std::string heading =
      "\r#> NA1          NU2       QMI   QMX    MI    MX  LMIN    LN     H      Ident  SC      pP   Rank \n";
  const std::string lines =
      heading +
      "query           0           1     3     2     4     3  0.500  0.250  100.0    1.50    1.50 1\n"
      "\rquery           2           1     3     2     4     3  0.500  0.250  100.0    2.50    2.50 1\n";
  // A pattern scan with echoCheck 0 prints even at weight 0.5. With echoCheck 1 the weight must be
  // at least 0.9, so 0.89 prints nothing. Without a terminal nothing is echoed at all.
  const struct {
    int routine;
    unsigned char echoCheck;
    double weight;
    bool terminal;
    std::string printed;
  } cases[] = {
      {DBSCAN_PATTERN, 0, 0.5, true, lines},
      {DBSCAN_PROFILE, 1, 0.9, true, lines},
      {DBSCAN_PROFILE, 1, 0.89, true, ""},
      {DBSCAN_PATTERN, 0, 1.0, false, ""},
  };
  setLogical("l_info", 1);
  S_VAANY query{};
  std::strcpy(query.name, "query");
  for (const auto& c : cases) {
    setReal("alignOldStatWeight", c.weight);
    sh->isTerminal = c.terminal ? 1 : 0;
    list(10, -1.0f);
    S_DBSCANNER s{};
    s.routine = c.routine;
    s.compare = twoHits;
    s.data = &query;
    s.echoCheck = c.echoCheck;
    EXPECT_EQ(scan([&] { return dbscanRun(s); }), 1);
    sh->isTerminal = 0;
    EXPECT_EQ(said, c.printed) << c.routine << " " << c.weight;
    // Echoing only affects the screen; the list holds both hits either way. Both rows show rank 1
    // because entry 2, with pP 2.5, is placed above entry 0, with 1.5.
    EXPECT_EQ(nnhits, 2);
  }
}

TEST(ProgressTest, FirstReportComesAfterAHundredthOrAt3000Bytes) {
  // The step is a hundredth of the total, truncated and capped at 3000: 299999 gives 2999,
  // 20000000 would give 200000 and is cut to 3000, and 50 gives 0.
  const struct {
    long long gross, rep;
  } cases[] = {{299999, 2999}, {250000, 2500}, {300000, 3000}, {20000000, 3000}, {50, 0}};
  for (const auto& c : cases) {
    lgross = c.gross;
    // An arbitrary old value, to show that a call with 0 starts the reports afresh.
    pafida_rep = 77;
    progressReport(0);
    EXPECT_EQ(pafida_rep, c.rep) << c.gross;
  }
}

class ProgressLineTest : public dbscanfixture::ScanTest {};

TEST_F(ProgressLineTest, ReportsWaitHalfASecondThenOverwriteOneLine) {
  lgross = 1000;
  progressReport(0);
  EXPECT_EQ(pafida_rep, 10);
  // The position has reached the first report at 10, but too little time has passed: nothing is
  // printed and only the next position to look at moves on.
  EXPECT_EQ(shown([] {
              progressReport(10);
              return 1;
            }),
            "");
  EXPECT_EQ(pafida_rep, 12);  // 10 x 1.25, truncated
  // Longer than the half second that must pass before a line is printed.
  usleep(600000);
  EXPECT_EQ(shown([] {
              progressReport(999);
              return 1;
            }),
            "\r Searching : 0 hits after 99.9% done (00:00:00 left)    ");
  // The new step depends on the measured speed, so only its direction can be tested.
  EXPECT_GT(pafida_rep, 12);  // the bytes of about a second further on
}

}  // namespace dbscan_test
