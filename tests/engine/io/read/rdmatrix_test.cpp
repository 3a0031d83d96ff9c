// Tests of the matrix, profile, macro and prediction-model readers: the
// three matrix layouts followed together (a broken one stays broken, the
// triangles mirrored), words that are skipped or fail, profile rulers,
// lengths and position counts, and macro texts checked and spliced into
// the macro text list in place of an older text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "engine/io/read/htmlswap.h"
#include "engine/io/read/rdmatrix.h"
#include "engine/shell/interp/cmloop.h"  // LOOP_OWN_HISTORY
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/io/read/rdtextfixture.h"

namespace rdmatrix_test {

using rdtextfixture::ReaderTest;

TEST_F(ReaderTest, MatrixLayouts) {
  struct {
    const char* text;
    const char* value;     // of m afterwards
    const char* reported;  // null: the information line alone
  } cases[] = {
      {"1 2 3\n4 5 6\n", "M 1 2 3; 4 5 6", " Info> 2 x 3 matrix 'm' loaded from m.mat\n"},
      {"1\n2 3\n4 5 6\n", "M 1 2 4; 2 3 5; 4 5 6", " Info> 3 x 3 matrix 'm' loaded from m.mat\n"},
      {"1 2 3\n4 5\n6\n", "M 1 2 3; 2 4 5; 3 5 6", nullptr},
      {"1 2 3 4\n", "M 1 2 3 4", " Info> 1 x 4 matrix 'm' loaded from m.mat\n"},
      {"# c\n! c\n1 2\n* c\n3 4\n", "M 1 2; 3 4", nullptr},
      {"1 abc 2\n3 4 x\n", "M 1 2; 3 4", nullptr},
      {"+1 .5\n-2 3e1\n", "M 1 0.5; -2 30", nullptr},
      // A lower triangle that starts with two numbers: the mirror of the
      // last column lies outside the matrix.
      {"1 2\n3 4 5\n", "M 1 3 0; 3 4 5", nullptr},
      {"1 2\n3 4 5 6\n", "none",
       " Error> [3590] Sorry, but the stuff in file  m.mat  does not look like a matrix\n"},
      // Full broken by the second line, growing by the third: the third
      // line's equal count does not mend the full layout.
      {"1 2\n3 4 5\n6 7 8\n", "none", "[3590]"},
      {"1\n2 3\n4 5\n", "none", "[3590]"},
      {"a b\nc d\n", "none", "[3590]"},
      {"", "none", "[3590]"},
      {"\xc3\xa9 1\n", "none", "[3590]"},
      {"# only\n", "none", "[3590]"},
      {"1 -x\n2 3\n", "none", " Error> [3589] while reading line 1 from file  m.mat\n"},
      {"# c\n1 2\n3 +y\n", "none", " Error> [3589] while reading line 3 from file  m.mat\n"},
  };
  for (const auto& c : cases) {
    readFile("matrix", "m.mat", c.text);
    EXPECT_EQ(value("m"), c.value) << c.text;
    if (c.reported && c.reported[0] == ' ') {
      EXPECT_EQ(reported, c.reported) << c.text;
    } else if (c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
    } else {
      EXPECT_EQ(reported.find("Error>"), std::string::npos) << c.text << reported;
    }
  }
  // A failed read deletes the matrix that was there.
  matrix("m", 1, 1, {5});
  readFile("matrix", "m.mat", "1 2\n3\n4 5 6\n");
  EXPECT_EQ(value("m"), "none");
  // A section is read under its name, with the default extension on files.
  file("n.mat", "7 8\n");
  run("read matrix \"n\"\n");
  EXPECT_EQ(value("n"), "M 7 8");
  EXPECT_EQ(section("s", "1\n2 3\n", [] { return rdMatrix(nullptr); }), 1);
  EXPECT_EQ(value("s"), "M 1 2; 2 3");
}

// The profile's cell at row and column, as the reader stores it.
float cell(const S_VAPF* p, int row, int column) {
  float v;
  std::memcpy(&v, &p->mx[row][column], sizeof v);
  return v;
}

const S_VAPF* profile(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return type == WD_PROFILE ? static_cast<const S_VAPF*>(v) : nullptr;
}

TEST_F(ReaderTest, Profiles) {
  const std::string head = " PROFILE OF x Length: 3\n\nCons  A  C  Gap ..\n";
  struct {
    std::string text;
    bool exists;  // the variable afterwards
    int length;   // with a matrix; 0: none
    const char* reported;
  } cases[] = {
      {head + " A 1 2 3\n C 4 5 6\n G 7 8 9\n *\n", true, 3,
       " Info> 3 * 3 profile matrix `p' loaded from p.prf\n"},
      // Rows end at "*"; other lines are skipped; extra numbers dropped.
      {head + "! 0\n A 1 2 3 99\nnot a row\n C 4\n G\n  *\nA 1\n", true, 3, nullptr},
      {head + " A 1 2 3\n C 4 5 6\n G 7 8 9\n T 1 1 1\n *\n", true, 0,
       " Error> [3599] actual number of positions 4 does not match the Legth: 3 record in file p.prf\n"},
      {head + " A 1 2 3\n *\n! a\n! b\n", true, 0, "[3599] actual number of positions 1 does not match"},
      {head + " A 1 2 3\n *\n", true, 0, " Error> [2370] wrong  Length: ?? record in the profile\n"},
      {head + " A 1 x 3\n\n\n", false, 0, " Error> [3597] while reading line 4 from p.prf\n"},
      {"Cons A ..\n A 1\n", true, 0, " Error> [2371] missing  Length: ?? record in the profile\n"},
      {"Length: many\nCons A ..\n", true, 0, " Error> [2370] wrong  Length: ?? record in the profile\n"},
      // A length the rows left cannot hold makes no matrix at all.
      {"Length: 2000000000\nCons A ..\n A 1\n", true, 0, "[2370] wrong  Length: ?? record in the profile"},
      {"Length: 2\nCons A b ..\n A 1\n B 2\n", true, 0,
       " Error> [3598] unrecognized ruler while reading line 2 from profile p.prf\n"},
      {"Length: 0\nCons A ..\n*\n", true, 0, " Info> 1 * 0 profile matrix `p' loaded from p.prf\n"},
  };
  for (const auto& c : cases) {
    readFile("profile", "p.prf", c.text);
    const S_VAPF* p = profile("p");
    EXPECT_EQ(p != nullptr, c.exists) << c.text;
    if (p) {
      EXPECT_EQ(p->mx != nullptr, c.length > 0) << c.text;
      if (c.length > 0) {
        EXPECT_EQ(p->length, c.length);
      }
    }
    if (c.reported && c.reported[0] == ' ') {
      EXPECT_EQ(reported, c.reported) << c.text;
    } else if (c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
    } else {
      EXPECT_EQ(reported.find("Error>"), std::string::npos) << c.text << reported;
    }
    run("delete p\n");
  }
  // The ruler places the numbers: A is column 0, C 2, Gap 27.
  readFile("profile", "p.prf", head + " A 1 2 3\n C 4 5 6\n G 7 8 9\n *\n");
  const S_VAPF* p = profile("p");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->mx, nullptr);
  EXPECT_EQ(cell(p, 0, 0), 1);
  EXPECT_EQ(cell(p, 0, 2), 2);
  EXPECT_EQ(cell(p, 0, 27), 3);
  EXPECT_EQ(cell(p, 2, 27), 9);
  EXPECT_EQ(cell(p, 1, 1), 0);
  EXPECT_EQ(cell(p, 1, 28), 0);
}

