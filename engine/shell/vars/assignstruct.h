// Assignment statement targets of the structured kinds: matrices,
// sequences, alignments, profiles, maps and graphics objects.
#ifndef VKB_ENGINE_SHELL_VARS_ASSIGNSTRUCT_H
#define VKB_ENGINE_SHELL_VARS_ASSIGNSTRUCT_H

struct S_CMWD;

// Assigns value to the target first, a matrix, sequence, alignment,
// profile, map or grob variable, with `words` words before the operator op
// (the forms of the assignment statement). 1, or 0 after the refusal's
// message with the target unchanged.
int assignStructured(S_CMWD* first, int words, int op, S_CMWD* value);

#endif
