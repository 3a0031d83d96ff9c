// The profile and sequence scan on databases the test writer makes, with
// query matrices from the comparison matrix read by read comp_matrix: a
// real search of HBB_HUMAN (hmmer-examples) through the 188 entries of
// swsmall.fasta (emboss-test) and globins45.fa (hmmer-examples), the
// length and word filters counted by the comparisons the aligner records,
// margins, the matched stretch, unique, and the accessibility weights.
#include "engine/sequence/analysis/dbprofile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/functions/objects/pairscore.h"
#include "engine/sequence/align/profscan.h"
#include "engine/sequence/analysis/dbscan.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/sequence/analysis/dbscanfixture.h"

namespace dbprofile_test {

using dbscanfixture::entriesOf;
using dbscanfixture::realEntries;

const char* const kHbbHuman = "/usr/share/doc/hmmer/examples/tutorial/HBB_HUMAN";

// A stretch of human beta globin (41 letters), the core of small fixtures.
const char* const kCore = "VHLTPEEKSAVTALWGKVNVDEVGGEALGRLLVVYPWTQRF";

class ProfileScanTest : public dbscanfixture::ScanTest {
protected:
  void SetUp() override {
    ScanTest::SetUp();
    if (HasFatalFailure()) return;
    readMatrixAndStatistics();
    if (HasFatalFailure()) return;
    vxFaFiDa = vxUqFiDa = 0;
    speedFiDa = 20;
    std::memset(pafida_stat, 0, sizeof pafida_stat);
  }
  void TearDown() override {
    setScanStatistics(nullptr);
    pafida_mt = nullptr;
    lemx1 = 1;
    vxFaFiDa = vxUqFiDa = 0;
    vkAllocFailAfter(0);
    ScanTest::TearDown();
  }
  void choose(const char* setting, int value) {
    S_VAPREF* p = static_cast<S_VAPREF*>(settingRecord(setting, WD_PREFERENCE));
    ASSERT_NE(p, nullptr) << setting;
    p->current = value;
  }
  // The database of the entries with the profile scan's translation:
  // sequence-file codes to letter indices, 23 (X) for everything else.
  void profileDatabase(const std::vector<dbscanfixture::Entry>& entries) {
    database(entries);
    const char* letters = db->alphabet;
    std::memset(aa_btoa, 23, sizeof aa_btoa);
    for (int k = 0; letters[k]; k++)
      if (letters[k] >= 'A' && letters[k] <= 'Z') aa_btoa[k + 1] = static_cast<unsigned char>(letters[k] - 'A');
  }
  // Sequence queries as the command prepares them: codes 0 ... 25, 26 for
  // '*' and '-', 23 otherwise; matrix column k is the comparison matrix's
  // row of code k.
  void sequenceQueries(const std::vector<std::string>& letters) {
    queries(letters);
    matrices.assign(letters.size(), std::vector<float>());
    matrixPointers.clear();
    lemx1 = 1;
    for (size_t q = 0; q < letters.size(); q++) {
      const int lq = lengths[q];
      for (int k = 0; k < lq; k++) {
        unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(letters[q][k])));
        codes[q][k] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' : c == '*' || c == '-' ? 26 : 23);
      }
      matrices[q].resize(26 * static_cast<size_t>(lq));
      for (int a = 0; a < 26; a++)
        for (int k = 0; k < lq; k++) matrices[q][a * lq + k] = sh->cmmt[0]->m[static_cast<int>(codes[q][k])][a];
      if (lq > lemx1) lemx1 = lq;
    }
    for (auto& m : matrices) matrixPointers.push_back(m.data());
    pafida_mt = matrixPointers.data();
  }
  // Entries and queries set up, a hit list, and the scan.
  int search(const std::vector<std::string>& entries, const std::vector<std::string>& letters, int capacity = 50,
             float threshold = 0) {
    profileDatabase(entriesOf(entries));
    sequenceQueries(letters);
    list(capacity, threshold);
    return scan(pafida);
  }
  // The comparisons the aligner recorded.
  int compared() const { return static_cast<int>(pafida_stat[1]); }
  std::string subsequence(int k) const { return hits[k].subsequence ? hits[k].subsequence : "(none)"; }

  std::vector<std::vector<float>> matrices;
  std::vector<float*> matrixPointers;
};

