// Grouping sequences: duplicates, fragments and complements removed or
// merged (group sequence), and the collection of sequences from command
// words that the database search shares.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_GROUPSEQ_H
#define VKB_ENGINE_OBJECTS_COMMANDS_GROUPSEQ_H

struct S_VASE;
struct S_VAAL;

// group sequence ...: 1 or 0.
int vkGroupSequences();
// The sequences named by the command's words (or the selected ones, or
// all) into an owned list; with group, the group alignment made or reused
// (null when nothing was found). 1, or 0 after a message.
int getseli(S_VASE*** list, int* count, S_VAAL** group, int selection);

#endif
