// The shell's store of sequence variables: the slots in use.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SEQSTORE_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SEQSTORE_H

// Sequence slots in use: those with a name.
int n_vase();

#endif
