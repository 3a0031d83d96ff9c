// Points, rectangles, 4x4 transforms with their inverses, point lists and
// shape makers. The transform calls update the inverse by the inverse
// elementary step, so no re-inversion is needed after building a matrix.
#include "wgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/values/extreal.h"
#include "base/values/kivstring.h"

// ---- WPoint ----

WPoint WPoint::lineThrough2D(const WPoint& a, const WPoint& b, float* d) {
  // The normal is b - a turned by a quarter, not scaled to length 1, and the line is all points
  // with n.x * x + n.y * y = d. For a = (1, 2) and b = (4, 6) it is (-4, 3) with d = 2, and b
  // gives -16 + 18 = 2 as well. Equal points give a zero normal.
  WPoint n(-(b.y - a.y), b.x - a.x, 0);
  if (d) *d = n.x * a.x + n.y * a.y;
  return n;
}

// The result is the cosine of the angle, not the angle itself: 1 for the same direction, 0 for
// perpendicular vectors, -1 for opposite ones.
double WPoint::angleBetween(const WPoint& a, const WPoint& b) {
  double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
  double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
  double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z);
  double len = la * lb;
  // Written as a negated comparison so that a NaN length also ends here, along with vectors too
  // short to have a direction.
  if (!(len > 2.220446049250313e-15)) return 0;
  return dot / len;
}

// ---- WRect ----

WRect WRect::normalized() const {
  // A negative size means the rectangle extends backward from its origin: x 10 with width -4
  // becomes x 6 with width 4, the same area.
  WRect r = *this;
  if (r.width < 0) {
    r.x += r.width;
    r.width = -r.width;
  }
  if (r.height < 0) {
    r.y += r.height;
    r.height = -r.height;
  }
  return r;
}

// Grows the span [edge, edge + size] to take in [lo, hi].
static void expandSpan(float& edge, float& size, double lo, double hi) {
  // Size 0 marks a span that holds nothing yet, so its edge is discarded rather than included.
  if (size == 0) {
    edge = float(lo);
    size = float(hi - lo);
    return;
  }
  if (lo < edge) {
    // The size must grow while edge still has its old value, which keeps the far end in place.
    // Span [2, 5] taking in [1, 7]: size 3 becomes 4, edge 1, and then the far end 5 is below 7,
    // so size becomes 6.
    size += float(edge - lo);
    edge = float(lo);
  }
  if (hi > double(edge) + size) size = float(hi - edge);
}

void WRect::expandToContainX(const RRange& r) { expandSpan(x, width, r.min, r.max); }

void WRect::expandToContainY(const RRange& r) { expandSpan(y, height, r.min, r.max); }

WRect WRect::operator|(const WRect& o) const {
  // An empty operand adds nothing, not even its position; the other one is returned as it is,
  // without being normalized.
  if (isEmpty()) return o;
  if (o.isEmpty()) return *this;
  WRect a = normalized(), b = o.normalized();
  float l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  float r = std::max(a.x + a.width, b.x + b.width);
  float bt = std::max(a.y + a.height, b.y + b.height);
  return WRect(l, t, r - l, bt - t);
}

// Spans [0, 2] and [5, 6] give x 5 and width -3. Check the sign before calling normalized() on the
// result, which would turn that gap into an ordinary rectangle.
WRect WRect::operator&(const WRect& o) const {
  if (isEmpty() || o.isEmpty()) return WRect();
  WRect a = normalized(), b = o.normalized();
  float l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  float r = std::min(a.x + a.width, b.x + b.width);
  float bt = std::min(a.y + a.height, b.y + b.height);
  return WRect(l, t, r - l, bt - t);  // negative size: no overlap
}

// All four edges count as inside. Sizes must not be negative: with a negative width no point can
// pass both x tests.
bool WRect::contains(const WPoint& p) const {
  return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
}

static void setXY(WPoint& p, float px, float py) {
  p.x = px;
  p.y = py;
}

