// KivRegex start-position finders: byte sets as runs of members or nibble
// tables, pairs by nibble tables, literals by a pair of neighbouring bytes,
// each in AVX2, SSE2 and plain code.
#include "base/io/kivregex_scan.h"

#include <cstdint>  // for uintptr_t
#include <cstring>  // for memchr, memcmp

#include "base/io/kivregex.h"  // for CharSet

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define VKB_REGEX_X86 1
#include <immintrin.h>
#else
#define VKB_REGEX_X86 0
#endif

namespace {

int scanLevelCap = 2;

int scanLevelOfMachine() {
#if VKB_REGEX_X86
  static const int level = (__builtin_cpu_init(), __builtin_cpu_supports("avx2")) ? 2 : 1;
  return level;
#else
  return 0;
#endif
}

// How common a byte is in text, higher for more common: letters by their
// English frequency, then digits and the usual punctuation; other bytes rare.
int scanByteFrequency(unsigned char c) {
  static const char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz";
  if (c == ' ') return 100;
  if (c >= 'a' && c <= 'z') return 80 - 2 * int(std::strchr(kLetters, c) - kLetters);
  if (c >= 'A' && c <= 'Z') return 30 - int(std::strchr(kLetters, c + 32) - kLetters) / 2;
  if (c >= '0' && c <= '9') return 40;
  if (c == ',' || c == '.' || c == '-' || c == '\n' || c == '\t') return 35;
  if (c > ' ' && c < 127) return 10;
  return 5;
}

// Bytes at most this common gate the literal finder's steps.
constexpr int kGateFrequency = 10;

int scanLowestBit(unsigned int mask) { return __builtin_ctz(mask); }

}  // namespace

int regexScanLevel() {
  int m = scanLevelOfMachine();
  return m < scanLevelCap ? m : scanLevelCap;
}

void limitRegexScanLevel(int most) { scanLevelCap = most; }

// ---- The vector loops ---------------------------------------------------

// The loops of both finders over whole vectors; each returns where it
// stopped (the first hit, or the first position that no whole vector
// covers) and leaves the rest to the plain loops.
struct RegexScanKernels {
#if VKB_REGEX_X86
  // Byte c in every lane, made from a 32-bit word: a byte broadcast spills
  // the byte to the stack and reads it back wider, which stalls the
  // store's forwarding on every search.
  static __m128i splat16(unsigned char c) {
    return _mm_set1_epi32(static_cast<int>(0x01010101u * c));
  }

