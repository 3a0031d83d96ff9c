// Affine-gap, free-end-gap alignment of alignments, profiles, sequences and
// point sets: one recurrence over cell-score and opening functions, a
// 32-bit traceback matrix, and the result written backwards into one
// scratch block and packed in place behind its row pointers.
#include "engine/sequence/align/alignprofiles.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define SCORE_COLUMNS4 1
#else
#define SCORE_COLUMNS4 0
#endif

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/sequence/align/aligncodes.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace alignprofiles {

const long long kLongest = 2147483647LL;
// Traceback matrices above this are refused before allocating.
const long long kTracebackCap = 1LL << 30;

struct SparseColumns {
  std::vector<int> start;  // column j's entries are [start[j], start[j + 1])
  std::vector<unsigned char> letter;
  std::vector<float> weight;
  bool take(float* const* scores, int rows, float* const* columns, int n);
};

// The rows of cell scores of a profile against sparse columns, in blocks
// of four rows (RowBlocks::row below).
struct RowBlocks {
  const SparseColumns* sp = nullptr;
  int len1 = 0, len2 = 0, block = -1;
  long stride1 = 0;
  float* const* q = nullptr;
  std::vector<float> qt, area;
  void begin(float* const* q, int rows, const SparseColumns& columns, int n);
  const float* row(int i);
};

void openingsRow(float oi, const float* o2, int len2, float* Dr);

const S_CMMT* matrix() {
  if (sh->ncmmt < 1 || !sh->cmmt[0]) rd_aacmmt(nullptr, 0x40000000ULL);
  return sh->ncmmt > 0 ? sh->cmmt[0] : nullptr;
}

inline int code(char c) { return residueCode(static_cast<unsigned char>(c)); }

// The letter of member s at column c, or 0 for a gap or a broken map.
inline char letterAt(const S_VAAL* a, int s, int c) {
  int p = a->al[s][c];
  const S_VASE* se = a->se[s];
  if (p < 0 || !se || !se->se || p >= se->length) return 0;
  return se->se[p];
}

bool tooLong(long long len1, long long len2) {
  if (len1 + len2 < kLongest) return false;
  wrer("[645] this alignment is longer than %d positions. Use 64-bit VEK", 2147483647);
  return true;
}

// The traceback matrix, refused above the cap with the matrix allocator's
// message (sizes in 64 bits).
int** traceback(int len1, int len2) {
  long long bytes = 4LL * len1 * len2;
  if (bytes > kTracebackCap) {
    wrer("[3209] could not allocate %.0f Mb for new matrix<%d*%d>", bytes / 1048576.0, len1, len2);
    return nullptr;
  }
  return reinterpret_cast<int**>(new_mt(len1, len2, 4));
}

// One cell of row i at column j: the vertical gap from up (the row above)
// and the horizontal one from left, each opened at d or extended by e, and
// the best of them and the diagonal into cur and its trace into ti; F, h
// and left carry along the row. Always inlined: the sanitizer build's -O1
// would call it for every cell.
__attribute__((always_inline)) inline void cell(int i, int j, float up, float diag, float d, float e, float* E,
                                                int* V, float& F, int& h, float& left, float* cur, int* ti) {
  float Ej = E[j];
  float extend = Ej - e, open = up - d;
  if (open > extend) {
    Ej = open;
    V[j] = i;
  } else {
    Ej = extend;
  }
  E[j] = Ej;
  extend = F - e;
  open = left - d;
  if (open > extend) {
    F = open;
    h = j;
  } else {
    F = extend;
  }
  float v = diag;
  int t = 0;
  if (diag < Ej) {
    v = Ej;
    t = V[j];
  }
  if (F > v) {
    v = F;
    t = -h;
  }
  cur[j] = v;
  ti[j] = t;
  left = v;
}

// The end of row i: an end in its last column noted (r > 0), the rows
// turned over.
__attribute__((always_inline)) inline void endRow(int i, int len2, float*& prev, float*& cur, float& best,
                                                  int* marker) {
  if (cur[len2 - 1] > best) {
    best = cur[len2 - 1];
    *marker = i;
  }
  float* x = prev;
  prev = cur;
  cur = x;
}

// The best end: best so far, or an end in the last row (-c at column c).
float bestEnd(const float* last, int len2, float best, int* marker) {
  for (int j = 1; j < len2; j++)
    if (last[j] > best) {
      best = last[j];
      *marker = -j;
    }
  return best;
}

// Fills the traceback and returns the best end with its marker: r > 0 an
// end in the last column at row r, -c one in the last row at column c, 0
// the corner. work holds 4 x len2 values. A user interrupt, polled per
// row, stops the run with *stopped set.
template <class Cell, class Open>
float programme(int len1, int len2, Cell s, Open D, float e, void* work, int** tb, int* marker, bool* stopped) {
  float* prev = static_cast<float*>(work);
  float* cur = prev + len2;
  float* E = cur + len2;
  int* V = reinterpret_cast<int*>(E + len2);
  for (int j = 0; j < len2; j++) {
    prev[j] = s(0, j);
    E[j] = kAlignMinusInf;
    V[j] = 1;
    tb[0][j] = 0;
  }
  float best = kAlignWorst;
  *marker = 0;
  *stopped = false;
  for (int i = 1; i < len1; i++) {
    if (sh->userInterrupt) {
      *stopped = true;
      return best;
    }
    int* ti = tb[i];
    // The previous row's and this row's values one column back stay in
    // registers.
    float upLeft = prev[0], left = s(i, 0);
    cur[0] = left;
    ti[0] = 0;
    float F = kAlignMinusInf;
    int h = 1;
    for (int j = 1; j < len2; j++) {
      const float up = prev[j];
      float diag = upLeft + s(i, j);
      float d = D(i, j);
      cell(i, j, up, diag, d, e, E, V, F, h, left, cur, ti);
      upLeft = up;
    }
    endRow(i, len2, prev, cur, best, marker);
  }
  return bestEnd(prev, len2, best, marker);
}

// The programme when a row's cell scores and openings can be laid out
// first: fill(i, openings) writes the len2 openings of row i and gives its
// len2 cell scores (valid until the next call), and
// the row's cells run four columns a step, what depends on the row above
// only (the diagonal, the vertical gap and its start) in vectors, then the
// horizontal chain through the four lanes in order. Each value, start and
// comparison is that of programme() on the same operands. openings holds
// len2 values beside work.
template <class Fill>
float programmeRows(int len1, int len2, Fill fill, float e, void* work, float* openings, int** tb, int* marker,
                    bool* stopped) {
  float* prev = static_cast<float*>(work);
  float* cur = prev + len2;
  float* E = cur + len2;
  int* V = reinterpret_cast<int*>(E + len2);
  float* Dr = openings;
  const float* S = fill(0, Dr);
  for (int j = 0; j < len2; j++) {
    prev[j] = S[j];
    E[j] = kAlignMinusInf;
    V[j] = 1;
    tb[0][j] = 0;
  }
  float best = kAlignWorst;
  *marker = 0;
  *stopped = false;
#if SCORE_COLUMNS4
  const __m128 ve = _mm_set1_ps(e);
#endif
  for (int i = 1; i < len1; i++) {
    if (sh->userInterrupt) {
      *stopped = true;
      return best;
    }
    S = fill(i, Dr);
    int* ti = tb[i];
    float left = S[0];
    cur[0] = left;
    ti[0] = 0;
    float F = kAlignMinusInf;
    int h = 1;
    int j = 1;
#if SCORE_COLUMNS4
    const __m128i vi = _mm_set1_epi32(i);
    for (; j + 4 <= len2; j += 4) {
      const __m128 diag = _mm_add_ps(_mm_loadu_ps(prev + j - 1), _mm_loadu_ps(S + j));
      const __m128 d = _mm_loadu_ps(Dr + j);
      const __m128 extend = _mm_sub_ps(_mm_loadu_ps(E + j), ve), open = _mm_sub_ps(_mm_loadu_ps(prev + j), d);
      const __m128 opens = _mm_cmpgt_ps(open, extend);
      const __m128 Ej = _mm_or_ps(_mm_and_ps(opens, open), _mm_andnot_ps(opens, extend));
      const __m128i oi = _mm_castps_si128(opens);
      const __m128i Vj = _mm_or_si128(_mm_and_si128(oi, vi), _mm_andnot_si128(oi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(V + j))));
      _mm_storeu_ps(E + j, Ej);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(V + j), Vj);
      // The start of each cell before the horizontal gap: the diagonal, or
      // the vertical gap when the diagonal is below it.
      const __m128 below = _mm_cmplt_ps(diag, Ej);
      const __m128 v0 = _mm_or_ps(_mm_and_ps(below, Ej), _mm_andnot_ps(below, diag));
      const __m128i t0 = _mm_and_si128(_mm_castps_si128(below), Vj);
      auto lane = [&](int k, float dk, float vk, int tk, float* v, int* t) __attribute__((always_inline)) {
        const float x = F - e, o = left - dk;
        if (o > x) {
          F = o;
          h = j + k;
        } else {
          F = x;
        }
        if (F > vk) {
          vk = F;
          tk = -h;
        }
        *v = vk;
        *t = tk;
        left = vk;
      };
      float c0, c1, c2, c3;
      int r0, r1, r2, r3;
      lane(0, _mm_cvtss_f32(d), _mm_cvtss_f32(v0), _mm_cvtsi128_si32(t0), &c0, &r0);
      lane(1, _mm_cvtss_f32(_mm_shuffle_ps(d, d, 1)), _mm_cvtss_f32(_mm_shuffle_ps(v0, v0, 1)),
           _mm_cvtsi128_si32(_mm_shuffle_epi32(t0, 1)), &c1, &r1);
      lane(2, _mm_cvtss_f32(_mm_shuffle_ps(d, d, 2)), _mm_cvtss_f32(_mm_shuffle_ps(v0, v0, 2)),
           _mm_cvtsi128_si32(_mm_shuffle_epi32(t0, 2)), &c2, &r2);
      lane(3, _mm_cvtss_f32(_mm_shuffle_ps(d, d, 3)), _mm_cvtss_f32(_mm_shuffle_ps(v0, v0, 3)),
           _mm_cvtsi128_si32(_mm_shuffle_epi32(t0, 3)), &c3, &r3);
      _mm_storeu_ps(cur + j, _mm_set_ps(c3, c2, c1, c0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(ti + j), _mm_set_epi32(r3, r2, r1, r0));
    }
#endif
    float upLeft = prev[j - 1];
    for (; j < len2; j++) {
      const float up = prev[j];
      float diag = upLeft + S[j];
      float d = Dr[j];
      cell(i, j, up, diag, d, e, E, V, F, h, left, cur, ti);
      upLeft = up;
    }
    endRow(i, len2, prev, cur, best, marker);
  }
  return bestEnd(prev, len2, best, marker);
}

