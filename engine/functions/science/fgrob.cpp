// Grob: height fields, record spheres, polylines, arrows, cells and boxes,
// spheres and other solids, labels, dashed distance lines, colour subsets
// and copies of graphics objects; and truncateGrob, which cuts a graphics
// object by a box of positions or of colours.
#include "engine/functions/science/fgrob.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/functions/science/fnpeek.h"
#include "engine/functions/science/geosphere.h"
#include "engine/functions/science/grobsolid_services.h"
#include "engine/io/write/colorlookup.h"  // vkfnkr
#include "engine/objects/grob/grob.h"     // grob_copy, VekGrob
#include "engine/objects/grob/stla.h"     // grob_set_label_st
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingInteger, settingReal
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace fgrob {

const char* const kGrobErr =
    "Error> Legal syntax:\n"
    " Grob(\"line\",R_3N)\n"
    " Grob(\"distance\",as1,as2)\n"
    " Grob(\"SPHERE\",r_,i_) | Grob(ball)\n"
    " Grob(\"TORUS\"|\"ELLIPSOID\",r_,r2_ [i_quality])\n"
    " Grob(\"label\",R_3,<s_label>)\n"
    " Grob(\"cell\"|\"CELL\",R_3abc|R_6_abc_alpha_beta_gamma)\n"
    " Grob(\"arrow\"|\"ARROW[n]\",R_3|R_6)\n"
    " Grob(<G_grobArray> [<i>])\n";

// The most atoms a distance selection contributes.
const int kMaxDistanceAtoms = 10000;

// The return value of wrer becomes the result of Grob, so callers can end with "return wrong();"
// as their failing exit.
int wrong() { return wrer("[1486] wrong arguments in function %s", "Grob"); }
int grobSyntax() {
  // The text goes through "%s" and is not itself used as a format, so a percent sign added to it
  // later would print as it stands.
  wrou("%s", kGrobErr);
  return wrong();
}

// A null first argument compares unequal, so an argument word can be passed unchecked; the second
// must be a real string.
bool noCase(const char* a, const char* b) { return a && strcasecmp(a, b) == 0; }

// Scratch arrays of n triples (or pairs), failing on the page budget or
// the allocator; zero-filled.
float* floats(long long n) {
  // A count of zero gives null, which callers take for a failed allocation. Empty results
  // therefore have to return before they ask for an array.
  if (n <= 0) return nullptr;
  if (!pageMayAllocate(static_cast<size_t>(n) * sizeof(float))) return nullptr;
  return static_cast<float*>(banew0(static_cast<size_t>(n) * sizeof(float)));
}
int* ints(long long n) {
  if (n <= 0) return nullptr;
  if (!pageMayAllocate(static_cast<size_t>(n) * sizeof(int))) return nullptr;
  return static_cast<int*>(banew0(static_cast<size_t>(n) * sizeof(int)));
}

// A new result hung on the call word at once, so that a partly built
// object goes away with a failed command.
S_VAGROB* result(S_CMWD* w) {
  // The call word holds the object from here on, so the builders below simply return 0 on failure
  // and release nothing themselves.
  S_VAGROB* g = mkbfgrob();
  if (g) w->value = g;
  return g;
}

// Gives an object room for n zeroed points. The limit, 715827882 points, keeps 3 * npoints within
// an int, since other code here indexes with int products. The count is set only once the array
// exists, so a failure leaves no count without points behind it. Zero points count as a failure,
// as in floats.
bool setPoints(S_VAGROB* g, long long n) {
  if (n > 0x7fffffff / 3) return false;
  g->points = floats(3 * n);
  if (!g->points) return false;
  g->npoints = static_cast<int>(n);
  return true;
}

// ---- height field

int heightField(S_CMWD* w, const S_VAMT* m) {
  const long long r = m->rows, c = m->cols;
  // With one row or one column there would be no cell, and the triangle array would have length
  // zero.
  if (r < 2 || c < 2) return wrer(" each of matrix dimensions should be at least 2");
  S_VAGROB* g = result(w);
  if (!g) return 0;
  const long long cells = (r - 1) * (c - 1);
  if (!setPoints(g, r * c + cells)) return 0;
  // Each cell brings four spokes and two of its sides; the last column and the last row add the
  // sides no cell draws. A 2 by 3 matrix has 2 cells, so 8 points, 8 triangles and 12 + 1 + 2 = 15
  // lines.
  const long long nLines = 6 * cells + (r - 1) + (c - 1);
  g->tr = ints(3 * 4 * cells);
  g->ll = ints(2 * nLines);
  if (!g->tr || !g->ll) return 0;
  g->ntr = static_cast<int>(4 * cells);
  g->nll = static_cast<int>(nLines);
  float* p = g->points;
  for (long long i = 0; i < r; i++)
    for (long long j = 0; j < c; j++) {
      float* q = p + 3 * (i * c + j);
      q[0] = static_cast<float>(i), q[1] = static_cast<float>(j), q[2] = m->mt[i][j];
    }
  long long t = 0, l = 0;
  int* tr = g->tr;
  int* ll = g->ll;
  auto tri = [&](long long a, long long b, long long cc) {
    tr[t++] = static_cast<int>(a), tr[t++] = static_cast<int>(b), tr[t++] = static_cast<int>(cc);
  };
  auto line = [&](long long a, long long b) { ll[l++] = static_cast<int>(a), ll[l++] = static_cast<int>(b); };
  for (long long i = 0; i + 1 < r; i++)
    for (long long j = 0; j + 1 < c; j++) {
      // Centres start after the r * c grid points and run c - 1 to a row. In a 2 by 3 matrix the
      // second cell has its centre at 6 + 0 + 1 = 7.
      const long long mid = r * c + i * (c - 1) + j;
      float* q = p + 3 * mid;
      q[0] = static_cast<float>(i + 0.5), q[1] = static_cast<float>(j + 0.5);
      q[2] = static_cast<float>((static_cast<double>(m->mt[i][j]) + m->mt[i + 1][j] + m->mt[i][j + 1] +
                                 m->mt[i + 1][j + 1]) * 0.25);
      const long long p00 = i * c + j, p01 = p00 + 1, p10 = p00 + c, p11 = p10 + 1;
      // The four triangles go round the cell in the same sense, clockwise seen from +z, so their
      // facing agrees across the whole field. Keep that order when changing a corner.
      tri(p00, p01, mid), tri(p01, p11, mid), tri(p11, p10, mid), tri(p10, p00, mid);
      line(p00, p01), line(p01, mid), line(p11, mid), line(p10, mid), line(p10, p00), line(p00, mid);
    }
  // These two loops close the outer border: the far side of the last column, then that of the last
  // row. Together they write the (r - 1) + (c - 1) extra lines counted above.
  for (long long i = 1; i < r; i++) line(i * c - 1, (i + 1) * c - 1);
  for (long long j = 0; j + 1 < c; j++) line((r - 1) * c + j, (r - 1) * c + j + 1);
  return 1;
}

// ---- spheres from records (code x y z radius)

int recordSpheres(S_CMWD* w, const S_VADBAY* d) {
  S_VAGROB* g = result(w);
  if (!g) return 0;
  // Five numbers make a record; a shorter rest at the end is left out.
  for (int k = 0; k + 5 <= d->size; k += 5) {
    const double* rec = d->pt + k;
    // The code is cut toward zero and loses its sign before the test, so 5, -5 and 5.9 all match.
    // Records with other codes are passed over, and an array with no match still succeeds.
    if (std::abs(static_cast<long long>(rec[0])) != 5) continue;
    if (!grSphereIndex(32, g, rec[4])) return 0;
    // grSphereIndex is given no centre, only a radius, so the position in the record is added to
    // the points afterwards.
    for (int i = 0; i < g->npoints; i++) {
      g->points[3 * i] += static_cast<float>(rec[1]);
      g->points[3 * i + 1] += static_cast<float>(rec[2]);
      g->points[3 * i + 2] += static_cast<float>(rec[3]);
    }
  }
  return 1;
}

// ---- lines

int lines(S_CMWD* w, const S_VADBAY* d, bool pairs) {
  S_VAGROB* g = result(w);
  if (!g || !setPoints(g, d->size / 3)) return 0;
  for (int i = 0; i < 3 * g->npoints; i++) g->points[i] = static_cast<float>(d->pt[i]);
  g->nll = pairs ? g->npoints / 2 : g->npoints - 1;
  g->ll = ints(2LL * g->nll);
  if (!g->ll) return 0;
  for (int k = 0; k < g->nll; k++) {
    g->ll[2 * k] = pairs ? 2 * k : k;
    g->ll[2 * k + 1] = pairs ? 2 * k + 1 : k + 1;
  }
  return 1;
}

// ---- arrows

struct V {
  double x, y, z;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(V a, double f) { return {a.x * f, a.y * f, a.z * f}; }
// With q = cross(p, dv), as arrow uses it, the result is perpendicular to both arguments but has
// the product of their lengths, so it must be rescaled before use.
V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void put(S_VAGROB* g, int i, V v) {
  g->points[3 * i] = static_cast<float>(v.x);
  g->points[3 * i + 1] = static_cast<float>(v.y);
  g->points[3 * i + 2] = static_cast<float>(v.z);
}
V at(const S_VAGROB* g, int i) { return {g->points[3 * i], g->points[3 * i + 1], g->points[3 * i + 2]}; }

// The side count of "ARROW...": 8 for "ARROW", else the number after the
// fifth character, 8 below 3.
int arrowSides(const char* s) {
  if (!s[5]) return 8;
  const int n = std::atoi(s + 5);
  return n < 3 ? 8 : n;
}

// Builds a line arrow, or a solid one for names that begin with "ARROW". Three numbers give the
// tip, with the tail at the origin; six give tail and then tip. Points 0 and 1 are tail and tip in
// both kinds, and B, the centre of the head's base, is where the head begins. The caller has made
// sure of the 3 or 6 numbers.
int arrow(S_CMWD* w, const char* s, const S_VADBAY* d) {
  const bool solid = std::strncmp(s, "ARROW", 5) == 0;
  const int n = solid ? arrowSides(s) : 0;
  V from{0, 0, 0}, to{d->pt[0], d->pt[1], d->pt[2]};
  if (d->size == 6) from = to, to = {d->pt[3], d->pt[4], d->pt[5]};
  // A broken head length is repaired for good.
  if (settingReal("GROB.relArrowHead", 3.) < 1.1754943508222875e-32) setSettingReal("GROB.relArrowHead", 3.);
  const double R = settingReal("GROB.relArrowHead", 3.);
  // The head radius is a multiple of the shaft radius; with the defaults it is 3 * 0.06 = 0.18. R
  // also divides further down to get back to the shaft, which is why it must not be zero.
  const double h = R * settingReal("GROB.arrowRadius", 0.06);
  // A fraction of the arrow's length, not a length: at 0.2 an arrow of length 10 has a head 2
  // long.
  const double L = settingReal("GROB.relArrowSize", 0.2);
  S_VAGROB* g = result(w);
  if (!g || !setPoints(g, solid ? 3LL * n + 3 : 5)) return 0;
  put(g, 0, from);
  put(g, 1, to);
  // The ends are read back from the stored floats, so the direction fits the points as kept, and
  // two ends that differ only beyond float precision count as equal below.
  const V S = at(g, 0), E = at(g, 1), dv = E - S;
  // An arrow without length has no direction for its head.
  if (dv.x == 0 && dv.y == 0 && dv.z == 0) return wrong();
  // p is perpendicular to the arrow and has length h. The larger of |dx| and |dy| picks the
  // formula so that the root is never zero: if dx and dy are both 0, dz is not. For dv = (0, 0, 2)
  // the second form gives (0, -2, 0) * h / 2, that is (0, -h, 0).
  V p = std::fabs(dv.x) > std::fabs(dv.y) ? V{-dv.z, 0, dv.x} * (h / std::sqrt(dv.x * dv.x + dv.z * dv.z))
                                          : V{0, -dv.z, dv.y} * (h / std::sqrt(dv.y * dv.y + dv.z * dv.z));
  const V q = cross(p, dv);
  const V B = E - dv * L;
  if (!solid) {
    // The second axis is scaled to h * sqrt(3) / 2. Together with the steps of p and -p / 2 this
    // puts points 2, 3 and 4 at the corners of an equilateral triangle, each at distance h from B.
    const V q2 = q * std::sqrt(0.75 * h * h / dot(q, q));
    put(g, 2, B - p * 0.5 - q2);
    put(g, 3, B + p);
    put(g, 4, B - p * 0.5 + q2);
    // The shaft 0-1 runs through to the tip; the other six lines are the edges of a tetrahedron
    // made of the tip and the three base points.
    static const int kLines[14] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 3, 2, 4};
    g->ll = ints(14);
    if (!g->ll) return 0;
    std::memcpy(g->ll, kLines, sizeof kLines);
    g->nll = 7;
    return 1;
  }
  // Here both axes have length h, so the cosine and sine below trace a true circle.
  const V q2 = q * (h / std::sqrt(dot(q, q)));
  put(g, 2, B);
  for (int k = 0; k < n; k++) {
    const double th = 2. * M_PI * k / n;
    const V wv = p * std::cos(th) + q2 * std::sin(th);
    // Each side adds three points: on the head's rim, on the shaft where it meets the head, and on
    // the shaft at the tail. Dividing by R brings the head radius back to the shaft radius. With 8
    // sides there are 3 + 24 = 27 points.
    put(g, 3 + 3 * k, B + wv);
    put(g, 4 + 3 * k, B + wv * (1. / R));
    put(g, 5 + 3 * k, S + wv * (1. / R));
  }
  // H, T and U give the indices of those three points. The remainder by n closes the ring, so k +
  // 1 may be passed for the last side.
  auto H = [n](int k) { return 3 + 3 * (k % n); };
  auto T = [n](int k) { return 4 + 3 * (k % n); };
  auto U = [n](int k) { return 5 + 3 * (k % n); };
  g->tr = ints(15LL * n);
  if (!g->tr) return 0;
  int t = 0;
  auto tri = [&](int a, int b, int c) { g->tr[t++] = a, g->tr[t++] = b, g->tr[t++] = c; };
  // The cone starts with the triangle that closes the ring and then goes backwards. It takes rim
  // points in the opposite sense to the two discs below, because cone and discs face opposite ways
  // along the arrow; with the head base between the ends, all faces then turn outward.
  tri(1, H(0), H(n - 1));
  for (int k = n - 2; k >= 0; k--) tri(1, H(k + 1), H(k));
  for (int k = 0; k < n; k++) tri(2, H(k), H(k + 1));
  for (int k = 0; k < n; k++) tri(0, U(k), U(k + 1));
  for (int k = 0; k < n; k++) {
    tri(T(k + 1), U(k + 1), U(k));
    tri(T(k + 1), U(k), T(k));
  }
  // Cone, head base and tail cap take n triangles each and the shaft wall 2n, which fills the 15n
  // indices exactly: 40 triangles for 8 sides.
  g->ntr = 5 * n;
  return 1;
}

// ---- cells and boxes

int cell(S_CMWD* w, const char* s, const S_VADBAY* d) {
  V corner[8];
  const double* x = d->pt;
  if (std::strcmp(s, "BOX") == 0 && d->size == 6) {
    // Six numbers for "BOX" are two opposite corners, not lengths and angles. Corner 5 has bits 0
    // and 2 set and is (x[3], x[1], x[5]). With three numbers "BOX" takes the other branch and
    // becomes a right-angled box from the origin.
    for (int k = 0; k < 8; k++) corner[k] = {k & 1 ? x[3] : x[0], k & 2 ? x[4] : x[1], k & 4 ? x[5] : x[2]};
  } else {
    // These starting values stand for three right angles, so three edge lengths alone need no
    // trigonometry.
    double ca = 0, cb = 0, cg = 0, sg = 1, vol = 1;
    if (d->size == 6 && std::strcmp(s, "BOX") != 0) {
      const double f = 0.017453292519943;
      ca = std::cos(x[3] * f), cb = std::cos(x[4] * f), cg = std::cos(x[5] * f), sg = std::sin(x[5] * f);
      // This is the squared volume of a cell with unit edges, and its root is needed below. Three
      // angles of 60 degrees give 1 - 0.75 + 0.25 = 0.5; three of 150 give about -2.55, which no
      // cell can have. The test on sg protects the divisions by it.
      vol = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
      if (vol <= 0 || sg == 0) return wrer("[1485] Grob(): 3 crystallographic axes are co-planar");
    }
    // The first edge lies along x, the second in the xy plane, and the third takes what is left to
    // meet the other two angles. With a second edge of 10 and a third angle of 120 degrees, b is
    // about (-5, 8.66, 0).
    const V a{x[0], 0, 0}, b{x[1] * cg, x[1] * sg, 0},
        c{x[2] * cb, x[2] * (ca - cb * cg) / sg, x[2] * std::sqrt(vol) / sg};
    for (int k = 0; k < 8; k++) corner[k] = a * (k & 1) + b * ((k >> 1) & 1) + c * ((k >> 2) & 1);
  }
  S_VAGROB* g = result(w);
  if (!g) return 0;
  if (std::strcmp(s, "cell") == 0) {
    static const int kEdges[24] = {0, 1, 1, 3, 3, 2, 2, 0, 0, 4, 4, 5, 5, 7, 7, 6, 6, 4, 1, 5, 2, 6, 3, 7};
    if (!setPoints(g, 8)) return 0;
    for (int k = 0; k < 8; k++) put(g, k, corner[k]);
    g->ll = ints(24);
    if (!g->ll) return 0;
    std::memcpy(g->ll, kEdges, sizeof kEdges);
    g->nll = 12;
    return 1;
  }
  // Two triangles for each of the six faces, as corner numbers. Points are not shared between
  // triangles, so each can carry the normal of its own flat face; hence 36 points for 8 corners.
  static const int kFaces[36] = {0, 2, 1, 1, 2, 3, 0, 4, 2, 2, 4, 6, 1, 3, 7, 1, 7, 5,
                                 0, 1, 4, 1, 5, 4, 2, 6, 7, 2, 7, 3, 4, 7, 6, 4, 5, 7};
  if (!setPoints(g, 36)) return 0;
  g->kr = floats(108);
  g->norm = floats(108);
  g->tr = ints(36);
  g->ll = ints(72);
  if (!g->kr || !g->norm || !g->tr || !g->ll) return 0;
  for (int t = 0; t < 12; t++) {
    for (int k = 0; k < 3; k++) {
      const int i = 3 * t + k;
      put(g, i, corner[kFaces[i]]);
      // Only the green component is written; red and blue stay 0 from the zero-filled array.
      g->kr[3 * i + 1] = 1.f;
      g->tr[i] = i;
      g->ll[6 * t + 2 * k] = i;
      g->ll[6 * t + 2 * k + 1] = 3 * t + (k + 1) % 3;
    }
    // The normal points inside: the negated unit cross product, in floats.
    const float* A = g->points + 9 * t;
    const float u[3] = {A[3] - A[0], A[4] - A[1], A[5] - A[2]}, v[3] = {A[6] - A[0], A[7] - A[1], A[8] - A[2]};
    float nv[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float len = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
    // A box with a zero edge gets here. The message is given but the build goes on, and the
    // triangle keeps a zero normal instead of a division by zero.
    if (len == 0.f) wrer("[1484] Grob(): zero triangle");
    else
      for (float& e : nv) e = -e / len;
    for (int k = 0; k < 3; k++) std::memcpy(g->norm + 9 * t + 3 * k, nv, sizeof nv);
  }
  g->ntr = 12;
  g->nll = 36;
  // Points 3t, 3t + 1 and 3t + 2 form triangle t, as the loop above has laid them out.
  g->flags |= GROB_ORDERED_TRIPLES;
  return 1;
}

// The shapes of "g(sD)"; a string or count no shape takes ends in the
// syntax text.
int numbered(S_CMWD* w, const char* s, const S_VADBAY* d) {
  const int n = d->size;
  // Names here are matched with their case, since "cell" and "CELL" or "arrow" and "ARROW" mean
  // different shapes. The count checks also guard the builders, which read the array without
  // checking its size again.
  if (std::strcmp(s, "line") == 0 && n % 3 == 0 && n >= 6) return lines(w, d, false);
  if (std::strcmp(s, "lines") == 0 && n % 6 == 0 && n >= 12) return lines(w, d, true);
  const bool isArrow = std::strcmp(s, "arrow") == 0 || std::strncmp(s, "ARROW", 5) == 0;
  if (isArrow && (n == 3 || n == 6)) return arrow(w, s, d);
  const bool isCell = std::strcmp(s, "cell") == 0 || std::strcmp(s, "CELL") == 0 || std::strcmp(s, "BOX") == 0;
  if (isCell && (n == 3 || n == 6)) return cell(w, s, d);
  return grobSyntax();
}

// ---- labels

int label(S_CMWD* w, const S_VADBAY* d, const char* text) {
  S_VAGROB* g = result(w);
  if (!g || !setPoints(g, 1)) return 0;
  // Numbers the array does not give stay 0.
  for (int k = 0; k < 3 && k < d->size; k++) g->points[k] = static_cast<float>(d->pt[k]);
  return grob_set_label_st(g, text ? text : "", 1) ? 1 : 0;
}

// ---- dashed distance lines

// White on a dark background, black on a light one.
void contrast(float rgb[3]) {
  const int bg = sh->ext ? sh->ext->backgroundIndex : 0;
  float r = 0, gr = 0, b = 0;
  if (nkr > 0 && bg >= 0 && bg < KR_SIZE) r = kr[bg].r, gr = kr[bg].g, b = kr[bg].b;
  // The weighted brightness decides. A pure red of 1 gives 0.3 and counts as dark; a pure green of
  // 1 gives 0.5 and counts as light. Without a colour table or a valid background index the
  // background is taken as black.
  const bool dark = 0.3 * r + 0.5 * gr + 0.2 * b < 0.5;
  const int k = nkr > 0 ? vkfnkr(dark ? "white" : "black") : -1;
  if (k >= 0 && k < KR_SIZE) {
    rgb[0] = kr[k].r, rgb[1] = kr[k].g, rgb[2] = kr[k].b;
  } else {
    // Plain white or black stands in when the table is empty or the name is not found.
    rgb[0] = rgb[1] = rgb[2] = dark ? 1.f : 0.f;
  }
}

// The coordinates of the first 10000 atoms of a selection, in tree order.
std::vector<float> atomsOf(const S_VASLAT* sel) {
  std::vector<float> xyz;
  const int slot = fnSlotOf(sel);
  const uint32_t bit = slotBit(slot);
  const int n = n_slat(LEVEL_ATOM, slot);
  if (n <= 0) return xyz;
  xyz.reserve(3 * static_cast<size_t>(n < kMaxDistanceAtoms ? n : kMaxDistanceAtoms));
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // An object without the selection's bit is skipped with all its atoms, so the bit on the
    // object has to be set for any of its atoms to be seen.
    if (!(ob->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & bit)) continue;
      if (xyz.size() >= 3 * static_cast<size_t>(kMaxDistanceAtoms)) return xyz;
      xyz.push_back(static_cast<float>(a->x));
      xyz.push_back(static_cast<float>(a->y));
      xyz.push_back(static_cast<float>(a->z));
    }
  }
  return xyz;
}

