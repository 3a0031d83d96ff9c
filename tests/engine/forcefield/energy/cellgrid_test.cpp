// The cell and map-grid helpers: skew matrices of orthogonal, float-held
// right-angled and monoclinic cells (checked against the grid-to-Cartesian
// conversion), the flat cell, index limits of points and of selected atoms
// in file-axis order with their margin, and the tetrahedron shares.
#include "engine/forcefield/energy/cellgrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/splinegrid.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace cellgrid_test {

const double kPi = 3.141592653589793;

class CellGridTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    std::memset(header, 0, sizeof header);
    std::strcpy(map.name, "m_x");
    map.fi = header;
  }
  // A cell of edges a, b, c (Angstrom) and angles (degrees) with nx, ny,
  // nz intervals and the axes of columns, rows and sections.
  void cell(double a, double b, double c, double al, double be, double ga, int n0, int n1, int n2,
            std::vector<int> axes = {1, 2, 3}) {
    const float f[6] = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                        static_cast<float>(al * kPi / 180), static_cast<float>(be * kPi / 180),
                        static_cast<float>(ga * kPi / 180)};
    std::memcpy(&header[MAPH_CELL], f, sizeof f);
    header[MAPH_NX] = n0, header[MAPH_NX + 1] = n1, header[MAPH_NX + 2] = n2;
    for (int i = 0; i < 3; i++) header[MAPH_MAPC + i] = axes[static_cast<size_t>(i)];
  }
  float real(int i) const {
    float v;
    std::memcpy(&v, &header[i], 4);
    return v;
  }
  float skw(int r, int c) const { return real(MAPW_SKWMAT + 3 * r + c); }
  void setReal(const char* name, double value) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = value;
  }
  std::string messages() { return testing::internal::GetCapturedStderr() + testshell::drain(err); }
  int32_t header[256];
  S_VAMP map{};
};

TEST_F(CellGridTest, SkewMatrices) {
  // A cubic cell, its right angles held as floats: no skew, half the
  // identity, the angles set to pi/2 exactly.
  cell(10, 10, 10, 90, 90, 90, 20, 20, 20);
  ASSERT_GT(std::fabs(std::cos(real(MAPH_ANGLES))), 0.0);
  ASSERT_EQ(mkSKWMAT(header), 1);
  EXPECT_EQ(header[MAPW_SKEWED], 0);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) EXPECT_FLOAT_EQ(skw(r, c), r == c ? 0.5f : 0.0f) << r << c;
  for (int i = 0; i < 3; i++) EXPECT_EQ(real(MAPH_ANGLES + i), 1.5707964f);
  // Monoclinic: the matrix turns grid indices into the Cartesian point the
  // grid conversion gives, and the limits of that point without margin are
  // its indices.
  cell(10, 12, 14, 90, 100, 90, 10, 12, 14);
  ASSERT_EQ(mkSKWMAT(header), 1);
  EXPECT_EQ(header[MAPW_SKEWED], 1);
  EXPECT_NEAR(skw(0, 2), std::cos(100 * kPi / 180), 1e-6);
  EXPECT_NEAR(skw(2, 2), std::sin(100 * kPi / 180), 1e-6);
  double p[3];
  ASSERT_EQ(grtoco(header, p, 3, 2, 1), 1);  // section 3, row 2, column 1
  EXPECT_NEAR(p[0], 1 + 3 * std::cos(100 * kPi / 180), 1e-5);
  setReal("mapAtomMargin", 0);
  int lo[3], hi[3];
  p[0] += 1e-4, p[1] += 1e-4, p[2] += 1e-4;
  ASSERT_EQ(calcMapIndexLimits(&map, 1, p, lo, hi), 1);
  EXPECT_EQ(lo[0], 3);
  EXPECT_EQ(lo[1], 2);
  EXPECT_EQ(lo[2], 1);
  EXPECT_EQ(hi[0], 4);
  // Three axes in a plane: nothing written.
  cell(10, 10, 10, 0, 0, 0, 20, 20, 20);
  header[MAPW_SKEWED] = 7;
  testing::internal::CaptureStderr();
  EXPECT_EQ(mkSKWMAT(header), 0);
  EXPECT_NE(messages().find("[564] 3 crystallographic axes in plane"), std::string::npos);
  EXPECT_EQ(header[MAPW_SKEWED], 7);
  testing::internal::CaptureStderr();
  int lo2[3], hi2[3];
  EXPECT_EQ(calcMapIndexLimits(&map, 1, p, lo2, hi2), 0);
  EXPECT_NE(messages().find("[1410] 3 crystallographic axes of m_x are in the same plane."), std::string::npos);
}