  template <int R>
  static const char* rangesSse2(const RegexByteFinder& f, const char* q, const char* end) {
    __m128i lo[R], span[R];
    for (int i = 0; i < R; ++i) {
      lo[i] = splat16(f.lo_[i]);
      span[i] = splat16(f.span_[i]);
    }
    for (; end - q >= 16; q += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      __m128i hit = _mm_setzero_si128();
      for (int i = 0; i < R; ++i) {
        __m128i d = _mm_sub_epi8(v, lo[i]);  // members of run i: d <= span, unsigned
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_min_epu8(d, span[i]), d));
      }
      unsigned int mask = static_cast<unsigned int>(_mm_movemask_epi8(hit));
      if (mask) return q + scanLowestBit(mask);
    }
    return q;
  }

  template <int R>
  __attribute__((target("avx2"))) static const char* rangesAvx2(const RegexByteFinder& f,
                                                                  const char* q,
                                                                  const char* end) {
    __m256i lo[R], span[R];
    for (int i = 0; i < R; ++i) {
      lo[i] = _mm256_set1_epi8(static_cast<char>(f.lo_[i]));
      span[i] = _mm256_set1_epi8(static_cast<char>(f.span_[i]));
    }
    for (; end - q >= 32; q += 32) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      __m256i hit = _mm256_setzero_si256();
      for (int i = 0; i < R; ++i) {
        __m256i d = _mm256_sub_epi8(v, lo[i]);
        hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(_mm256_min_epu8(d, span[i]), d));
      }
      unsigned int mask = static_cast<unsigned int>(_mm256_movemask_epi8(hit));
      if (mask) return q + scanLowestBit(mask);
    }
    return q;
  }

  // Both bytes members: the range tests of three runs (padded) each.
  static __m128i inRunsSse2(__m128i v, const unsigned char* lo, const unsigned char* span) {
    __m128i hit = _mm_setzero_si128();
    for (int i = 0; i < RegexByteFinder::kMaxRanges; ++i) {
      __m128i d = _mm_sub_epi8(v, splat16(lo[i]));
      __m128i s = splat16(span[i]);
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_min_epu8(d, s), d));
    }
    return hit;
  }

  static const char* pairsSse2(const RegexByteFinder& f, const char* q, const char* end) {
    for (; end - q >= 17; q += 16) {
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
      __m128i hit = _mm_and_si128(inRunsSse2(a, f.lo_, f.span_),
                                  inRunsSse2(b, f.nextLo_, f.nextSpan_));
      unsigned int mask = static_cast<unsigned int>(_mm_movemask_epi8(hit));
      if (mask) return q + scanLowestBit(mask);
    }
    return q;
  }

  // The pairs that byte k of a pair equals at v: the bits its low and its
  // high nibble pick.
  __attribute__((target("avx2"))) static __m256i pairBits(__m256i v, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(15);
    __m256i l = _mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble));
    __m256i h = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
    return _mm256_and_si256(l, h);
  }

  __attribute__((target("avx2"))) static __m256i nibbleTable(const unsigned char* t) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
  }

  // The positions among the 32 from q where both bytes of one pair stand.
  __attribute__((target("avx2"))) static unsigned int pairMask(const char* q, __m256i low0,
                                                                __m256i high0, __m256i low1,
                                                                __m256i high1) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
    __m256i both = _mm256_and_si256(pairBits(a, low0, high0), pairBits(b, low1, high1));
    return ~static_cast<unsigned int>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(both, _mm256_setzero_si256())));
  }

  // The first pair from q, or null with q moved to the first position that
  // no whole vector covers. Two vectors a step, so the loop's branch is
  // taken once per 64 bytes.
  __attribute__((target("avx2"))) static const char* pairsNibbleAvx2(const RegexByteFinder& f,
                                                                       const char*& q,
                                                                       const char* end) {
    const __m256i low0 = nibbleTable(f.pairLow_[0]), high0 = nibbleTable(f.pairHigh_[0]);
    const __m256i low1 = nibbleTable(f.pairLow_[1]), high1 = nibbleTable(f.pairHigh_[1]);
    for (; end - q >= 65; q += 64) {
      unsigned int lo = pairMask(q, low0, high0, low1, high1);
      unsigned int hi = pairMask(q + 32, low0, high0, low1, high1);
      if (lo | hi) {
        unsigned long long both = lo | static_cast<unsigned long long>(hi) << 32;
        return q + __builtin_ctzll(both);
      }
    }
    for (; end - q >= 33; q += 32) {
      unsigned int m = pairMask(q, low0, high0, low1, high1);
      if (m) return q + scanLowestBit(m);
    }
    return nullptr;
  }

  // Any set: the low nibble picks a byte of high-nibble bits from one of two
  // tables (pshufb gives 0 for bytes with the top bit set, hence the xor),
  // the high nibble picks the bit.
  __attribute__((target("avx2"))) static const char* tableAvx2(const RegexByteFinder& f,
                                                                 const char* q,
                                                                 const char* end) {
    const __m256i low = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.low_)));
    const __m256i high = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.high_)));
    const __m256i bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64,
                                          -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32,
                                          64, -128);
    const __m256i top = _mm256_set1_epi8(-128);
    const __m256i seven = _mm256_set1_epi8(7);
    for (; end - q >= 32; q += 32) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      __m256i t = _mm256_or_si256(_mm256_shuffle_epi8(low, v),
                                  _mm256_shuffle_epi8(high, _mm256_xor_si256(v, top)));
      __m256i h = _mm256_and_si256(_mm256_srli_epi16(v, 4), seven);
      __m256i in = _mm256_and_si256(t, _mm256_shuffle_epi8(bits, h));
      unsigned int miss = static_cast<unsigned int>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi8(in, _mm256_setzero_si256())));
      if (miss != 0xFFFFFFFFu) return q + scanLowestBit(~miss);
    }
    return q;
  }

  // The pairs at the 16 starts from q, from unaligned loads.
  static unsigned int literalHitsSse2(const char* q, long offA, long offB, __m128i a, __m128i b) {
    __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + offA));
    __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + offB));
    return static_cast<unsigned int>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(va, a), _mm_cmpeq_epi8(vb, b))));
  }

  static __m128i alignedAt16(const char* x) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(x));
  }

  static __m128i unalignedAt16(const char* x) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
  }

  // The 64 bits of four 16-byte hit vectors, the first lowest.
  static unsigned long long maskOf4(__m128i h0, __m128i h1, __m128i h2, __m128i h3) {
    return static_cast<unsigned long long>(static_cast<unsigned int>(_mm_movemask_epi8(h0))) |
           static_cast<unsigned long long>(static_cast<unsigned int>(_mm_movemask_epi8(h1))) << 16 |
           static_cast<unsigned long long>(static_cast<unsigned int>(_mm_movemask_epi8(h2))) << 32 |
           static_cast<unsigned long long>(static_cast<unsigned int>(_mm_movemask_epi8(h3))) << 48;
  }

  // Four vectors a step from x (q + offA, aligned), as literalStepsAvx2 at
  // half the width: with a gate, a step whose vectors lack the gate byte
  // is passed over after its compares alone. SSE2 has no shift across two
  // vectors: the second bytes come from unaligned loads one byte on.
  static constexpr int kGateMisses = 8;
  template <int Gate>
  static bool literalStepsSse2(const char*& q, const char* end, long offA, __m128i a, __m128i b,
                               unsigned long long& mask, int& misses) {
    for (; end - q >= 65 + offA; q += 64) {  // the last load ends at x + 65
      const char* x = q + offA;
      __m128i e0, e1, e2, e3, f0, f1, f2, f3;
      if (Gate == 1) {
        e0 = _mm_cmpeq_epi8(alignedAt16(x), a);
        e1 = _mm_cmpeq_epi8(alignedAt16(x + 16), a);
        e2 = _mm_cmpeq_epi8(alignedAt16(x + 32), a);
        e3 = _mm_cmpeq_epi8(alignedAt16(x + 48), a);
        __m128i g = _mm_or_si128(_mm_or_si128(e0, e1), _mm_or_si128(e2, e3));
        if (!_mm_movemask_epi8(g)) continue;
        f0 = _mm_cmpeq_epi8(unalignedAt16(x + 1), b);
        f1 = _mm_cmpeq_epi8(unalignedAt16(x + 17), b);
        f2 = _mm_cmpeq_epi8(unalignedAt16(x + 33), b);
        f3 = _mm_cmpeq_epi8(unalignedAt16(x + 49), b);
      } else {
        f0 = _mm_cmpeq_epi8(unalignedAt16(x + 1), b);
        f1 = _mm_cmpeq_epi8(unalignedAt16(x + 17), b);
        f2 = _mm_cmpeq_epi8(unalignedAt16(x + 33), b);
        f3 = _mm_cmpeq_epi8(unalignedAt16(x + 49), b);
        if (Gate == 2) {
          __m128i g = _mm_or_si128(_mm_or_si128(f0, f1), _mm_or_si128(f2, f3));
          if (!_mm_movemask_epi8(g)) continue;
        }
        e0 = _mm_cmpeq_epi8(alignedAt16(x), a);
        e1 = _mm_cmpeq_epi8(alignedAt16(x + 16), a);
        e2 = _mm_cmpeq_epi8(alignedAt16(x + 32), a);
        e3 = _mm_cmpeq_epi8(alignedAt16(x + 48), a);
      }
      mask = maskOf4(_mm_and_si128(e0, f0), _mm_and_si128(e1, f1), _mm_and_si128(e2, f2),
                     _mm_and_si128(e3, f3));
      if (mask) return true;
      if (Gate && ++misses > kGateMisses) return false;
    }
    return false;
  }

  // The literal's candidates: from the returned position, the bits of mask
  // (width bytes of them); mask 0 when the returned position is the first
  // start that no whole vector covers. end is the end of the text. One
  // vector from unaligned loads, then four a step from where the first
  // byte's loads are aligned, then one at a time where they hit or the
  // text ends.
  template <int Gate>
  static const char* literalSse2(const RegexLiteralFinder& f, const char* q, const char* end,
                                 unsigned long long& mask, int& width) {
    const __m128i a = splat16(f.a_), b = splat16(f.b_);
    const long offA = f.offA_, offB = f.offB_;  // offB is offA + 1
    width = 16;
    mask = 0;
    if (end - q < 16 + offB) return q;
    mask = literalHitsSse2(q, offA, offB, a, b);
    if (mask) return q;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(q + offA) + 16) & ~uintptr_t(15);
    q += aligned - reinterpret_cast<uintptr_t>(q + offA);  // at most 16 on
    width = 64;
    int misses = 0;
    if (literalStepsSse2<Gate>(q, end, offA, a, b, mask, misses)) return q;
    if (Gate && literalStepsSse2<0>(q, end, offA, a, b, mask, misses)) return q;
    width = 16;
    for (; end - q >= 16 + offB; q += 16) {
      mask = literalHitsSse2(q, offA, offB, a, b);
      if (mask) return q;
    }
    mask = 0;
    return q;
  }

  __attribute__((target("avx2"))) static __m256i literalHits(const char* q, long offA, long offB,
                                                             __m256i a, __m256i b) {
    __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + offA));
    __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + offB));
    return _mm256_and_si256(_mm256_cmpeq_epi8(va, a), _mm256_cmpeq_epi8(vb, b));
  }

  __attribute__((target("avx2"))) static unsigned int literalMask(__m256i hits) {
    return static_cast<unsigned int>(_mm256_movemask_epi8(hits));
  }

  // The 32 bytes from x + 1, from the vectors at x and x + 32.
  __attribute__((target("avx2"))) static __m256i shiftedBy1(__m256i v, __m256i next) {
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, next, 0x21), v, 1);
  }

  // The pairs at the 32 positions from x (aligned), the second bytes taken
  // from the vectors at x and x + 32 shifted by one byte.
  __attribute__((target("avx2"))) static __m256i pairHits(__m256i v, __m256i next, __m256i a,
                                                          __m256i b) {
    return _mm256_and_si256(_mm256_cmpeq_epi8(v, a), _mm256_cmpeq_epi8(shiftedBy1(v, next), b));
  }

  __attribute__((target("avx2"))) static __m256i alignedAt(const char* x) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(x));
  }

  // Four aligned vectors a step from x (q + offA): whether a pair starts in
  // them, with mask and q set as literalAvx2 returns them. With a gate (1:
  // the first byte of the pair, 2: the second), a step whose vectors lack
  // that byte is passed over after its compares alone; a rare gate byte
  // makes most steps cost half. misses counts the steps the gate let
  // through that held no pair: past kGateMisses the byte is not rare in
  // this text, and the gate is dropped (the caller goes on ungated).
  template <int Gate>
  __attribute__((target("avx2"))) static bool literalStepsAvx2(const char*& q, const char* end,
                                                               long offA, __m256i a, __m256i b,
                                                               unsigned long long& mask,
                                                               int& misses) {
    for (; end - q >= 160 + offA; q += 128) {
      const char* x = q + offA;
      __m256i v0 = alignedAt(x), v1 = alignedAt(x + 32), v2 = alignedAt(x + 64);
      __m256i v3 = alignedAt(x + 96), v4 = alignedAt(x + 128);
      __m256i h0, h1, h2, h3;
      if (Gate == 1) {
        __m256i e0 = _mm256_cmpeq_epi8(v0, a), e1 = _mm256_cmpeq_epi8(v1, a);
        __m256i e2 = _mm256_cmpeq_epi8(v2, a), e3 = _mm256_cmpeq_epi8(v3, a);
        __m256i g = _mm256_or_si256(_mm256_or_si256(e0, e1), _mm256_or_si256(e2, e3));
        if (_mm256_testz_si256(g, g)) continue;
        h0 = _mm256_and_si256(e0, _mm256_cmpeq_epi8(shiftedBy1(v0, v1), b));
        h1 = _mm256_and_si256(e1, _mm256_cmpeq_epi8(shiftedBy1(v1, v2), b));
        h2 = _mm256_and_si256(e2, _mm256_cmpeq_epi8(shiftedBy1(v2, v3), b));
        h3 = _mm256_and_si256(e3, _mm256_cmpeq_epi8(shiftedBy1(v3, v4), b));
      } else {
        if (Gate == 2) {  // second bytes at x + 1 to x + 128
          __m256i g = _mm256_or_si256(
              _mm256_or_si256(_mm256_cmpeq_epi8(v0, b), _mm256_cmpeq_epi8(v1, b)),
              _mm256_or_si256(_mm256_cmpeq_epi8(v2, b), _mm256_cmpeq_epi8(v3, b)));
          g = _mm256_or_si256(g, _mm256_cmpeq_epi8(v4, b));
          if (_mm256_testz_si256(g, g)) continue;
        }
        h0 = pairHits(v0, v1, a, b);
        h1 = pairHits(v1, v2, a, b);
        h2 = pairHits(v2, v3, a, b);
        h3 = pairHits(v3, v4, a, b);
      }
      __m256i any = _mm256_or_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h2, h3));
      if (!_mm256_testz_si256(any, any)) {
        // The first half with a hit, chosen without a branch (either half
        // is as likely).
        unsigned long long low =
            literalMask(h0) | static_cast<unsigned long long>(literalMask(h1)) << 32;
        unsigned long long high =
            literalMask(h2) | static_cast<unsigned long long>(literalMask(h3)) << 32;
        q += low ? 0 : 64;
        mask = low ? low : high;
        return true;
      }
      if (Gate && ++misses > kGateMisses) return false;
    }
    return false;
  }

  // One vector from unaligned loads, then four a step from where the first
  // byte's loads are aligned, each vector also giving the second bytes of
  // the one before (no unaligned load that crosses a cache line); then two
  // from unaligned loads, then one, where they hit or the text ends.
  template <int Gate>
  __attribute__((target("avx2"))) static const char* literalAvx2(const RegexLiteralFinder& f,
                                                                   const char* q,
                                                                   const char* end,
                                                                   unsigned long long& mask,
                                                                   int& width) {
    const __m256i a = _mm256_set1_epi32(static_cast<int>(0x01010101u * f.a_));
    const __m256i b = _mm256_set1_epi32(static_cast<int>(0x01010101u * f.b_));
    const long offA = f.offA_, offB = f.offB_;  // offB is offA + 1
    width = 32;
    mask = 0;
    if (end - q < 32 + offB) return q;
    mask = literalMask(literalHits(q, offA, offB, a, b));
    if (mask) return q;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(q + offA) + 32) & ~uintptr_t(31);
    q += aligned - reinterpret_cast<uintptr_t>(q + offA);  // at most 32 on
    width = 64;
    int misses = 0;
    if (literalStepsAvx2<Gate>(q, end, offA, a, b, mask, misses)) return q;
    if (Gate && literalStepsAvx2<0>(q, end, offA, a, b, mask, misses)) return q;
    for (; end - q >= 64 + offB; q += 64) {
      __m256i lo = literalHits(q, offA, offB, a, b);
      __m256i hi = literalHits(q + 32, offA, offB, a, b);
      __m256i any = _mm256_or_si256(lo, hi);
      if (!_mm256_testz_si256(any, any)) {
        mask = literalMask(lo) | static_cast<unsigned long long>(literalMask(hi)) << 32;
        return q;
      }
    }
    width = 32;
    if (end - q >= 32 + offB) {
      mask = literalMask(literalHits(q, offA, offB, a, b));
      if (mask) return q;
      q += 32;
    }
    mask = 0;
    return q;
  }
