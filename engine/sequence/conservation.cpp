// The column scores of alignments that need no substitution model: the
// simple score against a reference row and the entropy score (one column
// or all of them).
#include "engine/sequence/conservation.h"

#include <cmath>

#include "engine/forcefield/compmatrix.h"
#include "engine/shell/messages.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"

namespace conservation {

const int kCodeX = 23;

// The residue letter of row s at column c, or 0 for a gap (or a map entry
// outside the sequence's text).
char letterAt(const S_VAAL* al, int s, int c) {
  int p = al->al[s][c];
  const S_VASE* q = al->se[s];
  if (p < 0 || !q || !q->se || p >= q->length) return 0;
  return q->se[p];
}

// Letter minus 'A'; characters outside 'A' to '[' count as X.
int codeOf(char letter) { return letter >= 'A' && letter <= '[' ? letter - 'A' : kCodeX; }

// 1 / (1 + H) of 26 letter counts over n rows.
double entropyScore(const int counts[26], int n) {
  double h = 0;
  for (int k = 0; k < 26; k++) {
    if (!counts[k]) continue;
    double p = static_cast<double>(counts[k]) / n;
    h -= p * std::log(p);
  }
  return 1 / (1 + h);
}

void countColumn(const S_VAAL* al, int c, int counts[26]) {
  for (int k = 0; k < 26; k++) counts[k] = 0;
  for (int s = 0; s < al->nseq; s++) {
    char l = letterAt(al, s, c);
    if (l >= 'A' && l <= 'Z') counts[l - 'A']++;
  }
}

bool validColumn(const S_VAAL* al, int c) { return al && al->al && al->nseq > 0 && c >= 0 && c < al->length; }

}  // namespace conservation

int vkSimpleConservation(int column, const S_VAAL* al, int ref, double* result, unsigned long long flags) {
  namespace cs = conservation;
  if (!cs::validColumn(al, column) || ref < 0 || ref >= al->nseq) return wrer("simple score: no such column or row");
  bool identity = (flags & CS_SIMPLE) != 0;
  int n = al->nseq;
  char r = cs::letterAt(al, ref, column);
  if (!r) {
    *result = identity ? 1.0 / n : 0;
    return 1;
  }
  const S_CMMT* m = nullptr;
  if (!identity) {
    if (sh->ncmmt < 1 || !sh->cmmt[0]) rd_aacmmt(nullptr, 0x40000000ULL);
    if (sh->ncmmt < 1 || !sh->cmmt[0]) return wrer("residue comparison matrix is not loaded");
    m = sh->cmmt[0];
  }
  int a = cs::codeOf(r);
  double sum = 0;
  for (int s = 0; s < n; s++) {
    if (s == ref) continue;
    char l = cs::letterAt(al, s, column);
    if (!l) {
      sum += identity ? 0 : -0.2;
      continue;
    }
    int b = cs::codeOf(l);
    if (identity) {
      sum += b == a && a != cs::kCodeX ? 1 : 0;
    } else {
      float self = m->m[a][a] * m->m[b][b];
      // A letter the matrix gives no self score compares as unrelated
      // rather than dividing by zero.
      if (self != 0) sum += m->m[a][b] / std::sqrt(std::fabs(static_cast<double>(self)));
    }
  }
  *result = (sum + 1) / n;
  return 1;
}

int vkEntropyConservation(int column, const S_VAAL* al, double* result) {
  namespace cs = conservation;
  if (!cs::validColumn(al, column)) return wrer("entropy score: no such column");
  int counts[26];
  cs::countColumn(al, column, counts);
  *result = cs::entropyScore(counts, al->nseq);
  return 1;
}

bool vkEntropyConservation(const S_VAAL* al, double* values) {
  if (!al || !al->al || al->nseq < 1 || !values) return false;
  UMatrix<int> maps = UMatrix<int>::copy(al->nseq, al->length, al->al);
  Conservation c(maps);
  for (int s = 0; s < al->nseq; s++) {
    const S_VASE* q = al->se[s];
    if (q && q->se) c.sequences.r(s).copy(q->length, q->se);
  }
  GVector<double> v = c.calculateEntropy();
  if (v.size() != al->length) return false;
  for (int k = 0; k < al->length; k++) values[k] = v[k];
  return true;
}

GVector<double> Conservation::calculateEntropy() {
  int n = columnMaps.rows(), width = columnMaps.cols();
  GVector<double> result(width, 0.0);
  if (n < 1) return result;
  for (int c = 0; c < width; c++) {
    int counts[26] = {};
    for (int s = 0; s < n; s++) {
      int p = columnMaps(s, c);
      const GVector<char>& q = sequences[s];
      if (p < 0 || p >= q.size()) continue;
      char l = q[p];
      if (l >= 'A' && l <= 'Z') counts[l - 'A']++;
    }
    result.r(c) = conservation::entropyScore(counts, n);
  }
  return result;
}