// One input of the result: maps member rows (an alignment's column maps,
// or the position itself for a sequence) and may have a source row.
struct Side {
  int rows;
  int* const* al;  // null: a single sequence
  bool source;
};

// The result rows while they are written backwards: row r lies at
// base + r x L and column k is written at index k.
struct Result {
  int* base;
  long long L;
  Side a, b;
  long long k;
  int* row(int r) const { return base + r * L; }
  int sourceRow(int which) const { return a.rows + b.rows + (which == 1 && a.source ? 1 : 0); }
  void put(int i, int j) {
    k--;
    for (int r = 0; r < a.rows; r++) row(r)[k] = i < 0 ? -1 : (a.al ? a.al[r][i] : i);
    for (int r = 0; r < b.rows; r++) row(a.rows + r)[k] = j < 0 ? -1 : (b.al ? b.al[r][j] : j);
    if (a.source) row(sourceRow(0))[k] = i;
    if (b.source) row(sourceRow(1))[k] = j;
  }
};

void trace(Result* out, int len1, int len2, int* const* tb, int marker) {
  int i = len1 - 1, j = len2 - 1;
  if (marker > 0) {
    for (; i > marker; i--) out->put(i, -1);
  } else if (marker < 0) {
    for (; j > -marker; j--) out->put(-1, j);
  }
  while (i > 0 && j > 0) {
    int t = tb[i][j];
    if (t == 0) {
      out->put(i--, j--);
    } else if (t > 0) {
      for (; i >= t; i--) out->put(i, -1);
    } else {
      for (; j >= -t; j--) out->put(-1, j);
    }
  }
  out->put(i, j);
  if (i == 0)
    for (j--; j >= 0; j--) out->put(-1, j);
  else
    for (i--; i >= 0; i--) out->put(i, -1);
}

