// VekSql::detectJoinsByFields: the select of wanted fields from one table
// of a chemical database, every other table asked for left-joined along its
// shortest chain of hive links.
#include "base/values/kivbitset.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/dravexhive.h"
#include "sql/dravex/dravexlinks.h"

namespace dravexjoins_cpp {

KivString decimal(int n) { return KivString::number(static_cast<unsigned>(n < 0 ? 0 : n)); }

// The tables, links and counts one call works with.
struct JoinWork {
  VekSql* session;
  SqlDatabaseContent* content;
  int start;
  GVector<DravexForeignKeyList> links;
  NumVector<int> distances;
  NumVector<int> predecessors;
  KivMap<KivString, int> aliasCounts;
  KivStringVector joined;
  KivStringVector items;
  KivString joins;
  KivBitSet* used;
};

void markUsed(JoinWork& w, int t) {
  if (w.used && t >= 0 && t < w.used->size()) w.used->setBit(t, true);
}

KivString sqlColumnName(const SqlDatabaseContent& content, int t, int c) {
  if (t < 0 || t >= content.fields.size() || c < 0 || c >= content.fields[t].size()) return KivString();
  return content.fields[t][c].sqlName();
}

// The wanted names reach the statement: a plain word is written as it
// stands, anything else quoted as a column name, so that a field list read
// from a file cannot add SQL of its own.
KivString aliasName(const VekSql& session, const KivString& name) {
  for (int i = 0; i < name.length(); ++i) {
    const char ch = name[i];
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'))
      return session.escapedColumnName(name);
  }
  return name;
}

// One condition of a link between two neighbouring tables of a chain, the
// linking side first, whichever way the chain runs.
KivString linkCondition(const JoinWork& w, int from, int to, const KivString& fromAlias, const KivString& toAlias) {
  const DravexForeignKeyList& list = w.links[from];
  for (int k = 0; k < list.size(); ++k) {
    const DravexForeignKey& e = list[k];
    if (e.neighbour() != to) continue;
    const KivString& linking = e.fromTable == from ? fromAlias : toAlias;
    const KivString& linked = e.fromTable == from ? toAlias : fromAlias;
    return linking + "." + w.session->escapedColumnName(sqlColumnName(*w.content, e.fromTable, e.fromColumn)) + "=" +
           linked + "." + w.session->escapedColumnName(sqlColumnName(*w.content, e.toTable, e.toColumn));
  }
  return KivString();
}

// The LEFT JOIN group of the chain from the start table to table t, for
// the field at position field.
void joinChain(JoinWork& w, int t, int field) {
  GVector<int> chain(0);
  for (int x = t; x != -1 && x != w.start; x = w.predecessors[x]) chain.insertAt(0, x);
  KivString tables("");
  KivString conditions("");
  KivString previous("t");
  for (int k = 0; k < chain.size(); ++k) {
    const int to = chain[k];
    const int from = k == 0 ? w.start : chain[k - 1];
    const KivString alias = KivString("t") + (k + 1 < chain.size() ? decimal(field) : KivString("")) + decimal(to);
    if (!tables.isEmpty()) tables += ",";
    tables += w.session->escapedTableName(sqlFullTableName(w.content->name, w.content->tableNames[to])) + " AS " + alias;
    const KivString condition = linkCondition(w, from, to, previous, alias);
    if (!condition.isEmpty()) {
      if (!conditions.isEmpty()) conditions += " AND ";
      conditions += condition;
    }
    previous = alias;
  }
  w.joins += KivString(" LEFT JOIN (") + tables + ") ON (" + conditions + ") ";
}

void addColumn(JoinWork& w, int t, const KivString& outputName) {
  int& count = w.aliasCounts.refValue(outputName, 0);
  ++count;
  const KivString suffix = count > 1 ? KivString("AS ") + aliasName(*w.session, outputName + decimal(count)) : KivString("");
  w.items.append(KivString("t") + decimal(t) + "." + w.session->escapedColumnName(outputName) + suffix);
}

void addOtherTableField(JoinWork& w, int t, const KivString& tablePart, const KivString& column, int field) {
  SqlDatabaseContent& content = *w.content;
  if (t >= content.columnIndexes.size() || content.columnIndexes[t].isNull()) content.buildColumnNameSearch(t);
  if (t >= w.distances.size() || w.distances[t] == kDravexNoPath) return;
  if (w.joined.find(tablePart) < 0) {
    w.joined.append(tablePart);
    joinChain(w, t, field);
  }
  const KivString outputName = column.asLower();
  if (outputName == KivString("*")) {
    if (t < content.fields.size()) {
      const SqlFieldVector& list = content.fields[t];
      for (int c = 0; c < list.size(); ++c) addColumn(w, t, list[c].name.asLower());
    }
  } else {
    addColumn(w, t, outputName);
  }
  markUsed(w, t);
}

void addField(JoinWork& w, const KivString& field, int i) {
  const int dot = field.index('.');
  if (dot < 0) {
    w.items.append(KivString("t.") + w.session->escapedColumnName(field));
    markUsed(w, w.start);
    return;
  }
  const KivString tablePart = field.mid(0, dot);
  const KivString column = field.mid(dot + 1);
  const int t = w.content->findTable(tablePart);
  if (t < 0) return;
  if (t == w.start) {
    w.items.append(KivString("t.") + w.session->escapedColumnName(column.asLower()));
    markUsed(w, w.start);
    return;
  }
  addOtherTableField(w, t, tablePart, column, i);
}

}  // namespace dravexjoins_cpp

KivString VekSql::detectJoinsByFields(const DravexHive& hive, SqlDatabaseContent& content, int32_t startRow,
                                      const KivStringVector& fields, KivString* joinClause, KivString* selectList,
                                      KivBitSet* usedTables) {
  using namespace dravexjoins_cpp;
  if (content.tableIndex.isNull()) content.buildTableSearch();
  if (usedTables) *usedTables = KivBitSet(content.tableNames.size());
  if (startRow < 0 || startRow >= hive.rowCount() || hive.columnCount() <= DravexHive::ColTableName) return KivString();
  const KivString tableName = hive.cell(startRow, DravexHive::ColTableName).toString();
  const KivString schemaName = hive.cell(startRow, DravexHive::ColSchemaName).toString();
  JoinWork w;
  w.session = this;
  w.content = &content;
  w.used = usedTables;
  w.start = content.findTable(tableName);
  if (w.start < 0) return KivString();
  const KivString base = escapedTableName(sqlFullTableName(schemaName, tableName)) + " AS t";
  const int own = content.findTable(tableName.field(-1, '.'));
  if (own >= 0 && own < content.fields.size()) {
    const SqlFieldVector& list = content.fields[own];
    for (int c = 0; c < list.size(); ++c) ++w.aliasCounts.refValue(list[c].name.asLower(), 0);
  }
  w.links = buildHiveLinkLists(content, hive);
  if (w.links.isNull()) w.links = GVector<DravexForeignKeyList>(content.tableNames.size(), DravexForeignKeyList(0));
  w.predecessors = DravexForeignKeyList::calcShortestPathDijkstra(w.links, w.start, w.distances);
  w.items = KivStringVector(0);
  w.joined = KivStringVector(0);
  w.joins = KivString("");
  for (int i = 0; i < fields.size(); ++i) addField(w, fields[i], i);
  const KivString select = w.items.join(KivString(","));
  if (joinClause) *joinClause = w.joins;
  if (selectList) *selectList = select;
  return KivString("select ") + select + " from " + base + " " + w.joins;
}