TEST_F(CellGridTest, IndexLimitsOfPointsAndAtoms) {
  setLogical("l_info", 1);
  const double points[6] = {1.01, 2.01, 3.01, -1.2, 0.3, 4.9};
  struct Case {
    std::vector<int> axes;  // columns, rows, sections
    int lo[3], hi[3];
  } cases[] = {
      {{1, 2, 3}, {2, -4, -7}, {14, 9, 7}},
      {{3, 1, 2}, {-4, -7, 2}, {9, 7, 14}},
  };
  for (const Case& c : cases) {
    cell(10, 10, 10, 90, 90, 90, 20, 20, 20, c.axes);
    int lo[3], hi[3];
    testshell::drain(out);
    ASSERT_EQ(calcMapIndexLimits(&map, 2, points, lo, hi), 1);
    EXPECT_EQ(testshell::drain(out), " Margins: R=2.00A a=10.00 b=10.00 c=10.00 mrx=4 ,mry=4 ,mrz=4;\n");
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(lo[i], c.lo[i]) << c.axes[0] << " " << i;
      EXPECT_EQ(hi[i], c.hi[i]) << c.axes[0] << " " << i;
    }
  }
  // No points: the bounds stay at the ends of the range, moved by the margin.
  int lo[3], hi[3];
  ASSERT_EQ(calcMapIndexLimits(&map, 0, points, lo, hi), 1);
  EXPECT_EQ(lo[0], INT32_MAX - 4);
  EXPECT_EQ(hi[0], INT32_MIN + 4);
  // The selected atoms of slot 2 (the first atom, at x = 1).
  S_OB* ob = seltree::addObject("o", 1, {seltree::Mol{"a", {seltree::Res{"ala", 1, {"n", "ca"}}}}});
  ob->selMask |= 4, ob->firstMol->selMask |= 4, ob->firstMol->firstRes->selMask |= 4;
  ob->firstMol->firstRes->firstAtom->selMask |= 4;
  cell(10, 10, 10, 90, 90, 90, 20, 20, 20, {1, 2, 3});
  ASSERT_EQ(calcMapIndexLimits(&map, 2, nullptr, lo, hi), 1);
  EXPECT_EQ(lo[2], 2 - 4);  // x along the columns
  EXPECT_EQ(hi[2], 2 + 4);
  EXPECT_EQ(lo[0], -4);
  EXPECT_EQ(hi[1], 4);
}

TEST_F(CellGridTest, TetrahedronShares) {
  const float n = -1;
  struct Case {
    float e[6];  // a .. f
    double withFlag, withoutFlag;
  } cases[] = {
      {{0.5f, 0.5f, 0.5f, n, n, n}, 0.125, 0.875},       // the corner a·b·c
      {{n, 0.5f, 0.5f, n, 0.5f, 0.5f}, 0.5, 0.5},        // neither a nor d
      {{n, 0.5f, n, n, 0.5f, n}, 1, 0},                  // neither, not all crossed
      {{n, 0.5f, n, 0.4f, n, 0.5f}, 0.9, 0.1},           // d, not a: b and f
      {{n, n, 0.5f, 0.4f, 0.5f, n}, 0.85, 0.15},         // d, not a: e and c
      {{0.5f, 0.5f, n, 0.5f, 0.5f, n}, 0.5, 0.5},        // a and d: b and e
      {{0.5f, n, 0.5f, 0.5f, n, 0.5f}, 0.5, 0.5},        // a and d: c and f
      {{0.5f, n, n, n, 0.5f, 0.4f}, 0.9, 0.1},           // a, not d: e and f
      {{0.5f, n, n, n, n, n}, 0, 0},                     // impossible: 0
  };
  for (const Case& c : cases) {
    const float* e = c.e;
    EXPECT_NEAR(volTetra(1, e[0], e[1], e[2], e[3], e[4], e[5]), c.withFlag, 1e-6) << e[0] << e[1] << e[3];
    EXPECT_NEAR(volTetra(0, e[0], e[1], e[2], e[3], e[4], e[5]), c.withoutFlag, 1e-6) << e[0] << e[1] << e[3];
  }
  // The impossible patterns are reported only while debugging.
  testing::internal::CaptureStderr();
  EXPECT_EQ(volTetra(1, 0.5f, n, n, n, n, n), 0.0);
  EXPECT_EQ(messages(), "");
  setLogical("l_bug", 1);
  const char* absurd[3] = {"[566] absurd in volTetra: case a&!d", "[565] absurd in volTetra: case a&d",
                           "[567] absurd in volTetra: case d&!a"};
  const float pattern[3][6] = {{0.5f, n, n, n, n, n}, {0.5f, n, n, 0.5f, n, n}, {n, n, n, 0.5f, n, n}};
  for (int k = 0; k < 3; k++) {
    testing::internal::CaptureStderr();
    const float* e = pattern[k];
    EXPECT_EQ(volTetra(1, e[0], e[1], e[2], e[3], e[4], e[5]), 0.0);
    EXPECT_NE(messages().find(absurd[k]), std::string::npos) << absurd[k];
  }
  setLogical("l_bug", 0);
}

}  // namespace cellgrid_test