// Packs the rows to the width written and lays the row pointers of the
// maps over the start of the block; returns the width.
int pack(Result* out, int** maps) {
  long long W = out->L - out->k;
  int rows = out->a.rows + out->b.rows + (out->a.source ? 1 : 0) + (out->b.source ? 1 : 0);
  int* packed = out->base;
  for (int r = 0; r < rows; r++) std::memmove(packed + r * W, out->row(r) + out->k, W * sizeof(int));
  out->L = W;
  out->k = 0;
  for (int r = 0; r < out->a.rows + out->b.rows; r++) maps[r] = packed + r * W;
  return static_cast<int>(W);
}

struct Outputs {
  int** source1;
  int** source2;
  int*** result;
  int* width;
  float* score;
};

// Runs a programme for two sides and assembles the result block: run(work,
// tb, &marker, &stopped) fills the traceback and gives the best end.
template <class Run>
int alignWith(int len1, int len2, const Side& a, const Side& b, Run run, const Outputs& o) {
  if (tooLong(len1, len2)) return 0;
  if (len1 < 1 || len2 < 1) return 0;
  long long L = static_cast<long long>(len1) + len2;
  long long members = a.rows + b.rows;
  long long rows = members + (a.source ? 1 : 0) + (b.source ? 1 : 0);
  long long bytes = 4 * (rows * L + 2 * members);
  if (bytes < 16LL * len2) bytes = 16LL * len2;
  char* block = static_cast<char*>(banew(static_cast<size_t>(bytes)));
  if (!block) return 0;
  int** tb = traceback(len1, len2);
  if (!tb) {
    bfree(block);
    return 0;
  }
  int marker = 0;
  bool stopped = false;
  float best = run(static_cast<void*>(block), tb, &marker, &stopped);
  if (stopped) {
    free_mt(tb);
    bfree(block);
    return 0;
  }
  int** maps = reinterpret_cast<int**>(block);
  Result out{reinterpret_cast<int*>(block) + 2 * members, L, a, b, L};
  trace(&out, len1, len2, tb, marker);
  free_mt(tb);
  int W = pack(&out, maps);
  if (o.source1) *o.source1 = a.source ? out.row(out.sourceRow(0)) : maps[0];
  if (o.source2) *o.source2 = b.source ? out.row(out.sourceRow(1)) : maps[a.rows];
  *o.result = maps;
  *o.width = W;
  *o.score = best;
  return 1;
}