// The line is n.x * x + n.y * y = d, as lineThrough2D delivers it. On success p is the crossing
// with the smaller or equal y, in every branch below; intersectAreaWithSegment builds on that
// order. On false, p and q are left unset.
bool WRect::intersectWithLine(const WPoint& n, float d, WPoint& p, WPoint& q) const {
  const float L = x, R = x + width, T = y, B = y + height;
  // No nonzero float is as small as 1e-100, so this branch is taken just for n.y equal to 0, which
  // would otherwise be a divisor below.
  if (std::fabs(n.y) < 1e-100) {  // vertical line
    float x0 = std::fabs(n.x) > 1e-100 ? float(d / n.x) : float(d * 1e100);
    if (x0 < L || x0 > R) return false;
    setXY(p, x0, T);
    setXY(q, x0, B);
    return true;
  }
  // These are the heights at which the line passes the left and right edges. Comparing them with T
  // and B decides which two edges are crossed.
  float yl = (d - n.x * L) / n.y;
  float yr = (d - n.x * R) / n.y;
  // The division by n.x is sound because xAt is called only when one height lies beyond T or B and
  // the other does not. The heights then differ, so the line is not horizontal.
  auto xAt = [&](float Y) { return float((d - Y * n.y) / n.x); };
  if (yl < T) {
    if (yr < T) return false;
    setXY(p, xAt(T), T);
    if (yr > B)
      setXY(q, xAt(B), B);
    else
      setXY(q, R, yr);
  } else if (yl > B) {
    if (yr > B) return false;
    if (yr < T) {
      setXY(p, xAt(T), T);
      setXY(q, xAt(B), B);
    } else {
      setXY(p, R, yr);
      setXY(q, xAt(B), B);
    }
  } else if (yr < T) {
    setXY(p, xAt(T), T);
    setXY(q, L, yl);
  } else if (yr > B) {
    // Rectangle 0, 0, 10, 10 with n = (-1, 1) and d = 5: yl is 5 and yr is 15, so p is (0, 5), and
    // q is on the edge B at x = (5 - 10) / -1 = 5.
    setXY(p, L, yl);
    setXY(q, xAt(B), B);
  } else if (yl < yr) {
    setXY(p, L, yl);
    setXY(q, R, yr);
  } else {
    setXY(p, R, yr);
    setXY(q, L, yl);
  }
  return true;
}

// a must be the point inside and b the one outside. The endless line meets the border on both
// sides of a, and the crossing nearer to b is the one on the segment. Sums of absolute differences
// suffice, since along one line they are proportional to true distances.
WPoint WRect::boundaryPoint(const WPoint& a, const WPoint& b) const {
  float d = 0;
  WPoint n = WPoint::lineThrough2D(a, b, &d);
  WPoint p, q;
  intersectWithLine(n, d, p, q);
  float dp = std::fabs(p.x - b.x) + std::fabs(p.y - b.y);
  float dq = std::fabs(q.x - b.x) + std::fabs(q.y - b.y);
  return dp < dq ? p : q;
}

bool WRect::intersectAreaWithSegment(const WPoint& a, const WPoint& b, WPoint& p,
                                     WPoint& q) const {
  bool ina = contains(a), inb = contains(b);
  if (ina && inb) {
    p = a;
    q = b;
    return true;
  }
  if (ina) {
    p = a;
    q = boundaryPoint(a, b);
    return true;
  }
  if (inb) {
    // The arguments are swapped because boundaryPoint wants the inside point first.
    p = boundaryPoint(b, a);
    q = b;
    return true;
  }
  const float L = x, R = x + width, T = y, B = y + height;
  // This test is also what allows the endless line to be used below. If both ends lay past the
  // same crossing, both would be beyond the same edge and be dropped here, so a line that still
  // hits the rectangle does so within the segment.
  if ((a.x < L && b.x < L) || (a.x > R && b.x > R) || (a.y < T && b.y < T) ||
      (a.y > B && b.y > B))
    return false;
  float d = 0;
  WPoint n = WPoint::lineThrough2D(a, b, &d);
  if (std::fabs(n.x) + std::fabs(n.y) < 1e-10) return false;
  // intersectWithLine orders its points by rising y. For a segment with falling y the outputs are
  // exchanged, so that p stays the crossing nearer to a.
  return b.y > a.y ? intersectWithLine(n, d, p, q) : intersectWithLine(n, d, q, p);
}

