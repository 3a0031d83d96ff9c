// Binary operations on atom and variable selections: union, intersection,
// difference and exclusive or at the larger level, equality, an atom
// selection narrowed by a mark string or a box, and variable selections
// changed by atom selections.
#ifndef VKB_ENGINE_SHELL_VARS_BINSEL_H
#define VKB_ENGINE_SHELL_VARS_BINSEL_H

struct S_CMWD;

// Applies operator code c when the left word is an atom or a variable
// selection: 1 with the result in the left word (a temporary slot; a
// named selection's slot is never changed), 0 after a failure's message,
// -1 when the pair has no rule here.
int vkSelectionOperation(S_CMWD* l, S_CMWD* r, int c);

#endif
