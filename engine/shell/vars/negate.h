// Unary negation of a value word: the minus of numbers, arrays, matrices
// and maps, and the "!" of table row subsets and of atom and variable
// selections.
#ifndef VKB_ENGINE_SHELL_VARS_NEGATE_H
#define VKB_ENGINE_SHELL_VARS_NEGATE_H

struct S_CMWD;

// Negates the word's value in place; a value that is a variable's own
// record is copied into the scratch space (a selection into a temporary
// slot) first. 1, or 0 after a message.
int vkNegate(S_CMWD* w);

#endif
