// make sequence: sequences from the chain molecules of objects, from the
// sequences of an alignment cut to its columns, and random ones.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_MKSEQ_H
#define VKB_ENGINE_OBJECTS_COMMANDS_MKSEQ_H

struct S_VAAL;

// make sequence ...: 1 (also when nothing was made) or 0 after an error.
int vkMkSequence();

// The sequences of alignment a cut to its columns (gaps dropped) as new
// sequence variables, and a new alignment of them named in s_out (emptied
// when fewer than two sequences keep residues). *count gets the number of
// sequences kept; flags are unused. 1, or 0 after an error.
int mkSeqFromAli(S_VAAL* a, int* count, unsigned long long flags);

#endif
