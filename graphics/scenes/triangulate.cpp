// Polygon triangulation: the geometric primitives, the empty-circle
// triangulation of small rings, the fan and the leftmost-vertex ear split.
// The ring routines compute in double on coordinates taken relative to the
// ring's first vertex: scene coordinates of a million metres leave a float
// too few digits for circle and orientation tests.
#include "graphics/scenes/triangulate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/shell/interp/messages.h"  // wrou

namespace Triangulation {

namespace {

struct DPoint {
  double x, y, z;
  int index;
};

// Twice the signed area as the sum of the cross product's components; a
// magnitude below 1 counts as collinear (NaN too).
int orientD(const DPoint& p, const DPoint& q, const DPoint& r) {
  const double ux = p.x - q.x, uy = p.y - q.y, uz = p.z - q.z;
  const double vx = r.x - q.x, vy = r.y - q.y, vz = r.z - q.z;
  const double s = (uy * vz - uz * vy) + (uz * vx - ux * vz) + (ux * vy - uy * vx);
  if (s >= 1) return 1;
  if (s <= -1) return -1;
  return 0;
}

bool inTriangleD(const DPoint& p, const DPoint& a, const DPoint& b, const DPoint& c) {
  const int o = orientD(a, b, p);
  return o == orientD(b, c, p) && o == orientD(c, a, p);
}

int leftMostD(const std::vector<DPoint>& ring) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(ring.size()); i++)
    if (ring[i].x < ring[best].x) best = i;
  return best;
}

// One step of the routine on the caller's points (the ring as given, the
// orientation tolerance of areaSigned) on a ring of n > 3 vertices: either
// the ear at the leftmost vertex is cut off (appended, the vertex removed
// from ring, true) or the ring is split along a diagonal from that vertex
// (first and second set, false).
bool earOrSplit(std::vector<DPoint>& ring, NumVector<int>& out, std::vector<DPoint>& first,
                std::vector<DPoint>& second) {
  const int n = static_cast<int>(ring.size());
  const int v = leftMostD(ring);
  const int next = v == n - 1 ? 0 : v + 1;
  const int prev = v == 0 ? n - 1 : v - 1;
  // Of the vertices inside the ear, the one farthest from the line
  // prev–next (the last of equals): no ring edge can cross the diagonal
  // from v to it, so both parts stay simple and the pieces never overlap.
  int h = -1;
  double far = -1;
  const DPoint &a = ring[prev], &c = ring[next];
  for (int i = 0; i < n; i++) {
    if (i == v || i == prev || i == next || !inTriangleD(ring[i], a, ring[v], c)) continue;
    const double d = std::fabs((c.x - a.x) * (ring[i].y - a.y) - (c.y - a.y) * (ring[i].x - a.x));
    if (d >= far) far = d, h = i;
  }
  if (h < 0) {
    out.append(ring[prev].index);
    out.append(ring[v].index);
    out.append(ring[next].index);
    ring.erase(ring.begin() + v);
    return true;
  }
  first.clear();
  second.clear();
  for (int i = v;; i = (i + 1) % n) {
    first.push_back(ring[i]);
    if (i == h) break;
  }
  for (int i = h;; i = (i + 1) % n) {
    second.push_back(ring[i]);
    if (i == v) break;
  }
  return false;
}

// The leftmost-vertex triangulation on an explicit work list: the first
// part of a split is finished before the second, as the recursive form
// would, and every ring of n vertices gives n − 2 triangles.
void leftMostTriangulation(std::vector<DPoint> ring, NumVector<int>& out) {
  std::vector<std::vector<DPoint>> pending;
  pending.push_back(std::move(ring));
  std::vector<DPoint> first, second;
  while (!pending.empty()) {
    std::vector<DPoint> cur = std::move(pending.back());
    pending.pop_back();
    for (;;) {
      if (cur.size() < 3) break;
      if (cur.size() == 3) {
        for (const DPoint& p : cur) out.append(p.index);
        break;
      }
      if (earOrSplit(cur, out, first, second)) continue;
      pending.push_back(std::move(second));
      pending.push_back(std::move(first));
      first = std::vector<DPoint>();
      second = std::vector<DPoint>();
      break;
    }
  }
}

