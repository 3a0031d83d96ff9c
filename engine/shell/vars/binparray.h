// Binary operations on parrays: joins of two parrays of one item kind,
// values appended to collections, and collections merged.
#ifndef VKB_ENGINE_SHELL_VARS_BINPARRAY_H
#define VKB_ENGINE_SHELL_VARS_BINPARRAY_H

struct S_CMWD;

// Applies operator code c when the left word is a parray: 1 with a new
// temporary parray in the left word, 0 after a failure's message, -1 when
// the pair has no rule here. The operands' parrays are never changed.
int vkParrayOperation(S_CMWD* l, S_CMWD* r, int c);

#endif
