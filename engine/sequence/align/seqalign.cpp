// The affine-gap kernels of the two sequence aligners: method dispatch
// (H-align and frame-H-align go to the local kernels of halign.cpp),
// scratch and heap checks, the recurrence with its strict tie rules (the
// diagonal before the horizontal gap before the vertical gap before the
// double gap, extension before opening) and the traceback into column maps.
// Built with -ffp-contract=off (engine/sequence/align/CMakeLists.txt) so that
// scores are the same single-precision sums on every target.
#include "engine/sequence/align/seqalign.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define SEQALIGN_LANES 1
#endif

#include "engine/functions/objects/dnatrans.h"
#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/halign.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace seqalign_k {

// The text of the command being executed, for the buffer messages.
const char* commandText() { return sh->workLine ? sh->workLine : ""; }

const long long kMaxTrace = 1LL << 30;   // largest traceback matrix in bytes
const long long kProfileBytes = 64 << 10;  // largest score profile kept for a call

// Whether a call makes its own score profile of the given bytes, freed
// at its end: when it is at most a sixteenth of the traceback matrix.
inline bool ownProfile(long long bytes, int len1, int len2) {
  return bytes * 16 <= static_cast<long long>(len1) * len2;
}

enum { kZega = 0, kHalign = 1, kFrameZega = 2, kFrameHalign = 3, kNw = 4, kNwDouble = 5 };

int method() {
  S_VAPREF* p = static_cast<S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
  return p ? p->current : 0;
}

// Codes outside the matrix are scored as unknown.
inline int code(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u <= 26 ? u : 23;
}

// Free scratch bytes after the free position rounded up to 8.
long long scratchRoom(char** base) {
  char* p = memali(&sh->scratchTop);
  *base = p;
  return static_cast<long long>(sh->BufferSpace) - (p - sh->scratch);
}