// The same for the programme over cell and opening functions.
template <class Cell, class Open>
int align(int len1, int len2, const Side& a, const Side& b, Cell s, Open D, float e, const Outputs& o) {
  return alignWith(
      len1, len2, a, b,
      [&](void* work, int** tb, int* marker, bool* stopped) {
        return programme(len1, len2, s, D, e, work, tb, marker, stopped);
      },
      o);
}

const S_VAAL* alignmentOf(const S_VAPF* p) {
  const S_VAAL* a = p ? static_cast<const S_VAAL*>(p->shared) : nullptr;
  if (!a || !a->al || !a->se || a->nseq < 1 || a->length < 1 || !p->mx || p->length < a->length) return nullptr;
  return a;
}

Side sideOf(const S_VAAL* a) { return Side{a->nseq, a->al, true}; }
const Side kSequence{1, nullptr, false};

inline int safeCode(const char* codes, int j) {
  int c = static_cast<unsigned char>(codes[j]);
  return c < CM_LETTERS ? c : 23;
}

// The maxima of the score-only rows, a > b ? a : b and a >= b ? a : b with
// their ties, signed zeros and NaNs. GCC compiles the plain forms to max
// and compare-and-mask instructions; clang at -O1 (the sanitizer build)
// compiles them to jumps, with a coverage counter on each edge, so there
// they are spelled as those instructions.
#if defined(__clang__) && defined(__x86_64__) && defined(__SSE2__)
inline float above(float a, float b) { return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b))); }
inline float atLeast(float a, float b) {
  const __m128 x = _mm_set_ss(a), y = _mm_set_ss(b), keep = _mm_cmpge_ss(x, y);
  return _mm_cvtss_f32(_mm_or_ps(_mm_and_ps(keep, x), _mm_andnot_ps(keep, y)));
}
#else
inline float above(float a, float b) { return a > b ? a : b; }
inline float atLeast(float a, float b) { return a >= b ? a : b; }
#endif

// The matrix row of each code of the first sequence over the second
// sequence's codes (the score of every cell of a row is then one load),
// made on first use within a call.
// The second sequence's codes, each checked once, serve every row.
struct ScoreRows {
  std::vector<float> area;
  std::vector<unsigned char> codes;
  unsigned call = 0;
  unsigned stamp[CM_LETTERS] = {};
  long n = 0;
  void begin(long len2, const char* codes2) {
    if (static_cast<long>(area.size()) < CM_LETTERS * len2) {
      area.assign(static_cast<size_t>(CM_LETTERS * len2), 0.0f);
      for (unsigned& st : stamp) st = 0;
    }
    codes.resize(static_cast<size_t>(len2));
    for (long j = 0; j < len2; j++) codes[static_cast<size_t>(j)] = static_cast<unsigned char>(safeCode(codes2, static_cast<int>(j)));
    n = len2;
    ++call;
  }
  const float* row(const float* const* matrix, int code) {
    float* r = area.data() + code * n;
    if (stamp[code] != call) {
      const float* m = matrix[code];
      const unsigned char* c = codes.data();
      for (long j = 0; j < n; j++) r[j] = m[c[j]];
      stamp[code] = call;
    }
    return r;
  }
};

ScoreRows& scoreRows() {
  static ScoreRows rows;
  return rows;
}

// One row of the score-only programme: H(i, j) from the previous row, the
// vertical gap row E (updated in place) and the horizontal gap F; m holds
// the row's cell scores.
void scoreRow(const float* prev, float* cur, float* E, const float* m, int len2, float o, float e) {
  cur[0] = m[0];
  float F = kAlignMinusInf;
  for (int j = 1; j < len2; j++) {
    float diag = prev[j - 1] + m[j];
    float extend = E[j] - e, open = prev[j] - o;
    E[j] = above(open, extend);
    extend = F - e;
    open = cur[j - 1] - o;
    F = above(open, extend);
    cur[j] = above(F, atLeast(diag, E[j]));
  }
}

// The same row when opening costs at least as much as extending. Then
// H(j - 1) - o = max(P(j - 1) - o, F(j - 1) - o) with P = max(diagonal, E),
// and F(j - 1) - o never beats F(j - 1) - e, so F(j) = max(P(j - 1) - o,
// F(j - 1) - e): the chain from cell to cell is one subtraction and one
// maximum instead of running through H, with the same single-precision
// values, since subtraction and rounding keep the order of maxima.
void scoreRowShort(const float* prev, float* cur, float* E, const float* m, int len2, float o, float e) {
  float pLeft = m[0];
  cur[0] = pLeft;
  float F = kAlignMinusInf;
  float upLeft = prev[0];
  for (int j = 1; j < len2; j++) {
    const float up = prev[j];
    float diag = upLeft + m[j];
    upLeft = up;
    float ej = above(up - o, E[j] - e);
    E[j] = ej;
    float p = atLeast(diag, ej);
    F = above(pLeft - o, F - e);
    cur[j] = above(F, p);
    pLeft = p;
  }
}

