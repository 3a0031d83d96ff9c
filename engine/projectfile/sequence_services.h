// What the sequence and alignment writers need of the sequences and
// alignments subsystem: FASTA header lines and the Orig.name of a renamed
// sequence (engine/sequence/rdfasta.h), and the comment and mask texts of
// an alignment over a column range (engine/sequence/alignrec.h).
#ifndef VKB_ENGINE_PROJECTFILE_SEQUENCE_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_SEQUENCE_SERVICES_H

#include "engine/sequence/alignrec.h"  // tralde, tralms
#include "engine/sequence/rdfasta.h"   // origSeqName, seqHeaderParts, wrsehd

#endif