#endif

  // The plain loops: a member, a pair and a literal's occurrence from q on,
  // after the vector loops or in their stead.
  static const char* memberTail(const RegexByteFinder& f, const char* q, const char* end) {
    while (q < end && !f.member_[static_cast<unsigned char>(*q)]) ++q;
    return q;
  }

  static const char* pairTail(const RegexByteFinder& f, const char* q, const char* end) {
    for (; end - q >= 2; ++q) {
      unsigned char a = static_cast<unsigned char>(q[0]), b = static_cast<unsigned char>(q[1]);
      if (f.pairLow_[0][a & 15] & f.pairHigh_[0][a >> 4] & f.pairLow_[1][b & 15] &
          f.pairHigh_[1][b >> 4])
        return q;
    }
    return end;
  }

  static const char* literalTail(const RegexLiteralFinder& f, const char* q, const char* end) {
    for (const char* last = end - f.length_; q <= last; ++q)
      if (static_cast<unsigned char>(q[f.offA_]) == f.a_ &&
          static_cast<unsigned char>(q[f.offB_]) == f.b_ && regexSameBytes(q, f.bytes_, f.length_))
        return q;
    return end;
  }

  // The first candidate of mask (from q) that is an occurrence: end when
  // one lies past the last start, null when none is.
  static const char* literalOf(const RegexLiteralFinder& f, const char* q, unsigned long long mask,
                               const char* end) {
    for (const char* last = end - f.length_; mask; mask &= mask - 1) {
      const char* c = q + __builtin_ctzll(mask);
      if (c > last) return end;
      if (regexSameBytes(c, f.bytes_, f.length_)) return c;
    }
    return nullptr;
  }

  // The searches, one for each mode and width. Dense candidates (each start
  // tried in turn inside a run of members) are found before a vector loop.
  static const char* findOneByte(const RegexByteFinder& f, const char* q, const char* end) {
    if (q >= end) return end;
    const void* hit = std::memchr(q, f.lo_[0], static_cast<size_t>(end - q));
    return hit ? static_cast<const char*>(hit) : end;
  }

  static const char* findMembers(const RegexByteFinder& f, const char* q, const char* end) {
    return q >= end ? end : memberTail(f, q, end);
  }

  static const char* findPairsPlain(const RegexByteFinder& f, const char* q, const char* end) {
    return pairTail(f, q, end);
  }

  static const char* findLiteralPlain(const RegexLiteralFinder& f, const char* q,
                                      const char* end) {
    if (end - q < f.length_) return end;
    return literalTail(f, q, end);
  }

