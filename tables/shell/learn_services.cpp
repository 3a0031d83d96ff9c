// Least form of what the tables need of the learning subsystem: the
// equality of sparse vectors. It goes when its owner lands.
#include "tables/shell/learn_services.h"

namespace {

template <class T>
bool sparseEqual(const SparseVector<int, T>& a, const SparseVector<int, T>& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (a.infiniteDim() != b.infiniteDim()) return false;
  if (a.infiniteDim() ? a.defaultValue() != b.defaultValue() : a.dimension() != b.dimension())
    return false;
  // Both index lists ascend: walk them together.
  int i = 0, j = 0, stored = 0;
  while (i < a.count() || j < b.count()) {
    int ia = i < a.count() ? a.indexAt(i) : 0;
    int ib = j < b.count() ? b.indexAt(j) : 0;
    T va, vb;
    if (j >= b.count() || (i < a.count() && ia < ib)) {
      va = a.valueAt(i++);
      vb = b.defaultValue();
    } else if (i >= a.count() || ib < ia) {
      va = a.defaultValue();
      vb = b.valueAt(j++);
    } else {
      va = a.valueAt(i++);
      vb = b.valueAt(j++);
    }
    if (va != vb) return false;
    stored++;
  }
  // Different defaults disagree at any index that neither stores.
  return a.defaultValue() == b.defaultValue() || stored >= a.dimension();
}

}  // namespace

bool sparse_eq(const SparseVector<int, double>& a, const SparseVector<int, double>& b) {
  return sparseEqual(a, b);
}

bool sparse_eq(const SparseVector<int, int>& a, const SparseVector<int, int>& b) {
  return sparseEqual(a, b);
}
