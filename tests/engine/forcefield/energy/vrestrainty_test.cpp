// Tests of the variable-restraint type reader on small fixture texts.
#include "engine/forcefield/energy/vrestrainty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/forcefield/energy/covalent.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace vrestrainty_test {

// Feeds the type reader fixture texts in place of the built-in vekrst and collects what it
// reports.
class RstyTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    // Without this reset the fixture text would stay in force for whichever test reads the types
    // next.
    parTextOverride(PT_VEKRST, nullptr);
    ShellOutputTest::TearDown();
  }
  int read(const char* text) {
    parTextOverride(PT_VEKRST, text);
    int r = 0;
    // A null file name selects the built-in text, which the override has just replaced.
    reported = testshell::errorsOf([&] { r = rd_rsty(nullptr, 0); });
    reported += testshell::drain(err);
    return r;
  }
  std::string reported;
};

TEST_F(RstyTest, TypesAndTheirVariables) {
  // The three keywords give the three kinds checked below: rse 0, rs 1 and rsr 2.
  ASSERT_EQ(read("# alanine regions\n"
                 "rs  aa  -1.0 0.5 0.3\n"
                 "va  ala* 1 phi -60 20\n"
                 "va  ala* 1 psi -45 20\n"
                 "rse pc -2.0 0.2 0.1\n"
                 "va  pro 1 omg 0 10\n"
                 "rsr bx 1.0 0.1 0\n"
                 "va  * 1 bca 1.53 0.02\n"),
            1);
  EXPECT_EQ(reported, " Info>    3 multidimensional variable restraint types read from built-in vekrst\n");
  ASSERT_EQ(sh->nrsty, 3);
  const S_RSTY& aa = sh->rsty[0];
  EXPECT_STREQ(aa.name, "aa");
  EXPECT_EQ(aa.kind, 1);
  EXPECT_DOUBLE_EQ(aa.w2, 0.25);
  // The centre is converted from degrees to radians here too, -45 to about -0.785.
  EXPECT_NEAR(aa.vars[1].centre, -45 * M_PI / 180, 1e-12);
  EXPECT_STREQ(aa.vars[1].name, "psi");
  EXPECT_EQ(aa.vars[2].position, 0);  // the end of the type's list
  EXPECT_EQ(sh->rsty[1].kind, 0);
  EXPECT_STREQ(sh->rsty[1].vars[0].pattern, "pro");
  // A bond length stays in Angstrom.
  EXPECT_EQ(sh->rsty[2].kind, 2);
  EXPECT_DOUBLE_EQ(sh->rsty[2].vars[0].centre, 1.53);
  EXPECT_EQ(vknorsty(), 0);
}

TEST_F(RstyTest, ErrorsFreeBothTables) {
  struct Case {
    const char* text;
    const char* reported;
  };
  const Case cases[] = {
      {"rs aa -1 0.5 -0.1\n", "[2373]  bad probability in vrestraint type:\nrs aa -1 0.5 -0.1"},
      {"rs aa -1 0.5 0.1\nva ala 1 phi x 1\n", "[3600] while reading restraint from line 2, file built-in vekrst"},
      {"va ala 1 phi 1 1\n", "[3600] while reading restraint from line 1"},
      {"rs aa -1 0.5\n", "[3600]"},
      // The keyword alone at the end of the file: nothing read past it.
      {"rs", "[3600] while reading restraint from line 1"},
  };
  for (const Case& c : cases) {
    // One line without variables is enough to fill the table, so the null pointers and zero count
    // below come from the failed read, not from an empty start.
    ASSERT_EQ(read("rs ok 1 1 1\n"), 1);
    EXPECT_EQ(read(c.text), 0) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
    EXPECT_EQ(sh->rsty, nullptr);
    EXPECT_EQ(sh->onty, nullptr);
    EXPECT_EQ(sh->nrsty, 0);
  }
}

TEST(DependenceType, RowsGetTheCubicOfTheOneRowMaps) {
  // Two rows of four nodes, the last repeating the first: 0, 1, -1, 0 and 2, 2, 5, 2. Each node
  // has six coefficients, hence 6 * 8.
  float values[2 * 4] = {0, 1, -1, 0, 2, 2, 5, 2};
  float coef[6 * 8] = {};
  S_DETY t{1, 4, 360, values, coef};
  ppqfdety(&t);
  // Row 1, cell 1: from 2 to 5, slopes (5 - 2)/2 and (2 - 2)/2 (period 3).
  const float* c = coef + 6 * (1 * 4 + 1);
  // For a step of 3 with slopes 1.5 and 0 the cubic is -4.5, 6, 1.5, 2, highest power first. It
  // gives 2 at the start of the cell and -4.5 + 6 + 1.5 + 2 = 5 at its end.
  EXPECT_FLOAT_EQ(c[3], 2);
  EXPECT_FLOAT_EQ(c[2], 1.5f);
  EXPECT_FLOAT_EQ(c[0] + c[1] + c[2] + c[3], 5);
  // The last two coefficients serve the derivative, whose linear term is twice c[1], here 12.
  EXPECT_FLOAT_EQ(c[5], 2 * c[1]);
  // A row of four nodes has three cells, so 18 values are compared, all from row 0; row 1 starts
  // four cells in, at coef[24].
  float row[6 * 3];
  rowCubic(values, 4, row);
  for (int k = 0; k < 18; k++) EXPECT_FLOAT_EQ(coef[k], row[k]) << k;
}

}  // namespace vrestrainty_test
