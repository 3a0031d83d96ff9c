// Angle and Torsion through the command loop: the backbone angles and the
// phi and psi torsions of 1ubi against gemmi, points and vectors, the
// chain order of three atoms, the bond-angle table and the smallest angles
// per residue, the values and torsion variables of a built peptide, and
// the messages of wrong selections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/functions/objects/valuefixture.h"

namespace fangle_test {

using testscript::Script;

// gemmi's N-CA-C angle, phi and psi of residues 2 to 75 of the committed
// 1ubi, three numbers a line; empty when gemmi cannot be run.
std::vector<double> gemmiBackbone(const std::string& home) {
  const std::string script = home + "/backbone.py";
  testshell::writeFile(script,
                       "import sys, math, gemmi\n"
                       "ch = gemmi.read_structure(sys.argv[1])[0]['A']\n"
                       "r = {x.seqid.num: x for x in ch}\n"
                       "d = lambda v: math.degrees(v)\n"
                       "for i in range(2, 76):\n"
                       "    a, b, c = r[i - 1], r[i], r[i + 1]\n"
                       "    p = lambda x, n: x[n][0].pos\n"
                       "    print(d(gemmi.calculate_angle(p(b,'N'), p(b,'CA'), p(b,'C'))),\n"
                       "          d(gemmi.calculate_dihedral(p(a,'C'), p(b,'N'), p(b,'CA'), p(b,'C'))),\n"
                       "          d(gemmi.calculate_dihedral(p(b,'N'), p(b,'CA'), p(b,'C'), p(c,'N'))))\n");
  const std::string command =
      "/usr/bin/python3 " + script + " " + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb";
  FILE* p = popen(command.c_str(), "r");
  std::vector<double> values;
  if (!p) return values;
  double v;
  while (std::fscanf(p, "%lf", &v) == 1) values.push_back(v);
  if (pclose(p) != 0) values.clear();
  return values;
}

class AngleTest : public valuefixture::ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    if (HasFatalFailure()) return;
    readUbiquitin();
  }
};

TEST_F(AngleTest, BackboneMatchesGemmi) {
  const std::vector<double> want = gemmiBackbone(home);
  ASSERT_EQ(want.size(), 74u * 3) << "gemmi for /usr/bin/python3 (python3-gemmi)";
  for (int i = 2; i <= 75; i++) {
    const std::string r = "a_1ubi.a/" + std::to_string(i);
    const std::string before = "a_1ubi.a/" + std::to_string(i - 1), after = "a_1ubi.a/" + std::to_string(i + 1);
    const double* g = &want[3 * (i - 2)];
    EXPECT_NEAR(real("Angle(" + r + "/n " + r + "/ca " + r + "/c)"), g[0], 1e-3) << i;
    // The three atoms as one selection are ordered along their bonds.
    EXPECT_NEAR(real("Angle(" + r + "/c,n,ca)"), g[0], 1e-3) << i;
    // Four atoms of one selection, ordered along their bonds, and four
    // selections in the order given.
    EXPECT_NEAR(real("Torsion(" + before + "/c | " + r + "/n,ca,c)"), g[1], 1e-3) << i;
    EXPECT_NEAR(real("Torsion(" + r + "/n " + r + "/ca " + r + "/c " + after + "/n)"), g[2], 1e-3) << i;
  }
}

