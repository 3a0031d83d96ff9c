// The residue-pattern search on ubiquitin (tests/data/pdb/1ubi.pdb) read
// twice: the self-hit of a five-residue query, the query limits, the
// counts that skip a target, the target residues taken out of the
// selection, and the normalisation of a pair with a glycine.
#include "chem/commands/findressel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/lexline.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace findressel_test {

S_RE* residue(S_OB* ob, int number) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->number == number && !std::strcmp(ml->name, "a")) return re;
  return nullptr;
}

S_AT* atom(S_RE* re, const char* name) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

double distance(const S_AT* a, const S_AT* b) {
  return std::sqrt((a->x - b->x) * (a->x - b->x) + (a->y - b->y) * (a->y - b->y) + (a->z - b->z) * (a->z - b->z));
}

class FindResSelTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    const std::string ubi = testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb";
    run(("read pdb \"" + ubi + "\" mute\nread pdb \"" + ubi + "\" name=\"u2\" mute\n").c_str());
    ASSERT_TRUE(sh->firstObject && sh->firstObject->next) << reported;
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // The handler on a lexed line; the target slot in *target.
  int find(const std::string& args, int* target) {
    testing::internal::CaptureStderr();
    int r = -1;
    if (lexline::lexLine("find selection " + args)) {
      S_CMWD* w1 = gecmar(WD_ASELCONST);
      S_CMWD* w2 = w1 ? gecmar(WD_ASELCONST) : nullptr;
      *target = w2 ? static_cast<int>(w2->code) & 31 : -1;
      if (w2) pucmar(w2);
      if (w1) pucmar(w1);
      r = vkFindResSel();
    }
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
};

TEST_F(FindResSelTest, FiveResidueQueryFindsItselfInBothCopies) {
  run("find selection a_1ubi.a/10:14 a_*.\n");
  const std::string out = settingText("s_out");
  ASSERT_EQ(out.rfind("tob|tre|dis|ang|rms|qob|qre\n", 0), 0u) << out;
  // The query by its residue number texts, with the one-letter codes
  // while l_showResCodeInSelection is on; the hits by bare numbers.
  const std::string query = "|a_1ubi.|a/^G10,a/^K11,a/^T12,a/^I13,a/^T14|\n";
  EXPECT_NE(out.find("a_1ubi.|a/10,a/11,a/12,a/13,a/14|0.00|0.00|0.00" + query), std::string::npos) << out;
  EXPECT_NE(out.find("a_u2.|a/10,a/11,a/12,a/13,a/14|0.00|0.00|0.00" + query), std::string::npos) << out;
  // Every hit is one line after the header, and i_out counts them.
  int lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(settingInteger("i_out", -1), lines - 1);
  EXPECT_GE(settingInteger("i_out", -1), 2);
}

TEST_F(FindResSelTest, QueryLimitsAndSkippedTargets) {
  const testscript::Script scripts[] = {
      {"find selection a_1ubi.a/10:17 a_u2.\n", "", " Too many query residues (8>7) "},
      {"find selection a_1ubi.a/10 a_u2.\n", "", " Warning> empty query (nre=1). nothing to do\n"},
      {"find selection a_1ubi.a/10 \n", "", " need 2 selections. "},
      // Two glycines and a lysine against one glycine and three lysines.
      {"find selection a_1ubi.a/10,47,11 a_u2.a/10,11,29,33\n", "",
       " Warning> insufficient n_of 'gly' in target (1)\n"},
      // Only the glycine and the lysine of 10:12 remain for three.
      {"find selection a_1ubi.a/10,47,11 a_u2.a/10:12\n", "",
       " Warning> u2 has fewer matching residues than query (2 vs 3). Skipped\n"},
      // No methionine in 2:41 of the copy, three glutamines.
      {"find selection a_1ubi.a/1,2 a_u2.a/2:41\n", "", " Warning> residue type 'met' absent in target u2. Skipped\n"},
  };
  setSettingText("s_out", "before");
  setInteger("i_out", 42);
  run(scripts[0].text);
  EXPECT_NE(reported.find(scripts[0].reported), std::string::npos) << reported;
  run(scripts[1].text);
  EXPECT_NE(reported.find(scripts[1].reported), std::string::npos) << reported;
  // A refused or empty query leaves the outputs as they were.
  EXPECT_STREQ(settingText("s_out"), "before");
  EXPECT_EQ(settingInteger("i_out", -1), 42);
  for (size_t i = 2; i < sizeof scripts / sizeof scripts[0]; i++) {
    run(scripts[i].text);
    EXPECT_NE(reported.find(scripts[i].reported), std::string::npos) << scripts[i].text << reported;
    if (i > 2) {
      EXPECT_EQ(settingInteger("i_out", -1), 0) << scripts[i].text;
      EXPECT_STREQ(settingText("s_out"), "tob|tre|dis|ang|rms|qob|qre\n") << scripts[i].text;
    }
  }
}