// A heap traceback matrix of cells x size bytes; above the cap the
// allocator reports its out-of-memory message as for an exhausted heap.
// A matrix of several megabytes asks for huge pages where the system
// gives them on request: its first touch, row by row, otherwise faults in
// every 4 KB page of it one by one.
void* traceMatrix(long long cells, int size, const char* type) {
  long long n = cells * size > kMaxTrace ? -1 : cells;
  void* p = vkNNew(size, n, type, __FILE__, __LINE__);
#ifdef MADV_HUGEPAGE
  const uintptr_t huge = 2u << 20;
  if (p && n * size >= 2 * static_cast<long long>(huge)) {
    uintptr_t from = (reinterpret_cast<uintptr_t>(p) + huge - 1) & ~(huge - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(n * size)) & ~(huge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  }
#endif
  return p;
}

// Column maps filled from the back: slot k of the map pair at m1/m2.
struct Maps {
  int* m1;
  int* m2;
  int k;
  void put(int a, int b) {
    if (k < 0) return;
    m1[k] = a;
    m2[k] = b;
    --k;
  }
};

// The tails after the best end, then the start cell of the traceback.
void endTails(Maps& m, int len1, int len2, int endRow, int endCol, int* i, int* j) {
  *i = len1 - 1;
  *j = len2 - 1;
  if (endCol >= 0) {
    for (int c = len2 - 1; c > endCol; --c) m.put(-1, c);
    *j = endCol;
  } else if (endRow > 0) {
    for (int r = len1 - 1; r > endRow; --r) m.put(r, -1);
    *i = endRow;
  }
}

// The final pair and the leading residues, second sequence last-emitted.
void leading(Maps& m, int i, int j) {
  m.put(i, j);
  for (int c = j - 1; c >= 0; --c) m.put(-1, c);
  for (int r = i - 1; r >= 0; --r) m.put(r, -1);
}

// Moves both maps to the front of the block and sets its two pointers.
int finish(char* base, Maps& m, int total, int*** result, int* nali) {
  int n = total - 1 - m.k;
  int* front = reinterpret_cast<int*>(base + 16);
  std::memmove(front, m.m1 + m.k + 1, sizeof(int) * n);
  std::memmove(front + n, m.m2 + m.k + 1, sizeof(int) * n);
  int** block = reinterpret_cast<int**>(base);
  block[0] = front;
  block[1] = front + n;
  *result = block;
  *nali = n;
  return 1;
}

bool tooLong(int len1, int len2) {
  if (static_cast<long long>(len1) + len2 < 2147483647LL) return false;
  wrer("[645] this alignment is longer than %d positions. Use 64-bit VEK", 2147483647);
  return true;
}

// Replaces the nucleotide codes of seq2 by the amino-acid codes of the
// codon starting at each position (the translation service's position
// mode); the length stays, and a single nucleotide becomes X. The
// nucleotide text and its translation lie at the unreserved scratch free
// position when they fit, else on the heap.
int translateFrame(char* seq2, int len2) {
  char* base;
  long long room = scratchRoom(&base);
  long long bytes = 2 * (static_cast<long long>(len2) + 1);
  char* heap = nullptr;
  char* text = base;
  if (room < bytes) {
    heap = NNEW(char, bytes);
    if (!heap) return 0;
    text = heap;
  }
  char* amino = text + len2 + 1;
  for (int k = 0; k < len2; ++k) text[k] = static_cast<char>(static_cast<unsigned char>(seq2[k]) + 65);
  text[len2] = 0;
  std::memset(amino, 'X', static_cast<size_t>(len2));
  amino[len2] = 0;
  S_VASE v{};
  v.se = text;
  v.length = len2;
  DnaTranslate2(&v, amino, kTranslateByPosition, nullptr);
  futrse(amino, seq2);
  std::free(heap);
  return 1;
}

// Traceback of the affine kernel over the direction bytes.
void traceAffine(const unsigned char* dir, int len2, Maps& m, int i, int j) {
  while (i > 0 && j > 0) {
    unsigned char b = dir[static_cast<long long>(i) * len2 + j];
    if (b & 0x80) {
      int ci = i, cj = j;
      for (;;) {
        unsigned char d = dir[static_cast<long long>(ci) * len2 + cj];
        if (d & 0x10) break;
        if (d & 0x20) --cj;
        else if (d & 0x40) --ci;
        else --ci, --cj;
      }
      if (ci == 0 || cj == 0) {
        for (int c = j; c >= 0; --c) m.put(-1, c);
        for (int r = i; r >= 0; --r) m.put(r, -1);
        return;
      }
      for (int c = j; c >= cj; --c) m.put(-1, c);
      for (int r = i; r >= ci; --r) m.put(r, -1);
      i = ci - 1;
      j = cj - 1;
    } else if (b & 0x08) {
      m.put(i, -1);
      --i;
      if (!(b & 0x04)) {
        while (!(dir[static_cast<long long>(i) * len2 + j] & 0x04)) m.put(i, -1), --i;
        if (i == 0) break;
        m.put(i, -1);
        --i;
      }
    } else if (b & 0x02) {
      m.put(-1, j);
      --j;
      if (!(b & 0x01)) {
        while (!(dir[static_cast<long long>(i) * len2 + j] & 0x01)) m.put(-1, j), --j;
        if (j == 0) break;
        m.put(-1, j);
        --j;
      }
    } else {
      m.put(i, j);
      --i;
      --j;
    }
  }
  leading(m, i, j);
}

// The traceback of the affine kernel from its best end into the result
// block at base; frees the direction matrix.
int traceAndFinish(char* base, unsigned char* dir, int len1, int len2, long long total, int endRow, int endCol,
                   float bestEnd, int*** result, int* nali, float* ws) {
  int* maps = reinterpret_cast<int*>(base + 16);
  Maps m{maps, maps + total, static_cast<int>(total - 1)};
  int i, j;
  endTails(m, len1, len2, endRow, endCol, &i, &j);
  traceAffine(dir, len2, m, i, j);
  std::free(dir);
  ws[0] = bestEnd;
  return finish(base, m, static_cast<int>(total), result, nali);
}

#ifdef SEQALIGN_LANES
// The unbounded single-gap recurrence (methods 0, 2, 6 and 7) in 16-bit
// lanes, for inputs whose scores are whole numbers of half units: every
// score, penalty and extension doubled is an integer, so that the float
// sums of the scalar kernel are exact and these integer sums are the same
// values; every comparison, and so every direction byte, comes out the
// same. Minus infinity is a sentinel below every value a row can reach
// from a previous row within the bound; a row that leaves the bound hands
// the alignment back to the float kernel.
namespace lanes {

const int kMinusInf = -16384;
const int kBound = 12000;  // the largest magnitude of a cell value
const int kStep = 2000;    // the largest magnitude of a doubled score, opening or extension

// The areas kept from call to call: working rows for a scratch without
// room, and the score profile with the call that made each of its rows.
struct Work {
  std::vector<int16_t> area;
  std::vector<int16_t> profileArea;
  unsigned call = 0;
  unsigned stamp[27] = {};
};

Work& work() {
  static Work w;
  return w;
}

bool avx2() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return yes;
}

inline bool halfUnits(float v, int* out) {
  const float d = v * 2.0f;
  if (!(d > -16384.0f && d < 16384.0f)) return false;
  const int k = static_cast<int>(d);
  *out = k;
  // A negative zero would make a sum of the float kernel one too.
  return static_cast<float>(k) == d && !(k == 0 && std::signbit(d));
}

inline bool whole(float v, int* out) {
  if (!(v > -8192.0f && v < 8192.0f)) return false;
  const int k = static_cast<int>(v);
  *out = k;
  return static_cast<float>(k) == v && !(k == 0 && std::signbit(v));
}

// Whether every opening is whole, with their least and largest. A run of
// one value, the usual case, is judged once: an opening with the bits of
// the one before it has its verdict.
bool wholeRange(const float* g, int n, int* least, int* most) {
  int lo = 1 << 30, hi = -(1 << 30), v = 0;
  uint32_t last = 0;
  for (int i = 0; i < n; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &g[i], sizeof bits);
    if (i > 0 && bits == last) continue;
    last = bits;
    if (!whole(g[i], &v)) return false;
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  *least = lo;
  *most = hi;
  return true;
}

// Whether the lane kernel can take these inputs: doubled scores, openings
// and the extension whole and within a step of the bound. Only the scores
// of letter pairs the two sequences hold are ever read, so only those are
// judged: a loaded matrix keeps a no-score sentinel in the column of a code
// no residue has.
bool fits(const char* s1, const char* s2, int len1, int len2, float** mx, const float* g1, float e,
          const float* g2, int* e2) {
  if (!halfUnits(e, e2) || *e2 < 0 || *e2 > kStep) return false;
  int gmin1, gmax1, gmin2, gmax2, v;
  if (!wholeRange(g1, len1, &gmin1, &gmax1) || !wholeRange(g2, len2, &gmin2, &gmax2)) return false;
  // The horizontal gap runs as a scan over the row without its own
  // horizontal gaps, which needs every opening to cost at least an extension.
  if (gmin1 + gmin2 < *e2 || gmax1 + gmax2 > kStep) return false;
  bool seen[27] = {}, seen2[27] = {};
  for (int i = 0; i < len1; ++i) seen[code(s1[i])] = true;
  for (int j = 0; j < len2; ++j) seen2[code(s2[j])] = true;
  for (int r = 0; r < 27; ++r)
    if (seen[r])
      for (int c = 0; c < 27; ++c)
        if (seen2[c] && (!halfUnits(mx[r][c], &v) || v > kStep || v < -kStep)) return false;
  return true;
}

// The 16-bit values of one working row of the lane kernel; it keeps five.
const int kLaneRows = 5;
inline int laneStride(int len2) { return ((len2 + 15) / 16 + 2) * 16; }

// The lanes of v moved up by k (below 8), lanes shifted in 0.
template <int k>
__attribute__((target("avx2"), always_inline)) inline __m256i shiftUp(__m256i v) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 16 - 2 * k);
}