// The leftmost-vertex ears of a large ring without copying it at every
// step: the ring is a linked list of nodes, each part of a split keeps its
// nodes sorted by x (then y), so the leftmost vertex is the first live one,
// and a grid of buckets over the ring's box finds the vertices inside an
// ear from the cells its box covers. A split copies the two nodes of the
// diagonal for its smaller part.
//
// The tests are exact: the plane coordinates are snapped to an integer
// grid of 2^28 steps over the ring's extent, so every orientation is an
// exact 64-bit determinant. Rounded tests misjudge the many nearly
// collinear vertices of real outlines, and one misjudged ear leaves a
// crossing ring whose later ears overlap.
class EarCutter {
public:
  EarCutter(const std::vector<DPoint>& ring, NumVector<int>& out) : out_(out) {
    const int n = static_cast<int>(ring.size());
    double extent = 0;
    for (const DPoint& p : ring) extent = std::max(extent, std::max(std::fabs(p.x), std::fabs(p.y)));
    const double step = extent > 0 && std::isfinite(extent) ? extent / (1 << 28) : 1;
    for (const DPoint& p : ring) {
      x_.push_back(snap(p.x, step));
      y_.push_back(snap(p.y, step));
    }
    minX_ = *std::min_element(x_.begin(), x_.end());
    minY_ = *std::min_element(y_.begin(), y_.end());
    spanX_ = *std::max_element(x_.begin(), x_.end()) - minX_ + 1;
    spanY_ = *std::max_element(y_.begin(), y_.end()) - minY_ + 1;
    side_ = std::max(1, std::min(1024, static_cast<int>(std::sqrt(static_cast<double>(n)))));
    cells_.resize(static_cast<size_t>(side_) * side_);
    for (int i = 0; i < n; i++) addNode(i, i == 0 ? n - 1 : i - 1, i == n - 1 ? 0 : i + 1, 0);
    std::vector<int> order(n);
    for (int i = 0; i < n; i++) order[i] = i;
    std::sort(order.begin(), order.end(), [this](int a, int b) { return before(a, b); });
    parts_.push_back(Part{std::move(order), 0, n, 0});
  }

  void run() {
    while (!parts_.empty()) {
      Part part = std::move(parts_.back());
      parts_.pop_back();
      cut(part);
    }
  }

private:
  struct Part {
    std::vector<int> sorted;  // the part's nodes by x, then y
    size_t head;              // before it only removed nodes
    int size;                 // live nodes
    int id;                   // partOf_ of its nodes
  };

  static long long snap(double v, double step) {
    const double g = std::nearbyint(v / step);
    return std::isfinite(g) ? static_cast<long long>(std::max(-double(1 << 29), std::min(double(1 << 29), g))) : 0;
  }
  long long X(int node) const { return x_[vertex_[node]]; }
  long long Y(int node) const { return y_[vertex_[node]]; }
  int cellX(long long x) const { return static_cast<int>((x - minX_) * side_ / spanX_); }
  int cellY(long long y) const { return static_cast<int>((y - minY_) * side_ / spanY_); }
  // The sign of (p − q) × (r − q).
  int orient(int p, int q, int r) const {
    const long long d = (X(p) - X(q)) * (Y(r) - Y(q)) - (Y(p) - Y(q)) * (X(r) - X(q));
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
  }
  bool before(int a, int b) const {
    if (X(a) != X(b)) return X(a) < X(b);
    if (Y(a) != Y(b)) return Y(a) < Y(b);
    return a < b;
  }
  int addNode(int v, int prev, int next, int part) {
    vertex_.push_back(v);
    prev_.push_back(prev);
    next_.push_back(next);
    alive_.push_back(1);
    partOf_.push_back(part);
    const int node = static_cast<int>(vertex_.size()) - 1;
    cells_[static_cast<size_t>(cellY(Y(node))) * side_ + cellX(X(node))].push_back(node);
    return node;
  }
  // p inside the ear a, b, c, or on its base c–a between the corners:
  // either way the ear is no diagonal cut.
  bool blocks(int p, int a, int b, int c) const {
    const int o1 = orient(a, b, p), o2 = orient(b, c, p), o3 = orient(c, a, p);
    if (o1 == 0 || o1 != o2) return false;
    return o3 == o1 || (o3 == 0 && (X(p) != X(a) || Y(p) != Y(a)) && (X(p) != X(c) || Y(p) != Y(c)));
  }
  void emit(int a, int b, int c) {
    out_.append(vertex_[a]);
    out_.append(vertex_[b]);
    out_.append(vertex_[c]);
  }
  bool live(const Part& part, int node) const { return alive_[node] && partOf_[node] == part.id; }
  void compact(Part& part) {
    size_t w = 0;
    for (size_t k = part.head; k < part.sorted.size(); k++)
      if (live(part, part.sorted[k])) part.sorted[w++] = part.sorted[k];
    part.sorted.resize(w);
    part.head = 0;
  }