// The history lines that are a header of the macro name.
int headers(const char* name) {
  int n = 0;
  std::string want = std::string("macro ") + name;
  for (const S_HISTORY* h = sh->historyFirst; h; h = h->next)
    if (h->text && std::string(h->text).rfind(want, 0) == 0) n++;
  return n;
}

TEST_F(ReaderTest, MacroSections) {
  struct {
    const char* section;
    const char* text;
    int result;
    const char* reported;
  } cases[] = {
      {"m2", "macro m1\nprint 1\nendmacro\n", 0,
       " Error> [3583] MACRO/FUNCATION name mismatch in the header and the qualifier\n"},
      {"m2", "  macro  m22\nendmacro\n", 0,
       " Error> [3583] MACRO/FUNCATION name mismatch in the header and the qualifier\n"},
      {"m2", "macros m2\nendmacro\n", 0, " Error> [3582] no MACRO/FUNCTION header in file  STRING\n"},
      {"m2", "", 0, " Error> [3582] no MACRO/FUNCTION header in file  STRING\n"},
      {"m2", "print 1\nendmacro\n", 0, " Error> [3582] no MACRO/FUNCTION header in file  STRING\n"},
      {"m2", "macro m2\nprint 1\n", 0, " Error> [3585] no ENDMACRO in file  STRING\n"},
      {"m2", "macro m2\nmacro m3\nendmacro\n", 0,
       " Error> [3584] illegal MACRO/FUNCTION within MACRO/FUNCTION\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(section(c.section, c.text, [] { return rdMacro(); }), c.result) << c.text;
    EXPECT_EQ(reported, c.reported) << c.text;
    int type = 0;
    fnimnaValue(c.section, &type);
    EXPECT_NE(type, WD_MACRO) << c.text;
  }
  // A new macro goes after the last macro text; a second read replaces
  // its text in place. The last line run stands for the read command's.
  run("macro m1\nprint \"one\"\nendmacro\nprint 0\n");
  EXPECT_EQ(section("m2", "macro m2\n# note\n\nprint \"two\"\nendmacro\n", [] { return rdMacro(); }), 1)
      << reported;
  EXPECT_EQ(reported, " Info> macro `m2' loaded from STRING\n");
  run("m1\nm2\n");
  EXPECT_EQ(printed, "one \ntwo \n");
  EXPECT_EQ(section("m2", "macro m2\nprint \"new\"\nendmacro\nprint 3\n", [] { return rdMacro(); }), 1);
  EXPECT_NE(reported.find("[2368] tail after ENDMACRO disregarded"), std::string::npos) << reported;
  EXPECT_EQ(headers("m2"), 1);
  run("m2\n");
  EXPECT_EQ(printed, "new \n");
  // A macro defined by the command gets the section's text in place.
  EXPECT_EQ(section("m1", "macro m1\nprint \"replaced\"\nendmacro\n", [] { return rdMacro(); }), 1);
  EXPECT_EQ(headers("m1"), 1);
  run("m1\nm2\n");
  EXPECT_EQ(printed, "replaced \nnew \n");
}

// A macro defined by a run recording into a history of its own keeps its
// lines outside the shell's list: a section replaces them there (the old
// text freed — the sanitizers' leak check sees it — the macro runs the new).
TEST_F(ReaderTest, MacroOfAnOwnHistoryIsReplacedWhereItLives) {
  ASSERT_EQ(oecmbf(msncpy("macro m9\nprint \"old\"\nendmacro\n", -1), 0), 1);
  ASSERT_EQ(vkEnterLoop(LOOP_OWN_HISTORY), 1);
  int index = -1;
  ASSERT_EQ(fnimna("m9", &index), WD_MACRO);
  EXPECT_EQ(section("m9", "macro m9\nprint \"new\"\nendmacro\n", [] { return rdMacro(); }), 1) << reported;
  EXPECT_EQ(headers("m9"), 0);  // not spliced into the shell's list
  run("m9\n");
  EXPECT_EQ(printed, "new \n");
}

TEST_F(ReaderTest, ARunningMacroKeepsItsText) {
  run("macro m1\nprint \"one\"\nendmacro\nprint 0\n");
  int index = -1;
  ASSERT_EQ(fnimna("m1", &index), WD_MACRO);
  const S_HISTORY* before = sh->macros[index].definition;
  // The section is read from inside a call of m1.
  S_FLOWLEVEL saved = sh->levels[1];
  int depth = sh->levelDepth;
  sh->levels[1].kind = FLOW_MACRO_BODY;
  sh->levels[1].macro = &sh->macros[index];
  sh->levelDepth = 1;
  int r = section("m1", "macro m1\nprint \"two\"\nendmacro\n", [] { return rdMacro(); });
  sh->levels[1] = saved;
  sh->levelDepth = depth;
  EXPECT_EQ(r, 0);
  EXPECT_EQ(reported, " Error> [3586] while reading line 0 from file  STRING\n");
  EXPECT_EQ(sh->macros[index].definition, before);
  run("m1\n");
  EXPECT_EQ(printed, "one \n");
}

TEST_F(ReaderTest, ProfilesAreFoundInTheInstallation) {
  ASSERT_EQ(mkdir((home + "/lib").c_str(), 0700), 0);
  file("lib/small.prf", "Length: 1\nCons A ..\n A 5\n*\n");
  setString("s_vekhome", home + "/lib");
  run("read profile \"small\"\n");
  EXPECT_EQ(reported, " Info> 1 * 1 profile matrix `small' loaded from small\n");
  const S_VAPF* p = profile("small");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->mx, nullptr);
  EXPECT_EQ(cell(p, 0, 0), 5);
}

TEST_F(ReaderTest, ModelsAreNotFound) {
  // A model folder that cannot be listed fails the read; a folder without
  // model files reads none.
  setString("s_vekhome", home + "/missing/");
  run("read model system\n");
  EXPECT_NE(reported.find("can not read models from " + home + "/missing/"), std::string::npos) << reported;
  setString("s_vekhome", home + "/");
  run("read model system\n");
  EXPECT_EQ(reported.find("can not read models"), std::string::npos) << reported;
}

TEST(HtmlSwap, BracketsSwapBothWays) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"<b>[x]</b>", "[b]<x>[/b]"},
      {"plain text", "plain text"},
      {"", ""},
      {"<<[]>>", "[[<>]]"},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(html_scramble(&s[0]), 1);
    EXPECT_EQ(s, c.out) << c.in;
    EXPECT_EQ(html_unscramble(&s[0]), 1);
    EXPECT_EQ(s, c.in);
  }
  EXPECT_EQ(html_scramble(nullptr), 0);
  EXPECT_EQ(html_unscramble(nullptr), 0);
}

}  // namespace rdmatrix_test
