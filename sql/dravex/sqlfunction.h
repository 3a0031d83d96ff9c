// The built-in function Sql(): a statement run on the current connection,
// its rows as a table in the result buffer.
#ifndef VKB_SQL_DRAVEX_SQLFUNCTION_H
#define VKB_SQL_DRAVEX_SQLFUNCTION_H

struct S_CMWD;

// Sql(<s_query> [mute|off]) and Sql(off); 1 with the result in the
// function word, 0 after the report.
int f_sQL(S_CMWD* w);

#endif