  // Of the part's vertices inside the ear at v, the one farthest from the
  // line prev–next (no ring edge crosses the diagonal from v to it); -1
  // when the ear is empty. Removed nodes leave the buckets as they are met.
  int blocker(const Part& part, int prev, int v, int next) {
    const long long xlo = X(v), xhi = std::max(X(prev), X(next));
    const long long ylo = std::min(Y(v), std::min(Y(prev), Y(next)));
    const long long yhi = std::max(Y(v), std::max(Y(prev), Y(next)));
    int h = -1;
    long long far = -1;
    for (int cy = cellY(ylo); cy <= cellY(yhi); cy++)
      for (int cx = cellX(xlo); cx <= cellX(xhi); cx++) {
        std::vector<int>& cell = cells_[static_cast<size_t>(cy) * side_ + cx];
        for (size_t k = 0; k < cell.size(); k++) {
          const int i = cell[k];
          if (!alive_[i]) {
            cell[k--] = cell.back();
            cell.pop_back();
            continue;
          }
          if (partOf_[i] != part.id || i == v || i == prev || i == next) continue;
          if (X(i) < xlo || X(i) > xhi || Y(i) < ylo || Y(i) > yhi || !blocks(i, prev, v, next)) continue;
          long long d = (X(next) - X(prev)) * (Y(i) - Y(prev)) - (Y(next) - Y(prev)) * (X(i) - X(prev));
          if (d < 0) d = -d;
          if (d > far || (d == far && i > h)) far = d, h = i;
        }
      }
    return h;
  }

  void cut(Part& part) {
    while (part.size > 3) {
      // Removed nodes are passed over by every later search: drop them
      // once they outnumber the live ones.
      if (part.sorted.size() - part.head > 2 * static_cast<size_t>(part.size) + 16) compact(part);
      while (!live(part, part.sorted[part.head])) part.head++;
      const int v = part.sorted[part.head];
      const int prev = prev_[v], next = next_[v];
      // A flat ear (a repeated or straight vertex) covers nothing.
      const int h = orient(prev, v, next) != 0 ? blocker(part, prev, v, next) : -1;
      if (h >= 0) {
        split(part, v, h);
        return;
      }
      emit(prev, v, next);
      alive_[v] = 0;
      next_[prev] = next;
      prev_[next] = prev;
      part.size--;
    }
    if (part.size == 3) {
      while (!live(part, part.sorted[part.head])) part.head++;
      const int v = part.sorted[part.head];
      emit(prev_[v], v, next_[v]);
    }
  }

  // The ring splits along v–h into v … h and h … v, both holding v and h.
  // The smaller part gets copies of v and h, its own id and its own sorted
  // list; the larger keeps the nodes, the id and the list, whose entries of
  // the smaller part are then passed over like removed ones. Each split so
  // costs the smaller part's size (times its sort). v … h is cut first.
  void split(Part& part, int v, int h) {
    const int a = next_[v], b = next_[h];
    bool firstSmaller = false;
    for (int i = a, j = b;; i = next_[i], j = next_[j]) {
      if (i == h) {
        firstSmaller = true;
        break;
      }
      if (j == v) break;
    }
    const int id = ++lastPart_;
    std::vector<int> nodes;
    const int pv = prev_[v];
    if (firstSmaller) {
      // v' → a … → h' → v'; the larger keeps h → b … → pv → v → h.
      const int ph = prev_[h];
      const int v2 = addNode(vertex_[v], -1, a, id), h2 = addNode(vertex_[h], ph, v2, id);
      prev_[v2] = h2;
      prev_[a] = v2;
      next_[ph] = h2;
      next_[v] = h;
      prev_[h] = v;
      for (int i = v2;; i = next_[i]) {
        nodes.push_back(i);
        partOf_[i] = id;
        if (i == h2) break;
      }
    } else {
      // The larger keeps v → a … → h → v; h' → b … → pv → v' → h'.
      const int v2 = addNode(vertex_[v], pv, -1, id), h2 = addNode(vertex_[h], v2, b, id);
      next_[v2] = h2;
      next_[pv] = v2;
      prev_[b] = h2;
      next_[h] = v;
      prev_[v] = h;
      for (int i = h2;; i = next_[i]) {
        nodes.push_back(i);
        partOf_[i] = id;
        if (i == v2) break;
      }
    }
    std::sort(nodes.begin(), nodes.end(), [this](int x, int y) { return before(x, y); });
    const int small = static_cast<int>(nodes.size());
    Part other{std::move(nodes), 0, small, id};
    part.size = part.size + 2 - small;
    if (firstSmaller) {
      parts_.push_back(std::move(part));
      parts_.push_back(std::move(other));
    } else {
      parts_.push_back(std::move(other));
      parts_.push_back(std::move(part));
    }
  }

