// Assignment statement targets of the parray kind.
#ifndef VKB_ENGINE_SHELL_VARS_ASSIGNPARRAY_H
#define VKB_ENGINE_SHELL_VARS_ASSIGNPARRAY_H

struct S_CMWD;

// Assigns value to the parray target first with `words` words before the
// operator op: whole parrays, items by index, index array and range, "//="
// appends and collection merges. The target word's integer field then
// holds the item kind. 1, or 0 after the refusal's message; item copies
// are made before any item of the target is freed.
int assignParray(S_CMWD* first, int words, int op, S_CMWD* value);

#endif
