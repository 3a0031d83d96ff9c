// Binary operations of expression evaluation on value words: integers,
// reals with their qualifiers, logical values, strings, sequences compared
// as text, preferences and the undefined value. Pairs of arrays, matrices,
// maps, graphics objects, tables, selections and parrays have no rule yet:
// they fail, and the evaluator reports them.
#ifndef VKB_ENGINE_SHELL_VARS_BINOP_H
#define VKB_ENGINE_SHELL_VARS_BINOP_H

struct S_CMWD;

// Absolute tolerance within which two plain reals are equal.
extern const double kRealTolerance;

// Applies the operator word *cursor to its previous (left) and next
// (right) words. 1 with the result in the left word, the operator and the
// right word out of the list and *cursor on the left word; 0 when the
// operation cannot be done (after a message where one is due).
int vkBinaryOperation(S_CMWD** cursor);

#endif
