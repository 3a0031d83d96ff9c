// The 8-bit striped stage of the database search's filter: the query
// profile rounded up to integer units, biased into unsigned bytes and
// striped once per query, the sweep over a database entry in SSE2 and
// AVX2 lanes chosen at run time, and the float bound of the lanes' best.
#include "engine/sequence/align/profscan8.h"

#include "engine/sequence/align/profscan16.h"

#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define PROFSCAN8_LANES 1
#endif

namespace profscan8 {

const int kHigh = 255;
// The largest unit score or cost the unit is chosen for, and the most a
// score is lowered by: lower ones are raised to it, which only loosens
// the bound. Sums reach the limit at a few dozen score units; an entry
// past it goes on to the 16-bit stage.
const double kTopUnits = 32;
const int kBiasCap = 64;

int widest() {
#ifdef PROFSCAN8_LANES
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return avx2 ? 32 : 16;
#else
  return 0;
#endif
}

// 32-byte aligned start of n values in v.
uint8_t* aligned(std::vector<uint8_t>& v, size_t n) {
  if (v.size() < n + 32) v.assign(n + 32, 0);
  const uintptr_t p = reinterpret_cast<uintptr_t>(v.data());
  return v.data() + (32 - p % 32) % 32;
}

int prepare(Query* q, const float* const* profile, int codes, int lj, float open, float ext, int lanes) {
  q->ok = 0;
  const int w = widest();
  if (w == 0 || lj < 1 || codes < 1) return 0;
  q->lanes = lanes == 0 || lanes > w ? w : lanes;
  if (q->lanes != 32 && q->lanes != 16) return 0;
  // The horizontal gap is carried on from the cells without it, which
  // needs the costs' order kept through the rounding.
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
  const double fo = std::floor(open * unit), fe = std::floor(ext * unit);
  // An extension of no units would let gaps run for free: the bound
  // would settle little.
  if (ext > 0 && fe < 1) return 0;
  q->unit = unit;
  q->fopen = open, q->fext = ext;
  q->open = static_cast<uint8_t>(fo);
  q->ext = static_cast<uint8_t>(fe);
  // The bias: the lowest score of the query's columns, at most kBiasCap
  // below 0.
  int low = 0;
  for (int c = 0; c < codes; c++)
    for (int j = 0; j < lj; j++) {
      const double v = std::ceil(static_cast<double>(profile[c][j]) * unit);
      if (v < low) low = v < -kBiasCap ? -kBiasCap : static_cast<int>(v);
    }
  q->bias = static_cast<uint8_t>(-low);
  q->codes = codes;
  q->lj = lj;
  const int W = q->lanes;
  const int segs = (lj + W - 1) / W;
  q->segs = segs;
  q->profile = aligned(q->profileArea, static_cast<size_t>(codes) * segs * W);
  q->rows = aligned(q->rowArea, 2 * static_cast<size_t>(segs) * W);
  int most = 0;
  for (int c = 0; c < codes; c++) {
    uint8_t* o = q->profile + static_cast<long>(c) * segs * W;
    for (int k = 0; k < segs; k++)
      for (int l = 0; l < W; l++) {
        const int j = l * segs + k;
        // Columns past the query's end score the least: their cells feed
        // no column of the query.
        int u = 0;
        if (j < lj) {
          const double v = std::ceil(static_cast<double>(profile[c][j]) * unit);
          u = v < low ? 0 : static_cast<int>(v) - low;
        }
        o[k * W + l] = static_cast<uint8_t>(u);
        if (u > most) most = u;
      }
  }
  q->most = most;
  q->ok = 1;
  return 1;
}

// Each of the at most li + lj float sums of the best path rounds by at
// most a relative 2^-24 of a value between 0 and that best, as in the
// 16-bit stage.
float upper(const Query& q, int b, int li, int lj) { return profscan16::upperOfUnits(q.unit, b, li, lj); }

#ifdef PROFSCAN8_LANES

namespace sse2 {

struct Ops {
  typedef __m128i V;
  enum { W = 16 };
  static inline V set1(int x) { return _mm_set1_epi8(static_cast<char>(x)); }
  static inline V load(const V* p) { return _mm_load_si128(p); }
  static inline void store(V* p, V v) { _mm_store_si128(p, v); }
  static inline V adds(V a, V b) { return _mm_adds_epu8(a, b); }
  static inline V subs(V a, V b) { return _mm_subs_epu8(a, b); }
  static inline V max(V a, V b) { return _mm_max_epu8(a, b); }
  // Whether some lane of v is above 0.
  static inline bool any(V v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0xFFFF; }
  // The lanes of v moved up by one, the last lane of d entering lane 0.
  static inline V shiftIn(V d, V v) { return _mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(d, 15)); }
  // The horizontal gap entering each lane's first column from the gap
  // vF leaving each lane: the largest of the lanes below less d (ext for
  // the columns of one lane) for each lane between, in log2(W) steps.
  struct Carry {
    V c1, c2, c4, c8;
  };
  static inline Carry carrySetUp(long d) {
    Carry c;
    c.c1 = set1(d > kHigh ? kHigh : static_cast<int>(d));
    c.c2 = set1(2 * d > kHigh ? kHigh : static_cast<int>(2 * d));
    c.c4 = set1(4 * d > kHigh ? kHigh : static_cast<int>(4 * d));
    c.c8 = set1(8 * d > kHigh ? kHigh : static_cast<int>(8 * d));
    return c;
  }
  static inline V carry(const Carry& c, V vF) {
    V y = _mm_slli_si128(vF, 1);
    y = max(y, subs(_mm_slli_si128(y, 1), c.c1));
    y = max(y, subs(_mm_slli_si128(y, 2), c.c2));
    y = max(y, subs(_mm_slli_si128(y, 4), c.c4));
    return max(y, subs(_mm_slli_si128(y, 8), c.c8));
  }
  static inline int hmax(V v) {
    alignas(16) uint8_t o[16];
    _mm_store_si128(reinterpret_cast<V*>(o), v);
    int m = o[0];
    for (int k = 1; k < 16; k++) m = o[k] > m ? o[k] : m;
    return m;
  }
};

#define LANES_TARGET
#include "engine/sequence/align/profscan8.inc"
#undef LANES_TARGET

}  // namespace sse2

