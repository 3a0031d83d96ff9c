// Sequence-to-profile scan kernels: the score-only first pass (plain
// maxima, two database rows per sweep for affine gaps; the vector lanes of
// profscan_simd.cpp serve it where they can), the tracking pass
// that carries start cell, pair and identity counts per state in one
// ring buffer where each row starts 192 bytes before the previous one,
// and the significance, coverage and statistics around them.
#include "engine/sequence/align/profscan.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define PROFSCAN_RECORDS4 1
#endif

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/functions/objects/scorestat.h"
#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/profscan16.h"
#include "engine/sequence/align/profscan8.h"
#include "engine/sequence/align/profscan_simd.h"
#include "engine/sequence/analysis/dbscan.h"  // S_DBHIT
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"  // vkcr

namespace profscan {

const float kMinusInf = kAlignMinusInf;
// Both cell layouts keep the previous row 12 records (192 bytes) after the
// current one: four 48-byte cells or six 32-byte cells.
const int kShift = 12;

// The tracking buffer is a ring of whole cells, a row of cells and kShift
// records more, each row kShift records before the previous one, so that
// no row is copied: a cell j is written where the previous row's cell
// j - 4 (or j - 6) was, which no later cell of the row reads. The start of
// the row to write after the one at r:
inline numt_t* rowBefore(numt_t* r, numt_t* begin, long records) {
  return r - begin >= kShift ? r - kShift : r + (records - kShift);
}

const S_CMMTPA* currentStatistics = nullptr;

// Maximum without a branch (one max instruction). GCC compiles the plain
// form to it; clang at -O1 (the sanitizer build) compiles it to a jump,
// with a coverage counter on each edge, so there it is spelled as the
// instruction, which keeps the form's ties and NaNs (b).
#if defined(__clang__) && defined(__x86_64__) && defined(__SSE2__)
inline float mx(float a, float b) { return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b))); }
#else
inline float mx(float a, float b) { return a > b ? a : b; }
#endif

// The floor of the local methods. zero is a run-time 0: against a literal
// the compiler emits a compare and jump instead of the max instruction.
template <bool LOCAL>
inline float floor0(float x, float zero) {
  return LOCAL ? mx(x, zero) : x;
}

// ---- First pass: the best score of the cells from row 1 and column 1 on.

// Gap-region families, S floats per column: H, G1 (, G2).
template <int V, bool LOCAL, bool FRAME>
float scoreRegion(const Scan& c, float* d) {
  const int S = V == TWO ? 3 : 2;
  const int lj = c.lj;
  const float open = c.open, ext = c.ext, open2 = c.open2, ext2 = c.ext2, z = c.zero;
  const float* pr = c.row(0);
  float w = c.weight(0);
  for (int j = 0; j < lj; j++) {
    d[S * j] = floor0<LOCAL>(pr[j] * w, z);
    d[S * j + 1] = c.edge1(j);
    if (V == TWO) d[S * j + 2] = c.edge2(j);
  }
  float best = LOCAL ? kMinusInf : 0;
  for (int i = 1; i < c.li; i++) {
    pr = c.row(i);
    w = c.weight(i);
    float dH = d[0], dG1 = d[1], dG2 = V == TWO ? d[2] : 0;
    float lH = floor0<LOCAL>(pr[0] * w, z), lG1 = c.edge1(i), lG2 = V == TWO ? c.edge2(i) : 0;
    d[0] = lH;
    d[1] = lG1;
    if (V == TWO) d[2] = lG2;
    // Previous-row H of columns j - 1, j - 2, j - 3 for the frame diagonal.
    float q1 = dH, q2 = kMinusInf, q3 = kMinusInf;
    for (int j = 1; j < lj; j++) {
      float* e = d + static_cast<long>(S) * j;
      const float uH = e[0], uG1 = e[1], uG2 = V == TWO ? e[2] : 0;
      const float M = mx(mx(lH, uH), dH);
      const float g1 = mx(mx(mx(lG1, uG1), dG1) - ext, M - open);
      float h = mx((FRAME ? q3 : dH) + pr[j] * w, g1);
      float g2 = 0;
      if (V == TWO) {
        g2 = mx(mx(mx(lG2, uG2), dG2) - ext2, M - open2);
        h = mx(h, g2);
      }
      h = floor0<LOCAL>(h, z);
      best = mx(best, h);
      e[0] = h;
      e[1] = g1;
      if (V == TWO) e[2] = g2;
      dH = uH, dG1 = uG1, dG2 = uG2;
      lH = h, lG1 = g1, lG2 = g2;
      if (FRAME) q3 = q2, q2 = q1, q1 = uH;
    }
  }
  return best;
}

