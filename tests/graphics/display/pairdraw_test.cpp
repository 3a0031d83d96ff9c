// Tests of where pair labels go: the anchor of each kind (midpoint, on the
// bisector of a planar angle at its arc, beside the middle bond of a
// dihedral), the pair's own label offset added, opposite arms of a planar
// angle, and the value label's screen offset by the drawn bits.
#include "graphics/display/pairdraw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objdelete.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "graphics/render/ballstick.h"  // atomActualStickRadius
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace pairdraw_test {

struct P3 {
  double x, y, z;
};

AtomDescr fixed(P3 p) {
  AtomDescr d;
  d.obIndex = -1;
  d.xyz[0] = p.x, d.xyz[1] = p.y, d.xyz[2] = p.z;
  return d;
}

AtomPair pairOf(std::vector<P3> points) {
  AtomPair p;
  for (const P3& q : points) p.atoms.append(fixed(q));
  return p;
}

void expectNear(const double* got, P3 want) {
  EXPECT_NEAR(got[0], want.x, 1e-9);
  EXPECT_NEAR(got[1], want.y, 1e-9);
  EXPECT_NEAR(got[2], want.z, 1e-9);
}

using PairLabelTest = testshell::ShellTest;

TEST_F(PairLabelTest, AnchorsOfEveryKind) {
  const double h = std::sqrt(0.75);
  const double k = 0.1 / std::hypot(1.5, h);  // the dihedral's side vector scaled to 0.1
  struct Case {
    const char* what;
    AdistType kind;
    std::vector<P3> points;
    P3 anchor;
  } cases[] = {
      {"distance: the midpoint", ADIST_DISTANCE, {{0, 0, 0}, {2, 4, 6}}, {1, 2, 3}},
      {"hydrogen bond: the midpoint", ADIST_HBOND, {{-1, 0, 0}, {1, 2, 0}}, {0, 1, 0}},
      {"right angle, arms of 2", ADIST_ANGLE, {{2, 0, 0}, {0, 0, 0}, {0, 2, 0}},
       {0.4 / std::sqrt(2), 0.4 / std::sqrt(2), 0}},
      {"arms of 1 and 5: radius 0.3 on the sum of the arms", ADIST_ANGLE, {{1, 0, 0}, {0, 0, 0}, {0, 5, 0}},
       {0.3 / std::hypot(1, 5), 1.5 / std::hypot(1, 5), 0}},
      {"angle away from the origin", ADIST_ANGLE, {{5, 1, 1}, {1, 1, 1}, {1, 5, 1}},
       {1 + 0.6 / std::sqrt(2), 1 + 0.6 / std::sqrt(2), 1}},
      {"dihedral of sixty degrees", ADIST_TORSION, {{1, 0, 0}, {0, 0, 0}, {0, 0, 1.5}, {0.5, h, 1.5}},
       {1.5 * k, h * k, 0.75}},
      {"dihedral with the last arm turned back", ADIST_TORSION, {{1, 0, 0}, {0, 0, 0}, {0, 0, 1.5}, {-0.5, h, 1.5}},
       {1.5 * k, -h * k, 0.75}},
      {"atom group: the first two", ADIST_GROUP, {{0, 0, 0}, {0, 0, 4}, {9, 9, 9}}, {0, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AtomPair p = pairOf(c.points);
    double at[3];
    p.getLabelPos(c.kind, PD_NUMBER, at);
    expectNear(at, c.anchor);
    // The pair's own label offset moves the anchor.
    p.setLabelText(KivString("x"));
    S_STLA* r = p.label.record();
    ASSERT_NE(r, nullptr);
    r->x = 0.5f, r->y = -1.0f, r->z = 2.0f;
    p.getLabelPos(c.kind, PD_LABEL, at);
    expectNear(at, {c.anchor.x + 0.5, c.anchor.y - 1, c.anchor.z + 2});
  }
}

// Opposite arms have no bisector: the anchor still lies at the arc's
// radius from the vertex, square to the arms.
TEST_F(PairLabelTest, StraightAngleAnchorsBesideTheVertex) {
  for (P3 arm : {P3{2, 0, 0}, P3{0, 0, 3}, P3{1, 1, 0}}) {
    AtomPair p = pairOf({{arm.x, arm.y, arm.z}, {0, 0, 0}, {-arm.x, -arm.y, -arm.z}});
    double at[3];
    p.getLabelPos(ADIST_ANGLE, PD_NUMBER, at);
    const double w[3] = {arm.x, arm.y, arm.z};
    const double r = AtomPair::planarAngleArcRadius(w, w);
    EXPECT_NEAR(std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]), r, 1e-9);
    EXPECT_NEAR(at[0] * arm.x + at[1] * arm.y + at[2] * arm.z, 0, 1e-9);
  }
}

class PairLabelAtomTest : public testshell::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    ob = seltree::addObject("aa", 1, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"a0", "a1"}}}}});
  }
  void TearDown() override {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellTest::TearDown();
  }
  S_OB* ob = nullptr;
};

// A vertex atom drawn as a ball pushes the arc, and so the anchor, out by
// the stick radius.
TEST_F(PairLabelAtomTest, BallAtTheVertexPushesTheAngleAnchorOut) {
  setSettingReal("GRAPHICS.stickRadius", 0.25);
  AtomPair p = pairOf({{2, 0, 0}, {0, 0, 0}, {0, 2, 0}});
  AtomDescr& v = p.atoms.r(1);
  v.obIndex = 0;
  v.atomIndex = 0;
  v.atom = seltree::atomAt(ob, 0);
  struct Case {
    unsigned shows;
    double radius;
  } cases[] = {{DS_WIRE, 0.4}, {DS_BALL, 0.65}, {DS_WIRE | DS_BALL, 0.65}, {DS_STICK, 0.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    v.atom->dsw[0] = c.shows;
    double at[3];
    p.getLabelPos(ADIST_ANGLE, PD_NUMBER, at);
    expectNear(at, {c.radius / std::sqrt(2), c.radius / std::sqrt(2), 0});
  }
}

// The value label's offset: 0.1 beside a solid line, plus half the row of
// balls' width (the stick radii of both ends times the hydrogen-bond width
// and the ball-to-stick ratio) beside balls, nothing beside a dotted line.
TEST_F(PairLabelTest, ValueOffsetFollowsTheDrawnBits) {
  setSettingReal("GRAPHICS.hbondWidth", 0.5);
  setSettingReal("GRAPHICS.ballStickRatio", 2.0);
  AtomPair p = pairOf({{0, 0, 0}, {1, 0, 0}});
  const double ends = 2 * atomActualStickRadius(nullptr);
  struct Case {
    unsigned mask;
    double offset;
  } cases[] = {
      {PD_DOT | PD_NUMBER, 0},
      {PD_WIRE | PD_NUMBER, 0.1},
      {PD_BALL | PD_NUMBER, ends * 0.5 * 2.0 * 0.5},
      {PD_WIRE | PD_BALL, 0.1 + ends * 0.5 * 2.0 * 0.5},
      {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    p.planeMasks.r(0) = c.mask;
    float x = -1, y = -1;
    p.getLabelOffsetXY(&x, &y, false, 0);
    EXPECT_NEAR(x, c.offset, 1e-6);
    EXPECT_NEAR(y, c.offset, 1e-6);
    p.getLabelOffsetXY(nullptr, &y, false, 0);  // either output may be left out
  }
  EXPECT_GT(ends, 0);
}

}  // namespace pairdraw_test
