// What the chemical database's commands share: the choice of the
// connection a command works on (connect= and filename=) and the reading
// of their text options.
#ifndef VKB_SQL_DRAVEX_VKSQL_CMDSUPPORT_H
#define VKB_SQL_DRAVEX_VKSQL_CMDSUPPORT_H

#include "base/values/kivpointer.h"

class KivString;
class VekSql;

// Takes connect=<s_id> and filename=<s_file> off the command, used or not.
// With filename=: a session on that existing file for this command only,
// never listed. Otherwise the listed connection of that id, or the
// current one, connected with its stored parameters when it is not. None
// (after its message) when there is no such connection.
URefPointer<VekSql> dravexCommandSession();
// The same choice for options already taken: a file when it is not null,
// else the connection id (the current connection when empty).
URefPointer<VekSql> dravexSessionFor(const KivString& id, const KivString& file);

// The text of the command's option code; a null text when it is absent.
KivString dravexOptionText(int code);

#endif