// Affine gaps: a row of H, then a row of vertical-gap values E; rows i and
// i + 1 are computed in one sweep over the query.
template <bool LOCAL, bool FRAME>
float scoreAffine(const Scan& c, float* d) {
  const int lj = c.lj;
  const float open = c.open, ext = c.ext, z = c.zero;
  float* H = d;
  float* E = d + lj;
  const float* pr = c.row(0);
  float w = c.weight(0);
  for (int j = 0; j < lj; j++) {
    H[j] = floor0<LOCAL>(pr[j] * w, z);
    E[j] = c.edge1(j);
  }
  float best = LOCAL ? kMinusInf : 0;
  int i = 1;
  for (; i + 1 < c.li; i += 2) {
    const float* pa = c.row(i);
    const float* pb = c.row(i + 1);
    const float wa = c.weight(i), wb = c.weight(i + 1);
    float dA = H[0];
    float lA = floor0<LOCAL>(pa[0] * wa, z), lB = floor0<LOCAL>(pb[0] * wb, z);
    float fA = c.edge1(i), fB = c.edge1(i + 1);
    H[0] = lB;
    E[0] = fB;
    // Frame diagonals: row i - 1 (for row i) and row i (for row i + 1) at
    // columns j - 1, j - 2, j - 3.
    float a1 = dA, a2 = kMinusInf, a3 = kMinusInf;
    float b1 = lA, b2 = kMinusInf, b3 = kMinusInf;
    for (int j = 1; j < lj; j++) {
      const float uA = H[j];
      const float eA = mx(uA - open, E[j] - ext);
      fA = mx(lA - open, fA - ext);
      const float hA = floor0<LOCAL>(mx(mx((FRAME ? a3 : dA) + pa[j] * wa, eA), fA), z);
      const float eB = mx(hA - open, eA - ext);
      fB = mx(lB - open, fB - ext);
      const float hB = floor0<LOCAL>(mx(mx((FRAME ? b3 : lA) + pb[j] * wb, eB), fB), z);
      best = mx(best, mx(hA, hB));
      H[j] = hB;
      E[j] = eB;
      if (FRAME) a3 = a2, a2 = a1, a1 = uA, b3 = b2, b2 = b1, b1 = hA;
      dA = uA, lA = hA, lB = hB;
    }
  }
  if (i < c.li) {
    pr = c.row(i);
    w = c.weight(i);
    float dH = H[0];
    float lH = floor0<LOCAL>(pr[0] * w, z), lF = c.edge1(i);
    H[0] = lH;
    E[0] = lF;
    float q1 = dH, q2 = kMinusInf, q3 = kMinusInf;
    for (int j = 1; j < lj; j++) {
      const float uH = H[j];
      const float e = mx(uH - open, E[j] - ext);
      lF = mx(lH - open, lF - ext);
      const float h = floor0<LOCAL>(mx(mx((FRAME ? q3 : dH) + pr[j] * w, e), lF), z);
      best = mx(best, h);
      H[j] = h;
      E[j] = e;
      if (FRAME) q3 = q2, q2 = q1, q1 = uH;
      dH = uH, lH = h;
    }
  }
  return best;
}

// ---- Second pass: the same values with a record per state.

// The best cell of the tracking pass; later cells win ties.
struct Best {
  float score = kMinusInf;
  numt_t start = {0, 0, 0, 0};
  int endRow = -1, endCol = -1;
  void take(float h, const numt_t& r, int i, int j) {
    if (h < score) return;
    score = h;
    start = r;
    endRow = i, endCol = j;
  }
};

// The record of a floored cell (local methods): its path is empty, so
// a diagonal step from it starts at the cell stepped into.
const int32_t kEmptyPath = -1;