namespace avx2 {

#define OPS_INLINE __attribute__((target("avx2"), always_inline)) static inline

struct Ops {
  typedef __m256i V;
  enum { W = 32 };
  OPS_INLINE V set1(int x) { return _mm256_set1_epi8(static_cast<char>(x)); }
  OPS_INLINE V load(const V* p) { return _mm256_load_si256(p); }
  OPS_INLINE void store(V* p, V v) { _mm256_store_si256(p, v); }
  OPS_INLINE V adds(V a, V b) { return _mm256_adds_epu8(a, b); }
  OPS_INLINE V subs(V a, V b) { return _mm256_subs_epu8(a, b); }
  OPS_INLINE V max(V a, V b) { return _mm256_max_epu8(a, b); }
  // Whether some lane of v is above 0.
  OPS_INLINE bool any(V v) { return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())) != -1; }
  // The lanes of v moved up by one, the last lane of d entering lane 0:
  // the upper half of d below the lower half of v, then a byte shift
  // within each half.
  OPS_INLINE V shiftIn(V d, V v) { return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(d, v, 0x21), 15); }
  // The horizontal gap entering each lane's first column from the gap
  // vF leaving each lane: the largest of the lanes below less d (ext for
  // the columns of one lane) for each lane between. Within each half of
  // the register in four steps of in-half shifts; then the upper half
  // takes the lower half's last lane, inclusive of its own gap, less d
  // for each lane above the seam: one move across the halves.
  struct Carry {
    V c1, c2, c4, c8, seam;
  };
  OPS_INLINE Carry carrySetUp(long d) {
    Carry c;
    c.c1 = set1(d > kHigh ? kHigh : static_cast<int>(d));
    c.c2 = set1(2 * d > kHigh ? kHigh : static_cast<int>(2 * d));
    c.c4 = set1(4 * d > kHigh ? kHigh : static_cast<int>(4 * d));
    c.c8 = set1(8 * d > kHigh ? kHigh : static_cast<int>(8 * d));
    alignas(32) uint8_t s[32] = {};
    for (int m = 0; m < 16; m++) s[16 + m] = static_cast<uint8_t>(m * d > kHigh ? kHigh : m * d);
    c.seam = _mm256_load_si256(reinterpret_cast<const V*>(s));
    return c;
  }
  OPS_INLINE V carry(const Carry& c, V vF) {
    V y = _mm256_slli_si256(vF, 1);
    y = max(y, subs(_mm256_slli_si256(y, 1), c.c1));
    y = max(y, subs(_mm256_slli_si256(y, 2), c.c2));
    y = max(y, subs(_mm256_slli_si256(y, 4), c.c4));
    y = max(y, subs(_mm256_slli_si256(y, 8), c.c8));
    const V z = max(vF, subs(y, c.c1));
    // The lower half's last lane in every lane of the upper half; 0 in
    // the lower half.
    const V t = _mm256_shuffle_epi8(_mm256_permute2x128_si256(z, z, 0x08), _mm256_set1_epi8(15));
    return max(y, subs(t, c.seam));
  }
  OPS_INLINE int hmax(V v) {
    const __m128i m = _mm_max_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    alignas(16) uint8_t o[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(o), m);
    int r = o[0];
    for (int k = 1; k < 16; k++) r = o[k] > r ? o[k] : r;
    return r;
  }
};

#undef OPS_INLINE

#define LANES_TARGET __attribute__((target("avx2")))
#include "engine/sequence/align/profscan8.inc"
#undef LANES_TARGET

}  // namespace avx2

#endif

int best(Query& q, const unsigned char* a, int li, int* out) {
#ifdef PROFSCAN8_LANES
  if (!q.ok || li < 1) return 0;
  return q.lanes == 32 ? avx2::run(q, a, li, out) : sse2::run(q, a, li, out);
#else
  (void)q, (void)a, (void)li, (void)out;
  return 0;
#endif
}

}  // namespace profscan8
