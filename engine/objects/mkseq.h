// Sequences from molecules and alignments, random sequences, alignment
// trees.
#ifndef VKB_ENGINE_OBJECTS_MKSEQ_H
#define VKB_ENGINE_OBJECTS_MKSEQ_H

// make sequence ...: 1 (also when nothing was made) or 0 after an error.
int vkMkSequence();

#endif