// The record of the diagonal step into cell (i, j) from the record from.
inline numt_t stepped(const numt_t& from, bool same, int i, int j) {
  if (from.pairs == kEmptyPath) return {i, j, 0, same ? 1 : 0};
  numt_t r = from;
  r.pairs += 1;
  r.ident += same ? 1 : 0;
  return r;
}

inline numt_t edgeRecord(int i, int j, bool same) { return {i, j, 0, same ? 1 : 0}; }

const numt_t kNone = {0, 0, 0, 0};

// Each row's cells lie in the ring from R on, the previous row's from P
// = R + kShift on.
template <int V, bool LOCAL, bool FRAME>
Best trackRegion(const Scan& c, float* d, numt_t* trk) {
  const int S = V == TWO ? 3 : 2;  // floats per column
  const int C = V == TWO ? 3 : 2;  // records per cell
  const int lj = c.lj;
  const float open = c.open, ext = c.ext, open2 = c.open2, ext2 = c.ext2, z = c.zero;
  const long records = static_cast<long>(C) * lj + kShift;
  std::memset(trk, 0, records * sizeof(numt_t));
  numt_t* const end = trk + records;
  numt_t* P = trk + kShift;
  const float* pr = c.row(0);
  float w = c.weight(0);
  for (int j = 0; j < lj; j++) {
    d[S * j] = floor0<LOCAL>(pr[j] * w, z);
    d[S * j + 1] = c.edge1(j);
    if (V == TWO) d[S * j + 2] = c.edge2(j);
    P[C * j] = edgeRecord(0, j, c.a[0] == c.b[j]);
  }
  Best best;
  for (int i = 1; i < c.li; i++) {
    pr = c.row(i);
    w = c.weight(i);
    const unsigned char ai = c.a[i];
    numt_t* const R = rowBefore(P, trk, records);
    float dH = d[0], dG1 = d[1], dG2 = V == TWO ? d[2] : 0;
    float lH = floor0<LOCAL>(pr[0] * w, z), lG1 = c.edge1(i), lG2 = V == TWO ? c.edge2(i) : 0;
    d[0] = lH;
    d[1] = lG1;
    if (V == TWO) d[2] = lG2;
    R[0] = edgeRecord(i, 0, ai == c.b[0]);
    for (int k = 1; k < C; k++) R[k] = kNone;
    float q1 = dH, q2 = kMinusInf, q3 = kMinusInf;
    // This row's cell j and the previous row's cells j, j - 2 and j - 3.
    numt_t* o = R;
    numt_t* U = P;
    const numt_t* p2 = P;
    const numt_t* p3 = P;
    for (int j = 1; j < lj; j++) {
      float* e = d + static_cast<long>(S) * j;
      const float uH = e[0], uG1 = e[1], uG2 = V == TWO ? e[2] : 0;
      const numt_t* L = o;
      const numt_t* D = U;
      o += C;
      if (o == end) o = trk;
      U += C;
      if (U == end) U = trk;
      const float M = mx(mx(lH, uH), dH);
      // Opening neighbour: left, diagonal when strictly larger, then up
      // when strictly larger.
      const numt_t* nb = L;
      float nv = lH;
      if (dH > nv) nv = dH, nb = D;
      if (uH > nv) nb = U;
      // Gap predecessor: left, then diagonal, then up, each only when
      // strictly larger; opening wins ties.
      float gv = lG1;
      const numt_t* gr = L + 1;
      if (dG1 > gv) gv = dG1, gr = D + 1;
      if (uG1 > gv) gv = uG1, gr = U + 1;
      const float x1 = gv - ext, o1 = M - open;
      const float g1 = mx(x1, o1);
      const numt_t r1 = o1 >= x1 ? nb[0] : *gr;
      float g2 = 0;
      numt_t r2 = kNone;
      if (V == TWO) {
        gv = lG2;
        gr = L + 2;
        if (dG2 > gv) gv = dG2, gr = D + 2;
        if (uG2 > gv) gv = uG2, gr = U + 2;
        const float x2 = gv - ext2, o2 = M - open2;
        g2 = mx(x2, o2);
        r2 = o2 >= x2 ? nb[0] : *gr;
      }
      const float dg = (FRAME ? q3 : dH) + pr[j] * w;
      float h = mx(dg, g1);
      if (V == TWO) h = mx(h, g2);
      numt_t m;
      if (V == TWO && g1 > dg && g1 > g2)
        m = r1;
      else if (V == TWO && g2 > dg)
        m = r2;
      else if (V == ONE && g1 > dg)
        m = r1;
      else
        m = stepped(FRAME ? (j >= 3 ? *p3 : kNone) : *D, ai == c.b[j], i, j);
      if (LOCAL && h < 0) {
        h = 0;
        m = {i, j, kEmptyPath, 0};
      } else {
        best.take(h, m, i, j);
      }
      o[0] = m;
      o[1] = r1;
      if (V == TWO) o[2] = r2;
      e[0] = h;
      e[1] = g1;
      if (V == TWO) e[2] = g2;
      dH = uH, dG1 = uG1, dG2 = uG2;
      lH = h, lG1 = g1, lG2 = g2;
      if (FRAME) q3 = q2, q2 = q1, q1 = uH, p3 = p2, p2 = D;
    }
    // This row becomes the previous one.
    P = R;
  }
  return best;
}

