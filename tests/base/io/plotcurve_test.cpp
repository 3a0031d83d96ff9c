// Tests of the plot curve: text form, spline and linear evaluation and
// inversion, the unit-spacing cubic polynomials, point editing and bounds.
#include <gtest/gtest.h>

#include "base/io/plotcurve.h"
#include "base/io/wgeometry.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"

namespace plotcurve_test {

// Starts from length 0 and appends, so the vector holds just the listed values.
NumVector<double> vec(std::initializer_list<double> v) {
  NumVector<double> out(0);
  for (double d : v) out.append(d);
  return out;
}

// Uses EXPECT because the ASSERT macros of gtest return without a value and so cannot stand in a
// function that returns one.
PlotCurve curve(const char* text) {
  PlotCurve c;
  EXPECT_TRUE(c.fromString(KivString(text)));
  return c;
}

TEST(PlotCurve, ReadLinearAndEvaluate) {
  PlotCurve c = curve("linear/0:0/1:2");
  EXPECT_FALSE(c.isSpline);
  ASSERT_EQ(c.xs.size(), 2);
  // The index -1 leaves finding the segment to the function, and true asks for straight lines:
  // 0.25 * 2 = 0.5.
  EXPECT_DOUBLE_EQ(splint(c.xs, c.ys, c.y2, -1, true, 0.25), 0.5);
  EXPECT_DOUBLE_EQ(splint(c.xs, c.ys, c.y2, -1, true, 2), 4);  // extrapolated
}

TEST(PlotCurve, ReadSplineAndEvaluate) {
  PlotCurve c = curve("spline/0:0/1:1/2:0");
  EXPECT_TRUE(c.isSpline);
  ASSERT_EQ(c.y2.size(), 3);
  EXPECT_DOUBLE_EQ(c.y2[0], 0);
  // Natural ends have second derivative 0, which leaves (2 / 3) * y2[1] = -1 - 1 for the middle
  // point, so -3.
  EXPECT_DOUBLE_EQ(c.y2[1], -3);
  EXPECT_DOUBLE_EQ(c.y2[2], 0);
  // Halfway the chord gives 0.5, and the cubic term adds (0.125 - 0.5) * -3 / 6 = 0.1875.
  EXPECT_DOUBLE_EQ(splint(c.xs, c.ys, c.y2, -1, false, 0.5), 0.6875);
  // Here the segment index is given, so no search is needed; by symmetry the value equals the one
  // at 0.5.
  EXPECT_DOUBLE_EQ(splint(c.xs, c.ys, c.y2, 1, false, 1.5), 0.6875);
  double out = 0;
  // This overload evaluates y at x = 0.5, whatever its name suggests; the one without y2 and the
  // out pointer goes from y to x. The argument order differs too: here the value comes before the
  // index and the linear flag.
  splinv(c.xs, c.ys, c.y2, 0.5, &out, -1, false);
  EXPECT_DOUBLE_EQ(out, 0.6875);
  splinv(c.xs, c.ys, c.y2, 0.5, &out, -1, true);
  EXPECT_DOUBLE_EQ(out, 0.5);
}

TEST(PlotCurve, TwoPointSplineHasNoSecondDerivatives) {
  PlotCurve c = curve("spline/0:0/2:1");
  EXPECT_TRUE(c.isSpline);
  // With only the two natural ends there is nothing to solve and y2 stays empty, so evaluation
  // must not index it even when the linear flag is false.
  EXPECT_EQ(c.y2.size(), 0);
  EXPECT_DOUBLE_EQ(splint(c.xs, c.ys, c.y2, -1, false, 1), 0.5);  // the straight segment
  double out = -1;
  splinv(c.xs, c.ys, c.y2, 1, &out, -1, false);
  EXPECT_DOUBLE_EQ(out, 0.5);
}

TEST(PlotCurve, ReadSkipsMalformedParts) {
  struct Case {
    const char* text;
    bool spline;
    int n;
  } cases[] = {
      {"linear/0:0/5/1:1:1/1:1", false, 2},
      {"", false, 0},
      {"spline", true, 0},
      {"Spline/0:0", false, 1},
      {"whatever//:/x:y", false, 2},
  };
  for (const Case& c : cases) {
    PlotCurve p;
    p.fromString(KivString("spline/9:9/8:8/7:7"));  // earlier content is dropped
    EXPECT_TRUE(p.fromString(KivString(c.text)));
    EXPECT_EQ(p.isSpline, c.spline) << c.text;
    EXPECT_EQ(p.xs.size(), c.n) << c.text;
    // The earlier spline had three points and thus second derivatives, so stale ones would show
    // here.
    EXPECT_EQ(p.y2.size(), 0) << c.text;
  }
  PlotCurve p = curve("linear/0:0/5/1:1:1/1:1");
  EXPECT_EQ(p.xs[1], 1);
  EXPECT_EQ(p.ys[1], 1);
  PlotCurve e = curve("x/:/a:b");  // empty and unreadable numbers are 0
  EXPECT_EQ(e.xs[0], 0);
  EXPECT_EQ(e.ys[1], 0);
}

TEST(PlotCurve, TextRoundTrip) {
  PlotCurve d;
  d.makeDefault();
  // Numbers in the default real form: whole numbers keep their point.
  EXPECT_STREQ(d.toString().c_str(), "linear/0.:0./0.3:0.3/0.7:0.7/1.:1.");
  PlotCurve s = curve("spline/0:0/0.5:0.25/1:1e-7");
  EXPECT_STREQ(s.toString().c_str(), "spline/0.:0./0.5:0.25/1.:1e-7");
  PlotCurve back = curve(d.toString().c_str());
  EXPECT_FALSE(back.isSpline);
  ASSERT_EQ(back.xs.size(), 4);
  for (int i = 0; i < 4; ++i) {
    // Exact equality is intended: the text must carry enough digits for 0.3 and 0.7 to read back
    // as the same doubles.
    EXPECT_EQ(back.xs[i], d.xs[i]);
    EXPECT_EQ(back.ys[i], d.ys[i]);
  }
  PlotCurve empty;
  EXPECT_STREQ(empty.toString().c_str(), "linear");
}

TEST(Splines, EqualXGivesMeanY) {
  NumVector<double> xs = vec({1, 1}), ys = vec({2, 4}), y2;
  // The segment has zero width, so interpolating would divide by zero; the mean of 2 and 4 is used
  // instead.
  EXPECT_DOUBLE_EQ(splint(xs, ys, y2, -1, true, 1), 3);
  EXPECT_DOUBLE_EQ(splint(xs, ys, y2, -1, false, 1), 3);
  double out = -1;
  splinv(xs, ys, y2, 1, &out, -1, false);
  // The pointer overload answers the same zero-width segment with 0 and not with the mean.
  EXPECT_EQ(out, 0);
}

TEST(Splines, InverseLookup) {
  NumVector<double> ys = vec({0, 0.5, 1}), xs = vec({0, 0.25, 1});
  // 0.75 lies halfway between the y values 0.5 and 1, so x is halfway between 0.25 and 1.
  EXPECT_DOUBLE_EQ(splinv(xs, ys, -1, false, 0.75), 0.625);
  EXPECT_DOUBLE_EQ(splinv(xs, ys, 0, true, 0.25), 0.125);
  NumVector<double> flat = vec({2, 2});
  EXPECT_DOUBLE_EQ(splinv(vec({1, 3}), flat, -1, true, 2), 2);  // mean x
}

TEST(Splines, EmptyVectorsAreSafe) {
  NumVector<double> none;
  EXPECT_EQ(splint(none, none, none, -1, true, 1), 0);
  EXPECT_EQ(splinv(none, none, -1, true, 1), 0);
  NumVector<double> one = vec({3}), v = vec({7});
  // One point makes no segment, so its y serves even for an x far away.
  EXPECT_EQ(splint(one, v, none, -1, false, 10), 7);
}

TEST(Splines, NaturalCubicPolynomials) {
  GVector<CubicPoly> out;
  calcNaturalCubic(vec({0, 1, 0}), out);
  ASSERT_EQ(out.size(), 2);
  EXPECT_NEAR(out[0].a, 0, 1e-12);
  // The coefficients run from constant to cubic over t from 0 to 1. The first piece is 1.5t -
  // 0.5t^3, which gives 0.6875 at 0.5, as the spline test above does for the same points.
  EXPECT_NEAR(out[0].b, 1.5, 1e-12);
  EXPECT_NEAR(out[0].c, 0, 1e-12);
  EXPECT_NEAR(out[0].d, -0.5, 1e-12);
  // Each polynomial ends where the next begins.
  EXPECT_NEAR(out[0].a + out[0].b + out[0].c + out[0].d, out[1].a, 1e-12);
  EXPECT_NEAR(out[1].a + out[1].b + out[1].c + out[1].d, 0, 1e-12);
  // The vector still holds two polynomials from the call before, so size 0 proves that it is
  // emptied.
  calcNaturalCubic(vec({5}), out);
  EXPECT_EQ(out.size(), 0);
}

TEST(PlotCurve, AddPointSplitsLongestSegment) {
  PlotCurve c;
  c.makeDefault();
  c.addPoint();
  ASSERT_EQ(c.xs.size(), 5);
  // The segment from 0.3 to 0.7 is the longest; its middle goes in at index 2 and moves 0.7 to
  // index 3.
  EXPECT_DOUBLE_EQ(c.xs[2], 0.5);
  EXPECT_NEAR(c.ys[2], 0.5, 1e-6);
  EXPECT_DOUBLE_EQ(c.xs[3], 0.7);

  PlotCurve s = curve("spline/0:0/1:1/2:0");
  s.addPoint();  // first of the two equal longest segments
  ASSERT_EQ(s.xs.size(), 4);
  EXPECT_DOUBLE_EQ(s.xs[1], 0.5);
  // The new y is read from the curve, not from the chord, which would give 0.5.
  EXPECT_DOUBLE_EQ(s.ys[1], 0.6875);
  EXPECT_EQ(s.y2.size(), 4);

  PlotCurve one = curve("linear/0:0");
  one.addPoint();
  EXPECT_EQ(one.xs.size(), 1);
}

TEST(PlotCurve, AddPointStopsAt200) {
  PlotCurve c = curve("linear/0:0/1:1");
  // 198 calls fill the curve from 2 to 200 points; the other 102 must change nothing.
  for (int i = 0; i < 300; ++i) c.addPoint();
  EXPECT_EQ(c.xs.size(), 200);
}

TEST(PlotCurve, RemovePoint) {
  PlotCurve three = curve("linear/0:0/0.1:0.1/1:1");
  // Three points are the minimum, so nothing goes although one segment is clearly the shortest.
  three.removePoint();
  EXPECT_EQ(three.xs.size(), 3);

  PlotCurve c = curve("spline/0:0/0.5:0.5/0.55:0.5/1:1");
  c.removePoint();  // shortest segment 1: point 1 goes
  ASSERT_EQ(c.xs.size(), 3);
  EXPECT_DOUBLE_EQ(c.xs[1], 0.55);
  EXPECT_EQ(c.y2.size(), 3);

  PlotCurve first = curve("linear/0:0/0.01:0/0.5:0.5/1:1");
  first.removePoint();  // shortest is segment 0, but the first point stays
  ASSERT_EQ(first.xs.size(), 3);
  // Point 1, the other end of that segment, goes instead, so the curve keeps its start.
  EXPECT_DOUBLE_EQ(first.xs[0], 0);
  EXPECT_DOUBLE_EQ(first.xs[1], 0.5);

  PlotCurve wide = curve("linear/0:0/5:5/10:10/15:15");
  wide.removePoint();  // no segment shorter than 1: nothing to pick
  EXPECT_EQ(wide.xs.size(), 4);
}

TEST(PlotCurve, FindRange) {
  PlotCurve c = curve("linear/0:0/0.25:0/0.75:0/1:0/1.25:0");
  int shortest = -1, longest = -1;
  c.findRange(&shortest, &longest);
  // Three segments share the length 0.25, and the first of them wins.
  EXPECT_EQ(shortest, 0);
  EXPECT_EQ(longest, 1);
  PlotCurve flat = curve("linear/1:1/1:1");
  shortest = longest = -1;
  flat.findRange(&shortest, &longest);
  EXPECT_EQ(longest, 0);
  EXPECT_EQ(shortest, 0);
  // Either result may be left out by passing null.
  flat.findRange(nullptr, nullptr);
}

TEST(PlotCurve, BoundingRects) {
  PlotCurve c = curve("linear/0:1/2:3/1:-1");
  // The points are not in x order, so the box needs a true minimum and maximum: x from 0 to 2, y
  // from -1 to 3.
  WRect r = c.boundingRect();
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, -1);
  EXPECT_EQ(r.width, 2);
  EXPECT_EQ(r.height, 4);
  EXPECT_EQ(PlotCurve().boundingRect().width, 0);

  KivBitSet sel;
  sel.resizeDataSafe(3, false);
  EXPECT_EQ(c.subsetBoundingRect(sel).width, 0);  // none selected
  sel.setBit(1);
  WRect s = c.subsetBoundingRect(sel);
  // A single point would give an empty box, so it is widened by 0.05 on each side of (2, 3).
  EXPECT_NEAR(s.x, 1.95, 1e-6);
  EXPECT_NEAR(s.x + s.width, 2.05, 1e-6);
  EXPECT_NEAR(s.y, 2.95, 1e-6);
  EXPECT_NEAR(s.y + s.height, 3.05, 1e-6);
  sel.setBit(2);
  s = c.subsetBoundingRect(sel);
  EXPECT_EQ(s.x, 1);
  // Two points span a real box from -1 to 3 and get no margin, which would have made the height
  // 4.1.
  EXPECT_EQ(s.height, 4);
  KivBitSet wrongSize;
  wrongSize.resizeDataSafe(2, true);
  // Two bits for three points are refused as a whole, though both bits are set.
  EXPECT_EQ(c.subsetBoundingRect(wrongSize).width, 0);
}

}  // namespace plotcurve_test
