// The 16-bit striped filter of the database search's first pass: the
// query profile rounded up to integer units and striped once per query,
// the sweep over a database entry (the column stripes of a row, then the
// horizontal gap carried across the lanes' seams through every stripe),
// in SSE2 and AVX2 lanes chosen at run time, and the float
// bound of the lanes' best.
#include "engine/sequence/align/profscan16.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define PROFSCAN16_LANES 1
#endif

namespace profscan16 {

const int kLow = -32768, kHigh = 32767;
// The largest unit score or cost the unit is chosen for: a hit of a few
// hundred residues stays well below the 16-bit limit.
const double kTopUnits = 256;

int widest() {
#ifdef PROFSCAN16_LANES
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return avx2 ? 16 : 8;
#else
  return 0;
#endif
}

// 32-byte aligned start of n values in v.
int16_t* aligned(std::vector<int16_t>& v, size_t n) {
  if (v.size() < n + 16) v.assign(n + 16, 0);
  const uintptr_t p = reinterpret_cast<uintptr_t>(v.data());
  return v.data() + ((32 - p % 32) % 32) / sizeof(int16_t);
}

int prepare(Query* q, const float* const* profile, int codes, int lj, float open, float ext, int lanes) {
  q->ok = 0;
  const int w = widest();
  if (w == 0 || lj < 1 || codes < 1) return 0;
  q->lanes = lanes == 0 || lanes > w ? w : lanes;
  if (q->lanes != 16 && q->lanes != 8) return 0;
  // The costs must keep their order through the rounding: the horizontal
  // gap is carried on from the cells without it, which needs open >= ext.
  if (!(ext >= 0 && open >= ext && open < 1e6f)) return 0;
  double top = open;
  for (int c = 0; c < codes; c++)
    for (int j = 0; j < lj; j++) {
      const float p = profile[c][j];
      if (std::isnan(p) || p == INFINITY) return 0;
      if (p > top) top = p;
    }
  // The unit: a power of two, so that scores times it are exact.
  double unit = 1;
  if (top > 0) {
    while (unit < 65536 && top * unit * 2 <= kTopUnits) unit *= 2;
    while (unit > 1.0 / 1024 && top * unit > kTopUnits) unit /= 2;
    if (top * unit > kTopUnits) return 0;
  }
  q->unit = unit;
  q->fopen = open, q->fext = ext;
  q->open = static_cast<int16_t>(std::floor(open * unit));
  q->ext = static_cast<int16_t>(std::floor(ext * unit));
  q->codes = codes;
  q->lj = lj;
  const int W = q->lanes;
  const int segs = (lj + W - 1) / W;
  q->segs = segs;
  q->profile = aligned(q->profileArea, static_cast<size_t>(codes) * segs * W);
  q->rows = aligned(q->rowArea, 3 * static_cast<size_t>(segs) * W);
  int most = 0;
  for (int c = 0; c < codes; c++) {
    int16_t* o = q->profile + static_cast<long>(c) * segs * W;
    for (int k = 0; k < segs; k++)
      for (int l = 0; l < W; l++) {
        const int j = l * segs + k;
        // Columns past the query's end score the least: their cells feed
        // no column of the query.
        double v = kLow;
        if (j < lj) {
          v = std::ceil(static_cast<double>(profile[c][j]) * unit);
          if (v < kLow) v = kLow;
        }
        const int u = static_cast<int>(v);
        o[k * W + l] = static_cast<int16_t>(u);
        if (u > most) most = u;
      }
  }
  q->top = most;
  q->ok = 1;
  return 1;
}

float upperOfUnits(double unit, int b, int li, int lj) {
  if (b <= 0) return 0;
  const double n = static_cast<double>(li) + lj;
  const double d = b / unit / (1 - 2 * n * 0x1p-24) * (1 + 1e-12);
  float f = static_cast<float>(d);
  if (static_cast<double>(f) < d) f = std::nextafter(f, INFINITY);
  return f;
}

float upper(const Query& q, int b, int li, int lj) { return upperOfUnits(q.unit, b, li, lj); }

#ifdef PROFSCAN16_LANES

namespace sse2 {

struct Ops {
  typedef __m128i V;
  enum { W = 8 };
  static inline V set1(int x) { return _mm_set1_epi16(static_cast<int16_t>(x)); }
  static inline V load(const V* p) { return _mm_load_si128(p); }
  static inline void store(V* p, V v) { _mm_store_si128(p, v); }
  static inline V adds(V a, V b) { return _mm_adds_epi16(a, b); }
  static inline V subs(V a, V b) { return _mm_subs_epi16(a, b); }
  static inline V max(V a, V b) { return _mm_max_epi16(a, b); }
  static inline V min(V a, V b) { return _mm_min_epi16(a, b); }
  static inline V gt(V a, V b) { return _mm_cmpgt_epi16(a, b); }
  static inline bool any(V m) { return _mm_movemask_epi8(m) != 0; }
  // The lanes of v moved up by one, the last lane of d entering lane 0.
  static inline V shiftIn(V d, V v) { return _mm_or_si128(_mm_slli_si128(v, 2), _mm_srli_si128(d, 14)); }
  // The horizontal gap entering each lane's first column from the gap
  // vF leaving each lane: the largest of the lanes below less d (ext for
  // the columns of one lane) for each lane between, in log2(W) steps.
  struct Carry {
    V low, c1, c2, c4;
  };
  static inline Carry carrySetUp(long d) {
    Carry c;
    c.low = set1(kLow);
    c.c1 = set1(d > kHigh ? kHigh : static_cast<int>(d));
    c.c2 = set1(2 * d > kHigh ? kHigh : static_cast<int>(2 * d));
    c.c4 = set1(4 * d > kHigh ? kHigh : static_cast<int>(4 * d));
    return c;
  }
  static inline V carry(const Carry& c, V vF) {
    V y = shiftIn(c.low, vF);
    y = max(y, subs(_mm_or_si128(_mm_slli_si128(y, 2), _mm_srli_si128(c.low, 14)), c.c1));
    y = max(y, subs(_mm_or_si128(_mm_slli_si128(y, 4), _mm_srli_si128(c.low, 12)), c.c2));
    return max(y, subs(_mm_or_si128(_mm_slli_si128(y, 8), _mm_srli_si128(c.low, 8)), c.c4));
  }
  static inline int hmax(V v) {
    alignas(16) int16_t o[8];
    _mm_store_si128(reinterpret_cast<V*>(o), v);
    int m = o[0];
    for (int k = 1; k < 8; k++) m = o[k] > m ? o[k] : m;
    return m;
  }
};

#define LANES_TARGET
#include "engine/sequence/align/profscan16.inc"
#undef LANES_TARGET

}  // namespace sse2

namespace avx2 {

#define OPS_INLINE __attribute__((target("avx2"), always_inline)) static inline

struct Ops {
  typedef __m256i V;
  enum { W = 16 };
  OPS_INLINE V set1(int x) { return _mm256_set1_epi16(static_cast<int16_t>(x)); }
  OPS_INLINE V load(const V* p) { return _mm256_load_si256(p); }
  OPS_INLINE void store(V* p, V v) { _mm256_store_si256(p, v); }
  OPS_INLINE V adds(V a, V b) { return _mm256_adds_epi16(a, b); }
  OPS_INLINE V subs(V a, V b) { return _mm256_subs_epi16(a, b); }
  OPS_INLINE V max(V a, V b) { return _mm256_max_epi16(a, b); }
  OPS_INLINE V min(V a, V b) { return _mm256_min_epi16(a, b); }
  OPS_INLINE V gt(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
  OPS_INLINE bool any(V m) { return _mm256_movemask_epi8(m) != 0; }
  // The lanes of v moved up by one, the last lane of d entering lane 0:
  // the upper half of d below the lower half of v, then a byte shift
  // within each half.
  OPS_INLINE V shiftIn(V d, V v) { return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(d, v, 0x21), 14); }
  // The horizontal gap entering each lane's first column from the gap
  // vF leaving each lane: the largest of the lanes below less d (ext for
  // the columns of one lane) for each lane between. Within each half of
  // the register in three steps of in-half shifts; then the upper half
  // takes the lower half's last lane, inclusive of its own gap, less d
  // for each lane above the seam: one move across the halves.
  struct Carry {
    V low, c1, c2, c4, seam;
  };
  OPS_INLINE Carry carrySetUp(long d) {
    Carry c;
    c.low = set1(kLow);
    c.c1 = set1(d > kHigh ? kHigh : static_cast<int>(d));
    c.c2 = set1(2 * d > kHigh ? kHigh : static_cast<int>(2 * d));
    c.c4 = set1(4 * d > kHigh ? kHigh : static_cast<int>(4 * d));
    alignas(32) int16_t s[16] = {};
    for (int m = 0; m < 8; m++) s[8 + m] = static_cast<int16_t>(m * d > kHigh ? kHigh : m * d);
    c.seam = _mm256_load_si256(reinterpret_cast<const V*>(s));
    return c;
  }
  OPS_INLINE V carry(const Carry& c, V vF) {
    V y = _mm256_alignr_epi8(vF, c.low, 14);
    y = max(y, subs(_mm256_alignr_epi8(y, c.low, 14), c.c1));
    y = max(y, subs(_mm256_alignr_epi8(y, c.low, 12), c.c2));
    y = max(y, subs(_mm256_alignr_epi8(y, c.low, 8), c.c4));
    const V z = max(vF, subs(y, c.c1));
    // The lower half's last lane in every lane of the upper half.
    const V t = _mm256_shuffle_epi8(_mm256_permute2x128_si256(z, c.low, 0x02), _mm256_set1_epi16(0x0F0E));
    return max(y, subs(t, c.seam));
  }
  OPS_INLINE int hmax(V v) {
    alignas(32) int16_t o[16];
    _mm256_store_si256(reinterpret_cast<V*>(o), v);
    int m = o[0];
    for (int k = 1; k < 16; k++) m = o[k] > m ? o[k] : m;
    return m;
  }
};

#undef OPS_INLINE

#define LANES_TARGET __attribute__((target("avx2")))
#include "engine/sequence/align/profscan16.inc"
#undef LANES_TARGET

}  // namespace avx2

#endif

int best(Query& q, const unsigned char* a, int li, int* out) {
#ifdef PROFSCAN16_LANES
  if (!q.ok || li < 1) return 0;
  return q.lanes == 16 ? avx2::run(q, a, li, out) : sse2::run(q, a, li, out);
#else
  (void)q, (void)a, (void)li, (void)out;
  return 0;
#endif
}

}  // namespace profscan16
