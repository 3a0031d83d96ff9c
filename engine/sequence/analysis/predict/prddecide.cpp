// The predictor's state decision from the profile rows and the lookup of
// each residue's reliability entry.
#include "engine/sequence/analysis/predict/prddecide.h"

#include <cstddef>

#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"

namespace {

// Offsets into a threshold set: the second half applies to residues
// without homologue support.
enum { TH_ANTI = 0, TH_PAR, TH_HELIX, TH_TURN, TH_NN_HELIX, TH_NN_STRAND, TH_NN_COIL, TH_UNSUPPORTED = 7 };

// The threshold of kind k for residue i.
float threshold(const PrdSequence* s, const float* set, int single, int i, int k) {
  int supported = !single && s->support && s->support[i] != 0;
  return set[supported ? k : k + TH_UNSUPPORTED];
}

// Mean of n values of one row from position j, summed in single precision.
float windowMean(const float* row, int j, int n) {
  float sum = 0.0f;
  for (int k = 0; k < n; k++) sum += row[j + k];
  return sum / static_cast<float>(n);
}

// Nearest-neighbour window rule: for j from 7 to last, a mean of n values
// above the threshold sets the residues j + 1 ... j + set to state.
void windowRule(const PrdSequence* s, const float* th, int single, int row, int kind, int n, int set, int last,
                char state) {
  const float* p = s->profile[row];
  for (int j = 7; j <= last; j++)
    if (windowMean(p, j, n) > threshold(s, th, single, j, kind))
      for (int k = 1; k <= set; k++) s->predicted[j + k] = state;
}

}  // namespace

void CorrectAsn(char* text, int length, char letter, char repl, int limit) {
  int i = 0;
  while (i < length) {
    if (text[i] != letter) {
      i++;
      continue;
    }
    int start = i;
    while (i < length && text[i] == letter) i++;
    if (i < length && i - start <= limit)
      for (int k = start; k < i; k++) text[k] = repl;
  }
}

void Decide(PrdSequence* s, const PrdOptions* cmd, const PrdTrain* train) {
  const int L = s->length > 0 ? s->length : 0;
  const int single = cmd->singleSeq != 0;
  const float* th = single ? train->ThresholdsS : train->ThresholdsM;
  if (!s->predicted) {
    s->predicted = static_cast<char*>(ckalloc(static_cast<size_t>(L) + 1));
    s->predicted[L] = '\0';
  }
  char* out = s->predicted;
  float* const* p = s->profile;

  for (int i = 0; i < L; i++) {
    if (p[PRD_HELIX][i] >= threshold(s, th, single, i, TH_HELIX))
      out[i] = 'h';
    else if (p[PRD_ANTIPARALLEL][i] >= threshold(s, th, single, i, TH_ANTI) ||
             p[PRD_PARALLEL][i] >= threshold(s, th, single, i, TH_PAR))
      out[i] = 'e';
    else
      out[i] = 'c';
  }

  if (L > 20) windowRule(s, th, single, PRD_NN_HELIX, TH_NN_HELIX, 6, 4, L - 14, 'h');
  if (L > 18) windowRule(s, th, single, PRD_NN_STRAND, TH_NN_STRAND, 4, 2, L - 12, 'e');
  if (L > 17) windowRule(s, th, single, PRD_NN_COIL, TH_NN_COIL, 3, 1, L - 11, 'c');

  for (int i = 0; i + 3 < L; i++) {
    float t = threshold(s, th, single, i, TH_TURN);
    if (p[PRD_TURN][i] > t && p[PRD_TURN][i + 1] > t && p[PRD_TURN][i + 2] > t && p[PRD_TURN][i + 3] > t)
      out[i + 1] = out[i + 2] = 'c';
  }

  for (int i = 0; i < 3 && i < L; i++) out[i] = 'c';
  for (int i = L - 3 > 0 ? L - 3 : 0; i < L; i++) out[i] = 'c';

  CorrectAsn(out, L, 'e', 'c', 2);
  CorrectAsn(out, L, 'h', 'c', 4);

  if (cmd->useIdentFragments && s->fragmentStates)
    for (int i = 0; i < L; i++)
      if (s->fragmentStates[i] != '?') out[i] = s->fragmentStates[i];
}

void ProbAndRel(PrdSequence* s, const PrdTrain* train) {
  // Profile row tested by each of an entry's seven ranges, in entry order.
  static const int rangeRow[PRD_PROFILES] = {PRD_ANTIPARALLEL, PRD_PARALLEL, PRD_HELIX, PRD_TURN,
                                             PRD_NN_HELIX,     PRD_NN_STRAND, PRD_NN_COIL};
  const int L = s->length > 0 ? s->length : 0;
  for (float*& r : s->rel)
    if (!r) r = static_cast<float*>(ckalloc(sizeof(float) * static_cast<size_t>(L)));
  for (int i = 0; i < L; i++) {
    for (float* r : s->rel) r[i] = 0.0f;
    for (int e = 0; train->Rel && e < train->nRel; e++) {
      const float* entry = train->Rel[e];
      int k = 0;
      for (; k < PRD_PROFILES; k++) {
        float v = s->profile[rangeRow[k]][i];
        if (!(entry[4 + 2 * k] <= v && v <= entry[5 + 2 * k])) break;
      }
      if (k < PRD_PROFILES) continue;
      for (int m = 0; m < 4; m++) s->rel[m][i] = entry[m];
      break;
    }
  }
}
