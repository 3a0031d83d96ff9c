// Binary operations on sequences, alignments and profiles: sequences and
// profiles joined with //, alignments merged on their common sequence,
// and profiles averaged with +.
#ifndef VKB_ENGINE_SHELL_VARS_BINSEQ_H
#define VKB_ENGINE_SHELL_VARS_BINSEQ_H

struct S_CMWD;

// Applies operator code c to the words l and r: 1 with the result (a new
// scratch record) in l, 0 after a failure's message, -1 when the pair has
// no rule here. The operands' records are never changed.
int vkSequenceOperation(S_CMWD* l, S_CMWD* r, int c);

#endif
