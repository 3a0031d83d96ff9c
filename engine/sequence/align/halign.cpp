// Local alignment of two sequences with a concave piecewise-linear gap cost:
// cell scores floored at 0, gap regions that may skip residues of both
// sequences, one traceback record per state and cell (S_POS, 16-bit row and
// column) and the column maps of the best local core with every other
// residue against gaps.
#include "engine/sequence/align/halign.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/sequence/align/aligncodes.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace halign {

struct S_POS {
  uint16_t row, col;
};

const uint16_t kStart = 0xFFFF;  // record 0 row: the local alignment starts here
const uint16_t kDiag = 0xFFFE;   // record 0: a diagonal step (no cell has it: lengths stay below 65535)
const long long kMaxBytes = 1LL << 30;
const score_t kMinusInf = kAlignMinusInf;
const score_t kBestStart = kAlignWorst;
const char* const kTooLong = "One of two sequences is too long. Hint: truncate it. E.g: seq2=seq1[1000:2000]";

// Members: 1 one piece, 2 two pieces, 0 the general member.
struct Member {
  int tag;
  const char* room;   // scratch message, followed by the command line
  const char* empty;  // zero-length message
};

const Member kCode[3] = {{0, "[670] NW_alsese: out of buffer space in ", "[671] sequence has zero length"},
                         {1, "[666] NW_alseseT2: out of buffer space in ", "[667] sequence has zero length"},
                         {2, "[668] NW_alseseT4: out of buffer space in ", "[669] sequence has zero length"}};
const Member kMatrix[3] = {{0, "[670] NW_alsesemt: out of buffer space in ", "[671] sequence has zero length"},
                           {1, "[666] NW_alsesemtT2: out of buffer space in ", "[667] sequence has zero length"},
                           {2, "[668] NW_alsesemtT4: out of buffer space in ", "[669] sequence has zero length"}};

int pieceCount(int n) { return n <= 2 ? 1 : n <= 4 ? 2 : (n + 1) / 2; }

// V(k), U(k) of pieces 0..K-1 (cost of a region of length l: V + U * l).
void setPieces(const double* g, int n, int K, score_t* V, score_t* U, bool print) {
  double id = sh->cmIdentity;
  U[0] = static_cast<score_t>(n > 1 ? id * g[1] : 0);
  V[0] = static_cast<score_t>(id * g[0] - U[0]);
  // A member of more pieces than the values give (the two-piece member
  // called directly) keeps the missing pieces out of reach: their
  // breakpoint is beyond any gap.
  for (int k = 1; k < K; k++) {
    U[k] = static_cast<score_t>(2 * k + 1 < n ? id * g[2 * k + 1] : 0);
    const double breakpoint = 2 * k < n ? g[2 * k] : 1e30;
    V[k] = static_cast<score_t>(V[k - 1] + (U[k - 1] - U[k]) * breakpoint);
  }
  if (!print) return;
  for (int k = 0; k < K; k++) {
    if (k + 1 < K)
      wrou(" V%d,U%d= %7.3f %7.3f  l<%.3f\n", k + 1, k + 1, V[k], U[k], 2 * k + 2 < n ? g[2 * k + 2] : 1e30);
    else
      wrou(" V%d,U%d= %7.3f %7.3f\n\n", k + 1, k + 1, V[k], U[k]);
  }
}

int methodNow() {
  const S_VAPREF* p = static_cast<const S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
  return p ? p->current : 0;
}

// The cell scores: code pairs through the matrix (weighted by row while
// weighting is on) or the position matrix.
struct Cells {
  const unsigned char* a;
  const unsigned char* b;
  const score_t* const* m;
  const score_t* w;
  const score_t* const* pm;
  score_t at(int i, int j) const {
    if (pm) return pm[i][j];
    unsigned x = a[i] < 27 ? a[i] : 23, y = b[j] < 27 ? b[j] : 23;
    score_t s = m[x][y];
    return w ? s * w[i] : s;
  }
};

char* scratchEnd() { return sh->scratch + sh->BufferSpace; }

bool room(const char* at, long long bytes) { return sh->scratch && bytes <= scratchEnd() - at; }

