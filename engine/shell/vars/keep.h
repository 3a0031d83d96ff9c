// The keep command and its two steps: one name, one class.
#ifndef VKB_ENGINE_SHELL_VARS_KEEP_H
#define VKB_ENGINE_SHELL_VARS_KEEP_H

// keep [global] [all] [<class> ...] [<variable> ...]: inside a macro only
// ("[1866] keep  can be used only in macros"). 1, or 0 after an error.
int vkKeep();
// Keeps the variable of name-table entry e, of scope level level, past the
// running call: level 0 keeps a system value; options 4 (global) keeps it
// at the top level and deletes its namesakes, otherwise it replaces the
// variable of that name it would shadow in the frame it lands in. 1, or 0
// after an error.
int keep1var(int e, int level, int options);
// Marks the kind kept in the running call (later variables of the kind are
// born kept) and keeps every entry of the kind at the call's own level and
// every system value of it. The AND of the results.
int keepClass(int type, int options);

#endif
