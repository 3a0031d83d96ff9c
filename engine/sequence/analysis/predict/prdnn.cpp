// The predictor's nearest-neighbour profiles: the homology test of
// database entries, the search for the 25 closest database windows of
// every segment window, their vote (Reason), the fragment states of
// homologous entries (LookUp) and the progress dots.
#include "engine/sequence/analysis/predict/prdnn.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"

unsigned char Hml[PRD_MAX_ENTRIES];

bool prdResidueCodes(const int* s, int n) {
  for (int i = 0; i < n; i++)
    if (static_cast<unsigned>(s[i]) >= PRD_RESIDUES) return false;
  return true;
}

namespace prdnn {

enum {
  HOMOLOGY_WORD = 6,     // residues of a word of the homology test
  HOMOLOGY_COUNT = 12,   // an entry sharing more words is homologous
  FRAGMENT = 7,          // residues of an identical fragment
  CENTRE = 6,            // the voting residue of a window
  DOTS = 49              // dots of a progress line
};

const float NO_DISTANCE = 1000.0f;  // distance of a slot without a window

bool same(const int* a, const int* b, int n) {
  for (int i = 0; i < n; i++)
    if (a[i] != b[i]) return false;
  return true;
}

// The progress dots of one search over W windows (verbose only).
struct Dots {
  bool on;
  float step = 1.0f;
  int per = 1;      // dots of one print
  int written = 0;
  int last = 0;     // window of the last print
  Dots(int W, bool verbose) : on(verbose) {
    if (W <= 0) return;
    step = static_cast<float>(W) / 50.0f;
    if (step < 0.5f) {
      per = static_cast<int>(1.0f / step);
      step = 1.0f;
    }
  }
  void put(int k) {
    FILE* f = prdOutput();
    for (int i = 0; i < k; i++) std::fputc('.', f);
    written += k;
    std::fflush(f);
  }
  void at(int w) {
    if (!on || written > DOTS - 1) return;
    if (w != 0 && w - last < static_cast<int>(step)) return;
    put(per);
    last = w;
  }
  void finish() {
    if (!on) return;
    if (written < DOTS) put(DOTS - written);
    FILE* f = prdOutput();
    std::fputs("!\n", f);
    std::fflush(f);
  }
};

// The neighbour list of one segment window: 25 slots (distance, database
// entry, window start; entry -1 without a window), the worst of them and
// its distance.
struct Neighbours {
  float dist[PRD_NEIGHBOURS];
  int entry[PRD_NEIGHBOURS];
  int start[PRD_NEIGHBOURS];
  int worst;
  float limit;
  void clear() {
    for (int i = 0; i < PRD_NEIGHBOURS; i++) {
      dist[i] = NO_DISTANCE;
      entry[i] = -1;
      start[i] = -1;
    }
    worst = 0;
    limit = NO_DISTANCE;
  }
  // A window strictly closer than the worst slot replaces it; the worst
  // slot is then the first of the largest distance.
  void take(float d, int k, int t) {
    dist[worst] = d;
    entry[worst] = k;
    start[worst] = t;
    worst = 0;
    for (int i = 1; i < PRD_NEIGHBOURS; i++)
      if (dist[i] > dist[worst]) worst = i;
    limit = dist[worst];
  }
};

enum { BLOCK = 8 };  // database windows whose first seven terms are summed together

#if defined(__SSE2__)
// The window's 13 rows as one 16-lane column per database code.
struct Columns {
  alignas(16) float v[PRD_RESIDUES][16];
  void set(const int* q, float*** mbr) {
    for (int b = 0; b < PRD_RESIDUES; b++)
      for (int c = 0; c < 16; c++) v[b][c] = c < PRD_WINDOW ? mbr[c][q[c]][b] : 0.0f;
  }
};

// 16 lanes of running sums: lane c holds the first c terms of the window
// starting c residues back. At each residue every lane moves up one and
// adds its term, so each window is summed in position order, and lane 12
// then holds the complete sum of the window ending there.
struct Lanes {
  __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
  static __m128 up(__m128 v, __m128 below) {
    return _mm_castsi128_ps(
        _mm_or_si128(_mm_slli_si128(_mm_castps_si128(v), 4), _mm_srli_si128(_mm_castps_si128(below), 12)));
  }
  float add(const float* col) {
    a3 = _mm_add_ps(up(a3, a2), _mm_load_ps(col + 12));
    a2 = _mm_add_ps(up(a2, a1), _mm_load_ps(col + 8));
    a1 = _mm_add_ps(up(a1, a0), _mm_load_ps(col + 4));
    a0 = _mm_add_ps(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(a0), 4)), _mm_load_ps(col));
    return _mm_cvtss_f32(a3);
  }
};

