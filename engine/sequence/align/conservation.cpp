// The column scores of alignments that need no substitution model: the
// simple score against a reference row, the entropy score (one column or
// all of them) and the evolutionary trace score over a UPGMA tree; the
// scratch copy of the distance matrix both tree scores start from; the
// residue conservation driver of molecules.
#include "engine/sequence/align/conservation.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "learn/cluster/cluster.h"
#include "engine/sequence/align/msamerge.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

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

// -sum (k/n) ln(k/n) over the non-zero counts of n rows.
double entropyOf(const int* counts, int size, int n) {
  double h = 0;
  for (int k = 0; k < size; k++) {
    if (!counts[k]) continue;
    double p = static_cast<double>(counts[k]) / n;
    h -= p * std::log(p);
  }
  return h;
}

// 1 / (1 + H) of 26 letter counts over n rows.
double entropyScore(const int counts[26], int n) { return 1 / (1 + entropyOf(counts, 26, n)); }

void countColumn(const S_VAAL* al, int c, int counts[26]) {
  for (int k = 0; k < 26; k++) counts[k] = 0;
  for (int s = 0; s < al->nseq; s++) {
    char l = letterAt(al, s, c);
    if (l >= 'A' && l <= 'Z') counts[l - 'A']++;
  }
}

bool validColumn(const S_VAAL* al, int c) { return al && al->al && al->nseq > 0 && c >= 0 && c < al->length; }

}  // namespace conservation

float** conservationDistances(S_VAAL* al) {
  int n = al->nseq;
  float** d = reinterpret_cast<float**>(bmnew(n, n, sizeof(float)));
  if (!d) return nullptr;
  if (!dueDistances(al)) {
    wrer("[3779] can not calculate distance matrix");
    return nullptr;
  }
  if (!al->m1) {
    // The distances of the members' texts, as the progressive alignment
    // computes them; the alignment keeps them.
    int ok = pairdimt(al, PD_QUIET);
    releaseMembers();
    if (ok && al->m2) al->m1 = reinterpret_cast<float**>(mnew(n, n, sizeof(float)));
    if (!ok || !al->m2 || !al->m1) {
      wrer("[3779] can not calculate distance matrix");
      return nullptr;
    }
    for (int i = 0; i < n; i++) std::memcpy(al->m1[i], al->m2[i], sizeof(float) * static_cast<size_t>(n));
  }
  for (int i = 0; i < n; i++) std::memcpy(d[i], al->m1[i], sizeof(float) * static_cast<size_t>(n));
  return d;
}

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

void calcAAFreq(const ClusterTree* node, const S_VAAL* al, int column, GVector<NumVector<int> >& counts) {
  if (!node) return;
  NumVector<int> c(26, 0);
  if (!node->left && !node->right) {
    char l = conservation::letterAt(al, node->index, column);
    if (l >= 'A' && l <= 'Z') c.r(l - 'A') = 1;
  } else {
    calcAAFreq(node->leftC(), al, column, counts);
    calcAAFreq(node->rightC(), al, column, counts);
    for (const ClusterTree* child : {node->leftC(), node->rightC()}) {
      if (!child) continue;
      const NumVector<int>& below = counts[child->index];
      for (int k = 0; k < 26; k++) c.r(k) += below[k];
    }
  }
  counts.setAt(node->index, c);
}

bool vkEvolutionaryTraceConservation(S_VAAL* al, int /*ref*/, double* values) {
  if (!al || !al->al || al->nseq < 1 || !values) return false;
  float** d = conservationDistances(al);
  if (!d) return false;
  DMatrixCluster cluster(IndexTreeRoot::Cluster);
  if (!cluster.setMatrix(al->nseq, d) || !cluster.clusterize(DMatrixCluster::UPGMA, nullptr) || !cluster.root)
    return false;
  int leaves = cluster.nofLeaves, nodes = 2 * leaves - 1;
  // rho = 1 + sum over k < N of (1/k) sum over the split into k groups of
  // the group entropies: every node carries the sum of 1/k over the splits
  // it is a group of, worked out once per tree.
  std::vector<double> weight(static_cast<size_t>(nodes), 0.0);
  for (int k = 1; k < leaves; k++)
    for (const ClusterTree* g : cluster.splitInto(k)) weight[static_cast<size_t>(g->index)] += 1.0 / k;
  GVector<NumVector<int> > counts(nodes);
  for (int c = 0; c < al->length; c++) {
    calcAAFreq(cluster.root, al, c, counts);
    double rho = 1;
    for (int v = 0; v < nodes; v++)
      if (weight[static_cast<size_t>(v)] != 0)
        rho += weight[static_cast<size_t>(v)] * conservation::entropyOf(counts[v].data(), counts[v].size(), cluster.records[static_cast<size_t>(v)].size);
    values[c] = 1 / rho;
  }
  return true;
}

int calcResConservation(S_ML* molecule, int slot, S_VAAL* al, int row, double* values, int* count, double* lowest,
                        double* highest, unsigned long long flags) {
  *count = 0;
  if (!al || al->nseq < 2) return wrer("empty alignment");
  if (row < 0 || row >= al->nseq || !al->al) return wrer("alignment %s has no row %d", al->name, row + 1);
  if (flags & CS_EVOLUTION) {
    if (!vkEvolutionaryTraceConservation(al, row, values)) return wrer(" evolution score failed");
    *count = al->length;
  } else if (molecule) {
    int number = 0, next = 0;
    for (S_RE* re = molecule->firstRes; re; re = re->next) {
      int kind = re->rety ? re->rety->classIndex : -1;
      int own = kind == 0 || kind == 2 ? number++ : -1;
      if (slot < 0 || slot >= 32 || !(re->selMask & (1u << slot))) continue;
      double v = 0;
      int c = next;
      if (own >= 0)
        while (c < al->length && al->al[row][c] != own) c++;
      if (own >= 0 && c < al->length) {
        next = c + 1;
        if (flags & (CS_SIMPLE | CS_COMP_MATRIX | CS_NUMBER)) {
          if (!vkSimpleConservation(c, al, row, &v, flags)) return wrer(" simple score failed");
        } else if (flags & CS_INFO) {
          if (!vkEntropyConservation(c, al, &v)) return wrer(" entropy score failed");
        } else {
          return wrer(" unrecognized score type");
        }
      }
      values[(*count)++] = v;
    }
  }
  if (flags & CS_SIMPLE) {
    *lowest = 1.0 / al->nseq;
    *highest = 1;
  } else if (flags & (CS_COMP_MATRIX | CS_NUMBER | CS_INFO | CS_EVOLUTION)) {
    *lowest = 0;
    *highest = 1;
  }
  return 1;
}
