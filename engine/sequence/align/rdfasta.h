// FASTA header lines of sequence variables: the name a file gave a renamed
// sequence (kept after " Orig.name: " in its description) and the header
// writer that can restore it. The FASTA and PIR reader itself is declared
// with the other readers (engine/sequence/align/seqreaders.h).
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_RDFASTA_H
#define VKB_ENGINE_SEQUENCE_ALIGN_RDFASTA_H

#include <string>

struct S_VASE;

// The name after " Orig.name: " in the description (to its first blank),
// else the sequence's name.
std::string origSeqName(const S_VASE* sequence);

// The name and the description (empty when there is none; has tells which)
// that a header line shows: with SEQUENCE.restoreOrigNames and an
// Orig.name in the description, that name and the description before the
// marker. The description itself is never changed.
void seqHeaderParts(const S_VASE* sequence, std::string* name, std::string* description, bool* has);

// Writes the FASTA header line: ">%s %s\n" with name and description, or
// ">%s\n" with the name alone (see seqHeaderParts).
void wrsehd(const S_VASE* sequence);

#endif