// Rows a and b of the short form in one sweep: row b runs one column behind
// row a, so the two horizontal-gap chains overlap in the pipeline. prev is
// the row above a, mid receives a and cur receives b; ma and mb hold their
// cell scores.
void scoreTwoRows(const float* prev, float* mid, float* cur, float* E, const float* ma, const float* mb, int len2,
                  float o, float e) {
  float paLeft = ma[0], pbLeft = mb[0];
  mid[0] = paLeft;
  cur[0] = pbLeft;
  float hLeft = paLeft;  // H of row a one column back
  float Fa = kAlignMinusInf, Fb = kAlignMinusInf;
  int j = 1;
#if SCORE_COLUMNS4
  // Four columns a step: what depends on the row above only (row a's
  // vertical gap and diagonal) is computed for all four at once, then the
  // horizontal chains run through the four lanes in order. Each value is
  // the same single-precision operation on the same operands as in the
  // one-column loop below; the four columns' rows are read and written
  // once as vectors.
  const __m128 vo = _mm_set1_ps(o), ve = _mm_set1_ps(e);
  for (; j + 4 <= len2; j += 4) {
    const __m128 ea = _mm_max_ps(_mm_sub_ps(_mm_loadu_ps(prev + j), vo), _mm_sub_ps(_mm_loadu_ps(E + j), ve));
    const __m128 da = _mm_add_ps(_mm_loadu_ps(prev + j - 1), _mm_loadu_ps(ma + j));
    const __m128 keep = _mm_cmpge_ps(da, ea);
    const __m128 pa = _mm_or_ps(_mm_and_ps(keep, da), _mm_andnot_ps(keep, ea));
    const __m128 eax = _mm_sub_ps(ea, ve);
    const __m128 mbv = _mm_loadu_ps(mb + j);
    float ha[4], eb[4], cb[4];
    auto lane = [&](int k, float pak, float eaxk, float mbk) __attribute__((always_inline)) {
      Fa = above(paLeft - o, Fa - e);
      const float h = above(Fa, pak);
      ha[k] = h;
      paLeft = pak;
      const float b = above(h - o, eaxk);
      eb[k] = b;
      const float p = atLeast(hLeft + mbk, b);
      Fb = above(pbLeft - o, Fb - e);
      cb[k] = above(Fb, p);
      pbLeft = p;
      hLeft = h;
    };
    lane(0, _mm_cvtss_f32(pa), _mm_cvtss_f32(eax), _mm_cvtss_f32(mbv));
    lane(1, _mm_cvtss_f32(_mm_shuffle_ps(pa, pa, 1)), _mm_cvtss_f32(_mm_shuffle_ps(eax, eax, 1)),
         _mm_cvtss_f32(_mm_shuffle_ps(mbv, mbv, 1)));
    lane(2, _mm_cvtss_f32(_mm_shuffle_ps(pa, pa, 2)), _mm_cvtss_f32(_mm_shuffle_ps(eax, eax, 2)),
         _mm_cvtss_f32(_mm_shuffle_ps(mbv, mbv, 2)));
    lane(3, _mm_cvtss_f32(_mm_shuffle_ps(pa, pa, 3)), _mm_cvtss_f32(_mm_shuffle_ps(eax, eax, 3)),
         _mm_cvtss_f32(_mm_shuffle_ps(mbv, mbv, 3)));
    _mm_storeu_ps(mid + j, _mm_set_ps(ha[3], ha[2], ha[1], ha[0]));
    _mm_storeu_ps(E + j, _mm_set_ps(eb[3], eb[2], eb[1], eb[0]));
    _mm_storeu_ps(cur + j, _mm_set_ps(cb[3], cb[2], cb[1], cb[0]));
  }
#endif
  float upLeft = prev[j - 1];  // the row above a one column back
  for (; j < len2; j++) {
    const float up = prev[j];
    float ea = above(up - o, E[j] - e);
    float p = atLeast(upLeft + ma[j], ea);
    upLeft = up;
    Fa = above(paLeft - o, Fa - e);
    float ha = above(Fa, p);
    mid[j] = ha;
    paLeft = p;
    float eb = above(ha - o, ea - e);
    E[j] = eb;
    p = atLeast(hLeft + mb[j], eb);
    Fb = above(pbLeft - o, Fb - e);
    cur[j] = above(Fb, p);
    pbLeft = p;
    hLeft = ha;
  }
}

}  // namespace alignprofiles

float alsescore(const S_VAAL* a, int column, int code) {
  const S_CMMT* m = alignprofiles::matrix();
  float best = kAlignWorst;
  if (!m || code < 0 || code >= CM_LETTERS) return best;
  for (int s = 0; s < a->nseq; s++) {
    char c = alignprofiles::letterAt(a, s, column);
    if (!c) continue;
    float v = static_cast<float>(static_cast<int>(m->m[code][alignprofiles::code(c)]));
    if (v > best) best = v;
  }
  return best;
}

