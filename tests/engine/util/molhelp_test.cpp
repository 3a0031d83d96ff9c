// Tests of the sequence, alignment and atom helpers: the element table of
// charges, valences and electronegativities, sequences fitted to residues,
// variable selection bits only added, and centres of empty selections.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/objects/objtree.h"
#include "engine/objects/restype.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/util/molhelp.h"
#include "tests/engine/testshell.h"

namespace molhelp_test {

TEST(MolHelp, ElementTable) {
  struct {
    const char* code;
    double qLow, qHigh, vLow, vHigh, en;
    int result;
  } cases[] = {
      {"c", 0, 0, 4, 4, 2.55, 1},     {"ca", 0, 0, 4, 4, 2.55, 1},   {"n1", -1, 1, 3, 5, 3.04, 1},
      {"Br", -1, 0, 1, 1, 2.96, 1},   {"Fe2", 2, 3, 2, 3, 1.83, 1},  {"Ca", 2, 2, 2, 2, 1.0, 1},
      {"Ne", 0, 0, 0, 0, 0, 1},       {"Cx", 0, 0, 0, 0, -7, 0},     {"Xx", 0, 0, 0, 0, -7, -1},
      {"b", 0, 0, 0, 0, -7, -1},
  };
  for (const auto& c : cases) {
    S_ATCD_ code{};
    std::strcpy(code.name, c.code);
    double lo = 9, hi = 9, vlo = 9, vhi = 9, en = -7;
    legalAtomCharge(nullptr, &code, &lo, &hi);
    EXPECT_EQ(legalAtomValency(nullptr, &code, &vlo, &vhi, &en), c.result) << c.code;
    EXPECT_DOUBLE_EQ(lo, c.qLow) << c.code;
    EXPECT_DOUBLE_EQ(hi, c.qHigh) << c.code;
    EXPECT_DOUBLE_EQ(vlo, c.vLow) << c.code;
    EXPECT_DOUBLE_EQ(vhi, c.vHigh) << c.code;
    EXPECT_DOUBLE_EQ(en, c.en) << c.code;
  }
  // An atom's own code is used instead of the argument.
  S_ATCD_ own{}, other{};
  std::strcpy(own.name, "o");
  std::strcpy(other.name, "Zn");
  S_AT atom{};
  atom.code = &own;
  double lo, hi;
  legalAtomCharge(&atom, &other, &lo, &hi);
  EXPECT_DOUBLE_EQ(lo, -2);
}

TEST(MolHelp, SequenceFitsTheLetteredResidues) {
  S_RETY ala{}, gly{}, hoh{}, ser{};
  ala.code = 'A';
  gly.code = 'G';
  ser.code = 'S';
  hoh.code = 'X';
  hoh.classIndex = 11;
  S_RE r[4] = {};
  S_ML ml{};
  ml.firstRes = &r[0];
  r[0].rety = &ala;
  r[1].rety = &gly;
  r[2].rety = &hoh;
  r[0].next = &r[1];
  r[1].next = &r[2];
  S_VASE s{};
  char ag[] = "AG";
  s.se = ag;
  s.length = 2;
  EXPECT_TRUE(seqFit(&s, &ml));
  r[2].next = &r[3];
  r[3].rety = &ser;
  EXPECT_FALSE(seqFit(&s, &ml));
  char agsx[] = "AGSX";
  s.se = agsx;
  s.length = 4;
  EXPECT_FALSE(seqFit(&s, &ml));
  S_VASE* members[] = {&s};
  S_VAAL al{};
  al.se = members;
  al.nseq = 1;
  EXPECT_EQ(isFromAli(&s, &al), 1);
  S_VASE other{};
  EXPECT_EQ(isFromAli(&other, &al), 0);
}

TEST(MolHelp, VariableBitsAreOnlyAdded) {
  S_VK from{}, to{};
  from.tMask = 1u << 3;
  from.bMask = 1u << 3;
  to.aMask = 1u << 7;
  cpvasl(&from, &to, 3, 7);
  EXPECT_EQ(to.tMask, 1u << 7);
  EXPECT_EQ(to.aMask, 1u << 7);
  EXPECT_EQ(to.bMask, 1u << 7);
  cpvasl(&to, &from, 5, 3);
  EXPECT_EQ(from.tMask, 1u << 3);
}

class MolHelpShellTest : public testshell::ShellTest {};

TEST_F(MolHelpShellTest, CentreOfNothingIsTheOrigin) {
  double x = 1, y = 1, z = 1;
  EXPECT_EQ(clslct(4, nullptr, &x, &y, &z), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 0);
  int added = 0;
  EXPECT_EQ(linkMol2Alignment(4, nullptr, &added), 1);
  EXPECT_EQ(added, 0);
}

}  // namespace molhelp_test
