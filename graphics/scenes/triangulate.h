// Triangulation: closed rings of polygon vertices into triangles (vertex
// numbers, three a triangle). Small geometric primitives (cross product,
// lengths, orientation, point in triangle, segment crossing, circle through
// three points, ring convexity) and three triangulations: the empty-circle
// test over all vertex triples (triangulateDelaunay), a fan for convex rings
// (triangulateConvex) and the leftmost-vertex ear split for simple
// non-convex rings (triangulateNonConvex).
//
// Rings: vertices in boundary order. triangulateDelaunay expects the ring
// closed (first vertex repeated at the end) and drops that last entry; the
// fan and the leftmost-vertex routine drop the last entry only when it
// equals the first. Orientation tests count a doubled signed area of
// magnitude below 1 as collinear (the coordinates are metres in the scene
// readers).
#ifndef VKB_GRAPHICS_SCENES_TRIANGULATE_H
#define VKB_GRAPHICS_SCENES_TRIANGULATE_H

#include "base/io/wgeometry.h"     // WPoint, WPointVector
#include "base/values/gvector.h"
#include "base/values/numvector.h"

namespace Triangulation {

// A ring vertex that carries the number under which the caller knows it;
// the leftmost-vertex triangulation reports these numbers.
struct CPoint {
  float x = 0, y = 0, z = 0;
  int index = 0;

  CPoint() {}
  CPoint(float px, float py, float pz, int i) : x(px), y(py), z(pz), index(i) {}
};

// The difference of two points.
struct WSize3D {
  float x = 0, y = 0, z = 0;

  WSize3D() {}
  WSize3D(float px, float py, float pz) : x(px), y(py), z(pz) {}
};

struct Circle {
  WPoint center;
  float radius = 0;
};

// Equal x, y and z (exact; index ignored; NaN never equal).
bool operator==(const CPoint& a, const CPoint& b);

WSize3D crossProduct(const WSize3D& u, const WSize3D& v);
float vectorLength(const WSize3D& v);
float distance3D(const WPoint& a, const WPoint& b);
// With u = p − q, v = r − q: the sum of the components of u × v, truncated
// toward zero (twice the signed area of q, p, r for points of equal z);
// clamped to the int range, NaN gives 0.
int areaSigned(const WPoint& p, const WPoint& q, const WPoint& r);
// 1, 0 or −1 by the sign of a.
int orient(int a);
// The sign of areaSigned(p, q, r).
int orient(const WPoint& p, const WPoint& q, const WPoint& r);
// All three orientations (a, b, p), (b, c, p), (c, a, p) equal: a point on
// an edge is outside, a point of a fully collinear triple inside.
bool isPtInTriangle(const WPoint& p, const WPoint& a, const WPoint& b, const WPoint& c);
// Whether segment a–b crosses segment c–d.
bool hasIntersection(const WPoint& a, const WPoint& b, const WPoint& c, const WPoint& d);
// The position of the first vertex of smallest x; 0 for fewer than two.
int leftMostVertex(const GVector<CPoint>& ring);

// Cosine of the angle opposite side a.
float angleCos(float a, float b, float c);
// Area of the triangle of these side lengths (Heron).
float areaHeron(float a, float b, float c);
float circumradiusFromAreaABC(float area, float a, float b, float c);
// The circle through three points; a radius that is not finite for
// collinear or coincident points.
Circle circleFromPoints(const WPoint& p1, const WPoint& p2, const WPoint& p3);
// Strictly inside: radius > distance to the centre (false for NaN).
bool pointInCircle(Circle c, const WPoint& p);

// The ring (without closing vertex) turns the same way at every vertex,
// judged on x and y; a straight vertex counts as a right turn.
bool isPolygonConvex(const WPointVector& ring);
bool isPolygonConvex(const GVector<CPoint>& ring);

// The empty-circle triangles of a closed ring (ascending vertex numbers a
// triangle), computed in double relative to the first vertex. Rings of
// more than kExhaustiveLimit vertices, where the exhaustive test costs the
// fourth power of the size and cocircular vertices multiply the
// triangles, are cut into n − 2 triangles by the leftmost-vertex ears
// instead (ring positions, winding as the ring; exact orientation tests in
// the plane, so a simple ring is covered without overlap).
constexpr int kExhaustiveLimit = 64;
GVector<int> triangulateDelaunay(const WPointVector& closedRing);
// The fan (0, k, k + 1) over the ring's distinct vertices; prints
// "- Non-convex polygon\n" (and still fans) for a non-convex ring.
GVector<int> triangulateConvex(const GVector<CPoint>& ring);
// Ears at the leftmost vertex; when other vertices lie inside that ear the
// ring is split along the diagonal to the one farthest from the ear's base
// (the first part triangulated first); n − 2 triangles of index values. Prints
// "- Non-convex polygon\n" for a non-convex ring and triangulates it.
NumVector<int> triangulateNonConvex(const GVector<CPoint>& ring);
// The same on a ring without closing vertex, appended to out, without the
// convexity message. Runs on its own work list, so ring size does not
// bound the stack.
void triangulateNonConvex_private(NumVector<int>& out, const GVector<CPoint>& ring);

}  // namespace Triangulation

#endif
