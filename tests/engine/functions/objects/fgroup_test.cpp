// Insertion, Deletion and Group through the command loop: the residues of
// 1ubi at the gaps of an alignment with a copy that lost residues, the
// margins and end-run options, and per-residue condensed values against
// the B-factors of the file itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/functions/objects/valuefixture.h"

namespace fgroup_test {

using testscript::Script;

// Loads 1ubi twice for the tests, which address the objects as a_1ubi. and a_1ubi_1. The second
// copy is the one that loses residues, so insertions are looked for in the first and deletions in
// the second.
class GapTest : public valuefixture::ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so without this check
    // the reads would run on a fixture that is half prepared.
    if (HasFatalFailure()) return;
    readUbiquitin();
    readUbiquitin();
  }
  // The copy without the residues, and the alignment p of both chains.
  void alignWithout(const char* residues) {
    // The delete has to come first: the sequences are made from what the chains hold at that
    // moment, and two full chains would align without a gap.
    run((std::string("delete a_1ubi_1.a/") + residues + "\nmake sequence a_1ubi.a\nmake sequence a_1ubi_1.a\n" +
         "align 1ubi_a 1ubi_1_a name=\"p\"\n")
            .c_str());
  }
  // The result is the raw printed line, names separated by blanks with a blank before the newline,
  // so an empty selection comes back as "\n".
  std::string residues(const std::string& call) {
    run(("print Name(" + call + " residue)\n").c_str());
    EXPECT_EQ(reported, "") << call;
    return printed;
  }
};

TEST_F(GapTest, AnAlignmentWithoutGapsSelectsNothing) {
  run("make sequence a_1ubi.a\nmake sequence a_1ubi_1.a\nalign 1ubi_a 1ubi_1_a name=\"p\"\n");
  EXPECT_EQ(whole("Nof(Insertion(a_1ubi.a p))"), 0);
  EXPECT_EQ(whole("Nof(Deletion(a_1ubi.a p 0))"), 0);
  EXPECT_EQ(whole("Nof(Deletion(a_1ubi.a p))"), 0);
}

