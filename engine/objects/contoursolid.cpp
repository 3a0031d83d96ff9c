// make grob <map> solid: every grid cube of the index box split into five
// tetrahedra by the parity of its highest corner (the even corners form
// the central one), each contoured into ordered triangles by one of three
// solvers that add the segments of its faces so every surface edge on the
// cube faces and between the tetrahedra is drawn exactly once.
#include <utility>
#include <vector>

#include "engine/objects/contour.h"
#include "engine/objects/contourwalk.h"
#include "engine/shell/grobnormal.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"

namespace contoursolid {

namespace cw = contourwalk;

char where = ' ';  // the tetrahedron being contoured, for the messages

// Solver kinds by the faces whose segments they add: 4 all four, 2 the
// faces V0V2V3 and V1V2V3, 0 only the quadrilateral's diagonal.
enum { S0 = 0, S2 = 2, S4 = 4 };

void tri(int a, int b, int c) { cw::st.tr.push_back(a), cw::st.tr.push_back(b), cw::st.tr.push_back(c); }
void seg(int a, int b) { cw::st.ll.push_back(a), cw::st.ll.push_back(b); }

// Message numbers per case (A, B1, B2, C, D) for the kinds 4, 2, 0.
int absurd(int kind, int c) {
  static const int kNumbers[3][5] = {{549, 550, 551, 552, 553}, {544, 545, 546, 547, 548}, {539, 540, 541, 542, 543}};
  if (!settingOn("l_bug")) return 1;
  const int n = kNumbers[kind == S4 ? 0 : kind == S2 ? 1 : 2][c];
  const char* what = c < 3 ? "case 4 _" : c == 3 ? "case 3a_" : "case 3d_";
  wrer("[%d] absurd in solveTetra%d: %s%c_", n, kind, what, where);
  return 1;
}

int solve(int kind, int p01, int p02, int p03, int p23, int p13, int p12, bool above) {
  if (!p01 && !p23) {  // A: V0 V1 against V2 V3
    if (!(p02 && p03 && p13 && p12)) return absurd(kind, 0);
    if (above) tri(p02, p03, p13), tri(p02, p13, p12);
    else tri(p02, p13, p03), tri(p02, p12, p13);
    if (kind == S4) seg(p02, p03), seg(p03, p13), seg(p02, p13), seg(p02, p12), seg(p12, p13);
    else if (kind == S2) seg(p02, p03), seg(p02, p13), seg(p12, p13);
    else seg(p02, p13);
    return 1;
  }
  if (p01 && p23) {
    if (p02) {  // B1: V0 V3 against V1 V2
      if (!p13) return absurd(kind, 1);
      if (above) tri(p01, p02, p23), tri(p01, p23, p13);
      else tri(p01, p23, p02), tri(p01, p13, p23);
      if (kind == S4) seg(p01, p02), seg(p02, p23), seg(p01, p23), seg(p01, p13), seg(p13, p23);
      else if (kind == S2) seg(p02, p23), seg(p01, p23), seg(p13, p23);
      else seg(p01, p23);
      return 1;
    }
    if (!(p12 && p03)) return absurd(kind, 2);  // B2: V0 V2 against V1 V3
    if (above) tri(p01, p23, p03), tri(p01, p12, p23);
    else tri(p01, p03, p23), tri(p01, p23, p12);
    if (kind == S4) seg(p01, p03), seg(p03, p23), seg(p01, p23), seg(p01, p12), seg(p12, p23);
    else if (kind == S2) seg(p03, p23), seg(p01, p23), seg(p12, p23);
    else seg(p01, p23);
    return 1;
  }
  if (p01) {
    if (p02 && p03) {  // C1: V0 alone
      if (above) tri(p01, p02, p03);
      else tri(p01, p03, p02);
      if (kind == S4) seg(p01, p02), seg(p02, p03), seg(p01, p03);
      else if (kind == S2) seg(p02, p03);
      return 1;
    }
    if (!(p12 && p13)) return absurd(kind, 3);  // C2: V1 alone
    if (above) tri(p01, p12, p13);
    else tri(p01, p13, p12);
    if (kind == S4) seg(p01, p13), seg(p13, p12), seg(p01, p12);
    else if (kind == S2) seg(p13, p12);
    return 1;
  }
  if (p12 && p02) {  // D1: V2 alone
    if (above) tri(p23, p12, p02);
    else tri(p23, p02, p12);
    if (kind == S4) seg(p23, p02), seg(p02, p12), seg(p23, p12);
    else if (kind == S2) seg(p23, p02), seg(p23, p12);
    return 1;
  }
  if (!(p13 && p03)) return absurd(kind, 4);  // D2: V3 alone
  if (above) tri(p23, p03, p13);
  else tri(p23, p13, p03);
  if (kind == S4) seg(p23, p13), seg(p13, p03), seg(p23, p03);
  else if (kind == S2) seg(p23, p13), seg(p23, p03);
  return 1;
}

// Corner ids a·4 + b·2 + c of the offsets abc (section, row, column).
struct Tetra {
  char where;
  int kind;
  int v[4];
};
const Tetra kOdd[5] = {{'1', S4, {7, 5, 6, 3}}, {'2', S2, {4, 0, 6, 5}}, {'3', S2, {2, 0, 3, 6}},
                       {'4', S2, {1, 0, 5, 3}}, {'5', S0, {6, 5, 0, 3}}};
const Tetra kEven[5] = {{'6', S2, {2, 1, 3, 7}}, {'7', S2, {4, 2, 6, 7}}, {'8', S2, {4, 1, 7, 5}},
                        {'9', S0, {0, 4, 1, 2}}, {'0', S4, {7, 4, 2, 1}}};

// Point numbers of the edges and face diagonals ending at each node: per
// section plane (current, previous) the x- and y-edges and the
// section-plane diagonal; for the current section the z-edges and the
// row-plane and column-plane diagonals.
struct Planes {
  int nk = 0;
  std::vector<int> x[2], y[2], d[2], z, rd, cd;
  int cur = 0;
  int at(int j, int k) const { return j * nk + k; }
  int& X(int s, int j, int k) { return x[s ? 1 - cur : cur][at(j, k)]; }
  int& Y(int s, int j, int k) { return y[s ? 1 - cur : cur][at(j, k)]; }
  int& D(int s, int j, int k) { return d[s ? 1 - cur : cur][at(j, k)]; }
};

struct Walk {
  const ContourRequest& r;
  cw::Values v;
  Planes p;
  int i = 0;
  // Per node of the current and previous section, for the grid square with
  // that highest corner: bit 0 when its four corners lie strictly above
  // the level, bit 1 strictly below. A cube is uniform when both of its
  // squares share a bit, so most cubes are dismissed by one test.
  std::vector<unsigned char> sq[2];
  std::vector<unsigned char> row[2];