#ifdef PROFSCAN_RECORDS4
// A record in a vector: row, column, pairs, identities in lanes 0 to 3.
inline __m128i load(const numt_t* r) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r)); }
inline void store(numt_t* r, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(r), v); }

// stepped() on a record in a vector.
inline __m128i steppedLanes(__m128i from, int same, int i, int j) {
  const __m128i empty = _mm_cmpeq_epi32(_mm_shuffle_epi32(from, _MM_SHUFFLE(2, 2, 2, 2)), _mm_set1_epi32(kEmptyPath));
  const __m128i on = _mm_add_epi32(from, _mm_set_epi32(same, 1, 0, 0));
  return _mm_or_si128(_mm_and_si128(empty, _mm_set_epi32(same, 0, j, i)), _mm_andnot_si128(empty, on));
}

// Row i (from column 1) of the affine tracking pass without the frame
// diagonal: the same values, records and ties as the loop of trackAffine.
// What depends on the row above only (the vertical gap and its record's
// choice, the diagonal) is made four columns a step in vectors, the
// horizontal chain runs through the four lanes in order; the previous
// cell's match and horizontal-gap records and the diagonal cell's match
// record are carried in registers instead of read back from the ring, the
// best cell is kept in locals for the row, and the ring's end is met only
// where a row's cells reach it.
template <bool LOCAL>
void affineRow(const Scan& c, float* H, float* E, const float* pr, float w, unsigned char ai, int i, float lH,
               float lF, float dH, numt_t* trk, numt_t* end, numt_t* R, numt_t* P, Best* best) {
  const int lj = c.lj;
  const float open = c.open, ext = c.ext;
  const unsigned char* b = c.b;
  float bestScore = best->score;
  int bestRow = best->endRow, bestCol = best->endCol;
  __m128i bestStart = load(&best->start);
  __m128i Lm = load(R), Lf = load(R + 2), Du = load(P);
  numt_t* o = R + 3 == end ? trk : R + 3;
  numt_t* U = P + 3 == end ? trk : P + 3;
  // Cell j from its vertical gap e (up: from an opening), its diagonal
  // value and whether its codes are the same; writes its records and
  // steps to the next cell's.
  auto cell = [&](int j, float e, bool up, float dg, int same) __attribute__((always_inline)) {
    const __m128i U0 = load(U);
    const __m128i re = load(U + (up ? 0 : 1));
    const float yo = lH - open, ye = lF - ext;
    const float f = mx(yo, ye);
    const __m128i left = _mm_set1_epi32(-static_cast<int>(yo >= ye));
    const __m128i rf = _mm_or_si128(_mm_and_si128(left, Lm), _mm_andnot_si128(left, Lf));
    float h = mx(mx(dg, e), f);
    __m128i m;
    if (e > dg && e > f)
      m = re;
    else if (f > dg)
      m = rf;
    else
      m = steppedLanes(Du, same, i, j);
    if (LOCAL && h < 0) {
      h = 0;
      m = _mm_set_epi32(0, kEmptyPath, j, i);
    } else if (!(h < bestScore)) {
      bestScore = h;
      bestStart = m;
      bestRow = i, bestCol = j;
    }
    // The horizontal-gap record is read by the next cell only, which has
    // it in a register: the ring keeps the match and vertical-gap records.
    store(o, m);
    store(o + 1, re);
    lH = h, lF = f;
    Lm = m, Lf = rf, Du = U0;
    o += 3;
    U += 3;
    return h;
  };
  // 1 for the same code, without a comparison.
  auto sameCode = [ai](unsigned code) { return static_cast<int>(static_cast<unsigned>((ai ^ code) - 1) >> 31); };
  const __m128 vopen = _mm_set1_ps(open), vext = _mm_set1_ps(ext), vw = _mm_set1_ps(w);
  for (int j = 1; j < lj;) {
    // The cells from j on whose three records lie before the ring's end.
    const long room = (end - o < end - U ? end - o : end - U) / 3;
    const int stop = lj - j < room ? lj : j + static_cast<int>(room);
    for (; j + 4 <= stop; j += 4) {
      const __m128 uH = _mm_loadu_ps(H + j);
      const __m128 xo = _mm_sub_ps(uH, vopen), xe = _mm_sub_ps(_mm_loadu_ps(E + j), vext);
      const __m128 e = _mm_max_ps(xo, xe);
      const unsigned up = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpge_ps(xo, xe)));
      // The row above at columns j - 1 to j + 2: the carried one, then
      // three of those just read.
      const __m128 above = _mm_move_ss(_mm_shuffle_ps(uH, uH, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(dH));
      const __m128 dg = _mm_add_ps(above, _mm_mul_ps(_mm_loadu_ps(pr + j), vw));
      _mm_storeu_ps(E + j, e);
      unsigned codes;
      std::memcpy(&codes, b + j, 4);
      const float h0 = cell(j, _mm_cvtss_f32(e), up & 1, _mm_cvtss_f32(dg), sameCode(codes & 0xff));
      const float h1 = cell(j + 1, _mm_cvtss_f32(_mm_shuffle_ps(e, e, 1)), up & 2, _mm_cvtss_f32(_mm_shuffle_ps(dg, dg, 1)),
                            sameCode((codes >> 8) & 0xff));
      const float h2 = cell(j + 2, _mm_cvtss_f32(_mm_shuffle_ps(e, e, 2)), up & 4, _mm_cvtss_f32(_mm_shuffle_ps(dg, dg, 2)),
                            sameCode((codes >> 16) & 0xff));
      const float h3 = cell(j + 3, _mm_cvtss_f32(_mm_shuffle_ps(e, e, 3)), up & 8, _mm_cvtss_f32(_mm_shuffle_ps(dg, dg, 3)),
                            sameCode(codes >> 24));
      _mm_storeu_ps(H + j, _mm_set_ps(h3, h2, h1, h0));
      dH = _mm_cvtss_f32(_mm_shuffle_ps(uH, uH, 3));
    }
    for (; j < stop; j++) {
      const float uH = H[j];
      const float xo = uH - open, xe = E[j] - ext;
      const float e = mx(xo, xe);
      const float dg = dH + pr[j] * w;
      H[j] = cell(j, e, xo >= xe, dg, sameCode(b[j]));
      E[j] = e;
      dH = uH;
    }
    if (o == end) o = trk;
    if (U == end) U = trk;
  }
  best->score = bestScore;
  store(&best->start, bestStart);
  best->endRow = bestRow, best->endCol = bestCol;
}
#endif

