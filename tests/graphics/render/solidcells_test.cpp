// The box tests that decide which cells of the ball and stick lists a
// capture's view calls and where it may cull back faces: outside in x or y
// only when every corner is, never for a box reaching behind the eye; and
// unclipped only when every corner lies strictly between near and far.
#include <gtest/gtest.h>

#include "graphics/render/solidcells.h"

namespace solidcells_test {

// The identity view: the visible volume is the cube -1..1.
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// A perspective view looking down -z (near 1, far 10, 90 degrees).
const double kPerspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -11.0 / 9, -1, 0, 0, -20.0 / 9, 0};

struct BoxCase {
  const char* what;
  const double* view;
  double box[6];
  bool outside, unclipped;
};

const BoxCase kCases[] = {
    {"inside", kIdentity, {-0.5, -0.5, -0.5, 0.5, 0.5, 0.5}, false, true},
    {"right of the view", kIdentity, {1.2, -0.5, -0.5, 2, 0.5, 0.5}, true, true},
    {"below the view", kIdentity, {-0.5, -3, -0.5, 0.5, -1.5, 0.5}, true, true},
    {"straddling the right edge", kIdentity, {0.9, -0.5, -0.5, 1.5, 0.5, 0.5}, false, true},
    {"within the margin of the edge", kIdentity, {1.005, 0, 0, 1.2, 0.1, 0.1}, false, true},
    {"cut by the near plane", kIdentity, {-0.1, -0.1, -1.5, 0.1, 0.1, 0}, false, false},
    {"beyond the far plane", kIdentity, {-0.1, -0.1, 1.2, 0.1, 0.1, 1.5}, false, false},
    {"in front of a perspective eye", kPerspective, {-1, -1, -5, 1, 1, -4}, false, true},
    {"beside a perspective eye", kPerspective, {20, -1, -5, 22, 1, -4}, true, true},
    // A corner behind the eye has no safe answer in x or y.
    {"reaching behind the eye", kPerspective, {20, -1, -5, 22, 1, 2}, false, false},
};

TEST(SolidCellsTest, BoxesAreOutsideOrUnclippedOnlyWhenEveryCornerIs) {
  for (const BoxCase& c : kCases) {
    EXPECT_EQ(solidBoxOutside(c.view, c.box, 0.01), c.outside) << c.what;
    EXPECT_EQ(solidBoxUnclipped(c.view, c.box, 1e-6), c.unclipped) << c.what;
  }
}

}  // namespace solidcells_test