  void squares() {
    std::vector<unsigned char>& s = sq[p.cur];
    const int nk = r.k1 - r.k0 + 1;
    for (int j = r.j0; j <= r.j1; j++) {
      unsigned char* c = row[j & 1].data();
      const float* x = v.cur + j * v.nc + r.k0;
      for (int k = 0; k < nk; k++) c[k] = (x[k] > r.level) | (x[k] < r.level) << 1;
      if (j == r.j0) continue;
      const unsigned char* b = row[(j - 1) & 1].data();
      unsigned char* out = s.data() + static_cast<size_t>(j - r.j0) * nk;
      for (int k = 1; k < nk; k++) out[k] = c[k] & c[k - 1] & b[k] & b[k - 1];
    }
  }

  int J(int j) const { return j - r.j0; }
  int K(int k) const { return k - r.k0; }
  float val(const int* n) const { return v.at(-n[0], n[1], n[2]); }
  int edge(const int* a, const int* b) { return cw::crossing(r, i, a, val(a), b, val(b)); }
  int xEdge(int j, int k) {
    const int a[3] = {0, j, k}, b[3] = {0, j, k - 1};
    return edge(a, b);
  }
  int yEdge(int j, int k) {
    const int a[3] = {0, j, k}, b[3] = {0, j - 1, k};
    return edge(a, b);
  }
  int zEdge(int j, int k) {
    const int a[3] = {0, j, k}, b[3] = {-1, j, k};
    return edge(a, b);
  }
  bool even(int j, int k) const { return ((i + j + k) & 1) == 0; }
  int sectionDiagonal(int j, int k) {
    int a[3] = {0, j, k}, b[3] = {0, j - 1, k - 1};
    if (!even(j, k)) a[2] = k - 1, b[2] = k, b[1] = j - 1;
    return edge(a, b);
  }
  int rowDiagonal(int j, int k) {
    int a[3] = {0, j, k}, b[3] = {-1, j, k - 1};
    if (!even(j, k)) a[2] = k - 1, b[2] = k;
    return edge(a, b);
  }
  int columnDiagonal(int j, int k) {
    int a[3] = {0, j, k}, b[3] = {-1, j - 1, k};
    if (!even(j, k)) a[1] = j - 1, b[1] = j;
    return edge(a, b);
  }

