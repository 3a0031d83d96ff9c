// The results stage of the database search over hit lists filled by real
// scans of databases the test writer makes: a search of HBB_HUMAN
// (hmmer-examples) through swsmall.fasta (emboss-test) and globins45.fa
// with its table and report files, the re-estimation with its fallback to
// the best hit, the species increment, the molecule-type filter, the
// header lines and quotes of the files, the screen listing and failures.
#include "engine/sequence/analysis/dbresults.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/functions/objects/scorestat.h"
#include "engine/sequence/align/profscan.h"
#include "engine/sequence/analysis/dbpattern.h"
#include "engine/sequence/analysis/dbprofile.h"
#include "engine/sequence/analysis/dbscan.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"
#include "tests/engine/sequence/analysis/dbscanfixture.h"

namespace dbresults_test {

using dbscanfixture::Entry;
using dbscanfixture::realEntries;

// The tests that read this file assert that it is readable, so a machine without it fails with an
// install hint and does not skip silently.
const char* const kHbbHuman = "/usr/share/doc/hmmer/examples/tutorial/HBB_HUMAN";
// Human beta globin, 61 letters: the exact searches' query.
const char* const kCore = "VHLTPEEKSAVTALWGKVNVDEVGGEALGRLLVVYPWTQRFFESFGDLSTPDAVMGNPKVK";

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers check
// the line count before they index. Line ends are dropped, while blank lines stay as empty
// elements.
std::vector<std::string> linesOf(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class ResultsTest : public dbscanfixture::ScanTest {
protected:
  void SetUp() override {
    ScanTest::SetUp();
    if (HasFatalFailure()) return;
    // Clears the run-time statistics an earlier scan may have left, because the re-estimation in
    // dbsearchResults reads them.
    std::memset(pafida_stat, 0, sizeof pafida_stat);
    // At weight 1.0 the results stage keeps the scan's probabilities. Tests that want the
    // re-estimation lower the weight after their scan.
    setReal("alignOldStatWeight", 1.0);
  }
  void TearDown() override {
    setScanStatistics(nullptr);
    // The pointer leads into matrixPointers, a member that dies with this test object. Left set,
    // it would dangle into the next test.
    pafida_mt = nullptr;
    // profileSearch raises this to its longest query, so it goes back to the smallest value here.
    lemx1 = 1;
    setReal("alignOldStatWeight", 1.0);
    ScanTest::TearDown();
  }
  // The exact scan of the query over the entries.
  void exactSearch(const std::vector<Entry>& entries, const std::string& query = kCore) {
    database(entries);
    // A failed ASSERT inside a helper only returns from that helper. Without this check the search
    // would go on with a database that was never opened.
    if (HasFatalFailure()) return;
    queries({query});
    if (HasFatalFailure()) return;
    list();
    ASSERT_EQ(scan(pafidaex), 1) << said;
  }
  // The profile scan of the sequence queries over the entries, with the
  // comparison matrix of read comp_matrix and its score statistics.
  void profileSearch(const std::vector<Entry>& entries, const std::vector<std::string>& letters) {
    // The matrix must be read first, because the query profiles below are filled from sh->cmmt[0].
    readMatrixAndStatistics();
    if (HasFatalFailure()) return;
    vxFaFiDa = vxUqFiDa = 0;
    database(entries);
    if (HasFatalFailure()) return;
    const char* alphabet = db->alphabet;
    // 23 is the index for whatever is not a capital letter, including code 0, the separator
    // between entries. The loop below then overwrites the codes that stand for letters.
    std::memset(aa_btoa, 23, sizeof aa_btoa);
    // Position k of the alphabet belongs to database code k + 1, since code 0 is the separator. If
    // the first letter is 'A', aa_btoa[1] becomes 0.
    for (int k = 0; alphabet[k]; k++)
      if (alphabet[k] >= 'A' && alphabet[k] <= 'Z') aa_btoa[k + 1] = static_cast<unsigned char>(alphabet[k] - 'A');
    queries(letters);
    if (HasFatalFailure()) return;
    matrices.assign(letters.size(), std::vector<float>());
    matrixPointers.clear();
    lemx1 = 1;
    for (size_t q = 0; q < letters.size(); q++) {
      const int lq = lengths[q];
      for (int k = 0; k < lq; k++) {
        unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(letters[q][k])));
        // Rewrites the stored query in place as letter indexes, the same numbering that aa_btoa
        // gives the entries: 'C' or 'c' becomes 2 and a non-letter becomes 23.
        codes[q][k] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' : 23);
      }
      // One row of lq scores for each of the 26 letter indexes. With lq = 100, the score of 'C'
      // against query position 5 is at 2 * 100 + 5 = 205.
      matrices[q].resize(26 * static_cast<size_t>(lq));
      for (int a = 0; a < 26; a++)
        for (int k = 0; k < lq; k++) matrices[q][a * lq + k] = sh->cmmt[0]->m[static_cast<int>(codes[q][k])][a];
      // Ends as the length of the longest query, and stays 1 if the queries are empty.
      if (lq > lemx1) lemx1 = lq;
    }
    // The pointers are collected only after the matrices have their final size, since a resize may
    // move the floats. For the same reason pafida_mt is set after the last push_back.
    for (auto& m : matrices) matrixPointers.push_back(m.data());
    pafida_mt = matrixPointers.data();
    // Cleared again right before the scan, because a test may search twice, and the comparisons of
    // the first search would otherwise enter the statistics of the second.
    std::memset(pafida_stat, 0, sizeof pafida_stat);
    // Room for 50 hits with a pP threshold of 2, so a test can see at most 50 rows from this
    // search.
    list(50, 2.0f);
    ASSERT_EQ(scan(pafida), 1) << said;
  }
  // The pattern scan of one pattern (named pat1) over the entries.
  void patternSearch(const std::vector<Entry>& entries, const char* pattern) {
    database(entries);
    if (HasFatalFailure()) return;
    // Patterns are matched on text: unknown codes become 'X' and the separator becomes NUL, so an
    // entry ends like a C string.
    std::memset(aa_btoa, 'X', sizeof aa_btoa);
    aa_btoa[0] = 0;
    for (int k = 0; db->alphabet[k]; k++) aa_btoa[k + 1] = static_cast<unsigned char>(db->alphabet[k]);
    std::memset(&patternRecord, 0, sizeof patternRecord);
    std::snprintf(patternRecord.name, sizeof patternRecord.name, "pat1");
    // Two bytes more than the pattern: one for the '*' that ends the searched text, one for the
    // closing NUL.
    searched.assign(std::strlen(pattern) + 2, 0);
    // A negative length means that the pattern was not accepted; the assertion below then stops
    // the search.
    patternLength = dbpnSearched(pattern, searched.data());
    ASSERT_GE(patternLength, 0) << pattern;
    // The vectors are members and not locals because seli, pafida_se1 and pafida_l1 keep pointing
    // at them, and the results stage still needs the query's name and text after this helper has
    // returned.
    patternRecords = {&patternRecord};
    patternTexts = {searched.data()};
    seli = patternRecords.data();
    pafida_se1 = patternTexts.data();
    pafida_l1 = &patternLength;
    pafida_nse = 1;
    list(50, 0.0f);
    ASSERT_EQ(scan(pafidapn), 1) << said;
  }
  // Runs the stage through scan(), so that its messages are in said afterwards, and hands back its
  // result: 1 for success, 0 for failure.
  int results(int routine, double R, const char* output, const char* table, int filter = DBRES_ANY) {
    return scan([&] { return dbsearchResults(*db, routine, R, output, table, filter); });
  }
  // The fallback of -1 tells a setting that was never made from a count of 0 hits.
  long long iout() { return settingInteger("i_out", -1); }
  // Gives null when the name is unknown or belongs to something other than a table, which is how
  // the test without hits checks that no table was made.
  const S_VATB* table(const char* name) {
    int index = -1;
    if (fnimna(name, &index) != WD_TABLE || index < 0) return nullptr;
    return &sh->vatb[index];
  }
  // A missing array comes back as one element that names it, so a failed comparison prints the
  // reason. The numeric lookups below return an empty vector instead, which their callers catch by
  // checking the size.
  std::vector<std::string> strings(const std::string& name) {
    int index = -1;
    std::vector<std::string> out;
    if (fnimna(name.c_str(), &index) != WD_SARRAY) return {"(no string array " + name + ")"};
    const S_VASTAY* a = &sh->vastay[index];
    for (int k = 0; k < a->size; k++) out.push_back(a->pt[k]);
    return out;
  }
  std::vector<double> reals(const std::string& name) {
    int index = -1;
    std::vector<double> out;
    if (fnimna(name.c_str(), &index) != WD_RARRAY) return out;
    const S_VADBAY* a = &sh->vadbay[index];
    for (int k = 0; k < a->size; k++) out.push_back(a->pt[k]);
    return out;
  }
  std::vector<int> integers(const std::string& name) {
    int index = -1;
    std::vector<int> out;
    if (fnimna(name.c_str(), &index) != WD_IARRAY) return out;
    const S_VAIIAY* a = &sh->vaiiay[index];
    for (int k = 0; k < a->size; k++) out.push_back(a->pt[k]);
    return out;
  }