double dist2(const float* a, const float* b) {
  const double dx = static_cast<double>(b[0]) - a[0], dy = static_cast<double>(b[1]) - a[1],
               dz = static_cast<double>(b[2]) - a[2];
  return dx * dx + dy * dy + dz * dz;
}

// Stores each distance as two neighbouring points, 2k and 2k + 1, and makes no line array;
// GROB_DISTANCE marks the object as of this kind. One selection gives every pair within it, two
// give all cross pairs, and two with "align" in the name pair atoms by position. The limits apply
// only with two selections.
int distances(S_CMWD* w, const char* s, const S_VASLAT* s1, const S_VASLAT* s2, double dmin, double dmax) {
  S_VAGROB* g = result(w);
  if (!g) return 0;
  g->flags |= GROB_DISTANCE;
  const bool align = std::strstr(s, "align") != nullptr;
  const std::vector<float> A = atomsOf(s1);
  const std::vector<float> B = s2 ? atomsOf(s2) : std::vector<float>();
  const long long na = static_cast<long long>(A.size() / 3), nb = static_cast<long long>(B.size() / 3);
  // Nothing selected is not an error: the result is an empty object that already carries its flag.
  if (na == 0 || (s2 && nb == 0)) return 1;
  if (s2 && align && na != nb)
    return wrer("[3780] Grob(a a s): two selections have different size %lld vs. %lld", na, nb);
  // Comparing squares saves a root for each pair. The default upper limit, the largest float, can
  // still be squared in a double. Both limits are exclusive, so with the default lower limit of 0
  // atoms at the same place give no line.
  const double lo = dmin * dmin, hi = dmax * dmax;
  // A counting pass first: the arrays hold only the pairs taken.
  auto each = [&](auto take) {
    if (!s2) {
      for (long long i = 0; i < na; i++)
        for (long long j = i + 1; j < na; j++) take(&A[3 * i], &A[3 * j]);
    } else if (align) {
      for (long long i = 0; i < na; i++) {
        const double d2 = dist2(&A[3 * i], &B[3 * i]);
        if (lo < d2 && d2 < hi) take(&A[3 * i], &B[3 * i]);
      }
    } else {
      for (long long i = 0; i < na; i++)
        for (long long j = 0; j < nb; j++) {
          const double d2 = dist2(&A[3 * i], &B[3 * j]);
          if (lo < d2 && d2 < hi) take(&A[3 * i], &B[3 * j]);
        }
    }
  };
  long long pairs = 0;
  each([&](const float*, const float*) { pairs++; });
  // Returning here also keeps setPoints from being asked for zero points, which it would treat as
  // a failure.
  if (pairs == 0) return 1;
  if (!setPoints(g, 2 * pairs)) return 0;
  g->kr = floats(6 * pairs);
  if (!g->kr) return 0;
  float rgb[3];
  contrast(rgb);
  long long k = 0;
  each([&](const float* a, const float* b) {
    std::memcpy(g->points + 3 * k, a, 3 * sizeof(float));
    std::memcpy(g->points + 3 * k + 3, b, 3 * sizeof(float));
    std::memcpy(g->kr + 3 * k, rgb, sizeof rgb);
    std::memcpy(g->kr + 3 * k + 3, rgb, sizeof rgb);
    k += 2;
  });
  return 1;
}

