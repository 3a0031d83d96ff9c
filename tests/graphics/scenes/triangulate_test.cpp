// Triangulation: the empty-circle results of small rings, the leftmost-vertex
// split, the fan, convexity with straight vertices, the orientation
// threshold, and large or far-away rings (n − 2 triangles that cover the
// ring exactly, computed without losing the coordinates' digits).
#include "graphics/scenes/triangulate.h"

#include <cmath>
#include <string>
#include <vector>

#include "tests/graphics/scenes/scenefixture.h"

namespace triangulate_test {

using namespace Triangulation;
using scenefixture::values;

struct XY {
  double x, y;
};

WPointVector closed(const std::vector<XY>& pts, double dx = 0, double dy = 0) {
  WPointVector r;
  for (const XY& p : pts) r.append(WPoint(static_cast<float>(p.x + dx), static_cast<float>(p.y + dy), 0));
  r.append(r[0]);
  return r;
}

GVector<CPoint> cpoints(const std::vector<XY>& pts, bool closing) {
  GVector<CPoint> r;
  for (size_t i = 0; i < pts.size(); i++)
    r.append(CPoint(static_cast<float>(pts[i].x), static_cast<float>(pts[i].y), 0, static_cast<int>(i)));
  if (closing) r.append(r[0]);
  return r;
}

const std::vector<XY> kQuad = {{0, 0}, {10, 0}, {10, 10}, {0, 12}};
const std::vector<XY> kL = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};

