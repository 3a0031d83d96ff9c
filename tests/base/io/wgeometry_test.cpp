// Tests of points, rectangles, 4x4 transforms with their inverses, point
// lists, the polygon test and the shape makers.
#include <gtest/gtest.h>

#include <cmath>

#include "base/io/wgeometry.h"
#include "base/values/extreal.h"
#include "base/values/kivstring.h"

namespace wgeometry_test {

// Each coordinate is checked on its own, so a failure shows which one is off, and a NaN coordinate
// fails too. The absolute tolerance of 1e-5 suits coordinates of a few units held as float.
void expectPoint(const WPoint& p, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

// matrix · inverse must be the identity.
void expectInverseConsistent(const WMatrix& m, double tol = 1e-9) {
  // The product is taken from the two stored arrays, so this catches a transform that updates the
  // matrix but leaves its inverse behind. Only the tolerance varies between callers.
  double prod[16];
  WMatrix::mult(m.inverse, m.matrix, prod);  // column-major: matrix · inverse
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(prod[i], WMatrix::idMatrix[i], tol) << i;
}

TEST(WMatrix, TranslateMapsAndInverseMapsBack) {
  WMatrix m;
  m.translate(1, 2, 3);
  WPoint p = WMatrix::map(m.matrix, WPoint(0, 0, 0));
  expectPoint(p, 1, 2, 3);
  expectPoint(WMatrix::map(m.inverse, p), 0, 0, 0);
  // Distances ignore the translation part: (1, 1, 1) stays as it is, where map would give (2, 3,
  // 4).
  expectPoint(WMatrix::mapDist(m.matrix, WPoint(1, 1, 1)), 1, 1, 1);
}

TEST(WMatrix, ScaleInverseEqualsInvertedCopy) {
  WMatrix m;
  m.scale(2, 2, 2);
  // invert overwrites its argument, so it runs on a copy and the matrix stays intact. The stored
  // inverse was built by scale itself, which makes this a comparison of two separate computations.
  double copy[16];
  for (int i = 0; i < 16; ++i) copy[i] = m.matrix[i];
  ASSERT_TRUE(WMatrix::invert(copy));
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(copy[i], m.inverse[i]) << i;
  EXPECT_EQ(m.inverse[0], 0.5);
  EXPECT_EQ(m.inverse[5], 0.5);
  EXPECT_EQ(m.inverse[10], 0.5);
  EXPECT_EQ(m.inverse[15], 1);
}

TEST(WMatrix, RotationsAreRightHanded) {
  // Every case is a quarter turn, passed as cosine 0 and sine 1. The axes follow the cycle y to z,
  // z to x, x to y; a flipped sine sign would give the negated axis.
  struct Case {
    void (WMatrix::*rot)(double, double);
    WPoint in, out;
  } cases[] = {
      {&WMatrix::rotateX, WPoint(0, 1, 0), WPoint(0, 0, 1)},
      {&WMatrix::rotateY, WPoint(0, 0, 1), WPoint(1, 0, 0)},
      {&WMatrix::rotateZ, WPoint(1, 0, 0), WPoint(0, 1, 0)},
  };
  for (const Case& c : cases) {
    WMatrix m;
    (m.*c.rot)(0, 1);
    expectPoint(WMatrix::map(m.matrix, c.in), c.out.x, c.out.y, c.out.z);
    expectPoint(WMatrix::map(m.inverse, c.out), c.in.x, c.in.y, c.in.z);
  }
}

TEST(WMatrix, ComposedTransformsKeepExactInverse) {
  WMatrix m;
  // Unequal scale factors between rotations make the order of the factors matter, so an inverse
  // composed in the wrong order shows up here.
  m.translate(3, -1, 2);
  m.rotateX(std::cos(0.3), std::sin(0.3));
  m.scale(2, -0.5, 4);  // mirror included
  m.rotateY(std::cos(1.1), std::sin(1.1));
  m.rotateZ(std::cos(-0.7), std::sin(-0.7));
  expectInverseConsistent(m);

  double inv[16], glu[16];
  for (int i = 0; i < 16; ++i) inv[i] = m.matrix[i];
  ASSERT_TRUE(WMatrix::invert(inv));  // negative determinant still inverts
  ASSERT_TRUE(WMatrix::invertGLU(m.matrix, glu));
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(inv[i], m.inverse[i], 1e-9) << i;
    EXPECT_NEAR(glu[i], m.inverse[i], 1e-9) << i;
  }
  // Translation and rotations have determinant 1, so only the scale counts: 2 · -0.5 · 4 = -4.
  EXPECT_NEAR(WMatrix::determinant(m.matrix), 2 * -0.5 * 4, 1e-9);
}

TEST(WMatrix, RotateZAroundPointKeepsThePoint) {
  WMatrix m;
  // The angle is in radians. (3, 3) lies one unit to the right of the centre, so a quarter turn
  // puts it one unit above, at (2, 4).
  m.rotateZAroundPoint(WPoint(2, 3, 0), M_PI / 2);
  expectPoint(WMatrix::map(m.matrix, WPoint(2, 3, 0)), 2, 3, 0);
  expectPoint(WMatrix::map(m.matrix, WPoint(3, 3, 0)), 2, 4, 0);
  expectInverseConsistent(m);
}

TEST(WMatrix, InvertGLUNeedsPivoting) {
  // Zero in the first diagonal place: only partial pivoting inverts it.
  const double m[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  double out[16];
  ASSERT_TRUE(WMatrix::invertGLU(m, out));
  // The matrix and the computed result are paired in one object so that the helper can multiply
  // them.
  WMatrix w(m, out);
  expectInverseConsistent(w);
}

TEST(WMatrix, SingularMatricesFail) {
  // Entries 4 to 7, the second column, are all zero, which makes the determinant 0.
  double zeroCol[16] = {1, 2, 3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  double dst[16];
  // The marker value 42 shows that a failed invertGLU leaves its destination untouched.
  for (double& v : dst) v = 42;
  EXPECT_FALSE(WMatrix::invertGLU(zeroCol, dst));
  for (double v : dst) EXPECT_EQ(v, 42);
  EXPECT_FALSE(WMatrix::invert(zeroCol));
  float fz[16] = {0};
  EXPECT_FALSE(WMatrix::invertGLU(fz, fz));
}

TEST(WMatrix, FloatVariants) {
  // Read by columns, this scales by 2, 4, 8 and then moves by 1, so (1, 1, 1) becomes (3, 5, 9).
  // The determinant is 2 · 4 · 8 = 64.
  float m[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 1, 1, 1};
  float v[4] = {1, 1, 1, 1}, out[4];
  WMatrix::mult44by41(m, v, out);
  EXPECT_FLOAT_EQ(out[0], 3);
  EXPECT_FLOAT_EQ(out[1], 5);
  EXPECT_FLOAT_EQ(out[2], 9);
  EXPECT_FLOAT_EQ(out[3], 1);
  EXPECT_FLOAT_EQ(WMatrix::determinant(m), 64);
  // No inverse is passed here, so the constructor has to derive it from the float values.
  WMatrix w(m);
  expectInverseConsistent(w, 1e-6);
}

TEST(WMatrix, MultIsRowMajorProduct) {
  WMatrix a, b;
  a.translate(1, 0, 0);
  b.scale(2, 3, 4);
  double out[16];
  WMatrix::mult(a.matrix, b.matrix, out);  // column-major reading: b · a
  // The translation acts first: 0 + 1 = 1, then 1 · 2 = 2. The opposite order would give 1.
  expectPoint(WMatrix::map(out, WPoint(0, 0, 0)), 2, 0, 0);
}

TEST(WMatrix, FromStringPerRowAndPerColumn) {
  // One text is read both ways. By rows, the 5, 6, 7 ending the first three rows land in the
  // translation places 12 to 14; by columns, the numbers keep their text order and land at 3, 7
  // and 11.
  KivString text("1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1");
  WMatrix m;
  ASSERT_TRUE(m.fromPerRowString(text));
  EXPECT_EQ(m.matrix[12], 5);
  EXPECT_EQ(m.matrix[13], 6);
  EXPECT_EQ(m.matrix[14], 7);
  EXPECT_NEAR(m.inverse[12], -5, 1e-12);
  WMatrix c;
  ASSERT_TRUE(c.fromPerColString(text));
  EXPECT_EQ(c.matrix[3], 5);
  EXPECT_EQ(c.matrix[7], 6);
  EXPECT_EQ(c.matrix[11], 7);
}

TEST(WMatrix, FromStringFailures) {
  WMatrix m;
  EXPECT_FALSE(m.fromPerRowString(KivString("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15")));
  EXPECT_EQ(m.matrix[4], 2);  // earlier numbers are stored
  WMatrix s;
  // All sixteen numbers parse, but the second column is twice the first, so inversion fails. The
  // matrix still holds the new numbers, so a false result does not mean an unchanged object.
  EXPECT_FALSE(s.fromPerColString(KivString("1 2 3 4 2 4 6 8 0 0 1 0 0 0 0 1")));
  EXPECT_EQ(s.matrix[4], 2);
  EXPECT_FALSE(s.fromPerColString(KivString("1 x")));
  EXPECT_FALSE(s.fromPerColString(KivString("")));
}

TEST(WMatrix, ParallelProjectionMapsBoxToUnitCube) {
  WMatrix p = WMatrix::parallelProjection(0, 10, 0, 20, 5, 1);
  // The y axis is flipped: 0 maps to 1 and 20 to -1. Depth 0 gives -(5 + 1) / (5 - 1) = -1.5,
  // outside the cube.
  expectPoint(WMatrix::map(p.matrix, WPoint(10, 20, 0)), 1, -1, -1.5);
  expectPoint(WMatrix::map(p.matrix, WPoint(0, 0, 0)), -1, 1, -1.5);
  expectInverseConsistent(p);
}

TEST(WMatrix, MapRectGrowsToAllCorners) {
  WMatrix m;
  m.rotateZ(0, 1);  // (x, y) -> (-y, x)
  // The rectangle spans x 1 to 4 and y 2 to 6. Turned, x runs from -6 to -2 and y from 1 to 4,
  // hence width 4 and height 3.
  WRect r = m.mapRect(WRect(1, 2, 3, 4));
  EXPECT_NEAR(r.x, -6, 1e-6);
  EXPECT_NEAR(r.y, 1, 1e-6);
  EXPECT_NEAR(r.width, 4, 1e-6);
  EXPECT_NEAR(r.height, 3, 1e-6);
  WPointVector v(0);
  v.append(WPoint(1, 0, 5));
  // map2D drops z to 0, while map below keeps the 5.
  WPointVector mv = m.map2D(v);
  expectPoint(mv[0], 0, 1, 0);
  expectPoint(m.map(v)[0], 0, 1, 5);
}

// The result is the cosine of the angle, not the angle: 0 for perpendicular and -1 for opposite
// vectors. A zero vector also gives 0, so callers can't tell it from a right angle.
TEST(WPoint, AngleBetween) {
  EXPECT_EQ(WPoint::angleBetween(WPoint(1, 0, 0), WPoint(0, 2, 0)), 0);
  EXPECT_EQ(WPoint::angleBetween(WPoint(1, 0, 0), WPoint(0, 0, 0)), 0);
  EXPECT_DOUBLE_EQ(WPoint::angleBetween(WPoint(1, 0, 0), WPoint(-3, 0, 0)), -1);
}

TEST(WPoint, LineThrough2D) {
  float d = 0;
  // The normal is the direction turned by a quarter and not scaled to length 1: (10, 0) becomes
  // (0, 10). The distance term is normal · point, 10 · 5 = 50, so it carries the same factor. The
  // output pointer may be null.
  WPoint n = WPoint::lineThrough2D(WPoint(0, 5), WPoint(10, 5), &d);
  expectPoint(n, 0, 10, 0);
  EXPECT_EQ(d, 50);
  WPoint::lineThrough2D(WPoint(0, 5), WPoint(10, 5), nullptr);
}

TEST(WRect, NormalizedAndExpand) {
  // A negative size moves the origin: 10 - 4 = 6 and 10 - 6 = 4.
  WRect r = WRect(10, 10, -4, -6).normalized();
  EXPECT_EQ(r.x, 6);
  EXPECT_EQ(r.y, 4);
  EXPECT_EQ(r.width, 4);
  EXPECT_EQ(r.height, 6);

  WRect e(2, 0, 3, 0);
  e.expandToContainX(RRange(1, 7));
  EXPECT_EQ(e.x, 1);
  EXPECT_EQ(e.width, 6);
  e.expandToContainY(RRange(-2, 3));  // zero height: taken as given
  EXPECT_EQ(e.y, -2);
  EXPECT_EQ(e.height, 5);
  e.expandToContainX(RRange(2, 3));  // already inside
  EXPECT_EQ(e.x, 1);
  EXPECT_EQ(e.width, 6);
}

TEST(WRect, UnionAndIntersection) {
  WRect empty;
  WRect neg(5, 5, -2, 3);
  // An empty operand is passed over rather than joined in, otherwise the union would stretch to
  // the origin.
  WRect u = empty | neg;
  EXPECT_EQ(u.width, -2);  // returned unchanged
  u = neg | empty;
  EXPECT_EQ(u.width, -2);

  WRect a(0, 0, 4, 4), b(2, 1, 4, 5);
  u = a | b;
  EXPECT_EQ(u.x, 0);
  EXPECT_EQ(u.y, 0);
  EXPECT_EQ(u.width, 6);
  EXPECT_EQ(u.height, 6);
  WRect i = a & b;
  EXPECT_EQ(i.x, 2);
  EXPECT_EQ(i.y, 1);
  EXPECT_EQ(i.width, 2);
  EXPECT_EQ(i.height, 3);
  // The width is the smaller right edge minus the larger left edge, 4 - 10 = -6, so a caller must
  // check the sign to detect disjoint rectangles.
  WRect apart = a & WRect(10, 0, 1, 1);
  EXPECT_EQ(apart.width, -6);  // not clipped to 0
  WRect none = a & empty;
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.width, 0);
}

TEST(WRect, IntersectWithLine) {
  WRect r(0, 0, 10, 10);
  // A line is the set of points with n · p = d. For n = (-1, 2) and d = 10, x = 0 gives y = 5 and
  // x = 10 gives y = 10. The coordinates of failing cases are unused.
  struct Case {
    WPoint n;
    float d;
    bool ok;
    float px, py, qx, qy;
  } cases[] = {
      {WPoint(0, 1), 5, true, 10, 5, 0, 5},    // horizontal: right crossing first
      {WPoint(1, 0), 3, true, 3, 0, 3, 10},    // vertical
      {WPoint(1, 0), 11, false, 0, 0, 0, 0},   // vertical, outside
      {WPoint(-1, 1), 0, true, 0, 0, 10, 10},  // diagonal y = x
      {WPoint(1, 1), 10, true, 10, 0, 0, 10},  // y = 10 − x
      {WPoint(-1, 1), 20, false, 0, 0, 0, 0},  // y = x + 20, above... below
      {WPoint(-1, 2), 10, true, 0, 5, 10, 10}, // y = 5 + x/2
  };
  for (const Case& c : cases) {
    // The z value 7 is a marker: only x and y of the outputs may be written.
    WPoint p(-1, -1, 7), q(-1, -1, 7);
    bool ok = r.intersectWithLine(c.n, c.d, p, q);
    EXPECT_EQ(ok, c.ok) << c.n.x << "," << c.n.y << " " << c.d;
    if (!ok) continue;
    expectPoint(p, c.px, c.py, 7);
    expectPoint(q, c.qx, c.qy, 7);
  }
}

TEST(WRect, IntersectAreaWithSegment) {
  WRect r(0, 0, 10, 10);
  WPoint p, q;
  ASSERT_TRUE(r.intersectAreaWithSegment(WPoint(2, 2), WPoint(3, 4), p, q));
  expectPoint(p, 2, 2, 0);
  expectPoint(q, 3, 4, 0);
  ASSERT_TRUE(r.intersectAreaWithSegment(WPoint(5, 5), WPoint(15, 5), p, q));
  expectPoint(p, 5, 5, 0);
  expectPoint(q, 10, 5, 0);
  ASSERT_TRUE(r.intersectAreaWithSegment(WPoint(5, -5), WPoint(5, 5), p, q));
  expectPoint(p, 5, 0, 0);
  expectPoint(q, 5, 5, 0);
  ASSERT_TRUE(r.intersectAreaWithSegment(WPoint(-5, 5), WPoint(15, 5), p, q));
  // Both ends lie outside here, and only the length of the clipped piece is checked, not its
  // direction.
  EXPECT_NEAR(std::fabs(p.x - q.x), 10, 1e-5);
  ASSERT_TRUE(r.intersectAreaWithSegment(WPoint(5, 15), WPoint(5, -5), p, q));
  expectPoint(p, 5, 10, 0);  // ordered from a to b
  expectPoint(q, 5, 0, 0);
  EXPECT_FALSE(r.intersectAreaWithSegment(WPoint(-5, 1), WPoint(-1, 9), p, q));
  EXPECT_FALSE(r.intersectAreaWithSegment(WPoint(12, 12), WPoint(12, 12), p, q));
  // The segment lies on x + y = 3, so it enters at (0, 3) and leaves at (3, 0).
  ASSERT_TRUE(r.intersectAreaWithSegment(WPoint(-2, 5), WPoint(5, -2), p, q));
  expectPoint(p, 0, 3, 0);  // corner cut, ordered from a to b
  expectPoint(q, 3, 0, 0);
}

TEST(WPointVector, PolygonContains) {
  WPointVector sq(0);
  sq << WPoint(0, 0) << WPoint(10, 0) << WPoint(10, 10) << WPoint(0, 10);
  EXPECT_TRUE(sq.polygonContains(WPoint(5, 5)));
  // Edges are half open: the left edge belongs to the square, the right one and the one at y = 10
  // do not. Squares side by side therefore never both claim a point on their common edge.
  EXPECT_TRUE(sq.polygonContains(WPoint(0, 5)));
  EXPECT_FALSE(sq.polygonContains(WPoint(10, 5)));
  EXPECT_FALSE(sq.polygonContains(WPoint(5, 10)));
  EXPECT_FALSE(sq.polygonContains(WPoint(-1, 5)));
  WPointVector one(0);
  one << WPoint(0, 0);
  EXPECT_FALSE(one.polygonContains(WPoint(0, 0)));
}

TEST(WPointVector, BoundsAndCentroid) {
  WPointVector empty;
  EXPECT_EQ(empty.left(), 0);
  EXPECT_EQ(empty.boundingRect().width, 0);
  expectPoint(empty.centroid(), 0, 0, 0);

  WPointVector v(0);
  // The NaN comes first, where it would spoil a minimum or maximum seeded from the first point.
  // The x bounds come from 2 and -1 alone.
  v << WPoint(NAN, 1) << WPoint(2, -3) << WPoint(-1, 5, 9);
  WRect b = v.boundingRect();
  EXPECT_EQ(b.x, -1);
  EXPECT_EQ(b.y, -3);
  EXPECT_EQ(b.width, 3);
  EXPECT_EQ(b.height, 8);
  EXPECT_EQ(v.top(), -3);
  EXPECT_EQ(v.bottom(), 5);
  WPointVector w(0);
  w << WPoint(0, 0) << WPoint(3, 6, 5);
  // The centroid is the mean of the points in x and y; z is 0 although the second point has 5.
  expectPoint(w.centroid(), 1.5, 3, 0);
  EXPECT_EQ(w.left(), 0);
  EXPECT_EQ(w.right(), 3);
}

TEST(WPointVector, ShapeMakers) {
  // Rounding turns the radius 2.4 into 2 before the corners are placed.
  WPointVector d = WPointVector::diamond2D(2.4, true);
  ASSERT_EQ(d.size(), 4);
  expectPoint(d[0], -2, 0, 0);
  expectPoint(d[1], 0, 2, 0);
  expectPoint(d[2], 2, 0, 0);
  expectPoint(d[3], 0, -2, 0);

  // Unrounded regular shapes have all vertices on the circumcircle.
  WPointVector shapes[] = {WPointVector::triangle2D(3, false), WPointVector::hexagon2D(3, false),
                           WPointVector::pentagon2D(3, false)};
  int counts[] = {3, 6, 5};
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(shapes[k].size(), counts[k]);
    for (const WPoint& p : shapes[k]) EXPECT_NEAR(std::hypot(p.x, p.y), 3, 1e-5);
    expectPoint(shapes[k][shapes[k].size() - 1], 0, -3, 0);
  }
  // The half width is 10 · 0.866 = 8.66, rounded to 9.
  WPointVector t = WPointVector::triangle2D(10.4, true);  // s 10, h 5, c 9
  expectPoint(t[0], -9, 5, 0);
  WPointVector c = WPointVector::cross2D(10, false);
  ASSERT_EQ(c.size(), 12);
  expectPoint(c[0], 4, 4, 0);
  expectPoint(c[11], 10, 4, 0);
  // Four points make quarter steps starting on the positive x axis, with radius 2 along x and 1
  // along y.
  WPointVector e = WPointVector::ellipse2D(2, 1, 4, false);
  ASSERT_EQ(e.size(), 4);
  expectPoint(e[0], 2, 0, 0);
  expectPoint(e[1], 0, 1, 0);
  expectPoint(e[3], 0, -1, 0);
}

}  // namespace wgeometry_test