// The lanes of cur moved up by one, the last lane of prev shifted in.
__attribute__((target("avx2"), always_inline)) inline __m256i shiftIn(__m256i prev, __m256i cur) {
  return _mm256_alignr_epi8(cur, _mm256_permute2x128_si256(prev, cur, 0x21), 14);
}

// The rows of the direction matrix below row 0, the best end and its
// cell; false when a row left the bound (the matrix is then partly
// written) or an interrupt stopped it (*interrupted set). The working rows
// lie at rowsArea, or when it is null in an area kept from call to call.
__attribute__((target("avx2"))) bool fillRows(const char* s1, const char* s2, int len1, int len2, float** mx,
                                              const float* g1, const float* g2, int e2, unsigned char* dir,
                                              float* bestOut, int* endRowOut, int* endColOut, bool* interrupted,
                                              int16_t* rowsArea) {
  Work& w = work();
  const int stride = laneStride(len2);
  int16_t* base = rowsArea;
  if (!base) {
    if (w.area.size() < static_cast<size_t>(kLaneRows * stride + 16)) w.area.assign(kLaneRows * stride + 16, 0);
    base = w.area.data();
  }
  ++w.call;
  // Short second sequences keep a score row per residue code for the call;
  // long ones, whose rows would add to the traceback matrix's memory, fill
  // one row per row.
  const bool keep = 27LL * stride * 2 <= kProfileBytes;
  if (keep && w.profileArea.size() < static_cast<size_t>(27 * stride)) {
    w.profileArea.assign(27 * stride, 0);
    for (unsigned& st : w.stamp) st = 0;
  }
  int16_t* single = base + 4 * stride;
  // As in the float kernel, a profile of the call's own beside a large
  // traceback matrix.
  const bool own = !keep && ownProfile(27LL * stride * 2, len1, len2);
  std::vector<int16_t> ownArea(own ? 27 * static_cast<size_t>(stride) : 0);
  bool made[27] = {};
  auto profile = [&](int a) -> const int16_t* {
    int16_t* p = own ? ownArea.data() + a * stride : keep ? w.profileArea.data() + a * stride : single;
    if (own ? !made[a] : !keep || w.stamp[a] != w.call) {
      const float* r = mx[a];
      for (int j = 0; j < len2; ++j) p[j] = static_cast<int16_t>(r[code(s2[j])] * 2.0f);
      for (int j = len2; j < stride; ++j) p[j] = 0;
      if (own)
        made[a] = true;
      else
        w.stamp[a] = w.call;
    }
    return p;
  };
  // The row above and this row, the vertical gap and the second
  // sequence's openings (the fifth row is the single score row).
  int16_t* hp = base;
  int16_t* hn = base + stride;
  int16_t* E = base + 2 * stride;
  int16_t* G2 = base + 3 * stride;
  for (int j = 0; j < stride; ++j) {
    G2[j] = j < len2 ? static_cast<int16_t>(g2[j]) : 0;
    E[j] = kMinusInf;
    hp[j] = hn[j] = 0;
  }
  float best = kAlignWorst;
  int endRow = 0, endCol = -1;
  {
    const int16_t* p0 = profile(code(s1[0]));
    for (int j = 0; j < len2; ++j) hp[j] = p0[j];
  }
  const __m256i ve = _mm256_set1_epi16(static_cast<int16_t>(e2));
  const __m256i vinf = _mm256_set1_epi16(static_cast<int16_t>(kMinusInf));
  auto capped = [](long long v) { return static_cast<int16_t>(static_cast<uint16_t>(v > 65535 ? 65535 : v)); };
  const __m256i ve1 = _mm256_set1_epi16(capped(e2)), ve2 = _mm256_set1_epi16(capped(2LL * e2)),
                ve4 = _mm256_set1_epi16(capped(4LL * e2)), ve8 = _mm256_set1_epi16(capped(8LL * e2));
  alignas(32) int16_t rampValues[16];
  for (int k = 0; k < 16; ++k) rampValues[k] = capped((k + 1LL) * e2);
  const __m256i ramp = _mm256_load_si256(reinterpret_cast<const __m256i*>(rampValues));
  const __m256i vbound = _mm256_set1_epi16(kBound), vnbound = _mm256_set1_epi16(-kBound);
  // The lanes of the row's last vector that hold cells.
  alignas(32) int16_t tailValues[16];
  const int tailLanes = (len2 - 1) % 16;
  for (int k = 0; k < 16; ++k) tailValues[k] = static_cast<int16_t>(tailLanes == 0 || k < tailLanes ? -1 : 0);
  const __m256i tailMask = _mm256_load_si256(reinterpret_cast<const __m256i*>(tailValues));
  const __m256i m1 = _mm256_set1_epi16(1), m2 = _mm256_set1_epi16(2), m4 = _mm256_set1_epi16(4),
                m8 = _mm256_set1_epi16(8);
  for (int i = 1; i < len1; ++i) {
    if (sh->interruptRequest) {
      *interrupted = true;
      return false;
    }
    const int16_t* S = profile(code(s1[i]));
    const int gi = static_cast<int>(g1[i]);
    const __m256i vg = _mm256_set1_epi16(static_cast<int16_t>(gi));
    unsigned char* d = dir + static_cast<long long>(i) * len2;
    const int h0 = S[0];
    // One pass over the row, sixteen cells at a time: the diagonal and the
    // vertical gap with the best of the two (T), the horizontal gap along
    // the row as a scan of the openings x_j = T[j - 1] - D, each carried on
    // at one extension a column, then the cell values and direction bytes.
    // The scan's values run shifted up by minus infinity so that a lane
    // shifted in holds minus infinity as 0, and saturate there. The cell
    // before each vector's first comes from the vector before it (T[0] is
    // the row's first cell, G[0] minus infinity), so the row's values stay
    // in registers.
    __m256i tPrev = _mm256_set1_epi16(static_cast<int16_t>(h0));
    __m256i gPrev = _mm256_set1_epi16(static_cast<int16_t>(kMinusInf));
    __m256i carry = _mm256_setzero_si256();
    hn[0] = static_cast<int16_t>(h0);
    __m256i hmax = _mm256_setzero_si256(), hmin = _mm256_setzero_si256();
    for (int j = 1; j < len2; j += 16) {
      const __m256i D = _mm256_add_epi16(vg, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(G2 + j)));
      const __m256i up = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hp + j));
      const __m256i dg = _mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(hp + j - 1)),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S + j)));
      const __m256i eo = _mm256_sub_epi16(up, D);
      const __m256i ee = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(E + j)), ve);
      const __m256i en = _mm256_max_epi16(eo, ee);
      const __m256i b4 = _mm256_and_si256(_mm256_cmpgt_epi16(eo, ee), m4);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(E + j), en);
      const __m256i t = _mm256_max_epi16(dg, en);
      const __m256i tl = shiftIn(tPrev, t);
      tPrev = t;
      __m256i x = _mm256_sub_epi16(_mm256_sub_epi16(tl, D), vinf);
      x = _mm256_max_epu16(x, _mm256_subs_epu16(shiftUp<1>(x), ve1));
      x = _mm256_max_epu16(x, _mm256_subs_epu16(shiftUp<2>(x), ve2));
      x = _mm256_max_epu16(x, _mm256_subs_epu16(shiftUp<4>(x), ve4));
      x = _mm256_max_epu16(x, _mm256_subs_epu16(_mm256_permute2x128_si256(x, x, 0x08), ve8));
      x = _mm256_max_epu16(x, _mm256_subs_epu16(carry, ramp));
      carry = _mm256_shufflehi_epi16(_mm256_permute4x64_epi64(x, 0xFF), 0xFF);
      carry = _mm256_unpackhi_epi64(carry, carry);
      const __m256i hg = _mm256_add_epi16(x, vinf);
      const __m256i gl = shiftIn(gPrev, hg);
      gPrev = hg;
      const __m256i hl = _mm256_max_epi16(tl, gl);
      const __m256i b1 =
          _mm256_and_si256(_mm256_cmpgt_epi16(_mm256_sub_epi16(hl, D), _mm256_sub_epi16(gl, ve)), m1);
      const __m256i b2 = _mm256_and_si256(_mm256_cmpgt_epi16(hg, dg), m2);
      const __m256i best1 = _mm256_max_epi16(dg, hg);
      const __m256i b8 = _mm256_and_si256(_mm256_cmpgt_epi16(en, best1), m8);
      __m256i h = _mm256_max_epi16(best1, en);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(hn + j), h);
      const __m256i bits = _mm256_or_si256(_mm256_or_si256(b1, b2), _mm256_or_si256(b4, b8));
      __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
      if (j + 16 <= len2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), bytes);
        hmax = _mm256_max_epi16(hmax, h);
        hmin = _mm256_min_epi16(hmin, h);
      } else {
        h = _mm256_blendv_epi8(_mm256_setzero_si256(), h, tailMask);
        hmax = _mm256_max_epi16(hmax, h);
        hmin = _mm256_min_epi16(hmin, h);
        alignas(16) unsigned char tail[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(tail), bytes);
        std::memcpy(d + j, tail, static_cast<size_t>(len2 - j));
      }
    }
    d[0] = 0x11;
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpgt_epi16(hmax, vbound), _mm256_cmpgt_epi16(vnbound, hmin))))
      return false;
    int16_t* x = hp;
    hp = hn;
    hn = x;
    float last = static_cast<float>(hp[len2 - 1]) * 0.5f;
    if (last > best) best = last, endRow = i, endCol = -1;
  }
  for (int k = 1; k < len2; ++k) {
    float v = static_cast<float>(hp[k]) * 0.5f;
    if (v > best) best = v, endCol = k;
  }
  *bestOut = best;
  *endRowOut = endRow;
  *endColOut = endCol;
  return true;
}

}  // namespace lanes
#endif