// Affine gaps, one row per sweep; records per cell: match, vertical gap,
// horizontal gap.
template <bool LOCAL, bool FRAME>
Best trackAffine(const Scan& c, float* d, numt_t* trk) {
  const int lj = c.lj;
  const float open = c.open, ext = c.ext, z = c.zero;
  const long records = 3L * lj + kShift;
  std::memset(trk, 0, records * sizeof(numt_t));
  numt_t* const end = trk + records;
  numt_t* P = trk + kShift;
  float* H = d;
  float* E = d + lj;
  const float* pr = c.row(0);
  float w = c.weight(0);
  for (int j = 0; j < lj; j++) {
    H[j] = floor0<LOCAL>(pr[j] * w, z);
    E[j] = c.edge1(j);
    P[3 * j] = edgeRecord(0, j, c.a[0] == c.b[j]);
  }
  Best best;
  for (int i = 1; i < c.li; i++) {
    pr = c.row(i);
    w = c.weight(i);
    const unsigned char ai = c.a[i];
    numt_t* const R = rowBefore(P, trk, records);
    float dH = H[0];
    float lH = floor0<LOCAL>(pr[0] * w, z), lF = c.edge1(i);
    H[0] = lH;
    E[0] = lF;
    R[0] = edgeRecord(i, 0, ai == c.b[0]);
    R[1] = R[2] = kNone;
#ifdef PROFSCAN_RECORDS4
    if (!FRAME) {
      affineRow<LOCAL>(c, H, E, pr, w, ai, i, lH, lF, dH, trk, end, R, P, &best);
      P = R;
      continue;
    }
#endif
    float q1 = dH, q2 = kMinusInf, q3 = kMinusInf;
    // This row's cell j and the previous row's cells j, j - 2 and j - 3.
    numt_t* o = R;
    numt_t* U = P;
    const numt_t* p2 = P;
    const numt_t* p3 = P;
    for (int j = 1; j < lj; j++) {
      const numt_t* L = o;
      const numt_t* D = U;
      o += 3;
      if (o == end) o = trk;
      U += 3;
      if (U == end) U = trk;
      const float uH = H[j];
      const float xo = uH - open, xe = E[j] - ext;
      const float e = mx(xo, xe);
      const numt_t re = U[xo >= xe ? 0 : 1];
      const float yo = lH - open, ye = lF - ext;
      const float f = mx(yo, ye);
      const numt_t rf = L[yo >= ye ? 0 : 2];
      const float dg = (FRAME ? q3 : dH) + pr[j] * w;
      float h = mx(mx(dg, e), f);
      numt_t m;
      if (e > dg && e > f)
        m = re;
      else if (f > dg)
        m = rf;
      else
        m = stepped(FRAME ? (j >= 3 ? *p3 : kNone) : *D, ai == c.b[j], i, j);
      if (LOCAL && h < 0) {
        h = 0;
        m = {i, j, kEmptyPath, 0};
      } else {
        best.take(h, m, i, j);
      }
      o[0] = m;
      o[1] = re;
      o[2] = rf;
      H[j] = h;
      E[j] = e;
      if (FRAME) q3 = q2, q2 = q1, q1 = uH, p3 = p2, p2 = D;
      dH = uH, lH = h, lF = f;
    }
    P = R;
  }
  return best;
}