// ---- WPointVector ----

float WPointVector::left() const {
  // An empty list answers 0, as the other three bounds do, so callers that must tell it from a
  // real 0 have to test isEmpty() first.
  if (isEmpty()) return 0;
  float v = (*this)[0].x;
  for (const WPoint& p : *this) v = std::min(v, p.x);
  return v;
}

float WPointVector::right() const {
  if (isEmpty()) return 0;
  float v = (*this)[0].x;
  for (const WPoint& p : *this) v = std::max(v, p.x);
  return v;
}

float WPointVector::top() const {
  if (isEmpty()) return 0;
  float v = (*this)[0].y;
  for (const WPoint& p : *this) v = std::min(v, p.y);
  return v;
}

float WPointVector::bottom() const {
  if (isEmpty()) return 0;
  float v = (*this)[0].y;
  for (const WPoint& p : *this) v = std::max(v, p.y);
  return v;
}

// A single point gives a rectangle of size 0 at that point. The bounds are kept as two corners and
// turned into sizes only at the end.
WRect WPointVector::boundingRect() const {
  if (isEmpty()) return WRect();
  float x0 = (*this)[0].x, x1 = x0, y0 = (*this)[0].y, y1 = y0;
  for (const WPoint& p : *this) {
    // A NaN running bound is replaced by the next coordinate.
    if (std::isnan(x0) || p.x < x0) x0 = p.x;
    if (std::isnan(x1) || p.x > x1) x1 = p.x;
    if (std::isnan(y0) || p.y < y0) y0 = p.y;
    if (std::isnan(y1) || p.y > y1) y1 = p.y;
  }
  return WRect(x0, y0, x1 - x0, y1 - y0);
}

// This is the mean of the points, not the centre of the enclosed area, so extra points along one
// side pull it that way. The z of the result is 0.
WPoint WPointVector::centroid() const {
  int n = size();
  if (n == 0) return WPoint();
  double f = 1.0 / n, sx = 0, sy = 0;
  for (const WPoint& p : *this) {
    sx += f * p.x;
    sy += f * p.y;
  }
  return WPoint(float(sx), float(sy), 0);
}

// Counts the edges crossed by a ray from pt toward larger x; an odd number means inside. j trails
// i and starts at the last point, so the outline is closed without repeating its first point.
bool WPointVector::polygonContains(const WPoint& pt) const {
  int n = size();
  if (n < 2) return false;
  bool inside = false;
  const WPoint* v = data();
  for (int i = 0, j = n - 1; i < n; j = i++) {
    float xi = v[i].x, yi = v[i].y, xj = v[j].x, yj = v[j].y;
    // The half-open y range counts a vertex shared by two edges once and skips horizontal edges.
    // The comparison is multiplied out to avoid a division; for falling edges yj - yi is negative,
    // hence the reversed sides in the second test.
    if (yi <= pt.y && pt.y < yj && (xj - xi) * (pt.y - yi) > (pt.x - xi) * (yj - yi))
      inside = !inside;
    if (yj <= pt.y && pt.y < yi && (pt.x - xi) * (yj - yi) > (xj - xi) * (pt.y - yi))
      inside = !inside;
  }
  return inside;
}

// Halves go upward: 2.5 becomes 3 but -2.5 becomes -2. The shape makers therefore round a size
// first and negate it afterward, which keeps the two sides symmetric.
static double roundIf(double v, bool round) { return round ? std::floor(v + 0.5) : v; }

