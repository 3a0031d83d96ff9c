// Tests of the pmf form of the set command: the tables it makes (types,
// profiles, range), the syntax and refusals, the report and the deletion
// of van der Waals types.
#include "engine/objects/pmfset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/pmf.h"
#include "engine/objects/objtree.h"
#include "engine/shell/vkshell.h"
#include "tests/engine/objects/setscript.h"

namespace pmf_test {

class PmfSetTest : public setscript::SetScriptTest {
protected:
  void TearDown() override {
    if (sh) {
      freePmf();
      for (int k = 0; sh->atomCodes && k < VK_ATOM_CODES; k++) sh->atomCodes[k].pmfType = 0;
    }
    SetScriptTest::TearDown();
  }
};

// The listed codes get types 1, 2, ...; the diagonal profiles fall from
// the energy to 0 over the points; every other row is zero.
TEST_F(PmfSetTest, TablesOfDiagonalProfiles) {
  struct Case {
    const char* command;
    std::vector<int> codes;
    int points;
    double step;
    double energy;
    int exponent;
    std::vector<double> diagonal;  // empty: energy ((n - p - 1) / (n - 1))^exponent
  };
  const Case cases[] = {
      {"set pmf {5,6,7} function=1", {5, 6, 7}, 4, 8.0 / 3, -10, 1, {-10, -20.0 / 3, -10.0 / 3, 0}},
      {"set pmf {5,6} function=2 number=3 energy=6. margin=4.", {5, 6}, 3, 2, 6, 2, {6, 1.5, 0}},
      // Exponent 0: 30 points, all at the energy (0^0 is 1).
      {"set pmf {9} function=0", {9}, 30, 8.0 / 29, -10, 0, std::vector<double>(30, -10)},
      // The default exponent 2 takes 24 points; exponent 3 takes 36.
      {"set pmf {9,12}", {9, 12}, 24, 8.0 / 23, -10, 2, {}},
      {"set pmf {12} function=3 energy=-2.", {12}, 36, 8.0 / 35, -2, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    sh->atomCodes[20].pmfType = 4;  // as a read table left it
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(reported, "");
    const int t = static_cast<int>(c.codes.size()) + 1;
    ASSERT_NE(sh->pmf, nullptr);
    ASSERT_EQ(sh->npmfty, t);
    ASSERT_EQ(sh->npmfpt, c.points - 1);
    EXPECT_EQ(sh->pmfd0, 0);
    EXPECT_NEAR(sh->pmfdd, c.step, 1e-12);
    for (int k = 0; k < VK_ATOM_CODES; k++) {
      int want = 0;
      for (size_t i = 0; i < c.codes.size(); i++)
        if (c.codes[i] == k) want = static_cast<int>(i) + 1;
      EXPECT_EQ(sh->atomCodes[k].pmfType, want) << k;
    }
    for (int i = 0; i < t; i++)
      for (int j = 0; j < t; j++) {
        const float* row = sh->pmf[i + t * j];
        for (int p = 0; p < c.points; p++) {
          double want = 0;
          if (i == j && i > 0)
            want = c.diagonal.empty()
                       ? c.energy * std::pow(static_cast<double>(c.points - p - 1) / (c.points - 1), c.exponent)
                       : c.diagonal[p];
          EXPECT_NEAR(row[p], want, 1e-5) << i << " " << j << " " << p;
        }
      }
  }
}

// The syntax (printed, the command succeeding), the refusals and the
// report; a refused command leaves the table as it was.
TEST_F(PmfSetTest, SyntaxRefusalsAndReport) {
  const char* syntax =
      " Syntax: set pmf <I_vekTypes> [energy=<r_eDepth>(-10.)] [margin=(8.)] [function=(2)] [delete] # only "
      "diagonal i-i. Opt: delete to delete vw for I_types\n";
  const testscript::Script scripts[] = {
      {"set pmf help\n", syntax, nullptr},
      {"set pmf {5} help\n", syntax, nullptr},
      {"set pmf\n", syntax, nullptr},
      {"set pmf {5} append\n", "", " not ready yet"},
      {"set pmf {5} number=1\n", "", "[2570] wrong arguments of  set  command"},
      {"set pmf {5} margin=0.\n", "", "[2570] wrong arguments of  set  command"},
      {"set pmf {5,500}\n", "", "[2570] wrong arguments of  set  command"},
      {"set pmf {-1}\n", "", "[2570] wrong arguments of  set  command"},
      {"set pmf {5} number=2000000000\n", "", "[2570] wrong arguments of  set  command"},
  };
  run("set pmf {7,8} function=1\n");
  ASSERT_EQ(sh->npmfty, 3);
  float** table = sh->pmf;
  for (const testscript::Script& s : scripts) {
    SCOPED_TRACE(s.text);
    run(s.text);
    EXPECT_EQ(printed, s.printed);
    if (s.reported)
      EXPECT_NE(reported.find(s.reported), std::string::npos) << reported;
    else
      EXPECT_EQ(reported, "");
    EXPECT_EQ(sh->pmf, table);
    EXPECT_EQ(sh->npmfty, 3);
    EXPECT_EQ(sh->atomCodes[7].pmfType, 1);
  }
  // The report with l_info; delete clears the first van der Waals type.
  setLogical("l_info", 1);
  sh->atomCodes[6].vdwType = 3;
  sh->atomCodes[6].vdwType2 = 4;
  sh->atomCodes[5].vdwType = 2;
  run("set pmf {6} function=1 energy=-5. margin=6. delete\n");
  EXPECT_EQ(printed,
            " Info> 1 pmf types (6 ..) set to max energy=-5.0 and margin= 6.0 ,function=1 (x^..) . Vw for the "
            "specified types deleted\n");
  EXPECT_EQ(sh->atomCodes[6].vdwType, 0);
  EXPECT_EQ(sh->atomCodes[6].vdwType2, 4);
  EXPECT_EQ(sh->atomCodes[5].vdwType, 2);
  run("set pmf {5,6} function=1\n");
  EXPECT_EQ(printed, " Info> 2 pmf types (5 ..) set to max energy=-10.0 and margin= 8.0 ,function=1 (x^..) . \n");
  EXPECT_EQ(sh->atomCodes[5].vdwType, 2);
}

}  // namespace pmf_test
