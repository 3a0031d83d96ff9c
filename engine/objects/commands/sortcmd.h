// The sort command: arrays alone or in parallel, table columns by one or
// several keys, the shell's objects, the molecules of Cartesian objects and
// the conformations of the stack; the comparison functions of the sorts.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SORTCMD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SORTCMD_H

#include <cstddef>  // size_t

// sort <arrays|table|objects> ...: 1, or 0 after the error.
int vkSort();

// One element of a sort by position: the element's address and its
// position number (the former index ascending, n - 1 minus it descending).
struct SortPair {
  const void* e;
  int pos;
};

// qsort comparators: x ascending, v descending. The a1 functions compare
// elements (int, double, char*, item pointer); the ay functions SortPair
// records, the _stbl ones ending ties by position number.
int iia1ix(const void* a, const void* b);
int iia1iv(const void* a, const void* b);
int iiayix(const void* a, const void* b);
int iiayiv(const void* a, const void* b);
int iiayix_stbl(const void* a, const void* b);
int iiayiv_stbl(const void* a, const void* b);
int dba1ix(const void* a, const void* b);
int dba1iv(const void* a, const void* b);
int dbayix(const void* a, const void* b);
int dbayiv(const void* a, const void* b);
int dbayix_stbl(const void* a, const void* b);
int dbayiv_stbl(const void* a, const void* b);
int sta1ix(const void* a, const void* b);
int sta1iv(const void* a, const void* b);
int stayix(const void* a, const void* b);
int stayiv(const void* a, const void* b);
int stayix_stbl(const void* a, const void* b);
int stayiv_stbl(const void* a, const void* b);
int sta1nx(const void* a, const void* b);
int sta1nv(const void* a, const void* b);
int staynx(const void* a, const void* b);
int staynv(const void* a, const void* b);
int staynx_stbl(const void* a, const void* b);
int staynv_stbl(const void* a, const void* b);
int chemical_a1ix(const void* a, const void* b);
int chemical_a1iv(const void* a, const void* b);
int chemical_ayix(const void* a, const void* b);
int chemical_ayiv(const void* a, const void* b);
int chemical_ayix_stbl(const void* a, const void* b);
int chemical_ayiv_stbl(const void* a, const void* b);
int chemical_a1ix_sm(const void* a, const void* b);
int chemical_a1iv_sm(const void* a, const void* b);
int chemical_ayix_sm(const void* a, const void* b);
int chemical_ayiv_sm(const void* a, const void* b);
int chemical_ayix_sm_stbl(const void* a, const void* b);
int chemical_ayiv_sm_stbl(const void* a, const void* b);
int datea1ix(const void* a, const void* b);
int datea1iv(const void* a, const void* b);
int dateayix(const void* a, const void* b);
int dateayiv(const void* a, const void* b);
int dateayix_stbl(const void* a, const void* b);
int dateayiv_stbl(const void* a, const void* b);
int varianta1ix(const void* a, const void* b);
int varianta1iv(const void* a, const void* b);
int variantayix(const void* a, const void* b);
int variantayiv(const void* a, const void* b);
int variantayix_stbl(const void* a, const void* b);
int variantayiv_stbl(const void* a, const void* b);
// The multi-key list that gnayce reads, filled by the table sort: Nfuli
// keys; key k compares elements of szayli[k] bytes of the array at ayli[k]
// with cefuli[k].
extern int Nfuli;
extern int (**cefuli)(const void*, const void*);
extern const char** ayli;
extern size_t* szayli;
// The multi-key comparator over row numbers (int): each key's comparator
// on the rows' elements in turn, the first non-zero result; 0 when every
// key ties or there is none (the table sort adds the row numbers as the
// last key).
int gnayce(const void* a, const void* b);

#endif
