// What the structure readers and the read dispatcher need of sequence
// readers not built yet: the SWISS-PROT readers.
#ifndef VKB_ENGINE_IO_SEQUENCE_SERVICES_H
#define VKB_ENGINE_IO_SEQUENCE_SERVICES_H

#include "engine/sequence/seqreaders.h"  // rdSequence, for the index entries

struct S_VASTAY;

// The SWISS-PROT reader of an index entry (rd_swiss) and of a file with
// its field list (rdSwiss): "[2796] not supported in this configuration"
// and 0 until that reader is built.
int rd_swiss();
int rdSwiss(const S_VASTAY* fields);

#endif
