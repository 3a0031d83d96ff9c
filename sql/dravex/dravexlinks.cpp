// The link lists of a database content, from a naming pattern or from the
// hive, Dijkstra's shortest chains over them and the tables a table reaches.
#include "sql/dravex/dravexlinks.h"

#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/dravexhive.h"

namespace dravexlinks_cpp {

GVector<DravexForeignKeyList> emptyLists(int n) { return GVector<DravexForeignKeyList>(n, DravexForeignKeyList(0)); }

bool ordinaryTable(const SqlDatabaseContent& content, int t) {
  return t >= content.mainTable.size() || content.mainTable[t] == -1;
}

int tableOf(const SqlDatabaseContent& content, const KivString& name) {
  return content.tableIndex.isNull() ? -1 : content.findTable(name);
}

int columnOf(const SqlDatabaseContent& content, int t, const KivString& name) {
  if (t < 0 || t >= content.fields.size()) return -1;
  return content.fields[t].findByName(name);
}

}  // namespace dravexlinks_cpp

void addDravexLink(GVector<DravexForeignKeyList>& lists, int32_t fromTable, int32_t fromColumn, int32_t toTable,
                   int32_t toColumn) {
  DravexForeignKey key;
  key.fromTable = fromTable;
  key.fromColumn = fromColumn;
  key.toTable = toTable;
  key.toColumn = toColumn;
  lists.r(fromTable).append(key);
  key.reversed = true;
  lists.r(toTable).append(key);
}

GVector<DravexForeignKeyList> detectForeignKeys(const SqlDatabaseContent& content, const KivString& pattern) {
  using namespace dravexlinks_cpp;
  if (content.fields.isNull()) return GVector<DravexForeignKeyList>();
  const int n = content.tableNames.size();
  GVector<DravexForeignKeyList> lists = emptyLists(n);
  const int described = content.fields.size() < n ? content.fields.size() : n;
  for (int f = 0; f < described; ++f) {
    if (!ordinaryTable(content, f)) continue;
    const KivMap<KivString, int> names = content.fields[f].buildNameSearch();
    for (int t = 0; t < described; ++t) {
      if (!ordinaryTable(content, t)) continue;
      KivString text = pattern;
      text.replace("%f", content.tableNames[f].c_str());
      text.replace("%t", content.tableNames[t].c_str());
      const SqlFieldVector& columns = content.fields[t];
      for (int c = 0; c < columns.size(); ++c) {
        KivString candidate = text;
        candidate.replace("%c", columns[c].sqlName().c_str());
        const auto it = names.find(candidate);
        if (it != names.end()) addDravexLink(lists, f, it.value(), t, c);
      }
    }
  }
  return lists;
}

GVector<DravexForeignKeyList> buildHiveLinkLists(const SqlDatabaseContent& content, const DravexHive& hive) {
  using namespace dravexlinks_cpp;
  if (content.fields.isNull()) return GVector<DravexForeignKeyList>();
  GVector<DravexForeignKeyList> lists = emptyLists(content.tableNames.size());
  if (hive.columnCount() <= DravexHive::ColLinkedId) return lists;
  const int n = lists.size();
  for (int r = 0; r < hive.rowCount(); ++r) {
    const int64_t target = hive.cell(r, DravexHive::ColLinkedId).toInt();
    const int s = target == 0 ? -1 : hive.findRowById(target);
    if (s < 0) continue;
    const int f = tableOf(content, hive.cell(r, DravexHive::ColTableName).toString());
    const int t = tableOf(content, hive.cell(s, DravexHive::ColTableName).toString());
    if (f < 0 || t < 0 || f >= n || t >= n) continue;
    const int k = columnOf(content, f, hive.cell(r, DravexHive::ColColumnName).toString());
    const int c = columnOf(content, t, hive.cell(s, DravexHive::ColColumnName).toString());
    if (k < 0 || c < 0) continue;
    addDravexLink(lists, f, k, t, c);
  }
  return lists;
}

NumVector<int> DravexForeignKeyList::calcShortestPathDijkstra(const GVector<DravexForeignKeyList>& lists,
                                                              int32_t source, NumVector<int>& distances) {
  const int n = lists.size();
  distances = NumVector<int>(n, kDravexNoPath);
  NumVector<int> predecessors(n, -1);
  if (source < 0 || source >= n) return predecessors;
  GVector<bool> settled(n, false);
  distances.r(source) = 0;
  for (int round = 0; round < n; ++round) {
    int u = -1;
    for (int i = 0; i < n; ++i)
      if (!settled[i] && distances[i] < kDravexNoPath && (u < 0 || distances[i] < distances[u])) u = i;
    if (u < 0) break;
    settled.r(u) = true;
    const DravexForeignKeyList& list = lists[u];
    for (int k = 0; k < list.size(); ++k) {
      const int v = list[k].neighbour();
      if (v < 0 || v >= n || settled[v] || distances[u] + 1 >= distances[v]) continue;
      distances.r(v) = distances[u] + 1;
      predecessors.r(v) = u;
    }
  }
  return predecessors;
}

NumVector<int> DravexForeignKeyList::distancesToTables(const GVector<DravexForeignKeyList>& lists, int32_t table) {
  return calcShortestPathsToNode(lists, table);
}

KivStringVector VekSql::listLinkedTables(const DravexHive& hive, const SqlDatabaseContent& content,
                                         const KivString& table) {
  const int source = dravexlinks_cpp::tableOf(content, table);
  if (source < 0) return KivStringVector();
  const GVector<DravexForeignKeyList> lists = buildHiveLinkLists(content, hive);
  if (lists.isNull() || lists.isEmpty()) return KivStringVector();
  NumVector<int> distances;
  DravexForeignKeyList::calcShortestPathDijkstra(lists, source, distances);
  KivStringVector linked(0);
  for (int t = 0; t < distances.size(); ++t)
    if (t != source && distances[t] < kDravexNoPath) linked.append(sqlFullTableName(content.name, content.tableNames[t]));
  return linked;
}