// Row cells of the float single-gap kernel four columns a step, from
// column 1 while four columns remain: the openings, diagonals and vertical
// gaps of four columns (the row above only) in vectors, then the
// horizontal chain through the four lanes in order; each value is the
// same single-precision operation on the same operands as in the two
// passes of singleGapRows, and E, the new row and the direction bytes of
// four columns are written at once. *h and *Hg carry the chain; returns
// the first column left.
int fourColumns(const float* S, const float* g2, float gi, float w, float e, const float* Hp, float* Ev, float* Hn,
                unsigned char* d, int len2, float* h, float* Hg) {
  int j = 1;
#ifdef SEQALIGN_LANES
  const __m128 vg = _mm_set1_ps(gi), half = _mm_set1_ps(0.5f), vw = _mm_set1_ps(w), ve = _mm_set1_ps(e);
  float hv = *h, hg = *Hg;
  for (; j + 4 <= len2; j += 4) {
    const __m128 D = _mm_mul_ps(_mm_add_ps(vg, _mm_loadu_ps(g2 + j)), half);
    const __m128 dg = _mm_add_ps(_mm_loadu_ps(Hp + j - 1), _mm_mul_ps(vw, _mm_loadu_ps(S + j)));
    const __m128 open = _mm_sub_ps(_mm_loadu_ps(Hp + j), D), ext = _mm_sub_ps(_mm_loadu_ps(Ev + j), ve);
    const __m128 up = _mm_cmpgt_ps(open, ext);
    const __m128 ev = _mm_or_ps(_mm_and_ps(up, open), _mm_andnot_ps(up, ext));
    _mm_storeu_ps(Ev + j, ev);
    const unsigned vertical = static_cast<unsigned>(_mm_movemask_ps(up));
    unsigned bytes = 0;
    auto lane = [&](int k, float Dk, float dk, float ek) __attribute__((always_inline)) {
      const float o1 = hv - Dk, x1 = hg - e;
      const bool o = o1 > x1;
      hg = o ? o1 : x1;
      float v = dk;
      const bool hz = hg > v;
      v = hz ? hg : v;
      const bool vt = ek > v;
      v = vt ? ek : v;
      hv = v;
      bytes |= (((vertical >> k) & 1u) << 2 | static_cast<unsigned>(o) | static_cast<unsigned>(hz) << 1 |
                static_cast<unsigned>(vt) << 3)
               << (8 * k);
      return v;
    };
    const float v0 = lane(0, _mm_cvtss_f32(D), _mm_cvtss_f32(dg), _mm_cvtss_f32(ev));
    const float v1 = lane(1, _mm_cvtss_f32(_mm_shuffle_ps(D, D, 1)), _mm_cvtss_f32(_mm_shuffle_ps(dg, dg, 1)),
                          _mm_cvtss_f32(_mm_shuffle_ps(ev, ev, 1)));
    const float v2 = lane(2, _mm_cvtss_f32(_mm_shuffle_ps(D, D, 2)), _mm_cvtss_f32(_mm_shuffle_ps(dg, dg, 2)),
                          _mm_cvtss_f32(_mm_shuffle_ps(ev, ev, 2)));
    const float v3 = lane(3, _mm_cvtss_f32(_mm_shuffle_ps(D, D, 3)), _mm_cvtss_f32(_mm_shuffle_ps(dg, dg, 3)),
                          _mm_cvtss_f32(_mm_shuffle_ps(ev, ev, 3)));
    _mm_storeu_ps(Hn + j, _mm_set_ps(v3, v2, v1, v0));
    // The bytes in column order on this little-endian target.
    std::memcpy(d + j, &bytes, 4);
  }
  *h = hv;
  *Hg = hg;
#else
  (void)S, (void)g2, (void)gi, (void)w, (void)e, (void)Hp, (void)Ev, (void)Hn, (void)d, (void)len2, (void)h, (void)Hg;
#endif
  return j;
}

