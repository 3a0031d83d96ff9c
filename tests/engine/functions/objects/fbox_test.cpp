// Box, Sphere and Gradient through the command loop: bounding boxes of
// atoms, graphics objects and boxes, the graphics box, the atoms of 1ubi
// that Sphere selects against numpy's distances, level options, objects
// kept apart, and the gradient of an object without internal coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/functions/objects/valuefixture.h"

namespace fbox_test {

using testscript::Script;

const char* const kBoxWrong = "[1419] wrong arguments in function Box.  Syntax:\n  Box() => <R_6xyzXYZ>";

// numpy's coordinates of the 1ubi atoms within radius of a point (null:
// of the alpha carbon of residue 1), in file order, one line per atom.
std::vector<double> numpyWithin(const std::string& home, const char* point, double radius) {
  const std::string script = home + "/within.py";
  testshell::writeFile(script,
                       "import sys, numpy as np\n"
                       "xyz = []\n"
                       "for l in open(sys.argv[1]):\n"
                       "    if l.startswith(('ATOM', 'HETATM')):\n"
                       "        xyz.append([float(l[30:38]), float(l[38:46]), float(l[46:54])])\n"
                       "        if l[12:16].strip() == 'CA' and int(l[22:26]) == 1: ca = xyz[-1]\n"
                       "x = np.array(xyz)\n"
                       "p = np.array(" + std::string(point ? point : "ca") + ")\n"
                       "for v in x[np.sqrt(((x - p) ** 2).sum(1)) <= float(sys.argv[2])]: print(*v)\n");
  char r[32];
  std::snprintf(r, sizeof r, "%.6f", radius);
  const std::string command = "/usr/bin/python3 " + script + " " + testsource::sourceDir() +
                              "/tests/data/pdb/1ubi.pdb " + r;
  FILE* p = popen(command.c_str(), "r");
  std::vector<double> values;
  if (!p) return values;
  double v;
  while (std::fscanf(p, "%lf", &v) == 1) values.push_back(v);
  if (pclose(p) != 0) values.clear();
  return values;
}

class BoxTest : public valuefixture::ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    if (HasFatalFailure()) return;
    readUbiquitin();
  }
public:
  int variableIndex(const char* name, int type) { return variable(name, type); }

protected:
  // The coordinates of the selection, row after row.
  std::vector<double> coordinates(const std::string& selection) {
    std::vector<double> flat;
    for (const auto& row : rows("Xyz(" + selection + ")")) flat.insert(flat.end(), row.begin(), row.end());
    return flat;
  }
};

TEST_F(BoxTest, BoundingBoxes) {
  expectNear(reals("Box(a_1ubi.a/1/ca 2.)"), {24.381, 23.361, 0.894, 28.381, 27.361, 4.894}, 1e-5, "one atom");
  expectNear(reals("Box(a_1ubi.a/1/ca)"), {26.381, 25.361, 2.894, 26.381, 25.361, 2.894}, 1e-5, "no margin");
  const std::vector<double> xyz = coordinates("a_1ubi.a/1:3/*");
  std::vector<double> want = {1e9, 1e9, 1e9, -1e9, -1e9, -1e9};
  for (size_t i = 0; i < xyz.size(); i++) {
    want[i % 3] = std::min(want[i % 3], xyz[i]);
    want[3 + i % 3] = std::max(want[3 + i % 3], xyz[i]);
  }
  expectNear(reals("Box(a_1ubi.a/1:3/*)"), want, 1e-4, "three residues");
  expectNear(reals("Box({0. 0. 0. 1. 1. 1.} 0.5)"), {-0.5, -0.5, -0.5, 1.5, 1.5, 1.5}, 0, "grown box");
  // Corners in any order give the box.
  expectNear(reals("Box({1. 1. 1. 0. 0. 0.} 0.)"), {0, 0, 0, 1, 1, 1}, 0, "swapped corners");
}

TEST_F(BoxTest, TheGraphicsBox) {
  ASSERT_NE(sh->ext, nullptr);
  const double corners[6] = {1, 2, 3, 5, 8, 13};
  for (int k = 0; k < 6; k++) sh->ext->gbox[k] = corners[k];
  sh->ext->boxOn = 0;
  expectNear(reals("Box()"), {1, 2, 3, 5, 8, 13}, 0, "stored corners");
  expectNear(reals("Box(display)"), {0, 0, 0, 0, 0, 0}, 0, "hidden");
  expectNear(reals("Box(center)"), {3, 5, 8}, 0, "centre of the hidden box");
  EXPECT_NEAR(real("Volume(box)"), 8 * 4 * 6 * 10, 1e-9);
  sh->ext->boxOn = 1;
  expectNear(reals("Box(display)"), {1, 2, 3, 5, 8, 13}, 0, "shown");
  sh->ext->boxOn = 0;
}

