// Secondary-structure strings of sequences: set by hand for the whole
// sequence or a range, and copied from a linked molecule's residues.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SEQSSTRUCT_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SEQSSTRUCT_H

struct S_ML_;
struct S_VASE;

// Stores the non-blank characters of text as the secondary structure of
// the sequence, whole (from = to = 0) or for the 1-based range between
// from and to (either order); an empty text clears it. 1, or 0 after a
// message with the sequence unchanged.
int vkSetSeqSstructure(S_VASE* sequence, const char* text, int from, int to);
// Gives a sequence without a secondary structure the codes of the
// molecule's amino-acid and nucleotide residues, in order (one that has
// one keeps it). 1, or 0 after the allocation message.
int copyMolSstructure(S_VASE* sequence, const S_ML_* molecule);

#endif
