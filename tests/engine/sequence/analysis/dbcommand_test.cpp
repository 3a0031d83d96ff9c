// The database search command through the command loop, on databases the
// test writer makes from the 188 entries of swsmall.fasta (emboss-test)
// and globins45.fa (hmmer-examples), in both layouts: sequence and profile
// searches with HUMAN beta globin, a pattern, an exact stretch, names of
// the outputs, options, the molecule-type filter, the dump of the
// database, the part limit, and the errors with the usage path.
#include "engine/sequence/analysis/dbcommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/sequence/analysis/dbprofile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/analysis/dbscanfixture.h"
#include "tests/engine/sequence/analysis/seqdbwriter.h"

namespace dbcommand_test {

using dbscanfixture::realEntries;
using seqdbwriter::Entry;

// HUMAN beta globin, 146 residues (the margin test pins that length). It comes from the
// hmmer-examples package, so the tests that use it first check that the file can be read or holds
// one entry.
const char* const kHbbHuman = "/usr/share/doc/hmmer/examples/tutorial/HBB_HUMAN";

// The tests share two databases under the scratch directory home: db/mix in the own layout and
// db/fmt in the formatdb layout, both built from the same entries. A test sets up the matrix and a
// query, runs a line with find, then reads printed, reported, i_out and the result table's
// columns. Paths in command lines are relative to home.
class DbCommandTest : public dbscanfixture::ScanTest {
protected:
  // Builds on the base fixture's SetUp, which must come first because it provides home.
  void SetUp() override {
    ScanTest::SetUp();
    // A failed ASSERT in ScanTest::SetUp leaves that function but not this one, so the check stops
    // the databases from being written into a half-made fixture.
    if (HasFatalFailure()) return;
    REQUIRE_REAL_ENTRIES();
    ASSERT_EQ(mkdir((home + "/db").c_str(), 0755), 0);
    // The layout is chosen twice, by Options::own when building and by the last argument of write.
    // The two go together: own with true for db/mix, the default options with false for db/fmt.
    seqdbwriter::Options own;
    own.own = true;
    ASSERT_TRUE(seqdbwriter::write(home + "/db/mix", seqdbwriter::build(realEntries(), own), true));
    ASSERT_TRUE(seqdbwriter::write(home + "/db/fmt", seqdbwriter::build(realEntries(), {}), false));
  }
  // The entry named id of the real entries.
  const Entry& entry(const std::string& id) {
    // The first entry with the id is taken. The result refers to the shared list, so nothing is
    // copied.
    for (const Entry& e : realEntries())
      if (e.id == id) return e;
    // ASSERT cannot be used in a function that returns a value. ADD_FAILURE marks the test as
    // failed, and the first entry is returned so that the reference stays valid.
    ADD_FAILURE() << id << " is not in the entries";
    return realEntries()[0];
  }
  // The entry as a sequence variable read from its own FASTA file.
  void readQuery(const std::string& id, const std::string& residues) {
    // The id serves as file name, FASTA header and, afterwards, the name by which a find line
    // selects the query. It must therefore be usable as all three.
    testshell::writeFile(home + "/" + id + ".fa", ">" + id + "\n" + residues + "\n");
    run(("read sequence \"" + id + ".fa\"\n").c_str());
    // This ASSERT leaves the helper alone, not the calling test: after a failed read the test goes
    // on, and its later checks may fail too.
    ASSERT_EQ(reported, "");
  }
  // HUMAN beta globin, from its own file of hmmer-examples.
  void readHuman() {
    ASSERT_EQ(access(kHbbHuman, R_OK), 0) << kHbbHuman << " is missing: install hmmer-examples";
    // readFasta gives all entries of the file. Exactly one is required before e[0] is used as the
    // query.
    std::vector<Entry> e = seqdbwriter::readFasta(kHbbHuman);
    ASSERT_EQ(e.size(), 1u);
    readQuery("HBB_HUMAN", e[0].residues);
  }
  // Loads a comparison matrix into the shell. Tests call it before their searches because the
  // command is skipped with [1309] without one, which ErrorsTakeTheUsagePath checks on purpose.
  // ncmmt counts the loaded matrices, and cmmt[0] is used directly by the profile test.
  void readMatrix() {
    run("read comp_matrix\n");
    ASSERT_GE(sh->ncmmt, 1) << reported;
  }
  // Runs the command with information lines on.
  void find(const std::string& line) {
    // The " Info>" lines the tests look for in printed depend on l_info. It is put back to 0 so
    // that later plain run calls do not print them.
    setLogical("l_info", 1);
    run((line + "\n").c_str());
    setLogical("l_info", 0);
  }
  // The command leaves the number of hits in i_out. Some tests set it to -1 beforehand, so that a
  // command that leaves the variable alone is not mistaken for one that found the expected number.
  long long iOut() { return integer("i_out"); }
  // A column of the result table ({} when it is missing).
  std::vector<std::string> strings(const std::string& name) {
    // Columns are addressed as table.column, for example res.NA2 for the entry names. The type
    // word and the cast must match: WD_SARRAY with S_VASTAY here, WD_IARRAY with S_VAIIAY and
    // WD_RARRAY with S_VADBAY below.
    const S_VASTAY* a = static_cast<const S_VASTAY*>(settingRecord(name.c_str(), WD_SARRAY));
    if (!a) return {};
    // The values are copied out of the variable store, so a result kept from one search can be
    // compared after a second search has written a table of the same name.
    return std::vector<std::string>(a->pt, a->pt + a->size);
  }
  std::vector<int> integers(const std::string& name) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(settingRecord(name.c_str(), WD_IARRAY));
    if (!a) return {};
    return std::vector<int>(a->pt, a->pt + a->size);
  }
  std::vector<double> reals(const std::string& name) {
    const S_VADBAY* a = static_cast<const S_VADBAY*>(settingRecord(name.c_str(), WD_RARRAY));
    if (!a) return {};
    return std::vector<double>(a->pt, a->pt + a->size);
  }
};

