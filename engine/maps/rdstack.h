// The reader of conformation stacks in the form engine/projectfile/recstack.h
// writes: the whole stack from a byte range or from the shell's input buffer.
#ifndef VKB_ENGINE_MAPS_RDSTACK_H
#define VKB_ENGINE_MAPS_RDSTACK_H

struct S_AK;

// rdStack flag: no information messages.
enum { RS_QUIET = 0x40000 };

// Reads a stack of the form above from n bytes into stack, replacing its
// conformations. Every count, stride and difference index is checked
// against the bytes; a damaged form leaves the stack as it was. 1 or 0.
int rdStackBytes(S_AK* stack, const char* bytes, long long n, unsigned long long flags);
// rdStackBytes over the shell's input buffer (the project reader puts a
// record there).
int rdStack(S_AK* stack, unsigned long long flags);
// The stack file named (default extension ".cnf") read into stack through
// the input buffer, then " Info> %d stack conformation%s loaded from %s"
// when l_info is on. 1, or 0 after the message; the stack is left as it
// was then.
int rdStackFile(S_AK* stack, const char* file, unsigned long long flags);

#endif
