// The predictor's propensity profiles of one sequence: antiparallel and
// parallel bridges, the helix and turns, the spreading of raw window scores
// over residues, the progress-line head and PredictSS, which runs them and
// the nearest-neighbour search.
#include "engine/sequence/analysis/predict/prdprofile.h"

#include <cstdio>
#include <cstring>

#include "engine/sequence/analysis/predict/prddriver.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdnn.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdtrain.h"

namespace prdprofile {

// Positional propensities of the residues A R N D C Q E G H I L K M F P S
// T W Y V (code order) at the four positions of a turn.
const float turnTable[PRD_RESIDUES][4] = {
    {0.81f, 0.96f, 0.66f, 0.89f}, {0.69f, 0.93f, 0.75f, 0.93f}, {1.54f, 1.02f, 2.14f, 1.06f},
    {1.56f, 1.24f, 1.86f, 0.99f}, {1.42f, 0.73f, 0.98f, 1.20f}, {0.89f, 0.94f, 0.93f, 1.01f},
    {0.87f, 1.35f, 0.92f, 0.89f}, {1.09f, 1.04f, 2.14f, 1.64f}, {1.25f, 0.95f, 1.16f, 0.93f},
    {0.66f, 0.61f, 0.42f, 0.68f}, {0.73f, 0.67f, 0.47f, 0.78f}, {0.80f, 1.22f, 0.94f, 1.10f},
    {0.70f, 0.48f, 0.41f, 0.68f}, {0.98f, 0.66f, 0.96f, 0.95f}, {1.48f, 2.45f, 0.63f, 0.96f},
    {1.29f, 1.23f, 1.06f, 1.03f}, {1.08f, 0.79f, 0.94f, 1.20f}, {0.62f, 0.65f, 0.76f, 0.79f},
    {1.04f, 0.75f, 0.83f, 1.07f}, {0.72f, 0.70f, 0.54f, 0.84f},
};

// A cleared temporary row of n values.
float* tempRow(int n) {
  // At least one element is requested, so an n of 0 or less still asks for a valid size. The
  // caller releases the row with prdFree.
  float* t = static_cast<float*>(ckalloc(sizeof(float) * static_cast<size_t>(n > 0 ? n : 1)));
  for (int i = 0; i < n; i++) t[i] = 0.0f;
  return t;
}

// Antiparallel pairing of the descending segment s[d], s[d-1], s[d-2],
// s[d-3] with the ascending s[a ... a+3]: the better register over 4.
float antiScore(const int* s, int d, int a, float* const* b1, float* const* b2) {
  // Both stretches are tested before any lookup, because the codes index the tables directly. The
  // caller keeps d >= 3 and a + 3 inside the sequence.
  if (!prdResidueCodes(s + d - 3, 4) || !prdResidueCodes(s + a, 4)) return 0.0f;
  int x0 = s[d], x1 = s[d - 1], x2 = s[d - 2], x3 = s[d - 3];
  int y0 = s[a], y1 = s[a + 1], y2 = s[a + 2], y3 = s[a + 3];
  // X1 alternates the tables beginning with b1, X0 beginning with b2; these are the two registers.
  float X1 = b1[x0][y0];
  X1 += b2[x1][y1];
  X1 += b1[x2][y2];
  X1 += b2[x3][y3];
  float X0 = b2[x0][y0];
  X0 += b1[x1][y1];
  X0 += b2[x2][y2];
  X0 += b1[x3][y3];
  return (X0 > X1 ? X0 : X1) / 4.0f;
}

// Parallel pairing of the ascending segments s[p ... p+3] and s[q ... q+3].
float parScore(const int* s, int p, int q, float* const* b3) {
  if (!prdResidueCodes(s + p, 4) || !prdResidueCodes(s + q, 4)) return 0.0f;
  const int* P = s + p;
  const int* Q = s + q;
  // b3 is read with the index order alternating from pair to pair, and X0 reads each cell
  // transposed. Exchanging p and q therefore only exchanges X1 and X0, and the score stays the
  // same.
  float X1 = b3[P[0]][Q[0]];
  X1 += b3[Q[1]][P[1]];
  X1 += b3[P[2]][Q[2]];
  X1 += b3[Q[3]][P[3]];
  float X0 = b3[Q[0]][P[0]];
  X0 += b3[P[1]][Q[1]];
  X0 += b3[Q[2]][P[2]];
  X0 += b3[P[3]][Q[3]];
  return (X0 > X1 ? X0 : X1) / 4.0f;
}

}  // namespace prdprofile

float prdTurnPropensity(int c, int k) {
  // The unsigned casts turn negative arguments into huge values, so one comparison rejects both
  // ends.
  if (static_cast<unsigned>(c) >= PRD_RESIDUES || static_cast<unsigned>(k) >= 4) return 0.0f;
  return prdprofile::turnTable[c][k];
}

void TakeBestBeta(float* row, int L) {
  // The result needs its own row: residue r reads raw values at r - 2 and r - 1, which writing in
  // place would already have replaced.
  float* best = prdprofile::tempRow(L);
  const int last = L - 5;  // the last raw index
  for (int r = 1; r < L; r++) {
    float v = 0.0f;
    int have = 0;
    for (int j = r - 2; j <= r - 1; j++) {
      // With L = 10 the raw values end at index 5, so residues 1 to 7 receive a score while 0, 8
      // and 9 stay 0.
      if (j < 0 || j > last) continue;
      if (!have || row[j] > v) v = row[j];
      have = 1;
    }
    best[r] = v;
  }
  std::memcpy(row, best, sizeof(float) * static_cast<size_t>(L > 0 ? L : 0));
  prdFree(best);
}

