// The database search command through the command loop, on databases the
// test writer makes from the 188 entries of swsmall.fasta (emboss-test)
// and globins45.fa (hmmer-examples), in both layouts: a sequence search
// with HUMAN beta globin, a pattern, an exact stretch, the dump of the
// database, the part limit, and the errors with the usage path.
#include "engine/sequence/dbcommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "tests/engine/sequence/dbscanfixture.h"
#include "tests/engine/sequence/seqdbwriter.h"

namespace dbcommand_test {

using dbscanfixture::realEntries;
using seqdbwriter::Entry;

const char* const kHbbHuman = "/usr/share/doc/hmmer/examples/tutorial/HBB_HUMAN";

// The fixture writes the same entries twice, as db/mix and db/fmt, so a test can run one query on
// both and compare the counts. Tests then read the command's effect from printed, reported and the
// shell's settings.
class DbCommandTest : public dbscanfixture::ScanTest {
protected:
  void SetUp() override {
    ScanTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it is checked here
    // before anything is built on a half-made shell.
    if (HasFatalFailure()) return;
    REQUIRE_REAL_ENTRIES();
    // The directory has to exist before the two writes below.
    ASSERT_EQ(mkdir((home + "/db").c_str(), 0755), 0);
    seqdbwriter::Options own;
    own.own = true;
    ASSERT_TRUE(seqdbwriter::write(home + "/db/mix", seqdbwriter::build(realEntries(), own), true));
    ASSERT_TRUE(seqdbwriter::write(home + "/db/fmt", seqdbwriter::build(realEntries(), {}), false));
  }
  // The entry named id of the real entries.
  const Entry& entry(const std::string& id) {
    for (const Entry& e : realEntries())
      if (e.id == id) return e;
    // ASSERT macros need a void function, so a missing id is recorded as a non-fatal failure and
    // the first entry stands in, which keeps the returned reference valid.
    ADD_FAILURE() << id << " is not in the entries";
    return realEntries()[0];
  }
  // The entry as a sequence variable read from its own FASTA file.
  void readQuery(const std::string& id, const std::string& residues) {
    // The id names the file, the FASTA header and later the query word in the find command, so it
    // must be free in the shell.
    testshell::writeFile(home + "/" + id + ".fa", ">" + id + "\n" + residues + "\n");
    run(("read sequence \"" + id + ".fa\"\n").c_str());
    ASSERT_EQ(reported, "");
  }
  // HUMAN beta globin, from its own file of hmmer-examples.
  void readHuman() {
    ASSERT_EQ(access(kHbbHuman, R_OK), 0) << kHbbHuman << " is missing: install hmmer-examples";
    std::vector<Entry> e = seqdbwriter::readFasta(kHbbHuman);
    ASSERT_EQ(e.size(), 1u);
    readQuery("HBB_HUMAN", e[0].residues);
  }
  // Searches need the matrix loaded first; without it the command stops with error 1309, as
  // ErrorsTakeTheUsagePath checks.
  void readMatrix() {
    run("read comp_matrix\n");
    ASSERT_GE(sh->ncmmt, 1) << reported;
  }
  // Runs the command with information lines on.
  void find(const std::string& line) {
    // l_info is on for this one run, so the " Info>" lines the tests look for are printed while
    // the reads around it stay quiet.
    setLogical("l_info", 1);
    run((line + "\n").c_str());
    setLogical("l_info", 0);
  }
  long long iOut() { return integer("i_out"); }
};

TEST_F(DbCommandTest, BetaGlobinFindsGlobinsInBothLayouts) {
  readMatrix();
  readHuman();
  // No search can leave -1 as a hit count, so a command that fails to set i_out is told apart from
  // one that finds nothing.
  setInteger("i_out", -1);
  find("find database HBB_HUMAN \"db/mix\" output=res");
  EXPECT_NE(printed.find(" Info> 188 sequences and 0.025M characters in database "), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> 1 sequence selected for search through database with prob.threshold=1e-05\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("db=db/mix file=res table=res\n"), std::string::npos) << printed;
  const long long own = iOut();
  EXPECT_GT(own, 20) << printed << reported;  // the globins of globins45
  EXPECT_LE(own, 50);                          // mnSolutions
  setInteger("i_out", -1);
  // The path may carry the extension of one of the database's files: given as .pin, it is reported
  // as db/fmt.phr.
  find("find database HBB_HUMAN \"db/fmt.pin\" output=res");
  EXPECT_NE(printed.find("188 sequences and 0.025M characters in database db/fmt.phr"), std::string::npos) << printed;
  EXPECT_EQ(iOut(), own) << printed << reported;
}

TEST_F(DbCommandTest, PatternExactAndThresholds) {
  readMatrix();
  run("s_p = \"HGKKV\"\n");
  ASSERT_EQ(reported, "");
  setInteger("i_out", -1);
  find("find database pattern=s_p \"db/mix\"");
  // With no threshold given, a pattern search runs at 1, while the sequence search above runs at
  // 1e-05.
  EXPECT_NE(printed.find(" Info> 1 pattern selected for search through database with prob.threshold=1\n"),
            std::string::npos)
      << printed;
  // These are the 29 entries that a plain substring search for HGKKV finds in
  // HgkkvIsFoundInTheEntriesHoldingIt.
  EXPECT_EQ(iOut(), 29) << printed << reported;

  // Offset 9 counts from 0, so the stretch is residues 10 to 29 of the entry; a single entry of
  // the database holds it.
  const std::string stretch = entry("HBB_MANSP").residues.substr(9, 20);
  readQuery("stretch", stretch);
  setInteger("i_out", -1);
  find("find database stretch exact \"db/fmt\"");
  EXPECT_NE(printed.find(" Info> 1 sequence selected for subsequence search through database\n"), std::string::npos)
      << printed;
  EXPECT_EQ(iOut(), 1) << printed << reported;

  // A threshold above 3 is -log10 of the probability; 2 stays 2.
  const struct {
    const char* threshold;
    // The newline closes the number, so a longer value that merely starts with the same digits
    // does not match.
    const char* shown;
  } cases[] = {{"5", "prob.threshold=1e-05\n"}, {"2", "prob.threshold=2\n"}, {"0.001", "prob.threshold=0.001\n"}};
  for (const auto& c : cases) {
    find(std::string("find database pattern=s_p \"db/mix\" ") + c.threshold);
    EXPECT_NE(printed.find(c.shown), std::string::npos) << c.threshold << ": " << printed;
  }
}

TEST_F(DbCommandTest, WriteDumpsTheDatabaseInLinesOf60) {
  readMatrix();
  find("find database \"db/mix\" write output=all");
  EXPECT_EQ(reported, "");
  std::string expected;
  for (const Entry& e : realEntries()) {
    expected += ">" + e.id + (e.description.empty() ? "" : " " + e.description) + "\n";
    // Stepping by 60 gives 120 residues two full lines and no empty third one.
    for (size_t k = 0; k < e.residues.size(); k += 60) expected += e.residues.substr(k, 60) + "\n";
  }
  const std::string all = testshell::readFile(home + "/all.seq");
  EXPECT_EQ(all.size(), expected.size()) << reported << printed.substr(0, 2000);
  // Compared as a bool, so a mismatch does not print both whole databases; the sizes above give
  // the first hint.
  EXPECT_TRUE(all == expected);
  // With write, output=all names the dumped file and leaves no table of that name behind.
  EXPECT_EQ(settingRecord("all", WD_TABLE), nullptr);
}

TEST_F(DbCommandTest, PartLimitAndItsReset) {
  readMatrix();
  readHuman();
  // The parts are counted by their " debug> reading" lines, which need l_bug.
  setLogical("l_bug", 1);
  // 0.01 * 1048576 is 10485 whole bytes, and about 25000 characters divided by that is 2.4, hence
  // at least three parts.
  setReal("maxMemory", 0.01);
  run("find database HBB_HUMAN \"db/mix\"\n");
  size_t parts = 0;
  for (size_t at = printed.find(" debug> reading"); at != std::string::npos; at = printed.find(" debug> reading", at + 1))
    parts++;
  // 0.025M characters in parts of at most 10485 bytes.
  EXPECT_GE(parts, 3u) << printed;
  setLogical("l_bug", 0);
  EXPECT_EQ(reported.find("[1326]"), std::string::npos) << reported;

  // Below twice the longest entry the limit is raised; 4096 megabytes
  // must not wrap to nothing in the product with 1048576.
  const struct {
    // 4096 * 1048576 is 2^32, which is 0 in 32 bits, and 2048 * 1048576 is 2^31, one above the
    // largest signed 32-bit value.
    double mm;
    bool reset;
  } cases[] = {{0.0001, true}, {4096, false}, {2048, false}};
  for (const auto& c : cases) {
    setReal("maxMemory", c.mm);
    run("find database HBB_HUMAN \"db/mix\"\n");
    EXPECT_EQ(reported.find("[1326] system variable  maxMemory=") != std::string::npos, c.reset) << c.mm << reported;
    // The raised limit is written back to maxMemory, so the loop sets the variable anew for the
    // next case.
    if (c.reset) EXPECT_GT(settingReal("maxMemory", 0), c.mm);
    else EXPECT_EQ(settingReal("maxMemory", 0), c.mm);
  }
}

TEST_F(DbCommandTest, ErrorsTakeTheUsagePath) {
  const char* const usage = "[1338] Use: find database [pattern={s_|S_}]";
  // Before the comparison matrix is read.
  find("find database \"db/mix\"");
  // This case must come before readMatrix, since the matrix stays loaded for the rest of the test.
  EXPECT_NE(reported.find("[1309] compMatrix is not loaded. command skipped"), std::string::npos) << reported;
  EXPECT_NE(reported.find(usage), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Available databases:\n"), std::string::npos) << printed;
  readMatrix();
  readHuman();
  const struct {
    const char* line;
    const char* error;
    // Tells whether the usage text follows the error. It does not for the busy name, which is
    // taken by the query that readHuman has just read.
    bool usage;
  } cases[] = {
      {"find database HBB_HUMAN \"db/none\"", "[1311] BLASTDB-file \"db/none.bsq\" (or *.psq) not found", true},
      {"find database HBB_HUMAN \"db/mix\" 0.", "[1308] set the probability threshold (0.0 < r_prob < 1.0)", true},
      {"find database HBB_HUMAN \"db/mix\" name=HBB_HUMAN", "[1316] cannot create project table: name 'HBB_HUMAN' is busy",
       false},
      {"find database HBB_HUMAN \"db/mix\" pattern=\"A[\"", "[1307] no valid patterns selected", true},
  };
  for (const auto& c : cases) {
    find(c.line);
    EXPECT_NE(reported.find(c.error), std::string::npos) << c.line << ": " << reported;
    EXPECT_EQ(reported.find(usage) != std::string::npos, c.usage) << c.line << ": " << reported;
  }
  // Without a path: the user's pdbseq, announced under l_warn.
  setString("s_userDir", home + "/user");
  // The warning about the default path is looked for below, so l_warn is on for this run.
  setLogical("l_warn", 1);
  find("find database HBB_HUMAN");
  setLogical("l_warn", 0);
  EXPECT_NE(reported.find(" Warning> [134] database not specified. Trying: \"" + home + "/user/blastdb/pdbseq\""),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find("[1311] BLASTDB-file \"" + home + "/user/blastdb/pdbseq.bsq\""), std::string::npos) << reported;
}

TEST_F(DbCommandTest, NoSequencesEndTheCommand) {
  readMatrix();
  find("find database \"db/mix\"");
  EXPECT_NE(reported.find("[1313] no sequences selected in 'find database'"), std::string::npos) << reported;
  // Unlike the errors above, a missing query ends the command without the usage text.
  EXPECT_EQ(reported.find("[1338]"), std::string::npos) << reported;
}

TEST_F(DbCommandTest, DeleteRestoresConfirm) {
  readMatrix();
  setLogical("l_confirm", 1);
  find("find database \"db/none\" delete");
  EXPECT_NE(reported.find("[1311]"), std::string::npos) << reported;
  // The command fails on the missing database, and l_confirm must still be on after that early
  // end.
  EXPECT_TRUE(settingOn("l_confirm"));
}

}  // namespace dbcommand_test
