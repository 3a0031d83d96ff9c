// build dravex tree: the hive table DRAVEX_HIVE made anew, empty or filled
// from a hive schema table of the older navigation layout, keeping the
// nodes whose table (and column) exist; all of it in one transaction, so a
// failed import leaves the hive as it was.
#include "base/eval/kivtable.h"
#include "base/values/kivmap.h"
#include "base/values/kivsort.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/dravexhive.h"
#include "sql/dravex/vksql_commands.h"

namespace vksql_hivetree_cpp {

// The columns of a hive schema table, in the order they are selected.
enum { SParent, SNodeId, SSchema, STable, SColumn, STitle, SDescription, SOrder, SColumnCount = 12 };

const char* const kSchemaColumns[SColumnCount] = {"parent",      "node_id",   "schema_name",  "table_name",
                                                  "column_name", "column_title", "description", "disp_order",
                                                  "dragable",    "createlist", "preferred_unit", "format"};

KivStringVector schemaColumns() {
  KivStringVector names(0);
  for (const char* name : kSchemaColumns) names.append(KivString(name));
  return names;
}

KivString textAt(const KivTable& t, int row, int column) {
  const KivVariant v = t.cell(row, column);
  return v.isNull() ? KivString("") : v.toString();
}

// A text as read: a null cell stays null in the hive.
KivVariant valueAt(const KivTable& t, int row, int column) {
  const KivVariant v = t.cell(row, column);
  return v.isNull() ? KivVariant() : KivVariant(v.toString());
}

KivString qualified(const KivString& schema, const KivString& table) {
  return !schema.isEmpty() && !table.isEmpty() ? schema + "." + table : table;
}

struct TreeImport {
  VekSql* session;
  KivString hive;
  KivString source;
  bool fix = false;
  KivStringVector databases;
  KivMap<KivString, SqlFieldVector> tables;
  KivMap<KivString, int> nodes;
  int kept = 0;
  int discarded = 0;
};

bool knownDatabase(const TreeImport& w, const KivString& schema) {
  int lo = 0, hi = w.databases.size() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = w.databases[mid].compare(schema);
    if (c == 0) return true;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return false;
}

// The first pass: the fields of every existing table the schema table names.
bool readTables(TreeImport& w) {
  VekSql& s = *w.session;
  const KivTable found =
      s.queryTable("select distinct schema_name,table_name from " + s.escapedTableName(w.source), 0);
  if (found.rowCount() == 0 || found.columnCount() < 2)
    return wrer("unable to query table '%s' or the table is empty", w.source.c_str()), false;
  for (int r = 0; r < found.rowCount(); ++r) {
    const KivString schema = textAt(found, r, 0);
    const KivString table = w.fix ? textAt(found, r, 1).asLower() : textAt(found, r, 1);
    if (!schema.isEmpty() && !knownDatabase(w, schema)) continue;
    const KivString name = qualified(schema, table);
    if (!s.tableExists(name)) continue;
    w.tables.insert(name, s.describeTable(name, 1 | 2 | 4 | 8 | 32, nullptr));
  }
  return true;
}

// The node type of a row: "table", "column", or empty when its table or
// column does not exist.
KivString nodeType(const TreeImport& w, const KivString& name, KivString& column) {
  const auto it = w.tables.find(name);
  if (it == w.tables.end()) return KivString();
  if (column.equals(KivString("ALL"), CaseInsensitive)) {
    column = KivString("");
    return KivString("table");
  }
  return it.value().findByName(column) >= 0 ? KivString("column") : KivString();
}

bool insertNode(TreeImport& w, const KivTable& rows, int i, const KivString& type, const KivString& table,
                const KivString& column) {
  const auto parent = w.nodes.find(textAt(rows, i, SParent));
  const int p = parent == w.nodes.end() ? -1 : parent.value();
  const KivVariant order = rows.cell(i, SOrder).isNull() ? KivVariant() : KivVariant(rows.cell(i, SOrder).toInt());
  const KivStringVector names = sqlNames({"id", "parent_id", "node_type", "vorevov_node_id", "schema_name",
                                          "table_name", "column_name", "title", "display_order", "description"});
  const KivVariantVector values =
      sqlValues({KivVariant(i + 1), KivVariant(p + 1), type, valueAt(rows, i, SNodeId), valueAt(rows, i, SSchema),
                 table, column, valueAt(rows, i, STitle), order, valueAt(rows, i, SDescription)});
  return w.session->insertIntoTable(w.hive, names, values, nullptr);
}

// The second pass: every node numbered by its position, kept when its
// table (and column) exist.
bool importNodes(TreeImport& w, int* total) {
  VekSql& s = *w.session;
  const KivString order = s.escapedColumnList(sqlNames({"schema_name", "table_name", "column_name"}), ",", KivString());
  const KivTable rows = s.queryTable("select " + s.escapedColumnList(schemaColumns(), ",", KivString()) + " from " +
                                         s.escapedTableName(w.source) + " order by " + order,
                                     0);
  if (rows.rowCount() == 0 || rows.columnCount() < SColumnCount) return false;
  *total = rows.rowCount();
  for (int i = 0; i < rows.rowCount(); ++i) {
    const KivString id = textAt(rows, i, SNodeId);
    if (w.nodes.contains(id))
      return wrer("hive schema table %s contains duplicate nodes", w.source.c_str()), false;
    w.nodes.insert(id, i);
  }
  for (int i = 0; i < rows.rowCount(); ++i) {
    const KivString table = w.fix ? textAt(rows, i, STable).asLower() : textAt(rows, i, STable);
    KivString column = w.fix ? textAt(rows, i, SColumn).asLower() : textAt(rows, i, SColumn);
    const KivString type = nodeType(w, qualified(textAt(rows, i, SSchema), table), column);
    if (type.isEmpty()) {
      ++w.discarded;
      continue;
    }
    if (!insertNode(w, rows, i, type, table, column)) return false;
    ++w.kept;
  }
  return true;
}

}  // namespace vksql_hivetree_cpp

