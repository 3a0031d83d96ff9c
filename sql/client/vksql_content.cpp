// Database content descriptions: the name indexes of a description, the
// session's refresh of a description against the back-end and its cache
// of them by schema; the shell tables that browse a table of the session;
// recorded row operations applied in one transaction.
#include <cstdint>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlaccess.h"
#include "sql/dravex/kivdbtable.h"
#include "tables/shell/tablevariant.h"
#include "tables/shell/vektable.h"

// ---- the description's indexes

void SqlDatabaseContent::buildTableSearch() {
  tableIndex = KivUniqueIndex<KivString>();
  // The index number add returns has to equal the position in tableNames, because findTable's
  // result is used to address that list. The loop ends at the first name for which the two differ.
  for (int i = 0; i < tableNames.size(); ++i)
    if (tableIndex.add(tableNames[i]) != i) break;
}

// Returns false, leaving columnIndexes alone, when t is out of range or that table has no field
// description yet.
bool SqlDatabaseContent::buildColumnNameSearch(int t) {
  if (t < 0 || t >= fields.size() || fields[t].isNull()) return false;
  if (columnIndexes.isNull()) columnIndexes = GVector<KivMap<KivString, int>>(0);
  // Sized for the whole table list, yet never too short for t: 5 names and t = 2 give 5 entries,
  // no names and t = 2 give 3.
  columnIndexes.resize(tableNames.size() > t ? tableNames.size() : t + 1);
  columnIndexes.r(t) = fields[t].buildNameSearch();
  return true;
}

void SqlDatabaseContent::reserveTableFields() {
  const int n = tableNames.size();
  fields = GVector<SqlFieldVector>(0);
  // Room for half as many tables again: 10 names reserve 16 entries, of which 10 are in use.
  fields.reserve(n + n / 2 + 1);
  fields.resize(n);
}

int SqlDatabaseContent::findTable(const KivString& table) const {
  const KivMap<KivString, int>& map = tableIndex.map();
  KivMap<KivString, int>::ConstIterator it = map.find(table);
  return it == map.end() ? -1 : it.value();
}

// ---- refresh and cache

namespace {

SqlDatabaseContent& cacheEntry(KivMap<KivString, SqlDatabaseContent>& cache, const KivString& schema) {
  KivMap<KivString, SqlDatabaseContent>::Iterator it = cache.find(schema);
  if (it != cache.end()) return it.value();
  return cache.insert(schema, SqlDatabaseContent(schema)).value();
}

}  // namespace

// The table list is read on every call; the costlier parts are rebuilt only if their flags ask for
// them and they are forced, outdated or still null.
void VekSql::getDatabaseContent(bool force, SqlDatabaseContent& content, const KivString& schema,
                                unsigned describeFlags, unsigned kindFlags) {
  const KivStringVector names = tableList(schema);
  bool reload = force;
  // Fields and main tables are held by position in tableNames, so once the list differs the old
  // entries would describe the wrong tables.
  if (!(names == content.tableNames)) {
    content.fields = GVector<SqlFieldVector>();
    content.mainTable = GVector<int>();
    content.tableIndex = KivUniqueIndex<KivString>();
    content.access.reset();
    content.tableNames = names;
    reload = true;
  }
  if (describeFlags != 0 && (reload || content.fields.isNull())) {
    if (content.tableIndex.isNull()) content.buildTableSearch();
    content.reserveTableFields();
    for (int i = 0; i < content.tableNames.size(); ++i)
      content.fields.r(i) = describeTable(sqlFullTableName(content.name, content.tableNames[i]), describeFlags, nullptr);
  }
  if ((kindFlags & 1) && (reload || content.mainTable.isNull())) {
    if (content.tableIndex.isNull()) content.buildTableSearch();
    const int n = content.tableNames.size();
    // An entry is -1 for an ordinary table, -2 for a DRAVEX_ table, otherwise the position of the
    // table an auxiliary one belongs to. With an ordinary table at 0 and its auxiliary at 1, the
    // result is -1, 0. An auxiliary whose base is not listed also gets -1.
    GVector<int> main(n, -1);
    for (int i = 0; i < n; ++i) {
      const KivString& table = content.tableNames[i];
      KivString base;
      if (table.startsWith("DRAVEX_", CaseInsensitive))
        main.r(i) = -2;
      else if (isAuxiliaryTableName(table, &base))
        main.r(i) = content.findTable(base);
    }
    content.mainTable = main;
  }
}