TEST_F(AngleTest, PointsAndVectors) {
  const struct {
    const char* expr;
    double want;
  } cases[] = {
      {"Angle({1. 0. 0.} {0. 1. 0.})", 90},
      {"Angle({1. 1. 0. 0. 0.} {0. 0. 0. 0. 2.})", 90},
      {"Angle({1. 0. 0.} {2. 0. 0.})", 0},
      {"Angle({0. 0. 0.} {1. 0. 0.} {2. 0. 0.})", 180},
      {"Angle({1. 0. 0.} {0. 0. 0.} {0. 3. 0.})", 90},
      {"Torsion({2. 0. 0.} {1. 0. 0.} {1. 1. 0.} {0. 1. 0.})", 180},
      {"Torsion({1. 0. 0.} {0. 0. 0.} {0. 1. 0.} {1. 1. 0.})", 0},
      // IUPAC: looking from the second to the third point the first turns
      // clockwise onto the fourth for a positive angle.
      {"Torsion({1. 0. 1.} {0. 0. 1.} {0. 1. 1.} {0. 1. 0.})", 90},
      {"Torsion({0. 1. 0.} {0. 1. 1.} {0. 0. 1.} {1. 0. 1.})", 90},
      {"Torsion({1. 0. 1.} {0. 0. 1.} {0. 1. 1.} {0. 1. 2.})", -90},
  };
  for (const auto& c : cases) EXPECT_NEAR(real(c.expr), c.want, 1e-9) << c.expr;
  // A and C on the same side of B: about 0, not exactly.
  const double same = real("Angle({2. 0. 0.} {0. 0. 0.} {1. 0. 0.})");
  EXPECT_LT(same, 1e-5);
}

TEST_F(AngleTest, ThreeAtomsWithoutAChain) {
  // N of residue 1, CA of residue 2 and O of residue 3 are not bonded: the
  // largest angle of their triangle.
  const double a = real("Angle(a_1ubi.a/1/n a_1ubi.a/2/ca a_1ubi.a/3/o)");
  const double b = real("Angle(a_1ubi.a/2/ca a_1ubi.a/3/o a_1ubi.a/1/n)");
  const double c = real("Angle(a_1ubi.a/3/o a_1ubi.a/1/n a_1ubi.a/2/ca)");
  EXPECT_NEAR(a + b + c, 180, 1e-9);
  EXPECT_NEAR(real("Angle(a_1ubi.a/1/n | a_1ubi.a/2/ca | a_1ubi.a/3/o)"), std::fmax(a, std::fmax(b, c)), 1e-9);
}

TEST_F(AngleTest, TableAndSmallestAngles) {
  run("t = Angle(a_1ubi.a/2/ca table)\n");
  EXPECT_EQ(reported, "");
  int type = 0;
  const S_VATB* t = static_cast<const S_VATB*>(fnimnaValue("t", &type));
  ASSERT_EQ(type, WD_TABLE);
  // CA of Gln 2 has N, C and CB (no hydrogens in the file): three pairs.
  ASSERT_EQ(t->nRow, 3);
  ASSERT_GE(t->nCol, 7);
  const S_VAIIAY* n = static_cast<const S_VAIIAY*>(t->tb[3]);
  const S_VADBAY* angle = static_cast<const S_VADBAY*>(t->tb[6]);
  for (int r = 0; r < 3; r++) EXPECT_EQ(n->pt[r], 3) << r;
  double sum = 0;
  for (int r = 0; r < 3; r++) sum += angle->pt[r];
  const double nca = real("Angle(a_1ubi.a/2/n a_1ubi.a/2/ca a_1ubi.a/2/c)");
  const double ncb = real("Angle(a_1ubi.a/2/n a_1ubi.a/2/ca a_1ubi.a/2/cb)");
  const double cbc = real("Angle(a_1ubi.a/2/cb a_1ubi.a/2/ca a_1ubi.a/2/c)");
  EXPECT_NEAR(sum, nca + ncb + cbc, 1e-6);
  // One smallest angle per residue; a lone atom with one bond gives 180.
  const std::vector<double> m = reals("Angle(a_1ubi.a/1:5 error)");
  ASSERT_EQ(m.size(), 5u);
  for (double v : m) EXPECT_GT(v, 90) << "bond angles of a protein";
  EXPECT_NEAR(reals("Angle(a_1ubi.a/2/ca error)")[0], std::fmin(nca, std::fmin(ncb, cbc)), 1e-9);
  EXPECT_EQ(reals("Angle(a_1ubi.a/2/o error)"), std::vector<double>{180});
  // With a filter all three atoms of an angle lie in it.
  EXPECT_NEAR(reals("Angle(a_1ubi.a/2/ca a_1ubi.a/2/n,ca,c error)")[0], nca, 1e-9);
}