static WPointVector fromXY(const double* xy, int n) {
  WPointVector out(0);
  for (int i = 0; i < n; ++i) out.append(WPoint(float(xy[2 * i]), float(xy[2 * i + 1]), 0));
  return out;
}

WPointVector WPointVector::diamond2D(double s, bool round) {
  s = roundIf(s, round);
  const double xy[] = {-s, 0, 0, s, s, 0, 0, -s};
  return fromXY(xy, 4);
}

// With s = 10 the values are h = 5 and c = 8.66, so each corner is 10 from the origin. Rounding
// turns c into 9.
WPointVector WPointVector::triangle2D(double s, bool round) {
  s = roundIf(s, round);
  double h = roundIf(s / 2, round);
  double c = roundIf(h * 1.7320508075688772, round);
  const double xy[] = {-c, h, c, h, 0, -s};
  return fromXY(xy, 3);
}

WPointVector WPointVector::hexagon2D(double s, bool round) {
  s = roundIf(s, round);
  double h = roundIf(s / 2, round);
  double c = roundIf(h * 1.7320508075688772, round);
  const double xy[] = {-c, -h, -c, h, 0, s, c, h, c, -h, 0, -s};
  return fromXY(xy, 6);
}

WPointVector WPointVector::pentagon2D(double s, bool round) {
  s = roundIf(s, round);
  // q stays unrounded because its error would be multiplied below. For s = 10 with rounding, q is
  // 2.5 and the corners are (-10, -3), (-6, 8), (6, 8), (10, -3) and (0, -10).
  double q = s / 4;
  double c = roundIf(2.3511410091698925 * q, round);
  double e = roundIf(3.804226065180614 * q, round);
  double f = roundIf(3.23606797749979 * q, round);
  double g = roundIf(1.2360679774997898 * q, round);
  const double xy[] = {-e, -g, -c, f, c, f, e, -g, 0, -s};
  return fromXY(xy, 5);
}

WPointVector WPointVector::cross2D(double s, bool round) {
  s = roundIf(s, round);
  double b = roundIf(0.4 * s, round);
  const double xy[] = {b, b, b, s, -b, s, -b, b, -s, b, -s, -b,
                       -b, -b, -b, -s, b, -s, b, -b, s, -b, s, b};
  return fromXY(xy, 12);
}

WPointVector WPointVector::ellipse2D(double rx, double ry, int n, bool /*round*/) {
  WPointVector out(0);
  // The test avoids a division by zero; n of 0 or less yields no points. The start point (rx, 0)
  // is not repeated at the end.
  double step = n > 0 ? 2 * M_PI / n : 0, t = 0;
  for (int i = 0; i < n; ++i, t += step)
    out.append(WPoint(float(rx * std::cos(t)), float(ry * std::sin(t)), 0));
  return out;
}

// ---- WMatrix ----

const double WMatrix::idMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

WMatrix::WMatrix() { reset(); }

// The caller vouches that inv is the inverse of m; nothing checks it here.
WMatrix::WMatrix(const double* m, const double* inv) {
  for (int i = 0; i < 16; ++i) {
    matrix[i] = m[i];
    inverse[i] = inv[i];
  }
}

WMatrix::WMatrix(const double* m) {
  for (int i = 0; i < 16; ++i) matrix[i] = inverse[i] = m[i];
  invert(inverse);
}

WMatrix::WMatrix(const float* m) {
  for (int i = 0; i < 16; ++i) matrix[i] = inverse[i] = m[i];
  invert(inverse);
}

void WMatrix::reset() {
  for (int i = 0; i < 16; ++i) matrix[i] = inverse[i] = idMatrix[i];
}