  // The floats behind pafida_mt: it points at matrixPointers, whose elements point into these
  // vectors. None of them may be resized between the scan's setup and its end.
  std::vector<std::vector<float>> matrices;
  std::vector<float*> matrixPointers;
  S_VAANY patternRecord;
  std::vector<char> searched;
  int patternLength = 0;
  std::vector<S_VAANY*> patternRecords;
  std::vector<char*> patternTexts;
};

TEST_F(ResultsTest, HumanBetaGlobinGivesTheTableAndTheThreeReportFiles) {
  REQUIRE_REAL_ENTRIES();
  ASSERT_EQ(access(kHbbHuman, R_OK), 0) << kHbbHuman << " is missing: install hmmer-examples";
  std::vector<Entry> query = seqdbwriter::readFasta(kHbbHuman);
  ASSERT_EQ(query.size(), 1u);
  profileSearch(realEntries(), {query[0].residues});
  ASSERT_FALSE(HasFatalFailure());
  const int n = nnhits;
  ASSERT_GE(n, 45);
  // A copy of the records as the scan left them, to compare with after the results stage has
  // worked on the list. The copy is shallow, so only its plain values are used later.
  std::vector<S_DBHIT> before(hits, hits + n);
  // The " Info> " lines checked further down are printed only while l_info is on.
  setLogical("l_info", 1);
  // The threshold stands for pP 5, but at weight 1.0 it removes nothing: the table is expected to
  // hold the n hits of the scan.
  ASSERT_EQ(results(DBSCAN_PROFILE, 0.00001, "res", "res"), 1) << said;
  setLogical("l_info", 0);
  EXPECT_EQ(iout(), n);

  // The table: its columns in order, the header, one row per hit in the
  // scan's order.
  const S_VATB* t = table("res");
  ASSERT_NE(t, nullptr) << said;
  EXPECT_EQ(t->nRow, n);
  const char* names[] = {"NA1", "NA2", "QMI", "QMX", "MI", "MX", "LMIN", "LN", "H", "Ident", "SC", "pP", "DE"};
  ASSERT_EQ(t->nCol, 13);
  for (int c = 0; c < 13; c++) EXPECT_EQ(static_cast<S_VAANY*>(t->tb[c])->name, std::string("res.") + names[c]);
  ASSERT_EQ(t->nHeader, 1);
  // The header item is stored behind the columns: tb[0] to tb[12] are the 13 columns and tb[13] is
  // the header.
  const S_VAST* click = static_cast<const S_VAST*>(t->tb[13]);
  EXPECT_STREQ(click->name, "res.doubleClick");
  EXPECT_STREQ(click->vu, "nice Field(\"%2\",1,\"_\" )");
  std::vector<std::string> na1 = strings("res.NA1"), na2 = strings("res.NA2"), de = strings("res.DE");
  std::vector<int> mi = integers("res.MI"), mx = integers("res.MX");
  std::vector<double> sc = reals("res.SC"), pp = reals("res.pP");
  ASSERT_EQ(na2.size(), static_cast<size_t>(n));
  const struct {
    const char* code;
    double value;
  } increments[] = {{"HUMAN", 0.0026}, {"RABIT", 0.0008}, {"MOUSE", 0.0022}, {"HORSE", 0}};
  ASSERT_EQ(mi.size(), static_cast<size_t>(n));
  ASSERT_EQ(sc.size(), static_cast<size_t>(n));
  EXPECT_EQ(na2[0].compare(0, 4, "HBB_"), 0) << na2[0];
  for (int k = 0; k < n; k++) {
    // A hit's entry number counts in database order, which is the order of realEntries().
    const Entry& e = realEntries()[static_cast<size_t>(before[k].entry)];
    EXPECT_EQ(na1[k], "q1");
    EXPECT_EQ(na2[k], e.id) << k;
    EXPECT_EQ(de[k], e.description) << k;
    EXPECT_EQ(mi[k], before[k].MI);
    // The column holds doubles and the hit record floats, so the comparison is made in float.
    EXPECT_FLOAT_EQ(static_cast<float>(pp[k]), before[k].pP);
    // Takes the text after the first underscore. Without one, find gives npos, npos + 1 wraps to
    // 0, and the whole identifier is used, which matches none of the codes.
    const std::string species = e.id.substr(e.id.find('_') + 1);
    // Species outside the list are not checked. HORSE is in it to show a species that gets no
    // increment.
    for (const auto& inc : increments)
      if (species == inc.code) {
        EXPECT_NEAR(sc[k] - before[k].SC, inc.value, 1e-6) << e.id;
      }
  }

  // The hit sequences: the matched stretches in lines of 60.
  std::vector<std::string> seq = linesOf(home + "/res.seq");
  std::vector<std::string> names2;
  std::string letters;
  std::vector<std::string> stretches;
  // Splits the file into header lines and joined residue lines, so names2[k] and stretches[k] both
  // belong to row k of the table.
  for (const std::string& l : seq) {
    if (!l.empty() && l[0] == '>') {
      names2.push_back(l);
      stretches.push_back("");
    } else {
      // Residues before the first header would make back() run on an empty vector.
      ASSERT_FALSE(stretches.empty());
      EXPECT_LE(l.size(), 60u);
      stretches.back() += l;
    }
  }
  ASSERT_EQ(stretches.size(), static_cast<size_t>(n));
  for (int k = 0; k < n; k++) {
    const Entry& e = realEntries()[static_cast<size_t>(before[k].entry)];
    // The start position is added to the identifier only when the match does not begin at the
    // first residue: MI 3 gives ">ID_3 ...", MI 1 gives ">ID ...".
    std::string head = mi[k] < 2 ? ">" + e.id + " " + e.description
                                  : ">" + e.id + "_" + std::to_string(mi[k]) + " " + e.description;
    EXPECT_EQ(names2[k], head);
    // MI and MX count from 1 and both ends belong to the match: 3 and 10 become substr(2, 8).
    EXPECT_EQ(stretches[k], e.residues.substr(static_cast<size_t>(mi[k] - 1), static_cast<size_t>(mx[k] - mi[k] + 1)));
  }
  EXPECT_NE(said.find(" Info> " + std::to_string(n) + " hit sequences written to file "), std::string::npos) << said;

  // The source sequence.
  std::vector<std::string> src = linesOf(home + "/res_.seq");
  ASSERT_GE(src.size(), 2u);
  EXPECT_EQ(src[0], ">q1");
  std::string joined;
  for (size_t k = 1; k < src.size(); k++) joined += src[k];
  EXPECT_EQ(joined, query[0].residues);
  // The query is longer than 60 letters, so its first line must be full.
  EXPECT_EQ(src[1].size(), 60u);
  EXPECT_NE(said.find(" Info> 1 source sequence written to file "), std::string::npos) << said;

  // The hits table as text: SC without the species increment.
  std::vector<std::string> tab = linesOf(home + "/res.tab");
  // Two heading lines come before the rows.
  ASSERT_EQ(tab.size(), static_cast<size_t>(n) + 2);
  EXPECT_EQ(tab[0], "#>T res" + std::string(48, ' '));
  // Starts at the length of "NA2", so that idWidth - 3 cannot wrap below zero. With a longest
  // identifier of 10 letters the heading gets 7 blanks.
  size_t idWidth = 3;
  for (const std::string& id : na2) idWidth = std::max(idWidth, id.size());
  EXPECT_EQ(tab[1], "#> NA1 NA2" + std::string(idWidth - 3, ' ') +
                        "   QMI   QMX    MI    MX  LMIN    LN     H      Ident  SC      pP   DE");
  std::istringstream first(tab[2]);
  std::string fq, fid;
  int qmi, qmx, fmi, fmx, lmin;
  double ln, h, ident, fsc, fpp;
  first >> fq >> fid >> qmi >> qmx >> fmi >> fmx >> lmin >> ln >> h >> ident >> fsc >> fpp;
  EXPECT_EQ(fq, "q1");
  EXPECT_EQ(fid, na2[0]);
  EXPECT_EQ(fmi, mi[0]);
  // The file shows two decimals, so a printed value may be off by half a hundredth.
  EXPECT_NEAR(fsc, before[0].SC, 0.005);
  EXPECT_NEAR(fpp, before[0].pP, 0.005);
  // The 3 covers a blank and the two quotes: for "globin" the last 9 characters of the line are
  // compared.
  EXPECT_EQ(tab[2].substr(tab[2].size() - de[0].size() - 3), " \"" + de[0] + "\"");
  EXPECT_NE(said.find(" Info> 1 hits table written to file "), std::string::npos) << said;
}