TEST_F(ProfileScanTest, HumanBetaGlobinFindsTheGlobinsFirstWithABetaChainOnTop) {
  REQUIRE_REAL_ENTRIES();
  ASSERT_EQ(access(kHbbHuman, R_OK), 0) << kHbbHuman << " is missing: install hmmer-examples";
  std::vector<seqdbwriter::Entry> query = seqdbwriter::readFasta(kHbbHuman);
  ASSERT_EQ(query.size(), 1u);
  const size_t firstGlobin = 143;  // swsmall's entries come first
  profileDatabase(realEntries());
  sequenceQueries({query[0].residues});
  list(50, 2.0f);
  for (int fast : {0, 1}) {
    SCOPED_TRACE(fast ? "fast" : "plain");
    dbhitsFree();
    list(50, 2.0f);
    vxFaFiDa = fast;
    EXPECT_EQ(scan(pafida), 1) << said;
    // The word filter passes the close globins only.
    ASSERT_GE(nnhits, fast ? 10 : 45);
    const std::string top = realEntries()[hits[0].entry].id;
    EXPECT_EQ(top.compare(0, 3, "HBB"), 0) << top;
    EXPECT_EQ(hits[0].query, records[0]);
    // The 45 globins come before anything of swsmall, in pP order.
    for (int k = 0; k < nnhits; k++) {
      if (k < 45) {
        EXPECT_GE(static_cast<size_t>(hits[k].entry), firstGlobin) << k;
      }
      if (k > 0) {
        EXPECT_GE(hits[k - 1].pP, hits[k].pP) << k;
      }
      const std::string& residues = realEntries()[hits[k].entry].residues;
      EXPECT_EQ(subsequence(k), residues.substr(hits[k].MI - 1, hits[k].MX - hits[k].MI + 1)) << k;
    }
  }
}

TEST_F(ProfileScanTest, FastSpeedOfTheOption) {
  const struct {
    int given, n, speed;
  } cases[] = {{0, 0, 20}, {1, 0, 0}, {1, 10, 8}, {1, 99, 79}, {1, 100, 79}, {1, 150, 79}, {1, 200, 79}, {1, -5, 0}};
  for (const auto& c : cases) EXPECT_EQ(fastSpeed(c.given, c.n), c.speed) << c.given << " " << c.n;
}

// A query of 103 classed letters (100 windows) and entries holding n of
// its windows, padded with X (no class) to a length.
class WordFilterTest : public ProfileScanTest {
protected:
  void SetUp() override {
    ProfileScanTest::SetUp();
    const char* classed = "ACDEFGHIKLMNPQRSTVWY";
    std::mt19937 rng(7);
    for (int k = 0; k < 103; k++) query += classed[rng() % 20];
  }
  std::string sharing(int n, int length) const {
    std::string e = query.substr(0, n > 0 ? n + 3 : 0);
    return e + std::string(length - e.size(), 'X');
  }
  std::string query;
};

