// Tests of find pdb, the fragment search by C-alpha distances, through the
// command loop on ubiquitin (1ubi of python3-prody-tests) read as objects
// x and y: self hits, masks, patterns, tolerances, the argument errors
// with the usage, and residues without a C-alpha atom.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace fragsearch_test {

const char kUbiquitin[] = "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb1ubi.pdb";
const char kUsage[] =
    "[1234] Usage:\nfind pdb <rs_patternFragment> <os_searchSel> <s_alignMask> [<s_sequence> [<s_sstruct>]] "
    "[<r_toler>],e.g.\nfind pdb a_1.b1/27:32,38:43 a_2. \"xxxxxx----xxxxxx\" \"KIKIS[RK]????FWYGAA\" \"*\" 2.5";
// Residues 1 to 76 of ubiquitin.
const char kSequence[] = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";

S_AT* residueCa(S_RE* re) {
  for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
    if (!std::strcmp(a->name, "ca")) return a;
  return nullptr;
}

std::string residues(int from, int to) {
  return std::string(kSequence + from - 1, static_cast<size_t>(to - from + 1));
}

class FragSearchTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(access(kUbiquitin, R_OK), 0) << kUbiquitin << " is missing: scripts/setup installs it with "
                                           << "python3-prody-tests";
    enterHome();
    setLogical("l_warn", 0);
    setLogical("l_info", 0);
    x = readAs("x");
    ASSERT_NE(x, nullptr);
    ASSERT_STREQ(x->firstMol->name, "a");
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // The entry copied to <name>.pdb and read as the object of that name.
  S_OB* readAs(const char* name) {
    std::ifstream in(kUbiquitin);
    std::stringstream text;
    text << in.rdbuf();
    testshell::writeFile(home + "/" + name + ".pdb", text.str());
    run((std::string("read pdb \"") + name + ".pdb\" mute\n").c_str());
    EXPECT_NE(sh->lastObject, nullptr) << reported;
    return sh->lastObject && !std::strcmp(sh->lastObject->name, name) ? sh->lastObject : nullptr;
  }
  std::string sOut() { return settingText("s_out"); }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  S_OB* x = nullptr;
};

TEST_F(FragSearchTest, TemplateFoundAgainInItsObject) {
  struct Case {
    const char* command;
    const char* hits;  // s_out
  };
  const std::string helix = " 0.00 x.a/23:34/\t" + residues(23, 34);
  const Case cases[] = {
      // The template's own sequence and codes are the default patterns.
      {"find pdb a_x.a/23:34 a_x.\n", helix.c_str()},
      // One selection: the search runs in the current object.
      {"find pdb a_x.a/23:34\n", helix.c_str()},
      // The search selection first.
      {"find pdb a_x. a_x.a/23:34\n", helix.c_str()},
      // Patterns that fit only the template's window.
      {"find pdb a_x.a/23:34 a_x. \"xxxxxxxxxxxx\" \"IENV*\" \"*\" 0.5\n", helix.c_str()},
      {"find pdb a_x.a/23:34 a_x. \"++++++++++++\" \"ienvkakiqdke\"\n", helix.c_str()},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(sOut(), c.hits) << c.command;
    EXPECT_EQ(integer("i_out"), 1) << c.command;
  }
}

TEST_F(FragSearchTest, AnotherObjectIsSearched) {
  S_OB* y = readAs("y");
  ASSERT_NE(y, nullptr);
  run("find pdb a_x.a/1:7 a_y.\n");
  EXPECT_EQ(sOut(), " 0.00 y.a/1:7/\t" + residues(1, 7));
  // A molecule name that does not begin with a letter is escaped.
  std::strcpy(y->firstMol->name, "1");
  run("find pdb a_x.a/1:7 a_y.\n");
  EXPECT_EQ(sOut(), " 0.00 y.\\1/1:7/\t" + residues(1, 7));
}

