// Table members of a row subset: (T.mass > 300).name or t[2:5].mass give
// the member's values for the rows the table word stands for.
#ifndef VKB_ENGINE_SHELL_VARS_TABLEMEMBER_H
#define VKB_ENGINE_SHELL_VARS_TABLEMEMBER_H

struct S_CMWD;
struct S_VATB;

// Replaces the table word by a new scratch array of the member's values
// (member is the text from the dot on, ".mass") for the rows whose mask
// has the word's bit, in row order. 1, or 0 when the table has no such
// member or after a message (the evaluator then reports the member).
int vkSelectTableMember(S_CMWD* word, S_VATB* table, const char* member);

#endif
