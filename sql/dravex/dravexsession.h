// The connection the database commands work on: a listed one by connect=,
// or a session of one command on a file by filename=.
#ifndef VKB_SQL_DRAVEX_DRAVEXSESSION_H
#define VKB_SQL_DRAVEX_DRAVEXSESSION_H

#include "sql/client/vksql.h"

// Takes connect= and filename= from the command (both, whether used or
// not). filename=: a session on that existing database file, outside the
// list, closed when the caller lets it go. Otherwise the listed connection
// of that id (the current one without an id), connected again with its
// stored parameters when it is not. None after the lookup's message.
URefPointer<VekSql> dravexCommandSession();

#endif