TEST_F(ResultsTest, SpeciesIncrementOfTheIdentifierInTheTableOnly) {
  // The code after the underscore must match whole and in capitals: HUMAN2 and human get nothing,
  // and neither does an identifier without an underscore.
  const struct {
    const char* id;
    double increment;
  } cases[] = {{"ABC_HUMAN", 0.0026}, {"ABC_HUMAN2", 0}, {"1abc_A", 0},    {"X_THETH", 0},
               {"Y_ECOLI", 0.0025},  {"Z_PIG", 0.0007}, {"PLAIN", 0},    {"W_human", 0}};
  std::vector<Entry> entries;
  for (const auto& c : cases) entries.push_back(Entry{c.id, "globin", std::string("MK") + kCore});
  exactSearch(entries);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(nnhits, 8);
  std::vector<S_DBHIT> before(hits, hits + nnhits);
  ASSERT_EQ(results(DBSCAN_EXACT, 0.00001, "res", "res"), 1) << said;
  std::vector<std::string> ids = strings("res.NA2");
  std::vector<double> sc = reals("res.SC");
  ASSERT_EQ(ids.size(), 8u);
  ASSERT_EQ(sc.size(), 8u);
  for (size_t k = 0; k < ids.size(); k++) {
    SCOPED_TRACE(ids[k]);
    // No case has an increment of -1, so an identifier that is not among the cases fails below.
    double want = -1;
    for (const auto& c : cases)
      if (ids[k] == c.id) want = c.increment;
    // Row k pairs with before[k] because nothing was filtered out or reordered at weight 1.0. The
    // hits have pP 0, far below the threshold, and are still kept.
    EXPECT_NEAR(sc[k] - before[k].SC, want, 1e-7);
  }
  // The file keeps the score as the scan gave it.
  for (const std::string& l : linesOf(home + "/res.tab")) {
    // Skips the two heading lines; the rows start with the query's name.
    if (l.compare(0, 3, "q1 ") != 0) continue;
    std::istringstream row(l);
    std::string q, id;
    // The ten numbers between NA2 and DE, from QMI to pP, which puts SC at v[8].
    double v[10];
    row >> q >> id;
    for (double& x : v) row >> x;
    EXPECT_NEAR(v[8], before[0].SC, 0.005) << l;
  }
}

