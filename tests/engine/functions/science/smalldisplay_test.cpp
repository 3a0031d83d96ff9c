// The point-in-polygon test of lasso selection: edges, a concave outline
// and lists too short for a polygon.
#include "engine/functions/science/smalldisplay.h"

#include <gtest/gtest.h>

namespace smalldisplay_test {

TEST(IsInsidePoly, SquareEdgesAndDegenerateLists) {
  const int square[8] = {0, 0, 10, 0, 10, 10, 0, 10};
  struct Case {
    int x, y;
    int inside;
  } cases[] = {
      {5, 5, 1},   {15, 5, 0}, {-1, 5, 0}, {5, 0, 1},  // lower edge counts
      {5, 10, 0},                                      // upper edge does not
      {0, 5, 1},   {10, 5, 0},                         // left edge in, right out
      {5, -3, 0},  {9, 9, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(isInsidePoly(c.x, c.y, 8, square), c.inside) << c.x << "," << c.y;
  // A concave outline: the notch is outside.
  const int u[16] = {0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30};
  EXPECT_EQ(isInsidePoly(15, 20, 16, u), 0);
  EXPECT_EQ(isInsidePoly(5, 20, 16, u), 1);
  EXPECT_EQ(isInsidePoly(15, 5, 16, u), 1);
  // Fewer than two numbers: never inside.
  EXPECT_EQ(isInsidePoly(0, 0, 0, square), 0);
  EXPECT_EQ(isInsidePoly(0, 0, 1, square), 0);
}

}  // namespace smalldisplay_test
