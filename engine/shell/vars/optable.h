// The table of binary operators that the evaluator may apply between two
// value words, filled once per shell, and the admission test of one
// operator word between its neighbours.
#ifndef VKB_ENGINE_SHELL_VARS_OPTABLE_H
#define VKB_ENGINE_SHELL_VARS_OPTABLE_H

struct S_CMWD;

// Word types of the operator table's rows and columns.
enum { BIOP_TYPES = 46 };

// Clears the current shell's operator table and admits the operator codes
// for each pair of constant word types; with l_bug on reports the number of
// admitted combinations. Returns 1.
int itbiop();

// Whether the arithmetic word op, whose previous and next words are its
// left and right operands, may be applied now: by the table (virtual
// arrays aside), or as a comparison with an undefined real, a table column
// or two date parrays.
bool ckbiop2(const S_CMWD* op);

// The truth of a three-way comparison result for operator codes 17 to 22
// (== > >= < <= !=); false for any other code.
bool check_op(int diff, int code);

#endif