TEST_F(ResultsTest, MoleculeTypeFilter) {
  // A header holding "mol:n" in its identifier tells the exact search
  // (which tests the description) from the others (the whole header).
  const std::vector<Entry> entries = {{"P_PROT", "mol:protein length:63", ""},
                                      {"N_NA", "mol:na length:63", ""},
                                      {"N_NUC", "mol:nucleic", ""},
                                      {"gi|mol:n|1", "plain", ""},
                                      {"PLAIN", "a globin", ""}};
  // A protein filter drops headers with "mol:n", a nucleic filter drops "mol:protein", and PLAIN,
  // which names no type, passes both. The entry gi|mol:n|1 passes the protein filter after an
  // exact search, where only the description counts, but not after a pattern search.
  const struct {
    int routine, filter;
    const char* kept;
  } cases[] = {
      {DBSCAN_EXACT, DBRES_ANY, "P_PROT N_NA N_NUC gi|mol:n|1 PLAIN"},
      {DBSCAN_EXACT, DBRES_PROTEIN, "P_PROT gi|mol:n|1 PLAIN"},
      {DBSCAN_EXACT, DBRES_NUCLEIC, "N_NA N_NUC gi|mol:n|1 PLAIN"},
      {DBSCAN_PATTERN, DBRES_PROTEIN, "P_PROT PLAIN"},
      {DBSCAN_PATTERN, DBRES_NUCLEIC, "N_NA N_NUC gi|mol:n|1 PLAIN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.routine == DBSCAN_EXACT ? "exact" : "pattern") + " filter " +
                 std::to_string(c.filter));
    // Frees the records of the previous case before the next search sets up its own list.
    dbhitsFree();
    std::vector<Entry> es = entries;
    // The entries share one sequence, so the scan finds each of them once and only the filter
    // decides which rows remain.
    for (Entry& e : es) e.residues = std::string("MK") + kCore;
    if (c.routine == DBSCAN_EXACT) exactSearch(es);
    else patternSearch(es, "VHLTPEEKSAVTALWGK");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(nnhits, 5);
    ASSERT_EQ(results(c.routine, 0.00001, "", "res", c.filter), 1) << said;
    std::string kept;
    for (const std::string& id : strings("res.NA2")) kept += (kept.empty() ? "" : " ") + id;
    // The pattern list is ordered by score: compare as sets of words.
    std::vector<std::string> want, got;
    std::istringstream a(c.kept), b(kept);
    for (std::string w; a >> w;) want.push_back(w);
    for (std::string w; b >> w;) got.push_back(w);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << kept;
    // i_out, the row count and the column length must all shrink together; a column left at 5
    // elements would no longer line up with the table's rows.
    EXPECT_EQ(iout(), static_cast<long long>(want.size()));
    const S_VATB* t = table("res");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->nRow, static_cast<int>(want.size()));
    EXPECT_EQ(integers("res.QMI").size(), want.size());
  }
}

