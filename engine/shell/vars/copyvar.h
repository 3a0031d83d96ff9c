// Deep copy of one shell variable record into another record of the same
// kind: the target owns what it holds afterwards.
#ifndef VKB_ENGINE_SHELL_VARS_COPYVAR_H
#define VKB_ENGINE_SHELL_VARS_COPYVAR_H

// Mode bit: the copy binds a macro argument (passed on to nested copies).
enum { COPY_MACRO_ARGUMENT = 0x40000000 };

// Copies the value of `source` into `target`, both records of the variable
// kind `type` (E_VKWDTY). The target's level stays; what it held is not
// released. Returns 1, or 0 after an error message.
int copyVar(int type, void* target, const void* source, int mode);

struct S_VAPTAY;
// As copyVar of a parray, for a source that is let go afterwards (a
// command's temporary result): each item it alone holds moves into the
// target as its copy would be (pitem_take), leaving a null in the source;
// the other items are copied.
int takeParray(S_VAPTAY* target, S_VAPTAY* source);

#endif
