// Assignment statement targets of the table kind, and the compaction of a
// table to one of its row subsets.
#ifndef VKB_ENGINE_SHELL_VARS_ASSIGNTABLE_H
#define VKB_ENGINE_SHELL_VARS_ASSIGNTABLE_H

struct S_CMWD;
struct S_VATB;

// Assigns value to the table target first with `words` words before the
// operator: a copy of the value's row subset, a collection into a row
// (t[k] = c), a filtered view of the target itself compacted in place, or
// a built-in settings table restored from a compatible table. Sets i_out
// to the target's row count. 1, or 0 after the refusal's message.
int assignTable(S_CMWD* first, int words, S_CMWD* value);

// Keeps, in every column, only the rows whose mask word shares a bit with
// mask; the kept rows' mask words become mask. 1, or 0 after "[794]" for a
// column that is not an array.
int kmTable(S_VATB* table, int mask);

#endif
