// UpperDimtVectorSet: a vector set whose only data is a borrowed
// upper-triangle distance matrix, so that the farthest-first construction
// over vector sets also clusters distance matrices. Only the
// dissimilarities are answered; everything else keeps the base behaviour.
#ifndef VKB_LEARN_CLUSTER_UPPERDIMTVECTORSET_H
#define VKB_LEARN_CLUSTER_UPPERDIMTVECTORSET_H

#include "learn/cluster/cluster.h"
#include "learn/data/vectorset.h"

template <class T>
class UpperDimtVectorSet : public VectorSet {
public:
  // The matrix stays the caller's.
  UpperDimtVectorSet(int n, const UpperMatrix* m) : m_(m) { nofVectors = n; }

  double diss(int i, int j) const override { return i == j ? 0.0 : static_cast<double>(m_->sym(i, j)); }
  void fillDissRow(int i, double* row, int start, int count) const override {
    for (int k = start; k < start + count; k++) row[k] = diss(i, k);
  }
  void fillDissRow(int i, float* row, int start, int count) const override {
    for (int k = start; k < start + count; k++) row[k] = static_cast<float>(diss(i, k));
  }

private:
  const UpperMatrix* m_;
};

#endif