// ---- Dispatch, settings and the hit.

float firstPass(const Choice& k, const Scan& c, float* d) {
  if (k.family == AFFINE)
    return !k.local ? scoreAffine<false, false>(c, d)
           : k.frame ? scoreAffine<true, true>(c, d)
                     : scoreAffine<true, false>(c, d);
  if (k.family == ONE)
    return !k.local ? scoreRegion<ONE, false, false>(c, d)
           : k.frame ? scoreRegion<ONE, true, true>(c, d)
                     : scoreRegion<ONE, true, false>(c, d);
  return !k.local ? scoreRegion<TWO, false, false>(c, d)
         : k.frame ? scoreRegion<TWO, true, true>(c, d)
                   : scoreRegion<TWO, true, false>(c, d);
}

Best trackPass(const Choice& k, const Scan& c, float* d, numt_t* t) {
  if (k.family == AFFINE)
    return !k.local ? trackAffine<false, false>(c, d, t)
           : k.frame ? trackAffine<true, true>(c, d, t)
                     : trackAffine<true, false>(c, d, t);
  if (k.family == ONE)
    return !k.local ? trackRegion<ONE, false, false>(c, d, t)
           : k.frame ? trackRegion<ONE, true, true>(c, d, t)
                     : trackRegion<ONE, true, false>(c, d, t);
  return !k.local ? trackRegion<TWO, false, false>(c, d, t)
         : k.frame ? trackRegion<TWO, true, true>(c, d, t)
                   : trackRegion<TWO, true, false>(c, d, t);
}

