// The set table and set factor forms (the current table, the current factor
// table, the number of rows of a table) and the set comp_matrix form
// (elements of the residue comparison matrix).
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETTABLE_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETTABLE_H

struct S_VATB;

// Makes table the current table (factor: the current factor table, which
// must have the factor attribute 0x1000) when n is -2; otherwise sets its
// number of rows to n (-1: its longest column), growing columns with zeros
// and empty strings. Every column is checked before any changes. 1, or 0
// after the error.
int vkSetTable(S_VATB* table, bool factor, int n);
// set table|factor T [i_rows|auto]: the table word and the count from the
// command, then vkSetTable.
int vkSetTableForm(bool factor);
// The current factor table, or null.
S_VATB* currentFactorTable();
// set comp_matrix [add] s_pattern r_value; 1, or 0 after the error.
int vkSetaacmmt();

#endif
