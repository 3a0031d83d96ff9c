// Assignment statement targets of the integer, real and string array
// kinds.
#ifndef VKB_ENGINE_SHELL_VARS_ASSIGNARRAY_H
#define VKB_ENGINE_SHELL_VARS_ASSIGNARRAY_H

struct S_CMWD;

// Assigns value to the array target first with `words` words before the
// operator op (1 plain, 4 an index or index array, 6 a range). 1, or 0
// after the refusal's message; element-wise forms stop at the first bad
// index with the elements before it assigned.
int assignArray(S_CMWD* first, int words, int op, const S_CMWD* value);

#endif