TEST_F(BoxTest, BoxMessages) {
  grobVariable("g_empty");
  const Script scripts[] = {
      {"print Box({0. 0. 0. 1. 1. 1.})\n", "", kBoxWrong},
      {"print Box({0. 0. 0.} 1.)\n", "", kBoxWrong},
      {"print Box(chain)\n", "", kBoxWrong},
      {"print Box(\"x\")\n", "", kBoxWrong},
      {"print Box(a_1ubi.a/zz)\n", "", "[1418] Empty selection in function Box().  Syntax:"},
      // No first point to start from.
      {"print Box(g_empty)\n", "", kBoxWrong},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(BoxTest, SphereSelectsWhatNumpyFinds) {
  const struct {
    const char* call;
    const char* point;  // for numpy; null: the first alpha carbon
    double radius;
  } cases[] = {
      {"Sphere(a_1ubi.a/1/ca 5.)", nullptr, 5},
      {"Sphere(a_1ubi.a/1/ca 0.)", nullptr, 0},
      {"Sphere({30. 30. 10.} a_1ubi.//* 6.)", "[30., 30., 10.]", 6},
      {"Sphere(a_1ubi.a/1/ca a_1ubi.//* 7.)", nullptr, 7},
      {"Sphere(Xyz(a_1ubi.a/1/ca) a_1ubi.//* 4.)", nullptr, 4},
      // A negative radius without per-point radii counts as its size.
      {"Sphere({30. 30. 10.} a_1ubi.//* -6.)", "[30., 30., 10.]", 6},
  };
  for (const auto& c : cases) {
    const std::vector<double> want = numpyWithin(home, c.point, c.radius);
    ASSERT_FALSE(want.empty()) << "the peer needs python3-numpy";
    expectNear(coordinates(c.call), want, 1e-3, c.call);
  }
}

TEST_F(BoxTest, SphereOfManyAtomsStaysInTheirObject) {
  // Four source atoms or more use the centroid bound: the same atoms as
  // testing every atom.
  readUbiquitin();
  if (HasFatalFailure()) return;
  const int inOne = static_cast<int>(whole("Nof(Sphere(a_1ubi.a/1:10 5.))"));
  const int near = static_cast<int>(whole("Nof(Sphere(a_1ubi.a/1:10 a_1ubi.//* 5.))"));
  EXPECT_GT(inOne, 0);
  EXPECT_EQ(inOne, near);
  // Form 5 never leaves the source objects; form 4 reaches the target.
  EXPECT_EQ(whole("Nof(Sphere(a_1ubi.a/1:10 5.) & a_1ubi_1.)"), 0);
  EXPECT_EQ(whole("Nof(Sphere(a_1ubi.a/1:10 a_1ubi_1.//* 5.))"), near);
}

TEST_F(BoxTest, SphereLevelsAndOptions) {
  EXPECT_EQ(whole("Nof(Sphere(a_1ubi.a/1/ca a_1ubi.//* 5. residue))"), whole("Nof(Res(Sphere(a_1ubi.a/1/ca 5.)))"));
  EXPECT_EQ(whole("Nof(Sphere(a_1ubi.a/1/ca a_1ubi.//* 5. object))"), 1);
  run("print Nof(Sphere(a_1ubi.a/1/ca a_1ubi.//* 5. chain))\n");
  EXPECT_NE(reported.find("unrecognized Sphere option. Hint: use object|molecule|residue"), std::string::npos);
  // The option is dropped and atoms are selected.
  const std::string shown = printed;
  EXPECT_EQ(shown, std::to_string(static_cast<int>(whole("Nof(Sphere(a_1ubi.a/1/ca 5.))"))) + " \n");
  // An empty source gives the empty source back.
  EXPECT_EQ(whole("Nof(Sphere(a_1ubi.a/zz a_1ubi.//* 5.))"), 0);
  matrix("m2", 1, 2, {1, 2});
  const Script scripts[] = {
      {"print Sphere(m2)\n", "", "[1638] M_3xN of coordinates was expected in function Sphere()."},
      {"print Sphere({1. 2.})\n", "", "[1639] R_3 of center coordinates was expected in function Sphere()."},
      {"print Sphere(\"x\")\n", "", "[1641] wrong arguments in function Sphere. Syntax:\n  Sphere(<as_source>"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(BoxTest, GradientNeedsInternalCoordinates) {
  const Script scripts[] = {
      {"print Gradient(a_1ubi.)\n", "", "[1482] Gradient(as): energy gradient does not exist for non-VEK objects"},
      {"print Gradient(\"x\")\n", "", "[1483] wrong arguments in function Gradient. Syntax: \n  Gradient()"},
      {"print Gradient()\n", "0. \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(BoxTest, GradientsOfAnInternalCoordinateObject) {
  run("build string \"se 0 acet ala ala cmet\" name=\"pep\"\nset type mmff a_pep. charge\nffMethod = \"mmff\"\n"
      "unfix V_//*\nfix V_//psi\nminimize \"vw,14,hb,el,to\" 5\n");
  EXPECT_GT(real("Gradient()"), 0);
  // The free phi angles have gradients; the fixed psi angles are selected
  // too (V_) and take the places after them, as zeros.
  const std::vector<double> free = reals("Gradient(v_//phi)");
  ASSERT_EQ(free.size(), 2u);
  EXPECT_NE(free[0], 0);
  const std::vector<double> all = reals("Gradient(V_//phi,psi)");
  ASSERT_EQ(all.size(), static_cast<size_t>(whole("Nof(V_//phi,psi)")));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], free[0]);
  EXPECT_EQ(all[1], free[1]);
  EXPECT_EQ(all[2], 0);
  EXPECT_EQ(all[3], 0);
  EXPECT_EQ(reals("Gradient(a_pep.//ca)").size(), static_cast<size_t>(whole("Nof(a_pep.//ca)")));
  EXPECT_GT(reals("Gradient(a_pep.//ca)")[0], 0);
  // Other levels give one mean per residue.
  EXPECT_EQ(reals("Gradient(a_pep./*)").size(), static_cast<size_t>(whole("Nof(a_pep./*)")));
  run("set object a_1ubi.\nprint Gradient(v_//phi)\n");
  EXPECT_NE(reported.find("[1481] the current object must have VEK-type"), std::string::npos) << reported;
}

// A map variable of nx x ny x nz points spaced by step along the
// Cartesian axes, starting at the origin.
void gridMap(BoxTest* t, const char* name, int nx, int ny, int nz, float step) {
  S_VAMP* m = &sh->vamp[t->variableIndex(name, WD_MAP)];
  const long long bytes = 1024 + 4LL * nx * ny * nz;
  m->fi = std::calloc(static_cast<size_t>(bytes), 1);
  m->bytes = bytes;
  m->layers = 1;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  int32_t* w = static_cast<int32_t*>(m->fi);
  float* f = static_cast<float*>(m->fi);
  w[0] = nx, w[1] = ny, w[2] = nz, w[3] = 2;
  for (int k = 0; k < 3; k++) w[16 + k] = k + 1;
  f[10] = nx * step, f[11] = ny * step, f[12] = nz * step;
  f[13] = f[14] = f[15] = static_cast<float>(M_PI / 2);
  f[25] = f[29] = f[33] = step;
}

TEST_F(BoxTest, BoxesOfMapsAndGraphicsObjects) {
  gridMap(this, "m_g", 4, 3, 2, 0.5f);
  expectNear(reals("Box(m_g)"), {0, 0, 0, 1.5, 1, 0.5}, 1e-6, "map grid");
  S_VAGROB* g = grobVariable("g_pts");
  ASSERT_NE(g, nullptr);
  const float p[9] = {1, 2, 3, -1, 5, 0, 2, 2, 2};
  g->points = static_cast<float*>(std::malloc(sizeof p));
  std::memcpy(g->points, p, sizeof p);
  g->npoints = 3;
  expectNear(reals("Box(g_pts)"), {-1, 2, 0, 2, 5, 3}, 0, "points");
  expectNear(reals("Box(g_pts 1.)"), {-2, 1, -1, 3, 6, 4}, 0, "points with a margin");
  // The points as sphere centres: the atoms near the first alpha carbon.
  const std::vector<double> ca = coordinates("a_1ubi.a/1/ca");
  ASSERT_EQ(ca.size(), 3u);
  for (int k = 0; k < 3; k++) g->points[k] = static_cast<float>(ca[k]);
  g->points[3] = g->points[6] = 1000;  // far from everything
  EXPECT_EQ(whole("Nof(Sphere(g_pts a_1ubi.//* 5.))"), whole("Nof(Sphere(a_1ubi.a/1/ca 5.))"));
  matrix("m_pts", 1, 3, {static_cast<float>(ca[0]), static_cast<float>(ca[1]), static_cast<float>(ca[2])});
  EXPECT_EQ(whole("Nof(Sphere(m_pts a_1ubi.//* 5. residue))"),
            whole("Nof(Sphere(a_1ubi.a/1/ca a_1ubi.//* 5. residue))"));
}

// A negative radius with atoms as the source scales the sum of the two
// atoms' van der Waals radii.
TEST_F(BoxTest, SphereOfVanDerWaalsContacts) {
  const long long touching = whole("Nof(Sphere(a_1ubi.a/1/ca a_1ubi.//* -1.))");
  EXPECT_GT(touching, 1);
  EXPECT_LE(whole("Nof(Sphere(a_1ubi.a/1/ca a_1ubi.//* -0.5))"), touching);
  EXPECT_GE(whole("Nof(Sphere(a_1ubi.a/1/ca a_1ubi.//* -2.))"), touching);
  EXPECT_EQ(whole("Nof(Sphere(a_1ubi.a/1/ca a_1ubi.//* -0.01))"), 1);  // itself
}

}  // namespace fbox_test
