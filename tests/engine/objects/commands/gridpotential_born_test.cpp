// Tests of the accessibility map "m_ga", the generalized-Born maps "m_ge"
// and "m_gd" and the hydrophobic-surface map "m_gs": free fractions far
// from and deep inside atoms, the screened field at an open node written
// out by hand, the caps, the coarse step without shell offsets, the
// allocation failure of the painted grid, and the surface map's wells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/commands/gridpotentialfixture.h"

namespace gridpotential_born_test {

using gridpotentialfixture::Atom;
using gridpotentialfixture::GridMapTest;
using gridpotentialfixture::Point;

// Carbons on a cube lattice of 1 A filling a ball of 6 A around the origin.
std::vector<Atom> ball() {
  std::vector<Atom> atoms;
  for (int i = -6; i <= 6; ++i)
    for (int j = -6; j <= 6; ++j)
      for (int k = -6; k <= 6; ++k)
        if (i * i + j * j + k * k <= 36) atoms.push_back({"c", 111, double(i), double(j), double(k)});
  return atoms;
}

class GridBornTest : public GridMapTest {
protected:
  // The three generalized-Born maps on one box, in the ge row's slots.
  struct Born {
    S_VAMP *ge, *ga, *gd;
  };
  Born bornMaps(std::array<int, 3> first, std::array<int, 3> n, double step) {
    Born b{box("m_ge", first, n, step), box("m_ga", first, n, step), box("m_gd", first, n, step)};
    slot(GR_GE, 0, b.ge), slot(GR_GE, 1, b.ga), slot(GR_GE, 2, b.gd);
    return b;
  }
  float access(const Point& p, double step = 0.5) {
    S_VAMP* m = at(p, step, "m_ga");
    slot(GR_GE, 1, m);
    EXPECT_EQ(make(GP_ACCESS, m, 0), 1) << reported;
    return value(m, 0);
  }
};

// Far from every atom the shell is free (1); inside the ball it is
// occupied (0); at the ball's surface partly.
TEST_F(GridBornTest, AccessibilityFreeFraction) {
  receptor(ball());
  EXPECT_EQ(access({20, 0, 0}), 1.0f);
  EXPECT_EQ(access({0, 0, 0}), 0.0f);
  const float surface = access({7, 0, 0});
  EXPECT_GT(surface, 0.2f);
  EXPECT_LT(surface, 0.9f);
}

// Under generalized Born the accessibility is 0.2 of the outer shell plus
// 0.8 of the inner one (1 far away), and m_ge at an open node 9 A from a
// lone charge is 332 (1/r - 1/15 - eps (1/F(r) - 1/F(15))) with
// F(x) = sqrt(x^2 + K exp(-x^2/4K)), K = R_A R_P, R_P = 1/(0.3125 1.01).
TEST_F(GridBornTest, BornFieldAtAnOpenNode) {
  setChoice("electroMethod", 4);
  S_OB* ob = receptor({{"c1", 111, 0, 0, 0, 1.0}});
  obFirstAtom(ob)->brad = 1.5f;
  Born b = bornMaps({18, 0, 0}, {1, 1, 1}, 0.5);
  ASSERT_EQ(make(TM_GE, b.ge, 0), 1) << reported;
  EXPECT_NEAR(value(b.ga, 0), 1.0, 1e-6);
  const double rp = 1 / (0.3125 * 1.01), k = 1.5 * rp, eps = (78.5 - 4) / 78.5;
  auto f = [k](double x) { return std::sqrt(x * x + k * std::exp(-x * x / (4 * k))); };
  EXPECT_NEAR(value(b.ge, 0), 332 * (1 / 9.0 - 1 / 15.0 - eps * (1 / f(9) - 1 / f(15))), 1e-4);
  // Without a Born radius (or with a negative one) there is no screening
  // length: F(x) = x, and the field stays a number.
  for (float radius : {0.0f, -1.0f}) {
    obFirstAtom(ob)->brad = radius;
    ASSERT_EQ(make(TM_GE, b.ge, 0), 1) << reported;
    EXPECT_NEAR(value(b.ge, 0), 332 * (1 - eps) * (1 / 9.0 - 1 / 15.0), 1e-4) << radius;
  }
}

// m_gd never exceeds GRID.maxEl and m_ge stays within [minEl, maxEl].
TEST_F(GridBornTest, BornMapsCapped) {
  setChoice("electroMethod", 4);
  std::vector<Atom> atoms = {{"c1", 111, 0, 0, 0, 1.0}, {"c2", 111, 1.5, 0, 0, -1.0}, {"c3", 111, 0, 1.5, 0, 1.0}};
  S_OB* ob = receptor(atoms);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->brad = 1.7f;
  setReal("GRID.maxEl", 2);
  setReal("GRID.minEl", -2);
  Born b = bornMaps({-6, -6, -4}, {16, 16, 8}, 0.5);
  ASSERT_EQ(make(TM_GE, b.ge, 0), 1) << reported;
  float lo = 0, hi = 0, dmax = -1e9f;
  for (long long i = 0; i < 16 * 16 * 8; ++i) {
    lo = std::fmin(lo, b.ge->grid[i]), hi = std::fmax(hi, b.ge->grid[i]);
    dmax = std::fmax(dmax, b.gd->grid[i]);
  }
  EXPECT_EQ(lo, -2.0f);
  EXPECT_EQ(hi, 2.0f);
  EXPECT_LE(dmax, 2.0f);
  EXPECT_GT(dmax, 0.0f);
}

// A step so coarse that the inner shell holds no integer offset; missing
// companion maps; a painted grid that cannot be had.
TEST_F(GridBornTest, Failures) {
  setChoice("electroMethod", 4);
  receptor({{"c1", 111, 0, 0, 0, 1.0}});
  Born b = bornMaps({0, 0, 0}, {2, 2, 2}, 3.0);
  EXPECT_EQ(make(TM_GE, b.ge, 0), 0);
  EXPECT_NE(reported.find("[] bad grid step 3. Change it and run again"), std::string::npos) << reported;
  slot(GR_GE, 2, nullptr);
  EXPECT_EQ(make(TM_GE, b.ge, 0), 0);
  EXPECT_NE(reported.find("[1960] vek-absurd in mkGridPotential: term=ge"), std::string::npos) << reported;
  S_VAMP* ga = at({0, 0, 0}, 0.5, "m_ga");
  slot(GR_GE, 1, ga);
  // A header whose step is 0 or no number.
  for (float step : {0.0f, -0.5f, std::nanf("")}) {
    static_cast<float*>(ga->fi)[25] = step;
    EXPECT_EQ(make(GP_ACCESS, ga, 0), 0) << step;
    EXPECT_NE(reported.find("[] bad grid step"), std::string::npos) << reported;
  }
  static_cast<float*>(ga->fi)[25] = 0.5f;
  vkAllocFailAfter(1);
  EXPECT_EQ(make(GP_ACCESS, ga, 0), 0);
  vkAllocFailAfter(0);
  EXPECT_NE(reported.find("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW0(char,"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" in vkmake:"), std::string::npos) << reported;
}

// The shell's size with l_bug, and the done line with the box's counts.
TEST_F(GridBornTest, AccessibilityLines) {
  receptor({{"c1", 111, 0, 0, 0}});
  S_VAMP* m = at({20, 0, 0}, 0.5, "m_ga");
  slot(GR_GE, 1, m);
  setLogical("l_bug", 1);
  setLogical("l_info", 1);
  ASSERT_EQ(make(GP_ACCESS, m, 0), 1);
  // R = 2.8 / 0.5 = 5.6: ceil(pi R^2) = 99.
  EXPECT_NE(printed.find(" mnspdo=99 nspdo="), std::string::npos) << printed;
  EXPECT_NE(printed.find(" m_ga... done [1x1x1] 1.0\n"), std::string::npos) << printed;
}

// The hydrophobic surface: wells down to -1 around the dots of the methyl
// carbons' surface, 0 where no dot is near.
TEST_F(GridBornTest, HydrophobicSurface) {
  receptor({{"c1", 111, 0, 0, 0}, {"c2", 111, 1.5, 0, 0}});
  S_VAMP* m = box("m_gs", {-32, -28, -28}, {70, 57, 57}, 0.25, 5);
  ASSERT_EQ(make(TM_GS, m, 0), 1) << reported;
  float lo = 0, hi = -9;
  for (long long i = 0; i < 70 * 57 * 57; ++i) lo = std::fmin(lo, m->grid[i]), hi = std::fmax(hi, m->grid[i]);
  EXPECT_NEAR(lo, -1.0f, 1e-3);
  EXPECT_EQ(hi, 0.0f);
  EXPECT_EQ(value(m, 0, 0, 0), 0.0f);
  // No free slot: too many selection variables.
  sh->nAtomSelections = sh->tmpAtomSlot - 3;
  EXPECT_EQ(make(TM_GS, m, 0), 0);
  EXPECT_NE(reported.find("too many a_selections"), std::string::npos) << reported;
  sh->nAtomSelections = 0;
}

// Through the map command under generalized Born: "ge" makes m_ge, m_ga and
// m_gd on one box; the accessibility is 1 in the open corner of the box
// and lower at the atoms (their shells reach past the painted atoms).
TEST_F(GridBornTest, ThroughTheMapCommand) {
  setChoice("electroMethod", 4);
  S_OB* ob = receptor({{"c1", 111, 0, 0, 0, 1.0}, {"c2", 111, 1.5, 0, 0, -1.0}});
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->brad = 1.7f;
  run("make map potential \"ge\" {-2.,-2.,-2.,12.,12.,12.} 0.5\n");
  auto map = [](const char* name) {
    int type = 0;
    S_VAMP* m = static_cast<S_VAMP*>(fnimnaValue(name, &type));
    return type == WD_MAP ? m : nullptr;
  };
  ASSERT_NE(map("m_ge"), nullptr) << reported;
  ASSERT_NE(map("m_ga"), nullptr);
  ASSERT_NE(map("m_gd"), nullptr);
  // Nodes from -2 A at 0.5 A: (12, 12, 12) is node 28, the atom c1 node 4.
  EXPECT_NEAR(value(map("m_ga"), 28, 28, 28), 1.0, 1e-6);
  EXPECT_LT(value(map("m_ga"), 4, 4, 4), 0.9f);
}

}  // namespace gridpotential_born_test
