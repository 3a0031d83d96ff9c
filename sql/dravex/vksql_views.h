// Database views: shell tables bound to one table of a connection. load
// dravex selects rows into them (and refreshes them by key), modify
// dravex writes their edits back; the selection's text builders.
#ifndef VKB_SQL_DRAVEX_VKSQL_VIEWS_H
#define VKB_SQL_DRAVEX_VKSQL_VIEWS_H

#include "base/values/kivpointer.h"

class KivString;
class SqlFieldVector;
class VekSql;

// load dravex table[=<s_table>] {<T_>|name=<s_>} [filter=] [find=] [sort=]
// [number=] [filename=|connect=], or load dravex table <T_> refresh [keep]:
// rows of a database table into a shell table that remembers where they
// came from in its headers. 1 or 0.
int vkLoadDravex();
// modify dravex <T_> [all] [column=<S_>] [table=<s_>] [filename=|connect=]:
// the view's deleted, edited and new rows written to its database table,
// key tables kept in step, in one transaction. 1 or 0.
int vkModifyDravex();

// The session of a view: that of the database file when one is given
// (entered in the connection list when it is not there yet, and then, as
// connect dravex opens a file, taking changes unless it opened read-only),
// else the one the view's connection description names, else the
// connection of that id (or the current one). None after the message.
URefPointer<VekSql> dravexViewSession(const KivString& description, const KivString& file, const KivString& id);

// The header of a view that names its cells the view cannot hold as stored
// (a text in an integer column, a NULL shown as 0, ...): one line per cell,
// "<key>\t<column>\t<shown>", shown as viewCellText gives it.
extern const char* const kUnheldCellsHeader;
class KivVariant;
// A view cell's value as text, its kind first, for telling whether the user
// changed a cell since the load.
KivString viewCellText(const KivVariant& shown);

// The conditions of the search words (NOT, OR, AND in capitals as whole
// words; every other word a term matched against the integer, real and
// text columns of fields) appended to tail, which may already hold a
// "where" condition (hasCondition).
void appendSearchWords(KivString& tail, bool hasCondition, const VekSql& session, const SqlFieldVector& fields,
                       const KivString& words);
// "order by" over the comma-separated column names of sort ("-" first:
// descending) appended to tail; nothing for a text without names.
void appendSortOrder(KivString& tail, const VekSql& session, const KivString& sort);

#endif
