// Srmsd and Cad through the command loop on two copies of 1ubi: the
// deviation after superposition, the molecule matrices, the relative
// displacement error, the tether deviation without tethers, and the
// message paths of both functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/functions/objects/valuefixture.h"

namespace fsrmsd_test {

using testscript::Script;

class SrmsdTest : public valuefixture::ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    if (HasFatalFailure()) return;
    readUbiquitin();
    readUbiquitin();
  }
};

TEST_F(SrmsdTest, DeviationAfterSuperposition) {
  EXPECT_NEAR(real("Srmsd(a_1ubi.a/*/ca a_1ubi.a/*/ca)"), 0, 1e-6);
  EXPECT_EQ(integer("i_out"), 76);
  EXPECT_NEAR(settingReal("r_out", -1), 0, 1e-6);
  // A rigid move of the copy changes nothing after superposition, but the
  // displacement error sees it: 100 (1 - s / (d + s)) for a shift d.
  run("translate a_1ubi_1. {3. 0. 0.}\n");
  EXPECT_NEAR(real("Srmsd(a_1ubi.a/*/ca a_1ubi_1.a/*/ca)"), 0, 1e-3);
  EXPECT_EQ(integer("i_out"), 76);
  const auto p = rows("Xyz(a_1ubi.a/1/ca)"), q = rows("Xyz(a_1ubi_1.a/1/ca)");
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(q.size(), 1u);
  const double d = std::sqrt(std::pow(p[0][0] - q[0][0], 2) + std::pow(p[0][1] - q[0][1], 2) +
                             std::pow(p[0][2] - q[0][2], 2));
  EXPECT_GT(d, 1);
  EXPECT_NEAR(real("Srmsd(a_1ubi.a/*/ca a_1ubi_1.a/*/ca 1.)"), 100 * (1 - 1 / (d + 1)), 1e-3);
  EXPECT_NEAR(real("Srmsd(a_1ubi.a/*/ca a_1ubi.a/*/ca 1.)"), 0, 1e-9);
  // A single pair of atoms.
  EXPECT_NEAR(real("Srmsd(a_1ubi.a/1/ca a_1ubi_1.a/1/ca 2.)"), 100 * (1 - 2 / (d + 2)), 1e-3);
}

TEST_F(SrmsdTest, MoleculeMatrices) {
  // Residues pair by number, atoms by name: the copy against itself is 0;
  // chain A against the waters pairs nothing: 999.
  const auto m = rows("Srmsd(a_1ubi.a,wa a_1ubi_1.a matrix)");
  ASSERT_EQ(m.size(), 2u);
  ASSERT_EQ(m[0].size(), 1u);
  EXPECT_NEAR(m[0][0], 0, 1e-6);
  EXPECT_EQ(m[1][0], 999);
  const auto weighted = rows("Srmsd(a_1ubi.a,wa a_1ubi_1.a weight matrix)");
  ASSERT_EQ(weighted.size(), 2u);
  EXPECT_NEAR(weighted[0][0], 0, 1e-6);
  EXPECT_EQ(weighted[1][0], 999);
}

TEST_F(SrmsdTest, TetherDeviationWithoutTethers) {
  setLogical("l_warn", 1);
  run("r_got = Srmsd(a_1ubi.a/*)\n");
  EXPECT_NE(reported.find("[1669] no tethers found. Syntax: "), std::string::npos) << reported;
  EXPECT_EQ(settingReal("r_got", -1), 0);
  EXPECT_EQ(settingReal("r_2out", -1), 0);
  EXPECT_EQ(integer("i_out"), 0);
  run("r_got = Srmsd(a_1ubi.a/* selftether)\n");
  EXPECT_NE(reported.find("[1669] no selftethers found."), std::string::npos) << reported;
  // Without l_warn the same quietly.
  setLogical("l_warn", 0);
  EXPECT_EQ(real("Srmsd(a_1ubi.a/*)"), 0);
}