float alalscore(const S_VAAL* a1, const S_VAAL* a2, int column1, int column2) {
  const S_CMMT* m = alignprofiles::matrix();
  float best = kAlignWorst;
  if (!m) return best;
  for (int s = 0; s < a1->nseq; s++) {
    char c1 = alignprofiles::letterAt(a1, s, column1);
    if (!c1) continue;
    const float* row = m->m[alignprofiles::code(c1)];
    for (int t = 0; t < a2->nseq; t++) {
      char c2 = alignprofiles::letterAt(a2, t, column2);
      if (!c2) continue;
      float v = static_cast<float>(static_cast<int>(row[alignprofiles::code(c2)]));
      if (v > best) best = v;
    }
  }
  return best;
}

namespace alignprofiles {

// A profile's columns as their nonzero letter weights, in letter order. A
// column of a profile holds few of the 27 letters; a zero weight adds a
// signed zero to the cell's sum, which leaves a sum that started at +0
// unchanged as long as the other side's scores are finite, so the short sum
// gives the full one's value bit for bit (the build's ISO mode contracts no
// multiply and add into one rounding). take() refuses (and the caller
// sums all letters) when a score of the other side is not finite.
bool SparseColumns::take(float* const* scores, int rows, float* const* columns, int n) {
  for (int i = 0; i < rows; i++)
    for (int l = 0; l < 27; l++)
      if (!std::isfinite(scores[i][l])) return false;
  start.assign(static_cast<size_t>(n) + 1, 0);
  letter.clear();
  weight.clear();
  for (int j = 0; j < n; j++) {
    for (int l = 0; l < 27; l++)
      if (columns[j][l] != 0) {
        letter.push_back(static_cast<unsigned char>(l));
        weight.push_back(columns[j][l]);
      }
    start[j + 1] = static_cast<int>(letter.size());
  }
  return true;
}

// The openings (oi + o2[j]) / 2 of a row, four columns a step where it can.
void openingsRow(float oi, const float* o2, int len2, float* Dr) {
  int j = 0;
#if SCORE_COLUMNS4
  const __m128 vo = _mm_set1_ps(oi), half = _mm_set1_ps(0.5f);
  for (; j + 4 <= len2; j += 4) _mm_storeu_ps(Dr + j, _mm_mul_ps(_mm_add_ps(vo, _mm_loadu_ps(o2 + j)), half));
#endif
  for (; j < len2; j++) Dr[j] = (oi + o2[j]) * 0.5f;
}

// The cell scores of the profile matrix q (len1 rows) against the sparse
// columns of the other profile, made four rows at a time: each column's
// letters run once for the four rows, whose scores lie in the lanes of a
// vector (q transposed, letter by letter), each lane the sum the one-row
// form makes, term by term in the same order. Four columns are then
// turned into four row pieces.
void RowBlocks::begin(float* const* q, int rows, const SparseColumns& columns, int n) {
  sp = &columns;
  len1 = rows;
  len2 = n;
  block = -1;
#if SCORE_COLUMNS4
  stride1 = rows + 4;
  qt.assign(27 * static_cast<size_t>(stride1), 0.0f);
  for (int i = 0; i < rows; i++)
    for (int l = 0; l < 27; l++) qt[static_cast<size_t>(l) * stride1 + i] = q[i][l];
  area.assign(4 * static_cast<size_t>(n), 0.0f);
#else
  this->q = q;
  area.assign(static_cast<size_t>(n), 0.0f);
#endif
}

const float* RowBlocks::row(int i) {
  const int* start = sp->start.data();
  const unsigned char* letter = sp->letter.data();
  const float* weight = sp->weight.data();
#if SCORE_COLUMNS4
  const int b = i / 4;
  float* out = area.data();
  if (b != block) {
    block = b;
    const float* base = qt.data() + 4 * b;
    auto column = [&](int j) __attribute__((always_inline)) {
      __m128 v = _mm_setzero_ps();
      for (int k = start[j], end = start[j + 1]; k < end; k++)
        v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(base + static_cast<size_t>(letter[k]) * stride1),
                                     _mm_set1_ps(weight[k])));
      return v;
    };
    int j = 0;
    for (; j + 4 <= len2; j += 4) {
      __m128 c0 = column(j), c1 = column(j + 1), c2 = column(j + 2), c3 = column(j + 3);
      _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
      _mm_storeu_ps(out + j, c0);
      _mm_storeu_ps(out + len2 + j, c1);
      _mm_storeu_ps(out + 2 * static_cast<size_t>(len2) + j, c2);
      _mm_storeu_ps(out + 3 * static_cast<size_t>(len2) + j, c3);
    }
    for (; j < len2; j++) {
      alignas(16) float lanes[4];
      _mm_store_ps(lanes, column(j));
      for (int r = 0; r < 4; r++) out[static_cast<size_t>(r) * len2 + j] = lanes[r];
    }
  }
  return out + static_cast<size_t>(i - 4 * b) * len2;
#else
  const float* qi = q[i];
  float* out = area.data();
  for (int j = 0; j < len2; j++) {
    float v = 0;
    for (int k = start[j], end = start[j + 1]; k < end; k++) v += qi[letter[k]] * weight[k];
    out[j] = v;
  }
  return out;