  NumVector<int>& out_;
  std::vector<long long> x_, y_;  // snapped coordinates per ring vertex
  long long minX_ = 0, minY_ = 0, spanX_ = 1, spanY_ = 1;
  int side_ = 1;
  std::vector<std::vector<int>> cells_;  // nodes by grid cell, row by row
  std::vector<int> vertex_, prev_, next_, partOf_;
  std::vector<char> alive_;
  int lastPart_ = 0;
  std::vector<Part> parts_;
};

// The circumcircle of a, b, c (relative coordinates) as centre and squared
// radius; false when the points are collinear or coincident.
bool circumcircleD(const DPoint& p, const DPoint& q, const DPoint& r, DPoint& centre, double& radius2) {
  const double ax = q.x - p.x, ay = q.y - p.y, az = q.z - p.z;
  const double bx = r.x - p.x, by = r.y - p.y, bz = r.z - p.z;
  const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  const double n2 = nx * nx + ny * ny + nz * nz;
  if (!(n2 > 0) || !std::isfinite(n2)) return false;
  const double a2 = ax * ax + ay * ay + az * az, b2 = bx * bx + by * by + bz * bz;
  // ((|a|² b − |b|² a) × n) / (2 |n|²)
  const double wx = a2 * bx - b2 * ax, wy = a2 * by - b2 * ay, wz = a2 * bz - b2 * az;
  const double cx = (wy * nz - wz * ny) / (2 * n2);
  const double cy = (wz * nx - wx * nz) / (2 * n2);
  const double cz = (wx * ny - wy * nx) / (2 * n2);
  centre = {p.x + cx, p.y + cy, p.z + cz, -1};
  radius2 = cx * cx + cy * cy + cz * cz;
  return std::isfinite(radius2);
}

double dist2(const DPoint& a, const DPoint& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// Every triple i < j < k whose circle holds no other vertex strictly
// inside. A collinear triple has no finite circle: it stands only when
// there is no other vertex.
void emptyCircleTriangulation(const std::vector<DPoint>& v, GVector<int>& out) {
  const int m = static_cast<int>(v.size());
  for (int i = 0; i < m; i++)
    for (int j = i + 1; j < m; j++)
      for (int k = j + 1; k < m; k++) {
        DPoint c{};
        double r2 = 0;
        const bool finite = circumcircleD(v[i], v[j], v[k], c, r2);
        bool empty = true;
        for (int l = 0; l < m && empty; l++) {
          if (l == i || l == j || l == k) continue;
          if (!finite || r2 > dist2(c, v[l])) empty = false;
        }
        if (!empty) continue;
        out.append(i);
        out.append(j);
        out.append(k);
      }
}

}  // namespace

bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

