// Tests of Sarray through the command loop: sizes and fill texts, the
// directory listing (names, recursion, newest first) over a fixture tree
// with set modification times, unique names, substrings and digests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/objects/model/confstack.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/objloops.h"  // torsionChar
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/indexed/inxwrite.h"
#include "tests/engine/testscript.h"
#include "tests/removetree.h"

namespace fsarray_test {

using testscript::Script;
using testscript::ScriptTest;

class SarrayTest : public ScriptTest {
protected:
  std::string dir;
  std::vector<std::string> texts(const char* name) {
    int type = 0;
    const S_VASTAY* a = static_cast<const S_VASTAY*>(fnimnaValue(name, &type));
    if (type != WD_SARRAY || !a) return {};
    std::vector<std::string> v;
    for (int i = 0; i < a->size; i++) v.push_back(a->pt[i] ? a->pt[i] : "");
    return v;
  }
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    char pattern[] = "/tmp/vkb-sarray-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    touch("a.txt", 1000000000);
    touch("b.txt", 1300000000);
    touch("c.dat", 1200000000);
    touch("sub/d.txt", 1100000000);
  }
  void TearDown() override {
    testfiles::removeTree(dir);
    ScriptTest::TearDown();
  }
  void touch(const std::string& name, long when) {
    std::ofstream(dir + "/" + name) << "x";
    struct utimbuf t = {when, when};
    ASSERT_EQ(utime((dir + "/" + name).c_str(), &t), 0);
  }
};

TEST_F(SarrayTest, SizesAndTexts) {
  const Script scripts[] = {
      {"print Sarray(3 \"x\") Nof(Sarray(0)) Nof(Sarray()) Nof(Sarray(2))\n", "x x x 0 0 2 \n", nullptr},
      {"S = Sarray(2 \"abc\" randomize)\nprint Nof(S) Length(S[1])\n", "2 3 \n", nullptr},
      {"print Sarray(\"one\") Sarray({1,2,3}) Sarray({1.5, 2.})\n", "one 1 2 3 1.5 2. \n", nullptr},
      {"print Sarray({\"a\",\"b\",\"c\"} reverse)\n", "c b a \n", nullptr},
      {"print Sarray({\"a b\",\"a b\",\"x1\"} unique)\n", "a_b1 a_b2 x1c \n", nullptr},
      {"print Sarray({\"abcdef\"} 2 4) Sarray({\"abcdef\"} 4 2) Sarray({\"abc\"} 0 9) Sarray({\"abc\"} 5 6) \"|\"\n",
       "bcd dcb abc  | \n", nullptr},
      // MD5 of "abc" as hashlib gives it; 16 is the default width.
      {"print Sarray({\"abc\"} hash) Sarray({\"abc\"} 16 hash)\n",
       "900150983cd24fb0d6963f7d28e17f72 900150983cd24fb0d6963f7d28e17f72 \n", nullptr},
      {"print Sarray({\"abc\"} 8 hash)\n", "", "[1604] wrong arguments in function. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SarrayTest, DirectoryListing) {
  const std::string d = dir;
  const std::string newest = "print Sarray(\"" + d + "/*.txt\" directory simple sort)\n";
  const std::string full = "S = Sarray(\"" + d + "/b*\" directory)\nprint Nof(S) S[1] == \"" + d + "/b.txt\"\n";
  const std::string deep = "S = Sarray(\"" + d + "/*.txt\" directory all simple sort)\nprint S\n";
  const std::string wrong = "print Sarray(\"" + d + "/*\" directory bogus)\n";
  const Script scripts[] = {
      {newest.c_str(), "b.txt a.txt \n", nullptr},
      {full.c_str(), "1 yes \n", nullptr},
      {deep.c_str(), "b.txt sub/d.txt a.txt \n", nullptr},
      {wrong.c_str(), "", "[1604] wrong arguments in function. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SarrayTest, UnreadableDirectoryListsNothing) {
  setLogical("l_warn", 1);
  const std::string missing = "print Nof(Sarray(\"" + dir + "/none/*.txt\" directory))\n";
  const std::string warned = " Warning> cannot read directory '" + dir + "/none'\n";
  const Script scripts[] = {{missing.c_str(), "0 \n", warned.c_str()}};
  CHECK_SCRIPTS(scripts);
}

// The entries of an index table, of the rows as passed.
TEST_F(SarrayTest, EntriesOfAnIndexTable) {
  std::ofstream(dir + "/three.txt") << "data a\n1\ndata b\n2\ndata c\n3\n";
  ASSERT_EQ(wrIndexPattern((dir + "/three.txt").c_str(), (dir + "/three.inx").c_str(), "data", "\n"), 1) << reported;
  run(("read index \"" + dir + "/three.inx\" \"P\"\n").c_str());
  const Script scripts[] = {
      {"S = Sarray(P)\nprint Nof(S) Length(S[1]) > 0\n", "3 yes \n", nullptr},
      {"print Sarray(Table(\"a=1\"))\n", "", "[1604] wrong arguments in function. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

// Class letters of the conformation stack: each marked variable's value is
// read from its own atom's values; phi/psi pairs of one residue give a
// zone letter, every other variable the sector letter of its value.
TEST_F(SarrayTest, StackTorsionClasses) {
  run("print Sarray(conf v_/*)\n");
  EXPECT_NE(reported.find("[1603] stack is empty"), std::string::npos) << reported;
  run("build string \"se 0 acet ala ala ala cmet\" name=\"pep\"\nstore conf\n"
      "set v_pep.//phi -60.\nset v_pep.//psi -45.\nstore conf\nc = Sarray(conf v_pep.//phi,psi)\n"
      "d = Sarray(stack v_pep.//phi)\n");
  ASSERT_TRUE(sh->ak && sh->ak->count == 2) << reported;
  // The built peptide: phi 180, psi -51.526 of the first residues and
  // 176.157, 150.041 of the last; then all -60 and -45.
  EXPECT_EQ(texts("c"), (std::vector<std::string>{"TMTMTT", "MMMMMM"}));
  EXPECT_EQ(texts("d"), (std::vector<std::string>{"TTT", "MMM"}));
  // As phi and psi by their kind codes, the last residue's pair is one zone.
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk && a->vk->tMask) {
      if (!std::strcmp(a->vk->tName, "phi")) a->vk->tNum = 1;
      if (!std::strcmp(a->vk->tName, "psi")) a->vk->tNum = 102;
    }
  run("e = Sarray(conf v_pep.//phi,psi)\n");
  const double deg = M_PI / 180;
  const std::string zone(1, torsionChar(2, 176.157 * deg, 150.041 * deg));
  EXPECT_EQ(texts("e"), (std::vector<std::string>{"MM" + zone, "MM" + std::string(1, torsionChar(2, -60 * deg, -45 * deg))}));
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
}

}  // namespace fsarray_test
