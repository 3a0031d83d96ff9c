// VekSequence through the command loop: the build text of a sequence (with
// terminal groups and bridged sites), of one-letter codes (chains, D
// residues, unknown letters kept in s_out) and of selected residues
// (numbers, proline puckers, terminal groups, chain breaks), byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/objects/model/objtree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace fveksequence_test {

using testscript::Script;

// Every expectation compares whole strings, blanks included, so a change in padding or line breaks
// fails here as readily as a wrong residue name.
class VekSequenceTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion inside the base SetUp returns only from that function, so without this
    // check the commands below would run on a shell that was not set up.
    if (HasFatalFailure()) return;
    // Info and warning messages are off so that an empty report means the commands ran without
    // complaint.
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    enterHome();
    // The lengths 2, 10 and 11 sit around the limit of ten residues per line: the eleventh letter,
    // M, has to open a second se line.
    testshell::writeFile(home + "/s.fa", ">s1\nAG\n>ten\nACDEFGHIKL\n>eleven\nACDEFGHIKLM\n");
    run("read library all\nread comp_matrix\nread sequence \"s.fa\"\n");
    ASSERT_EQ(reported, "");
  }
  // The text of the call, as printf "%s" prints it.
  std::string text(const std::string& call) {
    // The call runs as an assignment, so its result is read back from the variable s_t without the
    // formatting that print would add.
    run(("s_t = " + call + "\n").c_str());
    EXPECT_EQ(reported, "") << call;
    const S_VAST* s = static_cast<const S_VAST*>(settingRecord("s_t", WD_STRING));
    // A missing variable or null text becomes an empty string, so the caller's comparison fails
    // instead of the test crashing.
    return s && s->vu ? s->vu : "";
  }
};