TEST_F(AngleTest, WrongSelections) {
  const Script scripts[] = {
      {"print Angle(a_1ubi.a/2/n,ca)\n", "", "[1396] wrong selection. "},
      {"print Angle(a_1ubi.a/2/ca)\n", "", "[1396] wrong selection. "},
      {"print Angle(a_1ubi.a/2/n,ca a_1ubi.a/2/ca a_1ubi.a/2/c)\n", "",
       "[1397] wrong selections. each selection must specify a single atom."},
      {"print Angle({1. 0.} {0. 1. 0.} {0. 0. 1.})\n", "", "[1398] wrong arguments. "},
      {"print Angle({1. 0.} {0. 1. 0.})\n", "", "[1398] wrong arguments. "},
      {"print Torsion(a_1ubi.a/2/n,ca)\n", "",
       "[1744] wrong selection in Torsion(). Select four consequitive atoms or one VEK atom. "},
      // Four atoms without three bonds among them.
      {"print Torsion(a_1ubi.a/2/n | a_1ubi.a/10/ca | a_1ubi.a/20/c | a_1ubi.a/30/n)\n", "",
       "[1744] wrong selection in Torsion()."},
      {"print Torsion(a_1ubi.a/2/n a_1ubi.a/2/ca)\n", "", "[1745] no variables in non VEK object in function Torsion"},
      {"print Torsion(a_1ubi.a/2/n,ca a_1ubi.a/2/ca a_1ubi.a/2/c a_1ubi.a/3/n)\n", "",
       "[1746] wrong selections. each selection must specify a single atom in function Torsion(as_1 as_2 as_3 as_4)"},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

class PeptideAngleTest : public valuefixture::ValueTest {};

TEST_F(PeptideAngleTest, InternalCoordinates) {
  run("build string \"se ala gly\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  S_AT* ca = nullptr;
  for (S_AT* a = obFirstAtom(sh->cuob); a && !ca; a = a->next)
    if (std::string(a->name) == "ca") ca = a;
  ASSERT_TRUE(ca && ca->vk);
  EXPECT_NEAR(real("Angle(a_def.a1/1/ca)"), ca->vk->angle * 180 / M_PI, 1e-9);
  EXPECT_NEAR(real("Torsion(a_def.a1/1/ca)"), ca->vk->torsion * 180 / M_PI, 1e-9);
  // The torsion variable of the N-CA bond is phi of the alanine, in the
  // first temporary variable slot of the line; the CA-C bond's takes the next.
  run("v1 = Torsion(a_def.a1/1/n a_def.a1/1/ca)\nS_v = Label(v1)\n");
  EXPECT_EQ(reported, "");
  int type = 0;
  const S_VASTAY* names = static_cast<const S_VASTAY*>(fnimnaValue("S_v", &type));
  ASSERT_TRUE(type == WD_SARRAY && names && names->size == 1);
  EXPECT_EQ(std::string(names->pt[0]), "v_def.a1/^A1/phi");
  run("print Label(Torsion(a_def.a1/1/n a_def.a1/1/ca)) Label(Torsion(a_def.a1/1/ca a_def.a1/1/c))\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "v_def.a1/^A1/phi v_def.a1/^G2/psi \n");
  const S_AT *in29 = nullptr, *in28 = nullptr;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (a->vk && (a->vk->tMask & (1u << 29))) in29 = a;
    if (a->vk && (a->vk->tMask & (1u << 28))) in28 = a;
  }
  EXPECT_TRUE(in29 && in28 && in29 != in28);
  const Script scripts[] = {
      {"print Torsion(a_def.a1/1/n a_def.a1/2/ca)\n", "", "[1745] selected atoms are not bonded in Torsion()"},
  };
  check(scripts, 1);
}

}  // namespace fangle_test