TEST_F(FragSearchTest, GapInTheTemplate) {
  // Residues 27-32 and 38-43 without a mask: 17 positions, 33-37 empty.
  setLogical("l_bug", 1);
  run("find pdb a_x.a/27:32,38:43 a_x.\n");
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find(" parse> pattern ca-atoms in res.#27 28 29 30 31 32 - - - - - 38 39 40 41 42 43 \n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find(" parse> se=\"KAKIQD?????PDQQRL\""), std::string::npos) << printed;
  EXPECT_EQ(sOut(), " 0.00 x.a/27:43/\t" + residues(27, 43));
  EXPECT_EQ(integer("i_out"), 1);
  // With the mask of the usage example: 16 positions, 6 to 9 free.
  setLogical("l_bug", 1);
  run("find pdb a_x.a/27:32,38:43 a_x. \"xxxxxx----xxxxxx\" \"*\" \"*\" 4.\n");
  setLogical("l_bug", 0);
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" parse> pattern ca-atoms in res.#27 28 29 30 31 32 - - - - 38 39 40 41 42 43 \n"),
            std::string::npos)
      << printed;
  const std::vector<std::string> hits = lines(sOut());
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(integer("i_out"), static_cast<long long>(hits.size()));
  for (const std::string& h : hits) {
    // Each hit is 16 consecutive C-alpha atoms: residues k to k + 15.
    int first = 0, last = 0;
    char codes[64] = {};
    ASSERT_EQ(std::sscanf(h.c_str(), "%*f x.a/%d:%d/\t%63s", &first, &last, codes), 3) << h;
    EXPECT_EQ(last - first, 15) << h;
    EXPECT_EQ(codes, residues(first, last)) << h;
  }
}

TEST_F(FragSearchTest, ToleranceAndPatternsThatRejectEveryWindow) {
  const char* commands[] = {
      // The window is abandoned as soon as its sum reaches M t^2: 0 for
      // an exact copy.
      "find pdb a_x.a/23:34 a_x. 0.\n",
      "find pdb a_x.a/23:34 a_x. 0\n",
      // Residues 23-34 are the helix of the HELIX record, not a strand.
      "find pdb a_x.a/23:34 a_x. \"xxxxxxxxxxxx\" \"*\" \"EEEEEEEEEEEE\" 100.\n",
  };
  for (const char* c : commands) {
    run(c);
    EXPECT_EQ(reported, "") << c;
    EXPECT_EQ(sOut(), "") << c;
    EXPECT_EQ(integer("i_out"), 0) << c;
  }
}