#if VKB_REGEX_X86
  template <int R>
  static const char* findRangesSse2(const RegexByteFinder& f, const char* q, const char* end) {
    if (q >= end) return end;
    if (f.member_[static_cast<unsigned char>(*q)]) return q;
    return memberTail(f, rangesSse2<R>(f, q, end), end);
  }

  template <int R>
  __attribute__((target("avx2"))) static const char* findRangesAvx2(const RegexByteFinder& f,
                                                                      const char* q,
                                                                      const char* end) {
    if (q >= end) return end;
    if (f.member_[static_cast<unsigned char>(*q)]) return q;
    return memberTail(f, rangesAvx2<R>(f, q, end), end);
  }

  __attribute__((target("avx2"))) static const char* findTableAvx2(const RegexByteFinder& f,
                                                                     const char* q,
                                                                     const char* end) {
    if (q >= end) return end;
    if (f.member_[static_cast<unsigned char>(*q)]) return q;
    return memberTail(f, tableAvx2(f, q, end), end);
  }

  static const char* findPairsSse2(const RegexByteFinder& f, const char* q, const char* end) {
    if (q >= end) return end;
    return pairTail(f, pairsSse2(f, q, end), end);
  }

  __attribute__((target("avx2"))) static const char* findPairsAvx2(const RegexByteFinder& f,
                                                                     const char* q,
                                                                     const char* end) {
    if (q >= end) return end;
    if (const char* hit = pairsNibbleAvx2(f, q, end)) return hit;
    return pairTail(f, q, end);
  }

  template <int Gate>
  static const char* findLiteralSse2(const RegexLiteralFinder& f, const char* q,
                                     const char* end) {
    if (end - q < f.length_) return end;
    for (;;) {
      unsigned long long mask;
      int width;
      q = literalSse2<Gate>(f, q, end, mask, width);
      if (!mask) return literalTail(f, q, end);
      if (const char* c = literalOf(f, q, mask, end)) return c;
      q += width;
    }
  }

  template <int Gate>
  __attribute__((target("avx2"))) static const char* findLiteralAvx2(const RegexLiteralFinder& f,
                                                                       const char* q,
                                                                       const char* end) {
    if (end - q < f.length_) return end;
    for (;;) {
      unsigned long long mask;
      int width;
      q = literalAvx2<Gate>(f, q, end, mask, width);
      if (!mask) return literalTail(f, q, end);
      if (const char* c = literalOf(f, q, mask, end)) return c;
      q += width;
    }
  }