// Residues 30 to 32 are ile gln asp, between lys 29 and lys 33. A margin of 1 adds both lysines,
// and 2 adds ala 28 and glu 34 as well. The copy has no residues inside the gap, so Deletion
// selects margins alone: 0 gives nothing, and leaving the number out gives the same as 1.
TEST_F(GapTest, InsertionsAndDeletionsWithTheirMargins) {
  alignWithout("30:32");
  const struct {
    const char* call;
    const char* printed;
  } cases[] = {
      {"Insertion(a_1ubi.a p)", "ile gln asp \n"},
      {"Insertion(a_1ubi.a p 1)", "lys ile gln asp lys \n"},
      {"Insertion(a_1ubi.a p 1ubi_a)", "\n"},  // compared with itself: no gap
      {"Insertion(a_1ubi.a p 1ubi_1_a 1)", "lys ile gln asp lys \n"},
      {"Deletion(a_1ubi_1.a p)", "lys lys \n"},
      {"Deletion(a_1ubi_1.a p 2)", "ala lys lys glu \n"},
      {"Deletion(a_1ubi_1.a p 0)", "\n"},
      {"Deletion(a_1ubi_1.a p 1ubi_a 1)", "lys lys \n"},
      // The inner run stays with loop; it touches no chain end.
      {"Insertion(a_1ubi.a p 2 \"loop\")", "ala lys ile gln asp lys glu \n"},
      {"Insertion(a_1ubi.a p 2 \"nter\")", "\n"},
      {"Insertion(a_1ubi.a p 2 \"cter\")", "\n"},
      {"Insertion(a_1ubi.a p 2 \"all\")", "ala lys ile gln asp lys glu \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(residues(c.call), c.printed) << c.call;
}

// Removing residues 1 and 2 leaves a gap that touches the chain start, so "nter" finds met gln
// while "loop" and "cter" find nothing.
TEST_F(GapTest, EndRunOptions) {
  alignWithout("1:2");
  const struct {
    const char* call;
    const char* printed;
  } cases[] = {
      {"Insertion(a_1ubi.a p)", "met gln \n"},
      {"Insertion(a_1ubi.a p \"nter\")", "met gln \n"},
      {"Insertion(a_1ubi.a p \"loop\")", "\n"},
      {"Insertion(a_1ubi.a p \"cter\")", "\n"},
      // Gaps before the first residue are no deletion.
      {"Deletion(a_1ubi_1.a p)", "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(residues(c.call), c.printed) << c.call;
}

TEST_F(GapTest, Messages) {
  alignWithout("30:32");
  const Script scripts[] = {
      {"print Insertion(a_1ubi.a p \"middle\")\n", "",
       "allowed options: \"all\" (default), \"loop\", \"nter\", \"cter\""},
      {"print Deletion(a_1ubi.a p 1 \"Loop\")\n", "", "allowed options: \"all\" (default)"},
      {"print Insertion(a_1ubi.a)\n", "", "[1455] wrong arguments in function Insertion"},
      {"print Deletion(p)\n", "", "[1453] wrong arguments in function Deletion\n Syntax:\n Deletion(<rs> <ali>"},
  };
  CHECK_SCRIPTS(scripts);
}

// Per residue of chain A of the committed 1ubi: the B-factors of its
// atoms, in file order.
std::vector<std::vector<double>> bfactorsPerResidue() {
  std::ifstream in(testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb");
  std::vector<std::vector<double>> r;
  std::string line, last;
  while (std::getline(in, line)) {
    // The ATOM test comes first so that column 22, the chain letter, is not read from short
    // records. HETATM records are left out by it too.
    if (line.compare(0, 4, "ATOM") != 0 || line[21] != 'A') continue;
    // Columns 23 to 27 hold the residue number and its insertion code, which together tell
    // neighbouring residues apart.
    const std::string key = line.substr(22, 5);
    // A new key opens a new group, which relies on the atoms of a residue standing together in the
    // file. The empty initial key differs from the first one read, so back() below always has a
    // group.
    if (key != last) r.emplace_back(), last = key;
    r.back().push_back(std::stod(line.substr(60, 6)));
  }
  return r;
}

TEST_F(GapTest, GroupOperationsPerResidue) {
  const auto b = bfactorsPerResidue();
  // Fatal, because the code below indexes the first two residues and compares against one value
  // per residue.
  ASSERT_EQ(b.size(), 76u);
  std::vector<double> max, min, sum, mean, first, count;
  std::vector<int> counts;
  for (const auto& r : b) {
    max.push_back(*std::max_element(r.begin(), r.end()));
    min.push_back(*std::min_element(r.begin(), r.end()));
    double s = 0;
    for (double v : r) s += v;
    sum.push_back(s);
    mean.push_back(s / static_cast<double>(r.size()));
    first.push_back(r[0]);
    count.push_back(static_cast<double>(r.size()));
    counts.push_back(static_cast<int>(r.size()));
  }
  // The open call shared by the checks below; each appends its operation name and the closing
  // bracket.
  const std::string bf = "Group(Bfactor(a_1ubi.a/*/*) a_1ubi.a/*/* ";
  expectNear(reals(bf + "\"max\")"), max, 1e-4, "max");
  // The upper-case name checks that operations are recognised regardless of case.
  expectNear(reals(bf + "\"MIN\")"), min, 1e-4, "min");
  // The tolerance is ten times wider than for the single values, since rounding adds up over the
  // atoms of a residue.
  expectNear(reals(bf + "\"sum\")"), sum, 1e-3, "sum");
  expectNear(reals(bf + "\"avg\")"), mean, 1e-4, "avg");
  expectNear(reals(bf + "\"mean\")"), mean, 1e-4, "mean");
  expectNear(reals(bf + "\"first\")"), first, 1e-4, "first");
  expectNear(reals(bf + "\"count\")"), count, 0, "count");
  EXPECT_EQ(integers("Group(a_1ubi.a/*/* \"count\")"), counts);
  // Negative values: the largest of them, not 0.
  expectNear(reals("Group(-Bfactor(a_1ubi.a/1/*) a_1ubi.a/1/* \"max\")"), {-min[0]}, 1e-4, "negative max");
  // rms is the spread: 0 for one atom.
  expectNear(reals("Group(Bfactor(a_1ubi.a/1/ca) a_1ubi.a/1/ca \"rms\")"), {0}, 0, "rms of one");
  // One 1 for each atom of residues 1 and 2. The text already starts with a 1, so the loop begins
  // at 1: with 8 and 9 atoms it appends 16 more and reaches the 17 that Group requires.
  std::string ones = "{1";
  for (int k = 1; k < counts[0] + counts[1]; k++) ones += " 1";
  ones += "}";
  // Summing ones gives the atom counts back, here 8 and 9, so a residue boundary in the wrong
  // place would show up.
  EXPECT_EQ(integers("Group(" + ones + " a_1ubi.a/1,2/* \"sum\")"), (std::vector<int>{counts[0], counts[1]}));
  EXPECT_EQ(integers("Group(" + ones + " a_1ubi.a/1,2/* \"first\")"), (std::vector<int>{1, 1}));
  // The first call appears twice because it reports two messages and a row checks for one of them:
  // the size mismatch of 8 against 17, then the general syntax text.
  const Script scripts[] = {
      {"print Group(Bfactor(a_1ubi.a/1/*) a_1ubi.a/1:2/* \"max\")\n", "",
       "[3782] Group(D a s): the size of the array [8]  does not match the number of atom in the selection [17]"},
      {"print Group(Bfactor(a_1ubi.a/1/*) a_1ubi.a/1:2/* \"max\")\n", "",
       "[3781] wrong arguments. Syntax: Group ( [R|I_nat] as_nat \"min\""},
      {"print Group(a_1ubi.a/*/* \"max\")\n", "", "[3781] wrong arguments. Syntax: Group"},
      {"print Group(Bfactor(a_1ubi.a/1/*) a_1ubi.a/1/* \"median\")\n", "", "[3781] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fgroup_test