// The full sums of the windows of entry k (codes e, m residues) against N
// segment windows side by side, in window order, each taken when it is
// below that list's worst distance.
template <int N>
void slide(const Columns* const* cols, Neighbours* const* nb, const int* e, int m, int k) {
  Lanes x[N];
  for (int p = 0; p < m; p++) {
    float d[N];
    for (int j = 0; j < N; j++) d[j] = x[j].add(cols[j]->v[e[p]]);
    if (p < PRD_WINDOW - 1) continue;
    for (int j = 0; j < N; j++)
      if (d[j] < nb[j]->limit) nb[j]->take(d[j], k, p - (PRD_WINDOW - 1));
  }
}
#endif

// The 25 closest database windows of the segment window at q (codes 0 to
// 19) over the entries that are not homologous. A sum is abandoned after
// seven terms, and after each further one, once it is not below the worst
// distance. The seven-term sums of a block of windows are made side by
// side against the worst distance at the block's start: the worst
// distance only falls, so a window dropped then is dropped in order too,
// and the others are taken in order against the current one.
void staged(const int* q, const PrdTrain* train, int nStr, const unsigned char* homologous, float*** mbr,
            Neighbours* nb) {
  const float *r0 = mbr[0][q[0]], *r1 = mbr[1][q[1]], *r2 = mbr[2][q[2]], *r3 = mbr[3][q[3]];
  const float *r4 = mbr[4][q[4]], *r5 = mbr[5][q[5]], *r6 = mbr[6][q[6]], *r7 = mbr[7][q[7]];
  const float *r8 = mbr[8][q[8]], *r9 = mbr[9][q[9]], *r10 = mbr[10][q[10]], *r11 = mbr[11][q[11]];
  const float* r12 = mbr[12][q[12]];
  auto seven = [&](const int* x) {
    float d = r0[x[0]];
    d += r1[x[1]];
    d += r2[x[2]];
    d += r3[x[3]];
    d += r4[x[4]];
    d += r5[x[5]];
    d += r6[x[6]];
    return d;
  };
  // Terms 8 to 13 of a window whose seven-term sum d is below the worst.
  auto rest = [&](float d, const int* x, int k, int t) {
    if (!(d < nb->limit)) return;
    d += r7[x[7]];
    if (!(d < nb->limit)) return;
    d += r8[x[8]];
    if (!(d < nb->limit)) return;
    d += r9[x[9]];
    if (!(d < nb->limit)) return;
    d += r10[x[10]];
    if (!(d < nb->limit)) return;
    d += r11[x[11]];
    if (!(d < nb->limit)) return;
    d += r12[x[12]];
    if (!(d < nb->limit)) return;
    nb->take(d, k, t);
  };
  for (int k = 0; k < nStr; k++) {
    if (homologous[k]) continue;
    const int* e = train->SeqDb[k];
    const int windows = train->lenDb[k] - PRD_WINDOW + 1;
    int t = 0;
    for (; t + BLOCK <= windows; t += BLOCK) {
      float d[BLOCK];
      int below = 0;
      for (int j = 0; j < BLOCK; j++) {
        d[j] = seven(e + t + j);
        below |= d[j] < nb->limit;
      }
      if (!below) continue;
      for (int j = 0; j < BLOCK; j++) rest(d[j], e + t + j, k, t + j);
    }
    for (; t < windows; t++) rest(seven(e + t), e + t, k, t);
  }
}

