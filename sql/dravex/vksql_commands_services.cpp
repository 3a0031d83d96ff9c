// The connection command of the chemical database: opening a database
// file as a new, current connection.
#include "sql/sqlite/vksql_sqlite.h"
