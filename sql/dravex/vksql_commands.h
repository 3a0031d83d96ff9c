// The chemical database's connection, information, listing and query
// commands, called by the command switch and the verbs' handlers when
// "dravex" is among the command's words.
#ifndef VKB_SQL_DRAVEX_VKSQL_COMMANDS_H
#define VKB_SQL_DRAVEX_VKSQL_COMMANDS_H

#include <cstdio>

class KivString;
struct S_VAIIAY;
struct S_VAPTAY;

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
// build dravex [<s_table>|<S_tables>|all] [<i_fromId>] [key words]
// [connect=|filename=]: the key tables of the tables made anew, or from
// the first id on, in one transaction. 1 or 0.
int vkBuildDravex();
// build dravex tree [connect=] [database=] [table=<s_hiveSchema> [fix]]:
// DRAVEX_HIVE made anew, empty or with the nodes of the hive schema table
// whose table and column exist, in one transaction. 1 or 0.
int vkBuildDravexTree();
// compare dravex <s_table1> <s_table2> [stereo]: the counts of distinct
// unique keys in the first only, the second only and both into I_out. 1 or 0.
int vkCompareDravex();
// find dravex table=<s>|filename=<s_db> [sstructure [group]] [similarity
// [<r>]|similarity=<i>] [exact] [pharmacophore|superimpose] <patterns>
// [options]: the rows of a chemical table holding, resembling or matching
// the patterns, into a shell table, a database table or a count. 1 or 0.
int vkFindDravex();
// Find(dravex, chemicals, table [, stereo]): per chemical 1 when the
// table's unique-key table holds its key (with stereo: the full key, else
// from format 1.9.5 on the key without stereo), else 0; a scratch array,
// or null after "[1628] database client not connected.".
enum : unsigned { kFindDravexStereo = 1 };
S_VAIIAY* findDravex(const S_VAPTAY* chemicals, const KivString& table, unsigned flags);
// make dravex database [<s_name>] | make dravex table <source> name=<s>
// [append] [column=<S_specs>] [connect=|filename=]: an empty database, or
// a chemical table made or extended from a file, a shell table or a
// table of a connection, in one transaction. 1 or 0.
int vkMakeDravex();
// write dravex [mol|separator|separator=<s_>] [header] [key] table=<s_name>
// [<s_file>] [connect=<s_id>]: one table of a connection into an SD file
// or a delimited text file (blocks of 10000 key values) or a table of a
// database file, its keys rebuilt there. No command line calls it yet.
// 1 or 0.
int vkWriteDravexTable();
// A database table into a ZDB file: not done by this build; 0, silent.
int vkWriteZdbDravex(std::FILE* file, const char* name, int flags, const char* text);

// The text with :name and $name outside literals, quoted names and
// comments replaced by the shell variables' values; null after
// "cannot substitute ...".
KivString statementMacroSubstitue(const KivString& text);

#endif
