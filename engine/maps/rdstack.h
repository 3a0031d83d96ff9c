// The reader of conformation stack files (kinds 66666 to 66670, the form
// engine/projectfile/recstack.h writes): the whole stack from a byte range,
// from the shell's input buffer or from a file, replacing or appending.
#ifndef VKB_ENGINE_MAPS_RDSTACK_H
#define VKB_ENGINE_MAPS_RDSTACK_H

struct S_AK;

// rdStack flags: append to the stack's conformations; no conditions texts
// printed.
enum { RS_APPEND = 0x1, RS_QUIET = 0x40000 };

// Reads a stack file's bytes into stack. A plain read replaces the stack's
// conformations; RS_APPEND adds them behind the stack's own (same atom
// count and mask property, else "[2410]"). Every count, reference and
// value index is checked against the bytes; the stack is whole only on
// success: any failure leaves it as it was. file names the messages (null:
// "wrong stack format" for a bad magic). 1, or 0 after the message.
int rdStackBytes(S_AK* stack, const char* bytes, long long n, unsigned long long flags, const char* file = nullptr);
// rdStackBytes over the shell's input buffer (the project reader puts a
// record there).
int rdStack(S_AK* stack, unsigned long long flags);
// The stack file named (default extension ".cnf") read into stack through
// the input buffer, then " Info> %d stack conformation%s loaded from %s"
// when l_info is on. 1, or 0 after the message.
int rdStackFile(S_AK* stack, const char* file, unsigned long long flags);

#endif
