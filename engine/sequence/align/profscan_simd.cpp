// The score-only pass of the scan kernels in vector lanes: the work areas,
// the SSE2 and AVX2 operations the wavefront kernel (profscan_simd.inc)
// is built from, and the choice between them at run time.
#include "engine/sequence/align/profscan_simd.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define PROFSCAN_LANES 1
#endif

namespace profscan_simd {

inline float mx(float a, float b) { return a > b ? a : b; }

// The work areas, kept from call to call: the profile rows the call's
// codes use, padded with minus infinity on both sides so that the skewed strip
// reads past the query's ends; the strip; two bands' rings of last
// vectors (H and two gap states each).
struct Work {
  std::vector<float> rowArea[256], stripArea, ringArea, noneArea;
  float* strip = nullptr;
  float* ring = nullptr;
  float* none = nullptr;  // a row of minus infinity
  int pad = 0, stride = 0;  // floats before a row's scores; of a row
  int used = 0;             // rows copied in this call
  unsigned call = 0;
  unsigned stamp[256] = {};
  float* copy[256] = {};

  // 64-byte aligned start of at least n floats in v.
  static float* aligned(std::vector<float>& v, size_t n) {
    if (v.size() < n + 16) v.assign(n + 16, 0.0f);
    const uintptr_t p = reinterpret_cast<uintptr_t>(v.data());
    return v.data() + ((64 - p % 64) % 64) / sizeof(float);
  }

  void reserve(int lj, int R, int W, int steps, long slots) {
    pad = R;
    stride = (R + lj + R + W + 15) / 16 * 16;
    none = aligned(noneArea, static_cast<size_t>(stride));
    std::fill(none, none + stride, kAlignMinusInf);
    none += pad;
    strip = aligned(stripArea, static_cast<size_t>(steps) * R);
    ring = aligned(ringArea, 6 * static_cast<size_t>(slots));
    used = 0;
    if (++call == 0) {  // the stamps wrapped: forget them all
      std::memset(stamp, 0, sizeof stamp);
      call = 1;
    }
  }