#endif

  template <int R>
  static RegexByteFinder::FindFn rangesAt(int level) {
#if VKB_REGEX_X86
    if (level >= 2) return &findRangesAvx2<R>;
    if (level >= 1) return &findRangesSse2<R>;
#endif
    (void)level;
    return &findMembers;
  }

  static RegexByteFinder::FindFn byteFinderFor(const RegexByteFinder& f) {
    switch (f.mode_) {
      case RegexByteFinder::kEmpty:
        return &RegexByteFinder::findNone;
      case RegexByteFinder::kOneByte:
        return &findOneByte;
      case RegexByteFinder::kRanges:
        return f.rangeCount_ == 1   ? rangesAt<1>(f.level_)
               : f.rangeCount_ == 2 ? rangesAt<2>(f.level_)
                                    : rangesAt<3>(f.level_);
      case RegexByteFinder::kTable:
#if VKB_REGEX_X86
        if (f.level_ >= 2) return &findTableAvx2;
#endif
        return &findMembers;
      case RegexByteFinder::kPairs:
#if VKB_REGEX_X86
        if (f.level_ >= 2) return &findPairsAvx2;
        if (f.level_ >= 1) return &findPairsSse2;
#endif
        return &findPairsPlain;
    }
    return &RegexByteFinder::findNone;
  }

  static RegexLiteralFinder::FindFn literalFinderFor(int level, int gate) {
#if VKB_REGEX_X86
    if (level >= 2 && gate == 1) return &findLiteralAvx2<1>;
    if (level >= 2 && gate == 2) return &findLiteralAvx2<2>;
    if (level >= 2) return &findLiteralAvx2<0>;
    if (level >= 1 && gate == 1) return &findLiteralSse2<1>;
    if (level >= 1 && gate == 2) return &findLiteralSse2<2>;
    if (level >= 1) return &findLiteralSse2<0>;
#endif
    (void)level;
    (void)gate;
    return &findLiteralPlain;
  }
};