TEST_F(FragSearchTest, ToleranceZeroRefusesEvenAnExactCopy) {
  // Six C-alpha atoms 4 A apart on a line: every distance is exact in
  // single precision, so each window of four matches with a sum of 0.
  std::string pdb;
  for (int k = 0; k < 6; k++) {
    char line[96];
    std::snprintf(line, sizeof line, "ATOM  %5d  CA  ALA A%4d    %8.3f%8.3f%8.3f  1.00  0.00           C\n", k + 1,
                  k + 1, 4.0 * k, 0.0, 0.0);
    pdb += line;
  }
  testshell::writeFile(home + "/line.pdb", pdb + "END\n");
  run("read pdb \"line.pdb\" mute\n");
  ASSERT_NE(sh->lastObject, nullptr) << reported;
  ASSERT_STREQ(sh->lastObject->name, "line");
  run("find pdb a_line.a/1:4 a_line. 0.\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(integer("i_out"), 0);
  EXPECT_EQ(sOut(), "");
  run("find pdb a_line.a/1:4 a_line. 0.01\n");
  EXPECT_EQ(sOut(), " 0.00 line.a/1:4/\tAAAA\n 0.00 line.a/2:5/\tAAAA\n 0.00 line.a/3:6/\tAAAA");
  EXPECT_EQ(integer("i_out"), 3);
}

TEST_F(FragSearchTest, LargeToleranceAcceptsManyWindows) {
  run("find pdb a_x.a/23:34 a_x. \"xxxxxxxxxxxx\" \"*\" \"*\" 100.\n");
  // Every window of 12 C-alpha atoms of the 76 residues.
  EXPECT_EQ(integer("i_out"), 76 - 12 + 1);
  const std::vector<std::string> hits = lines(sOut());
  ASSERT_EQ(hits.size(), 65u);
  EXPECT_EQ(hits.front().substr(5), " x.a/1:12/\t" + residues(1, 12));
  EXPECT_EQ(hits[22], " 0.00 x.a/23:34/\t" + residues(23, 34));
}

TEST_F(FragSearchTest, ArgumentErrorsAreFollowedByTheUsage) {
  struct Case {
    const char* command;
    const char* error;
  };
  const Case cases[] = {
      {"find pdb a_x.a/23:25 a_x.\n", "[1227] select range over more than 3 residues\n"},
      {"find pdb a_x.a/23:34 a_x. \"xxx\"\n", "[1226] Nof(\"x\") in s_align_mask differs from Nof(rs_patternFragment) "
                                            "(3 and 12)\n"},
      {"find pdb a_x.a/27:32,38:43 a_x. \"xxxxx----xxxxxx\"\n",
       "[1226] Nof(\"x\") in s_align_mask differs from Nof(rs_patternFragment) (11 and 12)\n"},
      // A mask of three positions for three residues: still too short.
      {"find pdb a_x.a/23:25 a_x. \"xxx\"\n", "[1227] select range over more than 3 residues\n"},
      {"find pdb a_x.a/23:34 a_x. \"xxxxxxxxxxxx\" \"IENVK\"\n",
       "[1231] sequence pattern \"IENVK\" length(=5) differs from residue/align pattern length(=12)\n"},
      {"find pdb a_x.a/23:34 a_x. \"xxxxxxxxxxxx\" \"IEN[VK\"\n", "[1230] invalid pattern of \"sequence\"\n"},
      {"find pdb a_x.a/23:34 a_x. \"xxxxxxxxxxxx\" \"*\" \"HHH\"\n",
       "[1233] sstructure pattern \"HHH\" length(=3) differs from residue/align pattern length(=12)\n"},
      {"find pdb a_x.a/23:34 a_x. \"xxxxxxxxxxxx\" \"*\" \"H[\"\n", "[1232] invalid pattern of \"sstructure\"\n"},
      // Selections that hold no object.
      {"find pdb a_x.a/500:600 a_x.\n",
       "[1223] pattern object not found\n\tCommand was: find pdb a_x.a/500:600 a_x.\n"},
      {"find pdb a_x.a/23:34 a_x.zz\n",
       "[1224] object for search not found\n\tCommand was: find pdb a_x.a/23:34 a_x.zz\n"},
      // No residue-level selection at all.
      {"find pdb a_x.\n", ""},
      {"find pdb\n", ""},
  };
  for (const Case& c : cases) {
    // A previous search's hits must not survive a failed one.
    run("find pdb a_x.a/23:34 a_x.\n");
    ASSERT_EQ(integer("i_out"), 1);
    run(c.command);
    EXPECT_NE(reported.find(c.error), std::string::npos) << c.command << reported;
    EXPECT_NE(reported.find(kUsage), std::string::npos) << c.command << reported;
    if (*c.error) {
      EXPECT_LT(reported.find(c.error), reported.find(kUsage)) << c.command;
    }
    EXPECT_EQ(sOut(), "") << c.command;
    EXPECT_EQ(integer("i_out"), 0) << c.command;
  }
}

TEST_F(FragSearchTest, SequenceOnlyFormIsNotAvailable) {
  setLogical("l_bug", 1);
  run("find pdb a_x. \"IENVKAKIQDKE\"\n");
  EXPECT_NE(reported.find("[1222] find fragment on sequence+sstructure is under construction"), std::string::npos)
      << reported;
  EXPECT_EQ(reported.find("[1234]"), std::string::npos) << reported;
  // Under l_bug: the protein's letters and its 76 secondary-structure codes.
  const size_t at = printed.find("> " + std::string(kSequence) + "\n  ");
  ASSERT_NE(at, std::string::npos) << printed;
  EXPECT_EQ(printed.find('\n', at + 81), at + 81 + 76);
}

TEST_F(FragSearchTest, ResidueWithoutCalpha) {
  // Residue 25 loses its C-alpha atom.
  S_RE* r25 = x->firstMol->firstRes;
  while (r25 && r25->number != 25) r25 = r25->next;
  ASSERT_NE(r25, nullptr);
  S_AT* ca = residueCa(r25);
  ASSERT_NE(ca, nullptr);
  std::strcpy(ca->name, "cx");
  const std::string usage = kUsage;
  // The forward walk meets it first.
  run("find pdb a_x.a/23:34 a_x.\n");
  EXPECT_NE(reported.find("[1228] Ca not found in residue #25  of \"x\""), std::string::npos) << reported;
  // The mask stops the forward walk at 24: the backward walk meets it.
  run("find pdb a_x.a/23:34 a_x. \"xx-xxxxxxxxxx\"\n");
  EXPECT_NE(reported.find("[1229] Ca not found in residue #25  of \"x\""), std::string::npos) << reported;
  // Searching across it warns, and no window holds it.
  setLogical("l_warn", 1);
  run("find pdb a_x.a/40:50 a_x. \"xxxxxxxxxxx\" \"*\" \"*\" 100.\n");
  EXPECT_NE(reported.find(" Warning> [118] Ca not found in residue a_x.a/25 \n"), std::string::npos) << reported;
  EXPECT_EQ(integer("i_out"), 75 - 11 + 1);
  EXPECT_EQ(sOut().find("x.a/15:25/"), std::string::npos);
  EXPECT_NE(sOut().find("x.a/15:26/\t" + residues(15, 24) + residues(26, 26)), std::string::npos);
}

}  // namespace fragsearch_test
