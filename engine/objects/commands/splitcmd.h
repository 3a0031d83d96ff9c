// The split command and the splits it does itself: a graphics object into
// its connected pieces, a sequence at runs of N, a table into variables.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SPLITCMD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SPLITCMD_H

struct S_VAGROB;
struct S_VASE;
struct S_VATB;

// Option bits of splitGrob.
enum : unsigned long long { SPLIT_DELETE = 0x100, SPLIT_JOIN = 0x2000 };

// The split command on the current command's words: 1, or 0 after wrer.
int vkSplit();
// The pieces of grob, largest first, as objects rootName1, rootName2 ...
// (at most maxGrobs, each of at least minPoints points), or joined into
// one (SPLIT_JOIN); SPLIT_DELETE lets a single result replace the source.
// i_out: the objects made. 1, or 0 after an allocation report.
int splitGrob(S_VAGROB* grob, const char* rootName, int maxGrobs, int minPoints, unsigned long long flags);
// The stretches of the sequence between runs of at least minRun (0: 1) N
// characters as sequences name_1, name_2 ...; i_out their number. 1, or 0
// for no sequence or a negative length.
int splitSequenceByN(S_VASE* sequence, int minRun);
// The table's columns and header values become variables without the
// table's prefix (their names in s_out) and the table goes. 1, or 0 after
// wrer with nothing renamed.
int splitTable(S_VATB* table);

#endif
