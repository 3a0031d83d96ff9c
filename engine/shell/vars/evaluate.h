// Evaluation of the current command line in place: operators, unary
// signs, single-value parentheses, table members, calls of built-in
// functions and function macros, and element reads are replaced by value
// words before the command switch sees the line.
#ifndef VKB_ENGINE_SHELL_VARS_EVALUATE_H
#define VKB_ENGINE_SHELL_VARS_EVALUATE_H

// Evaluates the word list of the current command (sh->command on). 1 when
// no unevaluated expression is left (assignment operators, "[", "]" and
// ":" may remain for the command), 0 after a reported failure.
int vkpcll();

#endif
