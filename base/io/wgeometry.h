// Plane and space geometry: the point WPoint, the rectangle WRect, the 4x4
// transform WMatrix that keeps its own inverse, and the point list
// WPointVector with its bounds, polygon test and shape makers.
#ifndef VKB_BASE_IO_WGEOMETRY_H
#define VKB_BASE_IO_WGEOMETRY_H

#include "base/values/gvector.h"

class KivString;
struct RRange;

struct WPoint {
  float x, y, z;

  WPoint() : x(0), y(0), z(0) {}
  WPoint(float px, float py, float pz = 0) : x(px), y(py), z(pz) {}

  // Normal n of the line through a and b; *d (if given) gets n·a, so the
  // line is n.x·X + n.y·Y = d.
  static WPoint lineThrough2D(const WPoint& a, const WPoint& b, float* d);
  // Cosine of the angle between two vectors; 0 for a (near) zero vector.
  static double angleBetween(const WPoint& a, const WPoint& b);
};

struct WRect {
  float x, y, width, height;  // y grows downward: bottom = y + height

  WRect() : x(0), y(0), width(0), height(0) {}
  WRect(float px, float py, float w, float h) : x(px), y(py), width(w), height(h) {}

  bool isEmpty() const { return width == 0 && height == 0; }
  WRect normalized() const;
  void expandToContainX(const RRange& r);
  void expandToContainY(const RRange& r);
  WRect operator|(const WRect& o) const;
  WRect operator&(const WRect& o) const;

  // Crossings of the line n.x·X + n.y·Y = d with the edges; only x and y of
  // p and q are set, p being the crossing with the smaller y.
  bool intersectWithLine(const WPoint& n, float d, WPoint& p, WPoint& q) const;
  WPoint boundaryPoint(const WPoint& a, const WPoint& b) const;
  bool intersectAreaWithSegment(const WPoint& a, const WPoint& b, WPoint& p, WPoint& q) const;
  bool contains(const WPoint& p) const;  // edges included
};

class WPointVector : public GVector<WPoint> {
public:
  WPointVector() {}
  explicit WPointVector(int n) : GVector<WPoint>(n) {}
  WPointVector(const GVector<WPoint>& o) : GVector<WPoint>(o) {}

  float left() const;
  float right() const;
  float top() const;
  float bottom() const;
  WRect boundingRect() const;
  WPoint centroid() const;
  bool polygonContains(const WPoint& pt) const;

  static WPointVector diamond2D(double s, bool round);
  static WPointVector triangle2D(double s, bool round);
  static WPointVector hexagon2D(double s, bool round);
  static WPointVector pentagon2D(double s, bool round);
  static WPointVector cross2D(double s, bool round);
  static WPointVector ellipse2D(double rx, double ry, int n, bool round);
};

// Column-major 4x4 transform (row r, column c at index 4c + r) with its
// inverse kept up to date by every transform call.
class WMatrix {
public:
  double matrix[16];
  double inverse[16];
  static const double idMatrix[16];

  WMatrix();
  WMatrix(const double* m, const double* inv);
  explicit WMatrix(const double* m);
  explicit WMatrix(const float* m);

  void reset();
  void translate(double tx, double ty, double tz);
  void translate(const WPoint& p) { translate(p.x, p.y, p.z); }
  void scale(double sx, double sy, double sz);
  void rotateX(double c, double s);
  void rotateY(double c, double s);
  void rotateZ(double c, double s);
  void rotateZAroundPoint(const WPoint& p, double angle);

  static WPoint map(const double* m, const WPoint& p);
  static WPoint mapDist(const double* m, const WPoint& p);
  static WPoint map2D(const double* m, const WPoint& p);
  static WPoint mapDist2D(const double* m, const WPoint& p);
  WPointVector map(const WPointVector& v) const;
  WPointVector map2D(const WPointVector& v) const;
  WRect mapRect(const WRect& r) const;

  static void mult(const double* a, const double* b, double* out);
  // Defined for float and double.
  template <typename T> static void mult44by41(const T* m, const T* v, T* out);
  template <typename T> static T determinant(const T* m);
  template <typename T> static bool invert(T* m);
  template <typename T> static bool invertGLU(const T* src, T* dst);

  static WMatrix parallelProjection(double p1, double p2, double p3, double p4, double p5,
                                    double p6);
  bool fromPerRowString(const KivString& text);
  bool fromPerColString(const KivString& text);
  void print();

private:
  bool fromString(const KivString& text, bool perRow);
};

#endif
