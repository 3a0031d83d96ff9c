// The chemistry SQL functions of every SQLite connection: their
// registration, and the process-wide switch of the 3D key screen.
#ifndef VKB_SQL_DRAVEX_SQLITE_SQLFUNCTIONS_H
#define VKB_SQL_DRAVEX_SQLITE_SQLFUNCTIONS_H

class VekSqlite;

// Empties the session's five default slots, gives them their releasers and
// registers the functions on its open handle, appending one name to
// functionNames per registration; false at the first one SQLite refuses.
bool registerDravexFunctions(VekSqlite* session);

// While set, every non-null key passes the 3D screen of a set pattern (the
// search generator sets it from its options before a 3D search).
extern bool disable_fpmatch3d;

#endif