TEST_F(WordFilterTest, SharedWindowsAgainstTheThreshold) {
  const struct {
    const char* what;
    int speed, shared, length;
    bool compared;
  } cases[] = {
      {"speed 20, long entry, 19 shared", 20, 19, 120, false},
      {"speed 20, long entry, 20 shared", 20, 20, 120, true},
      {"speed 20, entry of the query's length, 20 shared", 20, 20, 103, true},
      {"speed 20, half-length entry, 9 shared", 20, 9, 51, false},
      {"speed 20, half-length entry, 10 shared", 20, 10, 51, true},
      {"speed 0, one shared", 0, 1, 120, true},
      {"speed 0, none shared", 0, 0, 120, false},
      {"speed 79, 78 shared", 79, 78, 120, false},
      {"speed 79, 79 shared", 79, 79, 120, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(pafida_stat, 0, sizeof pafida_stat);
    vxFaFiDa = 1;
    speedFiDa = c.speed;
    dbhitsFree();
    EXPECT_EQ(search({sharing(c.shared, c.length)}, {query}), 1) << said;
    EXPECT_EQ(compared(), c.compared ? 1 : 0);
  }
}

TEST_F(WordFilterTest, ClassmatesShareWordsAndUnclassedLettersBreakThem) {
  // D/E, K/R, I/V and F/Y are classmates; B, U, X and Z have no class.
  std::string swapped = query.substr(0, 23);
  for (char& c : swapped) {
    const char* from = "DEKRIVFY";
    const char* to = "EDRKVIYF";
    if (const char* p = std::strchr(from, c)) c = to[p - from];
  }
  std::string broken = query.substr(0, 23);
  for (size_t k = 3; k < broken.size(); k += 4) broken[k] = "BZUX"[k % 4];
  vxFaFiDa = 1;
  speedFiDa = 20;
  // 20 windows of classmates pass; with every fourth letter unclassed no
  // window is left.
  EXPECT_EQ(search({swapped + std::string(100, 'X'), broken + std::string(100, 'X')}, {query}), 1) << said;
  EXPECT_EQ(compared(), 1);
}

TEST_F(WordFilterTest, QueriesEightApartShareTheirBitAndNineWarn) {
  // Nine queries: query 0 and query 8 share a bit, queries 1 ... 7 hold
  // words the entry lacks (all W, class 14; the entry has none).
  std::vector<std::string> letters(9, std::string(20, 'W'));
  letters[0] = query;
  vxFaFiDa = 1;
  speedFiDa = 0;
  setLogical("l_warn", 1);
  EXPECT_EQ(search({sharing(5, 60)}, letters), 1);
  EXPECT_NE(said.find(" Warning> [199] fast search is most effective with up to eight query sequences (9 selected)"),
            std::string::npos)
      << said;
  EXPECT_EQ(compared(), 2);
  // Eight queries do not warn.
  letters.pop_back();
  std::memset(pafida_stat, 0, sizeof pafida_stat);
  dbhitsFree();
  EXPECT_EQ(search({sharing(5, 60)}, letters), 1);
  EXPECT_EQ(said.find("[199]"), std::string::npos) << said;
  EXPECT_EQ(compared(), 1);
}

TEST_F(WordFilterTest, AQueryShorterThanAWordIsAlignedWithEveryEntry) {
  vxFaFiDa = 1;
  EXPECT_EQ(search({std::string(30, 'X'), sharing(10, 30)}, {"WCW"}), 1) << said;
  EXPECT_EQ(compared(), 2);
}

TEST_F(ProfileScanTest, LengthFilterByAlignMinMethod) {
  // Query 40, coverage 0.5.
  const std::string q = std::string(kCore).substr(0, 40);
  const struct {
    int method;  // query, database, min.length, both
    int length;
    bool compared;
  } cases[] = {
      {0, 19, false}, {0, 20, true},  {0, 200, true},  {1, 80, true},  {1, 81, false}, {1, 12, true},
      {2, 12, true},  {2, 400, true}, {3, 19, false},  {3, 20, true},  {3, 80, true},  {3, 81, false},
      {2, 11, false},  // shorter than TOOLS.findDatabaseMinSequence
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.length));
    choose("alignMinMethod", c.method);
    std::memset(pafida_stat, 0, sizeof pafida_stat);
    dbhitsFree();
    EXPECT_EQ(search({std::string(c.length, 'G')}, {q}), 1) << said;
    EXPECT_EQ(compared(), c.compared ? 1 : 0);
  }
}

TEST_F(ProfileScanTest, MarginsWidenTheHitWithinBothSequences) {
  // Query 42: 2 + 38 core + 2; entry 50: 9 + 38 core + 3. The flanks
  // score below 0 against each other (W against the letter the matrix
  // likes least with it), so the aligner's hit is about the core.
  char flank = 'A';
  for (char c : std::string("ACDEFGHIKLMNPQRSTVWY"))
    if (sh->cmmt[0]->m[c - 'A']['W' - 'A'] < sh->cmmt[0]->m[flank - 'A']['W' - 'A']) flank = c;
  ASSERT_LT(sh->cmmt[0]->m[flank - 'A']['W' - 'A'], 0);
  const std::string core = std::string(kCore).substr(0, 38);
  const std::string query = "WW" + core + "WW";
  const std::string entry = std::string(9, flank) + core + std::string(3, flank);
  EXPECT_EQ(search({entry}, {query}), 1) << said;
  ASSERT_EQ(nnhits, 1);
  const S_DBHIT bare = hits[0];
  ASSERT_EQ(bare.QMX, 40);
  ASSERT_EQ(bare.MX, 47);
  ASSERT_GT(bare.MI, 5);
  ASSERT_LE(bare.QMI, 3);
  EXPECT_EQ(subsequence(0), entry.substr(bare.MI - 1, bare.MX - bare.MI + 1));
  // Margin 5: the query's ends and the entry's end are reached, the
  // entry's start moves by 5.
  const struct {
    int margin, QMI, QMX, MI, MX;
  } cases[] = {{5, 1, 42, bare.MI - 5, 50}, {999999, 1, 42, 1, 50}, {2147483647, 1, 42, 1, 50},
               {-3, bare.QMI, 40, bare.MI, 47}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.margin);
    marginFiDa = c.margin;
    dbhitsFree();
    EXPECT_EQ(search({entry}, {query}), 1) << said;
    ASSERT_EQ(nnhits, 1);
    const S_DBHIT& h = hits[0];
    EXPECT_EQ(h.QMI, c.QMI);
    EXPECT_EQ(h.QMX, c.QMX);
    EXPECT_EQ(h.MI, c.MI);
    EXPECT_EQ(h.MX, c.MX);
    EXPECT_EQ(h.entry, 0);
    EXPECT_EQ(h.query, records[0]);
    EXPECT_EQ(h.header, nullptr);
    EXPECT_EQ(subsequence(0), entry.substr(c.MI - 1, c.MX - c.MI + 1));
  }
}

