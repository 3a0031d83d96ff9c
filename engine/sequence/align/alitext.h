// Rows of an alignment as gapped text (residues, secondary structure,
// feature mask, terminal colours, the consensus line) and the position of
// a sequence among an alignment's members.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_ALITEXT_H
#define VKB_ENGINE_SEQUENCE_ALIGN_ALITEXT_H

struct S_VAAL;
struct S_VASE;

// Renders row index of the alignment over count columns from first into
// out, which has room for capacity bytes (the text is clipped to fit and
// always ends with a NUL). Modes: 0 residues with '-' for gaps, 1 the
// secondary-structure text and 2 the feature-mask text with blanks for
// gaps, 8 residues in terminal background colours with '.' for gaps (up
// to 12 bytes a column). An index below 0 gives the consensus line (-100:
// the alternative symbols), from the letter counts with useCounts, else
// from the CONSENSUS table; its upper-case characters are added to the
// alignment's nID, which a line starting at column 0 first resets. A
// group (no column maps) gives the residues of sequence index (0 when out
// of range) from first to the end of its text. Returns out.
char* trseal(int mode, const S_VAAL* alignment, char* out, int index, int first, int count, int useCounts,
             int capacity);

// The index of sequence (by pointer when given, else by name) among the
// alignment's members; without an alignment, the index of the first
// alignment variable of the shell that holds it. -1 when none.
int seqInAli(const char* name, const S_VASE* sequence, const S_VAAL* alignment);

#endif