TEST_F(ResultsTest, HitHeaderLinesQuotesAndLinesOf60) {
  // P1 holds the query from position 17, P2 from position 1; P1 has no
  // description, P2 one with double quotes.
  exactSearch({{"P1", "", std::string(16, 'G') + kCore + "AAAA"}, {"P2", "say \"hi\"", std::string(kCore) + "CC"}});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(nnhits, 2);
  ASSERT_EQ(results(DBSCAN_EXACT, 0.00001, "res", "res"), 1) << said;
  std::vector<std::string> seq = linesOf(home + "/res.seq");
  std::string core = kCore;
  // An empty description still leaves the blank after the identifier. The 61 letters break into a
  // line of 60 and a line of 1.
  std::vector<std::string> p1 = {">P1_17 ", core.substr(0, 60), core.substr(60)};
  // P2 matches from position 1 and so gets no suffix. Its double quotes become single ones, as the
  // table file puts double quotes around the description.
  std::vector<std::string> p2 = {">P2 say 'hi'", core.substr(0, 60), core.substr(60)};
  // The two hits may come in either order, so the expected file is built from the order in the
  // list.
  std::vector<std::string> want = hits[0].entry == 0 ? p1 : p2;
  std::vector<std::string> second = hits[0].entry == 0 ? p2 : p1;
  want.insert(want.end(), second.begin(), second.end());
  EXPECT_EQ(seq, want);
  std::vector<std::string> tab = linesOf(home + "/res.tab");
  ASSERT_EQ(tab.size(), 4u);
  for (size_t k = 2; k < 4; k++) {
    const bool isP1 = tab[k].find(" P1 ") != std::string::npos;
    const std::string end = isP1 ? " \"\"" : " \"say 'hi'\"";
    EXPECT_EQ(tab[k].substr(tab[k].size() - end.size()), end) << tab[k];
  }
  std::vector<std::string> de = strings("res.DE");
  std::sort(de.begin(), de.end());
  EXPECT_EQ(de, (std::vector<std::string>{"", "say 'hi'"}));
}