// Runs the same search on both layouts and requires identical rows. The first run also checks the
// information lines, the output files and that the hits are globins.
TEST_F(DbCommandTest, BetaGlobinFindsGlobinsInBothLayouts) {
  readMatrix();
  readHuman();
  std::vector<std::string> globins;
  for (const Entry& e : seqdbwriter::readFasta(seqdbwriter::kGlobins)) globins.push_back(e.id);
  setInteger("i_out", -1);
  // Warnings are on for this search so that a word the command left unused would show up as [97].
  setLogical("l_warn", 1);
  find("find database HBB_HUMAN \"db/mix\" output=res");
  setLogical("l_warn", 0);
  EXPECT_EQ(reported.find("[97] redundant"), std::string::npos) << reported;  // every word used
  EXPECT_NE(printed.find(" Info> 188 sequences and 0.025M characters in database db/mix.ahd\n"), std::string::npos)
      << printed;
  // No threshold is given in the line, so 1e-05 is the default for a sequence query. A pattern
  // query starts from 1 instead, as the next test shows.
  EXPECT_NE(printed.find(" Info> 1 sequence selected for search through database with prob.threshold=1e-05\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("db=db/mix file=res table=res\n"), std::string::npos) << printed;
  ASSERT_NE(settingRecord("res", WD_TABLE), nullptr) << reported;
  const std::vector<std::string> ids = strings("res.NA2");
  EXPECT_EQ(iOut(), static_cast<long long>(ids.size()));
  // This must be an ASSERT: ids[0] is read next, and an empty table would make that invalid.
  ASSERT_GT(ids.size(), 20u) << printed << reported;  // most of globins45
  EXPECT_EQ(ids[0].compare(0, 4, "HBB_"), 0) << ids[0];
  // The check goes one way: a hit outside globins45 fails, while a globin that was missed is
  // noticed just through the lower bound of 20.
  for (const std::string& id : ids)
    EXPECT_NE(std::find(globins.begin(), globins.end(), id), globins.end()) << id << " is no globin";
  for (const char* file : {"res.seq", "res_.seq", "res.tab"})
    EXPECT_EQ(access((home + "/" + file).c_str(), R_OK), 0) << file;
  // res_.seq begins with the query itself, so it is told apart from the hit sequences in res.seq
  // by its first header.
  EXPECT_EQ(testshell::readFile(home + "/res_.seq").compare(0, 10, ">HBB_HUMAN"), 0);
  // Kept before the second search, which writes to the table res again.
  const std::vector<double> pP = reals("res.pP");

  // The formatdb copy, its name given with an extension, gives the same rows.
  find("find database HBB_HUMAN \"db/fmt.pin\" output=res");
  EXPECT_NE(printed.find(" Info> 188 sequences and 0.025M characters in database db/fmt.phr\n"), std::string::npos)
      << printed;
  EXPECT_EQ(strings("res.NA2"), ids) << reported;
  // Compared without a tolerance: both databases hold the same residues, so the layout must not
  // change even the last digit of a probability.
  EXPECT_EQ(reals("res.pP"), pP);
  EXPECT_EQ(iOut(), static_cast<long long>(ids.size()));
}

// Covers the two other ways to select what is searched, a pattern held in a string variable and an
// exact subsequence, and then how a threshold in the line is read.
TEST_F(DbCommandTest, PatternExactAndThresholds) {
  readMatrix();
  run("s_p = \"HGKKV\"\n");
  ASSERT_EQ(reported, "");
  setInteger("i_out", -1);
  find("find database pattern=s_p \"db/mix\"");
  EXPECT_NE(printed.find(" Info> 1 pattern selected for search through database with prob.threshold=1\n"),
            std::string::npos)
      << printed;
  // The count depends on the 188 entries: another release of either FASTA file may change it
  // without any change in the command.
  EXPECT_EQ(iOut(), 29) << printed << reported;

  // substr counts from 0 and the table from 1: offset 9 with 20 letters is positions 10 to 29, the
  // MI and MX expected below.
  const std::string stretch = entry("HBB_MANSP").residues.substr(9, 20);
  readQuery("stretch", stretch);
  setInteger("i_out", -1);
  find("find database stretch exact \"db/fmt\"");
  EXPECT_NE(printed.find(" Info> 1 sequence selected for subsequence search through database\n"), std::string::npos)
      << printed;
  EXPECT_EQ(iOut(), 1) << printed << reported;
  // Without output= or name= the table takes the last part of the database path, so db/fmt gives
  // fmt. One row is expected although other beta globins are similar, because exact allows no
  // difference.
  EXPECT_EQ(strings("fmt.NA2"), std::vector<std::string>{"HBB_MANSP"}) << reported;
  EXPECT_EQ(integers("fmt.MI"), std::vector<int>{10});
  EXPECT_EQ(integers("fmt.MX"), std::vector<int>{29});
  EXPECT_EQ(reals("fmt.Ident"), std::vector<double>{100.0});

  // A threshold above 3 is -log10 of the probability; 2 stays 2.
  const struct {
    // The threshold as typed and the information line it must lead to. For "5" the value is 10 to
    // the power -5, shown as 1e-05, while "0.001" is passed on as it stands.
    const char* threshold;
    const char* shown;
  } cases[] = {{"5", "prob.threshold=1e-05\n"}, {"2", "prob.threshold=2\n"}, {"0.001", "prob.threshold=0.001\n"}};
  for (const auto& c : cases) {
    find(std::string("find database pattern=s_p \"db/mix\" ") + c.threshold);
    EXPECT_NE(printed.find(c.shown), std::string::npos) << c.threshold << ": " << printed;
  }
}

// The table name and the file name are chosen separately. name= sets the table, output= sets the
// file, a bare output falls back to the database's own name for the file, and with neither no
// hit-sequence file is written.
TEST_F(DbCommandTest, OutputAndTableNames) {
  readMatrix();
  readHuman();
  const struct {
    const char* options;
    const char* table;
    const char* files;  // the hit-sequence file, or "" for none
  } cases[] = {
      {"output=res name=T", "T", "res.seq"},
      {"output", "mix", "mix.seq"},
      {"", "mix", ""},
  };
  for (const auto& c : cases) {
    // Files of an earlier case would spoil the next: the second case writes mix.seq and the third
    // requires that it does not exist. unlink fails on a file that is not there, which does not
    // matter here.
    unlink((home + "/res.seq").c_str());
    unlink((home + "/mix.seq").c_str());
    find(std::string("find database HBB_HUMAN \"db/mix\" ") + c.options);
    EXPECT_NE(settingRecord(c.table, WD_TABLE), nullptr) << c.options << ": " << reported;
    if (*c.files) {
      EXPECT_EQ(access((home + "/" + c.files).c_str(), R_OK), 0) << c.options;
    } else {
      EXPECT_NE(access((home + "/mix.seq").c_str(), R_OK), 0) << c.options;
    }
    if (std::string(c.options) == "output") {
      EXPECT_NE(printed.find(" Info> default file output=\"mix\" is used\n"), std::string::npos) << printed;
    }
  }
}

// Both entries carry the same residues, so the query matches them equally well, and the "mol:"
// word of the description is all that can separate them.
TEST_F(DbCommandTest, MoleculeTypeOptionsFilterTheHits) {
  readMatrix();
  readHuman();
  std::vector<Entry> e = seqdbwriter::readFasta(kHbbHuman);
  ASSERT_EQ(e.size(), 1u);
  std::vector<Entry> two = {{"PROT1", "mol:protein beta globin", e[0].residues},
                            {"NUCL1", "mol:na beta globin", e[0].residues}};
  seqdbwriter::Options own;
  own.own = true;
  ASSERT_TRUE(seqdbwriter::write(home + "/db/two", seqdbwriter::build(two, own), true));
  const struct {
    const char* option;
    // The entries that must remain, in any order. Without an option both stay; "type" follows the
    // query's own type and so gives the same result as "protein" here.
    std::vector<std::string> ids;
  } cases[] = {
      {"", {"PROT1", "NUCL1"}},
      {"protein", {"PROT1"}},
      {"type", {"PROT1"}},  // the query is a protein
      {"nucleotide", {"NUCL1"}},
  };
  for (const auto& c : cases) {
    find(std::string("find database HBB_HUMAN \"db/two\" ") + c.option);
    std::vector<std::string> ids = strings("two.NA2");
    // Two entries with equal scores have no order worth relying on, so both lists are sorted
    // before they are compared. The expected ids are copied first because the cases are const.
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> want = c.ids;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ids, want) << c.option << ": " << reported;
    EXPECT_EQ(iOut(), static_cast<long long>(want.size())) << c.option;
  }
}

// Under the frame method a protein query draws warning [138] and a nucleotide query does not. The
// second search also checks that a threshold given in the line is left as it is.
TEST_F(DbCommandTest, FrameMethodWarnsAboutProteinQueries) {
  readMatrix();
  readHuman();
  // The start of the human beta globin coding sequence (31 codons).
  readQuery("hbbdna",
            "GTGCACCTGACTCCTGAGGAGAAGTCTGCCGTTACTGCCCTGTGGGGCAAGGTGAACGTGGATGAAGTTGGTGGTGAGGCCCTGGGCAGG");
  // The preference is changed directly in its record in the variable store, not through a command
  // line.
  S_VAPREF* method = static_cast<S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
  ASSERT_NE(method, nullptr);
  method->current = 3;  // frame-H-align
  // Ties the index 3 to its word: if the list of methods were reordered, the test would stop here
  // and not run under another method.
  ASSERT_STREQ(settingWord("alignMethod", ""), "frame-H-align");
  setLogical("l_warn", 1);
  find("find database HBB_HUMAN \"db/mix\"");
  // The message spells the method frame-Halign, unlike the preference's word frame-H-align, so the
  // two strings must not be unified in this test.
  EXPECT_NE(reported.find(" Warning> [138] method is frame-Halign, but sequence HBB_HUMAN type is not nucl.\n"),
            std::string::npos)
      << reported;
  find("find database hbbdna \"db/mix\" 0.001 output=res");
  setLogical("l_warn", 0);
  // The first search did report [138], so this check relies on reported holding the output of the
  // last command alone.
  EXPECT_EQ(reported.find("[138]"), std::string::npos) << reported;
  // A translated query has no direct-hit score, so the threshold stays.
  EXPECT_EQ(reported.find("[140]"), std::string::npos) << reported;
  EXPECT_NE(printed.find("with prob.threshold=0.001\n"), std::string::npos) << printed;
  // Its 31 codons cover more than half of their length in the beta chains
  // (coverage counts the query in codons): they are found.
  const std::vector<std::string> ids = strings("res.NA2");
  ASSERT_FALSE(ids.empty()) << printed;
  EXPECT_EQ(ids[0].compare(0, 4, "HBB_"), 0) << ids[0];
}

// Under frame-H-align a coding sequence is scanned codon by codon: HUMAN
// beta globin written back as DNA finds the beta chains over their whole
// length, the query's ends in nucleotides.
TEST_F(DbCommandTest, FrameMethodScansACodingSequence) {
  readMatrix();
  ASSERT_EQ(access(kHbbHuman, R_OK), 0) << kHbbHuman << " is missing: install hmmer-examples";
  const std::string protein = seqdbwriter::readFasta(kHbbHuman)[0].residues;
  // letters and codons are parallel: the index of a residue in letters picks its codon, so V at
  // index 19 becomes GTG and A at index 0 becomes GCT. The order of both must be changed together.
  const std::string letters = "ARNDCQEGHILKMFPSTWYV";
  const char* const codons[] = {"GCT", "CGT", "AAT", "GAT", "TGT", "CAA", "GAA", "GGT", "CAT", "ATT",
                                "CTG", "AAA", "ATG", "TTT", "CCG", "TCT", "ACC", "TGG", "TAT", "GTG"};
  std::string dna;
  // One codon stands for each residue, which gives 3 × 146 = 438 nucleotides. Every residue must
  // be among the 20 letters, since a failed find would index past the end of codons.
  for (char c : protein) dna += codons[letters.find(c)];
  readQuery("hbbcds", dna);
  S_VAPREF* method = static_cast<S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
  ASSERT_NE(method, nullptr);
  method->current = 3;  // frame-H-align
  find("find database hbbcds \"db/mix\" output=res");
  const std::vector<std::string> ids = strings("res.NA2");
  ASSERT_GT(ids.size(), 20u) << reported;
  EXPECT_EQ(ids[0].compare(0, 4, "HBB_"), 0) << ids[0];
  EXPECT_EQ(integers("res.QMI")[0], 1);
  // The bound shows that the query's end is counted in nucleotides: it is 438 - 5 = 433, while a
  // count in codons could not go beyond 146.
  EXPECT_GE(integers("res.QMX")[0], static_cast<int>(dna.size()) - 5);
  EXPECT_EQ(integers("res.MI")[0], 1);
  EXPECT_GT(reals("res.Ident")[0], 80.0);
}

// Eight residues cannot reach a probability as low as the default 1e-05 even in a perfect hit. The
// command must say so with [139], raise the threshold with [140] and print the raised value.
TEST_F(DbCommandTest, ShortQueryRaisesTheThreshold) {
  readMatrix();
  readQuery("short", "HGKKVLGA");
  setLogical("l_warn", 1);
  find("find database short \"db/mix\"");
  setLogical("l_warn", 0);
  // The text stops before the computed probability, so the test does not depend on that number.
  const char* const warning139 =
      " Warning> [139] short will not produce hits (prob.threshold 1e-05 < direct hit probability ";
  EXPECT_NE(reported.find(warning139),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find(" Warning> [140] prob.threshold increased to "), std::string::npos) << reported;
  EXPECT_EQ(printed.find("prob.threshold=1e-05"), std::string::npos) << printed;
}

// With margin and no value, each hit is extended to both ends: query positions 1 to 146 and entry
// positions 1 to the entry's length, whatever part was aligned.
TEST_F(DbCommandTest, BareMarginWidensHitsToWholeQueryAndEntry) {
  readMatrix();
  readHuman();
  find("find database HBB_HUMAN \"db/mix\" margin");
  const std::vector<std::string> ids = strings("mix.NA2");
  ASSERT_GT(ids.size(), 20u) << reported;
  const std::vector<int> qmi = integers("mix.QMI"), qmx = integers("mix.QMX"), mi = integers("mix.MI"),
                         mx = integers("mix.MX");
  // The columns are parallel: index k is the same hit in each of them.
  for (size_t k = 0; k < ids.size(); k++) {
    EXPECT_EQ(qmi[k], 1) << ids[k];
    EXPECT_EQ(qmx[k], 146) << ids[k];
    EXPECT_EQ(mi[k], 1) << ids[k];
    EXPECT_EQ(mx[k], static_cast<int>(entry(ids[k]).residues.size())) << ids[k];
  }
}

// A profile whose columns are the comparison matrix's rows of the query's
// letters scores every entry as the sequence does: the same hits.
TEST_F(DbCommandTest, ProfileOfTheQueryFindsTheSequencesHits) {
  readMatrix();
  readHuman();
  std::vector<Entry> e = seqdbwriter::readFasta(kHbbHuman);
  ASSERT_EQ(e.size(), 1u);
  const std::string& q = e[0].residues;
  // The profile text has a length line, a header with the letters A to Z, one row for each query
  // position and a closing "*". A row starts with the query letter and goes on with 26 values in
  // the order of the header.
  std::string text = "Length: " + std::to_string(q.size()) + "\nCons";
  for (char a = 'A'; a <= 'Z'; a++) text += std::string(" ") + a;
  text += "\n";
  for (char c : q) {
    text += std::string(" ") + c;
    char value[32];
    for (int a = 0; a < 26; a++) {
      // Column a of the row is the matrix score of the query letter against the letter 'A' + a.
      // The index c - 'A' needs upper-case residues. Four decimals are written, the source of the
      // rounding allowed for below.
      std::snprintf(value, sizeof value, " %.4f", sh->cmmt[0]->m[c - 'A'][a]);
      text += value;
    }
    text += "\n";
  }
  text += "*\n";
  testshell::writeFile(home + "/hbb.prf", text);
  run("read profile \"hbb.prf\"\n");
  ASSERT_NE(settingRecord("hbb", WD_PROFILE), nullptr) << reported;
  find("find database HBB_HUMAN \"db/mix\"");
  // Taken before the profile search, which uses the same table name mix.
  const std::vector<std::string> bySequence = strings("mix.NA2");
  const std::vector<double> pP = reals("mix.pP");
  ASSERT_GT(bySequence.size(), 20u) << reported;
  find("find database hbb \"db/mix\"");
  // The profile file holds four decimals: scores agree to rounding, and
  // hits of equal score may change places.
  std::vector<std::string> byProfile = strings("mix.NA2");
  const std::vector<double> pP2 = reals("mix.pP");
  ASSERT_EQ(byProfile.size(), bySequence.size()) << reported;
  EXPECT_EQ(byProfile[0], bySequence[0]);
  // Compared by rank, not by entry: where two hits of nearly equal score change places, the values
  // at ranks k still agree within 1e-3.
  for (size_t k = 0; k < pP.size(); k++) EXPECT_NEAR(pP2[k], pP[k], 1e-3) << k;
  std::vector<std::string> sorted = bySequence;
  std::sort(sorted.begin(), sorted.end());
  // Sorting both name lists leaves the check that the same entries were found, without regard to
  // such swaps.
  std::sort(byProfile.begin(), byProfile.end());
  EXPECT_EQ(byProfile, sorted);
  EXPECT_EQ(strings("mix.NA1")[0], "hbb");
  // exact needs a query with letters to compare, so a profile is refused with [1314] and the
  // command ends with code 2.
  find("find database hbb exact \"db/mix\"");
  EXPECT_NE(reported.find("[1314] option exact is incompatible with profile search"), std::string::npos) << reported;
  EXPECT_NE(reported.find("(code 2)"), std::string::npos) << reported;
}

// Follows the fast option into the two variables the command leaves set for the scan: vxFaFiDa for
// the flag and speedFiDa for the value.
TEST_F(DbCommandTest, FastOptionSpeeds) {
  readMatrix();
  readHuman();
  const struct {
    const char* option;
    int fast, speed;
  } cases[] = {{"", 0, 20}, {"fast", 1, 20}, {"fast=50", 1, 40}, {"fast=100", 1, 79}, {"fast=200", 1, 79}};
  for (const auto& c : cases) {
    find(std::string("find database HBB_HUMAN \"db/mix\" ") + c.option);
    EXPECT_EQ(vxFaFiDa, c.fast) << c.option;
    EXPECT_EQ(speedFiDa, c.speed) << c.option;
    EXPECT_EQ(printed.find(" *fast* search") != std::string::npos, c.fast == 1) << c.option << printed;
    // The faster search may lose hits, so the number is not compared with the plain search; it
    // must just not be zero.
    EXPECT_GT(iOut(), 0) << c.option << reported;
  }
}

// Rebuilds the expected file from the entries and compares it whole, so order, headers and line
// breaks all count.
TEST_F(DbCommandTest, WriteDumpsTheDatabaseInLinesOf60) {
  readMatrix();
  find("find database \"db/mix\" write output=all");
  EXPECT_EQ(reported, "");
  std::string expected;
  for (const Entry& e : realEntries()) {
    expected += ">" + e.id + (e.description.empty() ? "" : " " + e.description) + "\n";
    // An entry of 146 residues gives lines of 60, 60 and 26. A length that is a multiple of 60
    // adds no blank line, because the loop ends at k equal to the size.
    for (size_t k = 0; k < e.residues.size(); k += 60) expected += e.residues.substr(k, 60) + "\n";
  }
  const std::string all = testshell::readFile(home + "/all.seq");
  // The sizes are compared first for a readable message. The texts are then compared inside
  // EXPECT_TRUE, which does not print two whole databases on failure.
  EXPECT_EQ(all.size(), expected.size()) << reported << printed.substr(0, 2000);
  EXPECT_TRUE(all == expected);
  // A dump is no search, so no result table may appear under the output name.
  EXPECT_EQ(settingRecord("all", WD_TABLE), nullptr);
}

// The option area weighs every database residue by the accessibility byte
// beside it: bytes up to a blank weigh 1, so such a file changes no score;
// exposed residues (byte '~') weigh less and lower every hit's score; a
// file of another size is not used ([1317]) and the search goes on.
TEST_F(DbCommandTest, AreaWeighsResiduesByTheAccessibilityFile) {
  readMatrix();
  readHuman();
  // The accessibility file mix.bsa goes with the sequence file mix.bsq byte for byte, so its size
  // is taken from there.
  const long long size = static_cast<long long>(testshell::readFile(home + "/db/mix.bsq").size());
  ASSERT_GT(size, 0);
  find("find database HBB_HUMAN \"db/mix\" output=res");
  // The search without area is the reference for the three runs below, which differ in nothing but
  // the content or size of mix.bsa.
  const std::vector<std::string> ids = strings("res.NA2");
  const std::vector<double> sc = reals("res.SC");
  ASSERT_GT(ids.size(), 20u) << reported;

  testshell::writeFile(home + "/db/mix.bsa", std::string(static_cast<size_t>(size), ' '));
  find("find database HBB_HUMAN \"db/mix\" output=res area");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(strings("res.NA2"), ids);
  // Weights of 1 must leave the scores exactly equal, so no tolerance is used.
  EXPECT_EQ(reals("res.SC"), sc);

  testshell::writeFile(home + "/db/mix.bsa", std::string(static_cast<size_t>(size), '~'));
  find("find database HBB_HUMAN \"db/mix\" output=res area");
  EXPECT_EQ(reported, "");
  const std::vector<std::string> weighed = strings("res.NA2");
  const std::vector<double> lower = reals("res.SC");
  ASSERT_FALSE(weighed.empty());
  // Lower scores can drop hits or reorder them, so each remaining hit is looked up by name in the
  // reference and compared with its own earlier score.
  for (size_t k = 0; k < weighed.size(); k++) {
    auto at = std::find(ids.begin(), ids.end(), weighed[k]);
    ASSERT_NE(at, ids.end()) << weighed[k];
    EXPECT_LT(lower[k], sc[static_cast<size_t>(at - ids.begin())]) << weighed[k];
  }

  // One byte too few is enough for the file to be rejected. The rows must then equal the
  // reference.
  testshell::writeFile(home + "/db/mix.bsa", std::string(static_cast<size_t>(size - 1), ' '));
  find("find database HBB_HUMAN \"db/mix\" output=res area");
  EXPECT_NE(reported.find("[1317] VEK/BLASTDB-file \"db/mix.bsa\" not found. Accessibility will not be used in search"),
            std::string::npos)
      << reported;
  EXPECT_EQ(strings("res.NA2"), ids);
  EXPECT_EQ(reals("res.SC"), sc);
}

TEST_F(DbCommandTest, PartLimitAndItsReset) {
  readMatrix();
  readHuman();
  // Debug lines are needed here, as the number of " debug> reading" lines tells how many parts
  // were read.
  setLogical("l_bug", 1);
  // 0.01 megabytes are 0.01 × 1048576 = 10485 whole bytes. About 25000 characters do not fit in
  // two such parts, hence at least three.
  setReal("maxMemory", 0.01);
  run("find database HBB_HUMAN \"db/mix\"\n");
  size_t parts = 0;
  const char* const reading = " debug> reading";
  for (size_t at = printed.find(reading); at != std::string::npos; at = printed.find(reading, at + 1)) parts++;
  // 0.025M characters in parts of at most 10485 bytes.
  EXPECT_GE(parts, 3u) << printed;
  setLogical("l_bug", 0);
  // 10485 bytes are still enough for the longest entry, so a small limit alone must not trigger
  // the reset.
  EXPECT_EQ(reported.find("[1326]"), std::string::npos) << reported;

  // Below twice the longest entry the limit is raised; 4096 megabytes
  // must not wrap to nothing in the product with 1048576.
  const struct {
    // 0.0001 megabytes are about 104 bytes, less than twice a globin of 146 residues, so the limit
    // is raised. 4096 × 1048576 is 2^32, which becomes 0 in 32 bits, and 2048 gives 2^31, one more
    // than a signed 32-bit integer holds.
    double mm;
    bool reset;
  } cases[] = {{0.0001, true}, {4096, false}, {2048, false}};
  for (const auto& c : cases) {
    setReal("maxMemory", c.mm);
    run("find database HBB_HUMAN \"db/mix\"\n");
    EXPECT_EQ(reported.find("[1326] system variable  maxMemory=") != std::string::npos, c.reset) << c.mm << reported;
    if (c.reset) {
      // The raised limit is stored back in maxMemory, so it also applies to later commands. A
      // limit that is accepted stays exactly as the user set it.
      EXPECT_GT(settingReal("maxMemory", 0), c.mm);
    } else {
      EXPECT_EQ(settingReal("maxMemory", 0), c.mm);
    }
  }
}

TEST_F(DbCommandTest, ErrorsTakeTheUsagePath) {
  const char* const usage = "[1338] Use: find database [pattern={s_|S_}]";
  // Before the comparison matrix is read.
  find("find database \"db/mix\"");
  EXPECT_NE(reported.find("[1309] compMatrix is not loaded. command skipped"), std::string::npos) << reported;
  EXPECT_NE(reported.find(usage), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Available databases:\n"), std::string::npos) << printed;
  readMatrix();
  readHuman();
  const struct {
    const char* line;
    const char* error;
    // Whether the usage text must follow the error. A busy table name is reported without it: here
    // the name is taken by the query variable itself.
    bool usage;
  } cases[] = {
      {"find database HBB_HUMAN \"db/none\"", "[1311] BLASTDB-file \"db/none.bsq\" (or *.psq) not found", true},
      {"find database HBB_HUMAN \"db/mix\" 0.", "[1308] set the probability threshold (0.0 < r_prob < 1.0)", true},
      {"find database HBB_HUMAN \"db/mix\" name=HBB_HUMAN",
       "[1316] cannot create project table: name 'HBB_HUMAN' is busy",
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
  setLogical("l_warn", 1);
  find("find database HBB_HUMAN");
  setLogical("l_warn", 0);
  EXPECT_NE(reported.find(" Warning> [134] database not specified. Trying: \"" + home + "/user/blastdb/pdbseq\""),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find("[1311] BLASTDB-file \"" + home + "/user/blastdb/pdbseq.bsq\""), std::string::npos)
      << reported;
}

// An empty selection ends the command with its own message and without the usage text, unlike most
// of the errors above.
TEST_F(DbCommandTest, NoSequencesEndTheCommand) {
  readMatrix();
  find("find database \"db/mix\"");
  EXPECT_NE(reported.find("[1313] no sequences selected in 'find database'"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("[1338]"), std::string::npos) << reported;
}

// The command fails because db/none does not exist, and nothing is deleted. Even on this early way
// out l_confirm must be on again afterwards.
TEST_F(DbCommandTest, DeleteRestoresConfirm) {
  readMatrix();
  setLogical("l_confirm", 1);
  find("find database \"db/none\" delete");
  EXPECT_NE(reported.find("[1311]"), std::string::npos) << reported;
  EXPECT_TRUE(settingOn("l_confirm"));
}

}  // namespace dbcommand_test