TEST_F(VekSequenceTest, SequencesAndCodes) {
  const struct {
    const char* call;
    const char* text;
  } cases[] = {
      {"VekSequence(s1)", "#\nml s1\nse   ala   gly  \n"},
      {"VekSequence(s1 \"nter\" \"cooh\")", "#\nml s1\nse   nter  ala   gly   cooh \n"},
      // Ten positions fill one line; no empty line follows.
      {"VekSequence(ten)",
       "#\nml ten\nse   ala   cys   asp   glu   phe   gly   his   ile   lys   leu  \n"},
      {"VekSequence(eleven)",
       "#\nml eleven\nse   ala   cys   asp   glu   phe   gly   his   ile   lys   leu  \nse   met  \n"},
      {"VekSequence(\"AC,DE\")", "#\nml m\nse   ala   cys  \nml b\nse   asp   glu  \n"},
      {"VekSequence(\"Ag\")", "#\nml m\nse   ala   Dgly  \n"},
      {"VekSequence(\"AG\" \"nh3+\" \"coo-\")", "#\nml m\nse   nh3+  ala   gly   coo- \n"},
      {"VekSequence(\"A;G\" \"n\" \"c\")", "#\nml m\nse   n  ala  c\nml b\nse n  gly   c \n"},
      {"VekSequence(\"\")", "#\nml m\n"},
      {"VekSequence(\"A-G\")", "#\nml m\nse   ala   gly  \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.call), c.text) << c.call;
  // Long group texts are written whole.
  const std::string group(200, 'x');
  EXPECT_EQ(text("VekSequence(s1 \"" + group + "\" \"c\")"), "#\nml s1\nse   " + group + "  ala   gly   c \n");
}

TEST_F(VekSequenceTest, UnknownLettersGoToSOut) {
  // SetUp turned warnings off; the first script expects warning 444. The second prints s_out with
  // a bar appended, and the bar alone shows that s_out is empty after a call whose letters are all
  // known.
  setLogical("l_warn", 1);
  const Script scripts[] = {
      {"print VekSequence(\"AJ\")\nprint s_out\n", "#\nml m\nse   ala  \n \nJ \n",
       " Warning> [444] 1 unrecognized residues : \"J\" saved in s_out"},
      {"s_t = VekSequence(\"AC\")\nprint s_out + \"|\"\n", "| \n", nullptr},
      {"print VekSequence(1)\n", "", "[1496] wrong arguments in function VekSequence"},
  };
  CHECK_SCRIPTS(scripts);
}

// Bridged residue pairs: the sites of kind s.
TEST_F(VekSequenceTest, BridgeSites) {
  int type = 0;
  // The pointer comes back untyped, so the cast holds only if type is WD_SEQUENCE; that is
  // asserted before s is used.
  S_VASE* s = static_cast<S_VASE*>(fnimnaValue("ten", &type));
  ASSERT_EQ(type, WD_SEQUENCE);
  S_SEEX* x = ownSeex(s);
  ASSERT_NE(x, nullptr);
  S_SWFT site = {};
  site.kind = 's';
  // Positions count from 1: in ACDEFGHIKL, 2 is the cys and 9 the lys, printed as "cc  2 9". The
  // second site, of kind a, must leave no line.
  site.from = 2, site.to = 9;
  S_SWFT other = {};
  other.kind = 'a';
  other.from = 1, other.to = 1;
  site.next = &other;
  x->sites = &site;
  EXPECT_EQ(text("VekSequence(ten)"),
            "#\nml ten\nse   ala   cys   asp   glu   phe   gly   his   ile   lys   leu  \n\ncc  2 9\n");
  // Both sites live on this test's stack while the sequence belongs to the shell, so the list is
  // detached before they go out of scope. A failed EXPECT does not leave the test, so this line is
  // still reached.
  x->sites = nullptr;
}

TEST_F(VekSequenceTest, SelectedResidues) {
  std::string path = testsource::sourceDir() + "/tests/engine/functions/objects/twochains.pdb";
  run(("read pdb \"" + path + "\"\n").c_str());
  // Only errors are ruled out here, since reading a structure may report other messages.
  ASSERT_EQ(reported.find("Error"), std::string::npos) << reported;
  // The leading group is numbered 0 whatever residue follows, and the trailing one takes the last
  // number plus one: 2:3 ends with 4 cter. In 1,3,4 the absent residue 2 puts brk between 1 and 3,
  // not at the start.
  const struct {
    const char* call;
    const char* text;
  } cases[] = {
      // Pro a2's ring torsion n-ca-cb-cg is positive: pro. No oxt: no cooh.
      {"VekSequence(a_a/1:4)", "#\nml a\nse    1 ala    2 pro    3 gly    4 ser  \n"},
      {"VekSequence(a_a/2:3 \"nter\" \"cter\")", "#\nml a\nse   0 nter   2 pro    3 gly   4 cter \n"},
      {"VekSequence(a_a/3 \"nter\" \"@cter\")", "#\nml a\nse   0 nter   3 gly  \n"},
      {"VekSequence(a_a/1,3,4 \"brk\")", "#\nml a\nse    1 ala   brk   3 gly    4 ser  \n"},
      {"VekSequence(a_a/1 | a_b/2)", "#\nml a\nse    1 ala  \nml b\nse    2 ala  \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.call), c.text) << c.call;
}

// The mirror image of twochains' proline (z negated) has a negative ring
// torsion: prou.
TEST_F(VekSequenceTest, ProlinePucker) {
  // With these coordinates the torsion n-ca-cb-cg is about -30 degrees.
  testshell::writeFile(home + "/mirror.pdb",
                       "ATOM      6  N   PRO A   2       2.930   1.639   1.013  1.00 20.00           N\n"
                       "ATOM      7  CA  PRO A   2       3.534   2.394   2.105  1.00 20.00           C\n"
                       "ATOM      8  C   PRO A   2       5.044   2.180   2.153  1.00 20.00           C\n"
                       "ATOM      9  O   PRO A   2       5.726   2.312   1.138  1.00 20.00           O\n"
                       "ATOM     10  CB  PRO A   2       3.220   3.884   1.965  1.00 20.00           C\n"
                       "ATOM     11  CG  PRO A   2       3.092   4.104   0.486  1.00 20.00           C\n"
                       "ATOM     12  CD  PRO A   2       2.472   2.849  -0.053  1.00 20.00           C\n"
                       "END\n");
  run("read pdb \"mirror.pdb\"\n");
  ASSERT_EQ(reported.find("Error"), std::string::npos) << reported;
  // The object is named after the file, hence a_mirror. The four-letter name leaves one trailing
  // blank where three-letter names leave two.
  EXPECT_EQ(text("VekSequence(a_mirror.a/2)"), "#\nml a\nse    2 prou \n");
}

}  // namespace fveksequence_test
