// Tests of Iarray through the command loop: sizes, the deprecated steps,
// rounding, texts, hashes, hexadecimal keys, radix digits, packed bits,
// reversal, table row selections, and the refusals of zero steps and
// zero radices.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace fiarray_test {

using testscript::Script;
using testscript::ScriptTest;

class IarrayTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    ASSERT_NE(csvTable("it", "v\n5\n5\n7\n"), nullptr);
  }
};

TEST_F(IarrayTest, Forms) {
  const Script scripts[] = {
      {"print Nof(Iarray()) Iarray(3) Iarray(3 7) Iarray(2 yes logical)\n", "0 0 0 0 7 7 7 1 1 \n", nullptr},
      {"print Iarray(-1)\n", "", "[1495] wrong arguments. Syntax:\n Iarray( [<i_n=0>"},
      {"print Iarray(214748365)\n", "", "[1495] wrong arguments."},
      {"l_warn = yes\nprint Iarray(1 10 3)\nl_warn = no\n", "1 4 7 10 \n",
       " Warning> [DEPRECATED] this function template is deprecated. Use Count().\n"},
      {"print Iarray(10,1,-3) Nof(Iarray(5 4 2)) Nof(Iarray(1,5,-1))\n", "10 7 4 1 0 0 \n", nullptr},
      {"print Iarray(1 10 0)\n", "", "[1495] wrong arguments."},
      {"print Iarray({1.5,2.5,-1.5}) Iarray({\" 12abc\",\"-7\"})\n", "2 2 -2 12 -7 \n", nullptr},
      {"print Iarray({\"12\",\"x\"})\n", "",
       "[1493] Iarray(S): element #2 (\"x\") of the sarray may not be converted to an integer"},
      {"print Iarray({\"ab\",\"\"} 31)\n", "3105 0 \n", nullptr},
      {"print Iarray({\"0000000F\",\"1\"} key)\n", "15 268435456 \n", nullptr},
      // Each text gets the words of the longest one.
      {"print Iarray({\"1\",\"000000001\"} key)\n", "268435456 0 0 268435456 \n", nullptr},
      {"print Iarray(123 {10,10,10}) Iarray(-7 {4})\n", "3 2 1 -3 \n", nullptr},
      {"l_warn = yes\nprint Iarray(100 {10,10})\nl_warn = no\n", "0 0 \n", " Warning> integer is to big for decomposition\n"},
      {"print Iarray(5 {10,0})\n", "", "[1495] wrong arguments."},
      {"print Iarray({1,0,1} key) Iarray(Iarray(33 1) key) Iarray({1,0,1} reverse) Iarray({4,5})\n",
       "5 -1 1 1 0 1 4 5 \n", nullptr},
      {"print Iarray({1,0,1} exact)\n", "", "[1495] wrong arguments."},
      {"print Iarray(it) Iarray(Unique(it \"v\"))\n", "1 2 3 1 3 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Ubiquitin read twice, as u1 and u2.
class IarraySelectionTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    const std::string text = testshell::readFile(testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb");
    ASSERT_FALSE(text.empty());
    testshell::writeFile(home + "/u1.pdb", text);
    testshell::writeFile(home + "/u2.pdb", text);
    run(("read pdb \"" + home + "/u1.pdb\" mute\nread pdb \"" + home + "/u2.pdb\" mute\n").c_str());
    ASSERT_TRUE(sh->firstObject && sh->firstObject->next) << reported;
  }
  void TearDown() override {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
};

TEST_F(IarraySelectionTest, Forms) {
  const Script scripts[] = {
      // Met, Gln and Ile have 8, 9 and 8 heavy atoms.
      {"print Iarray(a_u1.a/1:3) Iarray(a_u1.a/1:3 number)\n", "8 9 8 1 2 3 \n", nullptr},
      {"print Iarray(a_u1.a/1:2/ca) Iarray(a_u1.a/2/ca number)\n", "2 10 2 \n", nullptr},
      {"print Iarray(a_u1.a) Nof(Iarray(a_u1,u2.))\n", "602 2 \n", nullptr},
      {"print Iarray(a_u1,u2.a/1:2/ca)\n", "", "[3653] Iarray(a): more than one object selected"},
      // Only the first object that has marked atoms counts.
      {"print Iarray(a_u1,u2.a/2/ca atom) Iarray(a_u1,u2.a/1:2/ca number)\n", "10 1 2 1 2 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Atoms of the first marked object by molecule/residue tokens, token
// after token; a residue written with a leading "^" and a letter matches
// the same residue; a token without "/" lists nothing.
TEST_F(IarraySelectionTest, ResidueTokens) {
  const Script scripts[] = {
      {"print Iarray(a_u1,u2.a/1:3/ca \"a/3,a/1\" atom)\n", "19 2 \n", nullptr},
      {"print Iarray(a_u1.a/1:3/ca \"a/^x2 b/1 a\" atom)\n", "10 \n", nullptr},
      {"print Nof(Iarray(a_u1.a/1:3/ca \"a/9\" atom))\n", "0 \n", nullptr},
      {"print Iarray(stack)\n", "", "[1494] empty stack: Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

// Topologically equivalent atoms share a symmetry number: the two oxygens
// of a carboxylate, and the two ortho and the two meta carbons of a phenyl.
TEST_F(IarraySelectionTest, TopologyNumbers) {
  testshell::writeFile(home + "/phac.pdb",
                       "HETATM    1  C1  PAC A   1       0.000   1.400   0.000  1.00  0.00           C\n"
                       "HETATM    2  C2  PAC A   1       1.212   0.700   0.000  1.00  0.00           C\n"
                       "HETATM    3  C3  PAC A   1       1.212  -0.700   0.000  1.00  0.00           C\n"
                       "HETATM    4  C4  PAC A   1       0.000  -1.400   0.000  1.00  0.00           C\n"
                       "HETATM    5  C5  PAC A   1      -1.212  -0.700   0.000  1.00  0.00           C\n"
                       "HETATM    6  C6  PAC A   1      -1.212   0.700   0.000  1.00  0.00           C\n"
                       "HETATM    7  C7  PAC A   1       0.000   2.900   0.000  1.00  0.00           C\n"
                       "HETATM    8  O1  PAC A   1       1.100   3.500   0.000  1.00  0.00           O\n"
                       "HETATM    9  O2  PAC A   1      -1.100   3.500   0.000  1.00  0.00           O\n"
                       "END\n");
  run(("read pdb \"" + home + "/phac.pdb\" name=\"phac\" mute\nT = Iarray(a_phac. topology)\n").c_str());
  ASSERT_EQ(reported, "");
  int type = 0;
  const S_VAIIAY* t = static_cast<const S_VAIIAY*>(fnimnaValue("T", &type));
  ASSERT_EQ(type, WD_IARRAY);
  ASSERT_EQ(t->size, 9);
  EXPECT_EQ(t->pt[1], t->pt[5]);  // ortho
  EXPECT_EQ(t->pt[2], t->pt[4]);  // meta
  EXPECT_EQ(t->pt[7], t->pt[8]);  // the oxygens
  EXPECT_NE(t->pt[1], t->pt[2]);
  EXPECT_NE(t->pt[0], t->pt[3]);
  for (int i = 0; i < 9; i++) EXPECT_GT(t->pt[i], 0) << i;
}

}  // namespace fiarray_test
