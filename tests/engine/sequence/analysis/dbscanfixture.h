// The scan tests' fixture: a database written by the test writer (from
// swsmall.fasta and globins45.fa, or from given entries) and opened as the
// search opens it, the search state set from it as the command sets it,
// query sequences in the shell's store, and a scan run with what it
// printed and reported.
#ifndef VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_DBSCANFIXTURE_H
#define VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_DBSCANFIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"  // S_CMMTPA
#include "engine/functions/objects/scorestat.h"
#include "engine/sequence/align/profscan.h"  // setScanStatistics
#include "engine/sequence/analysis/dbscan.h"
#include "engine/sequence/analysis/seqdbfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/analysis/seqdbwriter.h"
#include "tests/engine/testscript.h"

namespace dbscanfixture {

using seqdbwriter::Entry;

// swsmall's and globins45's entries, read once (188 together).
inline const std::vector<Entry>& realEntries() {
  static std::vector<Entry> all = [] {
    std::vector<Entry> a = seqdbwriter::readFasta(seqdbwriter::kSwsmall);
    std::vector<Entry> b = seqdbwriter::readFasta(seqdbwriter::kGlobins);
    if (a.empty() || b.empty()) return std::vector<Entry>();
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }();
  return all;
}

#define REQUIRE_REAL_ENTRIES()                                                                               \
  ASSERT_EQ(access(seqdbwriter::kSwsmall, R_OK), 0) << seqdbwriter::kSwsmall << " is missing: install "     \
                                                    << seqdbwriter::kSwsmallPackage;                         \
  ASSERT_EQ(access(seqdbwriter::kGlobins, R_OK), 0) << seqdbwriter::kGlobins << " is missing: install "     \
                                                    << seqdbwriter::kGlobinsPackage;                         \
  ASSERT_EQ(dbscanfixture::realEntries().size(), 188u)

// Entries named e0, e1, ... with the given residues.
inline std::vector<Entry> entriesOf(const std::vector<std::string>& residues) {
  std::vector<Entry> out;
  for (size_t i = 0; i < residues.size(); i++) out.push_back(Entry{"e" + std::to_string(i), "", residues[i]});
  return out;
}

class ScanTest : public testscript::ScriptTest {
protected:
  // The comparison matrix of read comp_matrix and the score statistics of
  // it and the current gap costs (the first row when none matches), as a
  // profile search takes them.
  void readMatrixAndStatistics() {
    run("read comp_matrix\n");
    ASSERT_GE(sh->ncmmt, 1) << reported;
    double open = 0, extension = 0;
    const S_VADBAY* g = static_cast<const S_VADBAY*>(settingRecord("gapFunction", WD_RARRAY));
    if (g && g->size > 0) open = g->pt[0];
    if (g && g->size > 1) extension = g->pt[1];
    const S_CMMTPA* row = fnStat(1, sh->cmmtName, open, extension);
    if (!row && sh->ncmmtpa > 0) row = &sh->cmmtpa[0];
    ASSERT_NE(row, nullptr) << "no score statistics for " << sh->cmmtName;
    setScanStatistics(row);
  }
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    setLogical("l_bug", 0);
    sh->isTerminal = 0;
    sh->userInterrupt = 0;
    nmutatFiDa = 0;
    marginFiDa = 0;
    pafida_rep = 0;
  }
  void TearDown() override {
    dbhitsFree();
    hits = nullptr;
    nnhits = mnhits = 0;
    seli = nullptr;
    pafida_se1 = nullptr;
    pafida_l1 = nullptr;
    pafida_nse = 0;
    bfix = nullptr;
    ndbse = 0;
    sh->userInterrupt = 0;
    db.reset();
    setLogical("l_bug", 0);  // the shell's closing lists its names under it
    ScriptTest::TearDown();
  }
  void setReal(const char* name, double value) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = value;
  }
  // Writes the entries as the database "db" of the layout, opens it and
  // sets the search state from it, with the exact search's translation
  // (letters to codes).
  void database(const std::vector<Entry>& entries, bool own = false) {
    seqdbwriter::Options o;
    o.own = own;
    path = home + "/db";
    ASSERT_TRUE(seqdbwriter::write(path, seqdbwriter::build(entries, o), own));
    db.reset(new S_SQDB);
    testshell::drain(out);
    testshell::drain(err);
    ASSERT_EQ(sqdbOpen(*db, path.c_str()), 1) << testshell::drain(err);
    testshell::drain(out);
    ndbse = db->nse;
    bfix = db->soff.data();
    lemx = db->lemx;
    fbsq = db->sequences.c_str();
    fbsa = "";
    const char* letters = db->alphabet;
    int x = static_cast<int>(std::strchr(letters, 'X') - letters) + 1;
    std::memset(aa_btoa, x, sizeof aa_btoa);
    aa_btoa[0] = 0;
    for (int k = 0; letters[k]; k++)
      aa_btoa[static_cast<unsigned char>(letters[k])] = static_cast<unsigned char>(k + 1);
  }
  // A hit list of capacity records in the scratch buffer, which the
  // command loop rewinds: made after the last command a test runs.
  void list(int capacity = 50, float threshold = 0.0f) { ASSERT_EQ(dbhitsNew(capacity, threshold), 1); }
  // The sequences of the letters as shell variables q1, q2, ... in the
  // store's order, and the queries of the exact search made from them
  // (after database(), whose translation they use).
  void queries(const std::vector<std::string>& letters) {
    std::string fasta;
    for (size_t i = 0; i < letters.size(); i++) fasta += ">q" + std::to_string(i + 1) + "\n" + letters[i] + "\n";
    testshell::writeFile(home + "/q.fa", fasta);
    run("read sequence \"q.fa\"\n");
    ASSERT_EQ(reported, "");
    records.clear();
    codes.assign(letters.size(), std::string());
    lengths.assign(letters.size(), 0);
    for (size_t i = 0; i < letters.size(); i++) {
      int index = -1;
      std::string name = "q" + std::to_string(i + 1);
      ASSERT_EQ(fnimna(name.c_str(), &index), WD_SEQUENCE) << name;
      records.push_back(&sh->vase[index]);
      for (char c : letters[i]) codes[i] += static_cast<char>(aa_btoa[static_cast<unsigned char>(c)]);
      lengths[i] = static_cast<int>(letters[i].size());
    }
    codePointers.clear();
    for (std::string& c : codes) codePointers.push_back(&c[0]);
    seli = records.data();
    pafida_se1 = codePointers.data();
    pafida_l1 = lengths.data();
    pafida_nse = static_cast<int>(letters.size());
  }
  // Runs f (a scan) with what it printed and reported in said.
  int scan(const std::function<int()>& f) {
    testshell::drain(out);
    testshell::drain(err);
    testing::internal::CaptureStderr();
    int r = f();
    said = testing::internal::GetCapturedStderr() + testshell::drain(err) + testshell::drain(out);
    return r;
  }

  std::string path, said;
  std::unique_ptr<S_SQDB> db;
  std::vector<S_VAANY*> records;
  std::vector<std::string> codes;
  std::vector<char*> codePointers;
  std::vector<int> lengths;
};

}  // namespace dbscanfixture

#endif
