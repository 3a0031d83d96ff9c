// What the tables use of the learning subsystem until it is built, in least
// form: the equality of sparse vectors (parray items).
#ifndef VKB_TABLES_SHELL_LEARN_SERVICES_H
#define VKB_TABLES_SHELL_LEARN_SERVICES_H

#include "base/values/sparsevector.h"

// Equality of sparse vectors: both null, or both present with the same
// open-dimension flag, the same dimension (fixed) or default value (open),
// and the same value at every index, an index stored in one only comparing
// with the other's default; with different defaults every index of the
// dimension must be stored in one of them.
bool sparse_eq(const SparseVector<int, double>& a, const SparseVector<int, double>& b);
bool sparse_eq(const SparseVector<int, int>& a, const SparseVector<int, int>& b);

#endif
