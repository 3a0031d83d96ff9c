// Shell arrays as table columns: comparing two elements of a column,
// deleting elements by index, arrays made from vectors and parray items
// (scratch records or free-standing heap records), vectors read from
// arrays and from the current command, and matrix records as real matrices.
#ifndef VKB_TABLES_SHELL_SHELLARRAYS_H
#define VKB_TABLES_SHELL_SHELLARRAYS_H

#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "base/values/umatrix.h"

struct S_VAIIAY;
struct S_VADBAY;
struct S_VASTAY;
struct S_VAPTAY;
struct S_VAMT;

// Negative, 0 or positive as element i orders before, with or after
// element j. Reals with qualifiers compare as extended reals; with
// `undeterminedReversed` a pair involving ND is compared the other way
// round. Parrays by item kind (pitem_column_compare).
int cmpElements(const S_VAIIAY* a, int i, int j);
int cmpElements(const S_VADBAY* a, int i, int j, bool undeterminedReversed);
int cmpElements(const S_VASTAY* a, int i, int j);
int cmpElements(const S_VAPTAY* a, int i, int j);

// Deletes the k elements named by indices (base 1 or 0; duplicates count
// once), keeping the order of the rest. An index outside the array deletes
// nothing and reports "index %d is out of range [1-%d]\n" (one index) or
// "At least one element index is out of range [1-%d]\n". True when deleted
// (or nothing was asked); false after the message or for a null record.
bool deleteIarrayItems(S_VAIIAY* a, int k, const int* indices, int base);
bool deleteRarrayItems(S_VADBAY* a, int k, const int* indices, int base);
bool deleteSarrayItems(S_VASTAY* a, int k, const int* indices, int base);
bool deleteParrayItems(S_VAPTAY* a, int k, const int* indices, int base);

// New array records from vectors: scratch records with inBuffer, else
// zeroed heap records the caller owns. Null on failure.
S_VAIIAY* iarrayFromVec(const NumVector<int>& v, bool inBuffer, int offset);
S_VADBAY* rarrayFromVec(const NumVector<double>& v, bool inBuffer);
// Element i is v[order[i]] when order is not null, else v[i]; a null
// string becomes "".
S_VASTAY* sarrayFromVec(const KivStringVector& v, bool inBuffer, const NumVector<int>& order);
// The same from an item of kind 11, 10 or 22 (a null item: the null vector).
S_VAIIAY* iarrayFromPitem(const void* item, bool inBuffer, int offset);
S_VADBAY* rarrayFromPitem(const void* item, bool inBuffer);
S_VASTAY* sarrayFromPitem(const void* item, bool inBuffer);

// Vectors of the elements; the null vector for a null record.
NumVector<int> iarrayAsVec(const S_VAIIAY* a);
NumVector<double> rarrayAsVec(const S_VADBAY* a);
KivStringVector sarrayAsVec(const S_VASTAY* a);
// The array of the current command: the next argument of its type for
// code 322, else the value of the option `code`; the null vector for none.
NumVector<int> iarrayAsVec_gecmar(int code);
NumVector<double> rarrayAsVec_gecmar(int code);
KivStringVector sarrayAsVec_gecmar(int code);

// The matrix record's floats as doubles.
UMatrix<double> vamtAsRMatrix(const S_VAMT* m);
// Gives a matrix without rows its storage of rows x cols floats; false for
// a negative size, a null matrix, one that has rows, or a failed allocation.
bool allocateVamtData(S_VAMT* m, int rows, int cols, bool inBuffer);

#endif