TEST(Triangulation, EmptyCircleOfSmallRings) {
  struct Case {
    const char* what;
    std::vector<XY> ring;
    std::vector<int> triangles;
  } cases[] = {
      {"quadrilateral", kQuad, {0, 1, 2, 0, 2, 3}},
      {"triangle", {{0, 0}, {5, 0}, {0, 5}}, {0, 1, 2}},
      // 2 3 4 lies in the notch, outside the ring: the hull is covered.
      {"L-shape", kL, {0, 1, 3, 0, 3, 5, 1, 2, 3, 2, 3, 4, 3, 4, 5}},
      // The KML reader's worked ring in metres.
      {"metres", {{0, 0}, {111.17747, 0}, {111.17747, 111.17747}, {0, 133.41298}}, {0, 1, 2, 0, 2, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(values(triangulateDelaunay(closed(c.ring))), c.triangles) << c.what;
}

// A degenerate ring neither fails nor gives a triangle of collinear
// points while other vertices exist.
TEST(Triangulation, CollinearAndEmptyRings) {
  EXPECT_TRUE(triangulateDelaunay(closed({{0, 0}, {1, 0}, {2, 0}, {3, 0}})).isEmpty());
  EXPECT_TRUE(triangulateDelaunay(WPointVector()).isEmpty());
  EXPECT_EQ(values(triangulateDelaunay(closed({{0, 0}, {0, 0}, {0, 0}, {4, 0}, {4, 4}}))).size() % 3, 0u);
}

// The same ring far from the frame's origin (a million metres, where a
// float keeps only a tenth of a metre) gives the same triangles.
TEST(Triangulation, FarRingKeepsItsTriangles) {
  EXPECT_EQ(values(triangulateDelaunay(closed(kQuad, 1.2e6, -3.4e6))), (std::vector<int>{0, 1, 2, 0, 2, 3}));
}

TEST(Triangulation, LeftMostVertexSplitsAlongTheDiagonal) {
  // The ear 5 0 1 of the leftmost vertex holds vertex 3: split along 0–3.
  for (bool closing : {false, true})
    EXPECT_EQ(values(triangulateNonConvex(cpoints(kL, closing))),
              (std::vector<int>{3, 0, 1, 1, 2, 3, 4, 5, 0, 3, 4, 0}))
        << closing;
  GVector<CPoint> twoLeft;
  twoLeft.append(CPoint(5, 0, 0, 0));
  twoLeft.append(CPoint(1, 0, 0, 1));
  twoLeft.append(CPoint(1, 3, 0, 2));
  twoLeft.append(CPoint(4, 3, 0, 3));
  EXPECT_EQ(leftMostVertex(twoLeft), 1);
  EXPECT_EQ(leftMostVertex(GVector<CPoint>()), 0);
}

// Area of the triangles of ring (by positions) against the ring's own.
double coveredArea(const std::vector<XY>& ring, const std::vector<int>& t) {
  double sum = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    const XY &a = ring[t[i]], &b = ring[t[i + 1]], &c = ring[t[i + 2]];
    sum += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
  }
  return sum;
}

double ringArea(const std::vector<XY>& ring) {
  double s = 0;
  for (size_t i = 0; i < ring.size(); i++) {
    const XY &a = ring[i], &b = ring[(i + 1) % ring.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return std::fabs(s) / 2;
}

// A star of n spikes: non-convex, all vertices on two circles, where the
// exhaustive test would accept masses of overlapping triangles.
std::vector<XY> star(int n, double cx, double cy) {
  std::vector<XY> r;
  for (int i = 0; i < 2 * n; i++) {
    const double a = M_PI * i / n, rad = i % 2 ? 400 : 1000;
    r.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a)});
  }
  return r;
}

// A comb of teeth on one base line, turned: many nearly collinear
// vertices, where a rounded orientation test lets ears overlap.
std::vector<XY> comb(int teeth, double degrees) {
  std::vector<XY> r = {{0, 0}, {10.0 * teeth, 0}};
  for (int k = teeth - 1; k >= 0; k--) {
    const double x0 = 10.0 * k, h = 50 + (k * 37) % 500;
    r.insert(r.end(), {{x0 + 10, 20}, {x0 + 7, h}, {x0 + 3, h}, {x0 + 0.5, 20}});
  }
  const double a = degrees * M_PI / 180;
  for (XY& p : r) p = {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
  return r;
}

TEST(Triangulation, LargeRingsAreCutIntoNMinusTwoTriangles) {
  const std::vector<std::vector<XY>> rings = {star(650, 0, 0), star(650, 2.0e6, 2.0e6), star(342, 0, 0),
                                              comb(16, 273), comb(120, 33)};
  for (size_t k = 0; k < rings.size(); k++) {
    const std::vector<XY>& ring = rings[k];
    std::vector<XY> local;
    const WPointVector r = closed(ring);
    for (int i = 0; i + 1 < r.size(); i++) local.push_back({r[i].x - r[0].x, r[i].y - r[0].y});
    const std::vector<int> t = values(triangulateDelaunay(r));
    ASSERT_EQ(t.size(), 3u * (ring.size() - 2)) << k;
    EXPECT_NEAR(coveredArea(local, t), ringArea(local), 1e-6 * ringArea(local)) << k;
  }
}

TEST(Triangulation, Convexity) {
  const std::vector<XY> ccw = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<XY> cw(ccw.rbegin(), ccw.rend());
  WPointVector a, b;
  for (const XY& p : ccw) a.append(WPoint(p.x, p.y));
  for (const XY& p : cw) b.append(WPoint(p.x, p.y));
  // A straight vertex counts as a right turn.
  EXPECT_FALSE(isPolygonConvex(a));
  EXPECT_TRUE(isPolygonConvex(b));
  EXPECT_TRUE(isPolygonConvex(cpoints(kQuad, false)));
  EXPECT_FALSE(isPolygonConvex(cpoints(kL, false)));
}

TEST(Triangulation, Orientation) {
  EXPECT_EQ(orient(7), 1);
  EXPECT_EQ(orient(0), 0);
  EXPECT_EQ(orient(-3), -1);
  // Doubled areas 0.9, 2 and −2.
  EXPECT_EQ(orient(WPoint(0.9f, 0), WPoint(0, 0), WPoint(0, 1)), 0);
  EXPECT_EQ(orient(WPoint(2, 0), WPoint(0, 0), WPoint(0, 1)), 1);
  EXPECT_EQ(orient(WPoint(0, 1), WPoint(0, 0), WPoint(2, 0)), -1);
  EXPECT_EQ(areaSigned(WPoint(3e30f, 0), WPoint(0, 0), WPoint(0, 3e30f)), INT_MAX);
  const WPoint a(0, 0), b(10, 0), c(0, 10);
  EXPECT_TRUE(isPtInTriangle(WPoint(2, 2), a, b, c));
  EXPECT_FALSE(isPtInTriangle(WPoint(5, 0), a, b, c));  // on an edge
  EXPECT_FALSE(isPtInTriangle(WPoint(9, 9), a, b, c));
  EXPECT_TRUE(hasIntersection(WPoint(0, 0), WPoint(10, 10), WPoint(0, 10), WPoint(10, 0)));
  EXPECT_FALSE(hasIntersection(WPoint(0, 0), WPoint(10, 0), WPoint(0, 5), WPoint(10, 5)));
}

TEST(Triangulation, Circles) {
  const Circle c = circleFromPoints(WPoint(0, 0), WPoint(10, 0), WPoint(0, 10));
  EXPECT_NEAR(c.center.x, 5, 1e-5);
  EXPECT_NEAR(c.center.y, 5, 1e-5);
  EXPECT_NEAR(c.radius, std::sqrt(50.0), 1e-4);
  EXPECT_TRUE(pointInCircle(c, WPoint(1, 1)));
  EXPECT_FALSE(pointInCircle(c, WPoint(10, 10.5f)));
  EXPECT_FALSE(std::isfinite(circleFromPoints(WPoint(0, 0), WPoint(1, 0), WPoint(2, 0)).radius));
  Circle nan;
  nan.radius = NAN;
  EXPECT_FALSE(pointInCircle(nan, WPoint(0, 0)));
  EXPECT_FLOAT_EQ(angleCos(5, 3, 4), 0);
  EXPECT_FLOAT_EQ(areaHeron(3, 4, 5), 6);
  EXPECT_FLOAT_EQ(circumradiusFromAreaABC(6, 3, 4, 5), 2.5f);
  EXPECT_FLOAT_EQ(vectorLength(crossProduct(WSize3D(1, 0, 0), WSize3D(0, 2, 0))), 2);
}

class FanTest : public scenefixture::SceneTest {};

TEST_F(FanTest, FanWithOrWithoutClosingVertex) {
  std::vector<XY> pentagon;
  for (int i = 0; i < 5; i++) pentagon.push_back({10 * std::cos(2 * M_PI * i / 5), 10 * std::sin(2 * M_PI * i / 5)});
  for (bool closing : {false, true}) {
    EXPECT_EQ(values(triangulateConvex(cpoints(pentagon, closing))), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(testshell::drain(out), "");
  }
  EXPECT_EQ(values(triangulateConvex(cpoints(kL, true))).size(), 12u);
  EXPECT_EQ(testshell::drain(out), "- Non-convex polygon\n");
}

}  // namespace triangulate_test
