// What the tables use of the learning subsystem until it is built, in least
// forms: the equality of sparse vectors (parray items) and the message
// callbacks handed to library classes (indexed-file rows, mmCIF entries,
// the evaluator of the find commands).
#ifndef VKB_TABLES_LEARN_SERVICES_H
#define VKB_TABLES_LEARN_SERVICES_H

#include "base/sparsevector.h"

// Equality of sparse vectors: both null, or both present with the same
// open-dimension flag, the same dimension (fixed) or default value (open),
// and the same value at every index, an index stored in one only comparing
// with the other's default; with different defaults every index of the
// dimension must be stored in one of them.
bool sparse_eq(const SparseVector<int, double>& a, const SparseVector<int, double>& b);
bool sparse_eq(const SparseVector<int, int>& a, const SparseVector<int, int>& b);

// " Info> text\n" through wrou; wrou's result.
int wrou_info_strz(const char* text);
// " Warning> text\n" through wrwarn while l_warn is on; 1.
int wrwarn_cond_strz(const char* text);
// The text as an error through wrer; 0.
int wrer_strz(const char* text);

#endif
