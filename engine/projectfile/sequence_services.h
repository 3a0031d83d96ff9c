// What the sequence and alignment writers need of the sequences and
// alignments subsystem: FASTA header lines and the Orig.name of a renamed
// sequence (engine/sequence/rdfasta.h), and the comment and mask texts of
// an alignment over a column range.
#ifndef VKB_ENGINE_PROJECTFILE_SEQUENCE_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_SEQUENCE_SERVICES_H

#include "engine/sequence/rdfasta.h"  // origSeqName, seqHeaderParts, wrsehd

struct S_VAAL;

// Comment line 1, 2 or 3 of the alignment over n columns from start, in
// buffer (room for n + 1); any other line number: buffer untouched. Null
// when the line is absent or the range lies past its end.
char* tralde(const S_VAAL* alignment, char* buffer, int line, int start, int n);

// The mask line over n columns from start. The alignment record keeps no
// mask line yet, so this is always null.
char* tralms(const S_VAAL* alignment, char* buffer, int start, int n);

#endif