// ---- colour subsets and copies

int colourSubset(S_CMWD* w, const S_VAGROB* src, const S_VADBAY* box) {
  if (!src->kr) {
    wrer("[3650] Grob(g R6): subgrob of certain color: individual vertex colors undefined");
    return wrong();
  }
  // The six numbers are a lower and an upper bound for each colour component in turn, the layout
  // truncateGrob reads in colour mode.
  if (box->size != 6) return wrong();
  S_VAGROB* g = result(w);
  return g ? truncateGrob(src, g, box->pt, TRUNC_BY_COLOR) : 0;
}

// Copies one member of a graphics array into a new object. The caller has checked the index
// against the array size. A slot without an object gives an empty result and not an error.
int element(S_CMWD* w, const S_VAPTAY* p, int index) {
  S_VAGROB* g = result(w);
  if (!g) return 0;
  const VekGrob* h = static_cast<const VekGrob*>(p->pt ? p->pt[index] : nullptr);
  if (!h || !h->grob) return 1;
  return grob_copy(g, h->grob, true) ? 1 : 0;
}

int sphere(S_CMWD* w, int quality, double radius) {
  S_VAGROB* g = result(w);
  return g && grSphereIndex(quality, g, radius) ? 1 : 0;
}

int solid(S_CMWD* w, const char* s, double a, double b, int quality) {
  S_VAGROB* g = result(w);
  if (!g) return 0;
  // Kinds are 0 for a torus, 1 for an ellipsoid and 2 for the rest; f_gROB lets only "CYLINDER"
  // reach the last.
  return grobSolid(g, noCase(s, "TORUS") ? 0 : noCase(s, "ELLIPSOID") ? 1 : 2, a, b, quality);
}

}  // namespace fgrob

