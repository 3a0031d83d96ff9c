// Binary operations on matrices and maps: element-wise sums and
// differences, products of matrices and of matrices with real vectors,
// scaling by numbers, matrix equality, matrices joined column-wise, and
// maps combined value by value with their statistics kept.
#ifndef VKB_ENGINE_SHELL_VARS_BINMATRIX_H
#define VKB_ENGINE_SHELL_VARS_BINMATRIX_H

struct S_CMWD;

// Applies operator code c to the words l and r when either is a matrix or
// a map: 1 with the result in l, 0 after a failure's message, -1 when the
// pair has no rule here. Results are new scratch records; the operands'
// records are never changed.
int vkMatrixOperation(S_CMWD* l, S_CMWD* r, int c);

#endif
