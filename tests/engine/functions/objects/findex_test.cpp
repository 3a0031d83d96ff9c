// Tests of Index: texts in texts with and without a mode, from an offset
// and backwards; values in arrays, distinct values, complements, the
// comparison of two arrays; element-wise searches and their failures;
// sequences, marked table rows and the current object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"

namespace findex_test {

using testscript::Script;
using testscript::ScriptTest;

// A little-endian CCP4 map of 4 x 3 x 2 points on a 10 x 20 x 30 grid
// whose columns, rows and sections run along the axes mapc, mapr, maps.
std::string ccp4Map(int mapc, int mapr, int maps) {
  std::string h(1024, '\0');
  auto put = [&h](int word, const void* v) { std::memcpy(&h[4 * word], v, 4); };
  const int words[10] = {4, 3, 2, 2, 1, 2, 3, 10, 20, 30};
  for (int i = 0; i < 10; i++) put(i, &words[i]);
  const float cell[6] = {10, 20, 30, 90, 90, 90};
  for (int i = 0; i < 6; i++) put(10 + i, &cell[i]);
  const int axes[3] = {mapc, mapr, maps}, group = 1;
  for (int i = 0; i < 3; i++) put(16 + i, &axes[i]);
  put(22, &group);
  std::memcpy(&h[208], "MAP DA\0\0", 8);
  std::string grid(24 * 4, '\0');
  return h + grid;
}

class IndexTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
};

