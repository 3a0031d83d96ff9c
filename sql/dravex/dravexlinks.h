// Links between the tables of a chemical database and the shortest chains
// of them: DravexForeignKey (one link between two columns), the link lists
// of a content (one list per table, each link entered in both lists), the
// lists found by a column-naming pattern or taken from the hive's links,
// and the shortest paths over them, every link one step.
#ifndef VKB_SQL_DRAVEX_DRAVEXLINKS_H
#define VKB_SQL_DRAVEX_DRAVEXLINKS_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/numvector.h"

class DravexHive;
class KivString;
class SqlDatabaseContent;

struct DravexForeignKey {
  // The table this entry leads to from the list that holds it.
  int32_t neighbour() const { return reversed ? fromTable : toTable; }

  int32_t fromTable = -1;
  int32_t fromColumn = -1;
  int32_t toTable = -1;
  int32_t toColumn = -1;
  bool reversed = false;  // false in the list of fromTable, true in that of toTable
};

// The distance of a table no chain reaches, in the breadth-first search.
const int kDravexUnreachable = 16777216;
// The distance of a table no chain reaches, in Dijkstra's search.
const int kDravexNoPath = 2147483647;

class DravexForeignKeyList : public GVector<DravexForeignKey> {
public:
  DravexForeignKeyList() = default;
  explicit DravexForeignKeyList(int n) : GVector<DravexForeignKey>(n) {}

  // Predecessors on the shortest chains from source (-1 for the source and
  // for tables it does not reach); distances kDravexNoPath for those.
  static NumVector<int> calcShortestPathDijkstra(const GVector<DravexForeignKeyList>& lists, int32_t source,
                                                 NumVector<int>& distances);
  static NumVector<int> distancesToTables(const GVector<DravexForeignKeyList>& lists, int32_t table);
};

// Enters the link in the lists of both of its tables.
void addDravexLink(GVector<DravexForeignKeyList>& lists, int32_t fromTable, int32_t fromColumn, int32_t toTable,
                   int32_t toColumn);

// Links found by names: "%f" in the pattern stands for the linking table,
// "%t" for the table linked to, "%c" for a column of that table. Only the
// content's ordinary tables take part. Null without field lists.
GVector<DravexForeignKeyList> detectForeignKeys(const SqlDatabaseContent& content, const KivString& pattern);
// The links stored in the hive (linked_id), by table and column names.
GVector<DravexForeignKeyList> buildHiveLinkLists(const SqlDatabaseContent& content, const DravexHive& hive);

// Breadth-first distances from node over any lists whose entries answer
// neighbour(); kDravexUnreachable for the tables it does not reach.
template <class Graph>
NumVector<int> calcShortestPathsToNode(const Graph& graph, int32_t node) {
  const int n = graph.size();
  NumVector<int> distance(n, kDravexUnreachable);
  if (node < 0 || node >= n) return distance;
  GVector<int32_t> queue(0);
  distance.r(node) = 0;
  queue.append(node);
  for (int head = 0; head < queue.size(); ++head) {
    const int32_t u = queue[head];
    const auto& list = graph[u];
    for (int k = 0; k < list.size(); ++k) {
      const int32_t v = list[k].neighbour();
      if (v < 0 || v >= n || distance[v] != kDravexUnreachable) continue;
      distance.r(v) = distance[u] + 1;
      queue.append(v);
    }
  }
  return distance;
}

#endif
