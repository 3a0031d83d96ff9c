// Axis and Trans through the command loop: rotation axes of matrices
// against scipy's rotation vectors, screw motions (angle, rise and axis
// point in r_out, r_2out and R_out, a negative rise flipping axis and
// angle), pure translations, the atom-chain form, wrong sizes, and the
// translation and text forms of Trans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "tests/engine/functions/objects/valuefixture.h"

namespace faxis_test {

using testscript::Script;

// The 12 numbers of a rotation by degrees about the unit axis through the
// point, followed by a shift along the axis, as an array constant.
std::string screw(const double* axis, double degrees, const double* point, double shift) {
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
  const double x = axis[0], y = axis[1], z = axis[2];
  const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                          {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                          {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
  // Array constants hold no negative numbers: the difference of two.
  std::string plus = "{", minus = "{";
  char cell[64];
  for (int i = 0; i < 3; i++) {
    double v = point[i] + shift * axis[i];
    for (int k = 0; k < 3; k++) v -= r[i][k] * point[k];
    for (int k = 0; k < 4; k++) {
      const double e = k < 3 ? r[i][k] : v;
      std::snprintf(cell, sizeof cell, "%s%.15f", i + k ? " " : "", e > 0 ? e : 0.0);
      plus += cell;
      std::snprintf(cell, sizeof cell, "%s%.15f", i + k ? " " : "", e < 0 ? -e : 0.0);
      minus += cell;
    }
  }
  return "(" + plus + "} - " + minus + "})";
}

class AxisTest : public valuefixture::ValueTest {
protected:
  double out(const char* name) { return settingReal(name, -1e300); }
};

TEST_F(AxisTest, ScrewMotions) {
  const double z[3] = {0, 0, 1};
  const struct {
    double degrees;
    double point[3];
    double shift;
    std::vector<double> axis;
    double angle, rise;
  } cases[] = {
      {100, {2, 0, 0}, 1.5, {0, 0, 1}, 100, 1.5},
      {100, {2, 0, 0}, -1.5, {0, 0, -1}, -100, 1.5},
      {20, {2, 1, 0}, 1.5, {0, 0, 1}, 20, 1.5},
      {179.99, {0, 3, 0}, 0.5, {0, 0, 1}, 179.99, 0.5},
  };
  for (const auto& c : cases) {
    const std::string v = screw(z, c.degrees, c.point, c.shift);
    expectNear(reals("Axis(" + v + ")"), c.axis, 1e-6, v);
    EXPECT_NEAR(out("r_out"), c.angle, 1e-6) << v;
    EXPECT_NEAR(out("r_2out"), c.rise, 1e-6) << v;
    expectNear(systemReals("R_out"), {c.point[0], c.point[1], c.point[2]}, 1e-6, v);
  }
  // A pure rotation about an axis through the origin leaves the point at 0.
  const double u[3] = {0, 0.6, 0.8}, o[3] = {0, 0, 0};
  expectNear(reals("Axis(" + screw(u, 50, o, 0) + ")"), {0, 0.6, 0.8}, 1e-6, "through the origin");
  EXPECT_NEAR(out("r_2out"), 0, 1e-9);
}

TEST_F(AxisTest, TranslationsAndIdentity) {
  expectNear(reals("Axis({1. 0. 0. 3. 0. 1. 0. 4. 0. 0. 1. 0.})"), {0.6, 0.8, 0}, 1e-12, "translation");
  EXPECT_NEAR(out("r_2out"), 5, 1e-12);
  EXPECT_NEAR(out("r_out"), 0, 1e-12);
  expectNear(reals("Axis({1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1. 0.})"), {0, 0, 1}, 0, "identity");
  EXPECT_NEAR(out("r_2out"), 0, 0);
  expectNear(reals("Trans({1. 0. 0. 3. 0. 1. 0. 4. 0. 0. 1. 7.})"), {3, 4, 7}, 0, "translation part");
}

// Rotation matrices from Rot against scipy's rotation vectors (axis times
// angle), half turns and near half turns among them.
TEST_F(AxisTest, MatricesAgainstScipy) {
  const char* const rotations[] = {"{0. 0. 1.} 90.", "{1. 0. 0.} 180.", "{1. 2. 3.} 179.5", "{3. 1. 2.} 37.",
                                   "{0. 1. 1.} 175.", "{1. 1. 1.} 120."};
  for (const char* r : rotations) {
    const std::vector<std::vector<double>> m = rows(std::string("Rot(") + r + ")");
    ASSERT_EQ(m.size(), 3u) << r;
    std::string script = "import numpy as np\nfrom scipy.spatial.transform import Rotation\nm = np.array([";
    char cell[64];
    for (const auto& row : m) {
      script += "[";
      for (double v : row) std::snprintf(cell, sizeof cell, "%.9g,", v), script += cell;
      script += "],";
    }
    script += "])\nprint(*Rotation.from_matrix(m).as_rotvec())\n";
    testshell::writeFile(home + "/rotvec.py", script);
    FILE* p = popen(("/usr/bin/python3 " + home + "/rotvec.py").c_str(), "r");
    ASSERT_NE(p, nullptr);
    double want[3] = {0, 0, 0};
    const int n = std::fscanf(p, "%lf %lf %lf", &want[0], &want[1], &want[2]);
    ASSERT_EQ(pclose(p), 0) << "scipy for /usr/bin/python3 (python3-scipy)";
    ASSERT_EQ(n, 3);
    const std::vector<double> axis = reals(std::string("Axis(Rot(") + r + "))");
    const double angle = out("r_out") * M_PI / 180;
    ASSERT_EQ(axis.size(), 3u);
    // A half turn has two equal rotation vectors: compare up to the sign.
    double same = 0, opposite = 0;
    for (int k = 0; k < 3; k++)
      same += std::fabs(axis[k] * angle - want[k]), opposite += std::fabs(axis[k] * angle + want[k]);
    EXPECT_LT(std::fmin(same, opposite), 2e-4) << r;
    EXPECT_LT(same, angle > 3.1 ? 1e9 : 2e-4) << r;
  }
}

TEST_F(AxisTest, AtomChain) {
  readUbiquitin();
  // The unit steps along the selected atoms, summed and normalised: for
  // two atoms the direction from the first to the second.
  const std::vector<std::vector<double>> p = rows("Xyz(a_1ubi.a/1/n,ca)");
  ASSERT_EQ(p.size(), 2u);
  double d[3], n = 0;
  for (int k = 0; k < 3; k++) d[k] = p[1][k] - p[0][k], n += d[k] * d[k];
  n = std::sqrt(n);
  expectNear(reals("Axis(a_1ubi.a/1/n,ca)"), {d[0] / n, d[1] / n, d[2] / n}, 1e-6, "two atoms");
  const std::vector<double> a = reals("Axis(a_1ubi.a/1:2/n,ca)");
  ASSERT_EQ(a.size(), 3u);
  EXPECT_NEAR(a[0] * a[0] + a[1] * a[1] + a[2] * a[2], 1, 1e-12);
  expectNear(reals("Axis(a_1ubi.a/1/n)"), {0, 0, 0}, 0, "one atom");
}

TEST_F(AxisTest, TextForms) {
  const Script scripts[] = {
      {"print Trans(\"aa\")\n", "GAGGAG \n", nullptr},
      {"print Trans(\"A a!\")\n", "A GAGAAA \n", nullptr},
      {"print Trans(\"<b>[i]\" html undisplay)\n", "[b]<i> \n", nullptr},
      {"print Trans(\"[b]\" html display)\n", "<b> \n", nullptr},
      {"print Trans(\"SOS\" \"MORSE\")\n", "... --- ... \n", nullptr},
      {"print Trans({\"aa\" \"b\"})\n", "GAGGAG GAT \n", nullptr},
      {"print Trans(\"SOS\" \"code\")\n", "", "unrecognized code type."},
      {"print Trans({1. 2. 3.})\n", "", "[1684] Wrong dimension of the transformation vector."},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

TEST_F(AxisTest, SequenceForms) {
  testshell::writeFile(home + "/s.fa", ">dna\nATGAAATTTGGGCCCTAA\n>msk\nAAAXAAAXAAAAAAAAAA\n>short\nATG\n");
  run(("read sequence \"" + home + "/s.fa\"\n").c_str());
  const Script scripts[] = {
      {"print Trans(dna)\n", "MKFGP* \n", nullptr},
      {"print Trans(dna msk \"X\")\n", "ATGNAATNTGGGCCCTAA \n", nullptr},
      {"print Nof(Trans(dna frame 3))\n", "1 \n", nullptr},
      // Without a length the frames need 50 residues: none in six codons.
      {"print Nof(Trans(dna frame))\n", "0 \n", nullptr},
      {"print Trans(dna frame 0)\n", "", "[1685] wrong arguments. "},
      {"print Trans(dna short \"X\")\n", "", "[1685] wrong arguments. "},
      {"print Trans(dna pdb)\n", "", "[1685] wrong arguments. "},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

TEST_F(AxisTest, WrongSizes) {
  const Script scripts[] = {
      {"print Axis({1. 0. 0. 3. 0. 1. 0. 4. 0. 0. 1. 0. 1. 0. 0. 3. 0. 1. 0. 4. 0. 0. 1. 0.})\n", "",
       "[1414]  Axis(R12): 2 R_12transformation vectors provided instead of only ONE."},
      {"print Axis({1. 0. 0. 3. 0. 1. 0. 4. 0. 0. 1. 0. 1. 0. 0. 3. 0. 1. 0. 4. 0. 0. 1. 0.})\n", "",
       "[1415] Axis(R12): Wrong dimension of the transformation vector."},
      {"print Axis({1. 2.})\n", "", "[1415] Axis(R12)"},
      {"print Axis(\"x\")\n", "", "[1417] wrong arguments in function Axis."},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

}  // namespace faxis_test