  // The padded copy of the profile row of code a, each in its own area
  // so that a new one moves none of the others.
  const float* row(const profscan::Scan& c, unsigned char a) {
    if (stamp[a] != call) {
      stamp[a] = call;
      float* o = aligned(rowArea[used++], static_cast<size_t>(stride));
      std::fill(o, o + pad, kAlignMinusInf);
      std::memcpy(o + pad, c.pf[a], sizeof(float) * static_cast<size_t>(c.lj));
      std::fill(o + pad + c.lj, o + stride, kAlignMinusInf);
      copy[a] = o + pad;
    }
    return copy[a];
  }
};

Work work;

// 2: AVX2, 1: SSE2, 0: the scalar pass only.
int lanes = -1;

int widest() {
#ifdef PROFSCAN_LANES
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return avx2 ? 2 : 1;
#else
  return 0;
#endif
}

#ifdef PROFSCAN_LANES

namespace sse2 {

#define LANES_TARGET
#define OPS_INLINE __attribute__((always_inline)) static inline

struct Ops {
  typedef __m128 V;
  enum { W = 4 };
  OPS_INLINE V set1(float x) { return _mm_set1_ps(x); }
  OPS_INLINE V zero() { return _mm_setzero_ps(); }  // +0
  OPS_INLINE V iota() { return _mm_setr_ps(0, 1, 2, 3); }
  OPS_INLINE V load(const float* p) { return _mm_load_ps(p); }
  OPS_INLINE V loadu(const float* p) { return _mm_loadu_ps(p); }
  OPS_INLINE void store(float* p, V v) { _mm_store_ps(p, v); }
  OPS_INLINE V add(V a, V b) { return _mm_add_ps(a, b); }
  OPS_INLINE V sub(V a, V b) { return _mm_sub_ps(a, b); }
  OPS_INLINE V mul(V a, V b) { return _mm_mul_ps(a, b); }
  // a > b ? a : b lane by lane, as the scalar pass's maximum.
  OPS_INLINE V max(V a, V b) { return _mm_max_ps(a, b); }
  OPS_INLINE V eq(V a, V b) { return _mm_cmpeq_ps(a, b); }
  OPS_INLINE V ne(V a, V b) { return _mm_cmpneq_ps(a, b); }
  OPS_INLINE V ge(V a, V b) { return _mm_cmpge_ps(a, b); }
  OPS_INLINE V le(V a, V b) { return _mm_cmple_ps(a, b); }
  OPS_INLINE V both(V a, V b) { return _mm_and_ps(a, b); }
  // mask ? b : a
  OPS_INLINE V select(V mask, V a, V b) { return _mm_or_ps(_mm_and_ps(mask, b), _mm_andnot_ps(mask, a)); }
  // The lanes of v moved up by one, the last lane of d entering lane 0.
  OPS_INLINE V shiftin(V v, V d) {
    const V t = _mm_shuffle_ps(d, v, _MM_SHUFFLE(0, 0, 3, 3));
    return _mm_shuffle_ps(t, v, _MM_SHUFFLE(2, 1, 2, 0));
  }
  // x[m], lane q: r[q][base - q + m].
  OPS_INLINE void skew(const float* const* r, int base, V* x) {
    for (int q = 0; q < 4; q++) x[q] = _mm_loadu_ps(r[q] + base - q);
    _MM_TRANSPOSE4_PS(x[0], x[1], x[2], x[3]);
  }
  OPS_INLINE float hmax(V v) {
    alignas(16) float o[4];
    _mm_store_ps(o, v);
    return mx(mx(o[0], o[1]), mx(o[2], o[3]));
  }
};

#undef OPS_INLINE
#include "engine/sequence/align/profscan_simd.inc"
#undef LANES_TARGET

}  // namespace sse2

namespace avx2 {

#define LANES_TARGET __attribute__((target("avx2")))
#define OPS_INLINE __attribute__((target("avx2"), always_inline)) static inline

struct Ops {
  typedef __m256 V;
  enum { W = 8 };
  OPS_INLINE V set1(float x) { return _mm256_set1_ps(x); }
  OPS_INLINE V zero() { return _mm256_setzero_ps(); }  // +0
  OPS_INLINE V iota() { return _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7); }
  OPS_INLINE V load(const float* p) { return _mm256_load_ps(p); }
  OPS_INLINE V loadu(const float* p) { return _mm256_loadu_ps(p); }
  OPS_INLINE void store(float* p, V v) { _mm256_store_ps(p, v); }
  OPS_INLINE V add(V a, V b) { return _mm256_add_ps(a, b); }
  OPS_INLINE V sub(V a, V b) { return _mm256_sub_ps(a, b); }
  OPS_INLINE V mul(V a, V b) { return _mm256_mul_ps(a, b); }
  // a > b ? a : b lane by lane, as the scalar pass's maximum.
  OPS_INLINE V max(V a, V b) { return _mm256_max_ps(a, b); }
  OPS_INLINE V eq(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
  OPS_INLINE V ne(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
  OPS_INLINE V ge(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
  OPS_INLINE V le(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
  OPS_INLINE V both(V a, V b) { return _mm256_and_ps(a, b); }
  // mask ? b : a
  OPS_INLINE V select(V mask, V a, V b) { return _mm256_blendv_ps(a, b, mask); }
  // The lanes of v moved up by one, the last lane of d entering lane 0:
  // the upper half of d below the lower half of v, then a byte shift
  // within each half.
  OPS_INLINE V shiftin(V v, V d) {
    const __m256 t = _mm256_permute2f128_ps(d, v, 0x21);
    return _mm256_castsi256_ps(_mm256_alignr_epi8(_mm256_castps_si256(v), _mm256_castps_si256(t), 12));
  }
  // x[m], lane q: r[q][base - q + m]. Rows q and q + 4 share a vector
  // (lower and upper half), then a 4 x 4 transpose within the halves.
  OPS_INLINE void skew(const float* const* r, int base, V* x) {
    for (int half = 0; half < 8; half += 4) {
      V y[4];
      for (int q = 0; q < 4; q++)
        y[q] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(r[q] + base + half - q)),
                                    _mm_loadu_ps(r[q + 4] + base + half - q - 4), 1);
      const V t0 = _mm256_unpacklo_ps(y[0], y[1]), t1 = _mm256_unpackhi_ps(y[0], y[1]);
      const V t2 = _mm256_unpacklo_ps(y[2], y[3]), t3 = _mm256_unpackhi_ps(y[2], y[3]);
      x[half] = _mm256_shuffle_ps(t0, t2, 0x44), x[half + 1] = _mm256_shuffle_ps(t0, t2, 0xEE);
      x[half + 2] = _mm256_shuffle_ps(t1, t3, 0x44), x[half + 3] = _mm256_shuffle_ps(t1, t3, 0xEE);
    }
  }
  OPS_INLINE float hmax(V v) {
    alignas(32) float o[8];
    _mm256_store_ps(o, v);
    float m = o[0];
    for (int k = 1; k < 8; k++) m = mx(m, o[k]);
    return m;
  }
};

#undef OPS_INLINE
#include "engine/sequence/align/profscan_simd.inc"
#undef LANES_TARGET

}  // namespace avx2

#endif

int firstPass(const profscan::Choice& k, const profscan::Scan& c, float* best) {
#ifdef PROFSCAN_LANES
  if (lanes < 0) lanes = widest();
  // Fewer rows than half a band leave most lanes idle: the scalar pass
  // is quicker there.
  if (lanes == 0 || c.li - 1 < 8 || c.lj < 2) return 0;
  const float b = lanes == 2 ? avx2::score<2>(k, c, work) : sse2::score<4>(k, c, work);
  // Unfloored methods: a best of 0 may be +0 or -0, and a NaN may have
  // been passed over, by the scalar pass's order; it decides.
  if (!k.local && !(b != 0)) return 0;
  *best = b;
  return 1;
#else
  (void)k, (void)c, (void)best;
  return 0;
#endif
}

int useLanes(int set) {
  if (lanes < 0) lanes = widest();
  const int was = lanes;
  if (set >= 0) lanes = set > widest() ? widest() : set;
  return was;
}

}  // namespace profscan_simd