// ---- Byte sets ----------------------------------------------------------

void RegexByteFinder::init(const CharSet& set) {
  *this = RegexByteFinder();
  level_ = regexScanLevel();
  int members = 0;
  bool fits = true;
  for (int c = 0; c < 256; ++c) {
    bool in = set.has(static_cast<unsigned char>(c));
    member_[c] = in;
    if (!in) continue;
    ++members;
    if (c < 128)
      low_[c & 15] = static_cast<unsigned char>(low_[c & 15] | 1u << (c >> 4));
    else
      high_[c & 15] = static_cast<unsigned char>(high_[c & 15] | 1u << ((c >> 4) - 8));
    if (c > 0 && set.has(static_cast<unsigned char>(c - 1))) {
      if (fits) ++span_[rangeCount_ - 1];
    } else if (rangeCount_ < kMaxRanges) {
      lo_[rangeCount_] = static_cast<unsigned char>(c);
      span_[rangeCount_++] = 0;
    } else {
      fits = false;
    }
  }
  if (members == 0)
    mode_ = kEmpty;
  else if (members == 1)
    mode_ = kOneByte;
  else
    mode_ = fits ? kRanges : kTable;
  chooseFind();
}

int RegexByteFinder::runsOf(const CharSet& set, unsigned char* lo, unsigned char* span) {
  int n = 0;
  for (int c = 0; c < 256; ++c) {
    if (!set.has(static_cast<unsigned char>(c))) continue;
    if (c > 0 && set.has(static_cast<unsigned char>(c - 1))) {
      ++span[n - 1];
      continue;
    }
    if (n == kMaxRanges) return -1;
    lo[n] = static_cast<unsigned char>(c);
    span[n++] = 0;
  }
  for (int i = n; i < kMaxRanges && n > 0; ++i) {
    lo[i] = lo[0];
    span[i] = span[0];
  }
  return n;
}