// Gap costs in matrix units and the recurrence family of alignMethod.
Choice setUp(Scan* c) {
  const double* g = nullptr;
  const int n = gapFunctionValues(&g);
  const double id = sh->cmIdentity;
  c->open = static_cast<float>(id * g[0]);
  c->ext = static_cast<float>(n > 1 ? id * g[1] : 0);
  c->ext2 = static_cast<float>(n == 4 ? id * g[3] : 0);
  c->open2 = n >= 3 ? static_cast<float>(c->open + (static_cast<double>(c->ext) - c->ext2) * (g[2] - 1)) : 0;
  const int method = settingChoice("alignMethod", 0);
  Choice k;
  k.local = method != 4 && method != 5;
  k.frame = method == 3;
  k.family = n >= 3 ? TWO : (method == 1 || method == 5) ? ONE : AFFINE;
  c->local = k.local;
  c->zero = 0;
  return k;
}

// With alignOldStatWeight above 0 the extreme-value significance of the
// score standardised by the statistics row (c9 + c10 L, c11 + c12 L; 0
// without a row or with a spread that is not positive, which would divide
// by zero or turn the scale around), else the old (score - 2) x 100 / L.
double significance(float score, int L) {
  if (settingReal("alignOldStatWeight", 1) > 0) {
    if (!currentStatistics) return 0;
    const double* s = currentStatistics->stat + 8;
    const double spread = s[2] + s[3] * L;
    if (!(spread > 0)) return 0;
    return pXval((score - (s[0] + s[1] * L)) / spread);
  }
  return (score - 2.0) * 100.0 / L;
}

// The length the aligned span is measured against (alignMinMethod).
int coverageReference(int li, int lj, int L) {
  switch (settingChoice("alignMinMethod", 2)) {
    case 0:
      return lj;
    case 1:
      return li;
    case 3:
      return li > lj ? li : lj;
    default:
      return L;
  }
}

// Whether a filter stage's bound b (units) settles the entry as no hit:
// b is 0, so that the float best is not above 0 either, or, when the
// search keeps no statistics of the scores (alignOldStatWeight of 1 or
// more: the sums feed only the re-estimate below 1), the significance of
// the float bound of b stays below the threshold by more than the
// rounding of the significance's functions.
template <class Q>
bool settles(const Q& f, const Scan& c, int b, double threshold) {
  if (b <= 0) return true;
  if (settingReal("alignOldStatWeight", 1) < 1) return false;
  const int L = c.li < c.lj ? c.li : c.lj;
  const double sig = significance(upper(f, b, c.li, c.lj), L);
  return sig < threshold - 1e-6 * (1 + std::fabs(threshold));
}

// Whether the filter settles the entry without the float pass: the 8-bit
// stage first, then the 16-bit one for an entry it leaves open (its sums
// at the limit, or a bound that may be a hit at its coarser unit).
bool settled(const Choice& k, const Scan& c, profscan8::Query* f8, profscan16::Query* f, double threshold) {
  if (c.wc || k.family != AFFINE || !k.local || k.frame) return false;
  int b = 0;
  if (f8 && f8->ok && f8->fopen == c.open && f8->fext == c.ext && f8->lj == c.lj &&
      profscan8::best(*f8, c.a, c.li, &b) && settles(*f8, c, b, threshold))
    return true;
  if (!f || !f->ok || f->fopen != c.open || f->fext != c.ext || f->lj != c.lj) return false;
  return profscan16::best(*f, c.a, c.li, &b) && settles(*f, c, b, threshold);
}

