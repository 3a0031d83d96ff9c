// Row selections over virtual table columns: columns of an index table
// whose values stay in its index file (the column's S_IXFD and the table's
// S_IXHD, engine/shell/vars/indexheader.h). Each comparison
// reads the column's whole block in one read; a text search reads the
// texts only of the rows whose signature can match.
#ifndef VKB_ENGINE_SHELL_VARS_VTCOLUMN_H
#define VKB_ENGINE_SHELL_VARS_VTCOLUMN_H

struct S_VATB;
struct S_VAIIAY;
struct S_VADBAY;
struct S_VASTAY;

// Compares every row's value with v under operator code op (17 == to
// 22 !=) and sets the row bit m where it holds; where it fails the bit is
// cleared unless onlySet. 1, or 0 after a message.
int vtCompareIntegers(S_VATB* t, unsigned m, const S_VAIIAY* column, long long v, int op, bool onlySet);
int vtCompareReals(S_VATB* t, unsigned m, const S_VADBAY* column, double v, int op, bool onlySet);

// Sets bit m on the rows whose text equals text (case-blind), or matches
// it as a wildcard pattern; other rows stay. The number of hits goes to
// i_out. 1, or 0 after a message.
int vtSearchTexts(S_VATB* t, unsigned m, const S_VASTAY* column, const char* text, bool pattern);

// Whether the text has a wildcard character (* ? [ or backslash).
bool hasWildcards(const char* text);

#endif