// The rows below row 0 of the single-gap methods in float: per row one
// pass over the columns for the diagonal and the vertical gap, which
// depend on the row above only, then the horizontal gap along the row
// without branches (four columns a step by fourColumns where it can). The
// sums and comparisons are those of the recurrence, in its order. H and E
// hold row 0 on entry; *endRow is -1 after an
// interrupt. Four more working rows lie at scratchRows, or when it is null
// in an area kept from call to call.
void singleGapRows(const char* s1, const char* s2, int len1, int len2, float** mx, const float* g1, float e,
                   const float* g2, const float* ws, bool weighted, bool bounded, float* H, float* E,
                   unsigned char* dir, float* bestOut, int* endRowOut, int* endColOut, float* scratchRows) {
  static std::vector<float> area;
  static std::vector<float> profileArea;
  static unsigned call = 0, stamp[27] = {};
  const size_t n = static_cast<size_t>(len2) + 8;
  float* rows = scratchRows;
  if (!rows) {
    if (area.size() < 4 * n) area.assign(4 * n, 0.0f);
    rows = area.data();
  }
  // As in the lane kernel: a kept profile for short second sequences only.
  const bool keep = 27LL * static_cast<long long>(n) * 4 <= kProfileBytes;
  const size_t rowsKept = keep ? 27 : 1;
  if (profileArea.size() < rowsKept * n) {
    profileArea.assign(rowsKept * n, 0.0f);
    for (unsigned& st : stamp) st = 0;
  }
  ++call;
  // A profile too large to keep is still made once per code for the call
  // when it is small beside the call's traceback matrix (a sixteenth of it
  // at most): a score row made per row costs about what the row does.
  const bool own = !keep && ownProfile(27LL * static_cast<long long>(n) * 4, len1, len2);
  std::vector<float> ownArea(own ? 27 * n : 0);
  bool made[27] = {};
  float* __restrict Hn = rows;
  float* __restrict diag = Hn + n;
  float* __restrict Dv = diag + n;
  int* __restrict b4 = reinterpret_cast<int*>(Dv + n);
  float best = *bestOut;
  int endRow = *endRowOut, endCol = *endColOut;
  float gPrev = g2[0];
  for (int i = 1; i < len1; ++i) {
    if (sh->interruptRequest) {
      *endRowOut = -1;
      return;
    }
    const float w = weighted ? ws[i] : 1.0f;
    const int a = code(s1[i]);
    float* __restrict S = own ? ownArea.data() + a * n : profileArea.data() + (keep ? a * n : 0);
    if (own ? !made[a] : !keep || stamp[a] != call) {
      const float* r = mx[a];
      for (int j = 0; j < len2; ++j) S[j] = r[code(s2[j])];
      if (own)
        made[a] = true;
      else
        stamp[a] = call;
    }
    unsigned char* __restrict d = dir + static_cast<long long>(i) * len2;
    const float gi = g1[i];
    float* __restrict Hp = H;
    float* __restrict Ev = E;
    float h = w * S[0];
    Hn[0] = h;
    d[0] = 0x11;
    float Hg = bounded ? -gPrev - i * e : kAlignMinusInf;
    // Four columns a step first: the part from the row above in vectors,
    // the horizontal chain through the four lanes in order; the columns
    // left over take the two passes below.
    const int j0 = fourColumns(S, g2, gi, w, e, Hp, Ev, Hn, d, len2, &h, &Hg);
    for (int j = j0; j < len2; ++j) {
      const float D = (gi + g2[j]) * 0.5f;
      Dv[j] = D;
      diag[j] = Hp[j - 1] + w * S[j];
      const float open = Hp[j] - D, ext = Ev[j] - e;
      const bool o = open > ext;
      b4[j] = o ? 0x04 : 0;
      Ev[j] = o ? open : ext;
    }
    for (int j = j0; j < len2; ++j) {
      const float open = h - Dv[j], ext = Hg - e;
      const bool o = open > ext;
      Hg = o ? open : ext;
      float v = diag[j];
      const bool hz = Hg > v;
      v = hz ? Hg : v;
      const float ev = Ev[j];
      const bool vt = ev > v;
      v = vt ? ev : v;
      h = v;
      Hn[j] = v;
      d[j] = static_cast<unsigned char>(b4[j] | static_cast<int>(o) | static_cast<int>(hz) << 1 |
                                        static_cast<int>(vt) << 3);
    }
    gPrev = len2 > 1 ? (gi + g2[len2 - 1]) * 0.5f : g2[0];
    std::memcpy(H, Hn, sizeof(float) * static_cast<size_t>(len2));
    if (H[len2 - 1] > best) best = H[len2 - 1], endRow = i, endCol = -1;
  }
  for (int k = 1; k < len2; ++k)
    if (H[k] > best) best = H[k], endCol = k;
  *bestOut = best;
  *endRowOut = endRow;
  *endColOut = endCol;
}