TEST_F(ProfileScanTest, UniqueDropsEveryHitOfAnEntryIdenticalToAQuery) {
  const std::string core = kCore;
  std::string near = core;
  near[5] = 'W', near[20] = 'W';  // 39 of 41
  const std::string other = "MVLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTK";
  // Entry 1 is query 2; query 1 hits it first, query 3 would hit it after.
  const std::vector<std::string> entries = {near, core, other};
  const std::vector<std::string> letters = {near, core, core};
  EXPECT_EQ(search(entries, letters), 1) << said;
  int plain = nnhits;
  int ofEntry1 = 0;
  for (int k = 0; k < nnhits; k++) ofEntry1 += hits[k].entry == 1;
  EXPECT_EQ(ofEntry1, 3);

  vxUqFiDa = 1;
  setLogical("l_bug", 1);
  std::memset(pafida_stat, 0, sizeof pafida_stat);
  dbhitsFree();
  EXPECT_EQ(search(entries, letters), 1) << said;
  // Entry 0 is query 1 and entry 1 query 2: only entry 2's hits are left.
  EXPECT_EQ(nnhits, plain - 6);
  for (int k = 0; k < nnhits; k++) EXPECT_EQ(hits[k].entry, 2) << k;
  EXPECT_NE(said.find(" unique_find_database> deleted 0 cross-hits with q1! 0 hits left\n"), std::string::npos) << said;
  EXPECT_NE(said.find(" unique_find_database> deleted 1 cross-hits with q2! 0 hits left\n"), std::string::npos) << said;
  // Entry 0 met query 1 only, entry 1 queries 1 and 2, entry 2 all three.
  EXPECT_EQ(compared(), 1 + 2 + 3);
}

TEST_F(ProfileScanTest, TheListKeepsTheBestAndTheThresholdRises) {
  // Five entries of falling similarity to the query, list of capacity 2.
  std::string query = kCore;
  std::vector<std::string> entries;
  for (int changes = 0; changes < 5; changes++) {
    std::string e = query;
    for (int k = 0; k < changes * 4; k++) e[2 * k + 1] = 'G';
    entries.push_back(e);
  }
  std::swap(entries[0], entries[4]);  // the best is found last
  EXPECT_EQ(search(entries, {query}, 2), 1) << said;
  ASSERT_EQ(nnhits, 2);
  EXPECT_EQ(hits[0].entry, 4);
  EXPECT_EQ(hits[1].entry, 1);
  EXPECT_GT(hits[0].pP, hits[1].pP);
}

TEST_F(ProfileScanTest, AQueryLongerThanLemx1StillFitsTheWorkAreas) {
  // The aligner writes 3 x Lq cells of both areas (a sanitizer build sees
  // any write past them).
  profileDatabase(entriesOf({kCore}));
  sequenceQueries({"ACDEFGHIKLMN", kCore});
  lemx1 = 12;
  list();
  EXPECT_EQ(scan(pafida), 1) << said;
  ASSERT_GE(nnhits, 1);
  EXPECT_EQ(hits[0].query, records[1]);
  EXPECT_FLOAT_EQ(hits[0].Ident, 100);
}