int scan(Scan& c, S_DBHIT* hit, float* dp, double threshold, numt_t* trk, double* stat, profscan8::Query* f8,
         profscan16::Query* f) {
  const int li = c.li, lj = c.lj;
  if (li <= 0 || lj <= 0) return 0;
  const Choice k = setUp(&c);
  const int L = li < lj ? li : lj;
  stat[0] += 1.0 / L;
  stat[1] += 1;
  stat[3] += L;
  if (settled(k, c, f8, f, threshold)) return 0;
  float first = 0;
  if (!profscan_simd::firstPass(k, c, &first)) first = firstPass(k, c, dp);
  if (k.local && !(first > 0)) return 0;
  stat[2] += first / static_cast<double>(L);
  stat[4] += first;
  stat[5] += static_cast<double>(first) * first / L;
  hit->SC = first;
  const double sig = significance(first, L);
  if (!(sig >= threshold)) return 0;
  // A sequence or query of one residue has no cell past row and column 0.
  if (li < 2 || lj < 2) return 0;
  const Best b = trackPass(k, c, dp, trk);
  if (b.endRow < 0) return 0;
  const int over = b.start.pairs + 1;
  const float diff = std::fabs(first - b.score);
  if (diff > 0.001f) {
    vkcr();
    wrou("ATTENTION: li=%d lj=%d [%d %d over=%d] bescO=%g besc=%g d=%g\n", li, lj, b.start.row + 1, b.endRow + 1,
         over, first, b.score, diff);
  }
  // A translated query's aligned pairs are codons: its length counts in
  // codons here, else a coding stretch shorter than the entry never hits.
  const int codons = k.frame ? (lj < 3 ? 1 : lj / 3) : lj;
  if (over < settingReal("alignMinCoverage", 0.5) * coverageReference(li, codons, li < codons ? li : codons)) return 0;
  hit->QMI = b.start.col + 1;
  hit->QMX = b.endCol + 1;
  hit->MI = b.start.row + 1;
  hit->MX = b.endRow + 1;
  hit->LMIN = L;
  hit->Ident = static_cast<float>(b.start.ident * 100.0 / L);
  hit->SC = b.score;
  hit->pP = static_cast<float>(sig);
  hit->H = static_cast<float>(static_cast<double>(over) / li);
  hit->LN = static_cast<float>(std::log(static_cast<double>(lj)) / std::log(static_cast<double>(li)));
  return 1;
}

}  // namespace profscan

void setScanStatistics(const S_CMMTPA* row) { profscan::currentStatistics = row; }

const S_CMMTPA* scanStatistics() { return profscan::currentStatistics; }

int NW_paalsepfn(const char* dbs, const char* qs, int li, int lj, S_DBHIT* hit, float* dp, double threshold,
                 numt_t* trk, const float* const* profile, double* stat, profscan16::Query* filter,
                 profscan8::Query* narrow) {
  profscan::Scan c = {};
  c.a = reinterpret_cast<const unsigned char*>(dbs);
  c.b = reinterpret_cast<const unsigned char*>(qs);
  c.li = li, c.lj = lj;
  c.pf = profile;
  return profscan::scan(c, hit, dp, threshold, trk, stat, narrow, filter);
}

int NW_paalsepfnFilter(profscan16::Query* filter, const float* const* profile, int codes, int lj) {
  profscan::Scan c = {};
  c.lj = lj;
  const profscan::Choice k = profscan::setUp(&c);
  filter->ok = 0;
  if (k.family != profscan::AFFINE || !k.local || k.frame) return 0;
  return profscan16::prepare(filter, profile, codes, lj, c.open, c.ext);
}

int NW_paalsepfnNarrow(profscan8::Query* narrow, const float* const* profile, int codes, int lj) {
  profscan::Scan c = {};
  c.lj = lj;
  const profscan::Choice k = profscan::setUp(&c);
  narrow->ok = 0;
  if (k.family != profscan::AFFINE || !k.local || k.frame) return 0;
  return profscan8::prepare(narrow, profile, codes, lj, c.open, c.ext);
}

int NW_paalsepfnA(const char* dbs, const char* qs, int li, int lj, S_DBHIT* hit, float* dp, double threshold,
                  numt_t* trk, const float* const* profile, double* stat, const char* weightCode,
                  const float* factor) {
  profscan::Scan c = {};
  c.a = reinterpret_cast<const unsigned char*>(dbs);
  c.b = reinterpret_cast<const unsigned char*>(qs);
  c.li = li, c.lj = lj;
  c.pf = profile;
  c.wc = reinterpret_cast<const unsigned char*>(weightCode);
  c.fac = factor;
  return profscan::scan(c, hit, dp, threshold, trk, stat, nullptr, nullptr);
}
