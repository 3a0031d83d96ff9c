// Tests of the distance-restraint type reader: the built-in types, small
// fixture texts for each record form and its errors, the only option and
// the lookup of a numbered type by its values.
#include "engine/forcefield/energy/restrainty.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace restrainty_test {

class CntyTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    parTextOverride(PT_VEKCNT, nullptr);
    ShellOutputTest::TearDown();
  }
  // Reads text as vekcnt; what was reported goes to reported.
  int read(const char* text, unsigned long long flags = 0) {
    parTextOverride(PT_VEKCNT, text);
    int r = 0;
    reported = testshell::errorsOf([&] { r = rd_cnty(nullptr, flags); });
    reported += testshell::drain(err);
    return r;
  }
  std::string reported;
};

TEST_F(CntyTest, BuiltInTypes) {
  ASSERT_EQ(read(nullptr), 1);
  EXPECT_EQ(reported, " Info>   38 distance restraint types (last #20) loaded from built-in vekcnt\n");
  ASSERT_EQ(sh->ncnty, 21);
  // No target column: (lower + upper) / 2 from the numbers as written, then
  // the lower bound raised to 0.01.
  const S_CNTY& t2 = sh->cnty[2];
  EXPECT_EQ(t2.kind, CN_GLOBAL);
  EXPECT_DOUBLE_EQ(t2.target2, 1.65 * 1.65);
  EXPECT_DOUBLE_EQ(t2.lo, 0.01);
  EXPECT_DOUBLE_EQ(t2.up, 3.30);
  // A global upper bound of 0 stays 0.
  EXPECT_DOUBLE_EQ(sh->cnty[1].up, 0);
  EXPECT_DOUBLE_EQ(sh->cnty[1].lo, 0.01);
  // A local line with four numbers: the fourth is the sharpness.
  EXPECT_EQ(sh->cnty[17].kind, CN_LOCAL);
  EXPECT_DOUBLE_EQ(sh->cnty[17].sharp, 1.0);
  EXPECT_DOUBLE_EQ(sh->cnty[17].target2, 2.5 * 2.5);
  EXPECT_FALSE(sh->cnty[0].defined);
  // Special types: four numbers give kind 2, three kind 3; the global forms
  // copy the first four.
  EXPECT_EQ(sh->sscnty[0].kind, CN_SPECIAL_SHARP);
  EXPECT_DOUBLE_EQ(sh->sscnty[0].sharp, 10.0);
  EXPECT_EQ(sh->sscnty[8].kind, CN_SPECIAL);
  EXPECT_STREQ(sh->sscnty[8].name, "ssCN");
  EXPECT_DOUBLE_EQ(sh->sscnty[8].w, 20.0);
  EXPECT_DOUBLE_EQ(sh->sscnty[21].up, 4.2);
  EXPECT_EQ(sh->sscnty[7].kind, CN_SPECIAL);
  EXPECT_DOUBLE_EQ(sh->sscnty[7].lo, 3.855);
  EXPECT_TRUE(sh->sscnty[7].defined);
}

TEST_F(CntyTest, RecordsAndErrors) {
  struct Case {
    const char* text;
    int result;
    const char* reported;  // a part of what was reported
  };
  const Case cases[] = {
      {"global 3 1.0 0.5 2.5 2.0\n", 1, "(last #3)"},
      {"local  2 1.0 0.5 2.5 2.0 4.0\n", 1, "   1 distance restraint types (last #2)"},
      {"# comment\nglobal -1 1.0 0 1\n", 0, "[3602] while reading dist.restraint types: line 2, file  built-in vekcnt"},
      {"global 3 1.0 0.5\n", 0, "[3602] while reading dist.restraint types: line 1"},
      {"local 3 1.0 0.5 2.5\n", 0, "[3602]"},
      {"ssSS1 10.0 2.04 2.04\n", 0, "[3602]"},  // the first four need a sharpness
      {"ssCN 20.0 1.325\n", 0, "[3602]"},
      {"ssXY 1 2 3\nglobal 1 1 1 1\n", 1, "[265] skipped unrecognized ss/peptide drestraint type: line 1"},
      {"globalx 1 1 1 1\nsx 1 2\n", 1, "   0 distance restraint types (last #-1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.text), c.result) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
    EXPECT_EQ(sh->nLineBufs, 0) << c.text;
  }
}

TEST_F(CntyTest, TargetAndSharpnessColumns) {
  ASSERT_EQ(read("global 1 2.0 0.0 3.0 2.0\nlocal 2 1.0 1.0 3.0 2.5 7.0\nssCN 20.0 1.3 1.4 9.0\n"), 1);
  EXPECT_DOUBLE_EQ(sh->cnty[1].target2, 4.0);
  EXPECT_DOUBLE_EQ(sh->cnty[1].lo, 0.01);
  EXPECT_DOUBLE_EQ(sh->cnty[2].target2, 6.25);
  EXPECT_DOUBLE_EQ(sh->cnty[2].sharp, 7.0);
  EXPECT_EQ(sh->sscnty[8].kind, CN_SPECIAL_SHARP);
  // A local upper bound below 0.01 is raised even when it is 0.
  ASSERT_EQ(read("local 1 1.0 0.0 0.0 2.0\n"), 1);
  EXPECT_DOUBLE_EQ(sh->cnty[1].up, 0.01);
}

TEST_F(CntyTest, RereadingExtendsOrReplaces) {
  ASSERT_EQ(read("global 5 1 1 2\n"), 1);
  ASSERT_EQ(sh->ncnty, 6);
  // Without only the table keeps the types not read again and grows.
  ASSERT_EQ(read("global 8 1 1 2\n"), 1);
  EXPECT_EQ(sh->ncnty, 9);
  EXPECT_TRUE(sh->cnty[5].defined);
  EXPECT_TRUE(sh->cnty[8].defined);
  EXPECT_FALSE(sh->cnty[6].defined);
  // A smaller text keeps the count.
  ASSERT_EQ(read("global 2 1 1 2\n"), 1);
  EXPECT_EQ(sh->ncnty, 9);
  EXPECT_TRUE(sh->cnty[8].defined);
  // With only a fresh table holds just what was read.
  ASSERT_EQ(read("global 3 1 1 2\n", FF_ONLY), 1);
  EXPECT_EQ(sh->ncnty, 4);
  EXPECT_TRUE(sh->cnty[3].defined);
  EXPECT_FALSE(sh->cnty[2].defined);
}

TEST_F(CntyTest, FindsNumberedTypeByValues) {
  ASSERT_EQ(read(nullptr), 1);
  S_CNTY probe = sh->cnty[13];
  EXPECT_EQ(fncnty(&probe), &sh->cnty[13]);
  probe.kind = CN_LOCAL;
  EXPECT_EQ(fncnty(&probe), nullptr);
  probe = sh->cnty[13];
  probe.up += 1e-12;
  EXPECT_EQ(fncnty(&probe), nullptr);
  // Undefined records never match, not even an all-zero probe.
  S_CNTY zero{};
  EXPECT_EQ(fncnty(&zero), nullptr);
  freeRestraintTypes();
  probe = S_CNTY{};
  EXPECT_EQ(fncnty(&probe), nullptr);
}

}  // namespace restrainty_test