void WMatrix::translate(double tx, double ty, double tz) {
  // Elements are stored column by column, with the translation in 12 to 14. The step is multiplied
  // on the right, so it acts on points before the transforms already present: after scale(2, 2,
  // 2), translate(3, 0, 0) adds 6 to element 12.
  for (int r = 0; r < 4; ++r) matrix[12 + r] += tx * matrix[r] + ty * matrix[4 + r] + tz * matrix[8 + r];
  for (int c = 0; c < 4; ++c) {
    // The inverse gets the opposite shift on its left, which subtracts multiples of its row 3 from
    // the other rows. In the example above element 12 of the inverse becomes -3, matching x / 2 -
    // 3.
    double w = inverse[4 * c + 3];
    inverse[4 * c] -= tx * w;
    inverse[4 * c + 1] -= ty * w;
    inverse[4 * c + 2] -= tz * w;
  }
}

// Factors must be nonzero, since the rows of the inverse are divided by them.
void WMatrix::scale(double sx, double sy, double sz) {
  const double f[3] = {sx, sy, sz};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 4; ++r) matrix[4 * c + r] *= f[c];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) inverse[4 * c + r] /= f[r];
}

// Columns i, j of m become c·ci + s·cj and c·cj − s·ci; rows i, j of inv
// become c·ri + s·rj and c·rj − s·ri (the inverse rotation applied on the left).
static void rotatePair(double* m, double* inv, int i, int j, double c, double s) {
  for (int r = 0; r < 4; ++r) {
    double a = m[4 * i + r], b = m[4 * j + r];
    m[4 * i + r] = c * a + s * b;
    m[4 * j + r] = c * b - s * a;
  }
  // The same formula serves both matrices because the inverse of a rotation is its transpose. That
  // needs c * c + s * s = 1; other values would leave the two matrices no longer inverse to each
  // other.
  for (int k = 0; k < 4; ++k) {
    double a = inv[4 * k + i], b = inv[4 * k + j];
    inv[4 * k + i] = c * a + s * b;
    inv[4 * k + j] = c * b - s * a;
  }
}

void WMatrix::rotateX(double c, double s) { rotatePair(matrix, inverse, 1, 2, c, s); }

// The pair is 2, 0 and not 0, 2, following the cycle x, y, z, x; swapping it would reverse the
// turning direction.
void WMatrix::rotateY(double c, double s) { rotatePair(matrix, inverse, 2, 0, c, s); }

void WMatrix::rotateZ(double c, double s) { rotatePair(matrix, inverse, 0, 1, c, s); }

// The last call acts on a point first: p moves to the origin, the turn follows, then the shift
// back. With p = (1, 0) and a quarter turn, (2, 0) goes to (1, 0), (0, 1) and finally (1, 1).
void WMatrix::rotateZAroundPoint(const WPoint& p, double angle) {
  translate(p.x, p.y, p.z);
  rotateZ(std::cos(angle), std::sin(angle));
  translate(-double(p.x), -double(p.y), -double(p.z));
}

// The bottom row (elements 3, 7, 11, 15) is ignored and nothing is divided by w, so this suits
// affine matrices only.
WPoint WMatrix::map(const double* m, const WPoint& p) {
  return WPoint(float(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]),
                float(m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]),
                float(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]));
}

// Leaves out the translation, as needed for differences between points: a pure shift returns them
// unchanged.
WPoint WMatrix::mapDist(const double* m, const WPoint& p) {
  return WPoint(float(m[0] * p.x + m[4] * p.y + m[8] * p.z),
                float(m[1] * p.x + m[5] * p.y + m[9] * p.z),
                float(m[2] * p.x + m[6] * p.y + m[10] * p.z));
}

WPoint WMatrix::map2D(const double* m, const WPoint& p) {
  return WPoint(float(m[0] * p.x + m[4] * p.y + m[12]), float(m[1] * p.x + m[5] * p.y + m[13]), 0);
}

WPoint WMatrix::mapDist2D(const double* m, const WPoint& p) {
  return WPoint(float(m[0] * p.x + m[4] * p.y), float(m[1] * p.x + m[5] * p.y), 0);
}

WPointVector WMatrix::map(const WPointVector& v) const {
  WPointVector out(0);
  for (const WPoint& p : v) out.append(map(matrix, p));
  return out;
}