// The reference leads into the cache itself, so a later refresh of the same schema changes what
// the caller sees.
const SqlDatabaseContent& VekSql::requestCachedDatabaseContent(bool force, const KivString& schema,
                                                               unsigned describeFlags, unsigned kindFlags) {
  SqlDatabaseContent& entry = cacheEntry(contentCache, schema);
  getDatabaseContent(force, entry, schema, describeFlags, kindFlags);
  return entry;
}

// Describes one table again without rereading the list; table is a position in the cached
// tableNames.
void VekSql::updateCachedDatabaseContentForTable(const KivString& schema, int table, unsigned describeFlags) {
  SqlDatabaseContent& entry = cacheEntry(contentCache, schema);
  if (describeFlags == 0) return;
  // Positions beyond the entry's list name no table.
  if (table < 0 || table >= entry.tableNames.size()) return;
  if (entry.fields.isNull()) entry.reserveTableFields();
  entry.fields.r(table) = describeTable(sqlFullTableName(entry.name, entry.tableNames[table]), describeFlags, nullptr);
}

// ---- browse tables

namespace {

// The text of a string header of the table; null when it has none.
KivString headerText(const S_VATB* table, const char* header) {
  const int i = columnIndexByName(table, header, true, true, false);
  if (i < 0) return KivString();
  const KivVariant v = item2variant(table->tbty[i], static_cast<const S_VAANY*>(table->tb[i]));
  return v.type() == KV_String ? v.stringRef() : KivString();
}

bool browsesFor(const S_VATB* table, const KivString& connection) {
  return (table->flags & TB_SQL_LINKED) && headerText(table, "queryConnection") == connection;
}

}  // namespace

VekTable VekSql::findBrowseTableFor(const KivString& table) const {
  if (!sh) return VekTable();
  // A name with a dot counts as already qualified; any other gets the session's database, since
  // querySource is compared as whole text.
  const KivString source = table.index('.') >= 0 ? table : sqlFullTableName(connectParams.database, table);
  const KivString connection = connectionDescriptionString();
  for (int i = sh->nSysTables; i < sh->nTables; ++i) {
    S_VATB* t = &sh->vatb[i];
    if (browsesFor(t, connection) && headerText(t, "querySource") == source) return VekTable(t);
  }
  return VekTable();
}

void VekSql::deleteBrowseTables() {
  if (!sh) return;
  const KivString connection = connectionDescriptionString();
  // The index advances only in the body: after a deletion the same position is examined again, now
  // against a smaller nTables.
  for (int i = sh->nSysTables; i < sh->nTables;) {
    if (!browsesFor(&sh->vatb[i], connection)) {
      ++i;
      continue;
    }
    const int before = sh->nTables;
    dtTable(i, 0);
    // A table the store kept (a deletion refused) is stepped over.
    if (sh->nTables >= before) ++i;
  }
}

// ---- recorded row operations

bool VekSql::applyOperation(const KivTableOperation& op) {
  switch (op.type) {
    case OpInsert: return insertIntoTable(op.tableName, op.keyColumnName, op.rowId, op.columns, op.values);
    // An update that matches no row still succeeds, as the affected count is not asked for.
    case OpUpdate: return updateInTable(op.tableName, op.keyColumnName, op.rowId, op.columns, op.values, nullptr);
    // Fails unless exactly one row was deleted, so a missing row ends the whole batch.
    case OpDelete: return deleteFromTable(op.tableName, op.keyColumnName, op.rowId);
    default: return true;
  }
}

bool VekSql::applyOperations(const KivTableOperationStack& stack) {
  VekSqlAutoRollback guard(this);
  if (!guard.begin()) return false;
  // Only operations before position are applied: position 3 of 5 runs 0 to 2, position 7 of 5 runs
  // all five.
  const int n = stack.position < stack.operations.size() ? stack.position : stack.operations.size();
  for (int i = 0; i < n; ++i)
    if (!applyOperation(stack.operations[i])) return false;
  return guard.commit();
}
