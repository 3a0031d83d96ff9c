// Fragment (word) comparison of sequences without a comparison matrix:
// identical letters are counted along the diagonals of the position grid,
// the densely matching diagonals and their neighbours are chained into
// fragments, and the best chain gives a similarity score (WL_di), a column
// map pair (WL_al) or a two-sequence alignment record (WL_al_pp); the
// nearest member of a group to a sequence (nearest_pse).
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_WORDCMP_H
#define VKB_ENGINE_SEQUENCE_ALIGN_WORDCMP_H

struct S_VASE;
struct S_VAAL;

// The best chain score of text1 against text2 into *score, 2.0 when no
// fragment exists (among them every text of one or two letters); *count
// receives 0. Only the letters from 'A' are entered, those above 'Z' as
// 'X'. Returns 0 only when memory runs out (after the message).
int WL_di(const char* text1, const char* text2, float* score, int* count);

// The best chain as two reserved scratch column maps maps[0] (positions in
// text1) and maps[1] (positions in text2), -1 for a gap, *width columns,
// from the chain's first to its last matched pair. 1, or 0 after a message
// ([501] empty text, [502] no scratch room, [503] too many fragments, [504]
// no fragment).
int WL_al(const char* text1, const char* text2, int** maps, int* width);

// A new scratch alignment of seq1 and seq2 with the WL_al maps and the
// Dayhoff distance matrix of its columns into *out. Sequences that are
// themselves scratch records (fragment expressions) are refused with
// [655]. 1, or 0 after a message.
int WL_al_pp(S_VASE* seq1, S_VASE* seq2, S_VAAL** out);

// The 0-based index of the member of group with the smallest fragment
// distance 1 - WL_di / (the shorter length) to sequence; the first of equal
// ones, 0 for an empty group. flag is 0 (the fragment distance).
int nearest_pse(const S_VAAL* group, const S_VASE* sequence, int flag);

#endif
