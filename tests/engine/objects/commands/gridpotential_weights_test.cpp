// Tests of set type property through the command loop: the property
// weights of listed atom codes (the rest kept, or cleared with only), of
// every heavy code, of a single code, the show form's record lines, and the
// errors and warnings of bad lists and weight arrays.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/commands/gridpotential.h"
#include "engine/objects/model/objtree.h"
#include "tests/engine/objects/commands/gridpotentialfixture.h"

namespace gridpotential_weights_test {

using gridpotentialfixture::GridMapTest;

class TypePropertyTest : public GridMapTest {
protected:
  static std::string weights(int code) {
    std::string s;
    for (float w : sh->atomCodes[code].prop) s += std::to_string(w).substr(0, 4) + " ";
    return s;
  }
  void fill(int code, float w) {
    for (float& x : sh->atomCodes[code].prop) x = w;
  }
};

TEST_F(TypePropertyTest, ListedCodes) {
  fill(111, 9);
  fill(60, 9);
  setLogical("l_info", 1);
  run("set type property {111,60} {1.5,2.,0.5}\n");
  EXPECT_EQ(weights(111), "1.50 2.00 0.50 9.00 9.00 9.00 9.00 ");
  EXPECT_EQ(weights(60), "1.50 2.00 0.50 9.00 9.00 9.00 9.00 ");
  // Their seventh weights need seven maps, more than the three given.
  EXPECT_EQ(printed,
            " Info> 3 grid map weights for 2 atom types set\n"
            " Info> use option 'only' to set the remaining weights for the specified types to 0.\n");
  run("set type property only {111} {1.5,2.,0.5}\n");
  EXPECT_EQ(weights(111), "1.50 2.00 0.50 0.00 0.00 0.00 0.00 ");
  EXPECT_EQ(n_gp_maps(), 7);  // code 60 still has its seventh weight
  fill(60, 0);
  EXPECT_EQ(n_gp_maps(), 3);
  run("set type property {60} {0.25}\n");
  EXPECT_EQ(printed,
            " Info> 1 grid map weights for 1 atom types set\n"
            " Info> use option 'only' to set the remaining weights for the specified types to 0.\n");
  // Without weights: 1.0 for the first map, only implied.
  fill(121, 9);
  run("set type property {121}\n");
  EXPECT_EQ(weights(121), "1.00 0.00 0.00 0.00 0.00 0.00 0.00 ");
  // A single code is a list of one.
  run("set type property 121 {0.5,0.5}\n");
  EXPECT_EQ(weights(121), "0.50 0.50 0.00 0.00 0.00 0.00 0.00 ");
}

// Weights without a list go to every real code from 50 below the codes
// read; hydrogens, virtual codes and pharmacophore points keep theirs.
TEST_F(TypePropertyTest, HeavyCodes) {
  setLogical("l_info", 1);
  int heavy = 0;
  for (int c = 50; c < sh->natcd; ++c) {
    const S_ATCD_* code = &sh->atomCodes[c];
    if ((code < sh->firstVirtualCode || code > sh->lastVirtualCode) && !(c >= 315 && c <= 320) && c != 322) ++heavy;
  }
  run("set type property {0.75,0.25}\n");
  EXPECT_EQ(printed, " Info> " + std::to_string(heavy) +
                         " heavy atom types set for 'make grid potential \"gp\"'\n Info> 2 grid map weights for " +
                         std::to_string(heavy) + " atom types set\n");
  EXPECT_EQ(weights(111), "0.75 0.25 0.00 0.00 0.00 0.00 0.00 ");
  EXPECT_EQ(weights(1), "0.00 0.00 0.00 0.00 0.00 0.00 0.00 ");
  EXPECT_EQ(weights(310), "0.00 0.00 0.00 0.00 0.00 0.00 0.00 ");
}

TEST_F(TypePropertyTest, ShowRecords) {
  sh->atomCodes[111].prop[1] = 2.5f;
  const S_ATCD_& c = sh->atomCodes[111];
  run("set type property show {111}\n");
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "111 %s [%.1f] vw=%d hb=%d hd=%d en=%d pmft=%d mmff=%d uqcd=%d sf=%.1f prop= 0.0 2.5 0.0 0.0 0.0 0.0 "
                "0.0 \n",
                c.name, double(c.weight), c.vdwType, c.hbondType, c.hydrationType, c.vdwTypeEcepp05, c.pmfType,
                c.mmffType, c.nameNumber, double(c.surface));
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(std::string(c.name), "C3m");
  // list is the same; nothing changes.
  run("set type property list {111} {9.}\n");
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(c.prop[0], 0.0f);
}

TEST_F(TypePropertyTest, Errors) {
  setLogical("l_warn", 1);
  const std::string syntax = "atom type contributions to the \"gp\" property grids. Syntax:\n";
  struct Case {
    const char* line;
    std::string message;
  } cases[] = {
      {"set type property\n", syntax},
      {"set type property only\n", syntax},
      {"set type property {111} {1.,2.,3.,4.,5.,6.,7.,8.}\n",
       "property values rarray should exceed 7 elements. " + syntax},
      {"set type property {111,-2} {1.}\n", " [2624] atom type(s) -2 is illegal. " + syntax},
      {"set type property {0} {1.}\n", "[2624] atom type should be within 1:500 range"},
  };
  for (const Case& c : cases) {
    run(c.line);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.line << reported;
  }
  // A code beyond the codes read cuts the list there; those before it are set.
  run(("set type property {111,60," + std::to_string(sh->natcd) + ",121} {4.}\n").c_str());
  EXPECT_NE(reported.find(" Warning> [2624] atom type(s) " + std::to_string(sh->natcd) +
                          " outside the range. The atom code list truncated to 2 elements\n"),
            std::string::npos)
      << reported;
  EXPECT_EQ(sh->atomCodes[60].prop[0], 4.0f);
  EXPECT_EQ(sh->atomCodes[121].prop[0], 0.0f);
  // A list 5, 0: code 5 set before code 0 fails.
  run("set type property {5,0} {3.}\n");
  EXPECT_EQ(sh->atomCodes[5].prop[0], 3.0f);
}

}  // namespace gridpotential_weights_test