// Methods 0, 2, 4, 5, 6 and 7 over the comparison matrix.
int affine(const char* s1, const char* s2, int len1, int len2, float** mx, const float* g1, float e,
           const float* g2, int*** result, int* nali, float* ws, int meth) {
  int rows = meth == kNwDouble ? 3 : 2;
  bool bounded = meth == kNw || meth == kNwDouble;
  char* base;
  long long room = scratchRoom(&base);
  long long total = static_cast<long long>(len1) + len2;
  if (room < 4LL * rows * len2 || room < 16 + 8 * total)
    return wrer("[649] NW_alsese: out of buffer space in %s", commandText()), 0;
  if (len1 == 0 || len2 == 0) return wrer("[650] sequence has zero length"), 0;
  if (len1 < 0 || len2 < 0) return wrer("[650] sequence has zero length"), 0;
  unsigned char* dir =
      static_cast<unsigned char*>(traceMatrix(static_cast<long long>(len1) * len2, 1, "char"));
  if (!dir) return 0;
  float bestEnd = bounded ? 0.0f : kAlignWorst;
  int endRow = 0, endCol = -1;
  bool weighted = sh->alignAccMode != 0;
#ifdef SEQALIGN_LANES
  int e2 = 0;
  if (!weighted && !bounded && rows == 2 && lanes::avx2() && lanes::fits(s1, s2, len1, len2, mx, g1, e, g2, &e2)) {
    std::memset(dir, 0x14, static_cast<size_t>(len2));
    bool interrupted = false;
    // The working rows in the scratch after the free position, as the
    // float kernel's, when it has room for them.
    const long long rowBytes = 2LL * lanes::kLaneRows * lanes::laneStride(len2) + 32;
    char* rowsStart = base + (32 - reinterpret_cast<uintptr_t>(base) % 32) % 32;
    int16_t* rowsArea = room >= rowBytes ? reinterpret_cast<int16_t*>(rowsStart) : nullptr;
    if (lanes::fillRows(s1, s2, len1, len2, mx, g1, g2, e2, dir, &bestEnd, &endRow, &endCol, &interrupted,
                        rowsArea))
      return traceAndFinish(base, dir, len1, len2, total, endRow, endCol, bestEnd, result, nali, ws);
    if (interrupted) return std::free(dir), 0;
    bestEnd = kAlignWorst;
    endRow = 0;
    endCol = -1;
  }
#endif
  float* H = reinterpret_cast<float*>(base);
  float* E = H + len2;
  float* F = rows == 3 ? E + len2 : nullptr;
  float w = weighted ? ws[0] : 1.0f;
  const float* r0 = mx[code(s1[0])];
  for (int j = 0; j < len2; ++j) {
    H[j] = w * r0[code(s2[j])];
    dir[j] = 0x14;
    E[j] = bounded ? -g2[0] - j * e : kAlignMinusInf;
    if (F) F[j] = E[j];
  }
  float gPrev = g2[0];
  if (!F) {
    const long long rowBytes = 4LL * 4 * (len2 + 8);
    float* scratchRows = room >= 8LL * len2 + rowBytes ? E + len2 : nullptr;
    singleGapRows(s1, s2, len1, len2, mx, g1, e, g2, ws, weighted, bounded, H, E, dir, &bestEnd, &endRow,
                  &endCol, scratchRows);
    if (endRow < 0) return std::free(dir), 0;
    return traceAndFinish(base, dir, len1, len2, total, endRow, endCol, bestEnd, result, nali, ws);
  }
  for (int i = 1; i < len1; ++i) {
    if (sh->interruptRequest) return std::free(dir), 0;
    w = weighted ? ws[i] : 1.0f;
    const float* row = mx[code(s1[i])];
    unsigned char* d = dir + static_cast<long long>(i) * len2;
    float Hg = bounded ? -gPrev - i * e : kAlignMinusInf;
    float diag = H[0];
    H[0] = w * row[code(s2[0])];
    d[0] = 0x11;
    float Fleft = kAlignMinusInf, Fdiag = 0.0f;
    if (F) Fdiag = F[0], F[0] = kAlignMinusInf;
    float D = g2[0];
    for (int j = 1; j < len2; ++j) {
      D = (g1[i] + g2[j]) * 0.5f;
      float best = diag + w * row[code(s2[j])];
      unsigned char b = 0;
      float open = H[j - 1] - D, ext = Hg - e;
      if (open > ext) Hg = open, b |= 0x01;
      else Hg = ext;
      if (Hg > best) best = Hg, b |= 0x02;
      float Fv = 0.0f;
      if (F) {
        float fl = Fleft - e, fa = F[j] - e, fd = Fdiag - e, op = diag - D;
        float first = fl > fa ? fl : fa;
        unsigned char fb = fl > fa ? 0x20 : 0x40;
        float second = op < fd ? fd : op;
        unsigned char sb = op < fd ? 0 : 0x10;
        if (first > second) Fv = first, b |= fb;
        else Fv = second, b |= sb;
        Fdiag = F[j];
      }
      open = H[j] - D;
      ext = E[j] - e;
      if (open > ext) E[j] = open, b |= 0x04;
      else E[j] = ext;
      if (E[j] > best) best = E[j], b |= 0x08;
      if (F) {
        F[j] = Fv;
        Fleft = Fv;
        if (Fv > best) best = Fv, b |= 0x80;
      }
      diag = H[j];
      H[j] = best;
      d[j] = b;
    }
    gPrev = len2 > 1 ? D : g2[0];
    if (H[len2 - 1] > bestEnd) bestEnd = H[len2 - 1], endRow = i, endCol = -1;
  }
  for (int k = 1; k < len2; ++k)
    if (H[k] > bestEnd) bestEnd = H[k], endCol = k;
  return traceAndFinish(base, dir, len1, len2, total, endRow, endCol, bestEnd, result, nali, ws);
}