// Copies the part of src whose points, or point colours, lie in the box. A first pass marks points
// and counts surviving triangles and lines, a second packs the points and notes their new numbers,
// a third rewrites the indices. dst should be fresh: its array pointers are overwritten without
// being released.
int truncateGrob(const S_VAGROB* src, S_VAGROB* dst, const double box[6], long long mode) {
  using fgrob::floats;
  using fgrob::ints;
  const bool byColour = (mode & TRUNC_BY_COLOR) != 0;
  const float* test = byColour ? src->kr : src->points;
  const long long n = src->npoints;
  float lo[3], hi[3];
  for (int k = 0; k < 3; k++) {
    // The two modes lay out the box differently: colours as low, high for each component,
    // positions as three lows followed by three highs. Bounds become floats like the data, and a
    // value equal to a bound is inside.
    lo[k] = static_cast<float>(byColour ? box[2 * k] : box[k]);
    hi[k] = static_cast<float>(byColour ? box[2 * k + 1] : box[3 + k]);
  }
  auto inside = [&](long long i) {
    const float* v = test + 3 * i;
    return lo[0] <= v[0] && v[0] <= hi[0] && lo[1] <= v[1] && v[1] <= hi[1] && lo[2] <= v[2] && v[2] <= hi[2];
  };
  dst->npoints = dst->nll = dst->ntr = 0;
  if (n <= 0 || !test) return 1;
  // Sized for all n source points because the number kept is not known yet; npoints later tells
  // how much is used.
  dst->points = floats(3 * n);
  if (!dst->points) return 0;
  if (src->kr && !(dst->kr = floats(3 * n))) return 0;
  if (src->norm && !(dst->norm = floats(3 * n))) return 0;
  if (src->norm) dst->flags |= src->flags & GROB_ORDERED_TRIPLES;
  std::vector<int> map(static_cast<size_t>(n), -1);
  std::vector<char> keep(static_cast<size_t>(n), 0);
  const bool mesh = (src->ntr > 0 && src->tr) || (src->nll > 0 && src->ll);
  // The source may use more than two ints for a line, so its lines are stepped through with this
  // stride. Only the first two are read, and the copy is written as plain pairs.
  const int li = grobLineInts(src);
  long long nt = 0, nl = 0;
  if (mesh) {
    for (long long t = 0; t < src->ntr && src->tr; t++) {
      const int* v = src->tr + 3 * t;
      bool ok = true;
      // A triangle survives only if all three corners are inside; none is cut at the border. The
      // index check comes first so that inside never reads beyond the points.
      for (int k = 0; k < 3; k++) ok = ok && v[k] >= 0 && v[k] < n && inside(v[k]);
      if (!ok) continue;
      for (int k = 0; k < 3; k++) keep[static_cast<size_t>(v[k])] = 1;
      nt++;
    }
    for (long long l = 0; l < src->nll && src->ll; l++) {
      const int* v = src->ll + static_cast<long long>(li) * l;
      if (v[0] < 0 || v[0] >= n || v[1] < 0 || v[1] >= n || !inside(v[0]) || !inside(v[1])) continue;
      keep[static_cast<size_t>(v[0])] = keep[static_cast<size_t>(v[1])] = 1;
      nl++;
    }
  }
  int m = 0;
  for (long long i = 0; i < n; i++) {
    // In a mesh, a point inside the box is still dropped if no surviving triangle or line uses it.
    // An object with points alone keeps each point that is inside.
    if (mesh ? !keep[static_cast<size_t>(i)] : !inside(i)) continue;
    map[static_cast<size_t>(i)] = m;
    std::memcpy(dst->points + 3 * m, src->points + 3 * i, 3 * sizeof(float));
    if (src->kr) std::memcpy(dst->kr + 3 * m, src->kr + 3 * i, 3 * sizeof(float));
    if (src->norm) std::memcpy(dst->norm + 3 * m, src->norm + 3 * i, 3 * sizeof(float));
    m++;
  }
  dst->npoints = m;
  if (!mesh) return 1;
  if (nt && !(dst->tr = ints(3 * nt))) return 0;
  if (nl && !(dst->ll = ints(2 * nl))) return 0;
  long long t2 = 0, l2 = 0;
  for (long long t = 0; t < src->ntr && src->tr; t++) {
    const int* v = src->tr + 3 * t;
    bool ok = true;
    // This picks the same triangles as the counting pass: kept points are all inside, and the
    // corners of a counted triangle were all kept. The arrays of 3 * nt and 2 * nl ints are
    // therefore filled exactly; a change to one pass needs the same in the other.
    for (int k = 0; k < 3; k++) ok = ok && v[k] >= 0 && v[k] < n && map[static_cast<size_t>(v[k])] >= 0;
    if (!ok) continue;
    for (int k = 0; k < 3; k++) dst->tr[t2++] = map[static_cast<size_t>(v[k])];
  }
  for (long long l = 0; l < src->nll && src->ll; l++) {
    const int* v = src->ll + static_cast<long long>(li) * l;
    if (v[0] < 0 || v[0] >= n || v[1] < 0 || v[1] >= n) continue;
    if (map[static_cast<size_t>(v[0])] < 0 || map[static_cast<size_t>(v[1])] < 0) continue;
    dst->ll[l2++] = map[static_cast<size_t>(v[0])];
    dst->ll[l2++] = map[static_cast<size_t>(v[1])];
  }
  dst->ntr = static_cast<int>(t2 / 3);
  dst->nll = static_cast<int>(l2 / 2);
  return 1;
}

