// All-files in a program with the graphics-object readers: a file with a
// section of every kind the text form writes loads every variable, and
// what the text form writes of them reads back the same; a damaged graphics
// object section names its line and ends the read; a page's script reads
// graphics-object sections of an all-file it may open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/write/showtext.h"  // shAll
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace allfilegrob_test {

// The variables of tests/data/allfile/every.all.
const char* const kNames[] = {"i_n", "r_x", "s_t", "l_f", "I_a", "R_a", "S_a", "M_a",
                              "sq1", "sq2", "aa",  "g1",  "T.a", "T.b", "i_after", "alignMethod"};

class AllFileGrobTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    // The alignment's score line needs the comparison matrix.
    run("read comp_matrix\n");
    setLogical("l_info", 0);
  }
  // Every variable of kNames in the text form, one after the other.
  std::string textForm() {
    std::string all;
    for (const char* name : kNames) {
      int type = 0, index = -1;
      void* record = fnimnaValue(name, &type);
      if (fnimna(name, &index) == WD_GROB) record = &sh->vagrob[index], type = WD_GROB;
      EXPECT_NE(record, nullptr) << name;
      if (record) all += shown([&] { return shAll(record, type, 0); });
    }
    return all;
  }
  std::string psi() {
    run("show v_/2/psi\n");
    size_t at = printed.find("va psi");
    return at == std::string::npos ? "" : printed.substr(at, printed.find('\n', at) - at);
  }
};

TEST_F(AllFileGrobTest, EveryKindOfSectionLoadsAndReadsBack) {
  const std::string every = testsource::sourceDir() + "/tests/data/allfile/every.all";
  ASSERT_FALSE(testshell::readFile(every).empty()) << every;
  run("build string \"se ala gly\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  run(("read all \"" + every + "\"\n").c_str());
  EXPECT_EQ(reported, "");
  run("print i_n r_x s_t l_f I_a R_a S_a T.a T.b i_after\nprint M_a\nprint alignMethod\n");
  EXPECT_EQ(printed, "5 2.5 hello there yes 1 2 3 1.5 -2. one two 7 8 x y 9 \n1. 2. \n3. 4. \nH-align \n") << printed;
  EXPECT_NE(psi().find("-60.0000000"), std::string::npos) << psi();
  int index = -1;
  ASSERT_EQ(fnimna("g1", &index), WD_GROB);
  const S_VAGROB& g = sh->vagrob[index];
  EXPECT_EQ(g.npoints, 4);
  EXPECT_EQ(g.ntr, 2);
  EXPECT_EQ(std::vector<int>(g.tr, g.tr + 6), (std::vector<int>{0, 1, 2, 0, 1, 3}));
  EXPECT_FLOAT_EQ(g.points[3 * 3 + 2], 1);
  ASSERT_EQ(fnimna("aa", &index), WD_ALIGNMENT);
  EXPECT_EQ(sh->vaal[index].nseq, 2);

  // The text form of all of them, read back over a fresh set, is written
  // again as it was.
  const std::string before = textForm();
  testshell::writeFile(home + "/again.all", before);
  run("delete aa\ndelete sq1\ndelete sq2\ndelete g1\ndelete I_a\ndelete S_a\ndelete M_a\ndelete T\n");
  run("read all \"again.all\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(textForm(), before);
}

TEST_F(AllFileGrobTest, DamagedGrobSectionNamesItsLineAndEndsTheRead) {
  const struct {
    const char* section;
    const char* reported;
  } cases[] = {
      // A segment to a point that is not there, on the section's fifth line.
      {"#>g g\n1 0 0 0\n2 1 0 0\n3 0 1 0\n1 2 3\n1 9\n", "[3595] while reading line 5 from file  "},
      // A line of six numbers is no element of the form.
      {"#>g g\n1 0 0 0\n2 1 0 0 7 7\n", "[3595] while reading line 2 from file  "},
      {"#>g g\n# nothing\n", "[3596] Sorry, but the stuff in file  "},
  };
  for (const auto& c : cases) {
    run("delete i_one\n");
    testshell::writeFile(home + "/bad.all", std::string("#>i i_one\n 1\n") + c.section + "#>i i_three\n 3\n");
    run("read all \"bad.all\"\n");
    EXPECT_NE(reported.find(std::string(c.reported) + "bad.all"), std::string::npos)
        << c.section << reported;
    EXPECT_EQ(integer("i_one"), 1) << c.section;
    EXPECT_EQ(fnimna("g", nullptr), WD_UNKNOWN) << c.section;
    EXPECT_EQ(fnimna("i_three", nullptr), WD_UNKNOWN) << c.section;
  }
}

// The section is the input already: no file named after it is judged by
// the page gate or looked at.
TEST_F(AllFileGrobTest, PageReadsGrobSectionsOfAFileItMayOpen) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string inside = std::string(pagePrivateDir()) + "g.all";
  testshell::writeFile(inside, "#>g g2\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n#>i i_two\n 2\n");
  testshell::writeFile(home + "/def", "not a graphics object\n");
  run(("read all \"" + inside + "\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  int index = -1;
  ASSERT_EQ(fnimna("g2", &index), WD_GROB);
  EXPECT_EQ(sh->vagrob[index].ntr, 1);
  EXPECT_EQ(integer("i_two"), 2);
  pageRemovePrivateDir();
}

}  // namespace allfilegrob_test
