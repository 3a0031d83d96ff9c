// What is read off a finished alignment record: the identity count of its
// members, its annotation lines (comment lines, mask line) over a column
// range for the writers, and the row of a member sequence.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_ALIGNREC_H
#define VKB_ENGINE_SEQUENCE_ALIGN_ALIGNREC_H

struct S_VAAL;
struct S_VASE;

// The identity of the alignment: nID, the columns in which every member has
// a residue and all are the same byte (with one member, the columns in
// which it has one), goes to the record and to i_out; the percentage
// nID x 100 / the shortest member's length goes to r_2out and is returned
// (the shortest length is 2147483647 without members; 0 is returned when a
// member has no residues).
double ID_al(S_VAAL* alignment);

// Comment line 1, 2 or 3 of the alignment over n columns from start, in
// buffer (room for n + 1), terminated; the copy stops at the line's end, so
// a range past it gives an empty text. Any other line number: buffer
// untouched. Null when the line is absent.
char* tralde(const S_VAAL* alignment, char* buffer, int line, int start, int n);

// The mask line over n columns from start, in buffer (room for n + 1),
// terminated and never read past the line's end. Null when the alignment
// has no mask line.
char* tralms(const S_VAAL* alignment, char* buffer, int start, int n);

// The row of the sequence in the alignment (a member with its column map);
// -1 when it is not a member.
int alignmentRow(const S_VAAL* alignment, const S_VASE* sequence);

#endif