#endif
}

}  // namespace alignprofiles

float** mkpfmt(const S_VAPF* p) {
  const S_CMMT* m = alignprofiles::matrix();
  if (!m || !p->mx || p->length < 1) return nullptr;
  float** q = reinterpret_cast<float**>(new_mt(p->length, 29, 4));
  if (!q) return nullptr;
  for (int i = 0; i < p->length; i++) {
    const float* P = p->mx[i];
    float* Q = q[i];
    for (int l = 0; l < 27; l++) Q[l] = 0;
    Q[27] = P[27];
    Q[28] = P[28];
    for (int k = 0; k < 27; k++) {
      float w = P[k];
      if (w > 0)
        for (int l = 0; l < 27; l++) Q[l] += m->m[k][l] * w;
    }
  }
  return q;
}

int NW_alalal(float e, const S_VAPF* p1, const S_VAPF* p2, int** source1, int** source2, int*** result,
              int* width, float* score) {
  const S_VAAL* a1 = alignprofiles::alignmentOf(p1);
  const S_VAAL* a2 = alignprofiles::alignmentOf(p2);
  if (!a1 || !a2) return 0;
  auto s = [&](int i, int j) { return alalscore(a1, a2, i, j); };
  auto D = [&](int i, int j) { return (p1->mx[i][27] + p2->mx[j][27]) * 0.5f; };
  return alignprofiles::align(a1->length, a2->length, alignprofiles::sideOf(a1), alignprofiles::sideOf(a2), s,
                              D, e, {source1, source2, result, width, score});
}

int NW_alseal(float e, const S_VAPF* p, const char* codes, int n, const float* openings, int** source,
              int*** result, int* width, float* score) {
  const S_VAAL* a = alignprofiles::alignmentOf(p);
  if (!a || !codes || !openings) return 0;
  auto s = [&](int i, int j) { return alsescore(a, i, alignprofiles::safeCode(codes, j)); };
  auto D = [&](int i, int j) { return (p->mx[i][27] + openings[j]) * 0.5f; };
  return alignprofiles::align(a->length, n, alignprofiles::sideOf(a), alignprofiles::kSequence, s, D, e,
                              {source, nullptr, result, width, score});
}

int NW_alpfpf(float e, const S_VAPF* p1, const S_VAPF* p2, int** source1, int** source2, int*** result,
              int* width, float* score) {
  const S_VAAL* a1 = alignprofiles::alignmentOf(p1);
  const S_VAAL* a2 = alignprofiles::alignmentOf(p2);
  if (!a1 || !a2) return 0;
  if (alignprofiles::tooLong(a1->length, a2->length)) return 0;
  float** q = mkpfmt(p1);
  if (!q) return 0;
  // The cell functions go into the programme's loop at every optimisation
  // level: a call per cell would cost more than the cell.
  // The openings of both sides lie in two plain arrays, and the cell
  // functions hold plain pointers, so that a cell reads no row pointer or
  // vector record for them.
  std::vector<float> open1(static_cast<size_t>(a1->length)), open2(static_cast<size_t>(a2->length));
  for (int i = 0; i < a1->length; i++) open1[static_cast<size_t>(i)] = q[i][27];
  for (int j = 0; j < a2->length; j++) open2[static_cast<size_t>(j)] = p2->mx[j][27];
  const float* o1 = open1.data();
  const float* o2 = open2.data();
  auto D = [o1, o2](int i, int j) __attribute__((always_inline)) { return (o1[i] + o2[j]) * 0.5f; };
  int ok;
  alignprofiles::SparseColumns sparse;
  if (sparse.take(q, a1->length, p2->mx, a2->length)) {
    // The same sums over the letters each column of the second profile holds.
    const int len1 = a1->length, len2 = a2->length;
    // A row's cell scores and openings are laid out before its cells.
    alignprofiles::RowBlocks blocks;
    blocks.begin(q, len1, sparse, len2);
    auto fill = [&blocks, o1, o2, len2](int i, float* Dr) {
      alignprofiles::openingsRow(o1[i], o2, len2, Dr);
      return blocks.row(i);
    };
    std::vector<float> openingRow(static_cast<size_t>(len2));
    float* openings = openingRow.data();
    ok = alignprofiles::alignWith(
        len1, len2, alignprofiles::sideOf(a1), alignprofiles::sideOf(a2),
        [&](void* work, int** tb, int* marker, bool* stopped) {
          return alignprofiles::programmeRows(len1, len2, fill, e, work, openings, tb, marker, stopped);
        },
        {source1, source2, result, width, score});
  } else {
    auto s = [&](int i, int j) __attribute__((always_inline)) {
      float v = 0;
      for (int l = 0; l < 27; l++) v += q[i][l] * p2->mx[j][l];
      return v;
    };
    ok = alignprofiles::align(a1->length, a2->length, alignprofiles::sideOf(a1), alignprofiles::sideOf(a2), s, D, e,
                              {source1, source2, result, width, score});
  }
  free_mt(q);
  return ok;
}