TEST_F(IndexTest, TextsInTexts) {
  const Script scripts[] = {
      {"print Index(\"abcabc\" \"c\") Index(\"abcabc\" \"c\" 4) Index(\"abcabc\" \"c\" -2)\n", "3 6 6 \n", nullptr},
      {"print Index(\"abcabc\" \"c\" 6) Index(\"abcabc\" \"c\" -9) Index(\"abcabc\" \"c\" last)\n", "0 3 6 \n",
       nullptr},
      // The regexp length goes to i_out; exact and simple leave 0 there.
      {"print Index(\"abbbc\" \"b+\" regexp)\nprint i_out\n", "2 \n3 \n", nullptr},
      {"i_out = 7\nprint Index(\"abbbc\" \"b\" exact)\nprint i_out\n", "2 \n0 \n", nullptr},
      {"print Index(\"aBc\" \"b\" exact) Index(\"aBc\" \"b\" simple) Index(exact \"abcabc\" \"ca\")\n", "0 2 3 \n",
       nullptr},
      {"print Index(\"abcabc\" \"c\" exact 4) Index(\"\" \"c\" exact)\n", "6 0 \n", nullptr},
      // The plain search follows l_caseSensitivity.
      {"l_caseSensitivity = no\nprint Index(\"abc\" \"B\")\nl_caseSensitivity = yes\nprint Index(\"abc\" \"B\")\n",
       "2 \n0 \n", nullptr},
      // "last" compares bytes; an empty sought text has no place.
      {"l_caseSensitivity = no\nprint Index(\"aXa\" \"x\" last) Index(\"abc\" \"\" last) Index(\"ab\" \"abc\" last)\n",
       "0 0 0 \n", nullptr},
      {"print Index(\"abc\" \"c\" exact 9)\n", "", "[3906] wrong arguments. Syntax:\n Index("},
      {"print Index(\"abc\" \"(\" regexp)\n", "", "error in regular expression"},
      {"print Index(\"abc\" \"c\" display)\n", "", "[1719] Index(... last) is only supported"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(IndexTest, Sequences) {
  testshell::writeFile(home + "/s1.fa", ">s1\nACDEFCD\n");
  run(("read sequence \"" + home + "/s1.fa\"\n").c_str());
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"print Index(s1 \"CD\") Index(s1 \"CD\" 3) Index(s1 \"CD\" last) Index(\"xxACD\" s1 )\n", "2 6 6 0 \n", nullptr},
      {"print Index(s1 \"D\" exact)\n", "", "[1719] Index(... last) is only supported"},
  };
  CHECK_SCRIPTS(scripts);
}

// Sites made by hand: an active-site point at 5 and a region 3 to 9.
TEST_F(IndexTest, SequenceSites) {
  testshell::writeFile(home + "/s1.fa", ">s1\nACDEFGHIKLMNPQRSTVWY\n");
  run(("read sequence \"" + home + "/s1.fa\"\n").c_str());
  int index = -1;
  ASSERT_EQ(fnimna("s1", &index), WD_SEQUENCE) << reported;
  S_SEEX* extension = ownSeex(&sh->vase[index]);
  ASSERT_NE(extension, nullptr);
  const struct {
    const char* key;
    int from, to;
    char kind;
  } records[] = {{"ACT_SITE", 5, 5, 'a'}, {"REGION", 3, 9, 'r'}};
  S_SWFT** tail = &extension->sites;
  for (const auto& r : records) {
    S_SWFT* site = static_cast<S_SWFT*>(calloc(1, sizeof(S_SWFT)));
    ASSERT_NE(site, nullptr);
    std::strncpy(site->key, r.key, sizeof site->key - 1);
    site->from = r.from;
    site->to = r.to;
    site->kind = r.kind;
    *tail = site;
    tail = &site->next;
  }
  const Script scripts[] = {
      {"print Index(site s1 1)\nprint Index(s1 site 2)\n", "5 \n3 4 5 6 7 8 9 \n", nullptr},
      {"print Index(site s1 3)\n", "", "[3997] site 3 not found in sequence s1"},
      {"print Index(site s1 0)\n", "", "[3997] site 0 not found in sequence s1"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(IndexTest, ValuesInArrays) {
  const Script scripts[] = {
      {"print Index({1 2 1} 1) Index({1 2 1} 3) Index({\"a\",\"b\"} \"b\")\n", "1 0 2 \n", nullptr},
      {"print Index({1 2 1} 1 all)\nprint Index({\"a\",\"b\",\"a\"} \"a\" all)\n", "1 3 \n1 3 \n", nullptr},
      {"print Index({\"ab\",\"cd\",\"b\"} \"b\" regexp all)\n", "1 3 \n", nullptr},
      {"print Index({5 3 5 1} unique)\nprint Index({\"q\",\"q\",\"r\"} unique)\n", "1 2 4 \n1 3 \n", nullptr},
      {"print Index({2 9 2} 3 inverse)\nprint Nof(Index({1} 0 inverse))\n", "1 3 \n0 \n", nullptr},
      // The last place in the second array; 0 for a string it lacks.
      {"print Index({\"x\",\"z\"} {\"x\",\"y\",\"x\"} index)\n", "3 0 \n", nullptr},
      // Bounds that would size a bit set of more than 2^28 are refused.
      {"print Index({1} 300000000 inverse)\n", "", "[3906] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(IndexTest, Comparison) {
  const Script scripts[] = {
      {"k = Index({3 1 2} {2 4 2} compare)\nprint k[\"A\"]\nprint k[\"B\"]\nprint k[\"AB\"]\nprint k[\"BA\"]\n",
       "1 0 \n1 \n2 \n0 2 \n", nullptr},
      {"k = Index({\"b\",\"a\"} {\"c\"} compare)\nprint k[\"A\"]\nprint Nof(k[\"AB\"])\n", "1 0 \n0 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(IndexTest, ElementWise) {
  const Script scripts[] = {
      {"print Index({\"ab\",\"cb\",\"\"} \"b\" exact)\n", "2 2 0 \n", nullptr},
      {"print Index(\"abc\" {\"c\",\"a\"} exact)\n", "3 1 \n", nullptr},
      {"print Index({\"ab\",\"cbb\"} \"b+\" regexp)\nprint I_out\n", "2 2 \n1 2 \n", nullptr},
      {"print Index({\"ab\",\"cb\"} {\"b\",\"c\"} exact)\n", "2 1 \n", nullptr},
      {"print Index({\"a\",\"b\"} {\"a\",\"b\",\"c\"} exact)\n", "",
       "input and search pattern array size mismatch: 2 vs 3"},
      {"print Index({\"a\",\"b\"} {\"a\",\"b\",\"c\"} exact)\n", "", "[3906] wrong arguments."},
      // Any keyword is taken as the mode there, and only three are modes.
      {"print Index({\"a\",\"b\"} \"b\" display)\n", "", "[3906] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(IndexTest, TablesAndObjects) {
  ASSERT_NE(csvTable("t", "a,b\nx,1\ny,2\nz,3\n"), nullptr);
  const Script scripts[] = {
      {"print Index(t)\nprint Index(t[2:3])\n", "1 2 3 \n2 3 \n", nullptr},
      // No row carries the selection bits: all rows.
      {"print Nof(Index(t selection)) Nof(Index(t selection all))\n", "0 3 \n", nullptr},
      {"print Index(object)\n", "0 \n", nullptr},
      // No row extras: no labels and no refused rows.
      {"print Nof(Index(t 1 label)) Nof(Index(t sql problem))\n", "0 0 \n", nullptr},
      // No table view keeps a cursor row: the selected rows alone.
      {"print Nof(Index(t selection cursor))\n", "0 \n", nullptr},
      {"print Index(1.5)\n", "", "[3906] wrong arguments. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
  const std::string source = testsource::sourceDir();
  run(("read pdb \"" + source + "/tests/data/pdb/1ubi.pdb\"\nread pdb \"" + source +
       "/tests/data/pdb/1ubi.pdb\"\nprint Index(object)\n")
          .c_str());
  EXPECT_EQ(printed, "2 \n");
}

TEST_F(IndexTest, Selections) {
  const std::string source = testsource::sourceDir();
  run(("read pdb \"" + source + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
  ASSERT_EQ(reported, "");
  setLogical("l_warn", 1);
  const Script scripts[] = {
      // The running residue number of each selected atom.
      {"print Index(a_1ubi.a/1:2/n,ca)\n", "1 1 2 2 \n", nullptr},
      {"print Index(a_1ubi.a/1,3/ca)\n", "1 2 \n", nullptr},
      // Residues of a molecule without a linked alignment.
      {"print Nof(Index(a_1ubi.a/1:3))\n", "0 \n",
       " Warning> [1612] empty selection or no alignment linked to selected residues"},
      {"print Index(a_1ubi.a)\n", "", "[1611] wrong selection level. Use: Index(rs_)"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(IndexTest, Maps) {
  enterHome();
  testshell::writeFile(home + "/g.ccp4", ccp4Map(3, 1, 2));
  testshell::writeFile(home + "/flat.ccp4", ccp4Map(1, 2, 0));
  run("read map \"g.ccp4\"\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      // The last three: the intervals along MAPS, MAPR, MAPC: NY, NX, NZ.
      {"print Index(m_g)\n", "10 20 30 4 3 2 1 2 3 3 1 2 20 10 30 \n", nullptr},
      {"print Index(m_g cell)\n", "20 10 30 \n", nullptr},
      {"print Index(m_g display)\n", "", "[3906] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
  // A section axis code of 0: no intervals, and the cell form refuses.
  run("read map \"flat.ccp4\"\n");
  ASSERT_EQ(reported, "");
  const Script flat[] = {
      {"print Index(m_flat)\n", "10 20 30 4 3 2 1 2 3 1 2 0 0 0 0 \n", nullptr},
      {"print Index(m_flat cell)\n", "", " MAPS index =0 is out of range [1:3]"},
  };
  CHECK_SCRIPTS(flat);
}

}  // namespace findex_test
