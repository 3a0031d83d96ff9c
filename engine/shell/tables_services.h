// What the table record and the parray items use of subsystems that are not
// built yet, each in its least form, grouped by the owner that replaces it.
#ifndef VKB_ENGINE_SHELL_TABLES_SERVICES_H
#define VKB_ENGINE_SHELL_TABLES_SERVICES_H

#include "base/sparsevector.h"  // for the sparse vector equality

class KivDate;
struct S_IXHD;

// ---- indexed files and indexed databases
// Releases the index header that a table owns. Nothing makes index headers
// before the index reader lands, so a table never owns one; a null header
// is ignored.
void freeIndexHeader(S_IXHD* header);

// ---- chemistry in the shell
// Whether chemical a contains chemical b (flag 1: as a substructure): 1 or
// 0, or -1 after a message. The substructure search is not built: it
// reports "[2796] not supported in this configuration" and answers -1.
int chemical_match(const void* a, const void* b, int flags);

#include "engine/shell/environ.h"  // date_compare, date_to_int, date_add, date_diff

// ---- learning data sets
// Equality of sparse vectors: both null, or both present with the same
// open-dimension flag, the same dimension (fixed) or default value (open),
// and the same value at every index, an index stored in one only comparing
// with the other's default; with different defaults every index of the
// dimension must be stored in one of them.
bool sparse_eq(const SparseVector<int, double>& a, const SparseVector<int, double>& b);
bool sparse_eq(const SparseVector<int, int>& a, const SparseVector<int, int>& b);

#endif
