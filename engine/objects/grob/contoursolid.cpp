// make grob <map> solid: every grid cube of the index box split into five
// tetrahedra by the parity of its highest corner (the even corners form
// the central one), each contoured into ordered triangles by one of three
// solvers that add the segments of its faces so every surface edge on the
// cube faces and between the tetrahedra is drawn exactly once.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/objects/grob/contour.h"
#include "engine/objects/grob/contourwalk.h"
#include "engine/shell/interp/grobnormal.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace contoursolid {

namespace cw = contourwalk;

char where = ' ';  // the tetrahedron being contoured, for the messages

// Solver kinds by the faces whose segments they add: 4 all four, 2 the
// faces V0V2V3 and V1V2V3, 0 only the quadrilateral's diagonal.
enum { S0 = 0, S2 = 2, S4 = 4 };

using cw::seg;
using cw::tri;

// Message numbers per case (A, B1, B2, C, D) for the kinds 4, 2, 0.
int absurd(int kind, int c) {
  static const int kNumbers[3][5] = {{549, 550, 551, 552, 553}, {544, 545, 546, 547, 548}, {539, 540, 541, 542, 543}};
  if (!settingOn("l_bug")) return 1;
  const int n = kNumbers[kind == S4 ? 0 : kind == S2 ? 1 : 2][c];
  const char* what = c < 3 ? "case 4 _" : c == 3 ? "case 3a_" : "case 3d_";
  wrer("[%d] absurd in solveTetra%d: %s%c_", n, kind, what, where);
  return 1;
}