  // The number on the cube edge or face diagonal between corners c1, c2
  // of the cube with highest corner (i, j, k).
  int number(int c1, int c2, int j, int k) {
    const int d = c1 ^ c2, lo = c1 & c2;
    const int a = lo >> 2 & 1, b = lo >> 1 & 1, c = lo & 1;
    const int Jb = J(j) - 1 + b, Kc = K(k) - 1 + c;
    switch (d) {
      case 1: return p.X(1 - a, Jb, K(k));
      case 2: return p.Y(1 - a, J(j), Kc);
      case 4: return p.z[p.at(Jb, Kc)];
      case 3: return p.D(1 - a, J(j), K(k));
      case 5: return p.rd[p.at(Jb, K(k))];
      default: return p.cd[p.at(J(j), Kc)];
    }
  }
  // Bit c set in *above (*below) when corner c lies strictly above (below)
  // the level. A tetrahedron whose corners all lie strictly on one side has
  // no crossed edge, so its six point lookups can be skipped.
  void sides(int j, int k, int* above, int* below) const {
    const long long o = (j - 1) * v.nc + k - 1;
    const float* q[2] = {v.prev + o, v.cur + o};
    int a = 0, b = 0;
    for (int c = 0; c < 8; c++) {
      const float x = q[c >> 2][(c >> 1 & 1) * v.nc + (c & 1)];
      a |= (x > r.level) << c, b |= (x < r.level) << c;
    }
    *above = a, *below = b;
  }
  void cube(int j, int k, int above, int below) {
    const Tetra* t = even(j, k) ? kEven : kOdd;
    for (int n = 0; n < 5; n++) {
      const int* q = t[n].v;
      const int m = 1 << q[0] | 1 << q[1] | 1 << q[2] | 1 << q[3];
      if ((above & m) == m || (below & m) == m) continue;
      const int p01 = number(q[0], q[1], j, k), p02 = number(q[0], q[2], j, k), p03 = number(q[0], q[3], j, k),
                p23 = number(q[2], q[3], j, k), p13 = number(q[1], q[3], j, k), p12 = number(q[1], q[2], j, k);
      if (!(p01 | p02 | p03 | p23 | p13 | p12)) continue;
      where = t[n].where;
      solve(t[n].kind, p01, p02, p03, p23, p13, p12, (above >> q[0] & 1) != 0);
    }
  }

