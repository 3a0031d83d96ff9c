// What the structure readers and the read dispatcher need of sequence
// readers not built yet: the site kind of a feature key, the SWISS-PROT
// readers and the reader of the engine's own alignment text.
#ifndef VKB_ENGINE_IO_SEQUENCE_SERVICES_H
#define VKB_ENGINE_IO_SEQUENCE_SERVICES_H

#include "engine/sequence/seqreaders.h"  // rdSequence, for the index entries

struct S_VASTAY;

// The one-letter site kind of a feature key and its class number: least
// form, kind 'F' and class 8 (an unknown key) for every key until the
// sequence-site tables are built.
char trSwissTo1(const char* key, int* classNumber);
// The SWISS-PROT reader of an index entry (rd_swiss) and of a file with
// its field list (rdSwiss): "[2796] not supported in this configuration"
// and 0 until that reader is built.
int rd_swiss();
int rdSwiss(const S_VASTAY* fields);
// The reader of the engine's own alignment text: the number of sequences
// read. Until it is built it recognises no text and returns 0 without a
// message, so the dispatcher reports the format as unrecognised.
int rdVEKalignment(bool group, bool alignment, const char* alignmentName);

#endif