template <int kind>
int solve(int p01, int p02, int p03, int p23, int p13, int p12, bool above) {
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

// The 18 point numbers of a cube, by slot: x-edges 0-3 (offset a·2 + b),
// y-edges 4-7 (a·2 + c), z-edges 8-11 (b·2 + c), then the diagonals of
// the section planes 12-13 (a), row planes 14-15 (b) and column planes
// 16-17 (c).
int slot(int c1, int c2) {
  const int lo = c1 & c2, a = lo >> 2 & 1, b = lo >> 1 & 1, c = lo & 1;
  switch (c1 ^ c2) {
    case 1: return a * 2 + b;
    case 2: return 4 + a * 2 + c;
    case 4: return 8 + b * 2 + c;
    case 3: return 12 + a;
    case 5: return 14 + b;
    default: return 16 + c;
  }
}

// A tetrahedron of the tables by its six edge slots (p01, p02, p03, p23,
// p13, p12) and the corner bits of its vertices.
struct Slots {
  unsigned char e[6];
  unsigned char mask, v0;
};
struct SlotTables {
  Slots odd[5], even[5];
  SlotTables() {
    for (int parity = 0; parity < 2; parity++)
      for (int n = 0; n < 5; n++) {
        const int* q = (parity ? kEven : kOdd)[n].v;
        Slots& s = (parity ? even : odd)[n];
        const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {2, 3}, {1, 3}, {1, 2}};
        for (int m = 0; m < 6; m++) s.e[m] = static_cast<unsigned char>(slot(q[pairs[m][0]], q[pairs[m][1]]));
        s.mask = static_cast<unsigned char>(1 << q[0] | 1 << q[1] | 1 << q[2] | 1 << q[3]);
        s.v0 = static_cast<unsigned char>(q[0]);
      }
  }
};
const SlotTables kSlots;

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
  cw::Crossings c;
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
    const float level = r.level;
    for (int j = r.j0; j <= r.j1; j++) {
      unsigned char* cl = row[j & 1].data();
      const float* x = v.cur + j * v.nc + r.k0;
      for (int k = 0; k < nk; k++) cl[k] = (x[k] > level) | (x[k] < level) << 1;
      if (j == r.j0) continue;
      const unsigned char* b = row[(j - 1) & 1].data();
      unsigned char* out = s.data() + static_cast<size_t>(j - r.j0) * nk;
      for (int k = 1; k < nk; k++) out[k] = cl[k] & cl[k - 1] & b[k] & b[k - 1];
    }
  }

  int J(int j) const { return j - r.j0; }
  int K(int k) const { return k - r.k0; }
  float val(const int* n) const { return v.at(-n[0], n[1], n[2]); }
  int edge(const int* a, const int* b) { return c.edge(i, a, val(a), b, val(b)); }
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
  // Room for the points, segments and triangles of one row of cubes: six
  // points, 15 segments and 10 triangles each at most.
  bool rowRoom() const {
    const long long n = r.k1 - r.k0 + 1;
    return cw::room(6 * n, 15 * n, 10 * n);
  }

  // The five tetrahedra of the cube of P = (i, j, k) with its 18 numbers
  // and the corners strictly above and below the level.
  void cube(bool evenCube, const int* e, int above, int below) {
    const Tetra* t = evenCube ? kEven : kOdd;
    const Slots* sl = evenCube ? kSlots.even : kSlots.odd;
    for (int n = 0; n < 5; n++) {
      const Slots& s = sl[n];
      const int m = s.mask;
      if ((above & m) == m || (below & m) == m) continue;
      const int p01 = e[s.e[0]], p02 = e[s.e[1]], p03 = e[s.e[2]], p23 = e[s.e[3]], p13 = e[s.e[4]],
                p12 = e[s.e[5]];
      if (!(p01 | p02 | p03 | p23 | p13 | p12)) continue;
      where = t[n].where;
      const bool up = (above >> s.v0 & 1) != 0;
      if (t[n].kind == S4) solve<S4>(p01, p02, p03, p23, p13, p12, up);
      else if (t[n].kind == S2) solve<S2>(p01, p02, p03, p23, p13, p12, up);
      else solve<S0>(p01, p02, p03, p23, p13, p12, up);
    }
  }

  bool firstSection() {
    if (!rowRoom()) return false;
    for (int k = r.k0 + 1; k <= r.k1; k++) p.X(0, 0, K(k)) = xEdge(r.j0, k);
    for (int j = r.j0 + 1; j <= r.j1; j++) {
      if (!rowRoom()) return false;
      const float *cr = v.cur + j * v.nc, *cu = cr - v.nc;
      int *const x = p.x[p.cur].data(), *const y = p.y[p.cur].data(), *const d = p.d[p.cur].data();
      const int base = p.at(J(j), 0) - r.k0;
      y[base + r.k0] = yEdge(j, r.k0);
      for (int k = r.k0 + 1; k <= r.k1; k++) {
        const int n = base + k;
        const int ax[3] = {0, j, k}, bx[3] = {0, j, k - 1}, by[3] = {0, j - 1, k};
        x[n] = c.edge(i, ax, cr[k], bx, cr[k - 1]);
        y[n] = c.edge(i, ax, cr[k], by, cu[k]);
        d[n] = sectionDiagonal(cr, cu, j, k);
      }
    }
    return true;
  }
  // The section-plane diagonal of the face with highest corner (i, j, k):
  // from that corner when it is even, else from (i, j, k - 1) to
  // (i, j - 1, k).
  int sectionDiagonal(const float* cr, const float* cu, int j, int k) const {
    if (((i + j + k) & 1) == 0) {
      const int a[3] = {0, j, k}, b[3] = {0, j - 1, k - 1};
      return c.edge(i, a, cr[k], b, cu[k - 1]);
    }
    const int a[3] = {0, j, k - 1}, b[3] = {0, j - 1, k};
    return c.edge(i, a, cr[k - 1], b, cu[k]);
  }
  // The first k from k to k1 whose cube is not uniform (k1 + 1 if none):
  // a cube is uniform when the squares of its two sections share a bit.
  // Eight nodes are tested at a time.
  static int nextMixed(const unsigned char* s0, const unsigned char* s1, int k, int k1) {
    const unsigned long long ones = 0x0101010101010101ULL;
    for (; k + 8 <= k1 + 1; k += 8) {
      unsigned long long a, b;
      std::memcpy(&a, s0 + k, 8), std::memcpy(&b, s1 + k, 8);
      const unsigned long long t = a & b;
      if (((t | t >> 1) & ones) != ones) break;
    }
    while (k <= k1 && (s0[k] & s1[k])) k++;
    return k;
  }
  bool laterSection() {
    if (!rowRoom()) return false;
    p.z[p.at(0, 0)] = zEdge(r.j0, r.k0);
    for (int k = r.k0 + 1; k <= r.k1; k++) {
      p.X(0, 0, K(k)) = xEdge(r.j0, k);
      p.z[p.at(0, K(k))] = zEdge(r.j0, k);
      p.rd[p.at(0, K(k))] = rowDiagonal(r.j0, k);
    }
    const int now = p.cur, was = 1 - p.cur, nk = p.nk;
    const float level = r.level;
    const long long nc = v.nc;
    for (int j = r.j0 + 1; j <= r.j1; j++) {
      if (!rowRoom()) return false;
      p.Y(0, J(j), 0) = yEdge(j, r.k0);
      p.z[p.at(J(j), 0)] = zEdge(j, r.k0);
      p.cd[p.at(J(j), 0)] = columnDiagonal(j, r.k0);
      // Local copies of the arrays and bounds: the stores below are ints,
      // which the compiler must otherwise assume may change them.
      int *const x = p.x[now].data(), *const y = p.y[now].data(), *const d = p.d[now].data();
      const int *const xp = p.x[was].data(), *const yp = p.y[was].data(), *const dp = p.d[was].data();
      int *const z = p.z.data(), *const rd = p.rd.data(), *const cd = p.cd.data();
      const unsigned char *const s0 = sq[0].data(), *const s1 = sq[1].data();
      const float *const cr = v.cur + j * nc, *const cu = cr - nc, *const pr = v.prev + j * nc, *const pu = pr - nc;
      const int k0 = r.k0, k1 = r.k1, base = p.at(J(j), 0) - k0;
      // A cube whose corners all lie strictly on one side crosses none of
      // its edges, and the node's six edges all lie in that cube: the row
      // starts with no points, and only the other cubes are visited.
      for (int* a : {x, y, d, z, rd, cd}) std::fill(a + base + k0 + 1, a + base + k1 + 1, 0);
      for (int k = k0 + 1; k <= k1; k++) {
        k = nextMixed(s0 + base, s1 + base, k, k1);
        if (k > k1) break;
        const int n = base + k;
        const bool evenCube = ((i + j + k) & 1) == 0;
        const int a[3] = {0, j, k};
        {
          const int by[3] = {0, j - 1, k}, bx[3] = {0, j, k - 1}, bz[3] = {-1, j, k};
          y[n] = c.edge(i, a, cr[k], by, cu[k]);
          x[n] = c.edge(i, a, cr[k], bx, cr[k - 1]);
          z[n] = c.edge(i, a, cr[k], bz, pr[k]);
        }
        d[n] = sectionDiagonal(cr, cu, j, k);
        if (evenCube) {
          const int br[3] = {-1, j, k - 1}, bc[3] = {-1, j - 1, k};
          rd[n] = c.edge(i, a, cr[k], br, pr[k - 1]);
          cd[n] = c.edge(i, a, cr[k], bc, pu[k]);
        } else {
          const int ar[3] = {0, j, k - 1}, br[3] = {-1, j, k}, ac[3] = {0, j - 1, k};
          rd[n] = c.edge(i, ar, cr[k - 1], br, pr[k]);
          cd[n] = c.edge(i, ac, cu[k], br, pr[k]);
        }
        // Corners strictly above and below the level, bit a·4 + b·2 + c.
        const float q[8] = {pu[k - 1], pu[k], pr[k - 1], pr[k], cu[k - 1], cu[k], cr[k - 1], cr[k]};
        int above = 0, below = 0;
        for (int m = 0; m < 8; m++) above |= (q[m] > level) << m, below |= (q[m] < level) << m;
        const int e[18] = {xp[n - nk], xp[n], x[n - nk], x[n], yp[n - 1], yp[n], y[n - 1], y[n], z[n - nk - 1],
                           z[n - nk], z[n - 1], z[n], dp[n], d[n], rd[n - nk], rd[n], cd[n - 1], cd[n]};
        cube(evenCube, e, above, below);
      }
    }
    return true;
  }
};

}  // namespace contoursolid