  bool firstSection() {
    for (int k = r.k0 + 1; k <= r.k1; k++) p.X(0, 0, K(k)) = xEdge(r.j0, k);
    for (int j = r.j0 + 1; j <= r.j1; j++) {
      p.Y(0, J(j), 0) = yEdge(j, r.k0);
      for (int k = r.k0 + 1; k <= r.k1; k++) {
        p.X(0, J(j), K(k)) = xEdge(j, k);
        p.Y(0, J(j), K(k)) = yEdge(j, k);
        p.D(0, J(j), K(k)) = sectionDiagonal(j, k);
      }
      if (!cw::flushIfFull()) return false;
    }
    return true;
  }
  bool laterSection() {
    p.z[p.at(0, 0)] = zEdge(r.j0, r.k0);
    for (int k = r.k0 + 1; k <= r.k1; k++) {
      p.X(0, 0, K(k)) = xEdge(r.j0, k);
      p.z[p.at(0, K(k))] = zEdge(r.j0, k);
      p.rd[p.at(0, K(k))] = rowDiagonal(r.j0, k);
    }
    for (int j = r.j0 + 1; j <= r.j1; j++) {
      p.Y(0, J(j), 0) = yEdge(j, r.k0);
      p.z[p.at(J(j), 0)] = zEdge(j, r.k0);
      p.cd[p.at(J(j), 0)] = columnDiagonal(j, r.k0);
      // Local copies of the arrays and bounds: the stores below are ints,
      // which the compiler must otherwise assume may change them.
      int *const x = p.x[p.cur].data(), *const y = p.y[p.cur].data(), *const d = p.d[p.cur].data();
      int *const z = p.z.data(), *const rd = p.rd.data(), *const cd = p.cd.data();
      const unsigned char *const s0 = sq[0].data(), *const s1 = sq[1].data();
      const int k0 = r.k0, k1 = r.k1, base = p.at(J(j), 0);
      for (int k = k0 + 1; k <= k1; k++) {
        const int n = base + k - k0;
        // Corners all strictly on one side: none of the cube's edges is
        // crossed, and the node's six edges all lie in this cube.
        if (s0[n] & s1[n]) {
          y[n] = x[n] = z[n] = d[n] = rd[n] = cd[n] = 0;
          continue;
        }
        p.Y(0, J(j), K(k)) = yEdge(j, k);
        p.X(0, J(j), K(k)) = xEdge(j, k);
        p.z[n] = zEdge(j, k);
        p.D(0, J(j), K(k)) = sectionDiagonal(j, k);
        p.rd[n] = rowDiagonal(j, k);
        p.cd[n] = columnDiagonal(j, k);
        int above = 0, below = 0;
        sides(j, k, &above, &below);
        cube(j, k, above, below);
      }
      if (!cw::flushIfFull()) return false;
    }
    return true;
  }
};

}  // namespace contoursolid

int grContourSolid(const ContourRequest& r) {
  namespace cs = contoursolid;
  namespace cw = contourwalk;
  cs::Walk w{r, cw::Values{&r}, cs::Planes{}, 0, {}, {}};
  const int nj = r.j1 - r.j0 + 1, nk = r.k1 - r.k0 + 1;
  const size_t n = static_cast<size_t>(nj) * nk;
  w.p.nk = nk;
  for (int s = 0; s < 2; s++) w.p.x[s].assign(n, 0), w.p.y[s].assign(n, 0), w.p.d[s].assign(n, 0);
  w.p.z.assign(n, 0), w.p.rd.assign(n, 0), w.p.cd.assign(n, 0);
  for (int s = 0; s < 2; s++) w.sq[s].assign(n, 0), w.row[s].assign(nk, 0);
  w.i = r.i0;
  if (!w.v.section(r.i0)) return wrer(" no potential layer for section %d", r.i0);
  w.squares();
  bool ok = w.firstSection();
  for (int i = r.i0 + 1; ok && i <= r.i1; i++) {
    if (sh->interruptRequest) break;
    w.p.cur = 1 - w.p.cur;
    w.i = i;
    if (!w.v.section(i)) break;
    w.squares();
    ok = w.laterSection();
  }
  if (ok) cw::addBox(r), ok = cw::flushbf();
  S_VAGROB* g = cw::st.grob;
  cw::st = cw::Staging{};
  // To 0-based numbers; the bounds and arrays in locals, as the int
  // stores could otherwise change the record's counts.
  const long long nll = 2LL * g->nll, ntr = 3LL * g->ntr;
  int *const ll = g->ll, *const tr = g->tr;
  for (long long m = 0; m < nll; m++) ll[m]--;
  for (long long m = 0; m < ntr; m++) tr[m]--;
  if (contour::vxPotential && r.level < 0)
    for (long long t = 0; t < g->ntr; t++) std::swap(g->tr[3 * t + 1], g->tr[3 * t + 2]);
  if (!ok) return wrer("[561] forced to stop. Incomplete grob returned");
  g->flags |= GROB_ORDERED_TRIPLES;
  if (settingOn("l_info"))
    wrou(" Info> grob \"%s\" created (solid model: %d points, %d lines, %d triangles)\n", g->name, g->npoints,
         g->nll, g->ntr);
  return 1;
}
