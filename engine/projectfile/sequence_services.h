// What the sequence and alignment writers need of the sequences and
// alignments subsystem: FASTA header lines and the Orig.name of a renamed
// sequence (engine/sequence/align/rdfasta.h), and the comment and mask texts of
// an alignment over a column range (engine/sequence/align/alignrec.h).
#ifndef VKB_ENGINE_PROJECTFILE_SEQUENCE_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_SEQUENCE_SERVICES_H

#include "engine/sequence/align/alignrec.h"  // tralde, tralms
#include "engine/sequence/align/rdfasta.h"   // origSeqName, seqHeaderParts, wrsehd

#endif