int grContourSolid(const ContourRequest& r) {
  namespace cs = contoursolid;
  namespace cw = contourwalk;
  cs::Walk w{r, cw::Values{&r}, cw::Crossings{}, cs::Planes{}, 0, {}, {}};
  w.c.r = &r;
  w.c.frame.set(r.map->fi);
  const int nj = r.j1 - r.j0 + 1, nk = r.k1 - r.k0 + 1;
  cw::beginStaging(cw::st.grob, 18LL * nk + 64, 30LL * nk + 64, 30LL * nk + 64);
  const size_t n = static_cast<size_t>(nj) * nk;
  w.p.nk = nk;
  for (int s = 0; s < 2; s++) w.p.x[s].assign(n, 0), w.p.y[s].assign(n, 0), w.p.d[s].assign(n, 0);
  w.p.z.assign(n, 0), w.p.rd.assign(n, 0), w.p.cd.assign(n, 0);
  for (int s = 0; s < 2; s++) w.sq[s].assign(n, 0), w.row[s].assign(nk, 0);
  w.i = r.i0;
  if (!w.v.section(r.i0)) return cw::endStaging(), wrer(" no potential layer for section %d", r.i0);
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
  if (ok) ok = cw::addBox(r) && cw::flushbf();
  cw::trim();
  S_VAGROB* g = cw::st.grob;
  cw::endStaging();
  // The flushes made the numbers 0-based.
  if (contour::vxPotential && r.level < 0)
    for (long long t = 0; t < g->ntr; t++) std::swap(g->tr[3 * t + 1], g->tr[3 * t + 2]);
  if (!ok) return wrer("[561] forced to stop. Incomplete grob returned");
  g->flags |= GROB_ORDERED_TRIPLES;
  if (settingOn("l_info"))
    wrou(" Info> grob \"%s\" created (solid model: %d points, %d lines, %d triangles)\n", g->name, g->npoints,
         g->nll, g->ntr);
  return 1;
}
