// The chemical database's connection command, called by the command switch
// for "connect dravex".
#ifndef VKB_SQL_DRAVEX_VKSQL_COMMANDS_H
#define VKB_SQL_DRAVEX_VKSQL_COMMANDS_H

// connect dravex filename=<s_file> [name=<s_id>] [<s_database>]: opens the
// database file as a new, current connection and stores its id in s_out;
// 1 or 0. The on and off forms are not served yet.
int vkConnectDravex();

#endif
