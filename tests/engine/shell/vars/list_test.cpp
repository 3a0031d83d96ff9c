// Tests of the list command through the command loop: class headers and
// the lines of each class, table columns only with full, settings only
// with system, single names, patterns, objects and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/list.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace list_test {

using testscript::Script;
using testscript::ScriptTest;

// Fixture that turns off info and warning messages, so what a script prints is the listing itself.
class ListTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check
    // setLogical would run on a shell that may not have been set up.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
};

// The scripts of a test share one shell, so s_t, made once here, shows up in the second listing
// too. Lines are sorted by name: i_b is assigned before i_a but listed after it. The class headers
// keep a fixed order whatever the order of the words, with strings before logicals in both of the
// first two scripts.
TEST_F(ListTest, ClassesAndLines) {
  // Control characters are shown escaped.
  sh->vast[variable("s_t", WD_STRING)].vu = msncpy("a\tb", -1);
  // An array line shows the index range and the first element only, and the dots follow even when
  // there is no second element, as for R_x with its single 2.5.
  const Script scripts[] = {
      // The integers, reals and logicals headers come also without lines.
      {"list integer real logical string\n",
       "--------------- integers --------------\n---------------- reals ----------------\n"
       "--------------- strings ---------------\n  s_t              \"a\\tb\"\n"
       "--------------- logicals --------------\n",
       nullptr},
      {"i_b = -1\ni_a = 3\nr_x = 1.5\nl_q = yes\nlist integer real string logical\n",
       "--------------- integers --------------\n  i_a              3\n  i_b              -1\n"
       "---------------- reals ----------------\n  r_x              1.500000\n"
       "--------------- strings ---------------\n  s_t              \"a\\tb\"\n"
       "--------------- logicals --------------\n  l_q              yes\n",
       nullptr},
      {"I_x = {4, 5}\nR_x = {2.5}\nS_x = {\"x y\", \"z\"}\nlist iarray rarray sarray\n",
       "--------------- iarrays ---------------\n  I_x[1:2] \t{ 4, ... } \n"
       "--------------- rarrays ---------------\n  R_x[1:1] \t{ 2.500000, ... } \n"
       "--------------- sarrays ---------------\n  S_x[1:2] \t{\"x y\",... } \n",
       nullptr},
      {"macro mm i_p r_q\nendmacro\nlist macro\n", "---------------- macros ---------------\n  mm               i_p r_q\n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// The variables are made in code with no data behind them, so the listing has to work from sizes,
// flags and kinds alone. An array of size 0 prints [0] with no braces.
TEST_F(ListTest, EmptyArraysMatricesAndMarks) {
  variable("I_e", WD_IARRAY);
  variable("R_e", WD_RARRAY);
  int m = variable("M_m", WD_MATRIX);
  // Only the dimensions are set and no elements are allocated, which is enough for M_m[3,4].
  sh->vamt[m].rows = 3;
  sh->vamt[m].cols = 4;
  // The selection flag is what puts the plus sign at the end of the matrix line.
  sh->vamt[m].flags |= VA_SELECTED;
  int p = variable("P_p", WD_PARRAY);
  // The parray has no items, so the word after its size can come only from itemKind.
  sh->vaptay[p].itemKind = 23;
  const Script scripts[] = {
      {"list iarray rarray matrix parray\n",
       "--------------- iarrays ---------------\n  I_e[0] \n--------------- rarrays ---------------\n  R_e[0] \n"
       "--------------- matrices --------------\n  M_m[3,4] +\n--------------- parrays ---------------\n"
       "  P_p[0]  date\n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Off a terminal the width is 80: texts are cut at 56 characters.
TEST_F(ListTest, LongTextsAreCut) {
  std::string text(60, 'a');
  std::string script = "s_long = \"" + text + "\"\nlist string\n";
  // The 60 letters exceed the limit of 56, so 54 of them are kept and the two dots fill the rest:
  // 54 + 2 = 56. The quotes are not counted.
  std::string expected = "--------------- strings ---------------\n  s_long           \"" + std::string(54, 'a') + "..\"\n";
  // Script takes plain character pointers, so the strings above must outlive the array.
  const Script scripts[] = {{script.c_str(), expected.c_str(), nullptr}};
  CHECK_SCRIPTS(scripts);
}

// A column is an ordinary array variable named after its table, T_t.c here. A plain class listing
// leaves it out, and full adds it in name order after I_free. The table's own line takes its
// numbers from nCol and nRow: 1 arrays[2].
TEST_F(ListTest, TableColumnsOnlyWithFull) {
  int t = variable("T_t", WD_TABLE);
  sh->vatb[t].nRow = 2;
  sh->vatb[t].nCol = 1;
  variable("T_t.c", WD_IARRAY);
  variable("I_free", WD_IARRAY);
  const Script scripts[] = {
      {"list iarray\n", "--------------- iarrays ---------------\n  I_free[0] \n", nullptr},
      {"list iarray full\n", "--------------- iarrays ---------------\n  I_free[0] \n  T_t.c[0] \n", nullptr},
      {"list table\n", "---------------- tables ---------------\n  T_t               0 headers, 1 arrays[2] <*** the current \n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ListTest, SettingsOnlyWithSystem) {
  const Script scripts[] = {
      {"list preference\n", "", nullptr},
      {"minimizeMethod = \"newton\"\nlist system preference\n", "", nullptr},
  };
  run(scripts[0].text);
  // Without the word system not even the class header is printed.
  EXPECT_EQ(printed, "");
  run(scripts[1].text);
  // Searching for single lines, instead of comparing the whole text, keeps the test independent of
  // whatever other settings are listed.
  EXPECT_NE(printed.find("------------- preferences -------------\n"), std::string::npos);
  EXPECT_NE(printed.find("  minimizeMethod   = \"newton\"\n"), std::string::npos) << printed;
}

// Variables listed by name come without class headers. With find, headers return, but only for
// classes that have a match, unlike a listing by class. The order of the scripts matters: the last
// one expects the I_lookup that the second one made.
TEST_F(ListTest, NamesPatternsAndRefusals) {
  const Script scripts[] = {
      {"i_a = 3\ns_u = \"v\"\nlist i_a s_u\n", "  i_a              3\n  s_u              \"v\"\n", nullptr},
      // find: the word anywhere in the name, in any letter case.
      {"I_lookup = {1}\ni_LOOKup2 = 2\nlist find kup\n",
       "--------------- integers --------------\n  i_LOOKup2        2\n"
       "--------------- iarrays ---------------\n  I_lookup[1:1] \t{ 1, ... } \n",
       nullptr},
      {"list nosuch\n", "", "word  \"nosuch\"  not found"},
      {"list 5\n", "", "[1856] wrong argument  in 'list 5'"},
      {"list movie\n", "", "no video support."},
      {"list stdout\n",
       " .. VEK binary content. Pipe it further or redirect it to an .vkb file\n  I_lookup[1:1] \t{ 1, ... } \n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ListTest, Objects) {
  using seltree::Mol;
  using seltree::Res;
  // The water molecule is counted apart from the rest: x has two molecules and three residues, but
  // its line says Mol: 1, Res: 2 and Wat: 1.
  S_OB* x = seltree::addObject("x", 1, {Mol{"a", {Res{"ala", 1, {"n"}}, Res{"gly", 2, {"n"}}}},
                                        Mol{"w", {Res{"hoh", 100, {"o"}}}}});
  // The resolution and the file name appear only in the line of x; y is given neither and its line
  // ends without them.
  x->resolution = 1.5f;
  std::strcpy(x->sourceFile, "x.pdb");
  // The object added last is the current one, so y carries the mark.
  seltree::addObject("y", 3, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  const char* lineX = "   1  a_x.  Type: X-Ray     Mol: 1     Res: 2     Wat: 1     Resol: 1.50    'x.pdb'\n";
  const char* lineY = "   2  a_y.  Type: Model     Mol: 1     Res: 1      <*** the current object\n";
  std::string both = std::string("--------------- objects  --------------\n") + lineX + lineY;
  // An object selection keeps the class header but drops the lines of the other objects. A
  // selection that goes down to a molecule, a_x.a, is refused.
  std::string onlyX = std::string("--------------- objects  --------------\n") + lineX;
  const Script scripts[] = {
      {"list object\n", both.c_str(), nullptr},
      {"list a_x.\n", onlyX.c_str(), nullptr},
      {"list a_x.a\n", "", "[1874] wrong LEVEL of selection"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace list_test
