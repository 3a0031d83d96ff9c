// The whole skin build on hostile atom sets: dense random clusters,
// coincident and collinear atoms, lattices whose planes pass through
// crossing points, and atoms of every size. Each build ends either with a
// surface of finite area and volume or with a reported message, and the
// object's chain and molecule list are as before either way.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/energy/bem.h"  // mkmlsf
#include "engine/forcefield/surface/skin.h"
#include "tests/engine/forcefield/surface/skinfixture.h"

namespace skinstress_test {

using skinfixture::Ball;
using skinfixture::Links;

class SkinStressTest : public skinfixture::SkinTest {
protected:
  // One measured build of the object's skin in the given mode: a finite
  // result on success, a message on failure, the links kept.
  void measure(const std::string& label, int mode) {
    const Links before(sh->cuob);
    const int ok = call([mode] { return mkmlsf(0, 0, mode, 0); });
    EXPECT_TRUE(Links(sh->cuob) == before) << label;
    if (ok) {
      const double v = real("r_out");
      EXPECT_TRUE(std::isfinite(v)) << label;
      if (mode == SK_AREA) {
        EXPECT_GE(v, 0) << label;
      }
    } else {
      EXPECT_NE(reported, "") << label << ": a failure without a message";
    }
  }
};

std::vector<Ball> cluster(unsigned seed, int n, double box, double rmin, double rmax) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> at(-box / 2, box / 2), radius(rmin, rmax);
  std::vector<Ball> bs;
  for (int i = 0; i < n; i++) bs.push_back({at(g), at(g), at(g), radius(g)});
  return bs;
}

TEST_F(SkinStressTest, HostileAtomSetsGiveASurfaceOrAMessage) {
  struct Case {
    std::string label;
    std::vector<Ball> balls;
  };
  std::vector<Case> cases;
  for (unsigned seed = 1; seed <= 6; seed++) {
    cases.push_back({"dense cluster " + std::to_string(seed), cluster(seed, 60, 6.0, 1.2, 2.0)});
    cases.push_back({"loose cluster " + std::to_string(seed), cluster(100 + seed, 40, 14.0, 1.0, 2.2)});
  }
  // Every atom twice, and one atom many times over.
  std::vector<Ball> doubled = cluster(7, 20, 8.0, 1.5, 1.8), copies = doubled;
  doubled.insert(doubled.end(), copies.begin(), copies.end());
  cases.push_back({"every atom twice", doubled});
  cases.push_back({"one place ten times", std::vector<Ball>(10, Ball{1, 2, 3, 1.7})});
  std::vector<Ball> line, lattice, sizes;
  for (int i = 0; i < 12; i++) line.push_back({1.5 * i, 0, 0, 1.7});
  cases.push_back({"collinear", line});
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 3; k++) lattice.push_back({3.0 * i, 3.0 * j, 3.0 * k, 1.7});
  cases.push_back({"cubic lattice", lattice});
  for (int i = 0; i < 8; i++) sizes.push_back({2.0 * i, 0.5 * (i % 2), 0, 0.005 + 0.8 * i});
  cases.push_back({"tiny to big atoms", sizes});
  for (const Case& c : cases) {
    balls("hostile", c.balls);
    measure(c.label + " (area)", SK_AREA);
    measure(c.label + " (volume)", SK_VOLUME);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
}

}  // namespace skinstress_test
