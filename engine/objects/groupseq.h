// Grouping sequences: duplicates, fragments and complements removed or
// merged (group sequence).
#ifndef VKB_ENGINE_OBJECTS_GROUPSEQ_H
#define VKB_ENGINE_OBJECTS_GROUPSEQ_H

// group sequence ...: 1 or 0.
int vkGroupSequences();

#endif