// The whole kernel over K pieces; KC > 0 fixes K at compile time.
template <int KC>
int run(const Cells& c, int len1, int len2, int K, const score_t* V, const score_t* U, bool frame,
        const Member& mb, bool hint, void** result, int* nali, score_t* scoreOut) {
  if (KC > 0) K = KC;
  if (len1 >= 65535 || len2 >= 65535) {
    wrer("%s", kTooLong);
    return 0;
  }
  const long long per = K + 1;
  const long long cells = static_cast<long long>(len1) * len2 * per;
  S_POS* P = nullptr;
  if (cells * 4 > kMaxBytes) {
    wrer(NOMORE_MESSAGE[2], "S_POS", cells > INT_MAX ? INT_MAX : static_cast<int>(cells), __FILE__, __LINE__);
    sh->noMemory = 1;
  } else {
    P = NNEW(S_POS, cells);
  }
  if (!P) {
    if (hint) wrer("%s", kTooLong);
    return 0;
  }
  long long rowValues = mb.tag == 1 ? 2LL * len2 : mb.tag == 2 ? 3LL * len2 : per * (len2 + 3);
  char* base = memali(&sh->scratchTop);
  if (!room(base, rowValues * static_cast<long long>(sizeof(score_t))) ||
      !room(base, 16 + 8LL * (static_cast<long long>(len1) + len2))) {
    std::free(P);
    return wrer("%s%s", mb.room, sh->rawLine ? sh->rawLine : "");
  }
  if (len1 == 0 || len2 == 0) {
    std::free(P);
    return wrer("%s", mb.empty);
  }
  *result = base;
  score_t* H = reinterpret_cast<score_t*>(base);
  score_t* G = H + len2;  // piece k's row at G + k * len2
  const S_POS diag = {kDiag, kDiag};
  auto rec = [&](int i, int j, int k) -> S_POS& { return P[(static_cast<long long>(i) * len2 + j) * per + k]; };
  // Previous-row gap values of column j - 1, one per piece.
  score_t gd[KC > 0 ? KC : 8];
  score_t* gdk = K <= 8 ? gd : NNEW(score_t, K);
  if (!gdk) {
    std::free(P);
    return 0;
  }
  score_t best = kBestStart;
  S_POS bestCell = {kStart, kStart};
  // A column-0 or row-0 cell: every record a diagonal step, then the floor.
  auto edge = [&](int i, int j) {
    for (int k = 0; k <= K; k++) rec(i, j, k) = diag;
    score_t h = c.at(i, j);
    if (h < 0) {
      h = 0;
      rec(i, j, 0).row = kStart;
    } else if (h >= best) {
      best = h;
      bestCell = {static_cast<uint16_t>(i), static_cast<uint16_t>(j)};
    }
    H[j] = h;
  };
  for (int j = 0; j < len2; j++) {
    edge(0, j);
    for (int k = 0; k < K; k++) G[k * len2 + j] = kMinusInf;
  }
  for (int i = 1; i < len1; i++) {
    if (sh->interruptRequest) {
      if (gdk != gd) std::free(gdk);
      std::free(P);
      return 0;
    }
    // Previous-row values of the columns left of j, kept before the
    // in-place update overwrites them.
    score_t hd1 = H[0], hd2 = kMinusInf, hd3 = kMinusInf;
    for (int k = 0; k < K; k++) gdk[k] = G[k * len2];
    edge(i, 0);
    for (int j = 1; j < len2; j++) {
      const score_t upH = H[j], leftH = H[j - 1], diagH = hd1;
      score_t d = frame ? (j >= 3 ? hd3 : kMinusInf) : diagH;
      d = c.at(i, j) + d;
      // Opening neighbour: up, then left, then diagonal.
      score_t M = upH;
      S_POS O = {static_cast<uint16_t>(i - 1), static_cast<uint16_t>(j)};
      if (leftH > M) M = leftH, O = {static_cast<uint16_t>(i), static_cast<uint16_t>(j - 1)};
      if (diagH > M) M = diagH, O = {static_cast<uint16_t>(i - 1), static_cast<uint16_t>(j - 1)};
      score_t h = d;
      S_POS r0 = diag;
      for (int k = 0; k < K; k++) {
        score_t* g = G + static_cast<long long>(k) * len2;
        const score_t gl = g[j - 1], gu = g[j], gdg = gdk[k];
        // Gap predecessor: left, then up, then diagonal.
        score_t Gm = gl;
        S_POS from = rec(i, j - 1, k + 1);
        if (gu > Gm) Gm = gu, from = rec(i - 1, j, k + 1);
        if (gdg > Gm) Gm = gdg, from = rec(i - 1, j - 1, k + 1);
        gdk[k] = gu;
        score_t v;
        if (Gm < M - V[k]) {
          v = M - V[k] - U[k];
          from = O;
        } else {
          v = Gm - U[k];
        }
        g[j] = v;
        rec(i, j, k + 1) = from;
        if (h < v) h = v, r0 = from;
      }
      hd3 = hd2;
      hd2 = hd1;
      hd1 = upH;
      if (h < 0) {
        h = 0;
        r0.row = kStart;
      } else if (h >= best) {
        best = h;
        bestCell = {static_cast<uint16_t>(i), static_cast<uint16_t>(j)};
      }
      H[j] = h;
      rec(i, j, 0) = r0;
    }
  }
  if (gdk != gd) std::free(gdk);
  // Traceback into two maps of len1 + len2 entries, filled from the end.
  const long long L = static_cast<long long>(len1) + len2;
  int* m1 = reinterpret_cast<int*>(base + 16);
  int* m2 = m1 + L;
  long long at = L;
  auto put = [&](int x, int y) {
    --at;
    m1[at] = x;
    m2[at] = y;
  };
  int i = len1 - 1, j = len2 - 1;
  if (bestCell.row != kStart) {
    S_POS r = bestCell;
    for (;;) {
      if (r.row == kDiag) {
        put(i, j);
        if (frame) {
          for (int t = 1; t <= 2 && j - t >= 0; t++) put(-1, j - t);
          i -= 1, j -= 3;
        } else {
          i -= 1, j -= 1;
        }
      } else {
        for (; j > r.col; j--) put(-1, j);
        for (; i > r.row; i--) put(i, -1);
      }
      if (i < 0 || j < 0) break;
      r = rec(i, j, 0);
      if (r.row == kStart) break;
    }
  }
  if (i >= 0 && i < j) {
    for (; i >= 0; i--) put(i, -1);
    for (; j >= 0; j--) put(-1, j);
  } else {
    for (; j >= 0; j--) put(-1, j);
    for (; i >= 0; i--) put(i, -1);
  }
  const long long n = L - at;
  std::memmove(m1, m1 + at, sizeof(int) * n);
  std::memmove(m1 + n, m2 + at, sizeof(int) * n);
  reinterpret_cast<int**>(base)[0] = m1;
  reinterpret_cast<int**>(base)[1] = m1 + n;
  *nali = static_cast<int>(n);
  *scoreOut = best;
  std::free(P);
  return 1;
}

