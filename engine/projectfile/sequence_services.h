// What the sequence and alignment writers need of the sequences and
// alignments subsystem until its owner lands: FASTA header lines, the
// Orig.name of a renamed sequence and the comment and mask texts of an
// alignment over a column range.
#ifndef VKB_ENGINE_PROJECTFILE_SEQUENCE_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_SEQUENCE_SERVICES_H

#include <string>

struct S_VASE;
struct S_VAAL;

// The name after " Orig.name: " in the description (to its first blank),
// else the sequence's name.
std::string origSeqName(const S_VASE* sequence);

// The name and the description (empty when there is none; has tells which)
// that a header line shows: with SEQUENCE.restoreOrigNames and an
// Orig.name in the description, that name and the description before the
// marker.
void seqHeaderParts(const S_VASE* sequence, std::string* name, std::string* description, bool* has);

// Writes the FASTA header line: ">%s %s\n" with name and description, or
// ">%s\n" with the name alone (see seqHeaderParts).
void wrsehd(const S_VASE* sequence);

// Comment line 1, 2 or 3 of the alignment over n columns from start, in
// buffer (room for n + 1); any other line number: buffer untouched. Null
// when the line is absent or the range lies past its end.
char* tralde(const S_VAAL* alignment, char* buffer, int line, int start, int n);

// The mask line over n columns from start. The alignment record keeps no
// mask line yet, so this is always null.
char* tralms(const S_VAAL* alignment, char* buffer, int start, int n);

#endif
