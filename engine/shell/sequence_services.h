// What the interpreter needs of the sequence subsystem until it is built:
// the pairwise distances of an alignment's members.
#ifndef VKB_ENGINE_SHELL_SEQUENCE_SERVICES_H
#define VKB_ENGINE_SHELL_SEQUENCE_SERVICES_H

struct S_VAAL;

// Fills the alignment's nseq x nseq matrix m1 with the pairwise distances
// of its members: 100 less the percentage of identical residues among the
// columns where both have one (100 without such a column), 0 on the
// diagonal. The matrix is made when missing, in the scratch space for an
// alignment record that lives there. 1, or 0 after the allocation message.
int al2WLdimt(S_VAAL* alignment);

#endif
