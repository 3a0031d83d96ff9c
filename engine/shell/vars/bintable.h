// Comparisons that select table rows: a table column compared with a value
// or a list marks the rows for which the comparison holds in the table's
// next row-mask bit, and the word becomes a table word for those rows.
// Also the combination of two row subsets and the comparison of parrays.
#ifndef VKB_ENGINE_SHELL_VARS_BINTABLE_H
#define VKB_ENGINE_SHELL_VARS_BINTABLE_H

struct S_CMWD;
struct S_VATB;
struct S_VAIIAY;
struct S_VADBAY;
struct S_VASTAY;
struct S_VAPTAY;

// Applies operator code c when the pair makes or combines row subsets, or
// is a parray comparison: 1 with the result in l, 0 after a failure (the
// evaluator adds [2134]), -1 when the pair has no rule here.
int vkTableOperation(S_CMWD* l, S_CMWD* r, int c);

// The comparison family: each marks the rows of t whose element of the
// column holds against v with the row bit m, returns 1, or 0 after a
// message. The Eq routines only set bits (their caller clears first); the
// others also clear the bit where the comparison fails and in rows beyond
// the column. Virtual columns are read from their index file.
int cmpIarrayEqInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v);
int cmpIarrayNeInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v);
int cmpIarrayGtInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v);
int cmpIarrayGeInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v);
int cmpIarrayLtInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v);
int cmpIarrayLeInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v);
int cmpIarrayEqReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v);
int cmpIarrayNeReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v);
int cmpIarrayGtReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v);
int cmpIarrayGeReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v);
int cmpIarrayLtReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v);
int cmpIarrayLeReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v);
int cmpRarrayEqReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q);
int cmpRarrayNeReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q);
int cmpRarrayGtReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q);
int cmpRarrayGeReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q);
int cmpRarrayLtReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q);
int cmpRarrayLeReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q);
int cmpSarrayEqString(S_VATB* t, unsigned m, const S_VASTAY* a, const char* s);
int cmpSarrayEqxString(S_VATB* t, unsigned m, const S_VASTAY* a, const char* pattern);

// Compares parray l with parray r under operator code c. A table column on
// the left with items of r's kind gives a row subset: *table is set to the
// column's table and *row to the row-mask value used; otherwise *table is
// null. The logical result, or -1 after a message.
int parrayCompare(const S_VAPTAY* l, const S_VAPTAY* r, int c, S_VATB** table, int* row);

#endif
