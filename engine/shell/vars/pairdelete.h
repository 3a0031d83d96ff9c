// The delete command's forms on pair-distance sets: the pairs carrying the
// selection mark, or pairs given by their numbers.
#ifndef VKB_ENGINE_SHELL_VARS_PAIRDELETE_H
#define VKB_ENGINE_SHELL_VARS_PAIRDELETE_H

struct S_VAPTAY;

// Option bits: by selection mark, and delete the variable when a one-item
// variable loses all its pairs that way.
enum : unsigned long long { PAIRDELETE_MARKED = 0x20000000, PAIRDELETE_VARIABLE = 0x2000 };

// With PAIRDELETE_MARKED: the marked pairs of item (-1: every item).
// Otherwise the count 1-based pairs of item, all or none. 0 for a variable
// of another item kind, else 1 or the result of the message.
int vkDeletePairDist(S_VAPTAY* sets, int item, int count, const int* indices, unsigned long long options);

#endif