void RegexByteFinder::initPairs(const CharSet& set, const unsigned char (*pairs)[2], int count) {
  init(set);
  if (mode_ != kOneByte && mode_ != kRanges) return;
  CharSet next;
  next.Init();
  for (int i = 0; i < count; ++i) next.addChar(char(pairs[i][1]), char(pairs[i][1]));
  unsigned char lo[kMaxRanges] = {}, span[kMaxRanges] = {};
  unsigned char nextLo[kMaxRanges] = {}, nextSpan[kMaxRanges] = {};
  if (count > kMaxPairs || runsOf(set, lo, span) <= 0 || runsOf(next, nextLo, nextSpan) <= 0)
    return;
  for (int i = 0; i < kMaxRanges; ++i) {
    lo_[i] = lo[i];
    span_[i] = span[i];
    nextLo_[i] = nextLo[i];
    nextSpan_[i] = nextSpan[i];
  }
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < 2; ++k) {
      unsigned char& low = pairLow_[k][pairs[i][k] & 15];
      unsigned char& high = pairHigh_[k][pairs[i][k] >> 4];
      low = static_cast<unsigned char>(low | 1u << i);
      high = static_cast<unsigned char>(high | 1u << i);
    }
  }
  mode_ = kPairs;
  chooseFind();
}