WPointVector WMatrix::map2D(const WPointVector& v) const {
  WPointVector out(0);
  for (const WPoint& p : v) out.append(map2D(matrix, p));
  return out;
}

// The result is the upright box around the four mapped corners, so a turned rectangle may grow. A
// quarter turn about z takes 0, 0, 2, 1 to -1, 0, 1, 2.
WRect WMatrix::mapRect(const WRect& r) const {
  const WPoint corners[4] = {WPoint(r.x, r.y), WPoint(r.x + r.width, r.y),
                             WPoint(r.x, r.y + r.height),
                             WPoint(r.x + r.width, r.y + r.height)};
  WPoint p = map2D(matrix, corners[0]);
  WRect out(p.x, p.y, 0, 0);
  for (int i = 1; i < 4; ++i) {
    p = map2D(matrix, corners[i]);
    if (p.x < out.x) {
      out.width += out.x - p.x;
      out.x = p.x;
    } else if (p.x > out.x + out.width) {
      out.width = p.x - out.x;
    }
    if (p.y < out.y) {
      out.height += out.y - p.y;
      out.y = p.y;
    } else if (p.y > out.y + out.height) {
      out.height = p.y - out.y;
    }
  }
  return out;
}

// In the column-wise storage used by map, the result applies a to a point first and then b.
void WMatrix::mult(const double* a, const double* b, double* out) {
  double t[16];  // out may alias a or b
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[4 * r + k] * b[4 * k + c];
      t[4 * r + c] = s;
    }
  for (int i = 0; i < 16; ++i) out[i] = t[i];
}

template <typename T>
void WMatrix::mult44by41(const T* m, const T* v, T* out) {
  T t[4];  // out may alias v
  for (int i = 0; i < 4; ++i) {
    T s = 0;
    for (int k = 0; k < 4; ++k) s += m[4 * k + i] * v[k];
    t[i] = s;
  }
  for (int i = 0; i < 4; ++i) out[i] = t[i];
}

// Signed minor of element (row r, column c): the 3x3 determinant of the
// other rows and columns times (−1)^(r+c).
template <typename T>
static T cofactor(const T* m, int r, int c) {
  int rows[3], cols[3];
  for (int i = 0, k = 0; i < 4; ++i)
    if (i != r) rows[k++] = i;
  for (int i = 0, k = 0; i < 4; ++i)
    if (i != c) cols[k++] = i;
  auto e = [&](int i, int j) { return m[4 * cols[j] + rows[i]]; };
  T det = e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
          e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
          e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
  return ((r + c) & 1) ? -det : det;
}

template <typename T>
T WMatrix::determinant(const T* m) {
  T det = 0;
  for (int c = 0; c < 4; ++c) det += m[4 * c] * cofactor(m, 0, c);  // along row 0
  return det;
}

template <typename T>
bool WMatrix::invert(T* m) {
  T det = determinant(m);
  T adj[16];
  // The cofactors go to a separate array because each one still reads the original m.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) adj[4 * r + c] = cofactor(m, r, c);  // transposed: (c, r)
  // The magnitude is tested, so mirror transforms (negative determinant)
  // invert like any other regular matrix.
  bool regular = std::fabs(double(det)) >= 1e-100;
  // m is overwritten even when the answer is false, so keep a copy if it is still needed. The
  // limit is absolute: a uniform scale of 1e-40 has determinant 1e-120 and counts as singular.
  T f = regular ? T(1 / det) : T(1e100);
  for (int i = 0; i < 16; ++i) m[i] = adj[i] * f;
  return regular;
}

