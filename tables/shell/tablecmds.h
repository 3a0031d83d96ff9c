// The table forms of the group, split, join and append commands, called
// by the command switch and by the group and split commands; each reads
// the current command's words and returns 1, or 0 after the message.
#ifndef VKB_TABLES_SHELL_TABLECMDS_H
#define VKB_TABLES_SHELL_TABLECMDS_H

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
// the append command, engine/shell/interp/appendcmd.cpp).
int vkAppendTable(const char* syntax);

struct S_VATB;
// set label T_table [i_label] [index={I_|i_}]: the rows' label byte (0 when
// no label is given) for the row or rows of index=, else for the rows
// selected in rowMask. Always 1.
int vkSetLabelTable(S_VATB* table, unsigned int rowMask);

// set format <column>|<table> ... [i_width] [s_format] [function=] [name=]
// [color= [all]] [filter=] [show [table|grid|view]] [off]: the display
// extras and visibility flags of each column named. 1, or 0 after the
// syntax text or a colour expression that does not parse.
int vkSetFormat();
// set property display T_table [off] [simple]: the 3D browse mode through
// setDisplayTableProperty. 1, or 0 after the message.
int vkSetDisplayTable();
// The 3D browse mode of table (VekTable::setBrowseMode) with the lock and
// cursor actions from the next two string words of the current command
// ("dsChemLock_new", "dsChemTemp_new" when absent).
bool setDisplayTableProperty(S_VATB* table, bool off, bool notSimple);
// set property fix {T_table_rows|columns} [off]: fixed rows (bit 26 of
// their row words) or fixed columns (flags 0x40000000 and 0x2000). 1.
int vkFreezeRowCol();
// set link [table] {s_tableName i_row|os_from|off} os_: the table link of
// the first selected target object. 1, or 0 after the syntax text.
int vkLinkTableObject();
// set group [column] <table.column> [off]: the group column of its table.
// 1, or 0 after the syntax text.
int vkSetGroupColumn();

#endif