TEST_F(FindResSelTest, TargetKeepsOnlyResiduesOfQueryTypes) {
  int target = -1;
  ASSERT_EQ(find("a_1ubi.a/10,11 a_u2.a/1:20", &target), 1) << reported;
  ASSERT_GE(target, 0);
  // 1ubi 1-20: MQIFVKTLTGKTITLEVEPS; gly 10 and lys 6 and 11 stay.
  const uint32_t bit = slotBit(target);
  for (int n = 1; n <= 20; n++) {
    const S_RE* re = residue(sh->firstObject->next, n);
    ASSERT_NE(re, nullptr) << n;
    EXPECT_EQ((re->selMask & bit) != 0, n == 6 || n == 10 || n == 11) << n;
  }
}

TEST_F(FindResSelTest, AssignmentOrderAndSwappedCopies) {
  // Two lysines: the same residues in the other order are another
  // assignment, accepted here on the distances with their directions
  // disagreeing.
  run("find selection a_1ubi.a/6,11 a_u2.a/1:20\n");
  EXPECT_STREQ(settingText("s_out"),
               "tob|tre|dis|ang|rms|qob|qre\n"
               "a_u2.|a/6,a/11|0.00|0.00|0.00|a_1ubi.|a/^K6,a/^K11|\n"
               "a_u2.|a/11,a/6|0.00|49.61|0.00|a_1ubi.|a/^K6,a/^K11|\n");
  EXPECT_EQ(settingInteger("i_out", -1), 2);
}

TEST_F(FindResSelTest, AnInterruptStopsTheSearch) {
  int target = -1;
  sh->userInterrupt = 1;
  ASSERT_EQ(find("a_1ubi.a/10:14 a_u2.", &target), 1) << reported;
  EXPECT_EQ(sh->userInterrupt, 0);
  EXPECT_EQ(settingInteger("i_out", -1), 0);
  EXPECT_STREQ(settingText("s_out"), "tob|tre|dis|ang|rms|qob|qre\n");
}

TEST_F(FindResSelTest, GlycinePairCountsThreeTerms) {
  // Lysine 11 of the copy moved by 0.5 A along x: the reference-atom and
  // carbonyl terms change, glycine 10 has no cb term, and the sums are
  // still divided by the square root of three terms.
  S_OB* copy = sh->firstObject->next;
  S_RE* k11 = residue(copy, 11);
  ASSERT_NE(k11, nullptr);
  for (S_AT* a = residueAtoms(k11); a && a->re == k11; a = a->next) a->x += 0.5;
  S_RE* q[2] = {residue(sh->firstObject, 10), residue(sh->firstObject, 11)};
  S_RE* t[2] = {residue(copy, 10), k11};
  const float dq = static_cast<float>(distance(atom(q[0], "ca"), atom(q[1], "ca")));
  const float row0[2] = {0, dq}, row1[2] = {dq, 0};
  const float* rows[2] = {row0, row1};
  const int list[2] = {0, 1};
  double dis = -1, ang = -1;
  ASSERT_TRUE(queryMatch(list, rows, q, t, 0.3, 2, &dis, &ang));
  const double dt = distance(atom(t[0], "ca"), atom(t[1], "ca"));
  const double cq = distance(atom(q[0], "c"), atom(q[1], "c")), ct = distance(atom(t[0], "c"), atom(t[1], "c"));
  const double expected = (std::fabs(dq - dt) / std::sqrt(dq) + std::fabs(cq - ct) / std::sqrt(cq)) / std::sqrt(3.0);
  EXPECT_NEAR(dis, expected, 1e-6);
  EXPECT_GT(ang, 0);
  // Half again as far fails the distance test at this tolerance.
  for (S_AT* a = residueAtoms(k11); a && a->re == k11; a = a->next) a->x += 2.5;
  EXPECT_FALSE(queryMatch(list, rows, q, t, 0.3, 2, &dis, &ang));
}

TEST(FindResSelPieces, LegalListAndFit) {
  const int distinct[] = {3, 1, 2}, repeated[] = {3, 1, 3};
  EXPECT_TRUE(legalList(distinct, 3));
  EXPECT_FALSE(legalList(repeated, 3));
  EXPECT_TRUE(legalList(repeated, 0));
  EXPECT_FALSE(reFit(nullptr, nullptr));
}

}  // namespace findressel_test