void RegexByteFinder::chooseFind() { find_ = RegexScanKernels::byteFinderFor(*this); }

// ---- Literals -----------------------------------------------------------

void RegexLiteralFinder::init(const char* bytes, int length) {
  bytes_ = bytes;
  length_ = length;
  level_ = regexScanLevel();
  // The two neighbouring bytes rarest together: the vector loop takes the
  // second one from the first one's loads.
  int best = 0;
  auto rarity = [bytes](int i) {
    return scanByteFrequency(static_cast<unsigned char>(bytes[i])) +
           scanByteFrequency(static_cast<unsigned char>(bytes[i + 1]));
  };
  for (int i = 1; i + 1 < length; ++i)
    if (rarity(i) < rarity(best)) best = i;
  offA_ = best;
  offB_ = best + 1;
  a_ = static_cast<unsigned char>(bytes[offA_]);
  b_ = static_cast<unsigned char>(bytes[offB_]);
  // The rarer byte of the pair gates the vector steps where it is rare in
  // text (punctuation, control and high bytes).
  int fa = scanByteFrequency(a_), fb = scanByteFrequency(b_);
  int gate = fa <= kGateFrequency && fa <= fb ? 1 : fb <= kGateFrequency ? 2 : 0;
  find_ = RegexScanKernels::literalFinderFor(level_, gate);
}

// ---- Literal before a line end ------------------------------------------

namespace {

// The first of the bytes a, b and c in [q, end), end when none.
inline const char* findOf3(const char* q, const char* end, char a, char b, char c) {
#if VKB_REGEX_X86
  auto splat = [](char x) {  // from a word, as RegexScanKernels::splat16 does
    return _mm_set1_epi32(static_cast<int>(0x01010101u * static_cast<unsigned char>(x)));
  };
  const __m128i va = splat(a), vb = splat(b), vc = splat(c);
  for (; end - q >= 16; q += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)),
                               _mm_cmpeq_epi8(v, vc));
    unsigned int mask = static_cast<unsigned int>(_mm_movemask_epi8(hit));
    if (mask) return q + scanLowestBit(mask);
  }
#endif
  for (; q < end; ++q)
    if (*q == a || *q == b || *q == c) return q;
  return end;
}

}  // namespace

bool regexLiteralInLine(const char* q, const char* end, const char* lit, int n,
                        const char*& at) {
  const char first = lit[0];
  for (;;) {
    const char* y = findOf3(q, end, first, '\r', '\n');
    if (y == end) {
      at = end;
      return false;
    }
    if (*y == first && end - y >= n && regexSameBytes(y + 1, lit + 1, n - 1)) {
      at = y;
      return true;
    }
    if (*y == '\r' || *y == '\n') {
      at = y;
      return false;
    }
    q = y + 1;
  }
}
