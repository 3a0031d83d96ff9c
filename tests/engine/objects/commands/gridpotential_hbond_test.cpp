// Tests of the hydrogen-bond grid map "m_gb": the donor centre 0.6 A
// beyond the hydrogen (on it with old maps and l_ecep, 1.7 A beyond in old
// mode), the two lone-pair centres of an acceptor placed by its acceptor
// parameters, metal wells, the current rule (extremes of donors and
// acceptors plus the deepest metal) against the old one (the strongest),
// the surface and occupancy weights, the floor of -2, and the refusal of
// an object without internal coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "tests/engine/objects/commands/gridpotentialfixture.h"
#include "tests/engine/objects/model/seltree.h"

namespace gridpotential_hbond_test {

using gridpotentialfixture::Atom;
using gridpotentialfixture::GridMapTest;
using gridpotentialfixture::Point;

// The contribution -w exp(-g/2) of a centre C with direction u at P: g =
// |D|^2 + (D.u)^2 (isotropic: |D|^2), D = P - C.
double centre(double w, const Point& c, const Point& u, const Point& p, bool directed = true) {
  const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  const double along = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
  const double g = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + (directed ? along * along : 0);
  return -w * std::exp(-g / 2);
}

class GridHbondTest : public GridMapTest {
protected:
  void SetUp() override {
    GridMapTest::SetUp();
    if (HasFatalFailure()) return;
    mode(false, true);
  }
  void mode(bool oldMaps, bool ecep) {
    setLogical("l_oldMaps", oldMaps);
    setLogical("l_ecep", ecep);
  }
  // An internal-coordinate receptor with the bonds given (atom indices).
  S_OB* vek(const std::vector<Atom>& atoms, const std::vector<std::pair<int, int>>& bonds) {
    S_OB* ob = receptor(atoms, 0);
    for (const auto& b : bonds) seltree::bond(seltree::atomAt(ob, b.first), seltree::atomAt(ob, b.second));
    return ob;
  }
  float gb(const Point& p, unsigned long long flags = 0) {
    S_VAMP* m = at(p, 0.1);
    EXPECT_EQ(make(TM_GB, m, flags), 1) << reported;
    return value(m, 0);
  }
};

// c1-h1 along x: the donor centre sits 0.6 A beyond h1 (current maps), on
// h1 (old maps with l_ecep) or 1.7 A beyond (old mode); the well is -1 at
// the centre and widens twice as fast along the bond as across it.
TEST_F(GridHbondTest, DonorCentre) {
  vek({{"c1", 111, 0, 0, 0}, {"h1", 2, 1, 0, 0}}, {{0, 1}});
  struct Case {
    bool oldMaps, ecep;
    double x;  // the centre
  } cases[] = {{false, true, 1.6}, {false, false, 1.6}, {true, true, 1.0}, {true, false, 2.7}};
  for (const Case& c : cases) {
    mode(c.oldMaps, c.ecep);
    const Point at{c.x, 0, 0}, across{c.x, 0.5, 0}, along{c.x + 0.5, 0, 0};
    EXPECT_NEAR(gb(at), -1, 1e-6) << c.x;
    EXPECT_NEAR(gb(across), -std::exp(-0.125), 1e-6) << c.x;
    EXPECT_NEAR(gb(along), -std::exp(-0.25), 1e-6) << c.x;
  }
  // A hydrogen on carbon of MMFF type 5 is no donor.
  seltree::atomAt(sh->cuob, 1)->code = &sh->atomCodes[1];
  EXPECT_EQ(gb({1.6, 0, 0}), 0.0f);
}

// An oxygen on a carbon whose other neighbour lies at +y: two lone pairs at
// 120 degrees from the C-O bond in the plane, 1.2 A out (1.7 A with old
// maps); the node takes the larger acceptor contribution, not their sum.
TEST_F(GridHbondTest, AcceptorCentres) {
  vek({{"o1", 50, 0, 0, 0}, {"c2", 111, -1.2, 0, 0}, {"c3", 111, -1.8, 1.0392305, 0}}, {{0, 1}, {1, 2}});
  const double s = std::sqrt(3.0) / 2;
  for (double d : {1.2, 1.7}) {
    mode(d == 1.7, true);
    const Point up{0.5 * d, s * d, 0}, down{0.5 * d, -s * d, 0};
    const Point uu{0.5, s, 0}, ud{0.5, -s, 0};
    for (const Point& p : {Point{0.6, 1.0, 0}, Point{0.9, -1.5, 0}, Point{0.0, 0.5, 0.3}}) {
      const double a = centre(-1, up, uu, p), b = centre(-1, down, ud, p);
      EXPECT_NEAR(gb(p), std::fmax(a, b), 1e-5) << d << " " << p[0] << " " << p[1];
    }
  }
}

// A donor well and an acceptor peak at one node: the current rule adds
// the deepest and the highest, the old rule keeps the strongest.
TEST_F(GridHbondTest, DonorAndAcceptorCombined) {
  vek({{"o1", 50, 0, 0, 0}, {"c2", 111, -1.2, 0, 0}, {"c3", 111, -1.8, 1.0392305, 0}, {"c9", 111, 0.6, 3.0, 0},
       {"h9", 2, 0.6, 2.0, 0}},
      {{0, 1}, {1, 2}, {3, 4}});
  const double s = std::sqrt(3.0) / 2;
  const Point p{0.6, 1.2, 0};
  mode(false, true);
  const double donor = centre(1, {0.6, 1.4, 0}, {0, -1, 0}, p);
  const double peak = std::fmax(centre(-1, {0.6, 1.2 * s, 0}, {0.5, s, 0}, p),
                                centre(-1, {0.6, -1.2 * s, 0}, {0.5, -s, 0}, p));
  EXPECT_NEAR(gb(p), donor + peak, 1e-5);
  // Old mode: centres at 1.7 A; the strongest contribution alone.
  mode(true, false);
  const double oldDonor = centre(1, {0.6, 0.3, 0}, {0, -1, 0}, p);
  const double oldPeak = std::fmax(centre(-1, {0.85, 1.7 * s, 0}, {0.5, s, 0}, p),
                                   centre(-1, {0.85, -1.7 * s, 0}, {0.5, -s, 0}, p));
  EXPECT_NEAR(gb(p), std::fabs(oldDonor) > std::fabs(oldPeak) ? oldDonor : oldPeak, 1e-5);
}

// Metal ions: isotropic wells of weight 3, of which a node keeps the
// deepest; the map never goes below -2.
TEST_F(GridHbondTest, MetalWells) {
  vek({{"zn", 286, 0, 0, 0}, {"zn2", 286, 3, 0, 0}}, {});
  EXPECT_EQ(gb({0, 0, 0}), -2.0f);
  EXPECT_NEAR(gb({1, 0, 0}), -3 * std::exp(-0.5), 1e-6);
  EXPECT_NEAR(gb({1.5, 0, 1}), -3 * std::exp(-(2.25 + 1) / 2), 1e-6);
  // A fluoride (MMFF 89) is no metal.
  seltree::atomAt(sh->cuob, 0)->code = &sh->atomCodes[273];
  EXPECT_NEAR(gb({1, 0, 0}), -3 * std::exp(-2.0), 1e-6);
}

// Old mode: the well sits 1.7 A from the metal away from its n, o and s
// neighbours within 2.5 A; without them the metal warns once per call and
// keeps a direction of (0.001, 0.001, 0.001).
TEST_F(GridHbondTest, OldModeMetalDirection) {
  mode(true, false);
  setLogical("l_warn", 1);
  S_OB* ob = vek({{"zn", 286, 0, 0, 0}, {"cx", 111, 0, 2, 0}}, {});
  // The direction is the call's own: the metal's tree record keeps its
  // tether point and list-time place.
  S_VK* vk = obFirstAtom(ob)->vk;
  vk->tetherPoint[0] = 1, vk->tetherPoint[1] = 2, vk->tetherPoint[2] = 3;
  vk->savedPos[0] = 4;
  S_VAMP* m = box("m_gb", {10, 0, 0}, {3, 2, 1}, 0.1);
  ASSERT_EQ(make(TM_GB, m, 0), 1);
  EXPECT_EQ(vk->tetherPoint[0], 1.0f);
  EXPECT_EQ(vk->tetherPoint[2], 3.0f);
  EXPECT_EQ(vk->savedPos[0], 4.0f);
  const std::string odd = " Warning> odd metal zn, could not deduce coordination direction";
  const size_t first = reported.find(odd);
  ASSERT_NE(first, std::string::npos) << reported;
  EXPECT_EQ(reported.find(odd, first + 1), std::string::npos) << reported;
  const Point tiny{0.001, 0.001, 0.001};
  EXPECT_NEAR(value(m, 1, 1), centre(3, tiny, tiny, {1.1, 0.1, 0}), 1e-6);
  // An oxygen 2 A up: the well 1.7 A down, stretched along that line.
  seltree::atomAt(ob, 1)->name[0] = 'o';
  const Point p{1.5, -1.7, 0};
  EXPECT_NEAR(gb(p), centre(3, {0, -1.7, 0}, {0, -1.7, 0}, p), 1e-6);
  EXPECT_EQ(reported.find(odd), std::string::npos);
}

// Surface weights 0.6 (1 + 1/(1 + s/10)): 1.2 for a buried donor, towards
// 0.6 for an exposed one; occupancy multiplies with that option.
TEST_F(GridHbondTest, SurfaceAndOccupancyWeights) {
  S_OB* ob = vek({{"c1", 111, 0, 0, 0}, {"h1", 2, 1, 0, 0}}, {{0, 1}});
  S_AT* h = seltree::atomAt(ob, 1);
  const Point c{1.6, 0, 0};
  h->area = 0;
  EXPECT_NEAR(gb(c, GP_SURFACE), -1.2, 1e-6);
  h->area = 30;
  EXPECT_NEAR(gb(c, GP_SURFACE), -0.6 * (1 + 1 / 4.0), 1e-6);
  h->area = 1e6f;
  EXPECT_NEAR(gb(c, GP_SURFACE), -0.6, 1e-4);
  h->occ = 0.25f;
  EXPECT_NEAR(gb(c, GP_OCCUPANCY), -0.25, 1e-6);
  EXPECT_NEAR(gb(c), -1, 1e-6);
}

// Far nodes get exactly 0; an object without internal coordinates is
// refused.
TEST_F(GridHbondTest, FarNodesAndObjectKind) {
  vek({{"c1", 111, 0, 0, 0}, {"h1", 2, 1, 0, 0}}, {{0, 1}});
  EXPECT_EQ(gb({40, 0, 0}), 0.0f);
  dtObject(sh->firstObject, KF_simple);
  receptor({{"c1", 111, 0, 0, 0}, {"h1", 2, 1, 0, 0}}, 1);
  S_VAMP* m = at({1.6, 0, 0}, 0.1);
  EXPECT_EQ(make(TM_GB, m, 0), 0);
  EXPECT_NE(reported.find("[2765] Current object is NOT a true VEK-object"), std::string::npos) << reported;
}

}  // namespace gridpotential_hbond_test