int NW_alsepf(float e, const S_VAPF* p, const char* codes, int n, const float* openings, int** source,
              int*** result, int* width, float* score) {
  const S_VAAL* a = alignprofiles::alignmentOf(p);
  if (!a || !codes || !openings) return 0;
  if (alignprofiles::tooLong(a->length, n)) return 0;
  float** q = mkpfmt(p);
  if (!q) return 0;
  auto s = [&](int i, int j) __attribute__((always_inline)) { return q[i][alignprofiles::safeCode(codes, j)]; };
  auto D = [&](int i, int j) __attribute__((always_inline)) { return (q[i][27] + openings[j]) * 0.5f; };
  int ok = alignprofiles::align(a->length, n, alignprofiles::sideOf(a), alignprofiles::kSequence, s, D, e,
                                {source, nullptr, result, width, score});
  free_mt(q);
  return ok;
}

namespace alignprofiles {

// Room of n bytes at the scratch free position (rounded up to 8 and
// stored back), without reserving it; null when the main area lacks it.
char* freeRoom(long long n) {
  char* top = memali(&sh->scratchTop);
  long long room = sh->scratch + sh->BufferSpace - top;
  return n <= room ? top : nullptr;
}

const char* commandText() { return sh->rawLine ? sh->rawLine : ""; }

}  // namespace alignprofiles

int NW_aldidi(int len1, int len2, float** similarity, int*** result, int* width, float* score, float open,
              float e) {
  if (alignprofiles::tooLong(len1, len2)) return 0;
  if (len1 <= 0 || len2 <= 0) return wrer("[648] sequence has zero length");
  long long L = static_cast<long long>(len1) + len2;
  long long bytes = 16 + 8 * L;
  if (bytes < 16LL * len2) bytes = 16LL * len2;
  char* block = alignprofiles::freeRoom(bytes);
  if (!block) return wrer("[647] NW_aldidi: out of buffer space in %s", alignprofiles::commandText());
  int** tb = alignprofiles::traceback(len1, len2);
  if (!tb) return 0;
  auto s = [&](int i, int j) { return similarity[i][j]; };
  auto D = [&](int, int) { return open; };
  int marker = 0;
  bool stopped = false;
  float best = alignprofiles::programme(len1, len2, s, D, e, block, tb, &marker, &stopped);
  if (stopped) {
    free_mt(tb);
    return 0;
  }
  int** maps = reinterpret_cast<int**>(block);
  alignprofiles::Result out{reinterpret_cast<int*>(block) + 4, L, alignprofiles::kSequence,
                            alignprofiles::kSequence, L};
  alignprofiles::trace(&out, len1, len2, tb, marker);
  free_mt(tb);
  *width = alignprofiles::pack(&out, maps);
  *result = maps;
  *score = best;
  return 1;
}

int NW_sc(const char* codes1, const char* codes2, int len1, int len2, const float* const* matrix,
          const float* openings1, float e, const float*, float* score, int* count) {
  if (len1 < 1 || len2 < 1) return 0;
  float* prev = reinterpret_cast<float*>(alignprofiles::freeRoom(12LL * len2));
  if (!prev) return wrer("[646] NW_sc: out of buffer space in %s", alignprofiles::commandText());
  float* cur = prev + len2;
  float* E = cur + len2;
  // The two-row sweep needs a fourth row; without room for it the rows
  // run one by one.
  float* mid = alignprofiles::freeRoom(16LL * len2) ? E + len2 : nullptr;
  const float o1 = openings1[0];
  alignprofiles::ScoreRows& sr = alignprofiles::scoreRows();
  sr.begin(len2, codes2);
  auto rowOf = [&](int i) { return sr.row(matrix, alignprofiles::safeCode(codes1, i)); };
  const float* row0 = rowOf(0);
  for (int j = 0; j < len2; j++) {
    prev[j] = row0[j];
    E[j] = kAlignMinusInf;
  }
  float best = kAlignMinusInf;
  int i = 1;
  if (o1 >= e && mid) {
    for (; i + 1 < len1; i += 2) {
      if (sh->userInterrupt) return 0;
      const float* ma = rowOf(i);
      const float* mb = rowOf(i + 1);
      alignprofiles::scoreTwoRows(prev, mid, cur, E, ma, mb, len2, o1, e);
      if (mid[len2 - 1] > best) best = mid[len2 - 1];
      if (cur[len2 - 1] > best) best = cur[len2 - 1];
      float* x = prev;
      prev = cur;
      cur = x;
    }
  }
  for (; i < len1; i++) {
    if (sh->userInterrupt) return 0;
    const float* m = rowOf(i);
    if (o1 >= e)
      alignprofiles::scoreRowShort(prev, cur, E, m, len2, o1, e);
    else
      alignprofiles::scoreRow(prev, cur, E, m, len2, o1, e);
    if (cur[len2 - 1] > best) best = cur[len2 - 1];
    float* x = prev;
    prev = cur;
    cur = x;
  }
  for (int j = 1; j < len2; j++)
    if (prev[j] > best) best = prev[j];
  *score = best;
  *count = 0;
  return 1;
}