TEST_F(SrmsdTest, Messages) {
  const Script scripts[] = {
      {"print Srmsd(a_1ubi.a/*/ca a_1ubi.a/*/ca 0.05)\n", "",
       "[1670] the distance scale parameter is small or negative, must be from 1 to 10 A. Syntax: \n"},
      {"print Srmsd(a_1ubi.a/zz a_1ubi.a/*/ca 1.)\n", "",
       "[1671] no atom pairs found, either one or both selections are empty."},
      {"print Srmsd(\"x\")\n", "", "[1672] wrong arguments in function Srmsd. Syntax: \n  Srmsd(<as>)=>r_tzRmsd"},
      {"print Srmsd(a_1ubi. a_1ubi. \"x\")\n", "", "[1672] wrong arguments in function Srmsd."},
      {"print Cad(a_1ubi.a/1:10 a_1ubi_1.a/1:10/ca,c)\n", "", "[1441] Cad(): different number of atoms: 78 vs 20"},
      {"print Cad(\"x\")\n", "", "[1442] wrong arguments in function Cad.  Syntax:\n  Cad( <ms_1> <ms_2>"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SrmsdTest, CadOfEqualStructuresIsZero) {
  EXPECT_NEAR(real("Cad(a_1ubi.a a_1ubi_1.a)"), 0, 1e-6);
  EXPECT_NEAR(settingReal("r_out", -1), 0, 1e-6);
}

// Residues paired through the alignment linked to both chains; the
// second half of the copy moved by 2 A along each axis.
TEST_F(SrmsdTest, CadOfPseudoSideChains) {
  run("make sequence a_1ubi.a\nmake sequence a_1ubi_1.a\nalign 1ubi_a 1ubi_1_a name=\"p\"\n"
      "link a_1ubi.a p\nlink a_1ubi_1.a p\n");
  ASSERT_EQ(reported, "");
  EXPECT_NEAR(real("Cad(a_1ubi.a a_1ubi_1.a alignment)"), 0, 1e-9);
  EXPECT_NEAR(real("Cad(a_1ubi.a a_1ubi_1.a distance)"), 0, 1e-9);
  // M_out holds the pairs of 76 residues and a leading zero row.
  EXPECT_NEAR(real("Cad(a_1ubi.a a_1ubi_1.a alignment)"), 0, 1e-9);
  EXPECT_EQ(whole("Nof(M_out)"), 77);  // rows
  run("set a_1ubi_1.a/40:76 Xyz(a_1ubi_1.a/40:76) + 2.\n");
  ASSERT_EQ(reported, "");
  const double moved = real("Cad(a_1ubi.a a_1ubi_1.a alignment)");
  EXPECT_GT(moved, 1);
  EXPECT_LE(moved, 100);
  EXPECT_GT(real("Cad(a_1ubi.a a_1ubi_1.a distance)"), 0);
  // Every pair in contact in both (r1 beyond all distances), and none.
  EXPECT_EQ(real("Cad(a_1ubi.a a_1ubi_1.a distance 100. 200.)"), 0);
  EXPECT_EQ(real("Cad(a_1ubi.a a_1ubi_1.a new 0.5 1.)"), 0);
  // The four-selection forms compare the first and the third.
  EXPECT_NEAR(real("Cad(a_1ubi.a a_1ubi.a a_1ubi_1.a a_1ubi_1.a alignment)"), moved, 1e-9);
  const Script scripts[] = {
      {"print Cad(a_*.a a_1ubi_1.a alignment)\n", "", "[1431] 1st selection must be contained in one object"},
      {"print Cad(a_1ubi.a a_*.a new)\n", "", "[1423] Cad(): 2nd selection must be contained in one object"},
      {"print Cad(a_1ubi.* a_1ubi_1.a alignment)\n", "", "[1433] no alignment linked to a_1ubi.wa"},
      {"print Cad(a_1ubi.* a_1ubi_1.a distance)\n", "", "[1424] Cad(): no alignment linked to a_1ubi.wa"},
  };
  CHECK_SCRIPTS(scripts);
}

// Two copies of a four-atom ligand, the second turned by 90 degrees about
// z (to the precision of the coordinates) and moved.
const char* const kTwoLigands =
    "HETATM    1  C1  LIG A   1       0.000   0.000   0.000  1.00  0.00           C\n"
    "HETATM    2  C2  LIG A   1       1.520   0.000   0.000  1.00  0.00           C\n"
    "HETATM    3  O1  LIG A   1       2.030   1.350   0.000  1.00  0.00           O\n"
    "HETATM    4  N1  LIG A   1      -0.500  -1.380   0.100  1.00  0.00           N\n"
    "TER\n"
    "HETATM    5  C1  LIG B   1      10.000   0.000   0.000  1.00  0.00           C\n"
    "HETATM    6  C2  LIG B   1      10.000   1.520   0.000  1.00  0.00           C\n"
    "HETATM    7  O1  LIG B   1       8.650   2.030   0.000  1.00  0.00           O\n"
    "HETATM    8  N1  LIG B   1      11.380  -0.500   0.100  1.00  0.00           N\n"
    "END\n";

TEST_F(SrmsdTest, ChemicalSuperpositions) {
  testshell::writeFile(home + "/lig2.pdb", kTwoLigands);
  run(("read pdb \"" + home + "/lig2.pdb\" mute\n").c_str());
  ASSERT_EQ(reported, "");
  const auto m = rows("Srmsd(a_lig2.alig a_lig2.alig,blig chemical matrix)");
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(m[0].size(), 2u);
  EXPECT_NEAR(m[0][0], 0, 1e-6);
  EXPECT_NEAR(m[0][1], 0, 1e-2);
  EXPECT_NEAR(settingReal("r_out", -1), 0, 1e-6);
  EXPECT_NEAR(real("Srmsd(a_lig2.alig a_lig2.blig chemical)"), 0, 1e-2);
  EXPECT_EQ(integer("i_out"), 4);
  // Restricted to a subset of the pairs.
  EXPECT_NEAR(real("Srmsd(a_lig2.alig a_lig2.blig a_lig2.blig chemical)"), 0, 1e-2);
  EXPECT_EQ(integer("i_out"), 4);
  // One value per chemical of the array.
  run("X = Chemical(a_lig2.blig)\n");
  EXPECT_EQ(reals("Srmsd(X a_lig2.alig)").size(), 1u);
  EXPECT_EQ(reals("Srmsd(X a_lig2.alig pharmacophore)").size(), 1u);
  run("print Srmsd(a_lig2.zz a_lig2.alig chemical matrix)\n");
  EXPECT_NE(reported.find("Empty selection"), std::string::npos) << reported;
}

}  // namespace fsrmsd_test