void TakeBestAlpha(float* row, int L) {
  float* best = prdprofile::tempRow(L);
  const int last = L - 12;  // the last window start
  for (int r = 0; r < L; r++) {
    float v = 0.0f;
    int have = 0;
    for (int p = r - 8 > 0 ? r - 8 : 0; p <= r - 2 && p <= last; p++) {
      // have lets the first window set v even when its value is negative; starting from 0 alone
      // would hide it. With L = 12 only window 0 exists, and residues 2 to 8 take its value.
      if (!have || row[p] > v) v = row[p];
      have = 1;
    }
    best[r] = v;
  }
  std::memcpy(row, best, sizeof(float) * static_cast<size_t>(L > 0 ? L : 0));
  prdFree(best);
}

void PredictAnti(const int* s, int L, float* row, const PrdCall* call) {
  float* const* b1 = call->Bridge1;
  float* const* b2 = call->Bridge2;
  for (int i = 4; i < L; i++) {
    float v = 0.0f;
    // Residue i heads the descending strand here and the partner lies further on; a starting at i
    // + 4 leaves at least three residues between the strands.
    for (int a = i + 4; a <= L - 5; a++) {
      float x = prdprofile::antiScore(s, i, a, b1, b2);
      if (x > v) v = x;
    }
    // Now the stretch from i - 4 is the ascending strand and the partner lies before it, with the
    // same minimum gap. As v starts at 0, negative pairings never lower the result.
    for (int d = 3; d <= i - 8; d++) {
      float x = prdprofile::antiScore(s, d, i - 4, b1, b2);
      if (x > v) v = x;
    }
    row[i - 4] = v;
  }
  TakeBestBeta(row, L);
}

void PredictPar(const int* s, int L, float* row, const PrdCall* call) {
  float* const* b3 = call->Bridge3;
  for (int i = 0; i <= L - 5; i++) {
    float v = 0.0f;
    // Partners start at least nine residues apart, leaving five or more between the two
    // four-residue stretches.
    for (int q = i + 9; q <= L - 5; q++) {
      float x = prdprofile::parScore(s, i, q, b3);
      if (x > v) v = x;
    }
    for (int p = 0; p <= i - 9; p++) {
      float x = prdprofile::parScore(s, p, i, b3);
      if (x > v) v = x;
    }
    row[i] = v;
  }
  TakeBestBeta(row, L);
}

void PredictAlp(const int* s, int L, float* row, const PrdCall* call) {
  if (L <= 11) return;
  float* const* alpha = call->Alpha;
  for (int p = 0; p <= L - 12; p++) {
    float sum = 0.0f;
    // Seven pairs four apart span 11 residues, p to p + 10. One unusable code makes the whole
    // window 0.
    if (prdResidueCodes(s + p, 11))
      for (int c = 0; c < 7; c++) sum += alpha[s[p + c]][s[p + c + 4]];
    row[p] = sum / 7.0f;
  }
  TakeBestAlpha(row, L);
}

void PredictTurn(const int* s, int n, float* row) {
  float* t = prdprofile::tempRow(n);
  for (int i = 0; i <= n - 5; i++) {
    if (!prdResidueCodes(s + i, 4)) continue;  // scores 0
    // For example, codes 2, 14, 3, 7 give 1.54 + 2.45 + 1.86 + 1.64 = 7.49, a score of about 1.87.
    float sum = prdprofile::turnTable[s[i]][0];
    for (int k = 1; k < 4; k++) sum += prdprofile::turnTable[s[i + k]][k];
    t[i] = sum / 4.0f;
  }
  for (int r = 0; r < n; r++) {
    float v = 0.0f;
    // A residue takes the best of the windows that cover it, those starting at r - 3 to r.
    for (int i = r - 3 > 0 ? r - 3 : 0; i <= r && i <= n - 5; i++)
      if (t[i] > v) v = t[i];
    row[r] = v;
  }
  prdFree(t);
}

void prdProgressHead(const char* name) {
  FILE* f = prdOutput();
  std::fprintf(f, " Info>  %-*s : ", MaxNameLength, name ? name : "");
  std::fflush(f);
}

int PredictSS(PrdSequence* s, int start, int end, const char* name, const PrdCall* call) {
  if (call->cmd && call->cmd->verbose) prdProgressHead(name);
  const int L = s->length > 0 ? s->length : 0;
  int* codes = static_cast<int*>(ckalloc(sizeof(int) * static_cast<size_t>(L > 0 ? L : 1)));
  if (!Char2Int(s->residues, codes, L)) {
    prdFree(codes);
    return 0;
  }
  // The range is clipped to the sequence and an inverted one becomes empty: with L = 50, -3 and 80
  // become 0 and 50.
  if (start < 0) start = 0;
  if (end > L) end = L;
  if (end < start) end = start;
  // Clearing must come before the predictors: PredictAlp leaves its row untouched for short
  // sequences, and the segment predictors are handed only start to end - 1.
  for (int i = 0; i < L; i++) s->fragmentStates[i] = '?';
  for (float* p : s->profile)
    for (int i = 0; i < L; i++) p[i] = 0.0f;
  PredictAnti(codes, L, s->profile[PRD_ANTIPARALLEL], call);
  PredictPar(codes, L, s->profile[PRD_PARALLEL], call);
  PredictAlp(codes, L, s->profile[PRD_HELIX], call);
  PredictNN(codes + start, end - start, s->profile[PRD_NN_HELIX] + start, s->profile[PRD_NN_STRAND] + start,
            s->profile[PRD_NN_COIL] + start, s->fragmentStates + start, call);
  // Only the segment is passed, so no turn window reaches across its ends.
  PredictTurn(codes + start, end - start, s->profile[PRD_TURN] + start);
  prdFree(codes);
  return 1;
}