TEST_F(ResultsTest, PatternQueriesInTheSourceFile) {
  // A pattern query is no stored sequence: its searched text is written.
  patternSearch({{"P1", "a globin", std::string("MK") + kCore}}, "VHLTPEEKSAVTALWGK");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(nnhits, 1);
  ASSERT_EQ(results(DBSCAN_PATTERN, 1.0, "res", "res"), 1) << said;
  EXPECT_EQ(linesOf(home + "/res_.seq"), (std::vector<std::string>{">pat1", "VHLTPEEKSAVTALWGK*"}));
  std::vector<std::string> seq = linesOf(home + "/res.seq");
  ASSERT_EQ(seq.size(), 2u);
  // The match starts at position 3, behind the "MK" put before the query.
  EXPECT_EQ(seq[0], ">P1_3 a globin");
  // The expected text is cut to the length of the stretch written, so the match must begin where
  // the query begins while its end is left open.
  EXPECT_EQ(seq[1], std::string(kCore).substr(0, seq[1].size()));
}

TEST_F(ResultsTest, ReestimationCutsAtTheThresholdOrKeepsTheBestHit) {
  REQUIRE_REAL_ENTRIES();
  ASSERT_EQ(access(kHbbHuman, R_OK), 0) << kHbbHuman << " is missing: install hmmer-examples";
  std::vector<Entry> query = seqdbwriter::readFasta(kHbbHuman);
  ASSERT_EQ(query.size(), 1u);
  // R is compared as pP, its negative decimal logarithm: 0.00001 asks for pP 5 and 1e-300 for pP
  // 300, which no hit here reaches.
  const struct {
    const char* what;
    double R;
    bool fallback;
  } cases[] = {{"threshold reached", 0.00001, false}, {"none reaches 1e-300", 1e-300, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dbhitsFree();
    // The previous pass left the weight at 0.5; both scans should run under the same setting.
    setReal("alignOldStatWeight", 1.0);
    profileSearch(realEntries(), {query[0].residues});
    ASSERT_FALSE(HasFatalFailure());
    const int n = nnhits;
    setLogical("l_info", 1);
    // Any re-estimation happens in the results stage, so the weight is lowered only after the scan
    // has filled the statistics.
    setReal("alignOldStatWeight", 0.5);
    ASSERT_EQ(results(DBSCAN_PROFILE, c.R, "", "res"), 1) << said;
    setLogical("l_info", 0);
    EXPECT_NE(said.find(" Info> run-time statistics: Mean="), std::string::npos) << said;
    EXPECT_NE(said.find("alignOldStatWeight=0.500000\n"), std::string::npos) << said;
    std::vector<double> pp = reals("res.pP");
    ASSERT_FALSE(pp.empty());
    for (size_t k = 0; k < pp.size(); k++) {
      EXPECT_TRUE(std::isfinite(pp[k])) << k;
      // The new probabilities must leave the rows in descending order, since the cut keeps the top
      // of the list.
      if (k) {
        EXPECT_GE(pp[k - 1], pp[k]) << k;
      }
    }
    if (c.fallback) {
      EXPECT_EQ(pp.size(), 1u);
      // i_out counts the hits that reach the threshold, not the rows: the best hit is kept in the
      // table but counted as 0.
      EXPECT_EQ(iout(), 0);
      EXPECT_NE(said.find(" Info> no hits with pP>300.00, keeping 1 best hit\n"), std::string::npos) << said;
    } else {
      EXPECT_GE(pp.back(), 5.0);
      EXPECT_LE(static_cast<int>(pp.size()), n);
      EXPECT_EQ(iout(), static_cast<long long>(pp.size()));
      EXPECT_EQ(strings("res.NA2")[0].compare(0, 4, "HBB_"), 0);
    }
  }
}

TEST_F(ResultsTest, EmptyStatisticsKeepTheScansProbabilities) {
  // Exact hits record no comparisons: pP stays 0 rather than NaN, and the
  // cut then works on it.
  const struct {
    double R;
    size_t rows;
    long long iout;
  } cases[] = {{1.0, 3, 3}, {0.00001, 1, 0}};
  // R = 1 asks for pP 0, which the three hits just reach, so they stay. R = 0.00001 asks for pP 5,
  // none reaches it, and one row remains with i_out 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.R);
    dbhitsFree();
    setReal("alignOldStatWeight", 1.0);
    exactSearch({{"A1", "", std::string("M") + kCore}, {"A2", "", kCore}, {"A3", "", std::string("MM") + kCore}});
    ASSERT_FALSE(HasFatalFailure());
    setReal("alignOldStatWeight", 0.5);
    ASSERT_EQ(results(DBSCAN_EXACT, c.R, "", "res"), 1) << said;
    std::vector<double> pp = reals("res.pP");
    ASSERT_EQ(pp.size(), c.rows);
    for (double p : pp) EXPECT_EQ(p, 0.0);
    EXPECT_EQ(iout(), c.iout);
  }
}

