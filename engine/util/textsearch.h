// Substring and regular-expression search for the Index function (one
// text or element by element over arrays), vector norms by name, and the
// answer of the query stand-in vartan.
#ifndef VKB_ENGINE_UTIL_TEXTSEARCH_H
#define VKB_ENGINE_UTIL_TEXTSEARCH_H

struct S_VASTAY;
struct S_VAIIAY;

// 1-based position of the first match at or after the 0-based start
// (mode cm_exact, cm_simple or cm_regexp; *length the regexp match length);
// 0 when none or the text is empty; -1 for a start outside the text, an
// unknown mode or a bad expression (reported).
int substrIndex(const char* text, const char* pattern, int mode, int* length, int start);
// Element i of result: substrIndex of text i (or text) for pattern i (or
// pattern), lengths into lengths when given. 1, or 0 at the first error or
// after a reported size mismatch of the two arrays.
int substrIndexArray(const char* text, const char* pattern, const S_VASTAY* texts,
                     const S_VASTAY* patterns, int mode, S_VAIIAY* result, S_VAIIAY* lengths);
// The norm of the n values by type name (range, rmsd, l1, l2, linf and
// their other names, any case); 0 after "wrong norm type".
double vecNorm(int n, const double* x, const char* type);
// Reports "[570] not a valid query"; 0.
int vartan();

#endif