// One member: piece set-up (heap arrays above 8 pieces), then the kernel.
int member(int tag, const Cells& c, int len1, int len2, bool frame, const Member& mb, bool hint,
           void** result, int* nali, score_t* scoreOut) {
  const double* g = nullptr;
  int n = gapFunctionValues(&g);
  int K = tag == 1 ? 1 : tag == 2 ? 2 : pieceCount(n);
  score_t Vs[8], Us[8];
  score_t *V = Vs, *U = Us;
  if (K > 8) {
    V = NNEW(score_t, K);
    U = V ? NNEW(score_t, K) : nullptr;
    if (!U) {
      std::free(V);
      return 0;
    }
  }
  setPieces(g, n, K, V, U, tag != 1 && settingOn("l_bug"));
  int ok = tag == 1   ? run<1>(c, len1, len2, 1, V, U, frame, mb, hint, result, nali, scoreOut)
           : tag == 2 ? run<2>(c, len1, len2, 2, V, U, frame, mb, hint, result, nali, scoreOut)
                      : run<0>(c, len1, len2, K, V, U, frame, mb, hint, result, nali, scoreOut);
  if (K > 8) {
    std::free(V);
    std::free(U);
  }
  return ok;
}

int memberFor(int n) { return n < 3 ? 1 : n < 5 ? 2 : 0; }

int codeMember(int tag, const char* seq1, const char* seq2, int len1, int len2, const score_t* const* matrix,
               void** result, int* nali, score_t* ws) {
  Cells c{reinterpret_cast<const unsigned char*>(seq1), reinterpret_cast<const unsigned char*>(seq2), matrix,
          sh->alignAccMode ? ws : nullptr, nullptr};
  return member(tag, c, len1, len2, methodNow() == 3, kCode[tag], tag == 2, result, nali, ws);
}

int matrixMember(int tag, int len1, int len2, const score_t* const* pm, void** result, int* nali, score_t* score) {
  Cells c{nullptr, nullptr, nullptr, nullptr, pm};
  return member(tag, c, len1, len2, false, kMatrix[tag], false, result, nali, score);
}

}  // namespace halign

int NW_alseseT(const char* seq1, const char* seq2, int len1, int len2, const score_t* const* matrix,
               void** result, int* nali, score_t* ws) {
  const double* g = nullptr;
  int tag = halign::memberFor(gapFunctionValues(&g));
  return halign::codeMember(tag, seq1, seq2, len1, len2, matrix, result, nali, ws);
}

int NW_alseseT2(const char* seq1, const char* seq2, int len1, int len2, const score_t* const* matrix,
                void** result, int* nali, score_t* ws) {
  return halign::codeMember(1, seq1, seq2, len1, len2, matrix, result, nali, ws);
}

int NW_alseseT4(const char* seq1, const char* seq2, int len1, int len2, const score_t* const* matrix,
                void** result, int* nali, score_t* ws) {
  return halign::codeMember(2, seq1, seq2, len1, len2, matrix, result, nali, ws);
}

int NW_alsesemtT(int len1, int len2, const score_t* const* pm, void** result, int* nali, score_t* score) {
  const double* g = nullptr;
  int tag = halign::memberFor(gapFunctionValues(&g));
  return halign::matrixMember(tag, len1, len2, pm, result, nali, score);
}

int NW_alsesemtT2(int len1, int len2, const score_t* const* pm, void** result, int* nali, score_t* score) {
  return halign::matrixMember(1, len1, len2, pm, result, nali, score);
}

int NW_alsesemtT4(int len1, int len2, const score_t* const* pm, void** result, int* nali, score_t* score) {
  return halign::matrixMember(2, len1, len2, pm, result, nali, score);
}