// The neighbours of n (1 or 2) segment windows qs, each list searched on
// its own and in the same order. When no distance of the cube is negative
// (rising), partial sums never fall, so a window is dropped at some check
// exactly when its full sum is not below the worst distance: the sums are
// then made whole without the checks between terms, both windows in one
// pass over the database.
void nearest(const int* const* qs, Neighbours* const* nb, int n, const PrdTrain* train, int nStr,
             const unsigned char* homologous, float*** mbr, bool rising) {
  for (int j = 0; j < n; j++) nb[j]->clear();
#if defined(__SSE2__)
  if (rising) {
    Columns cols[2];
    const Columns* at[2] = {&cols[0], &cols[1]};
    for (int j = 0; j < n; j++) cols[j].set(qs[j], mbr);
    for (int k = 0; k < nStr; k++) {
      if (homologous[k]) continue;
      if (n == 2)
        slide<2>(at, nb, train->SeqDb[k], train->lenDb[k], k);
      else
        slide<1>(at, nb, train->SeqDb[k], train->lenDb[k], k);
    }
    return;
  }
#endif
  for (int j = 0; j < n; j++) staged(qs[j], train, nStr, homologous, mbr, nb[j]);
}

// The six-residue words of a segment for the homology test of every
// database entry: word values (base 20) with their positions 0 ... n - 7,
// sorted, and per position the last test that found its word.
struct Words {
  enum : uint32_t { SPAN = 64000000 };  // 20 to the 6th: the number of words
  uint64_t* sorted = nullptr;  // word << 32 | position
  int count = 0;
  int* seen = nullptr;
  int test = 0;

  void make(const int* q, int n) {
    int positions = n - HOMOLOGY_WORD;  // the last word never reaches the last residue
    if (positions < 0) positions = 0;
    sorted = static_cast<uint64_t*>(ckalloc(sizeof(uint64_t) * static_cast<size_t>(positions + 1)));
    seen = static_cast<int*>(ckalloc(sizeof(int) * static_cast<size_t>(positions + 1)));
    for (int i = 0; i < positions; i++) {
      seen[i] = 0;
      if (!prdResidueCodes(q + i, HOMOLOGY_WORD)) continue;  // a line feed code matches no entry
      uint32_t word = 0;
      for (int j = 0; j < HOMOLOGY_WORD; j++) word = word * PRD_RESIDUES + static_cast<uint32_t>(q[i + j]);
      sorted[count++] = static_cast<uint64_t>(word) << 32 | static_cast<uint32_t>(i);
    }
    std::sort(sorted, sorted + count);
  }
  void release() {
    prdFree(sorted);
    prdFree(seen);
    sorted = nullptr;
    seen = nullptr;
    count = 0;
  }
  // True when more than 12 positions have their word in the entry e of m
  // codes.
  bool shared(const int* e, int m) {
    ++test;
    int found = 0;
    uint32_t word = 0;
    int bad = -1;  // the last entry position whose code is outside 0 ... 19
    for (int p = 0; p < m; p++) {
      uint32_t c = static_cast<uint32_t>(e[p]);
      if (c >= PRD_RESIDUES) {
        bad = p;
        c = 0;
      }
      word = (word * PRD_RESIDUES + c) % SPAN;
      if (p < HOMOLOGY_WORD - 1 || p - (HOMOLOGY_WORD - 1) <= bad) continue;
      const uint64_t key = static_cast<uint64_t>(word) << 32;
      for (const uint64_t* at = std::lower_bound(sorted, sorted + count, key);
           at < sorted + count && (*at >> 32) == word; at++) {
        int i = static_cast<int>(*at & 0xffffffffu);
        if (seen[i] == test) continue;
        seen[i] = test;
        if (++found > HOMOLOGY_COUNT) return true;
      }
    }
    return false;
  }
};

}  // namespace prdnn

bool Homologous(const int* q, int n, const int* e, int m) {
  prdnn::Words words;
  words.make(q, n);
  bool found = words.shared(e, m);
  words.release();
  return found;
}