// Traceback of the position-matrix kernel over the gap-start entries.
void traceStarts(const int* gs, int len2, Maps& m, int i, int j) {
  while (i > 0 && j > 0) {
    int v = gs[static_cast<long long>(i) * len2 + j];
    if (v > 0) {
      int r = v > i ? i : v;
      for (; i >= r; --i) m.put(i, -1);
    } else if (v < 0) {
      int c = -v > j ? j : -v;
      for (; j >= c; --j) m.put(-1, j);
    } else {
      m.put(i, j);
      --i;
      --j;
    }
  }
  leading(m, i, j);
}

int positional(int len1, int len2, float** pm, const float* g1, float e, const float* g2, int*** result,
               int* nali, float* score) {
  char* base;
  long long room = scratchRoom(&base);
  long long total = static_cast<long long>(len1) + len2;
  if (room < 16LL * len2 || room < 16 + 8 * total)
    return wrer("[652] NW_alsesemt: out of buffer space in %s", commandText()), 0;
  if (len1 <= 0 || len2 <= 0) return wrer("[653] sequence has zero length"), 0;
  int* gs = static_cast<int*>(traceMatrix(static_cast<long long>(len1) * len2, 4, "int"));
  if (!gs) return 0;
  float* Ha = reinterpret_cast<float*>(base);
  float* Hb = Ha + len2;
  float* E = Hb + len2;
  int* vs = reinterpret_cast<int*>(E + len2);
  for (int j = 0; j < len2; ++j) Ha[j] = pm[0][j], gs[j] = 0, E[j] = kAlignMinusInf, vs[j] = 1;
  float bestEnd = kAlignWorst;
  int endRow = 0, endCol = -1;
  for (int i = 1; i < len1; ++i) {
    if (sh->interruptRequest) return std::free(gs), 0;
    int* g = gs + static_cast<long long>(i) * len2;
    const float* p = pm[i];
    Hb[0] = p[0];
    g[0] = 0;
    float Hg = kAlignMinusInf;
    int hs = 1;
    for (int j = 1; j < len2; ++j) {
      float D = (g1[i] + g2[j]) * 0.5f;
      float open = Ha[j] - D, ext = E[j] - e;
      if (open > ext) E[j] = open, vs[j] = i;
      else E[j] = ext;
      open = Hb[j - 1] - D;
      ext = Hg - e;
      if (open > ext) Hg = open, hs = j;
      else Hg = ext;
      float v = Ha[j - 1] + p[j];
      int t = 0;
      if (E[j] > v) v = E[j], t = vs[j];
      if (Hg > v) v = Hg, t = -hs;
      Hb[j] = v;
      g[j] = t;
    }
    if (Hb[len2 - 1] > bestEnd) bestEnd = Hb[len2 - 1], endRow = i, endCol = -1;
    float* t = Ha;
    Ha = Hb;
    Hb = t;
  }
  for (int k = 1; k < len2; ++k)
    if (Ha[k] > bestEnd) bestEnd = Ha[k], endCol = k;
  int* maps = reinterpret_cast<int*>(base + 16);
  Maps m{maps, maps + total, static_cast<int>(total - 1)};
  int i, j;
  endTails(m, len1, len2, endRow, endCol, &i, &j);
  traceStarts(gs, len2, m, i, j);
  std::free(gs);
  score[0] = bestEnd;
  return finish(base, m, static_cast<int>(total), result, nali);
}

}  // namespace seqalign_k