TEST_F(ProfileScanTest, WorkAreasThatCannotBeAllocatedEndTheScan) {
  const struct {
    int failAt;
    const char *type, *message;
  } cases[] = {{1, "numt_t", "[1291] could not allocate tmp.memory in file "},
               {2, "float", "[1292] could not allocate tmp.memory in file "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    dbhitsFree();
    profileDatabase(entriesOf({kCore}));
    sequenceQueries({kCore});
    list();
    vkAllocFailAfter(c.failAt);
    EXPECT_EQ(scan(pafida), 0);
    vkAllocFailAfter(0);
    EXPECT_NE(said.find(c.type), std::string::npos) << said;
    EXPECT_NE(said.find(std::string(c.message) + fbsq), std::string::npos) << said;
    EXPECT_EQ(nnhits, 0);
  }
}

TEST_F(ProfileScanTest, AccessibilityWeights) {
  prepFac();
  EXPECT_EQ(Fac[0], 1.0f);
  EXPECT_EQ(Fac[32], 1.0f);
  EXPECT_FLOAT_EQ(Fac[33], 1.0f);
  EXPECT_FLOAT_EQ(Fac[127], 0.33f);
  EXPECT_FLOAT_EQ(Fac[80], static_cast<float>(Faccx(47 / 93.99)));
  EXPECT_LT(Fac[80], 1.0f);
  EXPECT_GT(Fac[80], 0.33f);
  for (int c : {128, 200, 255}) EXPECT_EQ(Fac[c], Fac[127]) << c;
  EXPECT_DOUBLE_EQ(facc.A, 0.33);
  EXPECT_DOUBLE_EQ(facc.E, -15);
}

TEST_F(ProfileScanTest, PrepFaccTakesTheGivenValuesOverAccFunction) {
  run("accFunction = {0.5, 3.0, 0.3, -10.0}\n");
  ASSERT_EQ(reported, "");
  prepFacc(nullptr);
  EXPECT_DOUBLE_EQ(facc.A, 0.5);
  EXPECT_DOUBLE_EQ(facc.B, 3);
  EXPECT_DOUBLE_EQ(facc.C, 0.3);
  EXPECT_DOUBLE_EQ(facc.E, -10);
  run("a = {0.7, 1.0}\n");
  ASSERT_EQ(reported, "");
  prepFacc(static_cast<const S_VADBAY*>(settingRecord("a", WD_RARRAY)));
  EXPECT_DOUBLE_EQ(facc.A, 0.7);
  EXPECT_DOUBLE_EQ(facc.B, 1);
  EXPECT_DOUBLE_EQ(facc.C, 0.3);
  EXPECT_DOUBLE_EQ(facc.E, -10);
}

class AreaScanTest : public ProfileScanTest {
protected:
  // Four copies of the core; the accessibility bytes of entry k are
  // bytes[k % 2] at the positions of its letters, the separator's 0.
  void areaDatabase(const unsigned char bytes[2], bool shortFile = false) {
    profileDatabase(entriesOf({kCore, kCore, kCore, kCore}));
    std::string acc(static_cast<size_t>(bfix[ndbse]), '\0');
    for (int j = 0; j < ndbse; j++)
      for (int k = bfix[j]; k < bfix[j + 1] - 1; k++) acc[k] = static_cast<char>(bytes[j % 2]);
    if (shortFile) acc.resize(static_cast<size_t>(bfix[2]));
    accPath = path + ".psa";
    testshell::writeFile(accPath, acc);
    fbsa = accPath.c_str();
    prepFac();
    sequenceQueries({kCore});
    list();
  }
  std::string accPath;
};

TEST_F(AreaScanTest, EachEntryIsWeightedByItsOwnBytesAcrossParts) {
  const unsigned char bytes[2] = {0, 127};
  areaDatabase(bytes);
  // Parts of about two entries: the accessibility parts must follow them.
  setReal("maxMemory", 90.0 / 1048576.0);
  EXPECT_EQ(scan(pafida), 1) << said;
  EXPECT_NE(said.find(std::string(" INFO> using accesibility-correction (file ") + accPath + ")\n"), std::string::npos)
      << said;
  ASSERT_EQ(nnhits, 4);
  float full = 0, weighted = 0;
  for (int k = 0; k < 4; k++) (hits[k].entry % 2 ? weighted : full) = hits[k].SC;
  for (int k = 0; k < 4; k++) EXPECT_EQ(hits[k].SC, hits[k].entry % 2 ? weighted : full) << k;
  EXPECT_EQ(hits[0].entry % 2, 0);
  EXPECT_NEAR(weighted, 0.33f * full, 0.01f * full);
}

TEST_F(AreaScanTest, AMissingOrShortAccessibilityFile) {
  const unsigned char bytes[2] = {127, 127};
  areaDatabase(bytes, true);
  EXPECT_EQ(scan(pafida), 1) << said;
  EXPECT_NE(said.find("[1294] could only read "), std::string::npos) << said;
  ASSERT_EQ(nnhits, 4);
  // Entries 2 and 3 lie past the end read: weight 1.
  EXPECT_EQ(hits[0].entry >= 2, true);
  EXPECT_EQ(hits[1].entry >= 2, true);
  EXPECT_GT(hits[1].SC, 2 * hits[2].SC);

  dbhitsFree();
  list();
  unlink(accPath.c_str());
  EXPECT_EQ(scan(pafida), 0);
  EXPECT_NE(said.find("[1287] can not open file " + accPath + " for mode \"rb\""), std::string::npos) << said;
  EXPECT_EQ(nnhits, 0);
}

}  // namespace dbprofile_test