bool LookUp(char* fragments, const int* q, int n, const int* e, const int* st, int m) {
  bool found = false;
  for (int i = 0; i <= n - prdnn::FRAGMENT; i++) {
    for (int l = 0; l <= m - prdnn::FRAGMENT; l++) {
      if (e[l] != q[i] || !prdnn::same(q + i, e + l, prdnn::FRAGMENT)) continue;
      for (int j = 0; j < prdnn::FRAGMENT; j++) {
        int state = st[l + j];
        fragments[i + j] = state >= 0 && state < 3 ? STRUCTURES[state] : '?';
      }
      found = true;
      break;
    }
  }
  return found;
}

void Reason(const float* dist, const int* entry, const int* start, float* helix, float* strand, float* coil,
            const PrdTrain* train) {
  const bool debug = settingOn("l_bug");
  float sum[3] = {0.0f, 0.0f, 0.0f};
  int count[3] = {0, 0, 0};
  for (int i = 0; i < PRD_NEIGHBOURS; i++) {
    if (debug) wrou(" debug Reason> i=%d Structure[i]=%d Position[i]=%d\n", i, entry[i], start[i] + 1);
    if (entry[i] < 0) continue;  // no database window: no vote
    int state = train->StrDb[entry[i]][start[i] + prdnn::CENTRE];
    if (state < 0 || state > 2) continue;
    sum[state] += dist[i];
    count[state]++;
  }
  float* cells[3] = {helix, strand, coil};
  for (int k = 0; k < 3; k++) {
    if (!(sum[k] > 1e-6f)) continue;
    float mean = sum[k] / static_cast<float>(count[k]);
    *cells[k] = static_cast<float>(count[k]) / (static_cast<float>(PRD_NEIGHBOURS) * mean);
  }
}

void PredictNN(const int* q, int n, float* helix, float* strand, float* coil, char* fragments, const PrdCall* call) {
  const PrdTrain* train = call->train;
  int nStr = train ? train->nStr : 0;
  if (nStr < 0) nStr = 0;
  if (nStr > PRD_MAX_ENTRIES) nStr = PRD_MAX_ENTRIES;
  unsigned char homologous[PRD_MAX_ENTRIES];
  for (int k = 0; k < PRD_MAX_ENTRIES; k++) Hml[k] = 0;
  prdnn::Words words;
  words.make(q, n);
  for (int k = 0; k < nStr; k++) homologous[k] = words.shared(train->SeqDb[k], train->lenDb[k]) ? 1 : 0;
  words.release();

  bool rising = true;
  for (int p = 0; p < PRD_WINDOW; p++)
    for (int r = 0; r < PRD_RESIDUES; r++)
      for (int c = 0; c < PRD_RESIDUES; c++)
        if (!(call->MbrMat[p][r][c] >= 0.0f)) rising = false;
  const bool debug = settingOn("l_bug");
  const int windows = n - PRD_WINDOW;  // the last residue ends no window
  prdnn::Dots dots(windows, call->cmd && call->cmd->verbose);
  prdnn::Neighbours lists[2];
  // Windows are searched two at a time; what a window prints and writes
  // follows in window order.
  for (int w = 0; w < windows; w += 2) {
    const int g = w + 1 < windows ? 2 : 1;
    bool valid[2] = {false, false};
    const int* qs[2];
    prdnn::Neighbours* nb[2];
    int nv = 0;
    for (int j = 0; j < g; j++) {
      // A window holding a line feed code has no distances: its cells stay 0.
      valid[j] = prdResidueCodes(q + w + j, PRD_WINDOW);
      if (!valid[j]) continue;
      qs[nv] = q + w + j;
      nb[nv++] = &lists[j];
    }
    if (nv > 0) prdnn::nearest(qs, nb, nv, train, nStr, homologous, call->MbrMat, rising);
    for (int j = 0; j < g; j++) {
      if (debug) wrou(" debug PredictNN> i=%d\n", w + j);
      dots.at(w + j);
      if (!valid[j]) continue;
      const int at = w + j + prdnn::CENTRE;
      const prdnn::Neighbours& l = lists[j];
      Reason(l.dist, l.entry, l.start, helix + at, strand + at, coil + at, train);
    }
  }
  dots.finish();

  for (int k = 0; k < nStr; k++)
    if (homologous[k]) Hml[k] = LookUp(fragments, q, n, train->SeqDb[k], train->StrDb[k], train->lenDb[k]) ? 1 : 0;
}
