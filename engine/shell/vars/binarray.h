// Binary operations whose operands include an integer, real or string
// array: element-wise arithmetic with the length rules, whole-array
// equality, string-array filters, removal and concatenation, and joins
// with //. A number meeting an array is first made an array of its length.
#ifndef VKB_ENGINE_SHELL_VARS_BINARRAY_H
#define VKB_ENGINE_SHELL_VARS_BINARRAY_H

struct S_CMWD;

// Applies operator code c to the left word l and the right word r when
// either is an array value: 1 with the result in l, 0 after a failure's
// message, -1 when the pair has no rule here. Operands' records are never
// changed; results are new scratch arrays.
int vkArrayOperation(S_CMWD* l, S_CMWD* r, int c);

#endif