template <typename T>
bool WMatrix::invertGLU(const T* src, T* dst) {
  // Gaussian elimination on the matrix with the identity beside it. Work is in double for either
  // T, and dst is written only at the end, so it may be src and stays untouched on failure.
  double work[4][8];
  double* row[4];
  for (int i = 0; i < 4; ++i) {
    row[i] = work[i];
    for (int j = 0; j < 4; ++j) {
      work[i][j] = src[4 * j + i];
      work[i][4 + j] = i == j ? 1.0 : 0.0;
    }
  }
  for (int j = 0; j < 4; ++j) {
    // Partial pivoting: bubble the largest magnitude up from the bottom.
    for (int k = 3; k > j; --k)
      if (std::fabs(float(row[k][j])) > std::fabs(float(row[k - 1][j]))) std::swap(row[k], row[k - 1]);
    const double* piv = row[j];
    if (piv[j] == 0.0) return false;
    // Column j below the pivot is not cleared, because nothing reads it again; back substitution
    // uses only the elements right of the diagonal.
    for (int i = j + 1; i < 4; ++i) {
      double f = row[i][j] / piv[j];
      for (int c = j + 1; c < 8; ++c)
        if (c < 4 || piv[c] != 0.0) row[i][c] -= f * piv[c];
    }
  }
  // Back substitution, from the last row upward.
  for (int i = 3; i >= 0; --i) {
    // Every diagonal element has passed the zero test above, so this division is defined. The rows
    // below i already hold their final right halves.
    double s = 1.0 / row[i][i];
    for (int c = 4; c < 8; ++c) {
      double v = row[i][c];
      for (int k = 3; k > i; --k) v -= row[k][c] * row[i][k];
      row[i][c] = s * v;
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) dst[4 * j + i] = T(row[i][4 + j]);
  return true;
}

// The templates are defined in this file, so other files can link only to the types listed here; a
// new type needs its own lines.
template void WMatrix::mult44by41<float>(const float*, const float*, float*);
template void WMatrix::mult44by41<double>(const double*, const double*, double*);
template float WMatrix::determinant<float>(const float*);
template double WMatrix::determinant<double>(const double*);
template bool WMatrix::invert<float>(float*);
template bool WMatrix::invert<double>(double*);
template bool WMatrix::invertGLU<float>(const float*, float*);
template bool WMatrix::invertGLU<double>(const double*, double*);

// Maps x from p1..p2, y from p4..p3 and z from -p6..-p5 to -1..1. The two values of each pair must
// differ. With p1 = 0 and p2 = 200, element 0 is 0.01 and element 12 is -1, so x = 150 lands on
// 0.5.
WMatrix WMatrix::parallelProjection(double p1, double p2, double p3, double p4, double p5,
                                    double p6) {
  double m[16] = {0};
  m[0] = 2 / (p2 - p1);
  m[5] = 2 / (p3 - p4);
  m[10] = -2 / (p5 - p6);
  m[12] = -(p1 + p2) / (p2 - p1);
  m[13] = -(p3 + p4) / (p3 - p4);
  m[14] = -(p5 + p6) / (p5 - p6);
  m[15] = 1;
  return WMatrix(m);
}

bool WMatrix::fromString(const KivString& text, bool perRow) {
  int pos = 0;
  for (int i = 0; i < 16; ++i) {
    double v = 0;
    if (!text.readDouble(pos, &v)) return false;
    // Row-wise text is transposed into the column-wise storage: the fourth number, i = 3, goes to
    // element 12, the x translation.
    int at = perRow ? 4 * (i % 4) + i / 4 : i;
    matrix[at] = inverse[at] = v;
  }
  // False can also mean that all 16 numbers were read but the matrix is singular. If the numbers
  // run out earlier, the elements read so far have already replaced the old ones.
  return invert(inverse);
}

bool WMatrix::fromPerRowString(const KivString& text) { return fromString(text, true); }

bool WMatrix::fromPerColString(const KivString& text) { return fromString(text, false); }

// Each printed line is one column of the matrix, so the translation is in the last line. The order
// is the one fromPerColString reads, but with two decimals only.
void WMatrix::print() {
  for (int i = 0; i < 16; ++i) {
    std::printf("%.2f ", matrix[i]);
    if (i % 4 == 3) std::printf("\n");
  }
}