// Tries the argument forms in turn, and the first that fits and passes its condition builds the
// result. The first three return whatever happens, so only those after them need the mark to put
// words back for the next attempt.
int f_gROB(S_CMWD* w) {
  using namespace fgrob;
  S_VAMT* m = nullptr;
  S_VADBAY* d = nullptr;
  S_VAGROB* src = nullptr;
  S_VAPTAY* ga = nullptr;
  S_VASLAT* a1 = nullptr;
  S_VASLAT* a2 = nullptr;
  S_CMWD* k = nullptr;
  const char* s = nullptr;
  const char* text = nullptr;
  double r1 = 0, r2 = 0, dmin = 0, dmax = 3.4028234663852886e38;
  int i = 0;
  if (gefuar(0, "g(M)", &m)) return heightField(w, m);
  if (gefuar(0, "g(D)", &d)) return recordSpheres(w, d);
  if (gefuar(0, "g(sD)", &s, &d)) return numbered(w, s ? s : "", d);
  // The later forms give their words back when their condition fails.
  FnArgsMark mark(w);
  if (gefuar(0, "g(sdi)", &s, &r1, &i)) {
    // The smallest allowed quality, 1, reaches the sphere builder as 3.
    if (noCase(s, "SPHERE") && i > 0) return sphere(w, i + 2, r1);
    mark.restore();
  }
  if (gefuar(0, "g(sddi)", &s, &r1, &r2, &i)) {
    if (noCase(s, "TORUS") || noCase(s, "ELLIPSOID") || noCase(s, "CYLINDER")) return solid(w, s, r1, r2, i);
    mark.restore();
  }
  if (gefuar(0, "g(sdd)", &s, &r1, &r2)) {
    const int q = static_cast<int>(settingInteger("GRAPHICS.quality", 5));
    // A quality setting of 0 rejects this form, and the call goes on to the later ones.
    if (q != 0 && (noCase(s, "TORUS") || noCase(s, "ELLIPSOID") || noCase(s, "CYLINDER")))
      return solid(w, s, r1, r2, q);
    mark.restore();
  }
  if (gefuar(0, "g(sDs)", &s, &d, &text)) {
    if (s && std::strcmp(s, "label") == 0) return label(w, d, text);
    mark.restore();
  }
  // The forms without limits leave dmin and dmax at their starting values, which cover every
  // distance above zero.
  if (gefuar(0, "g(sa)", &s, &a1) || gefuar(0, "g(saa)", &s, &a1, &a2) ||
      gefuar(0, "g(saadd)", &s, &a1, &a2, &dmin, &dmax)) {
    if (s && std::strncmp(s, "distance", 8) == 0) return distances(w, s, a1, a2, dmin, dmax);
    mark.restore();
  }
  if (gefuar(0, "g(gD)", &src, &d)) return colourSubset(w, src, d);
  // The index may still hold a number from an earlier attempt; cleared, it makes an array without
  // an index mean its first element.
  i = 0;
  if (gefuar(0, "g(G)", &ga) || gefuar(0, "g(Gi)", &ga, &i)) {
    if (i >= 0 && i < ga->size) return element(w, ga, i);
    mark.restore();
  }
  // A ball has radius 1 and takes its fineness from the setting: the default 5 gives 2 * 5 + 1 =
  // 11.
  if (gefuar(0, "g({ball})", &k)) return sphere(w, 2 * static_cast<int>(settingInteger("GRAPHICS.quality", 5)) + 1, 1.);
  return grobSyntax();
}
