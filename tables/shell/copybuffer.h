// Copies of shell values into the result buffer: the value a macro returns
// and values an assignment must not share with their source live on in
// scratch records of their own after the source variable is gone.
#ifndef VKB_TABLES_SHELL_COPYBUFFER_H
#define VKB_TABLES_SHELL_COPYBUFFER_H

struct S_CMWD;

// Makes target hold a copy of source's value: scalars in the word itself,
// every other kind in a new scratch record. 1 when it does; 0 (target
// unchanged) for a kind that is not copied, a failed scratch record, or a
// kind whose copy needs a subsystem not built yet (after the message).
int copyToBuffer(S_CMWD* target, const S_CMWD* source);

#endif