int vkBuildDravexTree() {
  using namespace vksql_hivetree_cpp;
  if (pageInput()) return wrer(PAGE_WRITE_REFUSED, "build dravex tree"), 0;
  const KivString connection(geopst(cm_connect));
  const KivString database(geopst(cm_database));
  TreeImport w;
  w.source = KivString(geopst(cm_table));
  w.fix = gecmop(cm_fix) != 0;
  URefPointer<VekSql> session = VekSql::connectedInstance(connection, nullptr, 0);
  if (!session) return 0;
  w.session = session.get();
  w.hive = database.isEmpty() ? KivString("DRAVEX_HIVE") : database + ".DRAVEX_HIVE";
  // The old hive goes only when the new one is complete: drop, creation and
  // import commit together or not at all.
  VekSqlAutoRollback guard(session.get());
  if (!guard.begin()) return 0;
  if (!session->dropTable(w.hive, 1)) return 0;
  if (!session->createDravexTable(w.hive, DravexHive::hiveTableDefinition(), 0)) return 0;
  if (w.source.isEmpty()) return guard.commit() ? 1 : 0;
  w.databases = session->databaseList();
  if (w.databases.isNull()) w.databases = KivStringVector(0);
  kivSort(w.databases, 1);
  int total = 0;
  if (!readTables(w) || !importNodes(w, &total)) return 0;
  if (!guard.commit()) return 0;
  if (Virova_ri::l_info())
    wrou(" Info> %d entries succesfully processed from %s into %s.\n", w.kept, w.source.c_str(), w.hive.c_str());
  if (w.discarded > 0 && Virova_ri::l_warn())
    wrou(" Warning> from %d entries in %s, %d were discarded because the table or column did not exist.\n", total,
         w.source.c_str(), w.discarded);
  return 1;
}
