// Binary operations on graphics objects: scaling by a number or by three
// factors (with the normals corrected) and translation by a vector.
#ifndef VKB_ENGINE_SHELL_VARS_BINGROB_H
#define VKB_ENGINE_SHELL_VARS_BINGROB_H

struct S_CMWD;

// Applies operator code c when either word is a graphics object: 1 with a
// scratch copy of the object, changed, in the left word; 0 after a
// failure's message; -1 when the pair has no rule here.
int vkGrobOperation(S_CMWD* l, S_CMWD* r, int c);

#endif