int NW_alsese(const char* seq1, char* seq2, int len1, int len2, float** matrix, const float* gapOpen1,
              float e, const float* gapOpen2, int*** result, int* nali, float* weightsScore) {
  if (seqalign_k::tooLong(len1, len2)) return 0;
  int m = seqalign_k::method();
  bool frame = m == seqalign_k::kFrameZega || m == seqalign_k::kFrameHalign;
  if (frame && !seqalign_k::translateFrame(seq2, len2)) return 0;
  if (m == seqalign_k::kHalign || m == seqalign_k::kFrameHalign) {
    void* block = nullptr;
    if (!NW_alseseT(seq1, seq2, len1, len2, matrix, &block, nali, weightsScore)) return 0;
    *result = static_cast<int**>(block);
    return 1;
  }
  return seqalign_k::affine(seq1, seq2, len1, len2, matrix, gapOpen1, e, gapOpen2, result, nali,
                            weightsScore, m);
}

int NW_alsesemt(const char*, const char*, int len1, int len2, float** positionMatrix, const float* gapOpen1,
                float e, const float* gapOpen2, int*** result, int* nali, float* score) {
  if (seqalign_k::tooLong(len1, len2)) return 0;
  int m = seqalign_k::method();
  // The frame methods translate a code string, which a position matrix has not.
  if (m == seqalign_k::kFrameZega || m == seqalign_k::kFrameHalign)
    return wrer("[651] cannot do that: %s", seqalign_k::commandText()), 0;
  if (m == seqalign_k::kHalign) {
    void* block = nullptr;
    if (!NW_alsesemtT(len1, len2, positionMatrix, &block, nali, score)) return 0;
    *result = static_cast<int**>(block);
    return 1;
  }
  return seqalign_k::positional(len1, len2, positionMatrix, gapOpen1, e, gapOpen2, result, nali, score);
}
