// The table forms of the group, split, join and append commands, called
// by the command switch and by the group and split commands; each reads
// the current command's words and returns 1, or 0 after the message.
#ifndef VKB_TABLES_TABLECMDS_H
#define VKB_TABLES_TABLECMDS_H

struct S_CMWD;

// The table (its store index) and column (into *column) that a column
// word of a table names; -1 for any other word.
int tableColumnOfWord(const S_CMWD* w, int* column);

// The group command on column key of the table of store index table.
int groupTableColumn(int table, int key);
int splitTableColumn(int table, int column);
// join t1.A t2.B [left|right|local] [column=] [name=] [stereo off]
int vkJoinTable();
// append t1.A t2.B: a left join written back into t1 (the table form of
// the append command, engine/shell/appendcmd.cpp).
int vkAppendTable(const char* syntax);

struct S_VATB;
// set label T_table [i_label] [index={I_|i_}]: the rows' label byte (0 when
// no label is given) for the row or rows of index=, else for the rows
// selected in rowMask. Always 1.
int vkSetLabelTable(S_VATB* table, unsigned int rowMask);

#endif