TEST_F(ResultsTest, ScreenListingCutsLongDescriptions) {
  const std::string longText(200, 'd');
  // Identifiers of 11 letters: the rows are too wide for a line of 80.
  exactSearch({{"S1_LONGNAME", "short one", kCore}, {"S2_LONGNAME", longText, kCore}});
  ASSERT_FALSE(HasFatalFailure());
  setLogical("l_info", 1);
  setLogical("l_warn", 1);
  ASSERT_EQ(results(DBSCAN_EXACT, 0.00001, "", "res"), 1) << said;
  setLogical("l_info", 0);
  setLogical("l_warn", 0);
  EXPECT_NE(said.find(" Warning> [144] screen output is adjusted to fit the window (the table file is not)\n\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("#>T res" + std::string(48, ' ') + "\n"), std::string::npos) << said;
  EXPECT_NE(said.find("  QMI   QMX    MI    MX  LMIN    LN     H      Ident  SC      pP   DE \n"), std::string::npos);
  const int w = fnwwsz();
  const int nameWidth = 6, idWidth = 11;
  // Mirrors the stage's line width. With w = 80 the rows need more than 6 + 11 + 71 = 88 columns,
  // so the line becomes 2 * 17 + 144 = 178 long; with w = 100 the window's own width is used.
  const int line = w > nameWidth + idWidth + 71 ? w : 2 * (nameWidth + idWidth) + 144;
  std::istringstream in(said);
  int seen = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.compare(0, 3, "q1 ") != 0) continue;
    seen++;
    if (l.find(" S1_LONGNAME ") != std::string::npos) {
      // 12 characters: a blank, two quotes and the 9 letters of the description, which is short
      // enough to stay whole.
      EXPECT_EQ(l.substr(l.size() - 12), " \"short one\"") << l;
    } else {
      const size_t row = l.find(" \"");
      ASSERT_NE(row, std::string::npos) << l;
      // The columns left from the blank before the description to the end of the line.
      const int room = line - static_cast<int>(row);
      // The blank, the quotes and the dots take 6 columns and one stays free. With room for 90, 83
      // letters are kept and 89 columns are filled.
      EXPECT_EQ(l.substr(row), " \"" + longText.substr(0, static_cast<size_t>(room - 7)) + "...\"") << l;
    }
  }
  EXPECT_EQ(seen, 2) << said;
  EXPECT_NE(said.find(" Info> 2 hits found searching 1 sequence vs. database  " + db->sequences + "\n"),
            std::string::npos)
      << said;
  // The table keeps the whole description.
  EXPECT_EQ(strings("res.DE").size(), 2u);
  bool whole = false;
  for (const std::string& d : strings("res.DE")) whole = whole || d == longText;
  EXPECT_TRUE(whole);
}

