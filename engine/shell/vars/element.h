// Element access: the step of expression evaluation that replaces an
// indexed word and its brackets by the element the brackets select, and
// its branches for index arrays, ranges, sub-matrices, selections and
// table rows.
#ifndef VKB_ENGINE_SHELL_VARS_ELEMENT_H
#define VKB_ENGINE_SHELL_VARS_ELEMENT_H

struct S_CMWD;

// Reads the element that the brackets after the shell's current word
// select. 1 with the word holding the element and the bracket words out of
// the list (sh->currentWord on the last word of the result), 0 after a
// message.
int vkarcl();

// ---- branches, each on the indexed word a; 1 with a's value replaced,
// 0 after a message

// a[{...}]: an index array (the array constant ia).
int indexByArray(S_CMWD* a, const S_CMWD* ia);
// a[i:j]; close is the "]" (sequence[i:j] links its words up to it).
int indexByRange(S_CMWD* a, long i, long j, S_CMWD* close);
// The five- and seven-word matrix forms; in is the first inside word.
int subMatrix(S_CMWD* a, const S_CMWD* in, int n);

// Subsets of atom selections, variable selections and tables: a single
// index, an index array, a range.
int subsetByIndex(S_CMWD* a, long i);
int subsetByArray(S_CMWD* a, const S_CMWD* ia);
int subsetByRange(S_CMWD* a, long i, long j);

// Parrays (engine/shell/vars/parrayelem.cpp): one item by its kind, an index
// array, a range; and the parray cell of a table, row r of column (0-based)
// as a one-item parray.
struct S_VAIIAY;
struct S_VAPTAY;
int parrayByIndex(S_CMWD* a, long i);
int parrayByArray(S_CMWD* a, const S_VAIIAY* ia);
int parrayByRange(S_CMWD* a, long i, long j);
int parrayCell(S_CMWD* a, const S_VAPTAY* column, int r);

// Helpers shared by the branches: new scratch records of columns (or
// positions) i to j, 1-based and already checked. The sub-alignment gets
// its pairwise distance matrix; null after a message.
struct S_VAAL;
struct S_VAPF;
S_VAAL* subAlignment(const S_VAAL* a, int i, int j);
S_VAPF* subProfile(const S_VAPF* p, int i, int j);

#endif
