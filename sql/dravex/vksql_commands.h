// The chemical database's connection, information, listing and query
// commands, called by the command switch and the verbs' handlers when
// "dravex" is among the command's words.
#ifndef VKB_SQL_DRAVEX_VKSQL_COMMANDS_H
#define VKB_SQL_DRAVEX_VKSQL_COMMANDS_H

#include <cstdio>

class KivString;

// connect dravex filename=<s_file> [name=<s_id>] [<s_database>] opens the
// file as the new, current connection (its id in s_out); connect dravex on
// connects the current one again; connect dravex off [<s_id>] and
// connect dravex off local close connections. 1 or 0.
int vkConnectDravex();
// info dravex [connect=<s_id>] [filename=<s_file>]: the information text.
int vkInfoDravex();
// list dravex connect: one line per connection; list dravex [connect=]
// [database=] [chemical]: the table names, also into S_out.
int vkListDravex();
// query dravex {<s_sql>|<S_sql>} [connect=|filename=] [name=<s_output>]:
// the statements with shell variables expanded, query rows into a table.
int vkQueryDravex();
// A database table into a ZDB file: not done by this build; 0, silent.
int vkWriteZdbDravex(std::FILE* file, const char* name, int flags, const char* text);

// The text with :name and $name outside literals, quoted names and
// comments replaced by the shell variables' values; null after
// "cannot substitute ...".
KivString statementMacroSubstitue(const KivString& text);

#endif