TEST_F(ResultsTest, NoHitsAndUnreadableHeaders) {
  // No hit: i_out 0, no table, the closing line.
  exactSearch({{"N1", "", "MKMKMKMKMKMKMKMKMKMK"}});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(nnhits, 0);
  setLogical("l_info", 1);
  ASSERT_EQ(results(DBSCAN_EXACT, 0.00001, "res", "res"), 1) << said;
  setLogical("l_info", 0);
  EXPECT_EQ(iout(), 0);
  EXPECT_EQ(table("res"), nullptr);
  EXPECT_NE(said.find(" Info> 0 hits found searching 1 sequence vs. database  "), std::string::npos) << said;
  // Without hits the sequence file must not be created, not even empty.
  EXPECT_NE(access((home + "/res.seq").c_str(), F_OK), 0);

  // Headers that cannot be reached end with the general error's code.
  const struct {
    const char* what;
    bool dropOffsets;
    const char* code;
  } cases[] = {{"no header offsets", true, "(code 3)"}, {"header file closed", false, "(code 104)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dbhitsFree();
    exactSearch({{"H1", "x", kCore}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(nnhits, 1);
    // The damage is done after the scan, so that a hit exists and the failure comes from fetching
    // its header.
    if (c.dropOffsets) db->hoff.clear();
    else sqdbClose(*db);
    ASSERT_EQ(results(DBSCAN_EXACT, 0.00001, "", "res"), 0);
    EXPECT_NE(said.find("[1337] while searching BLASTDB-formatted database " + db->sequences + " " + c.code),
              std::string::npos)
        << said;
    // The hit must not keep a header pointer from the failed fetch.
    EXPECT_EQ(hits[0].header, nullptr);
  }
}

}  // namespace dbresults_test