WSize3D crossProduct(const WSize3D& u, const WSize3D& v) {
  return WSize3D(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}

float vectorLength(const WSize3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

float distance3D(const WPoint& a, const WPoint& b) {
  return vectorLength(WSize3D(a.x - b.x, a.y - b.y, a.z - b.z));
}

int areaSigned(const WPoint& p, const WPoint& q, const WPoint& r) {
  const WSize3D c = crossProduct(WSize3D(p.x - q.x, p.y - q.y, p.z - q.z), WSize3D(r.x - q.x, r.y - q.y, r.z - q.z));
  const float s = c.x + c.y + c.z;
  if (std::isnan(s)) return 0;
  if (s >= static_cast<float>(INT_MAX)) return INT_MAX;
  if (s <= static_cast<float>(INT_MIN)) return INT_MIN;
  return static_cast<int>(s);
}

int orient(int a) { return a > 0 ? 1 : (a < 0 ? -1 : 0); }

int orient(const WPoint& p, const WPoint& q, const WPoint& r) { return orient(areaSigned(p, q, r)); }

bool isPtInTriangle(const WPoint& p, const WPoint& a, const WPoint& b, const WPoint& c) {
  const int o = orient(a, b, p);
  return o == orient(b, c, p) && o == orient(c, a, p);
}

bool hasIntersection(const WPoint& a, const WPoint& b, const WPoint& c, const WPoint& d) {
  return orient(a, b, c) != orient(a, b, d) && orient(c, d, a) != orient(c, d, b);
}

int leftMostVertex(const GVector<CPoint>& ring) {
  int best = 0;
  for (int i = 1; i < ring.size(); i++)
    if (ring[i].x < ring[best].x) best = i;
  return best;
}

float angleCos(float a, float b, float c) { return (b * b + c * c - a * a) / (2 * b * c); }

float areaHeron(float a, float b, float c) {
  const float s = (a + b + c) / 2;
  return std::sqrt(s * (s - a) * (s - b) * (s - c));
}

float circumradiusFromAreaABC(float area, float a, float b, float c) { return a * b * c / (4 * area); }

Circle circleFromPoints(const WPoint& p1, const WPoint& p2, const WPoint& p3) {
  const float a = distance3D(p1, p2), b = distance3D(p2, p3), c = distance3D(p3, p1);
  Circle out;
  out.radius = circumradiusFromAreaABC(areaHeron(a, b, c), a, b, c);
  DPoint centre{};
  double r2 = 0;
  const DPoint d1{p1.x, p1.y, p1.z, 0}, d2{p2.x, p2.y, p2.z, 1}, d3{p3.x, p3.y, p3.z, 2};
  if (circumcircleD(d1, d2, d3, centre, r2))
    out.center = WPoint(static_cast<float>(centre.x), static_cast<float>(centre.y), static_cast<float>(centre.z));
  else
    out.radius = INFINITY;  // no finite circle holds three points on a line
  return out;
}

bool pointInCircle(Circle c, const WPoint& p) { return c.radius > distance3D(c.center, p); }

bool isPolygonConvex(const WPointVector& ring) {
  const int n = ring.size();
  if (n == 0) return true;
  bool first = false;
  for (int i = 0; i < n; i++) {
    const WPoint& p0 = ring[i];
    const WPoint& p1 = ring[(i + 1) % n];
    const WPoint& p2 = ring[(i + 2) % n];
    const double t = (static_cast<double>(p1.x) - p0.x) * (static_cast<double>(p2.y) - p1.y) -
                     (static_cast<double>(p1.y) - p0.y) * (static_cast<double>(p2.x) - p1.x);
    const bool left = t > 0;
    if (i == 0) first = left;
    else if (left != first) return false;
  }
  return true;
}

bool isPolygonConvex(const GVector<CPoint>& ring) {
  WPointVector points;
  for (int i = 0; i < ring.size(); i++) points.append(WPoint(ring[i].x, ring[i].y, ring[i].z));
  return isPolygonConvex(points);
}

GVector<int> triangulateDelaunay(const WPointVector& closedRing) {
  GVector<int> out;
  const int m = closedRing.size() - 1;
  if (m < 1) return out;
  std::vector<DPoint> ring;
  ring.reserve(m);
  const WPoint& o = closedRing[0];
  for (int i = 0; i < m; i++) {
    const WPoint& p = closedRing[i];
    ring.push_back({static_cast<double>(p.x) - o.x, static_cast<double>(p.y) - o.y,
                    static_cast<double>(p.z) - o.z, i});
  }
  if (m <= kExhaustiveLimit) {
    emptyCircleTriangulation(ring, out);
    return out;
  }
  NumVector<int> cut;
  EarCutter(ring, cut).run();
  out = cut;
  return out;
}

GVector<int> triangulateConvex(const GVector<CPoint>& ring) {
  GVector<CPoint> copy;
  int m = ring.size();
  if (m > 1 && ring[0] == ring[m - 1]) m--;
  for (int i = 0; i < m; i++) copy.append(ring[i]);
  if (!isPolygonConvex(copy)) wrou("- Non-convex polygon\n");
  GVector<int> out;
  for (int k = 1; k + 1 < m; k++) {
    out.append(0);
    out.append(k);
    out.append(k + 1);
  }
  return out;
}

NumVector<int> triangulateNonConvex(const GVector<CPoint>& ring) {
  GVector<CPoint> copy;
  int m = ring.size();
  if (m > 1 && ring[0] == ring[m - 1]) m--;
  for (int i = 0; i < m; i++) copy.append(ring[i]);
  if (!isPolygonConvex(copy)) wrou("- Non-convex polygon\n");
  NumVector<int> out;
  triangulateNonConvex_private(out, copy);
  return out;
}

void triangulateNonConvex_private(NumVector<int>& out, const GVector<CPoint>& ring) {
  std::vector<DPoint> copy;
  copy.reserve(ring.size());
  for (int i = 0; i < ring.size(); i++) copy.push_back({ring[i].x, ring[i].y, ring[i].z, ring[i].index});
  leftMostTriangulation(std::move(copy), out);
}

}  // namespace Triangulation
