// The chemical database's management commands: groups, users and access
// rights, columns and their values, tables and the current connection
// (add, delete, rename, move and set with the keyword dravex).
#ifndef VKB_SQL_DRAVEX_VKSQL_MANAGE_H
#define VKB_SQL_DRAVEX_VKSQL_MANAGE_H

// add dravex group|user|column ...; 1 or 0.
int vkAddDravex();
// delete dravex group|user|view|table ...; options carry the delete
// verb's all (bit 4: the key tables too) and mute (bit 0x40000: only a
// table that exists).
int vkDeleteDravex(unsigned long long options);
// rename dravex group|user|[table] <old> <new>
int vkRenameDravex();
// move dravex user <s_name> group=<s_role>
int vkMoveDravex();
// set dravex accessibility|column|database ... or connect=<s_id>
int vkSetDravex();

#endif
