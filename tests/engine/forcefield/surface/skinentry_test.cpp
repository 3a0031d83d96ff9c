// Tests of the skin entry's set-up and exits: the hidden parameters in
// R_out, the probe and the radius rule, the skin list ids of the graphics
// planes with the [1234] refusal, and the object, molecule lists, chain
// and current object put back after a failing pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/forcefield/energy/bem.h"  // mkmlsf
#include "engine/forcefield/surface/skin.h"
#include "engine/shell/interp/gfstate.h"
#include "tests/engine/forcefield/surface/skinfixture.h"

namespace skinentry_test {

using skinfixture::Ball;
using skinfixture::Links;

class SkinEntryTest : public skinfixture::SkinTest {
protected:
  void SetUp() override {
    SkinTest::SetUp();
    if (HasFatalFailure()) return;
    if (!sh->ext) {
      own.reset(new GF_WINDOW_DATA_EXT());
      sh->ext = own.get();
    }
  }
  void TearDown() override {
    if (sh && own) sh->ext = nullptr;
    own.reset();
    SkinTest::TearDown();
  }
  int build(int s1, int s2, int mode, unsigned long long flags) {
    return call([&] { return mkmlsf(s1, s2, mode, flags); });
  }
  std::unique_ptr<GF_WINDOW_DATA_EXT> own;
};

// R_out {a, b, 33} sets the expansion a and the probe increment b (at
// most 0.7), both dropped beyond 1.5, and reads 0 0 0 after; any other
// R_out is left alone. The surface and clash bits take the probe to 0 and
// the expansion to waterRadius.
TEST_F(SkinEntryTest, HiddenParametersAndProbe) {
  struct Case {
    std::vector<double> rout;
    unsigned long long flags;
    double expand, probe;
    std::vector<double> after;
  } cases[] = {
      {{0.5, 0.2, 33.0}, 0, 0.5, 1.6, {0, 0, 0}},
      {{2.0, 0.2, 33.0}, 0, 0, 1.4, {0, 0, 0}},
      {{0.5, 0.9, 33.0}, 0, 0.5, 2.1, {0, 0, 0}},
      {{0.5, -2.0, 33.0}, 0, 0, 1.4, {0, 0, 0}},
      {{0.5, 0.2, 33.5}, 0, 0, 1.4, {0.5, 0.2, 33.5}},
      {{0.5, 33.0}, 0, 0, 1.4, {0.5, 33.0}},
      {{0.5, 0.2, 33.0, 1.0}, 0, 0, 1.4, {0.5, 0.2, 33.0, 1.0}},
      {{0}, SKF_SURFACE, 1.4, 0, {0}},
      {{0}, SKF_CLASH, 1.4, 0, {0}},
  };
  for (const Case& c : cases) {
    setRout(c.rout);
    ASSERT_EQ(build(0, 0, SK_AREA, c.flags), 1) << reported;
    EXPECT_NEAR(sk.expand, c.expand, 1e-12) << c.rout.size() << " " << c.flags;
    EXPECT_NEAR(sk.p, c.probe, 1e-12) << c.rout.size() << " " << c.flags;
    EXPECT_NEAR(sh->sfProbe, c.probe, 1e-12);
    EXPECT_NEAR(sk.p2, c.probe * c.probe, 1e-12);
    EXPECT_NEAR(sk.pinv, c.probe ? 1 / c.probe : 0, 1e-12);
    EXPECT_EQ(sk.surface, (c.flags & (SKF_SURFACE | SKF_CLASH)) != 0);
    EXPECT_EQ(routValues(), c.after);
  }
}

// The base radius is Rvwel exactly when one of l_ecep and the energy mode
// holds.
TEST_F(SkinEntryTest, RadiusRule) {
  struct Case {
    int ecep, mode, electrostatic;
  } cases[] = {
      {1, SK_AREA, 0}, {1, SK_VOLUME, 0}, {1, SK_GROB, 0}, {1, 11, 0},
      {1, SK_ENERGY, 1}, {0, SK_AREA, 1}, {0, SK_ENERGY, 0},
  };
  for (const Case& c : cases) {
    setLogical("l_ecep", static_cast<unsigned char>(c.ecep));
    ASSERT_EQ(build(0, 0, c.mode, 0), 1) << reported;
    EXPECT_EQ(sk.useElectrostatic, c.electrostatic) << c.ecep << " " << c.mode;
  }
}

// A plane takes the lowest free skin list id and keeps it; the working
// plane finds all seven taken and fails before anything changes.
TEST_F(SkinEntryTest, PlaneListIds) {
  unsigned int* lists = sh->ext->planeLists;
  for (int p = 0; p < 8; p++) lists[p] = 0;
  const int planes[][2] = {{2, 84}, {5, 85}, {2, 84}, {1, 86}};
  for (const auto& p : planes) {
    sh->ext->gfPlane = static_cast<signed char>(p[0]);
    ASSERT_EQ(build(0, 0, 11, 0), 1) << reported;
    EXPECT_EQ(lists[p[0]], static_cast<unsigned int>(p[1])) << p[0];
  }
  // Measuring modes take no list.
  sh->ext->gfPlane = 3;
  ASSERT_EQ(build(0, 0, SK_AREA, 0), 1);
  EXPECT_EQ(lists[3], 0u);
  for (int p = 1; p <= 7; p++) lists[p] = static_cast<unsigned int>(83 + p);
  sh->ext->gfPlane = 0;
  setRout({0.5, 0.2, 33.0});
  sh->nskvx = 7;
  EXPECT_EQ(build(0, 0, 11, 0), 0);
  EXPECT_NE(reported.find(" [1234] too many skins created already"), std::string::npos) << reported;
  EXPECT_EQ(lists[0], 0u);
  for (int p = 1; p <= 7; p++) EXPECT_EQ(lists[p], static_cast<unsigned int>(83 + p));
  EXPECT_EQ(routValues(), std::vector<double>({0.5, 0.2, 33.0}));
  EXPECT_EQ(sh->nskvx, 7);
  sh->nskvx = 0;
}

// An object without selected atoms adds nothing and the build succeeds,
// with no boundary elements in energy mode.
TEST_F(SkinEntryTest, UnselectedObjectIsSkipped) {
  S_OB* ob = balls("plain", {{0, 0, 0, 1.7}});
  ob->selMask &= ~slotBit(6);
  setReal("r_out", 5);
  ASSERT_EQ(build(6, 6, SK_AREA, 0), 1) << reported;
  EXPECT_EQ(real("r_out"), 0);
  EXPECT_EQ(integer("i_out"), 0);
  // The boundary of no surface atom: nothing from an earlier call's count.
  sk.nSurface = 5;
  sh->nbuat = 5;
  ASSERT_EQ(build(6, 6, SK_ENERGY, 0), 1) << reported;
  EXPECT_EQ(sh->nbuat, 0);
  EXPECT_EQ(sh->buix, nullptr);
}

// A pass that fails ([2051] on the 300th big atom of the second molecule)
// leaves the molecule list, the atom chain with its back-links and the
// current object as they were, with and without the molecule bit.
TEST_F(SkinEntryTest, FailingPassRestoresTheObject) {
  for (unsigned long long flags : {0ULL, SKF_MOLECULE}) {
    S_OB* first = balls("first", {{0, 0, 0, 1.7}});
    std::vector<Ball> small = {{0, 0, 0, 1.7}, {3, 0, 0, 1.7}, {0, 3, 0, 1.7}};
    std::vector<Ball> big;
    for (int i = 0; i < 300; i++) big.push_back({10.0 * (i % 20), 10.0 * (i / 20), 40.0, 3.0, 9});
    S_OB* ob = molecules("two", {small, big});
    const int slot = 5;
    ob->selMask |= slotBit(slot);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->selMask |= slotBit(slot);
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask |= slotBit(slot);
    sh->cuob = first;
    const Links before(ob);
    EXPECT_EQ(build(slot, slot, SK_GROB, flags), 0) << flags;
    EXPECT_NE(reported.find("[2051]  skin> too many big atoms"), std::string::npos) << flags << reported;
    EXPECT_TRUE(Links(ob) == before) << flags;
    EXPECT_EQ(sh->cuob, first) << flags;
    dtObject(ob, KF_simple);
    dtObject(first, KF_simple);
  }
}

}  // namespace skinentry_test
